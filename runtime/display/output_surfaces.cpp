/*
 * Creates, releases and restores the output screens, and records the screen's pixel format and how
 * colours are packed into it. On the software path the front, back and Z screens are MEMIMGs,
 * backed by system-memory primary and back surfaces when a device exists. The back MEMIMG may even
 * be the locked back surface itself. On the device path the screens are device surfaces: a flip
 * chain in full screen, or a primary plus a plain back surface in a window, plus two keyed work
 * surfaces and an attached Z-buffer. All of this lives in the shared OutputSurfaces record.
 * CreateOutputSurfaces reads the screenPixelFormat that SetupScreenColorFormat stores.
 */
#include "runtime/display/output_surfaces.h"

#include <algorithm>

#include "runtime/core/log.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/window.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/screen_format.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "runtime/softrender/memimg_fill.h"

namespace rt {
namespace {

constexpr uint32_t kXrgbRedMask = 0xFF0000;
constexpr uint32_t kXrgbGreenMask = 0xFF00;
constexpr uint32_t kXrgbBlueMask = 0xFF;
constexpr uint32_t k565RedMask = 0xF800;
constexpr uint32_t k565GreenMask = 0x07E0;
constexpr uint32_t k565BlueMask = 0x001F;

void FillWithBackground(MEMIMG* image) {
  FillMemImg(image, nullptr, GetColorFormatPixel(image->format, kBackgroundRed, kBackgroundGreen, kBackgroundBlue, 255));
}

// Keeps the top width bits of each 8-bit channel and shifts them into place, then adds noneMask.
// Example for 5:6:5 with r = 255 and g = 128: r gives (255 >> 3) << 11 = 0xF800 and g gives (128
// >> 2) << 5 = 0x400. A channel of zero width adds nothing.
uint32_t Pack(const ColorFormat* format, int r, int g, int b) {
  auto channel = [](int v, int width, int shift) -> uint32_t {
    return width == 0 ? 0 : static_cast<uint32_t>(v >> (8 - width)) << shift;
  };
  return channel(r, format->redWidth, format->redShift) + channel(g, format->greenWidth, format->greenShift) +
         channel(b, format->blueWidth, format->blueShift) + format->noneMask;
}

}  // namespace

namespace {

// Creates the surface on the current path's device. backBuffers is non-zero only for the
// full-screen flip chain.
platform::DeviceSurface* MakeSurface(platform::SurfaceKind kind, int width, int height, bool systemMemory,
                                     bool renderTarget, int backBuffers = 0) {
  platform::SurfaceDesc desc;
  desc.kind = kind;
  desc.width = width;
  desc.height = height;
  desc.systemMemory = systemMemory;
  desc.renderTarget = renderTarget;
  desc.backBufferCount = backBuffers;
  return GetScreenStateRecord().path.Device()->CreateSurface(desc);
}

// Builds a colour format from this surface's own masks, so the background colour matches each
// surface's format.
void FillSurfaceWithBackground(platform::DeviceSurface* surface) {
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  const platform::SurfaceInfo info = device->Describe(surface);
  ColorFormat format{};
  SetColorFormatFromMasksImpl(&format, info.format.bits, info.format.redMask, info.format.greenMask,
                              info.format.blueMask, info.format.alphaMask);
  device->ColorFill(surface, nullptr,
                    GetColorFormatPixel(&format, kBackgroundRed, kBackgroundGreen, kBackgroundBlue, 255));
}

// A 32-bit XRGB or 16-bit 5:6:5 screen: the raster routines draw on its pixels as they are.
bool StandardScreenFormat() {
  const DDPixelFormat& f = GetOutputSurfaces().screenPixelFormat;
  return (f.rgbBitCount == 32 && f.redMask == kXrgbRedMask && f.greenMask == kXrgbGreenMask &&
          f.blueMask == kXrgbBlueMask) ||
         (f.rgbBitCount == 16 && f.redMask == k565RedMask && f.greenMask == k565GreenMask &&
          f.blueMask == k565BlueMask);
}

// The back image over the locked back surface.
int LockBackImage() {
  OutputSurfaces& out = GetOutputSurfaces();
  platform::LockedPixels locked;
  if (GetScreenStateRecord().path.Device()->Lock(out.backSurface, nullptr, &locked) != 0) return -1;
  out.backImage = MEMIMG{};
  out.backImage.pixels = locked.pixels;
  return InitMemImg(&out.backImage, locked.width, locked.height, locked.pitch, 0, ScreenImageKind(), 0, 0, 0);
}

// A null surface is logged as system memory.
void LogPlacement(const char* label, platform::DeviceSurface* surface) {
  const bool video = surface && GetScreenStateRecord().path.Device()->Describe(surface).videoMemory;
  LogAddFormat(label, video ? "VIDEOMEMORY" : "SYSTEMMEMORY");
}

}  // namespace

// Returns -1 when the path cannot make screens or when they already exist. On the device path that
// means a primary surface; otherwise a valid front image.
int CreateOutputSurfaces() {
  const ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  if (!s.path.CanMakeScreens()) return -1;
  if (s.path.UsesDevice() ? out.primarySurface != nullptr : out.frontImage.magic == kMemImgMagic) return -1;
  LogAdd("出力画面用の DirectDrawSurface を作成します\n");
  out.memImgScreens = s.path.SoftwareScreens() ? 1 : 0;
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  const int kind = ScreenImageKind();
  if (out.memImgScreens) {
    if (s.path.UsesDevice()) {
      // Size 0 lets the primary take the display's size. Both surfaces sit in system memory and
      // are not render targets, since the software path draws into MEMIMGs.
      out.primarySurface = MakeSurface(platform::SurfaceKind::kPrimary, 0, 0, true, false);
      if (!out.primarySurface) FatalExit("プライマリサーフェスの作成に失敗しました");
      out.backSurface = MakeSurface(platform::SurfaceKind::kOffscreenPlain, width, height, true, false);
      if (!out.backSurface) FatalExit("バックサーフェスの作成に失敗しました");
      FillSurfaceWithBackground(out.primarySurface);
      FillSurfaceWithBackground(out.backSurface);
    }
    if (CreateMemImg(&out.frontImage, width, height, kind) != 0) {
      FatalExit("プライマリサーフェス用の MEMIMG の作成に失敗しました\n");
    }
    // The back MEMIMG can share the back surface's pixels only when the depths agree and the
    // format is one the raster routines write directly. Otherwise it gets its own buffer.
    if (s.path.UsesDevice() && GetScreenColorBitDepth() == s.path.ScreenBits() && StandardScreenFormat()) {
      if (LockBackImage() != 0) FatalExit("バックサーフェスのロックに失敗しました");
      out.backImageInSurface = 1;
    } else if (CreateMemImg(&out.backImage, width, height, kind) != 0) {
      FatalExit("バックサーフェス用の MEMIMG の作成に失敗しました\n");
    }
    if (CreateZBufferMemImg(&out.zImage, width, height) != 0) {
      FatalExit("Ｚバッファサーフェス用の MEMIMG の作成に失敗しました\n");
    }
    FillWithBackground(&out.frontImage);
    FillWithBackground(&out.backImage);
  } else {
    platform::DisplayDevice* device = s.path.Device();
    if (GetWindowModeFlag()) {
      out.primarySurface = MakeSurface(platform::SurfaceKind::kPrimary, 0, 0, false, true);
      if (!out.primarySurface) FatalExit("プライマリサーフェスの作成に失敗しました");
      out.backSurface = MakeSurface(platform::SurfaceKind::kOffscreenPlain, width, height, false, true);
      if (!out.backSurface) FatalExit("バックサーフェスの作成に失敗しました");
      FillSurfaceWithBackground(out.primarySurface);
      FillSurfaceWithBackground(out.backSurface);
    } else {
      // In full screen the primary carries one attached back buffer, so the back surface is taken
      // from the chain rather than created.
      out.primarySurface = MakeSurface(platform::SurfaceKind::kPrimary, 0, 0, false, true, 1);
      if (!out.primarySurface) FatalExit("プライマリサーフェスの作成に失敗しました");
      out.backSurface = device->GetAttachedBackBuffer(out.primarySurface);
      if (!out.backSurface) FatalExit("バックサーフェスの作成に失敗しました");
      // Both buffers of the chain start cleared.
      FillSurfaceWithBackground(out.backSurface);
      device->Flip(out.primarySurface, true);
      FillSurfaceWithBackground(out.backSurface);
      device->Flip(out.primarySurface, false);
    }
    if (s.useTempPrimary) {
      out.tempPrimarySurface = MakeSurface(platform::SurfaceKind::kOffscreenPlain, width, height, false, true);
      if (!out.tempPrimarySurface) FatalExit("テンポラリプライマリサーフェスの作成に失敗しました");
      FillSurfaceWithBackground(out.tempPrimarySurface);
    }
    // The work surfaces are in system memory with colour key 0.
    out.workSurface = MakeSurface(platform::SurfaceKind::kOffscreenPlain, width, height, true, false);
    if (!out.workSurface) FatalExit("作業用サーフェスの作成に失敗しました");
    device->SetColorKey(out.workSurface, 0);
    FillSurfaceWithBackground(out.workSurface);
    out.workSurface2 = MakeSurface(platform::SurfaceKind::kOffscreenPlain, width, height, true, false);
    if (!out.workSurface2) FatalExit("作業用サーフェス２の作成に失敗しました");
    device->SetColorKey(out.workSurface2, 0);
    FillSurfaceWithBackground(out.workSurface2);
    // The Z-buffer must attach to the back surface. Either failure undoes everything made above
    // and returns -1.
    out.zBufferSurface = MakeSurface(platform::SurfaceKind::kZBuffer, width, height, false, false);
    if (!out.zBufferSurface || device->AttachZBuffer(out.backSurface, out.zBufferSurface) != 0) {
      LogAdd("Ｚバッファの作成に失敗しました\n");
      // What was made before is released: the mode change fails without screens.
      ReleaseMainSurfaces();
      return -1;
    }
  }
  LogAdd("各スクリーンメモリの配置位置\n");
  if (out.memImgScreens) {
    LogAdd("PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) ");
    LogAdd("BaskBuffer : SYSTEMMEMORY( MEMIMG ) ");
  } else {
    LogPlacement("PrimaryBuffer : %s  ", out.primarySurface);
    LogPlacement("BaskBuffer : %s  ", out.backSurface);
  }
  LogAdd("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
  return 0;
}

// Returns -1 when the path cannot make screens. The order matters: the back surface is unlocked
// before anything is released, and the Z-buffer is detached before it is released. A back buffer
// that belongs to the primary's chain is freed with the primary, not on its own.
int ReleaseMainSurfaces() {
  const ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  if (!s.path.CanMakeScreens()) return -1;
  platform::DisplayDevice* device = s.path.Device();
  if (device) {
    if (out.backImageInSurface) {
      device->Unlock(out.backSurface);
      out.backImage = MEMIMG{};
      out.backImageInSurface = 0;
    }
    if (out.zBufferSurface) {
      if (out.backSurface) device->DetachZBuffer(out.backSurface);
      device->ReleaseSurface(out.zBufferSurface);
    }
    if (out.primarySurface) {
      LogAdd("メインサーフェスを破棄をします... 完了しました\n");
      // A back buffer of the chain goes with the primary.
      if (out.backSurface && device->GetAttachedBackBuffer(out.primarySurface) != out.backSurface) {
        device->ReleaseSurface(out.backSurface);
      }
      device->ReleaseSurface(out.primarySurface);
    } else if (out.backSurface) {
      device->ReleaseSurface(out.backSurface);
    }
    device->ReleaseSurface(out.tempPrimarySurface);
    device->ReleaseSurface(out.workSurface);
    device->ReleaseSurface(out.workSurface2);
  }
  // The pointers are cleared even without a device, so a later create starts from empty.
  out.zBufferSurface = nullptr;
  out.primarySurface = nullptr;
  out.backSurface = nullptr;
  out.tempPrimarySurface = nullptr;
  out.workSurface = nullptr;
  out.workSurface2 = nullptr;
  // MEMIMG screens are freed only when this path made them.
  if (out.memImgScreens) {
    ReleaseMemImg(&out.frontImage);
    ReleaseMemImg(&out.backImage);
    ReleaseMemImg(&out.zImage);
    out.frontImage = MEMIMG{};
    out.backImage = MEMIMG{};
    out.zImage = MEMIMG{};
    out.memImgScreens = 0;
  }
  return 0;
}

// Returns -1 without a device, and 0 without doing anything while drawing is suppressed. Only
// these four surfaces are checked; the work surfaces are left as they are.
int RestorePrimarySurfaces() {
  const ScreenState& s = GetScreenStateRecord();
  if (!s.path.Device()) return -1;
  if (GetDrawState().drawSuppressed) return 0;
  OutputSurfaces& out = GetOutputSurfaces();
  for (platform::DeviceSurface* surface : {out.primarySurface, out.tempPrimarySurface, out.backSurface, out.zBufferSurface}) {
    if (surface && s.path.Device()->IsLost(surface)) s.path.Device()->Restore(surface);
  }
  return 0;
}

// Walks every slot up to the high-water mark and skips empty ones. Only surface data that is not
// software has its device surface released.
int ReleaseListedSurfaces() {
  if (!IsGraphicsStarted()) return 0;
  HandleTable<Surface2D>& table = GetSurface2DTable();
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    const Surface2D* surface = table.At(slot);
    if (!surface) continue;
    const SurfaceData* data = GetSurfaceData(surface->surfaceData);
    if (data && !data->software) ReleaseSurfaceDataSurface(surface->surfaceData);
  }
  return 0;
}

// Recreates the surface for every listed entry, software ones included, and sets the colour key
// again each time.
int RestoreListedSurfaces() {
  if (!IsGraphicsStarted()) return 0;
  HandleTable<Surface2D>& table = GetSurface2DTable();
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    const Surface2D* surface = table.At(slot);
    if (!surface) continue;
    CreateSurfaceDataSurface(surface->surfaceData);
    SetSurfaceDataColorKey(surface->surfaceData);
  }
  return 0;
}

