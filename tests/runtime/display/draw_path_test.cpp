// The draw path: which one the screen flags choose, set through the one setter, and that a
// change of the rendering mode while the runtime runs takes the draws with it.
#include "runtime/display/draw_path.h"

#include <gtest/gtest.h>

#include "platform/display/display_device_recording.h"
#include "runtime/api.h"
#include "runtime/display/screen_mode.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "tests/support/display_fixture.h"

namespace {

using testing_support::Rgb;
using testing_support::RunningDisplay;

// Each step sets one input through its setter (a flag, or the display device); the path, and
// what it answers, follow at once. The steps walk the display's start-up (the device made,
// its 3D side started, then its first screen mode) and every other input both ways.
TEST(DrawPathSelection, EveryInputChoosesThePathAgain) {
  using rt::DrawPathKind;
  using rt::ScreenFlag;
  constexpr ScreenFlag kTheDevice = static_cast<ScreenFlag>(-1);  // the step sets the device
  struct Step {
    const char* what;
    ScreenFlag flag;
    int value;
    DrawPathKind expected;
    bool deviceReady, palette, tries3D;
  };
  const Step steps[] = {
      {"the depth alone", ScreenFlag::kScreenBits, 32, DrawPathKind::kNoScreen, false, false, false},
      {"the device made, before its first screen mode", kTheDevice, 1, DrawPathKind::kSurfaces, false, false, true},
      {"its 3D side started", ScreenFlag::kDevice3D, 1, DrawPathKind::kDevice, false, false, true},
      {"the first screen mode made", ScreenFlag::kDeviceReady, 1, DrawPathKind::kDevice, true, false, true},
      {"the software renderer on the device", ScreenFlag::kSoftwareRender, 1, DrawPathKind::kDeviceSoftware, true,
       false, false},
      {"an 8-bit device screen", ScreenFlag::kScreenBits, 8, DrawPathKind::kSurfaces, true, true, false},
      {"back to 16 bits", ScreenFlag::kScreenBits, 16, DrawPathKind::kDeviceSoftware, true, false, false},
      {"the software renderer off", ScreenFlag::kSoftwareRender, 0, DrawPathKind::kDevice, true, false, true},
      {"the 3D side let go", ScreenFlag::kDevice3D, 0, DrawPathKind::kSurfaces, true, false, true},
      {"software rendering asked for", ScreenFlag::kSoftwareRenderRequest, 1, DrawPathKind::kSurfaces, true, false,
       false},
      {"the request withdrawn", ScreenFlag::kSoftwareRenderRequest, 0, DrawPathKind::kSurfaces, true, false, true},
      {"the 3D side back", ScreenFlag::kDevice3D, 1, DrawPathKind::kDevice, true, false, true},
      {"the device gone", kTheDevice, 0, DrawPathKind::kNoScreen, true, false, false},
      {"the pure software display", ScreenFlag::kPureSoftware, 1, DrawPathKind::kSurfaces, true, false, false},
      {"its software renderer", ScreenFlag::kSoftwareRender, 1, DrawPathKind::kWindowSoftware, true, false, false},
      {"start-up undone", ScreenFlag::kDeviceReady, 0, DrawPathKind::kWindowSoftware, false, false, false},
      {"pure software off again", ScreenFlag::kPureSoftware, 0, DrawPathKind::kNoScreen, false, false, false},
  };
  platform::RecordingDisplayDevice device;  // without a 3D side: only the flag says it started
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  rt::ResetDisplayState();
  for (const Step& step : steps) {
    if (step.flag == kTheDevice) {
      rt::SetDisplayDevice(step.value ? &device : nullptr);
    } else {
      rt::SetScreenFlag(step.flag, step.value);
    }
    const rt::DrawPathState& path = rt::GetScreenStateRecord().path;
    EXPECT_EQ(path.Kind(), step.expected) << step.what;
    EXPECT_EQ(path.DeviceReady(), step.deviceReady) << step.what;
    EXPECT_EQ(path.PaletteScreen(), step.palette) << step.what;
    EXPECT_EQ(path.Tries3D(), step.tries3D) << step.what;
    EXPECT_EQ(path.HasScreens(), step.expected != DrawPathKind::kNoScreen) << step.what;
    EXPECT_EQ(path.SoftwareScreens(),
              step.expected == DrawPathKind::kWindowSoftware || step.expected == DrawPathKind::kDeviceSoftware)
        << step.what;
    EXPECT_EQ(path.DeviceRendering(), step.expected == DrawPathKind::kDevice) << step.what;
    EXPECT_EQ(rt::CurrentDrawPath().HasScreens(), path.HasScreens()) << step.what;
    EXPECT_EQ(rt::CurrentDrawPath().PaletteScreen(), step.palette) << step.what;
  }
  EXPECT_EQ(rt::GetScreenStateRecord().path.ScreenBits(), 16);
  rt::GetScreenStateRecord() = saved;
}

// A display started on a device chooses its path from whether the device's 3D side started:
// a device without one draws through its surfaces, and nothing asks for the 3D side.
TEST(DrawPathSelection, ADeviceWithoutA3DSideDrawsThroughItsSurfaces) {
  const struct {
    const char* what;
    bool with3D;
    rt::DrawPathKind expected;
  } devices[] = {
      {"a device with its 3D side", true, rt::DrawPathKind::kDevice},
      {"a device without one", false, rt::DrawPathKind::kSurfaces},
  };
  for (const auto& d : devices) {
    platform::RecordingDisplayDevice device(d.with3D);
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started()) << d.what;
    const rt::DrawPathState& path = rt::GetScreenStateRecord().path;
    EXPECT_EQ(path.Kind(), d.expected) << d.what;
    EXPECT_EQ(path.DeviceRendering(), d.with3D) << d.what;
    EXPECT_EQ(rt::IsGraph3DAvailable(), d.with3D ? 1 : 0) << d.what;
    // A graph is made of textures only where the 3D side draws.
    const int graph = rt::MakeGraphDefault(8, 8, 0);
    ASSERT_NE(graph, -1) << d.what;
    EXPECT_EQ(rt::GetGraphRecord(graph)->create.use3D, d.with3D ? 1 : 0) << d.what;
    DeleteGraph(graph);
  }
}

