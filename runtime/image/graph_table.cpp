/*
 * Keeps the table of graph records and the settings that shape new graphs, and sends every
 * device-dependent step through a table of function pointers that other layers fill. AddGraphData
 * puts a zeroed record in the table's next slot and derives its creation bytes from the current
 * settings and hooks. MakeGraph then asks the texture hook or the 2D hook to build the surfaces,
 * and removes the record again when that fails. Lookups go through the handle table's Find, so a
 * refused handle gives -1 rather than a record. The setters only change the settings, so they
 * shape graphs made afterwards.
 */
#include "runtime/image/graph_table.h"

#include <cstring>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime_state.h"
#include "runtime/file/stream.h"
#include "runtime/image/display_state.h"

namespace rt {
namespace {

// The shared instances handed out by GetGraphManager and GetGraphDeviceHooks; the functions below
// read them directly.
GraphManager g_graphs;
GraphDeviceHooks g_hooks;

// Fallbacks for when the hooks report 0: a 16-bit depth, and a 640 x 480 front or back screen.
constexpr int kDefaultScreenDepth = 16;
constexpr int kUnknownScreenWidth = 640;
constexpr int kUnknownScreenHeight = 480;

// A hook that is not installed counts as 0, so a flag query with no layer behind it reads as
// false.
int HookFlag(int (*hook)()) { return hook ? hook() : 0; }
// The display device draws the graphs (not the pure software display).
bool DeviceInUse() { return HookFlag(g_hooks.directDrawUsed) != 0; }

// A hook returning 32 gives 32; no hook, or a result of 0, gives 16.
int ScreenDepthOr16() {
  const int depth = HookFlag(g_hooks.screenColorDepth);
  return depth == 0 ? kDefaultScreenDepth : depth;
}

// Frees the record's extra buffer before the record itself; the graph's surfaces are not touched
// here.
void FreeGraphRecord(GraphRecord* record) {
  if (record->ownedBuffer) MemFree(record->ownedBuffer);
  MemFree(record);
}

}  // namespace

GraphDeviceHooks& GetGraphDeviceHooks() { return g_hooks; }

void DeviceEndScene() {
  if (g_hooks.endScene) g_hooks.endScene();
}

void DeviceFlushVertices() {
  if (g_hooks.flushVertices) g_hooks.flushVertices();
}

int DeviceSetDrawScreen(int screen) { return g_hooks.setDrawScreen ? g_hooks.setDrawScreen(screen) : -1; }

// Without a display hook, the draw target's images, surface and offsets are all cleared before -1
// is returned.
int DeviceSetDrawTarget(int newScreen, int oldScreen) {
  if (g_hooks.setDrawTarget) return g_hooks.setDrawTarget(newScreen, oldScreen);
  DrawTarget& target = GetDrawTarget();
  target.targetMemImg = nullptr;
  target.targetSurface = nullptr;
  target.zMemImg = nullptr;
  target.offsetX = target.offsetY = 0;
  return -1;
}

int DeviceRestorePrimarySurfaces() { return g_hooks.restorePrimarySurfaces ? g_hooks.restorePrimarySurfaces() : -1; }

uint32_t DeviceScreenColor(int r, int g, int b) { return g_hooks.screenColor ? g_hooks.screenColor(r, g, b) : 0; }

// True only when the renderer's fill was actually called.
bool RendererFillImage(MEMIMG* image, const RECT* rect, uint32_t value) {
  if (!g_hooks.fillImage) return false;
  g_hooks.fillImage(image, rect, value);
  return true;
}

int MovieOpenForGraph(const char* path, int* width, int* height, int surfaceMode) {
  return g_hooks.openMovie ? g_hooks.openMovie(path, width, height, surfaceMode) : -1;
}

int MovieClose(int movie) { return g_hooks.closeMovie ? g_hooks.closeMovie(movie) : -1; }

int MovieCloseForGraph(int graph) { return g_hooks.closeMovieToGraph ? g_hooks.closeMovieToGraph(graph) : 0; }

GraphManager& GetGraphManager() { return g_graphs; }

void ResetGraphManager() {
  // Only slots below the high-water mark are visited, and At gives null for an empty slot. The
  // records are freed while At can still reach them; only then are the table and the settings
  // reset.
  for (int slot = 0; slot < g_graphs.table.highWaterMark(); ++slot) {
    if (GraphRecord* record = g_graphs.table.At(slot)) FreeGraphRecord(record);
  }
  g_graphs.table.Reset();
  g_graphs.settings = GraphSettings{};
}

int AddGraphData(int width, int height, int use3DRequest, GraphRecord** out, int alpha, int palette) {
  HandleTable<GraphRecord>& table = g_graphs.table;
  const GraphSettings& settings = g_graphs.settings;
  // A full table ends the program, so callers never get an error value from this function.
  if (table.full()) FatalExit("グラフィックの数が許容量を越えました終了します");
  const int slot = table.SlotAtMark();

  // The zeroed allocation leaves every field not set below at 0, including the offsets, surface
  // count, name and lost mark.
  auto* record = static_cast<GraphRecord*>(RT_ALLOC_ZERO(sizeof(GraphRecord)));
  if (!record) FatalExit("メモリの確保に失敗しました");
  // Insert gives the handle, which is stored back in the record so that GetGraphRecordHandle can
  // map a record to its handle.
  const int handle = table.Insert(slot, record);
  record->handle = static_cast<uint32_t>(handle);
  record->width = width;
  record->height = height;
  record->movieHandle = -1;
  record->deletedFlag = nullptr;
  record->ownedBuffer = nullptr;
  record->reserved = settings.reservedWord;

  GraphCreateBytes& create = record->create;
  // Textures are used only when the caller asks, the use-3D setting is on and the device-rendering
  // hook reports 3D; if any of the three is 0, a 2D graph is made.
  create.use3D = use3DRequest && settings.use3D && HookFlag(g_hooks.deviceRendering);
  create.palette = 0;
  // With draw-valid creation on, the graph is made as a draw target: alpha test is off and its
  // alpha byte comes from the draw-valid alpha setting rather than from the alpha argument.
  if (settings.drawValidCreate == 1) {
    create.alphaTest = 0;
    create.reserved = 0;
    create.drawValid = 1;
    create.alphaChannel = static_cast<uint8_t>(settings.drawValidAlpha);
  } else {
    create.alphaChannel = static_cast<uint8_t>(alpha);
    create.drawValid = 0;
    create.alphaTest = static_cast<uint8_t>(settings.alphaTest);
  }
  if (create.use3D) {
    int depth = settings.colorBitDepth;
    // For a texture graph with no depth setting, alpha 1 gives 32 bits and any other value gives
    // the screen's depth; for example, alpha 0 on a 16-bit screen gives 16.
    if (depth == 0) depth = alpha == 1 ? 32 : ScreenDepthOr16();
    create.colorBitDepth = static_cast<uint8_t>(depth);
    create.systemMemoryImage = 0;
  } else {
    // For a 2D graph, the depth setting is used only while the display device draws; otherwise the
    // screen's depth, or 16, is used. The palette byte is kept only for 2D graphs.
    const bool useSetting = settings.colorBitDepth != 0 && DeviceInUse();
    create.colorBitDepth = static_cast<uint8_t>(useSetting ? settings.colorBitDepth : ScreenDepthOr16());
    create.systemMemoryImage = static_cast<uint8_t>(settings.systemMemoryImage);
    create.palette = static_cast<uint8_t>(palette);
  }
  // out may be null; the handle is returned either way.
  if (out) *out = record;
  return handle;
}

// A graph whose surfaces could not be made is taken out of the table again, so that a
// failed creation does not use up a slot for good.
int MakeGraph(int width, int height, int use3DRequest, int alpha, int palette) {
  // The size is checked before a slot is taken, so an oversized request leaves the table
  // unchanged.
  if (width > kMaxGraphSide || height > kMaxGraphSide) {
    LogAddFormat("グラフィックが大きすぎます (%d x %d)\n", width, height);
    LogAdd("グラフィックの作成に失敗しました\n");
    return -1;
  }
  GraphRecord* record = nullptr;
  const int handle = AddGraphData(width, height, use3DRequest, &record, alpha, palette);
  // The hook is chosen from the use-3D byte that AddGraphData settled, not from the request. A
  // missing hook counts as a failure.
  int (*make)(GraphRecord*) = record->create.use3D ? g_hooks.makeGraphTextures : g_hooks.makeGraphSurface2D;
  if (!make || make(record) != 0) {
    LogAdd("グラフィックの作成に失敗しました\n");
    RemoveGraphData(handle);
    return -1;
  }
  return handle;
}

int MakeGraphDefault(int width, int height, int not3D) {
  // not3D is inverted into the use-3D request; alpha comes from the defaultAlpha setting and the
  // palette is 0.
  return MakeGraph(width, height, !not3D, g_graphs.settings.defaultAlpha, 0);
}

int RemoveGraphData(int graph) {
  GraphRecord* record = g_graphs.table.Find(graph);
  if (!record) return -1;
  // The slot is emptied before the deletion notice and the freeing, so the handle no longer
  // resolves during those steps.
  g_graphs.table.Remove(HandleSlot(graph));
  NotifyHandleDeleted(record);
  FreeGraphRecord(record);
  return 0;
}

GraphRecord* GetGraphRecord(int graph) { return g_graphs.table.Find(graph); }

int GetGraphRecordHandle(const GraphRecord* record) { return static_cast<int>(record->handle); }

int SetGraphDeleteFlag(int graph, int* flag) { return SetHandleDeleteFlag(g_graphs.table, graph, flag); }

int SetGraphName(int graph, const char* name) {
  GraphRecord* record = g_graphs.table.Find(graph);
  if (!record) return -1;
  char directory[kStreamPathSize] = {};
  StreamGetCurrentDir(directory);
  // Forces a terminator in case the stream layer filled the whole buffer.
  directory[kStreamPathSize - 1] = '\0';
  // A null name is stored as the empty name, which the restore treats as "no file".
  if (!name) name = "";
  // Both lengths are checked before either string is copied, so a record never keeps a name
  // without its directory.
  if (std::strlen(name) >= sizeof record->name || std::strlen(directory) >= sizeof record->directory) {
    record->name[0] = '\0';
    record->directory[0] = '\0';
    return 0;
  }
  std::strcpy(record->name, name);
  std::strcpy(record->directory, directory);
  return 0;
}

int BltImageToGraph(const ColorFormat* format, const DIBSection* bitmap, const DIBSection* alphaBitmap,
                    const char* name, int bitmapFlag, const GraphImage* image, const GraphImage* alphaImage,
                    const RECT* src, int destX, int destY, int graph, int option) {
  GraphRecord* record = g_graphs.table.Find(graph);
  if (!record) return -1;
  SetGraphName(graph, name);
  // The source corner and the option are kept so that RestoreGraphsFromFiles can repeat the same
  // transfer after a loss.
  record->offsetX = static_cast<int16_t>(src->left);
  record->offsetY = static_cast<int16_t>(src->top);
  record->transferOption = static_cast<uint32_t>(option);
  auto* transfer = record->create.use3D ? g_hooks.bltImageToGraphTextures : g_hooks.bltImageToGraphSurface2D;
  if (!transfer) return -1;
  return transfer(format, bitmap, alphaBitmap, src, destX, destY, record, bitmapFlag, image, alphaImage);
}

int GetGraphSize(int graph, int* width, int* height) {
  int w, h;
  // The two screen values are answered by the screen-size hook, with 640 or 480 taking the place
  // of a reported 0. Any other value must be a live graph.
  if (graph == kFrontScreen || graph == kBackScreen) {
    w = 0, h = 0;
    if (g_hooks.screenSize) g_hooks.screenSize(&w, &h);
    if (w == 0) w = kUnknownScreenWidth;
    if (h == 0) h = kUnknownScreenHeight;
  } else {
    const GraphRecord* record = g_graphs.table.Find(graph);
    if (!record) return -1;
    w = record->width;
    h = record->height;
  }
  // Either output pointer may be null.
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int graph, int flag) {
  GraphRecord* record = g_graphs.table.Find(graph);
  if (!record) return -1;
  // Waits while the window is inactive and ends the 3D scene before the draw screen is read.
  if (g_hooks.waitWhileInactive) g_hooks.waitWhileInactive();
  DeviceEndScene();
  auto* copy = record->create.use3D ? g_hooks.captureDrawScreenToGraph3D : g_hooks.copyDrawScreenToGraph2D;
  if (!copy) return -1;
  return copy(x1, y1, x2, y2, record, flag);
}

int CheckBlendGraphSize(const GraphRecord* graph) {
  // With no hook, -1 is used, the same value that stands for no blend graph being set.
  const int blend = g_hooks.blendGraphHandle ? g_hooks.blendGraphHandle() : -1;
  const GraphRecord* blendRecord = g_graphs.table.Find(blend);
  if (!blendRecord) return -1;
  // The blend graph must be at least as large as the graph on both sides; a 256 x 256 blend graph
  // accepts a 128 x 256 graph but refuses a 300 x 100 one.
  if (blendRecord->width < graph->width || blendRecord->height < graph->height) return -1;
  return 0;
}

int IsGraph3DAvailable() {
  return g_graphs.settings.use3D == 1 && HookFlag(g_hooks.deviceRendering) && HookFlag(g_hooks.current3DDeviceExists)
             ? 1
             : 0;
}

int SetUse3DFlag(int flag) {
  // The software-render request, inverted from flag, changes only while no DirectDraw object
  // exists; the use-3D setting changes in every case.
  if (!HookFlag(g_hooks.directDrawObjectExists) && g_hooks.setSoftwareRenderRequest) {
    g_hooks.setSoftwareRenderRequest(!flag);
  }
  g_graphs.settings.use3D = flag;
  return 0;
}

int SetDrawValidGraphCreateFlag(int flag) {
  g_graphs.settings.drawValidCreate = flag;
  return 0;
}

int SetGraphMemImageFlag(int flag) {
  // While the display device draws, system-memory images are forced on, whatever the flag says.
  g_graphs.settings.systemMemoryImage = DeviceInUse() ? 1 : flag;
  return 0;
}

int SetGraphSoftImageFlag(int flag) {
  // The same rule with the sense reversed: flag 1 gives 0, and any other value gives 1.
  g_graphs.settings.systemMemoryImage = DeviceInUse() ? 1 : (flag != 1 ? 1 : 0);
  return 0;
}

int GetGraphConvertOption() { return static_cast<int>(g_graphs.settings.convertOption); }

int IsGraphRestoreCallbackSet() { return g_graphs.restoreCallback ? 1 : 0; }

}  // namespace rt
