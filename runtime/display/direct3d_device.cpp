// The 3D device itself: starting and ending the 3D side on the display device (the device
// kinds, Z buffer and texture formats it offers, and the size limits it reports), making,
// letting go of and re-making the device around a rebuild of the display device, the surface
// it draws into, and the batch of vertices with the scene around it, which is how everything
// drawn reaches the device.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/core/log.h"
#include "runtime/core/window.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/direct3d_internal.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"

namespace rt {

using platform::PrimitiveKind;
using platform::RenderState;
using platform::StageState;

namespace {

platform::PrimitiveKind KindOf(int type) { return static_cast<PrimitiveKind>(type); }

// The draw path is told at once whenever the 3D side comes up or goes, so that the path,
// and everything that asks it, follows.
void Report3DSide() { SetScreenFlag(ScreenFlag::kDevice3D, g_d3d.d3dInitialized && g_d3d.direct3D ? 1 : 0); }

void FillVertexDefaults(D3DDeviceRecord* r) {
  for (int kind = 0; kind < kVertexKinds; ++kind) {
    for (int i = 0; i < VertexCapacity(kind); ++i) {
      uint8_t* v = r->buffer[kind] + static_cast<size_t>(i) * kVertexBytes[kind];
      const float z = 0.0f, rhw = 1.0f;
      std::memcpy(v + 8, &z, 4);
      std::memcpy(v + 12, &rhw, 4);
      if (kind == 2) {
        const uint32_t white = 0xFFFFFFFF;
        std::memcpy(v + 20, &white, 4);
      }
    }
  }
}

}  // namespace

platform::DisplayDevice* G_D3D_GetDeviceInterface() {
  const D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  return r && r->hasDevice ? g_d3d.direct3D : nullptr;
}

// ---- Start and end ----

int G_D3D_Initialize(platform::DisplayDevice* device, platform::DeviceSurface* front, int screenBits) {
  // A non-null direct3D means the 3D side is already up, so a second start is refused. Terminate
  // and ReleaseDirect3DObject are what clear it.
  if (g_d3d.direct3D) return -1;
  LogAdd("Direct3D 関連の初期化を行います\n");
  // Every record, format, limit and flag is reset before anything can fail, so each early return
  // below leaves zeroed formats and limits with d3dInitialized at 0.
  for (auto& r : g_d3d.devices) r.inUse = 0;
  g_d3d.currentDevice = 0;
  g_d3d.deviceDesc = {};
  g_d3d.minTextureSize = g_d3d.maxTextureSize = 0;
  g_d3d.diffuseColor = 0;
  for (auto& f : g_d3d.textureFormats) f = TextureFormatRecord{};
  g_d3d.d3dFrontScreenTarget = g_d3d.d3dTargetUnusable = 0;
  g_d3d.zBufferFormat = {};
  g_d3d.captureMethod = g_d3d.captureMethodAlpha = -1;
  g_d3d.d3dInitialized = 0;
  g_d3d.blendTextureWidth = g_d3d.blendTextureHeight = 0.0f;
  g_d3d.blendTextureInvWidth = g_d3d.blendTextureInvHeight = 0.0f;
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (!device) {
    LogAdd("Direct3Dオブジェクトの作成に失敗しました\n");
    return -1;
  }
  g_d3d.direct3D = device;
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました\n");
  // A hardware device that draws at the screen's depth; a transform-and-light device wins.
  bool found = false;
  // Software devices are skipped, as are screen depths other than 16 or 32 and devices whose
  // render depths do not include screenBits. The first match is stored, and after that only a
  // transform-and-light device can replace it, which also ends the search. For example, hardware
  // devices A (32, no T&L) then B (32, T&L) with screenBits 32: A is stored, then B replaces it
  // and the loop stops.
  for (const platform::Device3DInfo& info : device->Enumerate3DDevices()) {
    if (!info.hardware) continue;
    if (screenBits != 16 && screenBits != 32) continue;
    if (std::find(info.renderBitDepths.begin(), info.renderBitDepths.end(), screenBits) == info.renderBitDepths.end()) {
      continue;
    }
    if (found && !info.transformAndLight) continue;
    g_d3d.deviceDesc = info;
    found = true;
    if (info.transformAndLight) break;
  }
  if (!found) {
    LogAdd("現在の画面モードで使用できる描画デバイスが見つかりませんでした\n");
    g_d3d.direct3D = nullptr;
    return -1;
  }
  found = false;
  // Only a depth format of exactly 16 bits is accepted, and the first one listed wins.
  for (const platform::DevicePixelFormat& z : device->EnumerateZBufferFormats()) {
    if (z.depth && z.bits == 16) {
      g_d3d.zBufferFormat = z;
      found = true;
      break;
    }
  }
  if (!found) {
    LogAdd("使用可能なＺバッファが見つかりませんでした\n");
    G_D3D_DeleteAllDevices();
    g_d3d.direct3D = nullptr;
    return -1;
  }
  // CreateDevice needs direct3D, already set above; it answers the record index or -1.
  g_d3d.currentDevice = G_D3D_CreateDevice(front);
  if (g_d3d.currentDevice < 0) {
    g_d3d.currentDevice = 0;
    g_d3d.direct3D = nullptr;
    return -1;
  }
  // An address mode of 0 counts as unset and becomes 3; any other mode the caller set is kept.
  // Stages go from 3 down to 0, and only stage 0's failure aborts.
  GetDrawState().textureAddressMode = GetDrawState().textureAddressMode == 0 ? 3 : GetDrawState().textureAddressMode;
  for (int stage = 3; stage >= 0; --stage) {
    const int ok = device->SetTextureStageState(stage, StageState::kAddress,
                                                static_cast<uint32_t>(GetDrawState().textureAddressMode));
    if (stage == 0 && ok != 0) {
      G_D3D_DeleteAllDevices();
      g_d3d.direct3D = nullptr;
      return -1;
    }
  }
  // The texture formats.
  found = false;
  // The screen's own layout is the preferred plain texture format at each depth.
  const platform::DevicePixelFormat screen =
      screenBits == 16 ? platform::Rgb565Format() : platform::Xrgb8888Format();
  auto same = [](const platform::DevicePixelFormat& a, const platform::DevicePixelFormat& b) {
    return a.bits == b.bits && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask &&
           a.alphaMask == b.alphaMask;
  };
  auto store = [](int index, const platform::DevicePixelFormat& f) {
    g_d3d.textureFormats[index].format = f;
    g_d3d.textureFormats[index].filled = true;
  };
  // Alpha formats are sorted by alpha mask: 0xF000 fills alpha16, 0xFF000000 fills both alpha32
  // and alpha-test32, and 0x8000 fills alpha-test16; a later match overwrites an earlier one.
  // Plain formats keep the first seen, replaced only by one equal to the screen format in bits and
  // all masks. Only a plain 16-bit format sets found.
  for (const platform::DevicePixelFormat& f : device->EnumerateTextureFormats()) {
    if (f.depth) continue;
    if (f.alphaMask != 0) {
      if (f.alphaMask == 0xF000) store(kTexAlpha16, f);
      if (f.alphaMask == 0xFF000000u) {
        store(kTexAlpha32, f);
        store(kTexAlphaTest32, f);
      }
      if (f.alphaMask == 0x8000) store(kTexAlphaTest16, f);
    } else if (f.bits == 16) {
      if (!g_d3d.textureFormats[kTexPlain16].filled || same(f, screen)) store(kTexPlain16, f);
      found = true;
    } else if (f.bits == 32) {
      if (!g_d3d.textureFormats[kTexPlain32].filled || same(f, screen)) store(kTexPlain32, f);
    }
  }
  if (!found) {
    LogAdd("使用可能なテクスチャフォーマットが見つかりませんでした\n");
    G_D3D_DeleteAllDevices();
    g_d3d.direct3D = nullptr;
    return -1;
  }
  // Each row copies its second slot into its first if the first is still empty, in row order, so
  // copies chain. With no 32-bit alpha format, row 2 copies alpha16 into alpha32, then row 4
  // copies that into alpha-test32 and row 7 into the alpha target.
  const int fills[7][2] = {{kTexPlain32, kTexPlain16},      {kTexAlpha32, kTexAlpha16},
                           {kTexAlphaTest16, kTexAlpha16},  {kTexAlphaTest32, kTexAlpha32},
                           {kTexTarget16, kTexPlain16},     {kTexTarget32, kTexPlain32},
                           {kTexAlphaTarget, kTexAlpha32}};
  for (const auto& fill : fills) {
    if (!g_d3d.textureFormats[fill[0]].filled) g_d3d.textureFormats[fill[0]] = g_d3d.textureFormats[fill[1]];
  }
  g_d3d.d3dFrontScreenTarget = 1;
  const platform::Device3DInfo& d = g_d3d.deviceDesc;
  // The smaller of the width and height limits is taken. A device reporting 0 gets 32 for the
  // minimum and 256 for the maximum.
  g_d3d.minTextureSize = static_cast<uint32_t>(std::min(d.minTextureWidth, d.minTextureHeight));
  if (g_d3d.minTextureSize == 0) g_d3d.minTextureSize = 32;
  g_d3d.maxTextureSize = static_cast<uint32_t>(std::min(d.maxTextureWidth, d.maxTextureHeight));
  if (g_d3d.maxTextureSize == 0) g_d3d.maxTextureSize = 256;
  g_d3d.captureMethod = g_d3d.captureMethodAlpha = -1;
  g_d3d.d3dTargetUnusable = 0;
  LogIndentIncrease();
  LogAddFormat("テクスチャ最大幅:%u 最小幅:%u ", g_d3d.maxTextureSize, g_d3d.minTextureSize);
  LogAddFormat("描画制限: D3DPTEXTURECAPS_POW2 = %d  D3DPTEXTURECAPS_SQUAREONLY = %d ", d.texturePow2 ? 1 : 0,
               d.textureSquareOnly ? 1 : 0);
  LogAdd("テクスチャピクセルフォーマット\n");
  // Counts the set bits of a mask for the log; for example, 0xF800 gives 5.
  auto width = [](uint32_t m) { return __builtin_popcount(m); };
  LogAdd("\t通常グラフィック用\n");
  for (int i : {kTexPlain16, kTexPlain32}) {
    const auto& f = g_d3d.textureFormats[i].format;
    LogAddFormat("\t\t BIT:%u  RED:%u  GREEN:%u  BLUE:%u ", f.bits, width(f.redMask), width(f.greenMask),
                 width(f.blueMask));
    LogAddFormat("\t\t RED:%06x GREEN:%06x BLUE:%06x \n", f.redMask, f.greenMask, f.blueMask);
  }
  LogAdd("\tアルファチャンネル付きグラフィック用\n");
  for (int i : {kTexAlpha16, kTexAlpha32}) {
    const auto& f = g_d3d.textureFormats[i].format;
    LogAddFormat("\t\t BIT:%u  ALPHA:%u  RED:%u  GREEN:%u  BLUE:%u ", f.bits, width(f.alphaMask), width(f.redMask),
                 width(f.greenMask), width(f.blueMask));
    LogAddFormat("\t\t ALPHA:%08x RED:%08x GREEN:%08x BLUE:%08x \n", f.alphaMask, f.redMask, f.greenMask, f.blueMask);
  }
  LogIndentDecrease();
  LogAdd("Direct3D 関連の初期化は正常に終了しました\n");
  // d3dInitialized is raised before Report3DSide because the reported flag needs both it and
  // direct3D.
  UpdateDrawDiffuseColor();
  g_d3d.d3dInitialized = 1;
  Report3DSide();
  return 0;
}

// The scene is ended first so the pending batch is drawn. The texture is then unbound before the
// 3D surfaces and device records are deleted. direct3D is cleared before the report so the screen
// flag drops to 0.
int G_D3D_Terminate() {
  if (!g_d3d.direct3D) return -1;
  LogAdd("Direct3D 関連の終了処理を行います\n");
  G_D3D_EndScene();
  g_d3d.d3dFrontScreenTarget = 0;
  G_D3D_SetDrawTexture(g_d3d.currentDevice, nullptr);
  G_D3D_DeleteAllSurface3D();
  G_D3D_DeleteAllDevices();
  g_d3d.direct3D = nullptr;
  Report3DSide();
  LogAdd("Direct3D 関連の終了処理は正常に終了しました\n");
  g_d3d.d3dInitialized = 0;
  return 0;
}

// Takes the first free record of the four. inUse is set only once everything has succeeded, so any
// failure leaves the slot free.
int G_D3D_CreateDevice(platform::DeviceSurface* surface) {
  if (!g_d3d.direct3D) return -1;
  int index = -1;
  for (int i = 0; i < 4; ++i) {
    if (!g_d3d.devices[i].inUse) {
      index = i;
      break;
    }
  }
  if (index < 0) return -1;
  D3DDeviceRecord& r = g_d3d.devices[index];
  r = D3DDeviceRecord{};
  LogAdd("３Ｄデバイスを作成します... ");
  // The display device has one 3D context; only the first record may open it.
  for (const auto& other : g_d3d.devices) {
    if (&other != &r && other.inUse && other.hasDevice) {
      LogAdd("３Ｄデバイスの作成に失敗しました\n");
      return -1;
    }
  }
  if (D3DDev()->Create3D(surface) != 0) {
    LogAdd("３Ｄデバイスの作成に失敗しました\n");
    return -1;
  }
  r.hasDevice = 1;
  FillVertexDefaults(&r);
  // The stage cache starts with these values; the device is given them, or a stage that a
  // later set-up reaches with an argument equal to the cache would keep the device's own.
  D3DSendStageCache(r);
  // All four stages get address mode 3 and point filtering directly on the device, alongside the
  // cached values sent just before.
  for (int stage = 0; stage < 4; ++stage) {
    D3DDev()->SetTextureStageState(stage, StageState::kAddress, 3);
    D3DDev()->SetTextureStageState(stage, StageState::kMagFilter, platform::kFilterPoint);
    D3DDev()->SetTextureStageState(stage, StageState::kMinFilter, platform::kFilterPoint);
  }
  D3DSendRender(RenderState::kColorKeyBlendEnable, 0);
  D3DSendRender(RenderState::kCullMode, platform::kCullNone);
  D3DSendRender(RenderState::kLighting, 0);
  D3DSendRender(RenderState::kTexturePerspective, 0);
  D3DSendRender(RenderState::kShadeMode, platform::kShadeFlat);
  D3DSendRender(RenderState::kColorKeyEnable, 0);
  D3DSendRender(RenderState::kDitherEnable, 0);
  r.inUse = 1;
  r.creationSurface = surface;
  // The viewport covers the whole creation surface, as Describe reports it.
  const platform::SurfaceInfo info = D3DDev()->Describe(surface);
  r.viewport = platform::Viewport3D{0, 0, info.width, info.height, 0.0f, 1.0f};
  // Called only after inUse and the viewport are set.
  G_D3D_ResendDeviceStates(index);
  LogAdd("３Ｄデバイスの作成に成功しました\n");
  return index;
}

// Releasing a record that has no open context answers 0, so a second release does nothing. The
// batch is flushed and the scene ended while the context still exists. The record stays in use for
// RecreateDeviceInterface.
int G_D3D_ReleaseDevice(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!r->hasDevice) return 0;
  G_D3D_FlushVertexBuffer(device);
  if (r->inScene) D3DDev()->EndScene();
  r->inScene = 0;
  HandleTable<Surface3DData>& pieces = GetSurface3DTable();
  // Each live piece in the 3D surface table, up to its high-water mark, loses its device surface.
  for (int slot = 0; slot < pieces.highWaterMark(); ++slot) {
    if (const Surface3DData* piece = pieces.At(slot)) ReleaseSurfaceDataSurface(piece->surfaceData);
  }
  // The surfaces the cache names are gone with the device.
  r->texture = nullptr;
  r->blendGraphTexture = nullptr;
  for (auto& stage : r->stage) stage.texture = nullptr;
  r->renderTarget = nullptr;
  D3DDev()->Release3D();
  r->hasDevice = 0;
  LogAdd("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n");
  return 0;
}

