// The 3D device's state cache and vertex batch on the recording display device: which device
// calls a draw or a setter makes, when the batch goes out, and the untextured shapes' vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/display_device_recording.h"
#include "runtime/api.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "tests/support/display_fixture.h"

namespace {

using platform::RecordingDisplayDevice;
using testing_support::RunningDisplay;

// The display started on the recording device with its 3D side in use.
class Device3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The display is built on the heap so TearDown can end it explicitly. device_ is declared
    // before display_, so the device outlives it.
    display_ = std::make_unique<RunningDisplay>(32, &device_);
    ASSERT_TRUE(display_->started());
    // The display's start takes the device's 3D side.
    ASSERT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
    ASSERT_TRUE(device_.has3D());
    // Start-up traffic is cleared, so each test sees only the calls and draws it causes itself.
    device_.calls.clear();
    device_.draws.clear();
  }
  void TearDown() override { display_.reset(); }

  // Counts SetRenderState calls that have exactly two arguments, the given state and the given
  // value. Calls for other states or other values are not counted.
  int RenderStateCalls(platform::RenderState state, uint32_t value) const {
    int n = 0;
    for (const auto& c : device_.calls) {
      if (c.name == "SetRenderState" && c.args.size() == 2 && c.args[0] == static_cast<int>(state) &&
          c.args[1] == static_cast<int64_t>(value)) {
        ++n;
      }
    }
    return n;
  }
  // Gives the vertex count of each recorded draw, in order. A single entry of 12 means two boxes
  // went out in one draw.
  std::vector<int> DrawCounts() const {
    std::vector<int> counts;
    for (const auto& d : device_.draws) counts.push_back(d.count);
    return counts;
  }

  RecordingDisplayDevice device_{true};
  std::unique_ptr<RunningDisplay> display_;
};

// The position and colour of an untextured vertex, in a form easy to compare.
struct Vertex {
  float x, y;
  uint32_t color;
};

// Reads each of the count vertices as an rt::Vertex2D copied by memcpy from consecutive
// sizeof(Vertex2D) slices. The draw's byte buffer must hold at least count such records.
std::vector<Vertex> UntexturedVertices(const RecordingDisplayDevice::RecordedDraw& d) {
  std::vector<Vertex> out;
  for (int i = 0; i < d.count; ++i) {
    rt::Vertex2D v;
    std::memcpy(&v, d.vertices.data() + static_cast<size_t>(i) * sizeof v, sizeof v);
    out.push_back(Vertex{v.x, v.y, v.color});
  }
  return out;
}

TEST_F(Device3DTest, StartReportsTheDevicesFormatsAndLimits) {
  const rt::D3DGlobals& d3d = rt::GetD3DGlobals();
  // The limits and masks here are the ones the recording device offers. The start copies them into
  // the globals unchanged.
  EXPECT_EQ(d3d.minTextureSize, 1u);
  EXPECT_EQ(d3d.maxTextureSize, 2048u);
  EXPECT_EQ(d3d.textureFormats[rt::kTexPlain16].format.greenMask, 0x07E0u);
  EXPECT_EQ(d3d.textureFormats[rt::kTexAlpha16].format.alphaMask, 0xF000u);
  EXPECT_EQ(d3d.textureFormats[rt::kTexAlphaTest16].format.alphaMask, 0x8000u);
  EXPECT_EQ(d3d.textureFormats[rt::kTexAlpha32].format.alphaMask, 0xFF000000u);
  EXPECT_EQ(d3d.textureFormats[rt::kTexTarget32].format.bits, 32);
  EXPECT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
}

