/*
 * Keeps the table of 2D surface records, each placing a graph's rectangle on a surface-data store,
 * and moves images into those rectangles. A plain graph gets one record over a new store of its
 * own size; a derived graph's record adds a reference to its parent's store and sits at an offset
 * inside it, so a store is deleted only when its last record lets go. Graph-level transfers clip
 * or offset for each surface and funnel into TransferImageToSurface2D. That function writes a
 * device surface through a lock or a software store through BltGraphImageToMemImg, then settles a
 * paletted store's transparent index and resets the store's colour key. Most entry points refuse
 * until IsGraphicsStarted reports screens.
 */
#include "runtime/image/surface_2d.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_data.h"

namespace rt {
namespace {

// Every 2D surface record lives here. The records are zeroed heap blocks that the table entries
// point at, and DeleteSurface2D frees them.
HandleTable<Surface2D> g_surfaces{kHandleTypeSurface2D, kSurface2DSlots};

// Surface2D keeps sides and places as uint16_t, so 65535 is the largest side that survives the
// casts below; a width of 70000 would otherwise wrap to 4464.
constexpr int kMaxSurfaceSide = 0xFFFF;

// Index of the palette entry holding a colour, -1 for none: the low 24 bits of 32-bit
// entries, 16 bits otherwise.
int FindPaletteEntry(const MEMIMG& image, uint32_t key) {
  // All 256 entries are searched, not only paletteCount, and the first match wins, so a duplicated
  // colour yields its lowest index. For kind 1 the top byte is ignored on both sides: an entry
  // 0xFF102030 matches a key of 0x00102030.
  for (int i = 0; i < 256; ++i) {
    if (image.kind == kMemImgKindXRGB) {
      uint32_t v;
      std::memcpy(&v, image.paletteTable + 4 * i, 4);
      if ((v & 0xFFFFFF) == (key & 0xFFFFFF)) return i;
    } else {
      uint16_t v;
      std::memcpy(&v, image.paletteTable + 2 * i, 2);
      if (v == (key & 0xFFFF)) return i;
    }
  }
  return -1;
}

// An index that no pixel of the image uses, -1 when all 256 are used.
int FindUnusedIndex(const MEMIMG& image) {
  // Every pixel's index byte is visited whatever the outcome, so the cost is width times height.
  // The lowest index that no pixel uses is returned.
  bool used[256] = {};
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + int64_t{y} * image.pitch;
    for (int x = 0; x < image.width; ++x) used[row[x]] = true;
  }
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) return i;
  }
  return -1;
}

// Turns a paletted store into one of direct colours with the same pixels; key is the
// transparent colour in the store's pixel format, which none of its colours equals.
int ExpandPaletteStore(SurfaceData* data, uint32_t key) {
  MEMIMG& old = data->image;
  MEMIMG expanded{};
  // Pitch -1 lets InitMemImg round the row to 16 bytes. No palette, alpha or extra buffers are
  // requested, and the key becomes the new image's transparent colour.
  if (InitMemImg(&expanded, old.width, old.height, -1, key, old.kind, 0, 0, 0) != 0) return -1;
  const int bytes = MemImgBytesPerPixel(old.kind, 0, 0);
  for (int y = 0; y < old.height; ++y) {
    const uint8_t* src = old.pixels + int64_t{y} * old.pitch;
    uint8_t* dst = expanded.pixels + int64_t{y} * expanded.pitch;
    // Each index byte selects a palette entry of MemImgBytesPerPixel(kind, 0, 0) bytes, which is
    // copied as the pixel, so the picture looks the same without its palette.
    for (int x = 0; x < old.width; ++x) std::memcpy(dst + int64_t{x} * bytes, old.paletteTable + src[x] * bytes, bytes);
  }
  // The old image is released only after the new one is fully built, so a failed InitMemImg leaves
  // the paletted store as it was.
  ReleaseMemImg(&old);
  std::memcpy(&old, &expanded, sizeof old);
  // The byte copy carried table pointers that aim into the local `expanded`, so they are aimed
  // back at this record's own arrays.
  old.paletteTable = old.palette;
  old.workPaletteTable = old.workPalette;
  data->create.palette = 0;
  return 0;
}

