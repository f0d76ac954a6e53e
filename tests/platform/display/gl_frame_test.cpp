// The OpenGL device keeps the frame on the GPU: what the processor locks of the back surface
// comes back from the GPU, what it writes there goes up again before the next draw, and the
// shown frame holds both; a texture's pixels, given back to the system once they are on the
// GPU (at its first draw), come back from it when the processor locks the texture again; a
// surface filled whole on the GPU alone shows the fill when locked, and one overwritten whole
// on the GPU reads its frame back after its memory went back to the system; the depth
// buffer, made at the first draw that tests depth, starts from the Z buffer's fill, which is
// written in the Z buffer's memory only when the processor looks at it (run in a real window
// under a virtual X server by its ctest entry).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/display/display_device.h"
#include "runtime/api.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/screen_mode.h"
#include "runtime/image/display_state.h"
#include "tests/support/display_fixture.h"

namespace {

struct Box {
  platform::Rect area;
  uint32_t colour;
};

uint32_t PixelAt(const platform::LockedPixels& locked, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, locked.pixels + static_cast<size_t>(y) * locked.pitch + static_cast<size_t>(x) * 4, 4);
  return v & 0xFFFFFF;
}

// Locks the area of the back surface, checks it holds `expected` where asked, and paints it.
void LockCheckAndPaint(platform::DisplayDevice* device, const platform::Rect& area, uint32_t expected,
                       uint32_t paint) {
  rt::G_D3D_FlushCurrentVertexBuffer();  // the runtime's batched draws reach the device
  platform::DeviceSurface* back = rt::GetOutputSurfaces().backSurface;
  platform::LockedPixels locked;
  ASSERT_EQ(device->Lock(back, &area, &locked), 0);
  ASSERT_EQ(locked.format.bits, 32);
  EXPECT_EQ(PixelAt(locked, 0, 0), expected);
  EXPECT_EQ(PixelAt(locked, locked.width - 1, locked.height - 1), expected);
  for (int y = 0; y < locked.height; ++y) {
    for (int x = 0; x < locked.width; ++x) {
      std::memcpy(locked.pixels + static_cast<size_t>(y) * locked.pitch + static_cast<size_t>(x) * 4, &paint, 4);
    }
  }
  ASSERT_EQ(device->Unlock(back), 0);
}

TEST(GlFrameTest, LocksReadAndWriteOnlyTheirPartOfAFrameKeptOnTheGpu) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  rt::SetWaitVSyncFlag(0);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ClearDrawScreen();
    DrawBox(100, 100, 300, 300, GetColor(255, 0, 0), 1);  // on the GPU
    // Two locks apart: each reads the drawn red back, and each one's paint must survive.
    LockCheckAndPaint(device, platform::Rect{150, 150, 170, 170}, 0xFF0000, 0x00FF00);
    LockCheckAndPaint(device, platform::Rect{250, 120, 260, 290}, 0xFF0000, 0xFFFF00);
    // A lock inside the first painted part sees the paint, not the GPU's older red.
    LockCheckAndPaint(device, platform::Rect{155, 155, 160, 160}, 0x00FF00, 0x00FFFF);
    DrawBox(400, 400, 500, 500, GetColor(0, 0, 255), 1);
    FlipScreen();
  }
  const testing_support::ShownFrame frame = testing_support::EndGlWindow(device);
  ASSERT_TRUE(frame.read);
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  const auto shown = [&](int x, int y) { return frame.pixels[static_cast<size_t>(y) * frame.width + x]; };
  const Box expected[] = {
      {{10, 10, 11, 11}, 0x000000},      {{100, 100, 101, 101}, 0xFF0000}, {{299, 299, 300, 300}, 0xFF0000},
      {{150, 150, 151, 151}, 0x00FF00},  {{169, 169, 170, 170}, 0x00FF00}, {{157, 157, 158, 158}, 0x00FFFF},
      {{250, 120, 251, 121}, 0xFFFF00},  {{259, 289, 260, 290}, 0xFFFF00}, {{200, 250, 201, 251}, 0xFF0000},
      {{450, 450, 451, 451}, 0x0000FF},  {{170, 170, 171, 171}, 0xFF0000},
  };
  for (const Box& b : expected) {
    EXPECT_EQ(shown(b.area.left, b.area.top), b.colour) << b.area.left << "," << b.area.top;
  }
}

