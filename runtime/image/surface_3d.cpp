/*
 * Splits a graph into texture pieces while the device draws in 3D, and fills those pieces with
 * images and movie frames. Each Surface3DData piece refers to a surface-data store, either its own
 * or a parent's for a derived graph, counted by reference. A piece records its place in the graph,
 * in the texture and in the source image, and carries four ready vertices with texture coordinates
 * normalised to the store's size. MakeGraphTextures cuts a graph with GetTexturePieceSizes, and
 * DeriveGraphTextures clips the parent's pieces. The transfers clip for each piece and funnel into
 * TransferImageToTexture, which locks the store area and converts the source into the texture
 * format. Most entry points return -1 unless DeviceDraws3D holds.
 */
#include "runtime/image/surface_3d.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/image/display_state.h"
#include "runtime/image/movie_record.h"
#include "runtime/image/surface_data.h"
#include "runtime/image/texture_split.h"

namespace rt {
namespace {

// The graphs are made of textures only while the draw path is the device with its 3D side.
bool DeviceDraws3D() { return GetScreenStateRecord().path.DeviceRendering(); }

// All texture pieces, in 65536 slots; the records are zeroed heap blocks freed in
// DeleteSurface3DData.
HandleTable<Surface3DData> g_surface3D{kHandleTypeSurface3D, 65536};

void SetSides(Surface3DData* piece, const GraphRecord& graph) {
  // A graph of width 0 gets slope 0, which avoids dividing by zero.
  const double slope = graph.width > 0 ? static_cast<double>(graph.height) / graph.width : 0.0;
  for (int i = 0; i < 4; ++i) {
    // The side is 1 when the vertex lies on or above (smaller y) the line from (0, height) to
    // (width, 0). For a 200 by 100 graph the slope is 0.5: vertex (100, 40) gives 100 - 50 = 50 >=
    // 40, so 1; vertex (200, 100) gives 0 >= 100, so 0.
    piece->side[i] = graph.height - piece->vertex[i].x * slope >= piece->vertex[i].y ? 1 : 0;
  }
}

}  // namespace

HandleTable<Surface3DData>& GetSurface3DTable() { return g_surface3D; }

// A render-target graph takes one alpha-target format for either kind of alpha, and otherwise a
// target format chosen by depth. Other graphs prefer alpha channel over alpha test over plain.
// Depth 16 picks the 16-bit variant and any other depth picks 32-bit. Example: no drawValid,
// alphaTest 1 and depth 24 give kTexAlphaTest32.
int GetTextureFormatIndex(const GraphCreateBytes& create) {
  const bool depth16 = create.colorBitDepth == 16;
  if (create.drawValid) {
    if (create.alphaChannel || create.alphaTest) return kTexAlphaTarget;
    return depth16 ? kTexTarget16 : kTexTarget32;
  }
  if (create.alphaChannel) return depth16 ? kTexAlpha16 : kTexAlpha32;
  if (create.alphaTest) return depth16 ? kTexAlphaTest16 : kTexAlphaTest32;
  return depth16 ? kTexPlain16 : kTexPlain32;
}

const ColorFormat* GetTextureColorFormat(int index) {
  // There is one slot per index, and each call rebuilds it from the device's current masks, so the
  // returned pointer stays valid and always reflects the latest formats.
  static ColorFormat formats[kTextureFormatCount];
  if (index < 0 || index >= kTextureFormatCount) return nullptr;
  const platform::DevicePixelFormat& f = GetD3DGlobals().textureFormats[index].format;
  SetColorFormatFromMasksImpl(&formats[index], f.bits, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
  return &formats[index];
}

const platform::DevicePixelFormat* GetTextureFormatDDPixelFormat(int index) {
  if (index < 0 || index >= kTextureFormatCount) return nullptr;
  return &GetD3DGlobals().textureFormats[index].format;
}

const platform::DevicePixelFormat* GetZBufferPixelFormat() { return &GetD3DGlobals().zBufferFormat; }

int AddSurface3DData(int storeWidth, int storeHeight, int x, int y, int usedWidth, int usedHeight, uint16_t sourceX,
                     uint16_t sourceY, int graph, const Surface3DData* share, uint16_t textureX, uint16_t textureY,
                     const GraphCreateBytes& create) {
  if (!DeviceDraws3D()) return LogAdd("３Ｄグラフィックエンジンが初期化されていません\n");
  if (g_surface3D.full()) return LogAdd("３Ｄグラフィックの数が許容量を越えました。\n");
  auto* piece = static_cast<Surface3DData*>(RT_ALLOC_ZERO(sizeof(Surface3DData)));
  if (!piece) return LogAdd("メモリの確保に失敗しました in AddSurface3DData \n");
  // With share, the given texture and source places are relative to the shared piece and are
  // summed with its places here. storeWidth and storeHeight then serve only when the store cannot
  // be found.
  if (share) {
    AddSurfaceDataRef(share->surfaceData);
    piece->surfaceData = share->surfaceData;
    textureX = static_cast<uint16_t>(textureX + share->textureX);
    textureY = static_cast<uint16_t>(textureY + share->textureY);
    sourceX = static_cast<uint16_t>(sourceX + share->sourceX);
    sourceY = static_cast<uint16_t>(sourceY + share->sourceY);
  } else {
    // A new store has the piece's full size, which can exceed the used size the graph shows.
    piece->surfaceData = AddSurfaceData(1, static_cast<uint16_t>(storeWidth), static_cast<uint16_t>(storeHeight),
                                        GetDrawState().transparentColor, create);
    if (piece->surfaceData < 0) {
      MemFree(piece);
      return -1;
    }
  }
  // The graph place and used size are the part of the texture that shows, and they are also where
  // the vertices go.
  piece->graphX = static_cast<uint16_t>(x);
  piece->graphY = static_cast<uint16_t>(y);
  piece->textureX = textureX;
  piece->textureY = textureY;
  piece->sourceX = sourceX;
  piece->sourceY = sourceY;
  piece->width = static_cast<uint16_t>(usedWidth);
  piece->height = static_cast<uint16_t>(usedHeight);
  piece->graph = graph;
  const SurfaceData* store = GetSurfaceData(piece->surfaceData);
  // Texture coordinates divide by the store's real size. Example: a store 256 wide with textureX 0
  // and usedWidth 200 gives u = 200/256 = 0.78125 on the right vertices.
  const float rw = 1.0f / static_cast<float>(store ? store->width : storeWidth);
  const float rh = 1.0f / static_cast<float>(store ? store->height : storeHeight);
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i selects the right edge and bit 1 the bottom, so the vertex order is top-left,
    // top-right, bottom-left, bottom-right.
    const bool right = i & 1, bottom = i & 2;
    Surface3DVertex& v = piece->vertex[i];
    v.x = static_cast<float>(x + (right ? usedWidth : 0));
    v.y = static_cast<float>(y + (bottom ? usedHeight : 0));
    v.z = 0.0f;
    // z 0 and rhw 1 are as for vertices already in screen coordinates, and white leaves the
    // texture colours unchanged.
    v.rhw = 1.0f;
    v.color = 0xFFFFFFFF;
    v.u = static_cast<float>(textureX + (right ? usedWidth : 0)) * rw;
    v.v = static_cast<float>(textureY + (bottom ? usedHeight : 0)) * rh;
  }
  return g_surface3D.Insert(g_surface3D.SlotAtMark(), piece);
}

Surface3DData* GetSurface3DData(int handle) { return g_surface3D.Find(handle); }

Surface3DData* LookupSurface3DData(int handle) { return g_surface3D.Find(handle); }

int UnlockSurface3DData(int handle, void* pixels) {
  const Surface3DData* piece = g_surface3D.Find(handle);
  if (!piece) return -1;
  return UnlockSurfaceData(piece->surfaceData, pixels);
}

// Unlike the 2D delete, an unknown handle gives -1. The store is deleted only when its last
// reference is released. The holder's flag is set before the record leaves the table and is freed.
int DeleteSurface3DData(int handle) {
  Surface3DData* piece = g_surface3D.Find(handle);
  if (!piece) return -1;
  if (ReleaseSurfaceDataRef(piece->surfaceData) == 0) DeleteSurfaceData(piece->surfaceData);
  if (piece->deletedFlag) *piece->deletedFlag = 1;
  MemFree(g_surface3D.Remove(HandleSlot(handle)));
  return 0;
}

int MakeGraphTextures(GraphRecord* graph) {
  if (!DeviceDraws3D() || !graph) return -1;
  const int whole = graph->create.drawValid || graph->reserved ? 1 : 0;
  // Counted before anything is copied: a very wide or tall graph has more sizes than
  // any fixed list holds.
  const int columnCount = GetTexturePieceSizes(graph->width, nullptr, whole);
  const int rowCount = GetTexturePieceSizes(graph->height, nullptr, whole);
  // The product is taken in 64 bits, so two large counts cannot overflow int before the check.
  if (int64_t{columnCount} * rowCount > kMaxTexturePieces) {
    return LogAddFormat("エラー：画像の分割数が最大数の %d を超えました", kMaxTexturePieces);
  }
  std::vector<int> columns(static_cast<size_t>(columnCount));
  std::vector<int> rows(static_cast<size_t>(rowCount));
  GetTexturePieceSizes(graph->width, columns.data(), whole);
  GetTexturePieceSizes(graph->height, rows.data(), whole);
  struct Piece {
    int x, y, w, h;
  };
  std::vector<Piece> pieces;
  // Pieces are laid out row by row, with x and y advancing by each cut size, so every piece starts
  // where the one before it ends.
  for (int j = 0, y = 0; j < rowCount; y += rows[j], ++j) {
    for (int i = 0, x = 0; i < columnCount; x += columns[i], ++i) pieces.push_back(Piece{x, y, columns[i], rows[j]});
  }
  if (GetD3DGlobals().deviceDesc.textureSquareOnly) {
    std::vector<Piece> squares;
    for (const Piece& p : pieces) {
      const int side = std::min(p.w, p.h);
      // On devices that take only square textures, a piece is cut along its longer side into
      // squares of its shorter side. A 256 by 64 piece at x becomes four 64 by 64 pieces at x, x +
      // 64, x + 128 and x + 192.
      for (int k = 0; k < std::max(p.w, p.h) / side; ++k) {
        squares.push_back(p.w < p.h ? Piece{p.x, p.y + k * side, side, side} : Piece{p.x + k * side, p.y, side, side});
      }
    }
    pieces = squares;
  }
  // Square pieces can outnumber the cut: the graph's handle list bounds them too.
  if (pieces.size() > std::size(graph->surfaceHandles)) {
    return LogAddFormat("エラー：画像の分割数が最大数の %d を超えました", kMaxTexturePieces);
  }
  // The count restarts at zero, so a failure can delete exactly the pieces made in this call.
  graph->surfaceCount = 0;
  for (const Piece& p : pieces) {
    // The used size clips the last column and row to the graph. If a 300 wide graph were cut 256
    // and 64, the second piece would start at 256 and use 44 of its 64 columns, while its store
    // keeps the full 64.
    const int usedWidth = std::min(graph->width - p.x, p.w);
    const int usedHeight = std::min(graph->height - p.y, p.h);
    // The source place equals the graph place, so a movie frame's piece reads the same part of the
    // frame that it shows.
    const int handle = AddSurface3DData(p.w, p.h, p.x, p.y, usedWidth, usedHeight, static_cast<uint16_t>(p.x),
                                        static_cast<uint16_t>(p.y), static_cast<int>(graph->handle), nullptr, 0, 0,
                                        graph->create);
    if (handle < 0) {
      // The pieces made so far go with the failure, or their textures would stay behind.
      DeleteGraphTextures(graph);
      return -1;
    }
    SetSides(GetSurface3DData(handle), *graph);
    graph->surfaceHandles[graph->surfaceCount++] = static_cast<uint32_t>(handle);
  }
  return 0;
}

int DeleteGraphTextures(GraphRecord* graph) {
  if (!DeviceDraws3D() || !graph) return -1;
  for (int i = 0; i < graph->surfaceCount; ++i) DeleteSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
  graph->surfaceCount = 0;
  return 0;
}

// The count is reset first, and every failure path deletes the pieces made so far, so the graph
// never keeps a partial set.
int DeriveGraphTextures(GraphRecord* graph, int x, int y, int width, int height, const GraphRecord* parent) {
  if (!DeviceDraws3D() || !graph || !parent) return -1;
  graph->surfaceCount = 0;
  auto fail = [&] {
    DeleteGraphTextures(graph);
    return -1;
  };
  for (int i = 0; i < parent->surfaceCount; ++i) {
    const Surface3DData* share = GetSurface3DData(static_cast<int>(parent->surfaceHandles[i]));
    if (!share) return fail();
    const SurfaceData* store = GetSurfaceData(share->surfaceData);
    if (!store) return fail();
    int handle;
    // With a single parent piece, the child covers (0, 0) of its own graph and reads the parent's
    // store at offset (x, y), which is added to the parent piece's texture and source places. This
    // case uses the child's full size without clipping.
    if (parent->surfaceCount == 1) {
      handle = AddSurface3DData(store->width, store->height, 0, 0, width, height, static_cast<uint16_t>(x),
                                static_cast<uint16_t>(y), static_cast<int>(graph->handle), share,
                                static_cast<uint16_t>(x), static_cast<uint16_t>(y), parent->create);
    } else {
      // With several parent pieces, each one is intersected with the child's rectangle in parent
      // graph coordinates. Example: parent pieces at x 0 and 256, each 256 wide, and a child at x
      // 200 that is 100 wide give a first overlap from 200 to 256, placed at child x 0 with
      // texture offset 200. The second overlap runs from 256 to 300, placed at child x 56 with
      // offset 0.
      const int left = std::max(x, static_cast<int>(share->graphX));
      const int top = std::max(y, static_cast<int>(share->graphY));
      const int right = std::min(x + width, share->graphX + share->width);
      const int bottom = std::min(y + height, share->graphY + share->height);
      if (right <= left || bottom <= top) continue;
      handle = AddSurface3DData(store->width, store->height, left - x, top - y, right - left, bottom - top,
                                static_cast<uint16_t>(left - share->graphX), static_cast<uint16_t>(top - share->graphY),
                                static_cast<int>(graph->handle), share, static_cast<uint16_t>(left - share->graphX),
                                static_cast<uint16_t>(top - share->graphY), parent->create);
    }
    if (handle < 0) return fail();
    SetSides(GetSurface3DData(handle), *graph);
    graph->surfaceHandles[graph->surfaceCount++] = static_cast<uint32_t>(handle);
  }
  return 0;
}

// The loop stops with -1 at the first missing piece; otherwise the restore results are OR-ed.
int RestoreGraphTextures(GraphRecord* graph) {
  if (!DeviceDraws3D() || !graph) return -1;
  int result = 0;
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    if (!piece) return -1;
    result |= RestoreSurfaceData(piece->surfaceData);
  }
  return result;
}