// The transparent colour of a paletted store becomes an index. A colour table without the
// transparent colour must not make an index transparent that the picture draws with: an
// index no pixel uses is taken, and when every index is used the store gives up its palette.
int ChoosePaletteKey(SurfaceData* data) {
  MEMIMG& image = data->image;
  // The draw state's transparent colour is read as 0x00RRGGBB and converted into the store's
  // direct-colour format, so it can be compared with palette entries. For example, 0x00FF00FF
  // becomes the kind's pixel for (255, 0, 255) at alpha 255.
  const uint32_t c = GetDrawState().transparentColor;
  const uint32_t key =
      GetColorFormatPixel(GetStandardColorFormat(image.kind, 0, 0), (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
  // An entry that already holds the colour is preferred, so the pixels drawn with it turn
  // transparent. Failing that, an index no pixel uses is taken, which makes no pixel transparent.
  // Only when all 256 indices are in use does the store give up its palette.
  int index = FindPaletteEntry(image, key);
  if (index < 0) index = FindUnusedIndex(image);
  if (index >= 0) {
    image.transparentColor = static_cast<uint32_t>(index);
    return 0;
  }
  return ExpandPaletteStore(data, key);
}

// Null when the graph has no surfaces or when its first handle no longer names a live record.
Surface2D* FirstSurface(const GraphRecord* graph) {
  return graph->surfaceCount > 0 ? g_surfaces.Find(static_cast<int>(graph->surfaceHandles[0])) : nullptr;
}

}  // namespace

HandleTable<Surface2D>& GetSurface2DTable() { return g_surfaces; }

int IsGraphicsStarted() {
  const ScreenState& screen = GetScreenStateRecord();
  return screen.path.HasScreens() ? 1 : 0;
}

// The slot is taken at the table's mark before any memory is allocated. With share, only a
// reference to the existing store is added. Otherwise a new store is created with the current
// transparent colour. If creating the store fails, the record is freed before the failure is
// logged, so nothing stays in the table.
int AddSurface2D(uint16_t width, uint16_t height, uint16_t graphX, uint16_t graphY, int graph, const Surface2D* share,
                 uint16_t storeX, uint16_t storeY, const GraphCreateBytes& create) {
  if (!IsGraphicsStarted()) return LogAdd("ＲＴライブラリが初期化されていません\n");
  if (g_surfaces.full()) return LogAdd("２Ｄグラフィックの量が許容量を越えました\n");
  const int slot = g_surfaces.SlotAtMark();
  auto* surface = static_cast<Surface2D*>(RT_ALLOC_ZERO(sizeof(Surface2D)));
  if (!surface) return LogAdd("メモリの確保に失敗しました in AddSurface2D \n");
  // The store place is taken exactly as passed and is not added to the shared surface's place;
  // callers that derive, such as DeriveGraphSurface2D, sum the offsets themselves.
  if (share) {
    AddSurfaceDataRef(share->surfaceData);
    surface->surfaceData = share->surfaceData;
  } else {
    surface->surfaceData = AddSurfaceData(1, width, height, GetDrawState().transparentColor, create);
    if (surface->surfaceData == -1) {
      MemFree(surface);
      return LogAdd("メモリの確保に失敗しました in AddSurface2D \n");
    }
  }
  surface->graphX = graphX;
  surface->graphY = graphY;
  surface->storeX = storeX;
  surface->storeY = storeY;
  surface->width = width;
  surface->height = height;
  surface->graph = graph;
  surface->deletedFlag = nullptr;
  return g_surfaces.Insert(slot, surface);
}

Surface2D* GetSurface2D(int handle) { return g_surfaces.Find(handle); }

int SetSurface2DDeleteFlag(int handle, int* flag) {
  SetHandleDeleteFlag(g_surfaces, handle, flag);
  return 0;
}

// An unknown handle is not an error and returns 0. The store is deleted only when
// ReleaseSurfaceDataRef reports that no references remain, so removing a derived graph's surface
// leaves its parent's store alive. Deletion is announced before the record leaves the table and is
// freed.
int DeleteSurface2D(int handle) {
  Surface2D* surface = g_surfaces.Find(handle);
  if (!surface) return 0;
  if (ReleaseSurfaceDataRef(surface->surfaceData) == 0) DeleteSurfaceData(surface->surfaceData);
  NotifyHandleDeleted(surface);
  g_surfaces.Remove(HandleSlot(handle));
  MemFree(surface);
  return 0;
}

int DeleteAllSurface2D() {
  if (!IsGraphicsStarted()) return -1;
  // Every slot up to the high-water mark is visited; slots without a record give -1 and are passed
  // over.
  for (int slot = 0; slot < g_surfaces.highWaterMark(); ++slot) {
    const int handle = g_surfaces.HandleAt(slot);
    if (handle != -1) DeleteSurface2D(handle);
  }
  return 0;
}

int ClearSurface2DTable() { return IsGraphicsStarted() ? DeleteAllSurface2D() : -1; }

int MakeGraphSurface2D(GraphRecord* graph) {
  if (!IsGraphicsStarted()) return -1;
  // The surface records hold 16-bit sizes.
  if (graph->width <= 0 || graph->height <= 0 || graph->width > kMaxSurfaceSide || graph->height > kMaxSurfaceSide) {
    return -1;
  }
  // The store is new (share is null) and exactly the graph's size, so the surface sits at (0, 0)
  // both in the graph and in the store.
  const int handle =
      AddSurface2D(static_cast<uint16_t>(graph->width), static_cast<uint16_t>(graph->height), 0, 0,
                   GetGraphRecordHandle(graph), nullptr, 0, 0, graph->create);
  if (handle == -1) return -1;
  graph->surfaceHandles[0] = static_cast<uint32_t>(handle);
  graph->surfaceCount = 1;
  return 0;
}

// The new surface lies at (x, y) of the parent's rectangle, which itself may lie inside a
// larger store: a graph derived from a derived graph is placed from the parent's place.
int DeriveGraphSurface2D(GraphRecord* graph, int x, int y, int width, int height, const GraphRecord* parent) {
  // Only the parent's first surface is used. Offsets add up: for a parent at store (100, 50) and a
  // child at (10, 20), the child lands at store (110, 70) of the same store.
  const Surface2D* parentSurface = FirstSurface(parent);
  if (!parentSurface) return -1;
  const int handle = AddSurface2D(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0,
                                  GetGraphRecordHandle(graph), parentSurface,
                                  static_cast<uint16_t>(parentSurface->storeX + x),
                                  static_cast<uint16_t>(parentSurface->storeY + y), graph->create);
  if (handle == -1) return -1;
  graph->surfaceHandles[0] = static_cast<uint32_t>(handle);
  graph->surfaceCount = 1;
  return 0;
}

int DeleteGraphSurface2D(GraphRecord* graph) {
  if (!IsGraphicsStarted()) return -1;
  int result = 0;
  // The count is reset afterwards, so the graph holds no handles to deleted records.
  for (int i = 0; i < graph->surfaceCount; ++i) result |= DeleteSurface2D(static_cast<int>(graph->surfaceHandles[i]));
  graph->surfaceCount = 0;
  return result;
}

int RestoreGraphSurface2D(GraphRecord* graph) {
  if (!IsGraphicsStarted()) return -1;
  int result = 0;
  // The loop stops with -1 at the first missing record. Otherwise the results are OR-ed, so any
  // failing restore makes the result nonzero.
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* surface = g_surfaces.Find(static_cast<int>(graph->surfaceHandles[i]));
    if (!surface) return -1;
    result |= RestoreSurfaceData(surface->surfaceData);
  }
  return result;
}