// Every stage of the device holds what the record's cache says, also the stages the first
// set-up does not reach: a later set-up sends only the values that differ from the cache.
TEST_F(Device3DTest, TheStageCacheStartsInStepWithTheDevice) {
  using platform::StageState;
  // Record 0 is the one the display's start set up. Each stage's cached ops and arguments must
  // equal what the device holds for that stage.
  const rt::D3DDeviceRecord& r = rt::GetD3DGlobals().devices[0];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const platform::Device3DState& st = device_.state3D();
    EXPECT_EQ(st.Stage(i, StageState::kColorOp), uint32_t(r.stage[i].colorOp));
    EXPECT_EQ(st.Stage(i, StageState::kColorArg1), uint32_t(r.stage[i].colorArg1));
    EXPECT_EQ(st.Stage(i, StageState::kColorArg2), uint32_t(r.stage[i].colorArg2));
    EXPECT_EQ(st.Stage(i, StageState::kAlphaOp), uint32_t(r.stage[i].alphaOp));
    EXPECT_EQ(st.Stage(i, StageState::kAlphaArg1), uint32_t(r.stage[i].alphaArg1));
    EXPECT_EQ(st.Stage(i, StageState::kAlphaArg2), uint32_t(r.stage[i].alphaArg2));
  }
}