// Only the current record's context is released. The records and d3dInitialized stay, so
// GetDirect3DObject can rebuild on a new display device. The answer is -1 only when the 3D side
// was never started.
int G_D3D_ReleaseDirect3DObject() {
  if (!g_d3d.d3dInitialized) return -1;
  G_D3D_ReleaseDevice(g_d3d.currentDevice);
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n");
  if (!g_d3d.direct3D) {
    LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n");
    return 0;
  }
  g_d3d.direct3D = nullptr;
  Report3DSide();
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n");
  return 0;
}

// Answers 0 without doing anything when the 3D side was never started or direct3D is already held.
// A target equal to front is stored as null, which means "draw into the creation surface".
int G_D3D_GetDirect3DObject(platform::DisplayDevice* device, platform::DeviceSurface* front,
                            platform::DeviceSurface* target) {
  if (!g_d3d.d3dInitialized) return 0;
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (g_d3d.direct3D) {
    LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されていますn");
    return 0;
  }
  if (!device || !front) {
    LogAdd("Direct3Dオブジェクトの作成に失敗しました\n");
    return -1;
  }
  g_d3d.direct3D = device;
  Report3DSide();
  LogAdd("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n");
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r) return -1;
  r->creationSurface = front;
  r->renderTarget = target == front ? nullptr : target;
  return G_D3D_RecreateDeviceInterface(g_d3d.currentDevice);
}

