// The shapes (pixel, box, line, circle, box outline) as the draw paths without the device's
// 3D side draw them: where the pixels go and what each returns.
#include "runtime/display/draw_path.h"

#include <gtest/gtest.h>

#include "runtime/image/display_state.h"
#include "tests/support/memimg_fixture.h"

namespace {

using testsupport::OwnedMemImg;
using testsupport::ReadPixel;

class PathShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedState_ = rt::GetDrawState();
    savedTarget_ = rt::GetDrawTarget();
    savedScreen_ = rt::GetScreenStateRecord();
    ASSERT_EQ(rt::CreateMemImg(screen.get(), 16, 16, 1), 0);
    std::memset(screen->pixels, 0, static_cast<size_t>(screen->pitch) * 16);
    rt::DrawState& s = rt::GetDrawState();
    s.drawArea = RECT{0, 0, 16, 16};
    s.blendMode = 0;
    s.blendParam = 0;
    s.brightColor = 0xFFFFFF;
    s.maskScreenInUse = 0;
    rt::GetDrawTarget() = rt::DrawTarget{screen.get(), 0};
    rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 1);
    rt::SetDisplayDevice(nullptr);
    rt::SetScreenFlag(rt::ScreenFlag::kSoftwareRender, 1);
    rt::SetScreenFlag(rt::ScreenFlag::kScreenBits, 32);
  }
  void TearDown() override {
    rt::GetDrawState() = savedState_;
    rt::GetDrawTarget() = savedTarget_;
    rt::GetScreenStateRecord() = savedScreen_;
  }
  int CountDrawn(const rt::MEMIMG& m) {
    int n = 0;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) n += ReadPixel(m, x, y) != 0;
    }
    return n;
  }

  OwnedMemImg screen;
  rt::DrawState savedState_;
  rt::DrawTarget savedTarget_;
  rt::ScreenState savedScreen_;
};

// Each entry once, with arguments that draw on a software screen.
struct EntryCall {
  const char* name;
  int (*call)();
};
const EntryCall kEntries[] = {
    {"pixel", [] { return rt::DrawingPath().PutPixel(3, 3, 0xFF); }},
    {"box", [] { return rt::DrawingPath().PutFillBox(1, 1, 4, 4, 0xFF); }},
    {"line", [] { return rt::DrawingPath().PutLine(0, 5, 6, 5, 0xFF); }},
    {"circle", [] { return rt::DrawingPath().PutCircle(8, 8, 3, 0xFF, 1); }},
    {"box outline", [] { return rt::DrawingPath().PutLineBox(12, 12, 2, 2, 0xFF); }},
};

TEST_F(PathShapesTest, RefusedWhileTheTargetChangesOrNoScreenExists) {
  for (const EntryCall& e : kEntries) {
    rt::GetDrawTarget().drawDisabled = 1;
    EXPECT_EQ(e.call(), -1) << e.name;
    rt::GetDrawTarget().drawDisabled = 0;
    rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 0);
    EXPECT_EQ(e.call(), -1) << e.name;
    rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 1);
  }
  EXPECT_EQ(CountDrawn(screen.img), 0);
}

TEST_F(PathShapesTest, SoftwareScreensAreDrawnDirectly) {
  for (const EntryCall& e : kEntries) {
    std::memset(screen->pixels, 0, static_cast<size_t>(screen->pitch) * 16);
    EXPECT_EQ(e.call(), 0) << e.name;
    EXPECT_GT(CountDrawn(screen.img), 0) << e.name;
  }
  // Outside the draw area: nothing drawn, still 0.
  std::memset(screen->pixels, 0, static_cast<size_t>(screen->pitch) * 16);
  EXPECT_EQ(rt::DrawingPath().PutPixel(40, 3, 0xFF), 0);
  EXPECT_EQ(rt::DrawingPath().PutLine(4, 4, 4, 4, 0xFF), 0);
  EXPECT_EQ(CountDrawn(screen.img), 0);
  // A circle of radius 0 draws its centre.
  EXPECT_EQ(rt::DrawingPath().PutCircle(2, 2, 0, 0xFF, 0), 0);
  EXPECT_EQ(ReadPixel(screen.img, 2, 2), 0xFFu);
}

TEST_F(PathShapesTest, BoxCornersInEitherOrderFillTheSamePixels) {
  EXPECT_EQ(rt::DrawingPath().PutFillBox(10, 10, 0, 0, 0xFF), 0);
  EXPECT_EQ(CountDrawn(screen.img), 100);
  EXPECT_EQ(ReadPixel(screen.img, 9, 9), 0xFFu);
  EXPECT_EQ(ReadPixel(screen.img, 10, 10), 0u);
  // The outline runs along the inside of the same box.
  std::memset(screen->pixels, 0, static_cast<size_t>(screen->pitch) * 16);
  EXPECT_EQ(rt::DrawingPath().PutLineBox(10, 10, 0, 0, 0xFF), 0);
  EXPECT_EQ(CountDrawn(screen.img), 36);
  EXPECT_EQ(ReadPixel(screen.img, 9, 9), 0xFFu);
  EXPECT_EQ(ReadPixel(screen.img, 5, 5), 0u);
  EXPECT_EQ(ReadPixel(screen.img, 10, 10), 0u);
}

TEST_F(PathShapesTest, MaskDrawingGoesToTheMaskScreen) {
  rt::MEMIMG* mask = rt::GetMaskMemImg();
  ASSERT_EQ(rt::CreateMemImg(mask, 16, 16, 1), 0);
  std::memset(mask->pixels, 0, static_cast<size_t>(mask->pitch) * 16);
  rt::GetDrawState().maskScreenInUse = 1;
  EXPECT_EQ(rt::DrawingPath().PutPixel(3, 3, 0xFF), 0);
  EXPECT_EQ(ReadPixel(*mask, 3, 3), 0xFFu);
  EXPECT_EQ(CountDrawn(screen.img), 0);
  rt::ReleaseMemImg(mask);
}

TEST_F(PathShapesTest, OtherScreensTakeThePreparedPath) {
  // An 8-bit screen, or DirectDraw screens without the software renderer, draw through a
  // prepared copy of the target; without a DirectDraw device none can be prepared.
  const struct {
    const char* what;
    int bits, softwareRender;
  } screens[] = {{"8-bit software screen", 8, 1}, {"DirectDraw screen", 32, 0}};
  for (const auto& s : screens) {
    rt::SetScreenFlag(rt::ScreenFlag::kScreenBits, s.bits);
    rt::SetScreenFlag(rt::ScreenFlag::kSoftwareRender, s.softwareRender);
    for (const EntryCall& e : kEntries) EXPECT_EQ(e.call(), -1) << s.what << " " << e.name;
    // The early exits come first.
    EXPECT_EQ(rt::DrawingPath().PutLine(4, 4, 4, 4, 0xFF), 0) << s.what;
    EXPECT_EQ(rt::DrawingPath().PutCircle(4, 4, 0, 0xFF, 1), 0) << s.what;
  }
  EXPECT_EQ(CountDrawn(screen.img), 0);
}

}  // namespace
