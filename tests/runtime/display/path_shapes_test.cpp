// The shapes (pixel, box, line, circle, box outline) as the draw paths draw them: where the
// pixels go and what each returns, through the path and through the public draw, and which of
// them the device's 3D side draws.
#include "runtime/display/draw_path.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/display/display_device_recording.h"
#include "runtime/api.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/graph_manager.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "runtime/image/display_state.h"
#include "tests/support/display_fixture.h"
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

// Each shape of PathShape (draw_path.h) once, in its order, with arguments that draw on a
// software screen: the shape, the path's method, that call on the path, the public draw that
// reaches it, and whether the device's 3D side draws it (else the device path draws it in
// software).
struct EntryCall {
  rt::PathShape shape;
  const char* name;
  int (*call)();
  int (*publicCall)();
  bool byDevice;
};
constexpr EntryCall kEntries[] = {
    {rt::PathShape::kPixel, "PutPixel", [] { return rt::DrawingPath().PutPixel(3, 3, 0xFF); },
     [] { return DrawPixel(3, 3, 0xFF); }, true},
    {rt::PathShape::kFillBox, "PutFillBox", [] { return rt::DrawingPath().PutFillBox(1, 1, 4, 4, 0xFF); },
     [] { return DrawBox(1, 1, 4, 4, 0xFF, 1); }, true},
    {rt::PathShape::kLine, "PutLine", [] { return rt::DrawingPath().PutLine(0, 5, 6, 5, 0xFF); },
     [] { return DrawLine(0, 5, 6, 5, 0xFF); }, true},
    {rt::PathShape::kCircle, "PutCircle", [] { return rt::DrawingPath().PutCircle(8, 8, 3, 0xFF, 1); },
     [] { return DrawCircle(8, 8, 3, 0xFF, 1); }, true},
    {rt::PathShape::kLineBox, "PutLineBox", [] { return rt::DrawingPath().PutLineBox(12, 12, 2, 2, 0xFF); },
     [] { return DrawBox(12, 12, 2, 2, 0xFF, 0); }, true},
};

// Every shape the path draws has its row, so a new shape is drawn by the tests here (and on
// the device below) as soon as the path has it: a shape added to PathShape without its row
// stops this file from compiling.
constexpr bool EachShapeHasItsRowInOrder() {
  if (std::size(kEntries) != static_cast<size_t>(rt::PathShape::kCount)) return false;
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    if (static_cast<size_t>(kEntries[i].shape) != i) return false;
  }
  return true;
}
static_assert(EachShapeHasItsRowInOrder(), "each shape of rt::PathShape (draw_path.h) takes its row in kEntries, in order");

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
    const int drawn = CountDrawn(screen.img);
    EXPECT_GT(drawn, 0) << e.name;
    // The public draw reaches the same method with the same pixels.
    std::memset(screen->pixels, 0, static_cast<size_t>(screen->pitch) * 16);
    EXPECT_EQ(e.publicCall(), 0) << e.name;
    EXPECT_EQ(CountDrawn(screen.img), drawn) << e.name;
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

// On the device with its 3D side, each shape is drawn by the 3D side where its row says so,
// and otherwise in software on the device's surfaces; on a draw screen kept in memory (a graph
// of a software image) the 3D side draws none of them: they go into the graph.
TEST(PathShapesOnTheDevice, TheRowsSayWhichTheThreeDSideDraws) {
  platform::RecordingDisplayDevice device{true};
  testing_support::RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  ASSERT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
  rt::GraphSettings& settings = rt::GetGraphManager().settings;
  const int keptMemory = settings.systemMemoryImage;
  settings.systemMemoryImage = 1;
  const int memoryGraph = rt::MakeGraph(16, 16, 0, 0, 0);
  settings.systemMemoryImage = keptMemory;
  ASSERT_NE(memoryGraph, -1);
  const rt::GraphRecord* record = rt::GetGraphRecord(memoryGraph);
  const rt::Surface2D* piece = rt::GetSurface2D(static_cast<int>(record->surfaceHandles[0]));
  ASSERT_NE(piece, nullptr);
  rt::SurfaceData* data = rt::GetSurfaceData(piece->surfaceData);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->software, 1);
  rt::MEMIMG& image = data->image;
  auto drawnInGraph = [&] {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) n += (ReadPixel(image, x, y) & 0xFFFFFF) != 0;
    }
    return n;
  };
  const struct {
    const char* what;
    int screen;
    bool inMemory;
  } targets[] = {
      {"the back screen", kDrawScreenBack, false},
      {"a graph kept in memory", memoryGraph, true},
  };
  for (const auto& t : targets) {
    ASSERT_EQ(SetDrawScreen(t.screen), 0) << t.what;
    for (const EntryCall& e : kEntries) {
      rt::FillGraph(memoryGraph, 0, 0, 0, 0);
      rt::G_D3D_EndScene();
      device.draws.clear();
      EXPECT_EQ(e.publicCall(), 0) << t.what << ": " << e.name;
      rt::G_D3D_EndScene();
      EXPECT_EQ(!device.draws.empty(), e.byDevice && !t.inMemory) << t.what << ": " << e.name;
      EXPECT_EQ(drawnInGraph() > 0, t.inMemory) << t.what << ": " << e.name;
    }
  }
}

}  // namespace