// Does nothing if the context is open. Otherwise it reopens on creationSurface and resends the
// cached stage states. It rebinds renderTarget, falling back to null (the creation surface) if
// that fails. It then drops any batched vertices and marks the state dirty so the next draw
// reapplies it.
int G_D3D_RecreateDeviceInterface(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (r->hasDevice) return 0;
  LogAdd("３Ｄデバイスを作成します... ");
  if (D3DDev()->Create3D(r->creationSurface) != 0) {
    LogAdd("３Ｄデバイスの作成に失敗しました\n");
    return -1;
  }
  r->hasDevice = 1;
  D3DSendRender(RenderState::kDitherEnable, 0);
  LogAdd("３Ｄデバイスの作成に成功しました\n");
  D3DSendStageCache(*r);
  if (r->renderTarget && D3DDev()->SetRenderTarget(r->renderTarget) != 0) r->renderTarget = nullptr;
  r->vertexCount = 0;
  r->stateDirty = 1;
  G_D3D_ResendDeviceStates(device);
  // The textures come back empty with their colour keys; the graph restore fills them.
  HandleTable<Surface3DData>& pieces = GetSurface3DTable();
  for (int slot = 0; slot < pieces.highWaterMark(); ++slot) {
    if (const Surface3DData* piece = pieces.At(slot)) {
      CreateSurfaceDataSurface(piece->surfaceData);
      SetSurfaceDataColorKey(piece->surfaceData);
    }
  }
  // The blend graph's texture went with the old device; its new one is bound in its place,
  // or the graphs would be drawn whole from here on.
  const DrawState& ds = GetDrawState();
  // blendGraph -1 means no blend graph is set.
  if (ds.blendGraph != -1) {
    G_D3D_SetBlendGraphTexture(GetGraphRecord(ds.blendGraph), ds.blendGraphBorderParam, ds.blendGraphBorderRange);
  }
  return 0;
}

