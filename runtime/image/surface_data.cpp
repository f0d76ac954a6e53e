/*
 * Keeps the stores that hold graph pixels: each handle owns either a software memory image or a
 * display-device surface (plain or texture), with an optional Z buffer, a reference count and a
 * lock count. AddSurfaceData settles the creation bytes, chooses software or device, then makes
 * the store through CreateSurfaceDataSurface and sets its colour key. DeleteSurfaceData releases
 * the store before it frees the record. Locks nest: only the first lock reaches the device or
 * image, and only the last unlock lets a device surface go. A lost device surface comes back empty
 * and raises a refill flag that callers read and clear.
 */
#include "runtime/image/surface_data.h"

#include <cstring>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_3d.h"

namespace rt {
namespace {

// Every store handle in this file is found through this table.
HandleTable<SurfaceData> g_surfaceData{kHandleTypeSurfaceData, kSurfaceDataSlots};
// Set by RestoreSurfaceData; cleared by ClearSurfaceDataRefill and ClearSurfaceDataTable.
bool g_refillDue = false;  // a store came back empty and the graphs were not refilled yet

// Null when there is no display device object, which is why every device path here checks it
// first.
platform::DisplayDevice* Device() { return GetScreenStateRecord().path.Device(); }

bool DirectDrawObjectExists() { return Device() != nullptr; }

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// A software record counts as having a store only while its image carries the magic; a failed
// creation zeroes the image, so a failure never counts as a store.
bool HasStore(const SurfaceData* data) {
  return data->surface != nullptr || (data->software && data->image.magic == kMemImgMagic);
}

// A 16-bit creation depth gives a 565 image; any other depth gives XRGB.
int MemImgKindOf(const SurfaceData* data) { return data->create.colorBitDepth == 16 ? kMemImgKind565 : kMemImgKindXRGB; }

int CreateSoftwareStore(SurfaceData* data) {
  MEMIMG& image = data->image;
  std::memset(&image, 0, sizeof image);
  int result;
  // The reserved flag gives an 8-bit image with key 0 and leaves formatNumber as it was.
  if (data->create.reserved) {
    result = InitMemImg(&image, data->width, data->height, -1, 0, kMemImgKind8, 0, 0, 0);
  } else {
    const int kind = MemImgKindOf(data);
    const int alpha = data->create.alphaChannel ? 1 : 0;
    const int palette = data->create.palette ? 1 : 0;
    // The alpha flag adds one to the base format number, so a 16-bit store with alpha gets
    // kSurfaceFormatMemImg16 + 1.
    data->formatNumber = (kind == kMemImgKind565 ? kSurfaceFormatMemImg16 : kSurfaceFormatMemImg32) + alpha;
    // A paletted store keeps 0xFFFF as its key. Otherwise the draw state's transparent colour is
    // split into red, green and blue bytes and turned into a pixel of the standard format for this
    // kind and alpha.
    uint32_t key = 0xFFFF;
    if (!palette) {
      const uint32_t c = GetDrawState().transparentColor;
      key = GetColorFormatPixel(GetStandardColorFormat(kind, alpha, 0), (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF,
                                255);
    }
    result = InitMemImg(&image, data->width, data->height, -1, key, kind, palette, alpha, 0);
  }
  if (result != 0) {
    LogAdd("メモリイメージの作成に失敗しました\n");
    return -1;
  }
  return 0;
}

// A plain surface of the screen's format: in video memory unless asked otherwise, wider
// than the screen, or drawn on by the software renderer; system memory when video memory
// refuses it.
int CreatePlainSurface(SurfaceData* data) {
  platform::DisplayDevice* device = Device();
  const ScreenState& screen = GetScreenStateRecord();
  data->formatNumber = kSurfaceFormatScreen;
  platform::SurfaceDesc desc;
  desc.kind = platform::SurfaceKind::kOffscreenPlain;
  desc.width = data->width;
  desc.height = data->height;
  // A screen width of 0 counts as 640, so a 700-wide store goes to system memory even before the
  // screen size is known.
  const int screenWidth = screen.screenWidth != 0 ? screen.screenWidth : 640;
  desc.systemMemory = data->create.systemMemoryImage == 1 || data->width > screenWidth || screen.path.SoftwareRendering();
  // Only a video-memory request asks for a render target; the retry in system memory drops both
  // flags.
  desc.renderTarget = !desc.systemMemory;
  platform::DeviceSurface* surface = device->CreateSurface(desc);
  if (!surface) {
    desc.systemMemory = true;
    desc.renderTarget = false;
    surface = device->CreateSurface(desc);
  }
  if (!surface) {
    LogAdd("標準サーフェスの作成に失敗しました\n");
    return -1;
  }
  data->surface = surface;
  // Records where the device actually put the surface, so systemMemoryImage reflects the result
  // rather than the request.
  data->create.systemMemoryImage = device->Describe(surface).videoMemory ? 0 : 1;
  data->create.drawValid = 1;
  return 0;
}

}  // namespace

HandleTable<SurfaceData>& GetSurfaceDataTable() { return g_surfaceData; }

// Returns the new handle; on a full table or failed allocation it returns LogAdd's result; if the
// store cannot be made, the record is deleted again and -1 returned.
int AddSurfaceData(int refCount, uint16_t width, uint16_t height, uint32_t keyColor, const GraphCreateBytes& create) {
  if (g_surfaceData.full()) return LogAdd("サーフェスのデータ数が許容量を越えました。\n");
  const int slot = g_surfaceData.SlotAtMark();
  auto* data = static_cast<SurfaceData*>(RT_ALLOC_ZERO(sizeof(SurfaceData)));
  if (!data) return LogAdd("サーフェス用データを保存するメモリ領域の確保に失敗しました\n");
  data->create = create;
  data->width = width;
  data->height = height;
  data->refCount = refCount;
  data->keyColor = keyColor;

  GraphCreateBytes& c = data->create;
  // A 2D store goes to system memory when it has alpha or the reserved flag, and it is always
  // drawable with no alpha test. A 3D store never goes to system memory, and being drawable or
  // having an alpha channel turns its alpha test off.
  if (!c.use3D) {
    if (c.alphaChannel == 1 || c.reserved == 1) c.systemMemoryImage = 1;
    c.drawValid = 1;
    c.alphaTest = 0;
  } else {
    c.systemMemoryImage = 0;
    if (c.drawValid == 1 || c.alphaChannel == 1) c.alphaTest = 0;
  }
  const ScreenState& screen = GetScreenStateRecord();
  // The store is software when it sits in system memory or when the screen path keeps every screen
  // in software.
  data->software = c.systemMemoryImage == 1 || screen.path.SoftwareScreens() ? 1 : 0;

  // The record is inserted before its store exists because creation and deletion both work by
  // handle.
  const int handle = g_surfaceData.Insert(slot, data);
  if (CreateSurfaceDataSurface(handle) != 0) {
    DeleteSurfaceData(handle);
    return -1;
  }
  SetSurfaceDataColorKey(handle);
  return handle;
}

SurfaceData* GetSurfaceData(int handle) { return g_surfaceData.Find(handle); }

// Returns the new count, or -1 for an invalid handle.
int AddSurfaceDataRef(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  return ++data->refCount;
}

// Reaching zero frees nothing; deleting the store is a separate call.
int ReleaseSurfaceDataRef(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  return --data->refCount;
}

int CreateSurfaceDataSurface(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  // A store made before keeps its pixels: making it again would throw them away.
  if (HasStore(data)) return 0;
  // Textures and plain device surfaces both live on the display device.
  if (data->create.use3D || !data->software) {
    if (!DirectDrawObjectExists()) return -1;
    // A texture is made only under device rendering. Otherwise, or when creation fails, a 3D store
    // logs and fails while a 2D store falls through to a plain surface.
    if (data->create.use3D && GetScreenStateRecord().path.DeviceRendering()) {
      const int index = GetTextureFormatIndex(data->create);
      platform::SurfaceDesc desc;
      desc.kind = platform::SurfaceKind::kTexture;
      desc.width = data->width;
      desc.height = data->height;
      desc.format = GetD3DGlobals().textureFormats[index].format;
      desc.renderTarget = data->create.drawValid != 0;
      // For a texture, formatNumber is the texture-format index that GetTextureColorFormat takes
      // later.
      data->formatNumber = index;
      data->surface = Device()->CreateSurface(desc);
      if (data->surface) return 0;
    }
    if (data->create.use3D) {
      LogAdd("テクスチャサーフェスの作成に失敗しました\n");
      LogAddFormat("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d", data->create.drawValid,
                   data->create.alphaChannel, data->create.alphaTest, data->create.colorBitDepth);
      return -1;
    }
    if (CreatePlainSurface(data) != 0) return -1;
    // Releasing a store keeps zBuffer, so a remade store gets back the Z buffer it was asked to
    // have.
    SetSurfaceDataZBuffer(handle, data->zBuffer);
    return 0;
  }
  if (CreateSoftwareStore(data) != 0) {
    std::memset(&data->image, 0, sizeof data->image);
    return -1;
  }
  SetSurfaceDataZBuffer(handle, data->zBuffer);
  return 0;
}

// Clears the store pointers and lock count in every case but keeps zBuffer; on the device, the Z
// buffer is detached before either surface is released.
int ReleaseSurfaceDataSurface(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  if (data->software) {
    ReleaseMemImg(&data->zImage);
    ReleaseMemImg(&data->image);
  } else if (platform::DisplayDevice* device = Device()) {
    if (data->zSurface) {
      device->DetachZBuffer(data->surface);
      device->ReleaseSurface(data->zSurface);
    }
    G_D3D_ForgetSurface(data->surface);
    device->ReleaseSurface(data->surface);
  }
  data->zSurface = nullptr;
  data->surface = nullptr;
  data->lockCount = 0;
  return 0;
}

int SetSurfaceDataZBuffer(int handle, int flag) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  if (!data->software && !DirectDrawObjectExists()) return -1;
  const bool present = data->software ? data->zImage.magic == kMemImgMagic : data->zSurface != nullptr;
  // Nothing changes when both the flag and the buffer's presence already match the request, e.g.
  // flag 1 with zBuffer 1 and a buffer present.
  if ((flag != 0) == (data->zBuffer != 0) && (flag != 0) == present) return 0;
  // This check also runs for removal, so on a store that is not drawable any mismatch returns -1.
  if (!data->create.drawValid) return -1;
  if (!data->software) {
    platform::DisplayDevice* device = Device();
    if (flag == 0) {
      if (data->zSurface) {
        device->DetachZBuffer(data->surface);
        device->ReleaseSurface(data->zSurface);
        data->zSurface = nullptr;
      }
      data->zBuffer = 0;
      return 0;
    }
    // Without a device surface only the flag is set; CreateSurfaceDataSurface later calls this
    // again to build the buffer.
    if (!data->zSurface && data->surface) {
      platform::SurfaceDesc desc;
      desc.kind = platform::SurfaceKind::kZBuffer;
      desc.width = data->width;
      desc.height = data->height;
      platform::DeviceSurface* z = device->CreateSurface(desc);
      // On failure the new Z surface is released and zBuffer stays as it was.
      if (!z || device->AttachZBuffer(data->surface, z) != 0) {
        device->ReleaseSurface(z);
        return LogAdd("Ｚバッファの作成に失敗しました");
      }
      data->zSurface = z;
    }
    data->zBuffer = flag;
    return 0;
  }
  if (flag == 0) {
    ReleaseMemImg(&data->zImage);
    data->zBuffer = 0;
    return 0;
  }
  if (!present && CreateZBufferMemImg(&data->zImage, data->width, data->height) != 0) {
    return LogAdd("Ｚバッファの作成に失敗しました");
  }
  data->zBuffer = flag;
  return 0;
}

// A software store keeps its colour key in its image (made with it); only device surfaces
// are given one here.
int SetSurfaceDataColorKey(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  // Software stores and a missing device both return 0 here.
  if (!data->surface || !Device()) return 0;
  const uint32_t c = data->keyColor;
  // A texture's key is a pixel of the texture's format, not of the screen's.
  const ColorFormat* texture = data->create.use3D ? GetTextureColorFormat(data->formatNumber) : nullptr;
  // An 8-bit creation depth gives key 0; a texture gets a pixel of its own format with alpha 0;
  // anything else gets the screen colour.
  const uint32_t key = data->create.colorBitDepth == 8 ? 0
                       : texture ? GetColorFormatPixel(texture, static_cast<int>((c >> 16) & 0xFF),
                                                       static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), 0)
                                 : DeviceScreenColor(static_cast<int>((c >> 16) & 0xFF),
                                                     static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
  if (Device()->SetColorKey(data->surface, key) != 0) {
    return LogAdd("標準サーフェスのカラーキーの設定に失敗しました\n");
  }
  return 0;
}

// Software stores live in system memory and are never lost; a device surface that was is
// given its memory back, and the caller fills it again.
int RestoreSurfaceData(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  platform::DisplayDevice* device = Device();
  // Returns 0 when nothing was lost; -1 means the surface was restored empty and its pixels must
  // be filled again.
  if (!data->surface || !device || !device->IsLost(data->surface)) return 0;
  device->Restore(data->surface);
  // The Z buffer is restored only if it too was lost.
  if (data->zSurface && device->IsLost(data->zSurface)) device->Restore(data->zSurface);
  g_refillDue = true;
  return -1;
}

bool SurfaceDataRefillDue() { return g_refillDue; }
void ClearSurfaceDataRefill() { g_refillDue = false; }

int LockSurfaceData(int handle, int* pitch, void** pixels, int writeOnly, const RECT* area,
                    const ColorFormat** format) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  // The format is reported even when the lock then nests or fails.
  if (format) {
    *format = data->software       ? data->image.format
              : data->create.use3D ? GetTextureColorFormat(data->formatNumber)
                                   : &GetOutputSurfaces().screenColorFormat;
  }
  // A nested lock returns -2 with the first lock's pitch and pixels; its own area is ignored.
  if (data->lockCount != 0) {
    if (pitch && pixels) {
      *pitch = data->lockPitch;
      *pixels = data->lockPixels;
    }
    ++data->lockCount;
    return -2;
  }
  if (!data->software) {
    platform::LockedPixels locked;
    // Without an area the whole store is locked.
    const platform::Rect rect = area ? platform::Rect{area->left, area->top, area->right, area->bottom}
                                     : platform::Rect{0, 0, data->width, data->height};
    if (!data->surface || !Device() || Device()->Lock(data->surface, &rect, &locked) != 0) {
      return LogAdd("グラフィックのロックに失敗しました");
    }
    data->lockPixels = locked.pixels;
    data->lockPitch = locked.pitch;
    if (pitch && pixels) {
      *pitch = data->lockPitch;
      *pixels = data->lockPixels;
    }
    data->lockCount = 1;
    return 0;
  }
  if (!data->image.pixels) return LogAdd("グラフィックのロックに失敗しました");
  // The locker may write the pixels.
  MarkMemImgChanged(&data->image);
  const MEMIMG& image = data->image;
  uint8_t* p = image.pixels;
  // For example, with area top 2, left 3, pitch 2560 and 4-byte pixels, the offset is 2*2560 + 3*4
  // = 5132 bytes; the 64-bit product keeps large images from overflowing int.
  if (area) p += int64_t{area->top} * image.pitch + int64_t{area->left} * image.format->pixelByte;
  data->lockPixels = p;
  data->lockPitch = image.pitch;
  if (pitch && pixels) {
    *pitch = data->lockPitch;
    *pixels = data->lockPixels;
  }
  data->lockCount = 1;
  return 0;
}