// A quad over the area of the back surface straight through the device's 3D side, at depth z,
// in the colour or, with a texture, in the texture's pixels one to one; the states it relies
// on are all set here (the runtime's batch is flushed first).
void DrawQuad(platform::DisplayDevice* device, const platform::Rect& area, float z, uint32_t colour,
              platform::DeviceSurface* texture = nullptr, bool depthTest = false) {
  using platform::RenderState;
  using platform::StageState;
  rt::G_D3D_FlushCurrentVertexBuffer();
  device->EndScene();
  platform::DeviceSurface* back = rt::GetOutputSurfaces().backSurface;
  ASSERT_EQ(device->SetRenderTarget(back), 0);
  for (const auto& [state, value] : std::initializer_list<std::pair<RenderState, uint32_t>>{
           {RenderState::kAlphaBlendEnable, 0},
           {RenderState::kAlphaTestEnable, 0},
           {RenderState::kColorKeyEnable, 0},
           {RenderState::kCullMode, platform::kCullNone},
           {RenderState::kShadeMode, platform::kShadeFlat},
           {RenderState::kZEnable, depthTest ? 1u : 0u},
           {RenderState::kZFunc, platform::kCmpLessEqual},
           {RenderState::kZWriteEnable, 1}}) {
    ASSERT_EQ(device->SetRenderState(state, value), 0);
  }
  const uint32_t arg = texture ? platform::kArgTexture : platform::kArgDiffuse;
  for (const auto& [state, value] : std::initializer_list<std::pair<StageState, uint32_t>>{
           {StageState::kColorOp, platform::kOpSelectArg1},
           {StageState::kColorArg1, arg},
           {StageState::kAlphaOp, platform::kOpSelectArg1},
           {StageState::kAlphaArg1, arg},
           {StageState::kTexCoordIndex, 0},
           {StageState::kAddress, platform::kAddressClamp},
           {StageState::kMagFilter, platform::kFilterPoint},
           {StageState::kMinFilter, platform::kFilterPoint}}) {
    ASSERT_EQ(device->SetTextureStageState(0, state, value), 0);
  }
  ASSERT_EQ(device->SetTextureStageState(1, StageState::kColorOp, platform::kOpDisable), 0);
  ASSERT_EQ(device->SetTexture(0, texture), 0);
  struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
  };
  const float l = static_cast<float>(area.left), t = static_cast<float>(area.top);
  const float r = static_cast<float>(area.right), b = static_cast<float>(area.bottom);
  const platform::SurfaceInfo size = device->Describe(texture);
  const float ur = texture ? static_cast<float>(area.Width()) / static_cast<float>(size.width) : 0.0f;
  const float vb = texture ? static_cast<float>(area.Height()) / static_cast<float>(size.height) : 0.0f;
  const Vertex quad[4] = {{l, t, z, 1.0f, colour, 0.0f, 0.0f},
                          {r, t, z, 1.0f, colour, ur, 0.0f},
                          {l, b, z, 1.0f, colour, 0.0f, vb},
                          {r, b, z, 1.0f, colour, ur, vb}};
  ASSERT_EQ(device->BeginScene(), 0);
  EXPECT_EQ(device->DrawPrimitive(platform::PrimitiveKind::kTriangleStrip,
                                  platform::kVertexXyzRhw | platform::kVertexDiffuse |
                                      (1u << platform::kVertexTexCountShift),
                                  quad, 4),
            0);
  ASSERT_EQ(device->EndScene(), 0);
  ASSERT_EQ(device->SetTexture(0, nullptr), 0);
}

// Writes every pixel of the locked area as colour(x, y) of the whole surface.
template <class Colour>
void Paint(const platform::LockedPixels& locked, const platform::Rect& area, Colour colour) {
  for (int y = 0; y < locked.height; ++y) {
    for (int x = 0; x < locked.width; ++x) {
      const uint32_t v = colour(area.left + x, area.top + y);
      std::memcpy(locked.pixels + static_cast<size_t>(y) * locked.pitch + static_cast<size_t>(x) * 4, &v, 4);
    }
  }
}

