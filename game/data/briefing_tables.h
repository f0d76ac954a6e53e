// The ship map's built-in tables: stage icons and names, route nodes (the doors between
// stages) with their destinations, and the ammunition recipes.
#pragma once
#include <cstdint>

#include "game/data/save_layout.h"

// The areas, their stages and their route nodes (a room each) as the save record counts them.
constexpr int kMapAreas = save_layout::kAreas;
constexpr int kMaxStagesPerArea = save_layout::kMaxStagesPerArea;
using save_layout::kStagesPerArea;
using save_layout::kRoomsPerArea;

struct StageIcon {
  int16_t x, y, kind;
};
// The doors between stages: per route node, its branch type and destination codes d0..d5
// (-1 none). The briefing map shows them and the data-set builder lays out the stages'
// doors from them.
struct RouteLinks {
  int16_t type;
  int8_t dest[6];
};
inline constexpr RouteLinks kRouteLinks[kMapAreas][kMaxStagesPerArea] = {
    {{0, {1, 2, -1, -1, -1, 0}}, {0, {2, 3, -1, -1, -1, 0}}, {0, {3, 4, -1, -1, -1, 0}}, {0, {14, 21, -1, -1, -1, 0}},
     {1, {3, -1, 5, -1, -1, 0}}},
    {{2, {3, 4, 1, 2, -1, 0}}, {0, {4, 5, -1, -1, -1, 0}}, {0, {2, 6, -1, -1, -1, 0}}, {2, {5, 7, 6, 8, -1, 0}},
     {1, {9, -1, 7, -1, -1, 0}}, {1, {10, -1, 9, -1, -1, 0}}, {0, {10, 31, -1, -1, -1, 0}}, {0, {7, 11, -1, -1, -1, 0}}},
    {{0, {1, 2, -1, -1, -1, 0}}, {0, {2, 3, -1, -1, -1, 0}}, {0, {3, 4, -1, -1, -1, 0}}, {2, {5, 6, 4, 7, -1, 0}},
     {0, {6, 8, -1, -1, -1, 0}}, {2, {34, -1, 41, -1, -1, 0}}, {0, {7, 9, -1, -1, -1, 0}}},
    {{1, {1, -1, 2, -1, -1, 0}}, {1, {2, -1, 3, -1, -1, 0}}, {0, {1, 4, -1, -1, -1, 0}}, {1, {4, -1, 5, -1, -1, 0}},
     {0, {5, 6, -1, -1, -1, 0}}, {0, {51, 43, -1, -1, -1, 0}}, {1, {7, -1, 6, -1, -1, 0}}},
    {{0, {3, 1, -1, -1, -1, 0}}, {0, {5, 3, -1, -1, -1, 0}}, {0, {4, 2, -1, -1, -1, 0}}, {0, {5, 4, -1, -1, -1, 0}},
     {0, {6, 5, -1, -1, -1, 0}}, {0, {15, 56, -1, -1, -1, 0}}},
    {{1, {2, -1, 1, -1, -1, 0}}, {4, {3, 3, 4, 1, -1, 0}}, {1, {6, 6, 3, 3, -1, 0}}, {1, {5, -1, 4, -1, -1, 0}},
     {0, {7, 4, -1, -1, -1, 0}}, {0, {28, 67, -1, -1, -1, 0}}},
    {{5, {1, 1, 2, 2, 3, 4}}, {5, {6, 6, 5, 5, 4, 4}}, {1, {5, -1, 7, -1, -1, 0}}, {0, {77, 81, -1, -1, -1, 0}},
     {1, {8, -1, 6, -1, -1, 0}}},
    {{0, {1, 2, -1, -1, -1, 0}}, {1, {3, -1, 2, -1, -1, 0}}, {0, {3, 4, -1, -1, -1, 0}}, {1, {5, -1, 4, -1, -1, 0}},
     {0, {5, 6, -1, -1, -1, 0}}, {0, {2, 7, -1, -1, -1, 0}}, {0, {4, 8, -1, -1, -1, 0}}},
};
// The nodes listed per area; the door flags of the save record run over the area's full
// door count.
inline constexpr int kListedNodes[kMapAreas] = {5, 8, 7, 7, 6, 6, 5, 7};

