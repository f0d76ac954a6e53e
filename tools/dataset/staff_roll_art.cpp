// The staff roll's pictures. The name strips credit the game's cast and what it is built with
// (the libraries it links, the font it draws with, the sound bank its music plays through);
// each agent's pictures are moments of her story, one a page, painted with the story's own
// figures: the player's sprites, the talk portraits' busts, the soldiers, the glider and the
// helicopter.
#include "tools/dataset/staff_roll_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/dataset/agent_looks.h"
#include "tools/dataset/art_common.h"
#include "tools/dataset/enemy_art.h"
#include "tools/dataset/player_art.h"
#include "tools/dataset/story_art.h"
#include "tools/dataset/text_painter.h"

namespace dataset {
namespace {

// ---- The name strips ----

struct Credit {
  const char* heading;
  const char* lines[3];
};

// Pages 2 to 11, one strip each.
const Credit kCredits[10] = {
    {"潜入員", {"オルハ　テヴァニ　スヴェル"}},
    {"仲間たち", {"巫女メリコ　機関士ウバナ", "ドゥナミ　ピレル"}},
    {"アストラ・ヴェイル号", {"船長ヴォスと、乗組員のみなさん"}},
    {"絵・音・ステージ", {"絵も音もステージも、組み立てるたびに", "このゲームのプログラムが作っています"}},
    {"窓と入力", {"SDL2（Simple DirectMedia Layer）", "Xlib"}},
    {"描画", {"OpenGL（Mesa・libepoxy）", "libpng・zlib・libjpeg-turbo", "JPEG の読み込みは Independent JPEG Group の成果による"}},
    {"文字", {"IPAゴシック（IPAフォント）", "FreeType・Fontconfig", "Portions (c) The FreeType Project (www.freetype.org)"}},
    {"音と音楽", {"libvorbis・libogg（Xiph.Org）・libmpg123", "FluidSynth・Fluid R3 GM サウンドフォント", "Fluid R3 GM (c) Frank Wen（MIT ライセンス）"}},
    {"映像とデータ作成", {"FFmpeg（LGPL 2.1）", "LAME・libvorbisenc（効果音と音楽の書き出し）"}},
    {"そして", {"遊んでくれたあなたに", "ありがとう。"}},
};

// ---- The third story's passages ----

// Text sits from the cell's left edge; the staff names' strip is drawn 355 pixels to the right
// of the passages' cell on the screen, so no passage reaches that far.
constexpr int kPassageLeft = 8;
constexpr int kPassageTop = 6;
constexpr int kLinePitch = 34;
constexpr int kPassageSize = 20;

const char* const kSuvelPassages[5][3] = {
    {"羅針盤は、店の奥の棚に置いた。", "蓋の裏に、師匠の小さな字がある。", "「針が迷ったら、手を止めて待て」"},
    {"ピレルが毎週、壊れ物を持ってくる。", "オルゴール、ラジオ、目覚まし時計。", "開店休業の札は、もう外した。"},
    {"船で使った無線機を、修理した。", "ときどき、波の音だけが入る。", "あの夜の甲板を思い出す。"},
    {"港に、あの船の時計が出ていた。", "買って帰って、三日かけて直した。", "今は店の壁で、正しい時を刻む。"},
    {"師匠を探しに、東の港へ行く。", "店番は、約束どおりドゥナミ。", "鍵は、時計の裏に隠しておいた。"},
};
// Dunami's second passage opens with the line his third closes on.
constexpr const char* kOpenShop = "今日も、店は開いている。";
const char* const kDunamiPassages[5][3] = {
    {"約束どおり、店番をしている。", "客は一日に一人。たいていピレルだ。", "ねじ一本で、半日話していく。"},
    {kOpenShop, "転送装置は、物置の奥にしまった。", "もう誰も、遠くへ送らなくていい。"},
    {"夜、スヴェルから無線が入る。", "直した時計の数と、港の名前。", "声の向こうで、波が鳴っている。"},
    {"ピレルにねじ回しを一本やった。", "持ち方が、スヴェルに似てきた。", "二代目は、案外早く決まりそうだ。"},
    {"港に、見覚えのあるゴーグル。", "「ただいま」を聞くのは、二度目だ。", "一度目より、ずっといい。"},
};
constexpr const char* kDunamiLastWord = "帰ってくる場所だからな。";

void DrawPassage(Canvas& c, int x, int y, const char* const lines[3], Rgb colour) {
  for (int i = 0; i < 3; ++i) DrawText(c, x + kPassageLeft, y + kPassageTop + i * kLinePitch, lines[i], Style(kPassageSize, colour));
}

// ---- The pictures ----

constexpr int kCellW = 280, kCellH = 200;

enum class Place { kShrine, kNightSky, kDeck, kHold, kCargo, kLab, kDuct, kEngine, kControl, kDawn, kShop, kSoundRoom };

void Stars(Canvas& c, int count, int bottom, uint32_t seed) {
  Random random(seed);
  for (int i = 0; i < count; ++i) c.Set(random.Below(kCellW), random.Below(bottom), Mix(Rgb{90, 100, 150}, kWhite, random.Below(200)));
}

void Sea(Canvas& c, int top, Rgb deep, Rgb glint, uint32_t seed) {
  c.Gradient({0, top, kCellW, kCellH - top}, Mix(deep, kWhite, 20), deep);
  Random random(seed);
  for (int i = 0; i < 26; ++i) c.FillRect({random.Below(kCellW), top + 3 + random.Below(kCellH - top - 3), 6 + random.Below(14), 1}, glint);
}

// A steel floor with its top edge at y.
void Deck(Canvas& c, int y, Rgb steel) {
  c.FillRect({0, y, kCellW, kCellH - y}, Scale(steel, 70));
  c.FillRect({0, y, kCellW, 3}, Mix(steel, kWhite, 60));
  for (int x = 12; x < kCellW; x += 40) c.FillRect({x, y + 3, 1, kCellH - y - 3}, Scale(steel, 50));
}

void Wall(Canvas& c, Rgb top, Rgb bottom, int panel) {
  c.Gradient({0, 0, kCellW, kCellH}, top, bottom);
  for (int x = 0; x < kCellW; x += panel) {
    c.FillRect({x, 0, 2, kCellH}, Scale(top, 70));
    for (int y = 14; y < kCellH; y += 44) c.FillCircle(x + 7, y, 2, Mix(top, kWhite, 60));
  }
}

void Crate(Canvas& c, const Rect& r, bool guns) {
  const Rgb wood{128, 92, 50}, edge{80, 56, 30};
  c.FillRect(r, wood);
  c.FrameRect(r, 3, edge);
  c.Line(r.x + 3, r.y + 3, r.Right() - 4, r.Bottom() - 4, 3, edge);
  if (guns) {  // the lid off, rifles inside
    c.FillRect({r.x + 3, r.y + 3, r.w - 6, 8}, Rgb{40, 30, 20});
    for (int i = 0; i < 3; ++i) {
      const int gx = r.x + 8 + i * (r.w - 16) / 3;
      c.Line(gx, r.y + 8, gx + 20, r.y - 18, 4, Rgb{50, 52, 58});
      c.Line(gx + 14, r.y - 12, gx + 22, r.y - 22, 6, Rgb{90, 60, 36});
    }
  }
}

void PaintPlace(Canvas& c, Place place) {
  switch (place) {
    case Place::kShrine:
      c.Gradient({0, 0, kCellW, kCellH}, Rgb{50, 50, 100}, Rgb{210, 120, 90});
      c.FillRect({0, 160, kCellW, 40}, Rgb{96, 84, 72});
      c.FillRect({0, 160, kCellW, 2}, Rgb{150, 134, 116});
      for (int x : {26, 234}) c.FillRect({x, 30, 16, 132}, Rgb{190, 40, 40});
      c.FillRect({8, 22, 264, 14}, Rgb{200, 50, 40});
      c.FillRect({20, 48, 240, 9}, Rgb{170, 40, 40});
      break;
    case Place::kNightSky:
      c.Gradient({0, 0, kCellW, kCellH}, Rgb{6, 10, 34}, Rgb{30, 44, 90});
      Stars(c, 70, 150, 31);
      c.FillCircle(226, 44, 20, Rgb{235, 235, 210});
      c.FillCircle(218, 38, 4, Rgb{210, 210, 190});
      Sea(c, 172, Rgb{10, 20, 44}, Rgb{70, 90, 140}, 32);
      c.FillRect({30, 164, 90, 8}, Rgb{24, 26, 36});  // the ship far off
      c.FillRect({80, 154, 18, 10}, Rgb{24, 26, 36});
      break;
    case Place::kDeck:
      c.Gradient({0, 0, kCellW, 160}, Rgb{8, 12, 36}, Rgb{34, 44, 80});
      Stars(c, 40, 90, 33);
      for (int x = 6; x < kCellW; x += 34) c.FillRect({x, 112, 3, 48}, Rgb{110, 116, 130});
      c.FillRect({0, 112, kCellW, 3}, Rgb{150, 156, 170});
      c.FillRect({0, 134, kCellW, 2}, Rgb{110, 116, 130});
      Deck(c, 160, Rgb{120, 124, 136});
      break;
    case Place::kHold:
      Wall(c, Rgb{70, 66, 60}, Rgb{30, 28, 26}, 70);
      Deck(c, 170, Rgb{110, 100, 90});
      break;
    case Place::kCargo:
      Wall(c, Rgb{84, 70, 48}, Rgb{34, 28, 20}, 56);
      for (int i = 0; i < 4; ++i) Crate(c, {8 + i * 70, 60 + (i % 2) * 22, 58, 110 - (i % 2) * 22}, false);
      Deck(c, 170, Rgb{120, 104, 80});
      break;
    case Place::kLab:
      Wall(c, Rgb{40, 80, 70}, Rgb{12, 30, 28}, 90);
      for (int i = 0; i < 3; ++i) {
        const Rect tube{30 + i * 90, 40, 40, 120};
        c.FillRect(tube, Rgb{30, 90, 90});
        c.Glow(tube.x + 20, tube.y + 60, 30, Rgb{40, 140, 120});
        c.FrameRect(tube, 2, Rgb{150, 220, 210});
      }
      Deck(c, 170, Rgb{100, 120, 120});
      break;
    case Place::kDuct:
      c.Fill(Rgb{14, 14, 20});
      for (int x = 0; x < kCellW; x += 22) c.FillRect({x, 0, 3, kCellH}, Rgb{30, 30, 40});
      c.FillRect({0, 40, kCellW, 10}, Rgb{60, 62, 72});  // the pipe overhead
      c.FillRect({0, 42, kCellW, 2}, Rgb{100, 102, 112});
      Deck(c, 176, Rgb{60, 60, 70});
      break;
    case Place::kEngine:
      Wall(c, Rgb{90, 40, 34}, Rgb{30, 12, 10}, 60);
      for (int i = 0; i < 3; ++i) {
        c.FillRect({0, 30 + i * 34, kCellW, 10}, Rgb{110, 90, 80});
        c.FillRect({0, 32 + i * 34, kCellW, 2}, Rgb{170, 150, 140});
      }
      c.FillRect({0, 170, kCellW, 30}, Rgb{60, 50, 40});
      for (int x = -20; x < kCellW; x += 28) c.FillTriangle(x, 200, x + 14, 200, x + 30, 170, Rgb{220, 180, 40});
      break;
    case Place::kControl:
      Wall(c, Rgb{34, 50, 84}, Rgb{12, 18, 34}, 93);
      for (int i = 0; i < 4; ++i) {
        const Rect screen{14 + i * 66, 34, 54, 38};
        c.FillRect(screen, Rgb{20, 60, 70});
        for (int y = screen.y + 6; y < screen.Bottom() - 4; y += 6) c.FillRect({screen.x + 6, y, 30 + (y * 7 + i * 13) % 16, 2}, Rgb{110, 230, 200});
        c.FrameRect(screen, 2, Rgb{120, 140, 170});
      }
      Deck(c, 170, Rgb{100, 110, 130});
      break;
    case Place::kDawn:
      c.Gradient({0, 0, kCellW, 150}, Rgb{70, 60, 130}, Rgb{250, 170, 100});
      c.FillCircle(150, 150, 34, Rgb{255, 220, 150});
      Sea(c, 150, Rgb{40, 50, 100}, Rgb{250, 200, 140}, 34);
      break;
    case Place::kShop:
      c.Gradient({0, 0, kCellW, kCellH}, Rgb{110, 86, 62}, Rgb{50, 40, 32});
      c.FillRect({0, 70, kCellW, 6}, Rgb{80, 58, 38});  // the shelf
      for (int i = 0; i < 5; ++i) {
        const int x = 24 + i * 56;
        c.FillCircle(x, 50, 15, Rgb{170, 150, 110});
        c.FillCircle(x, 50, 11, Rgb{240, 234, 214});
        c.Line(x, 50, x + 6, 44 - i, 2, kInk);
        c.Line(x, 50, x, 42, 2, kInk);
      }
      c.FillRect({0, 160, kCellW, 40}, Rgb{130, 96, 60});  // the counter
      c.FillRect({0, 160, kCellW, 4}, Rgb{170, 130, 90});
      break;
    case Place::kSoundRoom:
      Wall(c, Rgb{44, 36, 60}, Rgb{14, 10, 20}, 70);
      for (int i = 0; i < 4; ++i) {
        const int x = 35 + i * 70;
        c.FillRect({x - 24, 30, 48, 80}, Rgb{30, 28, 36});
        c.Ring(x, 56, 14, 3, Rgb{120, 110, 140});
        c.Ring(x, 92, 10, 3, Rgb{120, 110, 140});
      }
      Deck(c, 170, Rgb{90, 84, 100});
      break;
  }
}

// A piece of another picture `scale` times as large (whole numbers) or `1 / shrink` as large,
// its anchor (ax, ay) put at (tx, ty), black left out; mirrored about the anchor.
void Lay(Canvas& to, const Canvas& from, const Rect& src, int ax, int ay, int tx, int ty, int scale = 1, bool mirror = false,
         int shrink = 1) {
  for (int y = src.y; y < src.Bottom(); y += shrink) {
    for (int x = src.x; x < src.Right(); x += shrink) {
      const Rgb colour = from.At(x, y);
      if (colour == kTransparent) continue;
      const int dx = (x - ax) * scale / shrink, dy = (y - ay) * scale / shrink;
      to.FillRect({mirror ? tx - dx - scale : tx + dx, ty + dy, scale, scale}, colour);
    }
  }
}

// The player's sprite as the game draws it (the cell's feet at (60, 93)), feet at (fx, fy).
void Agent(Canvas& c, int character, int sheet, int row, int col, int scale, int fx, int fy, bool mirror = false) {
  Canvas cell(120, 108);
  PaintPlayerCell(cell, 0, 0, character, 0, sheet, row, col);
  Lay(c, cell, {0, 0, 120, 108}, 60, 93, fx, fy, scale, mirror);
}

const Canvas& SoldierSheet() {
  static const Canvas sheet = [] {
    Canvas s(960, 864);
    PaintEnemyArt(s, "gsx/enemy_01.png");
    return s;
  }();
  return sheet;
}

// A foot soldier's cell (feet at (60, 94)), feet at (fx, fy).
void Soldier(Canvas& c, int row, int col, int scale, int fx, int fy, bool mirror = false) {
  Lay(c, SoldierSheet(), {col * 120, row * 108, 120, 108}, col * 120 + 60, row * 108 + 94, fx, fy, scale, mirror);
}

const Canvas& GliderSheet() {
  static const Canvas sheet = [] {
    Canvas s(600, 800);
    PaintStoryGlider(s);
    return s;
  }();
  return sheet;
}

const Canvas& HelicopterSheet() {
  static const Canvas sheet = [] {
    Canvas s(512, 520);
    PaintStoryHelicopter(s);
    return s;
  }();
  return sheet;
}

// The helicopter at half size, its body's corner at (x, y).
void Helicopter(Canvas& c, int x, int y) {
  Lay(c, HelicopterSheet(), {0, 289, 512, 31}, 0, 289, x - 60, y + 4, 1, false, 2);  // the rotor's blur
  Lay(c, HelicopterSheet(), {0, 0, 442, 177}, 0, 0, x, y, 1, false, 2);
}

void Compass(Canvas& c, int cx, int cy, int r) {
  c.Glow(cx, cy, r * 2, Rgb{90, 80, 40});
  c.FillCircle(cx, cy, r, Rgb{200, 160, 70});
  c.FillCircle(cx, cy, r - 3, Rgb{244, 240, 226});
  c.Ring(cx, cy, r - 6, 1, Rgb{150, 130, 90});
  c.FillTriangle(cx - 3, cy, cx + 3, cy, cx, cy - r + 6, Rgb{200, 40, 40});
  c.FillTriangle(cx - 3, cy, cx + 3, cy, cx, cy + r - 6, Rgb{60, 60, 70});
  c.FillCircle(cx, cy, 2, Rgb{200, 160, 70});
  c.FillRect({cx - 3, cy - r - 5, 6, 5}, Rgb{200, 160, 70});
}

void Lasers(Canvas& c, int count, int top) {
  for (int i = 0; i < count; ++i) {
    const int y = top + i * 18;
    c.FillRect({0, y, kCellW, 1}, Rgb{255, 80, 80});
    c.BlendRect({0, y - 1, kCellW, 3}, Rgb{255, 40, 40}, 90);
  }
}

void Flower(Canvas& c, int x, int y) {
  c.Line(x, y, x + 2, y + 30, 2, Rgb{60, 140, 60});
  c.FillTriangle(x + 1, y + 16, x + 12, y + 10, x + 2, y + 22, Rgb{80, 170, 70});
  for (int k = 0; k < 5; ++k) {
    const double a = k * 2 * kFigurePi / 5;
    c.FillCircle(x + static_cast<int>(std::cos(a) * 6), y + static_cast<int>(std::sin(a) * 6), 5, Rgb{255, 130, 170});
  }
  c.FillCircle(x, y, 3, Rgb{255, 230, 120});
}

// Dunami's face on the radio, in its frame.
void RadioFace(Canvas& c, int x, int y) {
  c.FillRect({x, y, 62, 54}, Rgb{16, 30, 40});
  c.FrameRect({x, y, 62, 54}, 2, Rgb{80, 200, 160});
  Canvas face(62, 54);
  face.Gradient({2, 2, 58, 50}, Rgb{30, 90, 90}, Rgb{14, 44, 48});
  PaintCastBust(face, Cast::kDunami, 31, 24, 0.22, 0);
  c.Paste(face, x, y);
  c.FrameRect({x, y, 62, 54}, 2, Rgb{80, 200, 160});
}

void Smoke(Canvas& c, int x, int y) {
  for (int i = 0; i < 5; ++i) c.Glow(x + i * 14 - 28, y - (i % 2) * 10, 18, Rgb{60, 60, 66});
}

// A figure seen through the camouflage: every other pixel, the place showing between.
void Faded(Canvas& c, const Canvas& figure) {
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < kCellW; ++x)
      if ((x + y) % 2 == 0 && !(figure.At(x, y) == kTransparent)) c.Blend(x, y, figure.At(x, y), 150);
}

void Bust(Canvas& c, Cast who, double hx, double hy, double scale, int mood) { PaintCastBust(c, who, hx, hy, scale, mood); }

// Oruha's story: the shrine, the glider, the stern deck, the engineer, the laboratories, the
// guns in the cargo, the parting with Tevani, the compass, the captain, the pick-up at dawn.
void OruhaMoment(Canvas& c, int page) {
  switch (page) {
    case 0:
      PaintPlace(c, Place::kShrine);
      Bust(c, Cast::kOruha, 80, 88, 0.42, 0);
      Bust(c, Cast::kTevani, 200, 88, 0.42, 1);
      c.FillRect({96, 168, 88, 10}, Rgb{120, 80, 50});
      c.FillCircle(118, 162, 8, Rgb{200, 210, 190});
      c.FillCircle(160, 162, 7, Rgb{240, 240, 230});
      break;
    case 1:
      PaintPlace(c, Place::kShrine);
      Bust(c, Cast::kMeliko, 140, 84, 0.48, 0);
      break;
    case 2:
      PaintPlace(c, Place::kNightSky);
      Lay(c, GliderSheet(), {0, 200, 200, 200}, 0, 200, 30, 10);
      break;
    case 3:
      PaintPlace(c, Place::kDeck);
      Soldier(c, 0, 2, 1, 236, 162, true);
      Agent(c, 0, 3, 7, 1, 2, 100, 190);
      break;
    case 4:
      PaintPlace(c, Place::kDeck);
      Soldier(c, 1, 2, 2, 230, 190);
      Agent(c, 0, 1, 3, 0, 2, 70, 190);
      Crate(c, {10, 122, 110, 68}, false);  // she waits behind it
      break;
    case 5:
      PaintPlace(c, Place::kEngine);
      Bust(c, Cast::kOruha, 82, 92, 0.42, 0);
      Bust(c, Cast::kUbana, 200, 92, 0.42, 1);
      break;
    case 6:
      PaintPlace(c, Place::kLab);
      Lasers(c, 4, 100);
      Agent(c, 0, 1, 5, 2, 2, 140, 184);
      break;
    case 7:
      PaintPlace(c, Place::kCargo);
      Crate(c, {150, 130, 110, 60}, true);
      Bust(c, Cast::kOruha, 80, 96, 0.44, 3);
      break;
    case 8:
      PaintPlace(c, Place::kControl);
      c.FillRect({0, 96, 170, 6}, Rgb{140, 150, 170});  // the upper walkway
      for (int y = 96; y < 170; y += 12) c.FillRect({178, y, 30, 3}, Rgb{180, 180, 120});
      c.FillRect({178, 90, 3, 80}, Rgb{180, 180, 120});
      c.FillRect({205, 90, 3, 80}, Rgb{180, 180, 120});
      Agent(c, 0, 3, 5, 1, 1, 193, 140);
      Agent(c, 1, 1, 1, 2, 1, 60, 190, true);
      break;
    case 9:
      PaintPlace(c, Place::kLab);
      Bust(c, Cast::kOruha, 140, 86, 0.5, 1);
      Compass(c, 140, 172, 22);
      break;
    case 10:
      PaintPlace(c, Place::kDeck);
      Bust(c, Cast::kOruha, 76, 92, 0.42, 1);
      Bust(c, Cast::kVos, 204, 88, 0.44, 4);
      break;
    default:
      PaintPlace(c, Place::kDawn);
      Helicopter(c, 40, 12);
      Agent(c, 0, 3, 6, 6, 1, 90, 170);
      break;
  }
}

// Tevani's story: the shrine and its sweets, the drop by helicopter, the fall into the control
// room, the engineer's terminal, Oruha drawing the guards off, meeting her again, the guns,
// "behind you", the compass, praise at dawn, the way home.
void TevaniMoment(Canvas& c, int page) {
  switch (page) {
    case 0:
      PaintPlace(c, Place::kShrine);
      Bust(c, Cast::kTevani, 140, 88, 0.48, 1);
      c.FillCircle(104, 176, 10, Rgb{230, 220, 200});  // a sweet bun in each hand
      c.FillCircle(176, 176, 10, Rgb{230, 220, 200});
      break;
    case 1:
      PaintPlace(c, Place::kShrine);
      Bust(c, Cast::kMeliko, 84, 86, 0.42, 1);
      Bust(c, Cast::kTevani, 200, 90, 0.42, 0);
      break;
    case 2:
      PaintPlace(c, Place::kNightSky);
      Helicopter(c, 20, 8);
      Agent(c, 1, 1, 5, 5, 1, 90, 170);
      break;
    case 3:
      PaintPlace(c, Place::kControl);
      c.FillRect({100, 0, 90, 12}, Rgb{10, 10, 14});  // the hole in the ceiling
      Smoke(c, 150, 40);
      Agent(c, 1, 3, 7, 0, 2, 140, 190);
      break;
    case 4:
      PaintPlace(c, Place::kControl);
      c.FillRect({150, 110, 60, 60}, Rgb{60, 70, 90});  // the terminal
      c.FillRect({156, 116, 48, 26}, Rgb{40, 160, 120});
      Agent(c, 1, 1, 0, 7, 2, 100, 190);
      break;
    case 5:
      PaintPlace(c, Place::kHold);
      Soldier(c, 1, 1, 1, 40, 170, true);
      Soldier(c, 1, 4, 1, 80, 170, true);
      Agent(c, 0, 1, 1, 3, 1, 20, 170, true);
      Agent(c, 1, 1, 3, 0, 2, 210, 196, true);
      Crate(c, {150, 116, 130, 70}, false);  // Tevani waits behind it
      break;
    case 6:
      PaintPlace(c, Place::kHold);
      Bust(c, Cast::kTevani, 80, 92, 0.42, 2);
      Bust(c, Cast::kOruha, 200, 92, 0.42, 0);
      break;
    case 7:
      PaintPlace(c, Place::kCargo);
      Crate(c, {20, 130, 110, 60}, true);
      Bust(c, Cast::kTevani, 200, 96, 0.44, 4);
      break;
    case 8:
      PaintPlace(c, Place::kHold);
      Soldier(c, 4, 5, 2, 70, 190);
      Agent(c, 0, 1, 4, 0, 2, 200, 190, true);
      break;
    case 9:
      PaintPlace(c, Place::kLab);
      Bust(c, Cast::kTevani, 140, 86, 0.5, 1);
      Compass(c, 140, 172, 22);
      break;
    case 10:
      PaintPlace(c, Place::kDawn);
      Bust(c, Cast::kOruha, 80, 94, 0.42, 1);
      Bust(c, Cast::kTevani, 200, 94, 0.42, 1);
      break;
    default:
      PaintPlace(c, Place::kDawn);
      Helicopter(c, 40, 40);
      Agent(c, 1, 2, 7, 1, 1, 104, 118, true);  // waving from the skid
      break;
  }
}

// Suvel's story: the shop, Dunami at her terminal, the job, the transfer, the stern deck and
// the first call, the shutters, the laser room, the dark duct, the captain in the sound room,
// the burning engine room, home with the compass, the flower.
void SuvelMoment(Canvas& c, int page) {
  switch (page) {
    case 0:
      // Open, and no one to serve: the sign says so, a radio waits on the counter.
      PaintPlace(c, Place::kShop);
      Bust(c, Cast::kSuvel, 92, 100, 0.46, 5);
      c.FillRect({0, 172, kCellW, 28}, Rgb{130, 96, 60});
      c.FillRect({0, 172, kCellW, 4}, Rgb{170, 130, 90});
      c.FillRect({176, 132, 70, 40}, Rgb{90, 70, 60});
      c.FillCircle(196, 152, 12, Rgb{60, 50, 44});
      c.FillRect({214, 142, 24, 20}, Rgb{200, 190, 150});
      c.Line(240, 132, 262, 96, 2, Rgb{170, 170, 170});
      c.FillRect({196, 82, 64, 26}, Rgb{230, 220, 190});
      c.FrameRect({196, 82, 64, 26}, 2, Rgb{120, 80, 50});
      DrawTextIn(c, {196, 82, 64, 26}, "営業中", Style(14, Rgb{170, 40, 40}, 700));
      break;
    case 1:
      PaintPlace(c, Place::kShop);
      Bust(c, Cast::kDunami, 110, 96, 0.44, 0);
      c.FillRect({170, 100, 90, 66}, Rgb{60, 60, 70});
      c.FillRect({178, 108, 74, 44}, Rgb{30, 120, 90});
      break;
    case 2:
      PaintPlace(c, Place::kShop);
      Bust(c, Cast::kSuvel, 80, 96, 0.42, 2);
      Bust(c, Cast::kDunami, 200, 96, 0.42, 1);
      break;
    case 3:
      PaintPlace(c, Place::kShop);
      c.Glow(140, 110, 110, Rgb{40, 160, 180});
      Agent(c, 2, 3, 8, 3, 2, 140, 196);
      c.Glow(140, 110, 60, Rgb{30, 90, 100});
      break;
    case 4:
      PaintPlace(c, Place::kDeck);
      Agent(c, 2, 3, 7, 1, 2, 110, 190);
      RadioFace(c, 204, 14);
      break;
    case 5: {
      PaintPlace(c, Place::kHold);
      const Rect shutter{170, 70, 80, 100};
      c.FillRect(shutter, Rgb{120, 120, 110});
      for (int y = shutter.y + 6; y < shutter.Bottom(); y += 10) c.FillRect({shutter.x, y, shutter.w, 2}, Rgb{70, 70, 66});
      c.FillRect({shutter.x + 30, shutter.y + 40, 20, 14}, Rgb{220, 180, 40});
      Agent(c, 2, 1, 1, 3, 2, 80, 190, true);
      break;
    }
    case 6:
      PaintPlace(c, Place::kEngine);
      Lasers(c, 3, 90);
      Agent(c, 2, 2, 0, 2, 2, 140, 190);
      break;
    case 7:
      PaintPlace(c, Place::kDuct);
      c.Glow(140, 110, 80, Rgb{50, 50, 30});
      Agent(c, 2, 3, 3, 1, 1, 140, 132);
      break;
    case 8:
      PaintPlace(c, Place::kSoundRoom);
      Bust(c, Cast::kSuvel, 78, 94, 0.42, 0);
      Bust(c, Cast::kVos, 204, 90, 0.44, 4);
      break;
    case 9: {
      PaintPlace(c, Place::kEngine);
      c.Glow(60, 150, 70, Rgb{160, 60, 10});
      c.Glow(230, 140, 60, Rgb{160, 70, 10});
      Canvas figure(kCellW, kCellH);
      Agent(figure, 2, 1, 2, 1, 2, 150, 190);
      Faded(c, figure);
      break;
    }
    case 10: {
      // Home, the compass in her hands, its lid open on her teacher's writing.
      PaintPlace(c, Place::kShop);
      Bust(c, Cast::kSuvel, 140, 84, 0.5, 1);
      const Rect lid{104, 118, 72, 40};
      c.FillRect(lid, Rgb{200, 160, 70});
      c.FillRect({lid.x + 4, lid.y + 4, lid.w - 8, lid.h - 8}, Rgb{244, 240, 226});
      for (int k = 0; k < 3; ++k) c.FillRect({lid.x + 10, lid.y + 10 + k * 8, 40 + (k % 2) * 12, 2}, Rgb{60, 50, 70});
      Compass(c, 140, 176, 22);
      break;
    }
    default:
      PaintPlace(c, Place::kShop);
      Bust(c, Cast::kSuvel, 86, 94, 0.42, 2);
      Bust(c, Cast::kPirel, 206, 118, 0.36, 1);
      Flower(c, 178, 150);
      break;
  }
}

}  // namespace

