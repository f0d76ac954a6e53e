// The display device's 3D side on a primary in a window: the viewport and the vertices come in
// desktop coordinates, as the 2D calls take them, and are drawn in the client area's own
// pixels; on any other surface they are that surface's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/display_device_recording.h"
#include "platform/window/window_fake.h"

namespace {

using platform::Viewport3D;

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;
};
constexpr uint32_t kLayout = platform::kVertexXyzRhw | platform::kVertexDiffuse;

// A windowed primary and a plain surface, made on the window, with the device's 3D side open
// on the primary.
struct WindowedDevice {
  explicit WindowedDevice(platform::FakeWindow* window) {
    if (device.SetCooperativeLevel(window, platform::CooperativeLevel::kNormal) != 0 ||
        device.CreateClipper(window) != 0) {
      return;
    }
    platform::SurfaceDesc desc;
    desc.kind = platform::SurfaceKind::kPrimary;
    primary = device.CreateSurface(desc);
    desc.kind = platform::SurfaceKind::kOffscreenPlain;
    desc.width = desc.height = 100;
    desc.renderTarget = true;
    plain = device.CreateSurface(desc);
    ready = primary && plain && device.Create3D(primary) == 0;
  }
  platform::RecordingDisplayDevice device{true};
  platform::DeviceSurface* primary = nullptr;
  platform::DeviceSurface* plain = nullptr;
  bool ready = false;
};

std::vector<int> Kept(const Viewport3D& v) { return {v.x, v.y, v.width, v.height}; }

// Whichever axis of the window's place is 0, the other is still moved.
TEST(Device3DWindowTest, AWindowedPrimaryTakesDesktopCoordinates) {
  const struct {
    int x, y;
  } places[] = {{560, 240}, {0, 240}, {560, 0}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << "the window at " << place.x << "," << place.y);
    platform::FakeWindow window;
    window.SetWindowed(place.x, place.y, 800, 600);
    WindowedDevice d(&window);
    ASSERT_TRUE(d.ready);
    // On the primary the viewport is given here in the client area's own coordinates, and
    // handed to the device moved by the window's place on the desktop.
    const struct {
      const char* what;
      bool onPrimary;
      Viewport3D viewport;
      int result;
      Viewport3D kept;  // in the target's pixels
    } cases[] = {
        {"the client area", true, {0, 0, 800, 600}, 0, {0, 0, 800, 600}},
        {"a part of it", true, {40, 60, 100, 50}, 0, {40, 60, 100, 50}},
        {"past its top-left corner", true, {-60, -40, 100, 100}, 0, {0, 0, 40, 60}},
        {"past its bottom-right corner", true, {740, 560, 100, 100}, 0, {740, 560, 60, 40}},
        {"beside it: nothing is drawn", true, {-560, -240, 100, 100}, 0, {0, 0, 0, 0}},
        {"empty", true, {40, 60, 0, 50}, -1, {0, 0, 800, 600}},
        {"a part of a plain surface", false, {10, 20, 50, 60}, 0, {10, 20, 50, 60}},
        {"past a plain surface's edge", false, {60, 20, 50, 60}, -1, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // What the target's pixels are off the coordinates given.
      const int dx = c.onPrimary ? -place.x : 0, dy = c.onPrimary ? -place.y : 0;
      Viewport3D given = c.viewport;
      given.x -= dx;
      given.y -= dy;
      ASSERT_EQ(d.device.SetRenderTarget(c.onPrimary ? d.primary : d.plain), 0);
      EXPECT_EQ(d.device.SetViewport(given), c.result);
      const Viewport3D& kept = d.device.state3D().viewport;
      EXPECT_EQ(Kept(kept), Kept(c.kept));
      // A triangle at the viewport's top-left corner, in the coordinates the viewport was given in.
      const float x = static_cast<float>(given.x), y = static_cast<float>(given.y);
      const Vertex triangle[3] = {{x, y, 0, 1, 0xFFFF0000u}, {x + 20, y, 0, 1, 0}, {x, y + 20, 0, 1, 0}};
      d.device.draws.clear();
      ASSERT_EQ(d.device.BeginScene(), 0);
      EXPECT_EQ(d.device.DrawPrimitive(platform::PrimitiveKind::kTriangleList, kLayout, triangle, 3), 0);
      ASSERT_EQ(d.device.EndScene(), 0);
      if (kept.width == 0) {
        EXPECT_TRUE(d.device.draws.empty());
        continue;
      }
      ASSERT_EQ(d.device.draws.size(), 1u);
      ASSERT_EQ(d.device.draws[0].vertices.size(), sizeof triangle);
      Vertex drawn[3];
      std::memcpy(drawn, d.device.draws[0].vertices.data(), sizeof drawn);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].x, triangle[i].x + static_cast<float>(dx)) << i;
        EXPECT_EQ(drawn[i].y, triangle[i].y + static_cast<float>(dy)) << i;
        EXPECT_EQ(drawn[i].diffuse, triangle[i].diffuse) << i;
      }
    }
  }
}

// The client area changed its size since the device last looked: a viewport set now is cut
// to the new size, not the one the primary had.
TEST(Device3DWindowTest, AViewportIsCutToTheClientAreasNewSize) {
  platform::FakeWindow window;
  window.SetWindowed(560, 240, 800, 600);
  WindowedDevice d(&window);
  ASSERT_TRUE(d.ready);
  window.SetClientSize(400, 300);
  ASSERT_EQ(d.device.SetRenderTarget(d.primary), 0);
  EXPECT_EQ(d.device.SetViewport(Viewport3D{560, 240, 800, 600}), 0);
  EXPECT_EQ(Kept(d.device.state3D().viewport), (std::vector<int>{0, 0, 400, 300}));
  EXPECT_EQ(d.device.SetViewport(Viewport3D{900, 500, 100, 100}), 0);
  EXPECT_EQ(Kept(d.device.state3D().viewport), (std::vector<int>{340, 260, 60, 40}));
}

}  // namespace