struct NodePlace {
  int16_t x, y, panel;
};
struct PieceRect {
  int16_t x, y, w, h;
};

// Where each stage's icon sits on the map (map coordinates) and its kind.
inline constexpr StageIcon kStageIcons[kMapAreas][kMaxStagesPerArea] = {
    {{23, 283, 0}, {74, 283, 0}, {125, 283, 0}, {176, 283, 0}, {145, 320, 0}},
    {{241, 283, 0}, {296, 283, 0}, {241, 232, 0}, {296, 232, 0}, {351, 232, 0}, {351, 283, 0}, {406, 232, 0},
     {406, 283, 0}, {369, 181, 1}, {352, 130, 0}, {473, 247, 7}},
    {{419, 124, 0}, {475, 124, 2}, {583, 124, 2}, {680, 124, 0}, {680, 87, 0}, {738, 87, 0}, {738, 124, 0},
     {793, 87, 0}, {793, 124, 0}},
    {{685, 166, 5}, {685, 242, 5}, {680, 328, 3}, {741, 175, 0}, {741, 214, 0}, {799, 214, 0}, {799, 175, 0}},
    {{622, 326, 0}, {622, 361, 0}, {567, 326, 0}, {567, 361, 0}, {480, 336, 6}, {424, 360, 7}},
    {{619, 278, 0}, {619, 237, 0}, {567, 237, 0}, {515, 278, 0}, {515, 237, 0}, {545, 179, 6}, {473, 285, 7}},
    {{736, 274, 1}, {755, 315, 0}, {755, 358, 0}, {812, 358, 0}, {868, 315, 0}, {868, 274, 0}, {876, 358, 2},
     {868, 236, 0}},
    {{972, 358, 0}, {1028, 349, 4}, {1028, 298, 4}, {1085, 295, 0}, {1085, 258, 0}, {1140, 225, 6},
     {1097, 365, 7}, {1139, 300, 7}},
};

// The stages' names, shown on the route page; each begins with the stage's number.
inline constexpr const char* kStageNames[kMapAreas][kMaxStagesPerArea] = {
    {"1-1 船尾甲板-1", "1-2 船尾甲板-2", "1-3 船尾甲板 資材置き場", "1-4 船尾甲板 居住区入り口広場", "1-A 船尾 隠し倉庫"},
    {"2-1 一般区画エントランス", "2-2 船橋１階 ホール-1", "2-3 船橋２階 ホール-2", "2-4 船橋２階 ホール-3",
     "2-5 船橋２階 訓練室", "2-6 船橋１階 トラップルーム", "2-7 一般区画 船倉-1", "2-8 一般区画 船倉-2",
     "2-9 船橋３階 大サロン", "2-10 船橋４階 管理室", "2-A 弾薬庫-1"},
    {"3-1 連絡橋", "3-2 連絡橋-1", "3-3 連絡橋-2", "3-4 空調管理室-1", "3-5 管制室", "3-6 チャートルーム",
     "3-7 オペレーションルーム", "3-8 操舵室", "3-A 船長 隠し部屋-1"},
    {"4-1 巨大通気口-1", "4-2 巨大通気口-2", "4-3 物資搬入口", "4-4 居住スペース-1", "4-5 居住スペース-2",
     "4-6 居住スペース-3", "4-A 機関制御室"},
    {"5-1 貨物区画 一般貨物室-1", "5-2 重要物資 格納室", "5-3 貨物区画 一般貨物室-2", "5-4 貨物区画 危険物格納庫",
     "5-5 貨物区画 大倉庫", "5-A 貨物区画 隠し通路"},
    {"6-1 研究施設 エントランス", "6-2 弾薬庫-2", "6-3 厳重警戒通路", "6-4 一般研究室-1", "6-5 一般研究室-2",
     "6-6 研究施設 中枢", "6-A 研究施設 隠し通路"},
    {"7-1 機械室 大ホール", "7-2 動力施設 一般作業室-1", "7-3 動力施設 一般作業室-2", "7-4 動力施設 エレベーター中継所",
     "7-5 動力施設 精密機械格納庫", "7-6 動力施設 エネルギー実験室", "7-7 エンジンルーム", "7-A 弾薬庫-3"},
    {"8-1 エンジンルーム 廃棄室", "8-2 機械室-1", "8-3 機械室-2", "8-4 空調管理室-2", "8-5 船首甲板", "8-6 ヘリポート",
     "8-A 船長 隠し部屋-2", "8-B 誰も知らない部屋"},
};