// Restore results are not collected here: this returns 0 whenever the device draws 3D.
int RestoreAllSurface3D() {
  if (!DeviceDraws3D()) return -1;
  for (int slot = 0; slot < g_surface3D.highWaterMark(); ++slot) {
    const Surface3DData* piece = g_surface3D.At(slot);
    if (piece) RestoreSurfaceData(piece->surfaceData);
  }
  return 0;
}

// When the 3D target cannot be used, the fill is skipped and reported as success. The scene is
// ended before any store is filled.
int FillGraphTextures(GraphRecord* graph, int r, int g, int b, int a) {
  if (!DeviceDraws3D() || !graph) return -1;
  if (GetD3DGlobals().d3dTargetUnusable) return 0;
  DeviceEndScene();
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    if (!piece) return -1;
    // A derived graph fills only its own part of a shared store.
    const RECT rect{piece->textureX, piece->textureY, piece->textureX + piece->width, piece->textureY + piece->height};
    if (FillSurfaceDataRect(piece->surfaceData, &rect, r, g, b, a) != 0) return -1;
  }
  return 0;
}

int TransferImageToTexture(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                           const RECT* src, int destX, int destY, int pieceHandle, int bitmapFlag,
                           const GraphImage* image, const GraphImage* alphaImage, int option, int permission) {
  if (!DeviceDraws3D() || !src) return -1;
  const Surface3DData* piece = GetSurface3DData(pieceHandle);
  if (!piece) return -1;
  SurfaceData* store = GetSurfaceData(piece->surfaceData);
  if (!store) return -1;
  // Vertices already batched were meant with the texture's old pixels.
  DeviceFlushVertices();
  GraphImage wrapped{};
  GraphImage wrappedAlpha{};
  const GraphImage* source = image;
  const GraphImage* alpha = alphaImage;
  bool keyToAlpha = false;
  // The texture format follows the store's format number, not the graph's create bytes.
  const ColorFormat* textureFormat = GetTextureColorFormat(store->formatNumber);
  if (!textureFormat) return -1;
  if (bitmapFlag == 1) {
    if (!bitmap || !format) return -1;
    WrapDIBSections(*format, *bitmap, alphaBitmap, &wrapped, &wrappedAlpha, &source, &alpha);
    // Key-to-alpha conversion is allowed only with permission 1 and when no alpha source is given.
    // For a bitmap the caller's format must have alpha bits. For an image the texture must have
    // alpha and the source must have none.
    keyToAlpha = permission == 1 && format->alphaWidth != 0 && !alphaBitmap;
  } else {
    keyToAlpha = permission == 1 && textureFormat->alphaWidth != 0 && !alphaImage && source &&
                 source->format.alphaWidth == 0;
  }
  if (!source || !source->pixels) return -1;
  // Only what the source holds is read (an image smaller than its graph, as a file changed
  // since the graph was made, fills what it has).
  RECT part = *src;
  // Negative origins are cut off and the destination moves with them: a source left of -5 with
  // destX 10 becomes left 0 and destX 15.
  if (part.left < 0) destX -= part.left, part.left = 0;
  if (part.top < 0) destY -= part.top, part.top = 0;
  part.right = std::min<int32_t>(part.right, source->width);
  part.bottom = std::min<int32_t>(part.bottom, source->height);
  src = &part;
  const int width = src->right - src->left;
  const int height = src->bottom - src->top;
  if (width <= 0 || height <= 0) return 0;
  const RECT area{destX, destY, destX + width, destY + height};
  // The destination is not clipped to the store; any part outside the store fails the whole
  // transfer.
  if (area.left < 0 || area.top < 0 || area.right > store->width || area.bottom > store->height) return -1;
  int pitch = 0;
  void* pixels = nullptr;
  const ColorFormat* lockFormat = nullptr;
  // Only the area is locked, so the converter writes at (0, 0) of the returned pixels, in the
  // store's key colour and texture format.
  if (LockSurfaceData(piece->surfaceData, &pitch, &pixels, 1, &area, &lockFormat) != 0) return -1;
  ConvertBltOptions options;
  options.keyToAlpha = keyToAlpha ? 1 : 0;
  options.keyColor = store->keyColor;
  options.alphaFromRed = option;
  ConvertColorFormatBlt(pixels, pitch, textureFormat, source->pixels, source->pitch, &source->format,
                        alpha ? alpha->pixels : nullptr, alpha ? alpha->pitch : 0, alpha ? &alpha->format : nullptr, 0,
                        0, src, options);
  UnlockSurface3DData(pieceHandle, pixels);
  SetSurfaceDataColorKey(piece->surfaceData);
  return 0;
}

