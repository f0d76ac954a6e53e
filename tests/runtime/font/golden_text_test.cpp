// A mixed Japanese and ASCII line in the default face at size 12, thickness 2, plain and
// edged, rendered with the installed Gothic and compared with a checked-in picture (the
// golden-image convention of tests/support/golden_image.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/font/font.h"
#include "runtime/softrender/memimg_fill.h"
#include "tests/runtime/font/font_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/memimg_fixture.h"

namespace {

using font_testing::FontTest;
using testsupport::OwnedMemImg;

using font_testing::GoldenDir;
using font_testing::kGoldenHeight;
using font_testing::kGoldenLine;
using font_testing::kGoldenWidth;

// Draws with the real installed font, so only the glyph source is replaced and the rest of the
// FontTest setup is kept.
class GoldenTextTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    platform::SetGlyphSource(nullptr);  // the installed Gothic
  }
};

// Sets the default font to size 12, thickness 2, and draws both lines into a 272 × 44-style
// software image. The plain line goes in white at (4, 4). The edged line goes 20 rows lower in
// 0xFFE040 with a black edge. The width returned by the draw must equal the measured width.
TEST_F(GoldenTextTest, MixedLinePlainAndEdged) {
  rt::SetFontSizeImpl(12);
  rt::SetFontThicknessImpl(2);
  const int plain = rt::GetDefaultFontHandle();
  ASSERT_NE(plain, -1);
  const int edged = rt::CreateFontToHandle(nullptr, 12, 2, rt::kFontTypeEdge, -1, -1, 0, -1, -1);
  ASSERT_NE(edged, -1);

  OwnedMemImg target;
  ASSERT_EQ(rt::InitMemImg(target.get(), kGoldenWidth, kGoldenHeight, -1, 0, rt::kMemImgKindXRGB, 0, 0, 0), 0);
  rt::FillMemImg(target.get(), nullptr, 0xFF203050);
  const RECT clip{0, 0, kGoldenWidth, kGoldenHeight};
  const int width = rt::DrawCachedStringToHandle(rt::kStringModeDraw, 4, 4, 0, 1.0, 1.0, kGoldenLine, 0xFFFFFFFF,
                                                 target.get(), &clip, 0, plain, 0, -1, 0, nullptr);
  EXPECT_GT(width, 0);
  EXPECT_EQ(width, rt::GetDrawStringWidthToHandle(kGoldenLine, -1, plain, 0));
  rt::DrawCachedStringToHandle(rt::kStringModeDraw, 4, 24, 0, 1.0, 1.0, kGoldenLine, 0xFFFFE040, target.get(), &clip, 0,
                               edged, 0xFF000000, -1, 0, nullptr);

  // Compares against the checked-in picture "mixed_line_12_2". The OpenGL test compares its screen
  // against the same picture.
  EXPECT_TRUE(testing_support::MatchesGolden(GoldenDir(), "mixed_line_12_2", testsupport::MemImgToRgb(target.img), kGoldenWidth, kGoldenHeight));
}

}  // namespace