void PaintStaffNames(Canvas& c) {
  TextStyle title = Style(34, Rgb{220, 235, 255}, 700);
  title.outline = Rgb{20, 50, 110};
  DrawTextIn(c, {0, 40, 400, 60}, "サイレントデッキ", title);
  DrawTextIn(c, {0, 104, 400, 40}, "CODE:K", Style(28, Rgb{210, 60, 70}, 700));
  DrawTextIn(c, {0, 150, 400, 30}, "― クレジット ―", Style(16, Rgb{150, 190, 240}));
  for (int i = 0; i < 10; ++i) {
    const Credit& credit = kCredits[i];
    const int top = 100 * (i + 2);
    int count = 0;
    while (count < 3 && credit.lines[count] != nullptr) ++count;
    DrawTextIn(c, {0, top + 4, 400, 22}, credit.heading, Style(16, Rgb{150, 190, 240}, 700));
    for (int k = 0; k < count; ++k) {
      // A third line is the small print a licence asks for.
      const int size = count == 3 && k == 2 ? 13 : 17;
      DrawFittedText(c, {6, top + 30 + k * 22, 388, 22}, credit.lines[k], size, Rgb{235, 235, 245});
    }
  }
}

void PaintStaffPictures(Canvas& c, int character) {
  const AgentLook& look = kAgentLooks[std::clamp(character, 0, kCharacterCount - 1)];
  for (int p = 0; p < 12; ++p) {
    // Each moment is painted on a cell of its own, so nothing of it reaches the next.
    Canvas cell(kCellW, kCellH);
    switch (character) {
      case 0: OruhaMoment(cell, p); break;
      case 1: TevaniMoment(cell, p); break;
      default: SuvelMoment(cell, p); break;
    }
    cell.FrameRect({0, 0, kCellW, kCellH}, 3, Mix(look.coat, kWhite, 110));
    cell.FrameRect({3, 3, kCellW - 6, kCellH - 6}, 1, kInk);
    c.Paste(cell, kCellW * (p % 3), kCellH * (p / 3));
  }
}

void PaintStaffTimes(Canvas& c) {
  const Rgb suvel = Mix(kAgentLooks[2].coat, kWhite, 150), dunami{170, 230, 225};
  for (int i = 0; i < 5; ++i) DrawPassage(c, 0, 135 * i, kSuvelPassages[i], suvel);
  // The third passage is drawn from the 100 rows at 270; its page shows the first line of the
  // second passage after it, then the closing line from row 367.
  for (int i = 0; i < 5; ++i) DrawPassage(c, 400, 135 * i, kDunamiPassages[i], dunami);
  DrawText(c, 400 + kPassageLeft, 367 + 8, kDunamiLastWord, Style(kPassageSize, dunami));
}

}  // namespace dataset