// A 32-bit surface of the kind outside system memory.
platform::DeviceSurface* MakeSurface(platform::DisplayDevice* device, platform::SurfaceKind kind, int width,
                                     int height) {
  platform::SurfaceDesc desc;
  desc.kind = kind;
  desc.width = width;
  desc.height = height;
  desc.format.bits = 32;
  desc.renderTarget = kind != platform::SurfaceKind::kTexture;
  return device->CreateSurface(desc);
}

// How many pixels of the whole surface, locked, differ from expected(x, y); -1 when it cannot
// be locked.
template <class Expected>
int WrongPixels(platform::DisplayDevice* device, platform::DeviceSurface* surface, Expected expected) {
  platform::LockedPixels locked;
  if (device->Lock(surface, nullptr, &locked) != 0) return -1;
  int wrong = 0;
  for (int y = 0; y < locked.height; ++y) {
    for (int x = 0; x < locked.width; ++x) {
      if (PixelAt(locked, x, y) != expected(x, y)) ++wrong;
    }
  }
  device->Unlock(surface);
  return wrong;
}

bool Inside(const platform::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST(GlFrameTest, ATexturesPixelsComeBackFromTheGpuAtTheNextLock) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  // Wide enough that its memory spans many pages.
  constexpr int kW = 300, kH = 200;
  platform::DeviceSurface* texture = MakeSurface(device, platform::SurfaceKind::kTexture, kW, kH);
  ASSERT_NE(texture, nullptr);
  const auto pattern = [](int x, int y) { return static_cast<uint32_t>(x * 7 + y * 1013) & 0xFFFFFF; };
  const platform::Rect whole{0, 0, kW, kH}, part{40, 30, 90, 170};
  platform::LockedPixels locked;
  ASSERT_EQ(device->Lock(texture, nullptr, &locked), 0);
  Paint(locked, whole, pattern);
  ASSERT_EQ(device->Unlock(texture), 0);
  // Its first draw takes it to the GPU (and shows it).
  DrawQuad(device, whole, 0.0f, 0, texture);
  ASSERT_NO_FATAL_FAILURE();
  {
    platform::LockedPixels shown;
    platform::DeviceSurface* back = rt::GetOutputSurfaces().backSurface;
    const platform::Rect corner{kW - 2, kH - 2, kW, kH};
    ASSERT_EQ(device->Lock(back, &corner, &shown), 0);
    EXPECT_EQ(PixelAt(shown, 1, 1), pattern(kW - 1, kH - 1));
    ASSERT_EQ(device->Unlock(back), 0);
  }
  // A part read and written again, then the whole read: the part's new pixels and the rest
  // of the first ones.
  ASSERT_EQ(device->Lock(texture, &part, &locked), 0);
  EXPECT_EQ(PixelAt(locked, 0, 0), pattern(part.left, part.top));
  EXPECT_EQ(PixelAt(locked, locked.width - 1, locked.height - 1), pattern(part.right - 1, part.bottom - 1));
  Paint(locked, part, [](int, int) { return 0x123456u; });
  ASSERT_EQ(device->Unlock(texture), 0);
  EXPECT_EQ(WrongPixels(device, texture, [&](int x, int y) { return Inside(part, x, y) ? 0x123456u : pattern(x, y); }),
            0);
  device->ReleaseSurface(texture);
  testing_support::EndGlWindow(device, false);
}

// A surface outside system memory filled whole is filled on the GPU alone; a lock reads the
// fill back, and a later fill of a part and the processor's own writes keep their places.
TEST(GlFrameTest, ASurfaceFilledWholeOnTheGpuShowsTheFillWhenLocked) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  platform::DeviceSurface* surface = MakeSurface(device, platform::SurfaceKind::kOffscreenPlain, 300, 200);
  ASSERT_NE(surface, nullptr);
  const platform::Rect part{10, 20, 60, 90}, written{200, 100, 220, 150};
  ASSERT_EQ(device->ColorFill(surface, nullptr, 0x336699), 0);
  ASSERT_EQ(device->ColorFill(surface, &part, 0xAA0000), 0);
  platform::LockedPixels locked;
  ASSERT_EQ(device->Lock(surface, &written, &locked), 0);
  Paint(locked, written, [](int, int) { return 0x00CC00u; });
  ASSERT_EQ(device->Unlock(surface), 0);
  EXPECT_EQ(WrongPixels(device, surface,
                        [&](int x, int y) {
                          return Inside(written, x, y) ? 0x00CC00u : Inside(part, x, y) ? 0xAA0000u : 0x336699u;
                        }),
            0);
  device->ReleaseSurface(surface);
  testing_support::EndGlWindow(device, false);
}