int TransferMovieFrameToTexture(const MovieRecord* movie, GraphRecord* graph) {
  if (!movie || !graph || !movie->frame.pixels) return -1;
  // The frame is copied as a descriptor, and its pixels stay the movie's.
  GraphImage frame = movie->frame;
  GraphImage alpha{};
  // The colour is the left half and the alpha the right half of each row, with the same pitch. A
  // 640 wide frame at 4 bytes per pixel gives a colour width of 320 and alpha starting 1280 bytes
  // into each row.
  if (movie->alphaHalf) {
    frame.width /= 2;
    alpha = frame;
    alpha.pixels = movie->frame.pixels + static_cast<ptrdiff_t>(frame.width) * frame.format.pixelByte;
  }
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    if (!piece) return -1;
    // Each piece reads the frame at its source place into its texture place. The result is -1 only
    // when a piece is missing.
    const RECT src{piece->sourceX, piece->sourceY, piece->sourceX + piece->width, piece->sourceY + piece->height};
    TransferImageToTexture(nullptr, nullptr, nullptr, &src, piece->textureX, piece->textureY, handle, 0, &frame,
                           movie->alphaHalf ? &alpha : nullptr, 0, 1);
    SetSurfaceDataColorKey(piece->surfaceData);
  }
  return 0;
}

