/*
 * Checks that the key input canvas, once LendFontCalls has run, measures strings and draws key
 * input text and its cursor with the default font. The fixture draws into a 64 × 32 black software
 * image set as the draw target. TearDown deletes every key input, drops the canvas and clears the
 * target pointer, so that no later test draws into the freed image.
 */
#include "runtime/font/key_input_canvas.h"

#include <gtest/gtest.h>

#include "runtime/font/font.h"
#include "runtime/font/lent_calls.h"
#include "runtime/image/graph_table.h"
#include "runtime/input/key_input.h"
#include "runtime/input/key_input_draw.h"
#include "runtime/softrender/memimg_fill.h"
#include "tests/runtime/font/font_fixture.h"
#include "tests/support/memimg_fixture.h"

namespace {

using testsupport::OwnedMemImg;
using testsupport::ReadPixel;

class KeyInputCanvasTest : public font_testing::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    rt::LendFontCalls();
    ASSERT_EQ(rt::InitMemImg(target_.get(), 64, 32, -1, 0, rt::kMemImgKindXRGB, 0, 0, 0), 0);
    rt::FillMemImg(target_.get(), nullptr, 0xFF000000);
    rt::GetDrawTarget().targetMemImg = target_.get();
  }
  void TearDown() override {
    rt::DeleteAllKeyInputs();
    rt::SetKeyInputCanvas(nullptr);
    rt::GetDrawTarget().targetMemImg = nullptr;
    FontTest::TearDown();
  }
  OwnedMemImg target_;
};

TEST_F(KeyInputCanvasTest, KeyInputStringsDrawInTheDefaultFont) {
  rt::KeyInputCanvas* canvas = rt::GetKeyInputCanvas();
  ASSERT_NE(canvas, nullptr);
  // The default font is size 16. Its width for the 3 bytes of "a" plus a double-byte character is
  // 8 + 16 = 24.
  EXPECT_EQ(canvas->FontSize(-1), 16);
  EXPECT_EQ(canvas->StringWidth("a\x82\xa0" "b", 3, -1), 24);
  EXPECT_EQ(canvas->Color(255, 0, 0), 0xFFFF0000u);

  rt::KeyInputState& s = rt::GetKeyInputState();
  s.colors[rt::kColorText] = 0xFFFF0000;
  s.colors[rt::kColorCursor] = 0xFF00FF00;
  const int handle = rt::MakeKeyInputImpl(20, 1, 0, 0);
  ASSERT_NE(handle, -1);
  ASSERT_EQ(rt::SetKeyInputStringImpl("ab", handle), 0);
  // use3D is set before drawing and checked again afterwards. Drawing into the memory target must
  // leave this setting as it found it.
  rt::GetGraphManager().settings.use3D = 1;
  EXPECT_EQ(rt::DrawKeyInputStringImpl(0, 0, handle), 0);
  EXPECT_EQ(ReadPixel(target_.img, 2, 5), 0xFFFF0000u);   // "a"
  EXPECT_EQ(ReadPixel(target_.img, 10, 5), 0xFFFF0000u);  // "b"
  // Two 8-wide characters place the cursor at x 16.
  EXPECT_EQ(ReadPixel(target_.img, 16, 5), 0xFF00FF00u);  // the cursor after them
  EXPECT_EQ(ReadPixel(target_.img, 30, 5), 0xFF000000u);
  EXPECT_EQ(rt::GetGraphManager().settings.use3D, 1);
}

}  // namespace