int RestoreAllSurface2D() {
  if (!IsGraphicsStarted()) return -1;
  // The primary surfaces are restored before the stores. A store shared by several surfaces is
  // restored once for each of them.
  DeviceRestorePrimarySurfaces();
  int result = 0;
  for (int slot = 0; slot < g_surfaces.highWaterMark(); ++slot) {
    if (const Surface2D* surface = g_surfaces.At(slot)) result |= RestoreSurfaceData(surface->surfaceData);
  }
  return result;
}

// The destination (destX, destY) is in the surface's own coordinates, so that a transfer
// into a derived graph lands on its rectangle of the shared store.
int TransferImageToSurface2D(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                             const RECT* src, int destX, int destY, int surfaceHandle, int bitmapFlag,
                             const GraphImage* image, const GraphImage* alphaImage, int option) {
  if (!IsGraphicsStarted()) return -1;
  // While drawing is suppressed, the transfer reports success without touching any pixels.
  if (GetDrawState().drawSuppressed) return 0;
  const Surface2D* surface = g_surfaces.Find(surfaceHandle);
  if (!surface) return -1;
  SurfaceData* data = GetSurfaceData(surface->surfaceData);
  if (!data) return -1;
  GraphImage wrapped{};
  GraphImage wrappedAlpha{};
  const GraphImage* source = image;
  const GraphImage* alpha = alphaImage;
  // With bitmapFlag 1, the DIB sections are wrapped as GraphImages in the locals above, and source
  // and alpha are redirected to those wrappers.
  if (bitmapFlag == 1) {
    if (!bitmap || !format) return -1;
    WrapDIBSections(*format, *bitmap, alphaBitmap, &wrapped, &wrappedAlpha, &source, &alpha);
  }
  if (!source || !src) return -1;
  if (!data->software) {
    platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
    const int width = src->right - src->left;
    const int height = src->bottom - src->top;
    // The area is the destination in store coordinates. With storeX 64, destX 8 and a source 32
    // wide, it spans 72 to 104. Only this area is locked, so the converter writes at (0, 0) of
    // locked.pixels.
    const platform::Rect area{surface->storeX + destX, surface->storeY + destY, surface->storeX + destX + width,
                              surface->storeY + destY + height};
    platform::LockedPixels locked;
    if (!device || !data->surface || device->Lock(data->surface, &area, &locked) != 0) {
      return LogAdd("２Ｄサーフェスのロックに失敗しました");
    }
    ConvertBltOptions options;
    // This device path does not read the alpha image; option is passed to the converter as
    // alphaFromRed.
    options.alphaFromRed = option;
    ConvertColorFormatBlt(locked.pixels, locked.pitch, &GetOutputSurfaces().screenColorFormat, source->pixels,
                          source->pitch, &source->format, nullptr, 0, nullptr, 0, 0, src, options);
    device->Unlock(data->surface);
    SetSurfaceDataColorKey(surface->surfaceData);
    return 0;
  }
  // Option 1 asks for the MEMIMG's transparent colour to become alpha 0. As on the device path,
  // the destination is offset by the surface's place in the store.
  if (BltGraphImageToMemImg(source, alpha, &data->image, src->left, src->top, src->right - src->left,
                            src->bottom - src->top, surface->storeX + destX, surface->storeY + destY, 1) != 0) {
    return -1;
  }
  // The pixels changed, so a paletted store chooses its transparent index again; this can swap the
  // store for a direct-colour image. The colour key is set only after that.
  if (data->image.paletteFlag && ChoosePaletteKey(data) != 0) return -1;
  SetSurfaceDataColorKey(surface->surfaceData);
  return 0;
}