// A 3D side refused at its start, or let go (as before the display device is rebuilt) and
// not taken back, leaves the draws to the device's 2D surfaces.
TEST(Device3DStartTest, RefusalsLeaveTheDeviceUnused) {
  struct Case {
    const char* name;
    int screenBits;
    std::function<void(RecordingDisplayDevice&)> prepare;
    // When released is true, the case lets the 3D side go and asks for it back. Otherwise it ends
    // the 3D side and starts it again with c.screenBits.
    bool released = false;  // let go and asked back, rather than ended and started again
  };
  const Case cases[] = {
      {"a 24-bit screen has no device", 24, [](RecordingDisplayDevice&) {}},
      {"no device draws at 32 bits", 32, [](RecordingDisplayDevice& d) { d.devices3D[0].renderBitDepths = {16}; }},
      {"only 32-bit plain textures", 32,
       [](RecordingDisplayDevice& d) {
         d.textureFormats = {platform::Xrgb8888Format()};
       }},
      {"the 3D context cannot be made", 32, [](RecordingDisplayDevice& d) { d.failingCalls = {"Create3D"}; }},
      {"let go, and no front surface to take it back on", 32, [](RecordingDisplayDevice&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDisplayDevice device(true);
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started());
    // In both branches, prepare runs after the 3D side has been let go. This way only the second
    // attempt meets the changed device and must fail.
    if (c.released) {
      EXPECT_EQ(rt::G_D3D_ReleaseDirect3DObject(), 0);
      c.prepare(device);
      EXPECT_EQ(rt::G_D3D_GetDirect3DObject(&device, nullptr, nullptr), -1);
    } else {
      rt::G_D3D_Terminate();
      c.prepare(device);
      EXPECT_EQ(rt::G_D3D_Initialize(&device, rt::GetOutputSurfaces().primarySurface, c.screenBits), -1);
    }
    // After any refusal, no 3D object is kept, the device has no 3D side and the screen path stops
    // rendering through the device.
    EXPECT_EQ(rt::GetD3DGlobals().direct3D, nullptr);
    EXPECT_FALSE(device.has3D());
    EXPECT_FALSE(rt::GetScreenStateRecord().path.DeviceRendering());
  }
}

TEST(Device3DStartTest, ADeviceWithoutA3DSideDrawsThrough2DSurfaces) {
  RecordingDisplayDevice device(true);
  // Because Create3D fails, the display starts on the device's 2D side. Its path still names this
  // device, and new graphs are made with use3D set to 0.
  device.failingCalls = {"Create3D"};
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  EXPECT_FALSE(rt::GetScreenStateRecord().path.DeviceRendering());
  EXPECT_EQ(rt::GetScreenStateRecord().path.Device(), &device);
  const int graph = rt::MakeGraph(16, 16, 1, 0, 0);
  ASSERT_NE(graph, -1);
  EXPECT_EQ(rt::GetGraphRecord(graph)->create.use3D, 0);
}

TEST_F(Device3DTest, ZeroTextureLimitsTakeTheDefaults) {
  rt::G_D3D_Terminate();
  // A minimum and maximum of 0 mean the device gave no limits. The start then uses 32 and 256.
  device_.devices3D[0].minTextureWidth = 0;
  device_.devices3D[0].maxTextureWidth = 0;
  ASSERT_EQ(rt::G_D3D_Initialize(&device_, rt::GetOutputSurfaces().primarySurface, 32), 0);
  EXPECT_EQ(rt::GetD3DGlobals().minTextureSize, 32u);
  EXPECT_EQ(rt::GetD3DGlobals().maxTextureSize, 256u);
}

TEST_F(Device3DTest, ACachedStateSetTwiceIsSentOnce) {
  using platform::RenderState;
  struct Case {
    const char* name;
    std::function<int()> set;
    RenderState state;
    uint32_t sent;
  };
  const Case cases[] = {
      {"Z enable", [] { return rt::G_D3D_SetZEnable(0, 1); }, RenderState::kZEnable, 1},
      {"Z write", [] { return rt::G_D3D_SetZWriteEnable(0, 1); }, RenderState::kZWriteEnable, 1},
      {"Z function", [] { return rt::G_D3D_SetZFunc(0, 5); }, RenderState::kZFunc, 5},
      {"culling", [] { return rt::G_D3D_SetCullMode(0, 1); }, RenderState::kCullMode, platform::kCullCounterClockwise},
      {"shading", [] { return rt::G_D3D_SetShadeMode(0, 2); }, RenderState::kShadeMode, platform::kShadeGouraud},
      {"colour key", [] { return rt::G_D3D_SetColorKeyEnable(0, 1); }, RenderState::kColorKeyEnable, 1},
      {"perspective", [] { return rt::G_D3D_SetTexturePerspective(0, 1); }, RenderState::kTexturePerspective, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_.calls.clear();
    // Each setter is called twice with the same value. Only the first call may reach the device,
    // because the second matches the cache. The value sent can be a device constant: cull mode 1
    // becomes kCullCounterClockwise and shade mode 2 becomes kShadeGouraud.
    EXPECT_EQ(c.set(), 0);
    EXPECT_EQ(c.set(), 0);
    EXPECT_EQ(RenderStateCalls(c.state, c.sent), 1);
  }
  // A free record refuses.
  EXPECT_EQ(rt::G_D3D_SetZFunc(2, 4), -1);
}

TEST_F(Device3DTest, TextureFilterAndViewportRules) {
  rt::G_D3D_BeginScene();
  // PrepareDrawState leaves one stage in use, so a filter change touches only stage 0.
  rt::G_D3D_PrepareDrawState(nullptr, 0, 0, 0);  // one stage in use
  // The draw mode reaches the device as its texture filter.
  EXPECT_EQ(rt::SetDrawMode(1), 0);
  EXPECT_EQ(rt::GetDrawMode(), 1);
  EXPECT_EQ(rt::GetD3DGlobals().devices[0].filterMode, 1);
  EXPECT_EQ(rt::SetDrawMode(0), 0);
  EXPECT_EQ(rt::GetDrawMode(), 0);
  EXPECT_EQ(rt::GetD3DGlobals().devices[0].filterMode, 0);
  device_.calls.clear();
  EXPECT_EQ(rt::G_D3D_SetTextureFilter(1), 0);
  EXPECT_EQ(rt::G_D3D_SetTextureFilter(1), 0);
  // After SetDrawMode(0) the filter is 0. The first SetTextureFilter(1) sends two stage calls, and
  // the repeat sends none.
  EXPECT_EQ(device_.CountCalls("SetTextureStageState"), 2);  // magnification and minification of stage 0
  // Filter 2 is refused, and the record's filter mode stays at 1.
  EXPECT_EQ(rt::G_D3D_SetTextureFilter(2), -1);
  EXPECT_EQ(rt::GetD3DGlobals().devices[0].filterMode, 1);

  // An area of the back screen, sent while the device draws there (the window's primary,
  // where the device starts, is addressed in desktop coordinates).
  ASSERT_EQ(rt::G_D3D_SetDeviceRenderTarget(0, rt::GetOutputSurfaces().backSurface), 0);
  const RECT area{10, 20, 110, 70};
  EXPECT_EQ(rt::G_D3D_SetViewport(area), 0);
  device_.calls.clear();
  EXPECT_EQ(rt::G_D3D_SetViewport(area), 0);
  EXPECT_EQ(device_.CountCalls("SetViewport"), 0);
  // An area with left equal to right, or top equal to bottom, is refused. The device keeps the
  // last accepted viewport: x 10, width 110 - 10 = 100.
  EXPECT_EQ(rt::G_D3D_SetViewport(RECT{10, 20, 10, 70}), -1);
  EXPECT_EQ(rt::G_D3D_SetViewport(RECT{10, 20, 110, 20}), -1);
  EXPECT_EQ(device_.state3D().viewport.x, 10);
  EXPECT_EQ(device_.state3D().viewport.width, 100);
}

TEST_F(Device3DTest, TheBatchGoesOutWhenSomethingChanges) {
  struct Case {
    const char* name;
    std::function<void()> between;
    std::vector<int> draws;
  };
  platform::SurfaceDesc desc;
  desc.kind = platform::SurfaceKind::kTexture;
  desc.width = desc.height = 8;
  desc.format = platform::Xrgb8888Format();
  platform::DeviceSurface* texture = device_.CreateSurface(desc);
  ASSERT_NE(texture, nullptr);
  // A filled box is six vertices. {12} means both boxes shared one draw, while {6, 6} means the
  // change in between sent the first box out. A line in between adds its own draw of 2.
  const Case cases[] = {
      {"nothing: one call for both boxes", [] {}, {12}},
      {"a blend mode", [] { SetDrawBlendMode(1, 128); }, {6, 6}},
      {"a bright colour", [] { SetDrawBright(255, 0, 0); }, {6, 6}},
      {"a texture", [&] { rt::G_D3D_SetDrawTexture(0, texture); }, {6, 6}},
      {"another primitive", [] { DrawLine(0, 0, 50, 0, GetColor(255, 255, 255)); }, {6, 2, 6}},
      {"a present", [] { FlipScreen(); }, {6, 6}},
      {"a clear, which locks the target", [] { ClearDrawScreen(); }, {6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from default blend and bright. Leftover vertices are flushed and the record
    // is cleared, so only this case's two boxes are counted.
    SetDrawBlendMode(0, 0);
    SetDrawBright(255, 255, 255);
    rt::G_D3D_EndScene();
    device_.draws.clear();
    DrawBox(10, 10, 20, 20, GetColor(0, 255, 0), 1);
    c.between();
    DrawBox(30, 10, 40, 20, GetColor(0, 0, 255), 1);
    rt::G_D3D_EndScene();
    EXPECT_EQ(DrawCounts(), c.draws);
  }
}

TEST_F(Device3DTest, AFullBatchGoesOutBeforeTheVerticesThatDoNotFit) {
  // 537 boxes of six vertices fill 3222 of the 3225 untextured places.
  for (int i = 0; i < 538; ++i) DrawBox(i % 700, 0, i % 700 + 3, 3, GetColor(255, 0, 0), 1);
  rt::G_D3D_EndScene();
  // The 538th box needs six places but only 3225 - 3222 = 3 are left. The full batch of 3222 goes
  // out first, and the last box follows as a draw of 6.
  EXPECT_EQ(DrawCounts(), (std::vector<int>{3222, 6}));
}

TEST_F(Device3DTest, UntexturedDrawsSetTheStagesTheyNeed) {
  platform::SurfaceDesc desc;
  desc.kind = platform::SurfaceKind::kTexture;
  desc.width = desc.height = 8;
  desc.format = platform::Xrgb8888Format();
  platform::DeviceSurface* texture = device_.CreateSurface(desc);
  rt::G_D3D_BeginScene();
  // Stage 0 is first given a texture, so the untextured draw must take it out and rewrite the
  // stage.
  rt::G_D3D_PrepareDrawState(texture, 0, 0, 0);
  ASSERT_EQ(device_.state3D().texture[0], texture);
  ASSERT_EQ(device_.state3D().Stage(0, platform::StageState::kColorArg1), platform::kArgTexture);
  DrawBox(0, 0, 4, 4, GetColor(255, 0, 0), 1);
  rt::G_D3D_EndScene();
  ASSERT_EQ(device_.draws.size(), 1u);
  const platform::Device3DState& st = device_.draws[0].state;
  // An untextured draw takes colour from the diffuse value through select-arg1. It takes alpha
  // from the diffuse value through select-arg2 and disables stage 1.
  EXPECT_EQ(st.texture[0], nullptr);
  EXPECT_EQ(st.Stage(0, platform::StageState::kColorOp), platform::kOpSelectArg1);
  EXPECT_EQ(st.Stage(0, platform::StageState::kColorArg1), platform::kArgDiffuse);
  EXPECT_EQ(st.Stage(0, platform::StageState::kAlphaOp), platform::kOpSelectArg2);
  EXPECT_EQ(st.Stage(0, platform::StageState::kAlphaArg2), platform::kArgDiffuse);
  EXPECT_EQ(st.Stage(1, platform::StageState::kColorOp), platform::kOpDisable);
  EXPECT_EQ(device_.draws[0].layout, rt::kVertexLayout[0]);
}

TEST_F(Device3DTest, ShapeVertices) {
  SetDrawBright(255, 128, 0);
  DrawBox(5, 6, 9, 8, GetColor(200, 100, 255), 1);  // filled
  rt::G_D3D_EndScene();
  ASSERT_EQ(device_.draws.size(), 1u);
  std::vector<Vertex> v = UntexturedVertices(device_.draws[0]);
  ASSERT_EQ(v.size(), 6u);
  // Corners on whole pixels; only the first vertex of each triangle carries the colour.
  EXPECT_EQ(v[0].x, 5.0f);
  EXPECT_EQ(v[0].y, 6.0f);
  EXPECT_EQ(v[3].x, 9.0f);
  EXPECT_EQ(v[3].y, 8.0f);
  // The colour is scaled by the bright colour (255, 128, 0). Red 200 * 255 / 255 = 200, green 128
  // * 100 / 255 = 50 in integer division, and blue 0. Alpha stays 0xFF.
  EXPECT_EQ(v[0].color, 0xFF000000u | 200u << 16 | (128u * 100 / 255) << 8 | 0u);
  EXPECT_EQ(v[3].color, v[0].color);
  SetDrawBright(255, 255, 255);

  // An outline with only x reversed is the same box: the corners are ordered pair by pair.
  device_.draws.clear();
  // DrawLineBox(10, 2, 4, 8) is ordered to x 4 to 10 and y 2 to 8, drawn as four lines of two
  // vertices. A line running to the far edge stops at last pixel + 0.9. For example, x reaches 10
  // - 1 + 0.9 = 8.9 and y reaches 8 - 1 + 0.9 = 6.9.
  rt::G_D3D_DrawLineBox(10, 2, 4, 8, GetColor(255, 255, 255));
  rt::G_D3D_EndScene();
  ASSERT_EQ(device_.draws.size(), 1u);
  v = UntexturedVertices(device_.draws[0]);
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0].x, 4.0f);
  EXPECT_EQ(v[0].y, 2.0f);
  EXPECT_FLOAT_EQ(v[1].x, 8.9f);
  EXPECT_EQ(v[2].x, 9.0f);
  EXPECT_FLOAT_EQ(v[3].y, 6.9f);
  EXPECT_EQ(v[4].y, 7.0f);

  // A box of one pixel is a single line over that pixel, and so is a box one pixel high.
  for (const auto& box : {std::vector<int>{6, 7, 7, 8}, std::vector<int>{6, 7, 16, 8}}) {
    device_.draws.clear();
    rt::G_D3D_DrawLineBox(box[0], box[1], box[2], box[3], GetColor(255, 255, 255));
    rt::G_D3D_EndScene();
    ASSERT_EQ(device_.draws.size(), 1u);
    v = UntexturedVertices(device_.draws[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].x, 6.0f);
    EXPECT_EQ(v[0].y, 7.0f);
    // With right edges 7 and 16, the single line ends at 6.9 and 15.9.
    EXPECT_FLOAT_EQ(v[1].x, float(box[2] - 1) + 0.9f);
    EXPECT_EQ(v[1].y, 7.0f);
  }

  // A horizontal line stops short of its end; a one-point line draws nothing.
  device_.draws.clear();
  // The one-point line adds no vertices, so the single draw holds only the horizontal line. That
  // line ends at 13 - 1 + 0.9 = 12.9.
  rt::G_D3D_DrawLine(3, 4, 3, 4, GetColor(255, 255, 255));
  rt::G_D3D_DrawLine(3, 4, 13, 4, GetColor(255, 255, 255));
  rt::G_D3D_EndScene();
  ASSERT_EQ(device_.draws.size(), 1u);
  v = UntexturedVertices(device_.draws[0]);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[1].x, 12.9f);

  // A pixel with no bright colour and no blending keeps full alpha.
  device_.draws.clear();
  DrawPixel(7, 7, GetColor(1, 2, 3));
  rt::G_D3D_EndScene();
  ASSERT_EQ(device_.draws.size(), 1u);
  // Colour (1, 2, 3) with full alpha gives 0xFF010203.
  EXPECT_EQ(UntexturedVertices(device_.draws[0])[0].color, 0xFF010203u);
}

TEST_F(Device3DTest, SubtractionIsInvertAddInvert) {
  SetDrawBlendMode(3, 100);
  DrawBox(0, 0, 8, 8, GetColor(50, 60, 70), 1);
  rt::G_D3D_EndScene();
  // Subtraction goes out as three draws. The first and third invert the destination (source factor
  // inverse destination colour, destination factor zero). The middle one adds the source weighted
  // by its alpha.
  ASSERT_EQ(device_.draws.size(), 3u);
  using platform::RenderState;
  const uint32_t src[3] = {platform::kBlendInvDestColor, platform::kBlendSrcAlpha, platform::kBlendInvDestColor};
  const uint32_t dest[3] = {platform::kBlendZero, platform::kBlendOne, platform::kBlendZero};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(device_.draws[i].state.Render(RenderState::kAlphaBlendEnable), 1u);
    EXPECT_EQ(device_.draws[i].state.Render(RenderState::kSrcBlend), src[i]);
    EXPECT_EQ(device_.draws[i].state.Render(RenderState::kDestBlend), dest[i]);
  }
  // The inverting passes draw white, so the inverse destination factor flips the screen. The
  // adding pass carries the blend parameter 100 as alpha with the colour (50, 60, 70).
  EXPECT_EQ(UntexturedVertices(device_.draws[0])[0].color & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(UntexturedVertices(device_.draws[1])[0].color, 100u << 24 | 50u << 16 | 60u << 8 | 70u);
  // The draw state is as it was.
  EXPECT_EQ(rt::GetDrawState().blendMode, 3);
  SetDrawBlendMode(0, 0);
}

TEST_F(Device3DTest, IndexedGridJoinsRowsWithDegenerateTriangles) {
  std::vector<rt::VertexTex> grid(8 * 8);
  for (int i = 0; i < 64; ++i) grid[i] = rt::VertexTex{float(i % 8), float(i / 8), 0, 1, 0xFFFFFFFF, 0, 0};
  rt::G_D3D_BeginScene();
  // A grid one vertex wide is refused.
  EXPECT_EQ(rt::G_D3D_DrawIndexedGrid(0, 1, 8, grid.data()), -1);
  ASSERT_EQ(rt::G_D3D_DrawIndexedGrid(0, 8, 8, grid.data()), 0);
  ASSERT_EQ(device_.draws.size(), 1u);
  // Seven row pairs of 16 indices, joined by two repeated indices each.
  EXPECT_EQ(device_.draws[0].count, 7 * 16 + 6 * 2);
  EXPECT_EQ(device_.draws[0].kind, platform::PrimitiveKind::kTriangleStrip);
}

}  // namespace
