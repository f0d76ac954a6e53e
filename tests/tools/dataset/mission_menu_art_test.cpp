// Pieces of the mission's HUD and menus put together the way the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/tools/dataset/painted_asset.h"

namespace {

using dataset::Canvas;
using dataset_test::Luma;
using dataset_test::PaintAsset;

// The painted columns of `c` within x0..x1 (inclusive) and y0..y1: first and last, or -1.
std::pair<int, int> PaintedColumns(const Canvas& c, int x0, int x1, int y0, int y1) {
  int first = -1, last = -1;
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      if (c.At(x, y) == dataset::kTransparent) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  }
  return {first, last};
}

// The weapon and gadget panels draw the multiplication mark 15 pixels left of the count's
// first tall digit (the weapon's tens, the gadget's only digit): three clear columns at
// least stay between the mark and every digit, so the two read apart on the screen.
TEST(HudArt, TheMultiplicationMarkStandsClearOfTheCount) {
  const Canvas strings = PaintAsset("patch/briefing_str.png");
  const Canvas digits = PaintAsset("gsx/num.png");
  for (int d = 0; d <= 9; ++d) {
    const auto mark = PaintedColumns(strings, 0, 19, 440, 459);
    const auto digit = PaintedColumns(digits, d * 9, d * 9 + 8, 11, 26);
    ASSERT_GE(mark.first, 0);
    ASSERT_GE(digit.first, 0) << d;
    const int markRight = 748 + mark.second;              // the mark's cell at x 748
    const int digitLeft = 763 + digit.first - d * 9;      // the tens' cell at x 763
    EXPECT_GE(digitLeft - markRight, 4) << "digit " << d << ": mark ends at " << markRight << ", digit starts at "
                                        << digitLeft;
  }
}

// The chosen row of the pause and game-over menus: the lit bar of the pause sheet with the
// highlight strip added over it (one pixel higher, at strength 64, up to five times), and
// the cyan label at (70, 8) of the bar, drawn again additively at strength 144. Behind the
// label's rows the bar stays dark enough for the cyan to read.
TEST(MenuArt, TheChosenRowsLabelReadsOnItsHighlight) {
  const Canvas sheet = PaintAsset("patch/pause_w.png");
  constexpr int kPasses = 5, kStrength = 64, kGlow = 144;
  Canvas bar(228, 36);
  dataset_test::DrawCell(bar, sheet, 0, 69, 228, 34, 0, 1);
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 228; ++x) {
        const dataset::Rgb add = sheet.At(249 + x, y), was = bar.At(x, y);
        const auto sum = [](int a, int b) { return static_cast<uint8_t>(std::min(255, a + b * kStrength / 255)); };
        bar.Set(x, y, {sum(was.r, add.r), sum(was.g, add.g), sum(was.b, add.b)});
      }
    }
  }
  const dataset::Rgb text{9, 176, 254};
  const auto glow = [](int v) { return std::min(255, v + v * kGlow / 255); };
  const int label = Luma({static_cast<uint8_t>(glow(text.r)), static_cast<uint8_t>(glow(text.g)),
                          static_cast<uint8_t>(glow(text.b))});
  int brightest = 0;
  for (int y = 1 + 8; y < 1 + 8 + 14; ++y) {
    for (int x = 66; x < 180; ++x) brightest = std::max(brightest, Luma(bar.At(x, y)));
  }
  EXPECT_GE(label - brightest, 110) << "label " << label << " over a background up to " << brightest;
}

}  // namespace
