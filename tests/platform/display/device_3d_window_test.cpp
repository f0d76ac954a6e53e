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

TEST(Device3DWindowTest, AWindowedPrimaryTakesDesktopCoordinates) {
  platform::FakeWindow window;
  window.SetWindowed(560, 240, 800, 600);
  platform::RecordingDisplayDevice device(true);
  ASSERT_EQ(device.SetCooperativeLevel(&window, platform::CooperativeLevel::kNormal), 0);
  ASSERT_EQ(device.CreateClipper(&window), 0);
  platform::SurfaceDesc desc;
  desc.kind = platform::SurfaceKind::kPrimary;
  platform::DeviceSurface* primary = device.CreateSurface(desc);
  desc.kind = platform::SurfaceKind::kOffscreenPlain;
  desc.width = desc.height = 100;
  desc.renderTarget = true;
  platform::DeviceSurface* plain = device.CreateSurface(desc);
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(device.Create3D(primary), 0);

  const struct {
    const char* what;
    platform::DeviceSurface* target;
    Viewport3D viewport;
    int result;
    Viewport3D kept;  // in the target's pixels
    float dx, dy;     // what the target's pixels are off the coordinates given
  } cases[] = {
      {"the client area", primary, {560, 240, 800, 600}, 0, {0, 0, 800, 600}, -560, -240},
      {"a part of it", primary, {600, 300, 100, 50}, 0, {40, 60, 100, 50}, -560, -240},
      {"past its top-left corner", primary, {500, 200, 100, 100}, 0, {0, 0, 40, 60}, -560, -240},
      {"past its bottom-right corner", primary, {1300, 800, 100, 100}, 0, {740, 560, 60, 40}, -560, -240},
      {"beside it: nothing is drawn", primary, {0, 0, 100, 100}, 0, {0, 0, 0, 0}, -560, -240},
      {"empty", primary, {600, 300, 0, 50}, -1, {0, 0, 800, 600}, -560, -240},
      {"a part of a plain surface", plain, {10, 20, 50, 60}, 0, {10, 20, 50, 60}, 0, 0},
      {"past a plain surface's edge", plain, {60, 20, 50, 60}, -1, {0, 0, 100, 100}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(device.SetRenderTarget(c.target), 0);
    EXPECT_EQ(device.SetViewport(c.viewport), c.result);
    const Viewport3D& kept = device.state3D().viewport;
    EXPECT_EQ(std::vector<int>({kept.x, kept.y, kept.width, kept.height}),
              std::vector<int>({c.kept.x, c.kept.y, c.kept.width, c.kept.height}));
    // A triangle at the viewport's top-left corner, in the coordinates the viewport was given in.
    const float x = static_cast<float>(c.viewport.x), y = static_cast<float>(c.viewport.y);
    const Vertex triangle[3] = {{x, y, 0, 1, 0xFFFF0000u}, {x + 20, y, 0, 1, 0}, {x, y + 20, 0, 1, 0}};
    device.draws.clear();
    ASSERT_EQ(device.BeginScene(), 0);
    EXPECT_EQ(device.DrawPrimitive(platform::PrimitiveKind::kTriangleList, kLayout, triangle, 3), 0);
    ASSERT_EQ(device.EndScene(), 0);
    if (kept.width == 0) {
      EXPECT_TRUE(device.draws.empty());
      continue;
    }
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].vertices.size(), sizeof triangle);
    Vertex drawn[3];
    std::memcpy(drawn, device.draws[0].vertices.data(), sizeof drawn);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(drawn[i].x, triangle[i].x + c.dx) << i;
      EXPECT_EQ(drawn[i].y, triangle[i].y + c.dy) << i;
      EXPECT_EQ(drawn[i].diffuse, triangle[i].diffuse) << i;
    }
  }
}

}  // namespace