int UnlockSurfaceData(int handle, void* pixels) {
  SurfaceData* data = g_surfaceData.Find(handle);
  // Unlocking a store that is not locked returns -1; only the unlock that brings the count to zero
  // releases the device surface.
  if (!data || data->lockCount == 0) return -1;
  if (--data->lockCount == 0 && !data->software && data->surface && Device()) Device()->Unlock(data->surface);
  return 0;
}

// A software store is filled here; the fill of the display device needs its object, so
// without this branch a graph on a software store could not be filled at all.
int FillSurfaceData(int handle, int r, int g, int b, int a) { return FillSurfaceDataRect(handle, nullptr, r, g, b, a); }

// Each channel is clamped to 0..255 before conversion, so 300 becomes 255 and -5 becomes 0; a null
// rect fills the whole store.
int FillSurfaceDataRect(int handle, const RECT* rect, int r, int g, int b, int a) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  if (!data->software) {
    if (!Device() || !data->surface) return -1;
    // A 3D store fills with a pixel of its texture format; a plain surface fills with a pixel of
    // the screen format.
    const ColorFormat* format =
        data->create.use3D ? GetTextureColorFormat(data->formatNumber) : &GetOutputSurfaces().screenColorFormat;
    const platform::Rect area = rect ? platform::Rect{rect->left, rect->top, rect->right, rect->bottom}
                                     : platform::Rect{0, 0, data->width, data->height};
    return Device()->ColorFill(data->surface, &area,
                               GetColorFormatPixel(format, Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a))) == 0
               ? 0
               : -1;
  }
  MEMIMG& image = data->image;
  // A paletted store holds indices, and a colour has no index there.
  if (!image.pixels || image.paletteFlag) return -1;
  const uint32_t value = GetColorFormatPixel(image.format, Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
  return RendererFillImage(&image, rect, value) ? 0 : -1;
}

int DeleteSurfaceData(int handle) {
  SurfaceData* data = g_surfaceData.Find(handle);
  if (!data) return -1;
  // The store is released while the handle still finds the record, and only then is the slot
  // removed and the memory freed.
  ReleaseSurfaceDataSurface(handle);
  NotifyHandleDeleted(data);
  g_surfaceData.Remove(HandleSlot(handle));
  MemFree(data);
  return 0;
}

void ClearSurfaceDataTable() {
  // Slots up to the high-water mark are visited, and empty ones give -1. Since no store remains
  // afterwards, the refill flag is reset.
  for (int slot = 0; slot < g_surfaceData.highWaterMark(); ++slot) {
    const int handle = g_surfaceData.HandleAt(slot);
    if (handle != -1) DeleteSurfaceData(handle);
  }
  g_refillDue = false;
}

}  // namespace rt
