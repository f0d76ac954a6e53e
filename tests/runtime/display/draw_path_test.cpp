// The draw path: which one the screen flags choose, set through the one setter, and that a
// change of the rendering mode while the runtime runs takes the draws with it.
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

// Each step sets one flag through the setter; the path, and what it answers, follow at once.
// The steps walk the display's start-up (the device made, then its first screen mode) and
// every other flag both ways.
TEST(DrawPathSelection, EveryFlagChoosesThePathAgain) {
  using rt::DrawPathKind;
  using rt::ScreenFlag;
  struct Step {
    const char* what;
    ScreenFlag flag;
    int value;
    DrawPathKind expected;
    bool deviceRunning, deviceReady, palette;
  };
  const Step steps[] = {
      {"the depth alone", ScreenFlag::kScreenBits, 32, DrawPathKind::kNoScreen, false, false, false},
      {"the device made, before its first screen mode", ScreenFlag::kDeviceRunning, 1, DrawPathKind::kDevice, true,
       false, false},
      {"the first screen mode made", ScreenFlag::kDeviceReady, 1, DrawPathKind::kDevice, true, true, false},
      {"the software renderer on the device", ScreenFlag::kSoftwareRender, 1, DrawPathKind::kDeviceSoftware, true,
       true, false},
      {"an 8-bit device screen", ScreenFlag::kScreenBits, 8, DrawPathKind::kSurfaces, true, true, true},
      {"back to 16 bits", ScreenFlag::kScreenBits, 16, DrawPathKind::kDeviceSoftware, true, true, false},
      {"the software renderer off", ScreenFlag::kSoftwareRender, 0, DrawPathKind::kDevice, true, true, false},
      {"the device gone", ScreenFlag::kDeviceRunning, 0, DrawPathKind::kNoScreen, false, true, false},
      {"the pure software display", ScreenFlag::kPureSoftware, 1, DrawPathKind::kSurfaces, false, true, false},
      {"its software renderer", ScreenFlag::kSoftwareRender, 1, DrawPathKind::kWindowSoftware, false, true, false},
      {"start-up undone", ScreenFlag::kDeviceReady, 0, DrawPathKind::kWindowSoftware, false, false, false},
      {"pure software off again", ScreenFlag::kPureSoftware, 0, DrawPathKind::kNoScreen, false, false, false},
  };
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  rt::ResetDisplayState();
  for (const Step& step : steps) {
    rt::SetScreenFlag(step.flag, step.value);
    const rt::DrawPathState& path = rt::GetScreenStateRecord().path;
    EXPECT_EQ(path.Kind(), step.expected) << step.what;
    EXPECT_EQ(path.DeviceRunning(), step.deviceRunning) << step.what;
    EXPECT_EQ(path.DeviceReady(), step.deviceReady) << step.what;
    EXPECT_EQ(path.PaletteScreen(), step.palette) << step.what;
    EXPECT_EQ(path.HasScreens(), step.expected != DrawPathKind::kNoScreen) << step.what;
    EXPECT_EQ(path.SoftwareScreens(),
              step.expected == DrawPathKind::kWindowSoftware || step.expected == DrawPathKind::kDeviceSoftware)
        << step.what;
    EXPECT_EQ(rt::CurrentDrawPath().HasScreens(), path.HasScreens()) << step.what;
    EXPECT_EQ(rt::CurrentDrawPath().PaletteScreen(), step.palette) << step.what;
  }
  EXPECT_EQ(rt::GetScreenStateRecord().screenBits, 16);
  rt::GetScreenStateRecord() = saved;
}

TEST(DrawPathSelection, ResetGoesBackToNoScreen) {
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 1);
  rt::SetScreenFlag(rt::ScreenFlag::kSoftwareRender, 1);
  ASSERT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kWindowSoftware);
  rt::ResetDisplayState();
  EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kNoScreen);
  EXPECT_EQ(rt::G_SOFT_DrawPixel(0, 0, 0xFF), -1);
  rt::GetScreenStateRecord() = saved;
}

// Switching hardware rendering off while running drops the device; the draws and the flip
// that follow go to the software screens and the window's presenter.
TEST(DrawPathSelection, HardwareRenderingOffMovesTheDrawsToTheSoftwareScreens) {
  platform::RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kDevice);

  rt::SetUseHardwareRender(0);
  EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kWindowSoftware);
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
