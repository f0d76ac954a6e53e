/*
 * Turns image files, in-memory images and movies into graphs, and derives, fills and deletes
 * graphs. A load reads the file through the image loaders, makes a graph sized for the image and
 * transfers the pixels in. A file no loader reads is opened as a movie, whose graph is made at the
 * screen's depth in system memory and keeps the movie's handle. Each operation takes the texture
 * path or the 2D-surface path according to the graph's create.use3D, which a derived graph copies
 * from its parent.
 */
#include "runtime/image/graph_load.h"

#include <cstring>

#include "runtime/core/log.h"
#include "runtime/core/window.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/image/display_state.h"
#include "runtime/image/image_loader.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"

namespace rt {
namespace {

// The alpha image is mirrored only when given, so colour and alpha rows stay lined up.
void MirrorBoth(GraphImage* image, GraphImage* alphaImage) {
  MirrorGraphImage(image);
  if (alphaImage) MirrorGraphImage(alphaImage);
}

// Fills the graph's rectangles of its stores; a derived graph's fill leaves the rest of
// the shared store (its parent's pixels) alone.
int FillGraph2D(GraphRecord* record, int r, int g, int b, int a) {
  const ScreenState& screen = GetScreenStateRecord();
  if (!screen.path.HasScreens()) return -1;
  // The device's scene is ended and its queued vertices flushed before the stores' pixels are
  // written directly.
  DeviceEndScene();
  DeviceFlushVertices();
  for (int i = 0; i < record->surfaceCount; ++i) {
    const Surface2D* surface = GetSurface2D(static_cast<int>(record->surfaceHandles[i]));
    if (!surface) return -1;
    // The store rectangle is the surface's place in the shared store, right and bottom exclusive:
    // storeX 32, storeY 0, a 64 x 16 surface gives {32, 0, 96, 16}.
    const RECT rect{surface->storeX, surface->storeY, surface->storeX + surface->width,
                    surface->storeY + surface->height};
    // The first failing surface ends the fill, and surfaces already filled stay filled.
    if (FillSurfaceDataRect(surface->surfaceData, &rect, r, g, b, a) != 0) return -1;
  }
  return 0;
}

}  // namespace

// The flag is inverted: notUse3DFlag 0 requests textures.
int LoadGraphImpl(const char* path, int notUse3DFlag) { return LoadGraphFromFile(path, !notUse3DFlag, 0, 0); }

int LoadGraphFromFile(const char* path, int use3DRequest, int mirror, int movieOption) {
  if (!path) return -1;
  DeviceEndScene();
  WaitWhileInactive();
  GraphImage image{};
  GraphImage alphaImage{};
  bool notOpened = false;
  // A result of 0 means the alpha image was filled too; a positive result passes no alpha image
  // on.
  const int loaded = LoadImageWithAlpha(path, nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0, &notOpened);
  if (loaded >= 0) {
    GraphImage* alpha = loaded == 0 ? &alphaImage : nullptr;
    // Mirroring is done here, so CreateGraphFromImages gets mirrorHere 0 and does not mirror the
    // images a second time.
    if (mirror == 1) MirrorBoth(&image, alpha);
    const int handle = CreateGraphFromImages(&image, alpha, use3DRequest, mirror, 0);
    SetGraphName(handle, path);
    // The loaded images are released once the pixels have been transferred into the graph's
    // stores.
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alphaImage);
    return handle;
  }

  // The file the loaders were given is the one a movie is made of: whether it opened is
  // known already.
  if (notOpened) return LogAddFormat("グラフィックファイル %s がありません", path);
  int width = 0, height = 0;
  // A file no loader could read is tried as a movie, which reports its frame size.
  const int movie = MovieOpenForGraph(path, &width, &height, movieOption);
  if (movie < 0) return LogAddFormat("右記のグラフィックファイルのロードに失敗しました：%s \n", path);
  // Movies never play through an overlay here, so the graph is made as any other.
  GraphSettings& settings = GetGraphManager().settings;
  const GraphSettings kept = settings;
  const int screenBits = GetScreenStateRecord().path.ScreenBits();
  // The movie's graph takes the screen's depth, or 16 bits before a depth is set, and a
  // system-memory image.
  settings.colorBitDepth = screenBits != 0 ? screenBits : 16;
  settings.systemMemoryImage = 1;
  const int graph = MakeGraph(width, height, use3DRequest, 0, 0);
  // The three settings are put back from the copy whether or not MakeGraph succeeded.
  settings.colorBitDepth = kept.colorBitDepth;
  settings.systemMemoryImage = kept.systemMemoryImage;
  settings.use3D = kept.use3D;
  if (graph == -1) {
    // Nothing would ever close a movie without its graph.
    MovieClose(movie);
    return LogAddFormat("右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：%s", path);
  }
  // DeleteGraphImpl closes the movie through this handle when the graph goes.
  GetGraphRecord(graph)->movieHandle = movie;
  return graph;
}

int CreateGraphFromImages(GraphImage* image, GraphImage* alphaImage, int use3DRequest, int mirror, int mirrorHere) {
  UpdateColorFormatSpareMask(&image->format);
  if (alphaImage) UpdateColorFormatSpareMask(&alphaImage->format);
  DeviceEndScene();
  // Mirroring here needs both flags at 1; the images are mirrored back after the transfer, so the
  // caller's images end unchanged.
  const bool mirrorNow = mirrorHere == 1 && mirror == 1;
  if (mirrorNow) MirrorBoth(image, alphaImage);
  const int handle = MakeGraphForImage(image, alphaImage, use3DRequest);
  if (handle != -1) BltGraphImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, image, alphaImage, 0, 0, handle, 0);
  if (mirrorNow) MirrorBoth(image, alphaImage);
  return handle;
}