// A surface the GPU overwrites whole (a fill, or a copy from another surface the GPU holds)
// twice with no look at its memory between gives its memory back: what the processor locks
// afterwards, a part first and then the whole, still comes back from the GPU, with the
// processor's writes made before the overwrite gone and a later fill of a part in its place.
TEST(GlFrameTest, ASurfaceOverwrittenWholeOnTheGpuReadsItsFrameBackAfterItsMemoryWentBack) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  struct Case {
    const char* name;
    bool byCopy;       // the overwrite is a copy of the whole source, else a fill
    bool writeFirst;   // the processor writes a part before the first overwrite
    bool lookBetween;  // the processor reads the surface between the two overwrites
  };
  const Case cases[] = {
      {"fill", false, false, false},         {"fill after a write", false, true, false},
      {"fill, looked at between", false, true, true}, {"copy", true, false, false},
      {"copy after a write", true, true, false},      {"copy, looked at between", true, false, true},
  };
  const platform::Rect written{200, 100, 220, 150}, sourcePart{10, 20, 60, 90}, later{40, 60, 120, 80};
  platform::DeviceSurface* source = MakeSurface(device, platform::SurfaceKind::kOffscreenPlain, 300, 200);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(device->ColorFill(source, nullptr, 0x204060), 0);
  ASSERT_EQ(device->ColorFill(source, &sourcePart, 0xAA0000), 0);
  const auto overwritten = [&](bool byCopy, int x, int y) {
    return !byCopy ? 0x336699u : Inside(sourcePart, x, y) ? 0xAA0000u : 0x204060u;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DeviceSurface* surface = MakeSurface(device, platform::SurfaceKind::kOffscreenPlain, 300, 200);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(device->ColorFill(surface, nullptr, 0), 0);  // the surface is the GPU's from here on
    if (c.writeFirst) {
      platform::LockedPixels locked;
      ASSERT_EQ(device->Lock(surface, &written, &locked), 0);
      Paint(locked, written, [](int, int) { return 0x00CC00u; });
      ASSERT_EQ(device->Unlock(surface), 0);
    }
    for (int pass = 0; pass < 2; ++pass) {
      if (c.byCopy) {
        ASSERT_EQ(device->Blt(surface, nullptr, source, nullptr), 0);
      } else {
        ASSERT_EQ(device->ColorFill(surface, nullptr, 0x336699), 0);
      }
      if (pass == 0 && c.lookBetween) {
        EXPECT_EQ(WrongPixels(device, surface, [&](int x, int y) { return overwritten(c.byCopy, x, y); }), 0);
      }
    }
    ASSERT_EQ(device->ColorFill(surface, &later, 0x0000EE), 0);
    const auto expected = [&](int x, int y) { return Inside(later, x, y) ? 0x0000EEu : overwritten(c.byCopy, x, y); };
    platform::LockedPixels locked;
    ASSERT_EQ(device->Lock(surface, &written, &locked), 0);
    EXPECT_EQ(PixelAt(locked, 0, 0), expected(written.left, written.top));
    ASSERT_EQ(device->Unlock(surface), 0);
    EXPECT_EQ(WrongPixels(device, surface, expected), 0);
    device->ReleaseSurface(surface);
  }
  device->ReleaseSurface(source);
  testing_support::EndGlWindow(device, false);
}