// The scene is ended before the target switch. creationSurface becomes front, so a null
// renderTarget from here on means front. If SetRenderTarget fails, the record is left unchanged.
int G_D3D_FollowFrontSurface(platform::DeviceSurface* front) {
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r || !front) return -1;
  G_D3D_EndDeviceScene(g_d3d.currentDevice);
  if (D3DDev()->SetRenderTarget(front) != 0) return -1;
  r->creationSurface = front;
  r->renderTarget = nullptr;
  const platform::SurfaceInfo info = D3DDev()->Describe(front);
  r->viewport = platform::Viewport3D{0, 0, info.width, info.height, 0.0f, 1.0f};
  return 0;
}

// With direct3D null, every record is left as it is. Otherwise each in-use record's context is
// released and the record is reset to its defaults.
int G_D3D_DeleteAllDevices() {
  for (auto& r : g_d3d.devices) {
    if (!r.inUse || !g_d3d.direct3D) continue;
    if (r.hasDevice) D3DDev()->Release3D();
    r = D3DDeviceRecord{};
    r.inUse = 0;
    LogAdd("３Ｄデバイスの削除は正常に終了しました\n");
  }
  return 0;
}

// ---- Texture formats ----

const platform::DevicePixelFormat* G_D3D_SelectTextureFormat(int alphaChannel, int alphaTest, int bits32,
                                                             int drawTarget) {
  // Nonzero flags become 1, and bits32 chooses 32 or 16. The format comes through the same index
  // lookup that graph creation uses.
  GraphCreateBytes create{};
  create.use3D = 1;
  create.alphaChannel = alphaChannel ? 1 : 0;
  create.alphaTest = alphaTest ? 1 : 0;
  create.drawValid = drawTarget ? 1 : 0;
  create.colorBitDepth = bits32 ? 32 : 16;
  return GetTextureFormatDDPixelFormat(GetTextureFormatIndex(create));
}