TEST(DrawPathSelection, ResetGoesBackToNoScreen) {
  const rt::ScreenState saved = rt::GetScreenStateRecord();
  rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 1);
  rt::SetScreenFlag(rt::ScreenFlag::kSoftwareRender, 1);
  ASSERT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kWindowSoftware);
  rt::ResetDisplayState();
  EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kNoScreen);
  EXPECT_EQ(rt::DrawingPath().PutPixel(0, 0, 0xFF), -1);
  rt::GetScreenStateRecord() = saved;
}

// Switching hardware rendering off while running drops the device (with its 3D side and the
// graphs' textures, where it has one); the draws and the flip that follow go to the software
// screens and the window's presenter. The device is the runtime's own, as the GL device is:
// nothing may call it once the runtime has let it go, the 3D side's ending included.
TEST(DrawPathSelection, HardwareRenderingOffMovesTheDrawsToTheSoftwareScreens) {
  for (const bool with3D : {false, true}) {
    SCOPED_TRACE(with3D ? "a device with its 3D side" : "a device without one");
    platform::RecordingDeviceMaker maker(with3D);
    {
      RunningDisplay display(32);
      ASSERT_TRUE(display.started());
      ASSERT_EQ(maker.made().size(), 1u);
      const platform::RecordingDisplayDevice& device = *maker.made()[0];
      EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(),
                with3D ? rt::DrawPathKind::kDevice : rt::DrawPathKind::kSurfaces);
      const int textured = rt::MakeGraphDefault(8, 8, 0);
      ASSERT_NE(textured, -1);
      SetDrawScreen(kDrawScreenBack);
      DrawBox(0, 0, 4, 4, GetColor(0, 0, 255), 1);  // a draw the 3D side still holds in its batch

      rt::SetUseHardwareRender(0);
      EXPECT_TRUE(device.dropped);
      EXPECT_EQ(rt::GetScreenStateRecord().path.Kind(), rt::DrawPathKind::kWindowSoftware);
      EXPECT_EQ(rt::GetScreenStateRecord().path.Device(), nullptr);
      EXPECT_EQ(rt::GetGraphRecord(textured), nullptr);
      SetDrawScreen(kDrawScreenBack);
      DrawBox(0, 0, 10, 10, GetColor(255, 0, 0), 1);
      EXPECT_EQ(Rgb(display.BackPixel(5, 5)), 0xFF0000u);
      ASSERT_EQ(FlipScreen(), 0);
      EXPECT_EQ(Rgb(display.runtime().presenter().Last().Pixel(5, 5)), 0xFF0000u);
    }
    EXPECT_EQ(maker.made().size(), 1u);
    for (const platform::DeviceCall& call : maker.made()[0]->callsAfterDrop) {
      ADD_FAILURE() << call.name << " called after the device was dropped";
    }
  }
}

}  // namespace