// Draws that test no depth come first; the first one that does finds the depth the Z buffer
// was filled with, and the depth it writes holds for the next.
TEST(GlFrameTest, TheFirstDrawThatTestsDepthStartsFromTheZBuffersFill) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  platform::DeviceSurface* z = rt::GetOutputSurfaces().zBufferSurface;
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(device->DepthFill(z, nullptr, 0x8000), 0);  // half way
  const platform::Rect left{100, 100, 200, 200}, right{300, 100, 400, 200};
  DrawQuad(device, left, 0.9f, 0xFFFF0000u);   // far, drawn: no depth test
  DrawQuad(device, right, 0.9f, 0xFFFF0000u);
  ASSERT_NO_FATAL_FAILURE();
  DrawQuad(device, left, 0.75f, 0xFF00FF00u, nullptr, true);   // behind the fill: hidden
  DrawQuad(device, right, 0.25f, 0xFF0000FFu, nullptr, true);  // in front: drawn
  DrawQuad(device, right, 0.4f, 0xFFFFFF00u, nullptr, true);   // behind the blue just drawn
  ASSERT_NO_FATAL_FAILURE();
  platform::DeviceSurface* back = rt::GetOutputSurfaces().backSurface;
  platform::LockedPixels locked;
  ASSERT_EQ(device->Lock(back, nullptr, &locked), 0);
  EXPECT_EQ(PixelAt(locked, 150, 150), 0xFF0000u);
  EXPECT_EQ(PixelAt(locked, 350, 150), 0x0000FFu);
  ASSERT_EQ(device->Unlock(back), 0);
  testing_support::EndGlWindow(device, false);
}

// A Z buffer filled whole has its memory written only when the processor looks at it: a lock
// reads the fill, with a part filled after it in its place; a draw that tests depth takes the
// latest whole fill, whether the memory was written since or not.
TEST(GlFrameTest, AZBufferFilledWholeReadsItsFillWhenLockedAndDrawsAgainstTheLatestFill) {
  if (!testing_support::HasDisplay()) GTEST_SKIP() << "no X display";
  platform::DisplayDevice* device = testing_support::StartGlWindow();
  ASSERT_NE(device, nullptr);
  platform::DeviceSurface* z = rt::GetOutputSurfaces().zBufferSurface;
  ASSERT_NE(z, nullptr);
  const platform::Rect part{10, 10, 30, 20};
  ASSERT_EQ(device->DepthFill(z, nullptr, 0x1234), 0);
  ASSERT_EQ(device->DepthFill(z, &part, 0x4321), 0);
  platform::LockedPixels locked;
  ASSERT_EQ(device->Lock(z, nullptr, &locked), 0);
  ASSERT_EQ(locked.format.bits, 16);
  int wrong = 0;
  for (int y = 0; y < locked.height; ++y) {
    for (int x = 0; x < locked.width; ++x) {
      uint16_t v = 0;
      std::memcpy(&v, locked.pixels + static_cast<size_t>(y) * locked.pitch + static_cast<size_t>(x) * 2, 2);
      if (v != (Inside(part, x, y) ? 0x4321 : 0x1234)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(device->Unlock(z), 0);
  // Each whole fill below is the latest when the quads are drawn; the memory was last written
  // by the lock above.
  struct Case {
    uint32_t fill;
    bool drawn;  // a quad at depth 0.5 passes the test against the fill
  };
  const platform::Rect area{200, 200, 260, 260};
  for (const Case& c : {Case{0x0000, false}, Case{0xFFFF, true}, Case{0x2000, false}}) {
    SCOPED_TRACE(c.fill);
    DrawQuad(device, area, 0.5f, 0xFF000000u);  // black, no depth test
    ASSERT_EQ(device->DepthFill(z, nullptr, c.fill), 0);
    DrawQuad(device, area, 0.5f, 0xFF00FF00u, nullptr, true);
    ASSERT_NO_FATAL_FAILURE();
    platform::DeviceSurface* back = rt::GetOutputSurfaces().backSurface;
    ASSERT_EQ(device->Lock(back, &area, &locked), 0);
    EXPECT_EQ(PixelAt(locked, 10, 10), c.drawn ? 0x00FF00u : 0x000000u);
    ASSERT_EQ(device->Unlock(back), 0);
  }
  testing_support::EndGlWindow(device, false);
}

}  // namespace
