// The 3D device's piece restore after lost surfaces (also through the window's activation),
// piece look-up and unlock, the texture and Z-buffer formats, the transforms the matrix
// setters send, and the copy of one device record's draw state to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/display_device_recording.h"
#include "platform/window/window.h"
#include "runtime/api.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_state.h"
#include "runtime/image/display_state.h"
#include "runtime/display/matrices.h"
#include "runtime/display/mask_screen.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"
#include "tests/support/display_fixture.h"

namespace {

using testing_support::Picture;
using testing_support::Rgba;

// Builds a picture of one colour; width is cast to size_t before the multiply, so the pixel count
// is worked out in size_t rather than int.
Picture Solid(int width, int height, Rgba colour) {
  return Picture{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, colour)};
}

// Lists the surface handles in a graph record in stored order. The loop condition checks the
// record first, so an unknown graph gives an empty list instead of a dereference.
std::vector<int> Pieces(int graph) {
  std::vector<int> handles;
  const rt::GraphRecord* record = rt::GetGraphRecord(graph);
  for (int i = 0; record && i < record->surfaceCount; ++i) handles.push_back(static_cast<int>(record->surfaceHandles[i]));
  return handles;
}

// Follows the chain from a piece handle to its 3D data, then its surface data, then the device
// surface. A miss at either look-up yields nullptr, which is then passed to IsLost.
platform::DeviceSurface* PieceSurface(int piece) {
  const rt::Surface3DData* data = rt::GetSurface3DData(piece);
  const rt::SurfaceData* store = data ? rt::GetSurfaceData(data->surfaceData) : nullptr;
  return store ? store->surface : nullptr;
}

// Counts the pieces whose device surface the device reports as lost. Comparing the count with the
// list size tells "all lost" apart from "none lost".
int LostPieces(const platform::DisplayDevice& device, const std::vector<int>& pieces) {
  return static_cast<int>(
      std::count_if(pieces.begin(), pieces.end(), [&](int p) { return device.IsLost(PieceSurface(p)); }));
}

class Direct3DFunctionsTest : public testing::Test {
 protected:
  // Declared before display, so the device is constructed first and destroyed last. The display
  // holds its address for its whole life.
  platform::RecordingDisplayDevice device{true};  // with a 3D side
  testing_support::RunningDisplay display{32, &device};

  // Every test here depends on the display having started and on drawing going through the
  // device's 3D side. These checks stop the test early if either is not so.
  void SetUp() override {
    ASSERT_TRUE(display.started());
    ASSERT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
  }
};

TEST_F(Direct3DFunctionsTest, LostPiecesComeBackWhenTheWindowIsActivated) {
  const int small = display.LoadPicture("small.png", Solid(20, 20, Rgba{200, 40, 40, 255}));
  const int wide = display.LoadPicture("wide.png", Solid(1200, 8, Rgba{40, 200, 40, 255}));
  ASSERT_NE(small, -1);
  ASSERT_NE(wide, -1);
  std::vector<int> pieces = Pieces(small);
  const std::vector<int> widePieces = Pieces(wide);
  // The pieces of both graphs are checked together, so a restore that skips the extra textures of
  // a split graph shows up as lost pieces.
  ASSERT_EQ(widePieces.size(), 3u);  // the wide graph is cut into several textures
  pieces.insert(pieces.end(), widePieces.begin(), widePieces.end());

  device.LoseSurfaces();
  ASSERT_EQ(LostPieces(device, pieces), static_cast<int>(pieces.size()));
  // An activate event with 0 and then one with 1 are queued. The restore is expected to be done by
  // the time ProcessMessage returns 0.
  display.runtime().windows().Queue(platform::WindowEventType::kActivate, 0);
  display.runtime().windows().Queue(platform::WindowEventType::kActivate, 1);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(LostPieces(device, pieces), 0);

  // Called directly, and with pieces of a deleted graph left as holes below the mark.
  device.LoseSurfaces();
  // Deleting the small graph frees its pieces. RestoreAllSurface3D must step over those freed
  // slots and still restore the wide graph's three pieces.
  ASSERT_EQ(DeleteGraph(small), 0);
  EXPECT_EQ(rt::RestoreAllSurface3D(), 0);
  EXPECT_EQ(LostPieces(device, widePieces), 0);
}