// Where each route node sits on the map and the panel drawn under it.
inline constexpr NodePlace kNodePlaces[kMapAreas][kMaxStagesPerArea] = {
    {{65, 291, 0}, {116, 291, 0}, {167, 291, 0}, {219, 291, 3}, {147, 310, 0}},
    {{285, 239, 1}, {340, 241, 0}, {340, 291, 0}, {395, 239, 1}, {419, 209, 4}, {377, 158, 4}, {396, 138, 3},
     {450, 248, 3}},
    {{463, 133, 0}, {559, 133, 3}, {668, 133, 0}, {725, 96, 7}, {782, 94, 0}, {694, 153, 0}, {782, 132, 0}},
    {{694, 230, 0}, {694, 306, 4}, {716, 182, 3}, {757, 203, 0}, {786, 222, 0}, {667, 333, 0}, {815, 203, 0}},
    {{611, 333, 0}, {544, 338, 3}, {611, 369, 0}, {544, 369, 3}, {457, 372, 3}, {188, 330, 6}},
    {{636, 266, 0}, {558, 266, 5}, {584, 226, 0}, {531, 266, 0}, {505, 289, 0}, {450, 290, 3}},
    {{800, 283, 2}, {857, 283, 2}, {892, 346, 0}, {961, 366, 0}, {886, 264, 0}},
    {{1016, 368, 0}, {1060, 337, 0}, {1074, 305, 0}, {1110, 285, 0}, {1129, 260, 0}, {1074, 368, 3}, {1128, 305, 0}},
};

// Pieces of "gsx/st_panel.png": the stage icons by kind (lit 128 pixels right) and the
// door panels by kind.
inline constexpr PieceRect kIconPieces[8] = {{0, 0, 40, 25},   {40, 0, 60, 25},  {0, 25, 80, 25},  {0, 50, 40, 50},
                                             {40, 50, 43, 35}, {83, 25, 25, 60}, {40, 85, 60, 43}, {0, 100, 30, 20}};
inline constexpr PieceRect kPanelPieces[8] = {{0, 128, 7, 7},   {0, 137, 7, 59},   {9, 137, 7, 89},    {18, 137, 20, 7},
                                              {18, 146, 7, 20}, {18, 168, 58, 29}, {18, 199, 234, 44}, {78, 137, 7, 44}};

struct RouteNode {
  int16_t x, y, panel, type;
  int8_t dest[6];
};

// Null-free for every stage index below kStagesPerArea.
const StageIcon& StageIconAt(int area, int stage);
const char* StageName(int area, int stage);
// Null for a node index the area does not have.
const RouteNode* RouteNodeAt(int area, int node);
const PieceRect& IconPiece(int kind);
const PieceRect& PanelPiece(int kind);
// Units of material k used per shot made for weapon w, -1 = not used.
int Recipe(int weapon, int material);

// The stage a destination code names from an area: stage d - 1 of the area, or past 13,
// area d / 10 - 1 and stage d mod 10 - 1. False when the code names no existing stage.
inline bool DecodeDestination(int area, int code, int* toArea, int* toStage) {
  if (code <= 0) return false;
  int a = area, s = code - 1;
  if (s > 13) {
    a = code / 10 - 1;
    s = code % 10 - 1;
  }
  if (a < 0 || a >= kMapAreas || s < 0 || s >= kStagesPerArea[a]) return false;
  *toArea = a;
  *toStage = s;
  return true;
}
