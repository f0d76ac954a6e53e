// Shapes under every blend mode and a bright colour, drawn by the software display (the
// reference, kept as a picture beside this test) and through the 3D side of the OpenGL device
// in a real window (run under a virtual X server by its ctest entry).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/presenter.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/display/direct3d.h"
#include "runtime/image/display_state.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_mode.h"
#include "runtime/core/window.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/graph_table.h"
#include "tests/support/display_fixture.h"
#include "tests/support/golden_image.h"

#ifndef RT_GOLDEN_DIR
#error "RT_GOLDEN_DIR names the folder of the expected pictures"
#endif

namespace {

using testing_support::ReadFileBytes;
using testing_support::RunningDisplay;
using testing_support::ScopedTempDir;

struct ShapeBlend {
  int mode;
  int param;
};
constexpr ShapeBlend kShapeBlends[] = {{0, 0}, {1, 128}, {2, 160}, {3, 128}, {4, 255}, {1, 40}, {3, 255}};

void DrawShapes() {
  ClearDrawScreen();
  for (int i = 0; i < 8; ++i) {
    DrawBox(i * 100, 0, i * 100 + 100, 600, GetColor(30 * i, 255 - 30 * i, (i * 90) % 256), 1);
  }
  for (int row = 0; row < 2; ++row) {
    // The second row brightened.
    if (row == 1) SetDrawBright(255, 160, 64);
    for (int i = 0; i < 7; ++i) {
      const int x = 10 + i * 110;
      const int y = 20 + row * 280;
      SetDrawBlendMode(kShapeBlends[i].mode, kShapeBlends[i].param);
      DrawBox(x, y, x + 90, y + 60, GetColor(250, 200, 40), 1);
      DrawBox(x + 95, y + 65, x + 5, y + 120, GetColor(40, 220, 250), 1);  // corners reversed
      DrawBox(x + 10, y + 130, x + 80, y + 170, GetColor(255, 255, 255), 0);
      DrawLine(x, y + 190, x + 90, y + 190, GetColor(255, 255, 255));
      DrawLine(x + 90, y + 195, x, y + 195, GetColor(255, 60, 60));
      DrawLine(x + 45, y + 200, x + 45, y + 250, GetColor(60, 255, 60));
      DrawLine(x + 50, y + 250, x + 50, y + 200, GetColor(60, 60, 255));
      for (int k = 0; k < 30; ++k) DrawPixel(x + k * 3, y + 255 + (k % 4) * 3, GetColor(255, 255, 255));
    }
    SetDrawBlendMode(0, 0);
    SetDrawBright(255, 255, 255);
  }
  FlipScreen();
}

TEST(DeviceShapesTest, ReferenceOnTheSoftwareDisplay) {
  RunningDisplay display;
  ASSERT_TRUE(display.started());
  DrawShapes();
  const platform::RecordingPresenter::Frame& frame = display.runtime().presenter().Last();
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  EXPECT_TRUE(testing_support::MatchesGolden(RT_GOLDEN_DIR, "shapes", testing_support::PresentedRgb(frame), 800, 600));
}

// Tolerance 3 per channel: the GL blends in floating point and rounds, the software display
// blends in integers and truncates (one step), an alpha taken from a byte and the bright
// colour's product each add at most one more, and a subtraction goes through two inversions
// and an addition. A shape edge or a blend factor out of place differs by far more.
constexpr int kShapeGlTolerance = 3;

TEST(GlDevice3DTest, ShapesThroughTheGlDeviceMatchTheSoftwareDisplay) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  ScopedTempDir dir;
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr) << "no OpenGL device in the window: " << ReadFileBytes(dir.File("Log.txt"));
  rt::SetWaitVSyncFlag(0);
  // The display's start took the device's 3D side.
  ASSERT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
  DrawShapes();
  const testing_support::ShownFrame frame = testing_support::EndGlWindow(device);
  const std::vector<uint32_t>& shown = frame.pixels;
  const int width = frame.width, height = frame.height;
  const bool read = frame.read;
  ASSERT_TRUE(read);
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 600);
  EXPECT_TRUE(
      testing_support::MatchesGolden(RT_GOLDEN_DIR, "shapes", testing_support::XrgbToRgb(shown), 800, 600, kShapeGlTolerance, "shapes.gl"));
}

