// The player's sheets: every cell's figure within its own cell, a light edge that reads on
// the night sky, and the jump as the sprite draws it.
#include "tools/dataset/player_art.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/display_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/tools/dataset/painted_asset.h"

namespace {

using dataset::Canvas;
using dataset::Rgb;
using dataset_test::DrawCell;
using dataset_test::Luma;
using dataset_test::PaintAsset;

constexpr int kW = 120, kH = 108;

// A figure that reaches past its cell is drawn, cut, wherever the neighbouring cell is shown
// (a ledge climber's head above a jump).
TEST(PlayerArt, EveryFigureStaysWithinItsCell) {
  for (int character = 0; character < 3; ++character) {
    for (int sheet = 1; sheet <= 3; ++sheet) {
      for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 8; ++col) {
          Canvas c(3 * kW, 3 * kH);
          dataset::PaintPlayerCell(c, kW, kH, character, 0, sheet, row, col);
          int outside = 0;
          for (int y = 0; y < c.height(); ++y) {
            for (int x = 0; x < c.width(); ++x) {
              const bool inCell = x >= kW && x < 2 * kW && y >= kH && y < 2 * kH;
              if (!inCell && !(c.At(x, y) == dataset::kTransparent)) ++outside;
            }
          }
          EXPECT_EQ(outside, 0) << "character " << character << ", sheet " << sheet << ", row " << row << ", column "
                                << col;
        }
      }
    }
  }
}

// The figure's edge as seen over the stages' night sky: where the figure meets the sky, its
// pixel stands well apart from the sky's in brightness (the dark-red suit alone does not).
TEST(PlayerArt, TheFiguresEdgeReadsOnTheNightSky) {
  const Canvas sky = PaintAsset("gsx/back03.png");
  const Canvas sheet = PaintAsset("gsx/oruha1.png");
  struct Shown {
    const char* name;
    int row, col;
  };
  const Shown cells[] = {{"standing", 0, 0}, {"running", 1, 2}, {"jumping", 5, 1}, {"falling", 3, 5}};
  for (const Shown& s : cells) {
    Canvas screen = sky;
    DrawCell(screen, sheet, s.col * kW, s.row * kH, kW, kH, 300, 150);
    int edge = 0, faint = 0;
    for (int y = 150; y < 150 + kH; ++y) {
      for (int x = 300; x < 300 + kW; ++x) {
        if (screen.At(x, y) == sky.At(x, y)) continue;  // sky
        const bool besideSky = screen.At(x - 1, y) == sky.At(x - 1, y) || screen.At(x + 1, y) == sky.At(x + 1, y) ||
                               screen.At(x, y - 1) == sky.At(x, y - 1) || screen.At(x, y + 1) == sky.At(x, y + 1);
        if (!besideSky) continue;
        ++edge;
        if (Luma(screen.At(x, y)) - Luma(sky.At(x, y)) < 90) ++faint;
      }
    }
    EXPECT_GT(edge, 100) << s.name;
    EXPECT_LE(faint, edge / 50) << s.name << ": " << faint << " of " << edge << " edge pixels barely show";
  }
}

// The jump (sheet 1, row 5: rising cells 0..3, falling 4..6) and the fall, cut from the
// whole sheet as the sprite cuts them and drawn over the night sky.
TEST(PlayerArt, JumpFramesOverTheNightSky) {
  const Canvas sky = PaintAsset("gsx/back03.png");
  const Canvas sheet = PaintAsset("gsx/oruha1.png");
  Canvas screen(7 * kW, 2 * kH);
  screen.Paste(sky, 0, -300);
  for (int col = 0; col < 7; ++col) DrawCell(screen, sheet, col * kW, 5 * kH, kW, kH, col * kW, 0);
  for (int col = 4; col < 7; ++col) DrawCell(screen, sheet, col * kW, 3 * kH, kW, kH, (col - 4) * kW, kH, true);
  EXPECT_TRUE(testing_support::MatchesGolden(std::string(TEST_SOURCE_DIR) + "/golden", "player_jump",
                                             testing_support::XrgbToRgb(screen.pixels()), screen.width(),
                                             screen.height()));
}

}  // namespace