// ---- Where the device draws ----

int G_D3D_SetDrawScreen(int newScreen, int /*oldScreen*/, platform::DeviceSurface** surface) {
  // The output pointer is cleared first, so every failure, and the missing-record 0, leaves it
  // null.
  if (surface) *surface = nullptr;
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r) return 0;
  G_D3D_FlushVertexBuffer(g_d3d.currentDevice);
  G_D3D_EndDeviceScene(g_d3d.currentDevice);
  G_D3D_SetDrawTexture(g_d3d.currentDevice, nullptr);
  const OutputSurfaces& out = GetOutputSurfaces();
  platform::DeviceSurface* target = nullptr;
  // The front screen prefers the temporary primary surface when there is one; values other than
  // the two screens are graph handles.
  if (newScreen == kFrontScreen) {
    target = out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface;
    g_d3d.d3dFrontScreenTarget = 1;
  } else if (newScreen == kBackScreen) {
    target = out.backSurface;
    g_d3d.d3dFrontScreenTarget = 0;
  } else {
    const GraphRecord* graph = GetGraphRecord(newScreen);
    if (!graph) return -1;
    if (!graph->create.use3D) return -1;
    // A graph cut into several textures has no one surface to draw into; keeping the old
    // target and answering 0 would send the draws somewhere else.
    if (graph->surfaceCount != 1) return -1;
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[0]));
    const SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
    if (!data || !data->create.drawValid || !data->surface) return -1;
    target = data->surface;
    g_d3d.d3dFrontScreenTarget = 0;
  }
  g_d3d.d3dTargetUnusable = 0;
  // A target equal to the creation surface is passed as null, the record's name for "draw into the
  // creation surface".
  if (G_D3D_SetDeviceRenderTarget(g_d3d.currentDevice, target == r->creationSurface ? nullptr : target) != 0) return -1;
  if (surface) *surface = target;
  return 0;
}

