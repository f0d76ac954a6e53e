// The ship map's built-in tables: stage icons and names, route nodes (the doors between
// stages) with their destinations, and the ammunition recipes.
#pragma once
#include <cstdint>

constexpr int kMapAreas = 8;
constexpr int kMaxStagesPerArea = 11;
constexpr int kStagesPerArea[kMapAreas] = {5, 11, 9, 7, 6, 7, 8, 8};
constexpr int kNodesPerArea[kMapAreas] = {5, 8, 7, 10, 6, 6, 5, 7};
// Save-record places of each area's first stage flag and first door flag.
constexpr int kVisitedFlagBase[kMapAreas] = {71, 76, 87, 96, 103, 109, 116, 124};
constexpr int kDoorFlagBase[kMapAreas] = {230, 235, 243, 250, 260, 266, 272, 277};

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

struct RouteNode {
  int16_t x, y, panel, type;
  int8_t dest[6];
};
struct PieceRect {
  int16_t x, y, w, h;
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
