// The draw path: which one the screen state selects, and that a change of the rendering
// mode while the runtime runs takes the draws with it.
#include "runtime/display/draw_path.h"

#include <gtest/gtest.h>

#include "platform/display/display_device_recording.h"
#include "runtime/api.h"
#include "runtime/display/screen_mode.h"
#include "runtime/display/soft_entries.h"
#include "runtime/image/display_state.h"
#include "tests/support/display_fixture.h"

namespace {

using testing_support::Rgb;
using testing_support::RunningDisplay;

TEST(DrawPathSelection, FollowsTheScreenState) {
  struct Case {
    const char* what;
    int pureSoftware, softwareRender, deviceRunning, bits;
    rt::DrawPathKind expected;
  };
  const Case cases[] = {
      {"nothing started", 0, 0, 0, 32, rt::DrawPathKind::kNoScreen},
      {"software display, 32 bits", 1, 1, 0, 32, rt::DrawPathKind::kWindowSoftware},
      {"software display, 16 bits", 1, 1, 0, 16, rt::DrawPathKind::kWindowSoftware},
      {"software renderer on the device", 0, 1, 1, 32, rt::DrawPathKind::kDeviceSoftware},
      {"software renderer on an 8-bit device screen", 0, 1, 1, 8, rt::DrawPathKind::kSurfaces},
      {"hardware rendering", 0, 0, 1, 32, rt::DrawPathKind::kDevice},
      {"hardware rendering, 8 bits", 0, 0, 1, 8, rt::DrawPathKind::kDevice},
  };
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  for (const Case& c : cases) {
    rt::ScreenState& s = rt::GetScreenStateRecord();
    s.pureSoftware = c.pureSoftware;
    s.softwareRender = c.softwareRender;
    s.directDrawRunning = c.deviceRunning;
    s.screenBits = c.bits;
    rt::SelectDrawPath();
    EXPECT_EQ(s.drawPath, c.expected) << c.what;
    EXPECT_EQ(rt::CurrentDrawPath().HasScreens(), c.expected != rt::DrawPathKind::kNoScreen) << c.what;
    EXPECT_EQ(rt::CurrentDrawPath().PaletteScreen(), c.bits == 8) << c.what;
  }
  rt::GetScreenStateRecord() = saved;
  rt::SelectDrawPath();
}

TEST(DrawPathSelection, ResetGoesBackToNoScreen) {
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  rt::GetScreenStateRecord().pureSoftware = 1;
  rt::GetScreenStateRecord().softwareRender = 1;
  rt::SelectDrawPath();
  ASSERT_EQ(rt::GetScreenStateRecord().drawPath, rt::DrawPathKind::kWindowSoftware);
  rt::ResetDisplayState();
  EXPECT_EQ(rt::GetScreenStateRecord().drawPath, rt::DrawPathKind::kNoScreen);
  EXPECT_EQ(rt::G_SOFT_DrawPixel(0, 0, 0xFF), -1);
  rt::GetScreenStateRecord() = saved;
  rt::SelectDrawPath();
}

// Switching hardware rendering off while running drops the device; the draws and the flip
// that follow go to the software screens and the window's presenter.
TEST(DrawPathSelection, HardwareRenderingOffMovesTheDrawsToTheSoftwareScreens) {
  platform::RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  EXPECT_EQ(rt::GetScreenStateRecord().drawPath, rt::DrawPathKind::kDevice);

  rt::SetUseHardwareRender(0);
  EXPECT_EQ(rt::GetScreenStateRecord().drawPath, rt::DrawPathKind::kWindowSoftware);
  EXPECT_EQ(rt::GetScreenStateRecord().device, nullptr);
  const int flips = device.CountCalls("Blt") + device.CountCalls("BltFast") + device.CountCalls("Flip");
  SetDrawScreen(kDrawScreenBack);
  DrawBox(0, 0, 10, 10, GetColor(255, 0, 0), 1);
  EXPECT_EQ(Rgb(display.BackPixel(5, 5)), 0xFF0000u);
  ASSERT_EQ(FlipScreen(), 0);
  EXPECT_EQ(Rgb(display.runtime().presenter().Last().Pixel(5, 5)), 0xFF0000u);
  EXPECT_EQ(device.CountCalls("Blt") + device.CountCalls("BltFast") + device.CountCalls("Flip"), flips);
}

}  // namespace