// A null surface means the creation surface. Nothing is done when the target would not change,
// unless resend is set. For example, a null surface with renderTarget null and resend 0 answers 0
// at once. Otherwise the batch is drawn and the scene ended on the old target before switching.
int G_D3D_SetDeviceRenderTarget(int device, platform::DeviceSurface* surface) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!surface && !r->renderTarget && !r->resend) return 0;
  if (!r->resend && surface == r->renderTarget) return 0;
  G_D3D_FlushVertexBuffer(device);
  G_D3D_EndDeviceScene(device);
  if (D3DDev()->SetRenderTarget(surface ? surface : r->creationSurface) != 0) return -1;
  r->renderTarget = surface;
  // The device resets its viewport to the whole target.
  const platform::SurfaceInfo info = D3DDev()->Describe(surface ? surface : r->creationSurface);
  r->viewport = platform::Viewport3D{0, 0, info.width, info.height, 0.0f, 1.0f};
  return 0;
}

// maskFlag picks the mask surface; otherwise the current draw target's device surface is used.
int G_D3D_SetRenderTarget(int maskFlag) {
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r) return -1;
  G_D3D_FlushVertexBuffer(g_d3d.currentDevice);
  const DrawTarget& drawTarget = GetDrawTarget();
  platform::DeviceSurface* target =
      maskFlag ? static_cast<platform::DeviceSurface*>(GetMaskSurface()) : drawTarget.targetSurface;
  // A target without a device surface (a software image) is nothing the device can draw into.
  if (!target) return -1;
  if (G_D3D_SetDeviceRenderTarget(g_d3d.currentDevice, target == r->creationSurface ? nullptr : target) != 0) {
    return -1;
  }
  const DrawState& state = GetDrawState();
  const OutputSurfaces& out = GetOutputSurfaces();
  // Only a windowed front-screen draw into the primary surface with the mask takes the direct
  // viewport below. Every other case goes through G_D3D_SetViewport with the draw area.
  const bool windowedFront = state.drawScreen == kFrontScreen && GetWindowModeFlag() &&
                             drawTarget.targetSurface == out.primarySurface;
  if (maskFlag && windowedFront) {
    // The mask surface is screen-sized: the draw area lies on it without the window's offset.
    g_d3d.d3dTargetUnusable = 0;
    const RECT& a = state.drawArea;
    const platform::Viewport3D vp{a.left, a.top, a.right - a.left, a.bottom - a.top, 0.0f, 1.0f};
    if (G_D3D_SetDeviceViewport(g_d3d.currentDevice, vp) != 0) return LogAdd("ビューポートのセットに失敗しました\n");
    return 0;
  }
  G_D3D_SetViewport(state.drawArea);
  return 0;
}