// With no 3D side, the device-level calls report -1 and send nothing. SetWorldMatrix still returns
// 0 because it stores the matrix in the draw state.
TEST(Direct3DFunctionsWithoutDeviceTest, NothingToRestoreOrTransformWithoutA3DDevice) {
  platform::RecordingDisplayDevice device{false};
  testing_support::RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  ASSERT_FALSE(rt::GetScreenStateRecord().path.DeviceRendering());
  EXPECT_EQ(rt::RestoreAllSurface3D(), -1);
  const rt::Matrix4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  EXPECT_EQ(rt::G_D3D_SetWorldTransform(identity.m), -1);
  EXPECT_EQ(rt::SetWorldMatrix(identity), 0);  // the draw state takes it all the same
  EXPECT_EQ(device.CountCalls("SetTransform"), 0);
}

TEST_F(Direct3DFunctionsTest, LookupAndUnlockRefuseHandlesThatNameNoPiece) {
  const int graph = display.LoadPicture("piece.png", Solid(16, 16, Rgba{1, 2, 3, 255}));
  ASSERT_NE(graph, -1);
  const int piece = Pieces(graph).at(0);
  rt::Surface3DData* record = rt::LookupSurface3DData(piece);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record, rt::GetSurface3DData(piece));

  int pitch = 0;
  void* pixels = nullptr;
  // The lock with flag 1 raises the surface data's lock count. Unlocking through the piece handle
  // must bring that count back to 0.
  ASSERT_EQ(rt::LockSurfaceData(record->surfaceData, &pitch, &pixels, 1, nullptr, nullptr), 0);
  EXPECT_EQ(rt::UnlockSurface3DData(piece, pixels), 0);
  EXPECT_EQ(rt::GetSurfaceData(record->surfaceData)->lockCount, 0);

  // The handle is copied before the delete, so the refused list below holds a piece handle whose
  // slot is now free.
  const int stale = piece;
  ASSERT_EQ(DeleteGraph(graph), 0);
  const struct {
    const char* what;
    int handle;
  } refused[] = {{"negative", -1}, {"a graph handle", graph}, {"a deleted piece", stale}, {"zero", 0}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::LookupSurface3DData(c.handle), nullptr);
    EXPECT_EQ(rt::UnlockSurface3DData(c.handle, nullptr), -1);
  }
}

TEST_F(Direct3DFunctionsTest, TextureFormatsFollowTheAttributesAndTheZBufferIsDepth) {
  // Both ends of the index range are checked. An index of -1 and one equal to kTextureFormatCount
  // each give nullptr.
  EXPECT_EQ(rt::GetTextureFormatDDPixelFormat(-1), nullptr);
  EXPECT_EQ(rt::GetTextureFormatDDPixelFormat(rt::kTextureFormatCount), nullptr);
  const struct {
    int alphaChannel, alphaTest, bits32, drawTarget, index;
  } cases[] = {
      {0, 0, 0, 0, rt::kTexPlain16},      {0, 0, 1, 0, rt::kTexPlain32},      {1, 0, 0, 0, rt::kTexAlpha16},
      {1, 1, 1, 0, rt::kTexAlpha32},      {0, 1, 0, 0, rt::kTexAlphaTest16},  {0, 1, 1, 0, rt::kTexAlphaTest32},
      {0, 0, 0, 1, rt::kTexTarget16},     {0, 0, 1, 1, rt::kTexTarget32},     {1, 0, 0, 1, rt::kTexAlphaTarget},
      {0, 1, 1, 1, rt::kTexAlphaTarget},
  };
  // The table's rows show the selection order. With both alpha flags set and no draw target, the
  // alpha channel wins (1,1,1,0 gives kTexAlpha32). Any draw target with alpha gives
  // kTexAlphaTarget whatever the bit depth.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alphaChannel << c.alphaTest << c.bits32 << c.drawTarget);
    const platform::DevicePixelFormat* format = rt::GetTextureFormatDDPixelFormat(c.index);
    ASSERT_NE(format, nullptr);
    // The format pointer must be the entry inside the global table, not a copy. The selector's
    // result is compared with it by address.
    EXPECT_EQ(format, &rt::GetD3DGlobals().textureFormats[c.index].format);
    EXPECT_EQ(rt::G_D3D_SelectTextureFormat(c.alphaChannel, c.alphaTest, c.bits32, c.drawTarget), format);
    EXPECT_NE(format->bits, 0);
    if (c.alphaChannel) {
      EXPECT_NE(format->alphaMask, 0u);
    }
  }
  // The Z-buffer format must be a depth format of 16 bits.
  const platform::DevicePixelFormat* z = rt::GetZBufferPixelFormat();
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(z->depth);
  EXPECT_EQ(z->bits, 16);
}