int TransferImageToGraphTextures(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                                 int x, int y, GraphRecord* graph, int bitmapFlag, const GraphImage* image,
                                 const GraphImage* alphaImage) {
  if (!DeviceDraws3D() || !graph) return -1;
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    if (!piece) return -1;
    // Each piece reads the image at its graph place plus (x, y), the piece's size, into its
    // texture place, with graph->reserved as the option. The first failure returns.
    const RECT src{piece->graphX + x, piece->graphY + y, piece->graphX + x + piece->width,
                   piece->graphY + y + piece->height};
    if (TransferImageToTexture(format, bitmap, alphaBitmap, &src, piece->textureX, piece->textureY, handle, bitmapFlag,
                               image, alphaImage, static_cast<int>(graph->reserved), 1) != 0) {
      return -1;
    }
  }
  return 0;
}

int BltImageToGraphTextures(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                            const RECT* src, int destX, int destY, GraphRecord* graph, int bitmapFlag,
                            const GraphImage* image, const GraphImage* alphaImage) {
  if (!DeviceDraws3D() || !graph || !src) return -1;
  // As in the 2D blit, the destination is intersected with each piece in 64-bit graph coordinates,
  // and pieces it misses are skipped.
  const int64_t destRight = int64_t{destX} + src->right - src->left;
  const int64_t destBottom = int64_t{destY} + src->bottom - src->top;
  for (int i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    if (!piece) return -1;
    const int64_t left = std::max<int64_t>(destX, piece->graphX);
    const int64_t top = std::max<int64_t>(destY, piece->graphY);
    const int64_t right = std::min<int64_t>(destRight, int64_t{piece->graphX} + piece->width);
    const int64_t bottom = std::min<int64_t>(destBottom, int64_t{piece->graphY} + piece->height);
    if (right <= left || bottom <= top) continue;
    const RECT part{static_cast<int32_t>(src->left + (left - destX)), static_cast<int32_t>(src->top + (top - destY)),
                    static_cast<int32_t>(src->left + (right - destX)),
                    static_cast<int32_t>(src->top + (bottom - destY))};
    // The texture destination is the piece's texture place plus the overlap's offset from the
    // piece's graph place. A piece at graph x 256 and texture x 0, reached from left 300, is
    // written at texture x 44.
    if (TransferImageToTexture(format, bitmap, alphaBitmap, &part,
                               static_cast<int>(piece->textureX + (left - piece->graphX)),
                               static_cast<int>(piece->textureY + (top - piece->graphY)), handle, bitmapFlag, image,
                               alphaImage, 0, 1) != 0) {
      return -1;
    }
  }
  return 0;
}

// This checks only for the Direct3D object, not the draw path, and deletes every live piece up to
// the high-water mark; empty slots give a negative handle.
int G_D3D_DeleteAllSurface3D() {
  if (!GetD3DGlobals().direct3D) return -1;
  for (int slot = 0; slot < g_surface3D.highWaterMark(); ++slot) {
    const int handle = g_surface3D.HandleAt(slot);
    if (handle >= 0) DeleteSurface3DData(handle);
  }
  return 0;
}

}  // namespace rt