// ---- The batch ----

int G_D3D_FlushVertexBuffer(int device) {
  // Vertices are drawn only if some are pending, drawing is not hidden and the screen state's
  // window is nonzero. The count is reset in every case, so a hidden or windowless batch is
  // discarded.
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (r->vertexCount > 0 && !r->drawHidden && GetScreenStateRecord().window) {
    D3DDev()->DrawPrimitive(KindOf(r->primitiveType), kVertexLayout[r->vertexKind], r->buffer[r->vertexKind],
                            r->vertexCount);
  }
  r->vertexCount = 0;
  return 0;
}

void G_D3D_FlushCurrentVertexBuffer() { G_D3D_FlushVertexBuffer(g_d3d.currentDevice); }

// The inScene flag makes a repeated call harmless, and EndDeviceScene clears it.
void G_D3D_BeginScene() {
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r || r->inScene) return;
  D3DDev()->BeginScene();
  r->inScene = 1;
}

// The batch is drawn before EndScene, because its vertices must reach the device inside the scene.
int G_D3D_EndDeviceScene(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!r->inScene) return 0;
  G_D3D_FlushVertexBuffer(device);
  D3DDev()->EndScene();
  r->inScene = 0;
  return 0;
}

int G_D3D_EndScene() { return G_D3D_EndDeviceScene(g_d3d.currentDevice); }

// Returns room for n vertices of the record's current vertex kind, which the caller must fill
// before the next flush. A request larger than the whole buffer gets null. A pending batch is
// drawn first when the primitive type differs or n would not fit. For example, with a capacity of
// 12, 8 pending and n 6, the batch is flushed and the slot at index 0 is returned, with the count
// then 6.
void* G_D3D_ReserveVertices(PrimitiveKind kind, int n) {
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (!r || n <= 0 || n > VertexCapacity(r->vertexKind)) return nullptr;
  const int type = static_cast<int>(kind);
  if (r->vertexCount > 0 && (r->primitiveType != type || r->vertexCount + n > VertexCapacity(r->vertexKind))) {
    G_D3D_FlushVertexBuffer(g_d3d.currentDevice);
  }
  r->primitiveType = type;
  void* at = r->buffer[r->vertexKind] + static_cast<size_t>(r->vertexCount) * kVertexBytes[r->vertexKind];
  r->vertexCount += n;
  return at;
}

// The batch is drawn first so the grid lands after it. Each row pair becomes one triangle strip
// alternating the vertex below with the vertex itself. A row after the first is joined by
// repeating the last index and the next row's first index, which makes degenerate triangles. For
// columns 3 and rows 3 this gives 3,0,4,1,5,2,2,6,6,3,7,4,8,5.
int G_D3D_DrawIndexedGrid(int device, int columns, int rows, const VertexTex* vertices) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r || columns < 2 || rows < 2 || !vertices) return -1;
  G_D3D_FlushVertexBuffer(device);
  std::vector<uint16_t> list;
  auto draw = [&] {
    if (list.empty()) return;
    D3DDev()->DrawIndexedPrimitive(PrimitiveKind::kTriangleStrip, kVertexLayout[1], vertices, columns * rows,
                                   list.data(), static_cast<int>(list.size()));
    list.clear();
  };
  for (int row = 0; row + 1 < rows; ++row) {
    // The list is drawn before it would pass 1000 indices; the next row then starts a fresh strip
    // without joiners.
    if (static_cast<int>(list.size()) + 2 * columns + 2 > 1000) draw();
    if (!list.empty()) {
      list.push_back(list.back());
      list.push_back(static_cast<uint16_t>((row + 1) * columns));
    }
    for (int v = row * columns; v < (row + 1) * columns; ++v) {
      list.push_back(static_cast<uint16_t>(v + columns));
      list.push_back(static_cast<uint16_t>(v));
    }
  }
  draw();
  return 0;
}

}  // namespace rt