namespace {

void SetupScreenFormatOfMode() {
  ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  if (!s.path.CanMakeScreens()) return;
  // On the device path the format comes from the current display mode. Its masks decide the format
  // kind, and any layout other than 5:6:5, 5:5:5 or XRGB becomes kScreenFormatOther.
  if (s.path.UsesDevice()) {
    const platform::DevicePixelFormat f = s.path.Device()->GetDisplayMode().format;
    MakeDDPixelFormatImpl(&out.screenPixelFormat, f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
    SetColorFormatFromMasksImpl(&out.screenColorFormat, f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
    LogAdd("カラー情報\n");
    LogAddFormat("A:%08x  B:%08x  G:%08x  B:%08x", f.alphaMask, f.redMask, f.greenMask, f.blueMask);
    SetScreenFlag(ScreenFlag::kScreenBits, f.bits);
    if (f.bits == 16 && f.redMask == k565RedMask && f.greenMask == k565GreenMask && f.blueMask == k565BlueMask) {
      out.screenFormatKind = kScreenFormat565;
    } else if (f.bits == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F) {
      out.screenFormatKind = kScreenFormat555;
    } else if (f.bits == 32 && f.redMask == kXrgbRedMask && f.greenMask == kXrgbGreenMask &&
               f.blueMask == kXrgbBlueMask) {
      out.screenFormatKind = kScreenFormatXRGB;
    } else {
      out.screenFormatKind = kScreenFormatOther;
    }
    return;
  }
  // The software display knows only 16 and 32 bits, so any other depth is recorded as 16. For
  // example, 24 becomes 16 with 5:6:5 masks.
  if (s.path.ScreenBits() != 16 && s.path.ScreenBits() != 32) SetScreenFlag(ScreenFlag::kScreenBits, 16);
  if (s.path.ScreenBits() == 32) {
    SetColorFormatFromMasksImpl(&out.screenColorFormat, 32, kXrgbRedMask, kXrgbGreenMask, kXrgbBlueMask, 0);
    MakeDDPixelFormatImpl(&out.screenPixelFormat, 32, kXrgbRedMask, kXrgbGreenMask, kXrgbBlueMask, 0);
    out.screenFormatKind = kScreenFormatXRGB;
  } else {
    SetColorFormatFromMasksImpl(&out.screenColorFormat, 16, k565RedMask, k565GreenMask, k565BlueMask, 0);
    MakeDDPixelFormatImpl(&out.screenPixelFormat, 16, k565RedMask, k565GreenMask, k565BlueMask, 0);
    out.screenFormatKind = kScreenFormat565;
  }
}

}  // namespace

int SetupScreenColorFormat() {
  SetupScreenFormatOfMode();
  return 0;
}

// A palette belongs to 8-bit screens; neither the device nor the software display offers
// one (the device refuses 8-bit modes).
int CreateScreenPalette() { return 0; }
int RestoreScreenPalette() { return 0; }

// Channels are clamped first, so 300 becomes 255 and -5 becomes 0. Software rendering packs into
// the standard format of the screen image kind, not the recorded screen format.
uint32_t GetColorImpl(int r, int g, int b) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  const ScreenState& s = GetScreenStateRecord();
  if (s.path.SoftwareRendering()) return Pack(GetStandardColorFormat(ScreenImageKind(), 0, 0), r, g, b);
  return Pack(&GetOutputSurfaces().screenColorFormat, r, g, b);
}

// Both getters return pointers into the shared record, whose contents change each time
// SetupScreenColorFormat runs.
const ColorFormat* GetScreenColorFormat() { return &GetOutputSurfaces().screenColorFormat; }

const DDPixelFormat* GetScreenPixelFormatImpl() { return &GetOutputSurfaces().screenPixelFormat; }

}  // namespace rt