int TransferImagePartToSurface2D(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                                 int srcX, int srcY, int surfaceHandle, int bitmapFlag, const GraphImage* image,
                                 const GraphImage* alphaImage, int option) {
  const Surface2D* surface = g_surfaces.Find(surfaceHandle);
  if (!surface) return -1;
  // The source rectangle has the surface's size and starts at (srcX, srcY), and it lands at the
  // surface's corner, so it fills the whole surface.
  const RECT src{srcX, srcY, srcX + surface->width, srcY + surface->height};
  return TransferImageToSurface2D(format, bitmap, alphaBitmap, &src, 0, 0, surfaceHandle, bitmapFlag, image, alphaImage,
                                  option);
}

int TransferImageToGraphSurface2D(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                                  int x, int y, GraphRecord* graph, int bitmapFlag, const GraphImage* image,
                                  const GraphImage* alphaImage) {
  // Each surface reads the image at its own graph place plus (x, y), and graph->reserved is passed
  // as the option. The first failure returns at once, and surfaces already written keep the new
  // pixels.
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface2D* surface = g_surfaces.Find(handle);
    if (!surface) return -1;
    if (TransferImagePartToSurface2D(format, bitmap, alphaBitmap, surface->graphX + x, surface->graphY + y, handle,
                                     bitmapFlag, image, alphaImage, static_cast<int>(graph->reserved)) != 0) {
      return -1;
    }
  }
  return 0;
}

int BltImageToGraphSurface2D(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                             const RECT* src, int destX, int destY, GraphRecord* graph, int bitmapFlag,
                             const GraphImage* image, const GraphImage* alphaImage) {
  if (!IsGraphicsStarted() || !src) return -1;
  // 64-bit sums keep destX plus the source width from overflowing before they are clipped against
  // each surface.
  const int64_t destRight = int64_t{destX} + src->right - src->left;
  const int64_t destBottom = int64_t{destY} + src->bottom - src->top;
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface2D* surface = g_surfaces.Find(handle);
    if (!surface) return -1;
    const int64_t left = std::max<int64_t>(destX, surface->graphX);
    const int64_t top = std::max<int64_t>(destY, surface->graphY);
    const int64_t right = std::min<int64_t>(destRight, int64_t{surface->graphX} + surface->width);
    const int64_t bottom = std::min<int64_t>(destBottom, int64_t{surface->graphY} + surface->height);
    // The destination is intersected with each surface's rectangle in graph coordinates, and
    // surfaces it misses are skipped. Example: source (0, 0, 100, 100) placed at (30, 40) on a
    // surface at graph (0, 0) sized 64 by 64 gives left 30, top 40, right min(130, 64) = 64,
    // bottom 64, so the part is (0, 0, 34, 24).
    if (right <= left || bottom <= top) continue;
    const RECT part{static_cast<int32_t>(src->left + (left - destX)), static_cast<int32_t>(src->top + (top - destY)),
                    static_cast<int32_t>(src->left + (right - destX)),
                    static_cast<int32_t>(src->top + (bottom - destY))};
    // The part goes to its place relative to the surface's corner, with option 0.
    if (TransferImageToSurface2D(format, bitmap, alphaBitmap, &part, static_cast<int>(left - surface->graphX),
                                 static_cast<int>(top - surface->graphY), handle, bitmapFlag, image, alphaImage,
                                 0) != 0) {
      return -1;
    }
  }
  return 0;
}

}  // namespace rt