TEST_F(Direct3DFunctionsTest, MatrixSettersSendTheirTransformToTheDevice) {
  const struct {
    int (*set)(const rt::Matrix4&);
    platform::TransformKind kind;
  } cases[] = {{rt::SetWorldMatrix, platform::TransformKind::kWorld},
               {rt::SetViewMatrix, platform::TransformKind::kView},
               {rt::SetProjectionMatrix, platform::TransformKind::kProjection}};
  for (const auto& c : cases) {
    const int kind = static_cast<int>(c.kind);
    SCOPED_TRACE(kind);
    rt::Matrix4 m;
    // Every element is kind * 100 + i, so each transform can be told apart. For example, world
    // (kind 1) starts with 100 and view (kind 2) starts with 200. The device keeps transform kind
    // k at index k - 1.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(kind * 100 + i);
    // The recorded calls are cleared so the count covers only this setter.
    device.calls.clear();
    ASSERT_EQ(c.set(m), 0);
    ASSERT_EQ(device.CountCalls("SetTransform"), 1);
    const auto call = std::find_if(device.calls.begin(), device.calls.end(),
                                   [](const platform::DeviceCall& d) { return d.name == "SetTransform"; });
    // The one argument of SetTransform is the transform kind itself.
    EXPECT_EQ(call->args, std::vector<int64_t>{kind});
    EXPECT_TRUE(std::equal(m.m, m.m + 16, device.state3D().transform[kind - 1]));
  }
  // The other two transforms stay as they were set.
  EXPECT_EQ(device.state3D().transform[0][0], 100.0f);
  EXPECT_EQ(device.state3D().transform[1][0], 200.0f);

  // Once SetTransform is made to fail, both G_D3D setters return -1. A null matrix is also
  // refused.
  device.failingCalls = {"SetTransform"};
  const rt::Matrix4 m{};
  EXPECT_EQ(rt::G_D3D_SetViewTransform(m.m), -1);
  EXPECT_EQ(rt::G_D3D_SetProjectionTransform(nullptr), -1);
}

TEST_F(Direct3DFunctionsTest, CopyDeviceDrawStateGivesTheSecondRecordTheFirstsBlendFilterAndTexture) {
  const int graph = display.LoadPicture("drawn.png", Solid(16, 16, Rgba{200, 40, 40, 255}));
  ASSERT_NE(graph, -1);
  // The filter is set, the blend mode is set and a graph is drawn. EndScene then sends the batch,
  // after which the current record holds a texture, blend mode 1 and filter 1 to copy.
  ASSERT_EQ(rt::G_D3D_SetTextureFilter(1), 0);
  SetDrawBlendMode(1, 128);
  DrawGraph(0, 0, graph, 1);
  rt::G_D3D_EndScene();
  rt::D3DGlobals& g = rt::GetD3DGlobals();
  const rt::D3DDeviceRecord& from = g.devices[g.currentDevice];
  ASSERT_NE(from.texture, nullptr);
  ASSERT_EQ(from.blendMode, 1);
  ASSERT_EQ(from.filterMode, 1);

  // There are four records, so (current + 1) % 4 is a different record. If current is 3, the other
  // record is 0.
  const int other = (g.currentDevice + 1) % 4;
  EXPECT_EQ(rt::G_D3D_CopyDeviceDrawState(g.currentDevice, other), -1);  // a free record
  // The display device has one 3D context, so a second record is only ever a mirror of it.
  g.devices[other] = rt::D3DDeviceRecord{};
  g.devices[other].inUse = 1;
  EXPECT_EQ(rt::G_D3D_CopyDeviceDrawState(g.currentDevice, other), 0);
  const rt::D3DDeviceRecord& to = g.devices[other];
  EXPECT_EQ(to.blendMode, from.blendMode);
  EXPECT_EQ(to.alphaChannel, from.alphaChannel);
  EXPECT_EQ(to.alphaTest, from.alphaTest);
  EXPECT_EQ(to.filterMode, 1);
  EXPECT_EQ(to.texture, from.texture);
  // A stateDirty of 0 shows the copied state was applied. Stage 0's texture matching the source
  // texture bears this out.
  EXPECT_EQ(to.stateDirty, 0);  // applied
  EXPECT_EQ(to.stage[0].texture, from.texture);
  // The loop picks the last free record. A copy from a record in use to a free record must also be
  // refused.
  int freeRecord = -1;
  for (int i = 0; i < 4; ++i) {
    if (!g.devices[i].inUse) freeRecord = i;
  }
  ASSERT_NE(freeRecord, -1);
  EXPECT_EQ(rt::G_D3D_CopyDeviceDrawState(other, freeRecord), -1);
  // The borrowed record goes back to its zeroed, free state.
  g.devices[other] = rt::D3DDeviceRecord{};
}

