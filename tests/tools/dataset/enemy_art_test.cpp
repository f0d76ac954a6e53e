// The enemy sheets: each at the size the game cuts, every cell the game draws holding a
// figure, and the cells of one animation differing from each other.
#include "tools/dataset/enemy_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/data/enemy_kinds.h"
#include "tests/tools/dataset/canvas_cells.h"

namespace {

using dataset::Canvas;

using CellRef = dataset::Rect;
using canvas_cells::Painted;
using canvas_cells::Same;

Canvas Paint(const std::string& path) {
  for (const dataset::EnemySheetInfo& s : dataset::EnemySheets()) {
    if (path == s.path) {
      Canvas c(s.width, s.height);
      dataset::PaintEnemyArt(c, path);
      return c;
    }
  }
  ADD_FAILURE() << "no sheet " << path;
  return Canvas(1, 1);
}

// The cells of a row of 120 x 108 figures, from column 0.
std::vector<CellRef> Row(int row, int count, int w = 120, int h = 108) {
  std::vector<CellRef> cells;
  for (int i = 0; i < count; ++i) cells.push_back({i * w, row * h, w, h});
  return cells;
}

TEST(EnemyArt, SheetsHaveTheSizesTheGameCuts) {
  const std::vector<std::pair<std::string, std::pair<int, int>>> sizes = {
      {"gsx/enemy_01.png", {960, 864}}, {"gsx/enemy_02.png", {840, 756}},  {"gsx/enemy_03.png", {960, 864}},
      {"gsx/enemy_04.png", {840, 756}}, {"gsx/camera01.png", {240, 240}},  {"gsx/camera02.png", {240, 240}},
      {"gsx/camera03.png", {80, 80}},   {"gsx/turret.png", {100, 40}},     {"gsx/enemy_bomb.png", {200, 120}},
      {"gsx/enemy_mad.png", {120, 120}}, {"patch/enemy_mad2.png", {40, 120}}, {"patch/enemy_pointa.png", {80, 80}},
      {"gsx/enemy_slaim.png", {240, 120}}, {"gsx/enemy_yousei_1.png", {480, 324}},
      {"gsx/enemy_yousei_2.png", {480, 324}}, {"patch/pirel.png", {360, 432}},
  };
  for (const auto& [path, size] : sizes) {
    bool found = false;
    for (const dataset::EnemySheetInfo& s : dataset::EnemySheets()) {
      if (path != s.path) continue;
      found = true;
      EXPECT_EQ(s.width, size.first) << path;
      EXPECT_EQ(s.height, size.second) << path;
    }
    EXPECT_TRUE(found) << path;
  }
}

TEST(EnemyArt, EveryAnimationCellHoldsItsOwnFigure) {
  struct Anim {
    const char* path;
    std::vector<CellRef> cells;
  };
  const std::vector<Anim> anims = {
      {"gsx/enemy_01.png", Row(0, 4)},   {"gsx/enemy_01.png", Row(1, 8)},  {"gsx/enemy_01.png", Row(2, 6)},
      {"gsx/enemy_01.png", Row(3, 5)},   {"gsx/enemy_01.png", Row(4, 8)},  {"gsx/enemy_01.png", Row(5, 7)},
      {"gsx/enemy_01.png", Row(6, 5)},   {"gsx/enemy_03.png", Row(1, 8)},  {"gsx/enemy_02.png", Row(0, 7)},
      {"gsx/enemy_02.png", Row(2, 7)},   {"gsx/enemy_02.png", Row(4, 5)},  {"gsx/enemy_04.png", Row(6, 5)},
      {"gsx/camera01.png", {{80, 0, 80, 80}, {160, 0, 80, 80}, {0, 80, 80, 80}, {80, 80, 80, 80}, {160, 80, 80, 80},
                            {0, 160, 80, 80}, {80, 160, 80, 80}}},
      {"gsx/enemy_bomb.png", Row(0, 5, 40, 40)},
      {"gsx/enemy_mad.png", Row(0, 3, 40, 40)},
      {"gsx/enemy_slaim.png", Row(0, 6, 40, 40)},
      {"gsx/enemy_yousei_1.png", Row(0, 4)},
      {"gsx/enemy_yousei_1.png", {{120, 108, 120, 108}, {240, 108, 120, 108}, {360, 108, 120, 108}}},
      {"patch/pirel.png", Row(0, 3)},
      {"patch/enemy_pointa.png", {{0, 0, 40, 40}, {40, 0, 40, 40}, {0, 40, 40, 40}}},
  };
  for (const Anim& a : anims) {
    const Canvas c = Paint(a.path);
    for (size_t i = 0; i < a.cells.size(); ++i) {
      EXPECT_GT(Painted(c, a.cells[i]), 40) << a.path << " cell " << a.cells[i].x << ", " << a.cells[i].y;
      for (size_t j = i + 1; j < a.cells.size(); ++j) {
        EXPECT_FALSE(Same(c, a.cells[i], a.cells[j])) << a.path << " cells " << i << " and " << j;
      }
    }
  }
}

TEST(EnemyArt, TheTwoSoldierKindsLookDifferent) {
  const Canvas plain = Paint("gsx/enemy_01.png"), reinforced = Paint("gsx/enemy_03.png");
  int differing = 0;
  for (int y = 0; y < 108; ++y) {
    for (int x = 0; x < 120; ++x) differing += plain.At(x, y) == reinforced.At(x, y) ? 0 : 1;
  }
  EXPECT_GT(differing, 300);
}

// Which way a soldier faces shows at a glance: a bright visor on the side he looks to (the
// cells face right; the game mirrors them for the left). The helmet's dome, the top rows
// of the figure, gives the middle of the head.
TEST(EnemyArt, TheVisorShowsWhereASoldierLooks) {
  constexpr dataset::Rgb kVisor{40, 200, 230};
  struct Look {
    const char* name;
    int row, col;
    bool ahead;
  };
  const Look looks[] = {{"standing", 0, 0, true},   {"looking down", 0, 1, true}, {"looking back", 0, 2, false},
                        {"looking up", 0, 3, true}, {"walking", 1, 0, true},      {"walking", 1, 5, true},
                        {"listening", 5, 1, true},  {"playing", 5, 4, true}};
  for (const char* path : {"gsx/enemy_01.png", "gsx/enemy_03.png"}) {
    const Canvas c = Paint(path);
    for (const Look& l : looks) {
      const int x0 = l.col * 120, y0 = l.row * 108;
      int top = -1;
      for (int y = y0; y < y0 + 108 && top < 0; ++y) {
        for (int x = x0; x < x0 + 120; ++x) {
          if (!(c.At(x, y) == dataset::kTransparent)) top = y;
        }
      }
      ASSERT_GE(top, 0) << path << " " << l.name;
      double domeX = 0, visorX = 0;
      int dome = 0, visor = 0;
      for (int y = y0; y < y0 + 108; ++y) {
        for (int x = x0; x < x0 + 120; ++x) {
          const dataset::Rgb p = c.At(x, y);
          if (y < top + 5 && !(p == dataset::kTransparent)) domeX += x, ++dome;
          if (p == kVisor) visorX += x, ++visor;
        }
      }
      ASSERT_GE(visor, 6) << path << " " << l.name << ": no visor";
      const double side = visorX / visor - domeX / dome;
      if (l.ahead) {
        EXPECT_GT(side, 2) << path << " " << l.name;
      } else {
        EXPECT_LT(side, -2) << path << " " << l.name;
      }
    }
  }
}

// The music cells played on the rifle (row 5, columns 3..6) hold it low and slanting, not
// level at the shoulder as when aiming (row 3): the rifle's pixels reach down to the hip
// and rise steeply.
TEST(EnemyArt, PlayingMusicDoesNotLookLikeAiming) {
  constexpr dataset::Rgb kRifle{58, 58, 66};
  const Canvas c = Paint("gsx/enemy_01.png");
  struct Span {
    int left = 1000, right = -1, top = 1000, bottom = -1;
  };
  const auto rifle = [&c, kRifle](int row, int col) {
    Span s;
    for (int y = 0; y < 108; ++y) {
      for (int x = 0; x < 120; ++x) {
        if (!(c.At(col * 120 + x, row * 108 + y) == kRifle)) continue;
        s.left = std::min(s.left, x), s.right = std::max(s.right, x);
        s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
      }
    }
    return s;
  };
  const Span aimed = rifle(3, 1);
  ASSERT_GE(aimed.right, 0);
  EXPECT_LT(aimed.bottom - aimed.top, (aimed.right - aimed.left) / 4) << "the aimed rifle is level";
  for (int col = 3; col <= 6; ++col) {
    const Span played = rifle(5, col);
    ASSERT_GE(played.right, 0) << col;
    EXPECT_GT(played.bottom - played.top, (played.right - played.left) * 3 / 5) << "column " << col << " slants";
    EXPECT_GT(played.bottom, aimed.bottom + 15) << "column " << col << " is held at the hip";
  }
}

// Every sheet a kind's row names is painted, and the picture the stage editor shows of an
// offered kind holds a figure: a sheet listed without its painter would be a blank picture,
// which the archives carry as readily as any other. (A kind without a routine is never
// drawn, and its sheets are in no archive.)
TEST(EnemyArt, EverySheetAKindNamesIsPaintedWhereItsEditorPictureIsCut) {
  for (const EnemyKindRow& row : kEnemyKinds) {
    if (row.routine == EnemyRoutine::kNone) continue;
    for (const EnemySheetFile& file : row.sheets) {
      if (file.sheet == 0) continue;
      const Canvas c = Paint(file.path);
      EXPECT_GT(Painted(c, {0, 0, c.width(), c.height()}), 0) << "kind " << row.kind << ": " << file.path;
      for (const EditorPicture& picture : row.pictures) {
        if (picture.sheet != file.sheet) continue;
        EXPECT_GT(Painted(c, {picture.sx, picture.sy, picture.w, picture.h}), 40)
            << "kind " << row.kind << ": the editor's picture in " << file.path;
      }
    }
  }
}

}  // namespace