// In a window the runtime draws on the front screen in desktop coordinates (the primary is
// the whole desktop to it): the GL device's 3D side puts the shapes and graphs into the client
// area where they were drawn, cut to the draw area, where a capture of the front screen finds
// them; and it takes the viewport of the front screen from start-up on.
TEST(GlDevice3DTest, FrontScreenDrawsInAWindowLandWhereTheyAreDrawn) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  ScopedTempDir dir;
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr) << "no OpenGL device in the window: " << ReadFileBytes(dir.File("Log.txt"));
  rt::SetWaitVSyncFlag(0);
  ASSERT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
  const platform::Rect client = rt::GetWindowState().session.clientRect;
  const int graph = rt::MakeGraph(16, 16, 1, 0, 0);
  ASSERT_NE(graph, -1);
  ASSERT_EQ(rt::FillGraph(graph, 0, 255, 0, 255), 0);
  ASSERT_EQ(SetDrawScreen(kDrawScreenFront), 0);
  ClearDrawScreen();
  EXPECT_EQ(DrawBox(0, 0, 20, 20, GetColor(255, 0, 0), 1), 0);
  EXPECT_EQ(DrawGraph(40, 40, graph, 0), 0);
  // Cut to the draw area (the 3D side's viewport), and read back from the front screen.
  rt::SetDrawArea(300, 300, 310, 310);
  EXPECT_EQ(DrawBox(290, 290, 320, 320, GetColor(0, 0, 255), 1), 0);
  rt::SetDrawArea(0, 0, 800, 600);
  const int captured = rt::MakeGraph(20, 20, 1, 0, 0);
  ASSERT_NE(captured, -1);
  ASSERT_EQ(rt::GetDrawScreenGraph(0, 0, 20, 20, captured, 1), 0);
  EXPECT_EQ(DrawGraph(100, 100, captured, 0), 0);
  const testing_support::ShownFrame frame = testing_support::EndGlWindow(device);
  ASSERT_TRUE(frame.read);
  ASSERT_EQ(frame.width, 800);
  ASSERT_TRUE(client.left != 0 || client.top != 0) << "the window lies where desktop and client coordinates agree";
  auto at = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * frame.width + x] & 0xFFFFFF; };
  // Each draw's first and last pixel on its diagonal, and the first past it.
  const struct {
    const char* draw;
    int first, last, past;
    uint32_t colour;
  } kDraws[] = {
      {"the box", 0, 19, 20, 0xFF0000u},
      {"the graph", 40, 55, 56, 0x00FF00u},
      {"the box cut by the draw area", 300, 309, 310, 0x0000FFu},
      {"the front screen read back", 100, 119, 120, 0xFF0000u},
  };
  for (const auto& d : kDraws) {
    SCOPED_TRACE(d.draw);
    EXPECT_EQ(at(d.first, d.first), d.colour);
    EXPECT_EQ(at(d.last, d.last), d.colour);
    EXPECT_EQ(at(d.past, d.past), 0u);
  }
  EXPECT_EQ(at(299, 299), 0u);
  // Nothing where the client origin would have moved them.
  EXPECT_EQ(at(std::min(client.left + 5, 799), std::min(client.top + 5, 599)), 0u);
  EXPECT_EQ(at(std::min(client.left + 45, 799), std::min(client.top + 45, 599)), 0u);
  EXPECT_EQ(ReadFileBytes(dir.File("Log.txt")).find("ビューポートのセットに失敗しました"), std::string::npos);
}

}  // namespace