// Every pixel of the surface as raw values, read through a lock.
std::vector<uint32_t> SurfaceWords(platform::DisplayDevice& device, platform::DeviceSurface* surface) {
  // Each pixel's px.format.bits / 8 bytes are copied into the low bytes of one word. Rows start at
  // a y * pitch offset, so padding beyond each row is skipped. The lock's own width and height are
  // used, so the whole surface is read. A failed lock gives an empty vector.
  std::vector<uint32_t> words;
  platform::LockedPixels px;
  if (device.Lock(surface, nullptr, &px) != 0) return words;
  const int bytes = px.format.bits / 8;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      uint32_t word = 0;
      std::memcpy(&word, px.pixels + static_cast<ptrdiff_t>(y) * px.pitch + x * bytes, static_cast<size_t>(bytes));
      words.push_back(word);
    }
  }
  device.Unlock(surface);
  return words;
}

TEST_F(Direct3DFunctionsTest, ClearingATextureTargetFillsTheWholeTextureAndItsDepth) {
  // With the flag set, MakeGraph gives a graph that can be drawn to. The flag is cleared right
  // after, so graphs made later are not affected.
  rt::SetDrawValidGraphCreateFlag(1);
  const int graph = rt::MakeGraph(20, 12, 1, 0, 0);
  rt::SetDrawValidGraphCreateFlag(0);
  ASSERT_NE(graph, -1);
  const rt::Surface3DData* piece = rt::GetSurface3DData(Pieces(graph).at(0));
  ASSERT_NE(piece, nullptr);
  rt::SurfaceData* store = rt::GetSurfaceData(piece->surfaceData);
  // A Z-buffer is attached. The colour is then filled with a non-zero colour and the depth with
  // 0x1234, so the clear must overwrite both.
  ASSERT_EQ(rt::SetSurfaceDataZBuffer(piece->surfaceData, 1), 0);
  ASSERT_NE(store->zSurface, nullptr);
  ASSERT_EQ(rt::FillSurfaceData(piece->surfaceData, 90, 60, 30, 255), 0);
  ASSERT_EQ(device.DepthFill(store->zSurface, nullptr, 0x1234), 0);

  ASSERT_EQ(SetDrawScreen(graph), 0);
  EXPECT_EQ(ClearDrawScreen(), 0);
  // A short lock reads the texture's pixel format. Only the red, green and blue masks are
  // compared, so alpha is ignored.
  platform::LockedPixels probe;
  ASSERT_EQ(device.Lock(store->surface, nullptr, &probe), 0);
  const platform::DevicePixelFormat format = probe.format;
  device.Unlock(store->surface);
  const uint32_t rgb = format.redMask | format.greenMask | format.blueMask;
  // The whole texture, the part beyond the graph's 20 x 12 too, takes the background.
  const std::vector<uint32_t> colour = SurfaceWords(device, store->surface);
  ASSERT_FALSE(colour.empty());
  // No pixel, including those outside the graph's 20 x 12, may keep any colour bits.
  EXPECT_EQ(std::count_if(colour.begin(), colour.end(), [&](uint32_t w) { return (w & rgb) != 0; }), 0);
  const std::vector<uint32_t> depth = SurfaceWords(device, store->zSurface);
  ASSERT_FALSE(depth.empty());
  // Only the low 16 bits of each depth word are checked, matching the 16-bit Z format. Every one
  // must be 0xFFFF after the clear.
  EXPECT_EQ(std::count_if(depth.begin(), depth.end(), [](uint32_t w) { return (w & 0xFFFF) != 0xFFFF; }), 0);

  // The screens are the other back end's to clear: the device's side leaves them alone.
  ASSERT_EQ(SetDrawScreen(kDrawScreenBack), 0);
  device.calls.clear();
  // With the back screen as target, the device-side clear returns 0 but sends no fill of either
  // kind.
  EXPECT_EQ(rt::G_D3D_ClearDrawScreen(), 0);
  EXPECT_EQ(device.CountCalls("ColorFill") + device.CountCalls("DepthFill"), 0);
  EXPECT_EQ(DeleteGraph(graph), 0);
}