// Requests textures, with no mirroring.
int CreateGraphFromGraphImage(GraphImage* image) { return CreateGraphFromImages(image, nullptr, 1, 0, 1); }

int MakeGraphForImage(const GraphImage* image, const GraphImage* alphaImage, int use3DRequest) {
  DeviceEndScene();
  WaitWhileInactive();
  // An alpha image must match the image's size exactly.
  if (alphaImage && (alphaImage->width != image->width || alphaImage->height != image->height)) return -1;
  const bool alphaBits = image->format.alphaWidth != 0;
  // Example: a 1-byte image with an alpha image gives alpha 1, palette 0; without alpha bits or an
  // alpha image it gives alpha 0, palette 1.
  const int palette = image->format.pixelByte == 1 && !alphaBits && !alphaImage ? 1 : 0;
  const int alpha = alphaBits || alphaImage ? 1 : 0;
  return MakeGraph(image->width, image->height, use3DRequest, alpha, palette);
}

int BltGraphImageToGraph(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                         const char* name, int bitmapFlag, const GraphImage* image, const GraphImage* alphaImage,
                         int srcX, int srcY, int graph, int option) {
  GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  SetGraphName(graph, name);
  // The name, option and source offset are recorded before the pixels move, on either path.
  record->transferOption = static_cast<uint32_t>(option);
  record->offsetX = srcX;
  record->offsetY = srcY;
  if (record->create.use3D) {
    return TransferImageToGraphTextures(format, bitmap, alphaBitmap, srcX, srcY, record, bitmapFlag, image, alphaImage);
  }
  return TransferImageToGraphSurface2D(format, bitmap, alphaBitmap, srcX, srcY, record, bitmapFlag, image, alphaImage);
}

int DeriveGraph(int x, int y, int width, int height, int parent) {
  const GraphRecord* parentRecord = GetGraphRecord(parent);
  if (!parentRecord) return -1;
  // The rectangle must start inside the parent and hold a pixel: anything else would place
  // the new graph's surface outside the parent's pixels or give it no size.
  if (x < 0 || y < 0 || x >= parentRecord->width || y >= parentRecord->height || width <= 0 || height <= 0) {
    return -1;
  }
  if (width > parentRecord->width - x) width = parentRecord->width - x;
  if (height > parentRecord->height - y) height = parentRecord->height - y;

  GraphRecord* record = nullptr;
  const int handle = AddGraphData(width, height, parentRecord->create.use3D, &record, parentRecord->create.alphaChannel,
                                  parentRecord->create.palette);
  record->movieHandle = parentRecord->movieHandle;
  std::memcpy(record->name, parentRecord->name, sizeof record->name);
  std::memcpy(record->directory, parentRecord->directory, sizeof record->directory);
  // Offsets add up along the chain: a parent at offsetX 16 and x 80 gives 96.
  record->offsetX = parentRecord->offsetX + x;
  record->offsetY = parentRecord->offsetY + y;
  // The whole creation record is copied from the parent, so the child keeps its parent's path and
  // pixel kind.
  record->create = parentRecord->create;
  record->transferOption = parentRecord->transferOption;

  const int made = record->create.use3D ? DeriveGraphTextures(record, x, y, width, height, parentRecord)
                                        : DeriveGraphSurface2D(record, x, y, width, height, parentRecord);
  if (made != 0) return LogAdd("グラフィックの派生に失敗しました終了します");
  return handle;
}

int FillGraph(int graph, int r, int g, int b, int a) {
  GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  if (record->create.use3D) return FillGraphTextures(record, r, g, b, a);
  return FillGraph2D(record, r, g, b, a);
}

int DeleteGraphImpl(int graph, int logFlag) {
  GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  // The draw target is the graph's own image: drawing on after its store is gone would
  // write into freed memory, so the back screen takes its place first.
  if (GetDrawState().drawScreen == graph) {
    // When the device call leaves the draw screen on the graph, the state is forced to the back
    // screen and the target set directly.
    DeviceSetDrawScreen(kBackScreen);
    if (GetDrawState().drawScreen == graph) {
      GetDrawState().drawScreen = kBackScreen;
      DeviceSetDrawTarget(kBackScreen, graph);
    }
  }
  // The movie is closed before the graph's stores are deleted.
  MovieCloseForGraph(graph);
  if (!record->create.use3D) {
    DeleteGraphSurface2D(record);
  } else {
    DeleteGraphTextures(record);
  }
  // The name is read before RemoveGraphData removes the record.
  if (logFlag) LogAddFormat("グラフィック %s の削除", record->name);
  return RemoveGraphData(graph);
}

int DeleteAllGraph(int logFlag) {
  HandleTable<GraphRecord>& table = GetGraphManager().table;
  // Before the graph manager is initialized there is nothing to delete, and 0 is returned.
  if (!GetGraphManager().initialized) return 0;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    // Only slots below the high-water mark are visited; a slot with no graph gives -1 and is
    // skipped.
    const int handle = table.HandleAt(slot);
    if (handle != -1) DeleteGraphImpl(handle, logFlag);
  }
  return 0;
}

}  // namespace rt