TEST(Direct3DFunctionsWithoutDeviceTest, ClearOnTheDeviceSideRefusesWithoutA3DDevice) {
  platform::RecordingDisplayDevice device{false};
  testing_support::RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  // The device-side clear refuses, yet the public ClearDrawScreen still returns 0.
  EXPECT_EQ(rt::G_D3D_ClearDrawScreen(), -1);
  EXPECT_EQ(ClearDrawScreen(), 0);
}

TEST_F(Direct3DFunctionsTest, TheGraphLayerAsksTheDeviceInterfaceWhetherTexturesCanBeMade) {
  EXPECT_EQ(rt::G_D3D_GetDeviceInterface(), &device);
  // IsGraph3DAvailable follows the device interface. It is 1 while G_D3D_GetDeviceInterface
  // returns the device and 0 while it returns nullptr.
  EXPECT_EQ(rt::IsGraph3DAvailable(), 1);
  // The device let go (as around a rebuild) while the 3D side is still in use: no new graph
  // is made of textures until the device is back.
  const int current = rt::GetD3DGlobals().currentDevice;
  // After the release, the screen path still reports device rendering. Only the interface is gone,
  // and recreating it brings back both the interface and availability.
  ASSERT_EQ(rt::G_D3D_ReleaseDevice(current), 0);
  EXPECT_TRUE(rt::GetScreenStateRecord().path.DeviceRendering());
  EXPECT_EQ(rt::G_D3D_GetDeviceInterface(), nullptr);
  EXPECT_EQ(rt::IsGraph3DAvailable(), 0);
  ASSERT_EQ(rt::G_D3D_RecreateDeviceInterface(current), 0);
  EXPECT_EQ(rt::G_D3D_GetDeviceInterface(), &device);
  EXPECT_EQ(rt::IsGraph3DAvailable(), 1);
}

TEST(Direct3DFunctionsWithoutDeviceTest, NoDeviceInterfaceWithoutA3DDevice) {
  platform::RecordingDisplayDevice device{false};
  testing_support::RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  // Without a 3D side there is no interface, so graphs are never offered as textures.
  EXPECT_EQ(rt::G_D3D_GetDeviceInterface(), nullptr);
  EXPECT_EQ(rt::IsGraph3DAvailable(), 0);
}

TEST_F(Direct3DFunctionsTest, RenderTargetGoesToTheMaskSurfaceAndBackWithTheDrawAreaAsViewport) {
  // CreateMaskScreen gives the work surface that G_D3D_SetRenderTarget(1) later switches to.
  ASSERT_EQ(rt::CreateMaskScreen(1, 1), 0);
  auto* mask = static_cast<platform::DeviceSurface*>(rt::GetMaskSurface());
  ASSERT_NE(mask, nullptr);
  rt::SetDrawArea(10, 20, 300, 200);
  const rt::D3DGlobals& d3d = rt::GetD3DGlobals();
  const rt::D3DDeviceRecord& record = d3d.devices[d3d.currentDevice];
  // The record's render target is read, falling back to its creation surface when no render target
  // is set.
  const auto target = [&] { return record.renderTarget ? record.renderTarget : record.creationSurface; };

  EXPECT_EQ(rt::G_D3D_SetRenderTarget(1), 0);
  EXPECT_EQ(target(), mask);
  // The viewport comes from the draw area SetDrawArea(10, 20, 300, 200). Its width is 300 - 10 =
  // 290 and its height is 200 - 20 = 180.
  EXPECT_EQ(record.viewport.x, 10);
  EXPECT_EQ(record.viewport.y, 20);
  EXPECT_EQ(record.viewport.width, 290);
  EXPECT_EQ(record.viewport.height, 180);

  // Switching back to 0 targets the current draw target. The viewport keeps the draw area's size.
  EXPECT_EQ(rt::G_D3D_SetRenderTarget(0), 0);
  EXPECT_EQ(target(), rt::GetDrawTarget().targetSurface);
  EXPECT_EQ(record.viewport.width, 290);
  EXPECT_EQ(rt::EndMaskScreen(), 0);
  // No work surface left: the device has nothing to draw the mask into.
  EXPECT_EQ(rt::G_D3D_SetRenderTarget(1), -1);
  EXPECT_EQ(target(), rt::GetDrawTarget().targetSurface);
}

}  // namespace
