/*
 * Brings the graphics layer up and down, and refills graphs after their surfaces are lost.
 * InitGraphics installs the hook table that the graph table reads and starts DirectDraw, falling
 * back to software rendering once. InitGraphManager resets the graph table, the draw state and the
 * settings, makes the front screen the draw screen and starts the fonts. After a loss,
 * RestoreGraphs marks every graph lost and runs the restore callback; SetGraphRestoreCallback with
 * null installs RestoreGraphsFromFiles, which reloads each named graph's file and transfers the
 * same part again. RecreateGraphicsDevice rebuilds the display objects in order before that
 * refill.
 */
#include "runtime/image/graphics_startup.h"

#include <cstring>
#include <string>

#include "runtime/core/log.h"
#include "runtime/core/startup.h"
#include "runtime/core/window.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/display_state.h"
#include "runtime/movie/movie.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_primitives.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_capture.h"
#include "runtime/display/screen_flip.h"
#include "runtime/display/screen_mode.h"
#include "runtime/file/stream.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/image_loader.h"
#include "runtime/image/mask_screen.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"
#include "runtime/font/font.h"

namespace rt {
namespace {

// Sizes used by WarmUpGraphics: 256-square graphs, one of them stretched to 640 x 480.
constexpr int kWarmUpSize = 256;
constexpr int kWarmUpStretchWidth = 640;
constexpr int kWarmUpStretchHeight = 480;
// Longest directory the restore reloads from.
constexpr size_t kRestoreDirectoryLimit = 128;
// Longest name the restore reloads; a graph with a longer name or directory loses its lost mark
// without a reload.
constexpr size_t kRestoreNameLimit = 64;

// Reports the screen state's current size; GetGraphSize replaces a 0 with its fallback.
void ScreenSizeHook(int* width, int* height) {
  const ScreenState& screen = GetScreenStateRecord();
  *width = screen.screenWidth;
  *height = screen.screenHeight;
}

// Fits the DirectDraw copy to the hook's signature; the flag is dropped.
int CopyDrawScreenHook(int x1, int y1, int x2, int y2, GraphRecord* graph, int) {
  return G_DD_GetDrawScreenGraph(x1, y1, x2, y2, graph);
}

// A black 24-bit image made into a graph, for the warm-up.
int MakeBlackGraph() {
  // Returns -1 when the image cannot be made, and otherwise whatever CreateGraphFromGraphImage
  // returns; the image is released once the graph has been made from it.
  GraphImage image{};
  if (CreateRGB24GraphImage(kWarmUpSize, kWarmUpSize, &image) != 0) return -1;
  FillGraphImage(&image, 0, 0, 0, 0);
  const int graph = CreateGraphFromGraphImage(&image);
  ReleaseGraphImage(&image);
  return graph;
}

}  // namespace

// Called by InitGraphics before DirectDraw starts, so the graph table's hooks are in place while
// the display comes up.
void InstallGraphDeviceHooks() {
  GraphDeviceHooks& h = GetGraphDeviceHooks();
  // Every entry is reset to null first, so any entry not assigned below reads as absent.
  h = GraphDeviceHooks{};
  h.screenColorDepth = [] { return GetScreenStateRecord().screenBits; };
  h.screenSize = ScreenSizeHook;
  h.direct3DInUse = IsDirect3DUsed;
  h.softwareRenderer = GetSoftwareRenderFlag;
  h.directDrawInUse = IsDirectDrawUsed;
  h.directDrawObjectExists = [] { return GetDirectDrawObject() != nullptr ? 1 : 0; };
  h.current3DDeviceExists = [] { return G_D3D_GetDeviceInterface() != nullptr ? 1 : 0; };
  h.setSoftwareRenderRequest = [](int flag) { SetSoftwareRenderRequest(flag); };
  h.blendGraphHandle = [] { return GetDrawState().blendGraph; };
  h.endScene = [] { G_D3D_EndScene(); };
  h.waitWhileInactive = WaitWhileInactive;
  h.makeGraphSurface2D = MakeGraphSurface2D;
  h.makeGraphTextures = MakeGraphTextures;
  h.bltImageToGraphSurface2D = BltImageToGraphSurface2D;
  h.bltImageToGraphTextures = BltImageToGraphTextures;
  h.copyDrawScreenToGraph2D = CopyDrawScreenHook;
  h.captureDrawScreenToGraph3D = G_D3D_GetDrawScreenGraph;
}

int InitGraphics(platform::Window* window) {
  GetScreenStateRecord().window = window;
  InstallGraphDeviceHooks();
  // When DirectDraw fails, a pure software screen has nothing to fall back to and the program
  // ends. Otherwise hardware rendering is switched off and DirectDraw is tried once more; a second
  // failure also ends the program.
  if (InitDirectDraw() != 0) {
    if (GetScreenStateRecord().pureSoftware) FatalExit("DirectDraw の初期化に失敗しました");
    LogAdd("ソフトウエアレンダリングモードに変更します\n");
    SetUseHardwareRender(0);
    if (InitDirectDraw() != 0) FatalExit("DirectDraw の初期化に失敗しました");
  }
  GetGraphManager().initialized = 1;
  return 0;
}

int EndGraphics() {
  EndDirectDraw();
  GetGraphManager().initialized = 0;
  return 0;
}

int InitGraphManager() {
  GraphManager& manager = GetGraphManager();
  // A second call returns at once and changes nothing.
  if (manager.initialized) return 0;
  LogAdd("グラフィック管理系の初期化を行います\n");
  LogIndentIncrease();

  ResetGraphManager();
  ClearSurface2DTable();
  GetDrawState() = DrawState{};
  DrawState& state = GetDrawState();
  // -1 means no blend graph is set, so CheckBlendGraphSize refuses until one is chosen.
  state.blendGraph = -1;
  state.textureAddressMode = 3;
  state.zBufferEnable = 0;
  state.zWriteEnable = 0;
  manager.settings.use3D = 1;
  manager.settings.alphaTest = 1;
  state.blendMode = 0;
  state.brightColor = 0xFFFFFF;
  state.drawZ = 0.2f;
  state.zCompareFunc = 4;
  manager.initialized = 1;

  UpdateDrawDiffuseColor();
  // The result only chooses which log line is written; no setting depends on it.
  if (G_D3D_DeleteAllSurface3D() == 0) {
    LogAdd("３Ｄグラフィック描画機能を使用します\n");
  } else {
    LogAdd("３Ｄグラフィック描画機能は使用しません\n");
  }

  manager.settings.colorBitDepth = 0;
  // mask: the mask use flag (1) and the active flag from the mask-screen wanted flag join here
  state.drawScreen = kBackScreen;
  SetDrawScreenImpl(kFrontScreen);
  int width = 0;
  int height = 0;
  // The draw area covers the whole front screen, at the size from the screen-size hook or 640 x
  // 480.
  GetGraphSize(kFrontScreen, &width, &height);
  SetDrawArea(0, 0, width, height);

  ResetDefaultFontSettings();
  InitFontSystem();
  LogIndentDecrease();
  LogAdd("グラフィック管理系の初期化は正常に終了しました\n");
  return 0;
}

int EndGraphManager() {
  GraphManager& manager = GetGraphManager();
  if (!manager.initialized) return 0;
  // The mask screen, the soft images and the graphs go before the font system is reset and the
  // default font is deleted.
  EndMaskScreen();
  DeleteAllSoftImages();
  DeleteAllGraph(0);
  InitFontSystem();
  DeleteFontToHandle(GetDefaultFontHandle());
  manager.initialized = 0;
  LogAdd("グラフィック管理系の終了処理は正常に終了しました\n");
  return 0;
}

void SetGraphRestoreCallback(int (*callback)()) {
  // A null callback installs RestoreGraphsFromFiles rather than clearing the entry.
  GetGraphManager().restoreCallback = callback ? callback : RestoreGraphsFromFiles;
}

int RestoreGraphs() {
  HandleTable<GraphRecord>& table = GetGraphManager().table;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    // Every live record is marked lost before the callback runs; RestoreGraphsFromFiles handles
    // only records that carry the mark, and clears it on each.
    if (GraphRecord* record = table.At(slot)) record->lost = 1;
  }
  ClearSurfaceDataRefill();
  if (GetGraphManager().restoreCallback) GetGraphManager().restoreCallback();
  RecreateAllFonts();
  return 0;
}

int RefillRestoredGraphs() {
  // Runs only once the manager is initialized and the surface-data layer reports that a refill is
  // due.
  if (!GetGraphManager().initialized || !SurfaceDataRefillDue()) return 0;
  return RestoreGraphs();
}

int RestoreGraphsFromFiles() {
  LogAdd("グラフィックを復帰します\n");
  char keptDirectory[kStreamPathSize] = {};
  // Each reload switches to the graph's own directory, so the current one is saved here and put
  // back at the end.
  StreamGetCurrentDir(keptDirectory);

  HandleTable<GraphRecord>& table = GetGraphManager().table;
  GraphImage image{};
  GraphImage alphaImage{};
  bool held = false;
  int heldAlpha = 0;
  const GraphRecord* last = nullptr;
  std::string lastName, lastDirectory;
  uint32_t lastOption = 0;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    GraphRecord* record = table.At(slot);
    // Graphs that are not marked, or that have no name, are skipped; an unnamed graph keeps its
    // lost mark.
    if (!record || !record->lost || record->name[0] == '\0') continue;
    if (std::strlen(record->directory) > kRestoreDirectoryLimit || std::strlen(record->name) > kRestoreNameLimit) {
      record->lost = 0;
      continue;
    }
    // Graphs next to each other that share a file, directory and option share one load. Three
    // graphs cut from one sheet in adjacent slots cause a single LoadImageWithAlpha and three
    // transfers from their own offsets. last is cleared after a failed load, so the next graph
    // loads afresh.
    const bool reuse = held && last && lastName == record->name && lastDirectory == record->directory &&
                       lastOption == record->transferOption;
    if (!reuse) {
      if (held) {
        ReleaseGraphImage(&image);
        ReleaseGraphImage(&alphaImage);
        held = false;
      }
      // Loads from the directory recorded with the name, so a relative name resolves as it did the
      // first time.
      StreamSetCurrentDir(record->directory);
      const int loaded = LoadImageWithAlpha(record->name, nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage,
                                            static_cast<int>(record->transferOption));
      if (loaded < 0) {
        // The graph keeps whatever its surfaces hold.
        record->lost = 0;
        last = nullptr;
        continue;
      }
      held = true;
      // LoadImageWithAlpha returns 0 when the alpha image was loaded as well and 1 when it was
      // not; only in the first case is the alpha image passed on.
      heldAlpha = loaded == 0;
      lastName = record->name;
      lastDirectory = record->directory;
      lastOption = record->transferOption;
    }
    // Copied first because the transfer calls SetGraphName on this same record, which writes
    // record->name.
    const std::string name = record->name;
    BltGraphImageToGraph(nullptr, nullptr, nullptr, name.c_str(), 0, &image, heldAlpha ? &alphaImage : nullptr,
                         record->offsetX, record->offsetY, GetGraphRecordHandle(record),
                         static_cast<int>(record->transferOption));
    record->lost = 0;
    last = record;
  }
  // The images from the last load are released once, after the loop.
  if (held) {
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alphaImage);
  }
  StreamSetCurrentDir(keptDirectory);
  return 0;
}

namespace {

void RestoreGraphStores(GraphRecord* record) {
  if (record->create.use3D) {
    RestoreGraphTextures(record);
  } else {
    // A movie's frames are kept in memory, which a lost display does not take away.
    RestoreGraphSurface2D(record);
  }
}

}  // namespace

int RestoreGraphSurfaces(int graph) {
  GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  RestoreGraphStores(record);
  return 0;
}

// Surfaces that were lost come back empty: the graphs are filled again from their files
// (graphs in system memory were never lost and keep their pixels), also when the window's
// activation restored the stores before.
int RestoreAllGraphSurfaces() {
  // Does nothing before initialization. The primary surfaces come first, then every graph's
  // stores, then the refill when one is due.
  if (!GetGraphManager().initialized) return 0;
  RestorePrimarySurfaces();
  HandleTable<GraphRecord>& table = GetGraphManager().table;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    if (GraphRecord* record = table.At(slot)) RestoreGraphStores(record);
  }
  RefillRestoredGraphs();
  return 0;
}

// The software display keeps its screens and graphs in memory, which a display change does
// not take away; the screens are made again for the display's new format, and the graphs
// loaded from files are filled again. The device is made again with all its surfaces.
int RecreateGraphicsDevice() {
  // The 3D object, the mask screen and the surfaces are released before the DirectDraw object is
  // dropped and made again.
  G_D3D_ReleaseDirect3DObject();
  ReleaseMaskScreen();
  ReleaseMainSurfaces();
  ReleaseListedSurfaces();
  ScreenState& s = GetScreenStateRecord();
  // Only a hardware device gets a new DirectDraw object and clipper, and a failure to create
  // either ends the program.
  if (!s.pureSoftware && s.device) {
    ReleaseDirectDrawClipper();
    DropDirectDrawObject();
    if (CreateDirectDrawObjectCore() != 0) FatalExit("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
    ApplyScreenMode();
    SetupScreenColorFormat();
    RestoreListedSurfaces();
    if (CreateDirectDrawClipper() != 0) FatalExit("クリッパーオブジェクトの作成失敗しました");
  } else {
    ApplyScreenMode();
    RestoreListedSurfaces();
  }
  CreateOutputSurfaces();
  RestoreScreenPalette();
  // Passes the same screen as new and old, which reattaches the draw target to the newly made
  // surfaces.
  G_DD_SetDrawScreen(GetDrawState().drawScreen, GetDrawState().drawScreen);
  if (!s.pureSoftware && s.device) {
    const OutputSurfaces& out = GetOutputSurfaces();
    // The 3D object is rebuilt on the temporary primary surface when there is one, else on the
    // primary surface, together with the current draw target.
    G_D3D_GetDirect3DObject(s.device, out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface,
                            GetDrawTarget().targetSurface);
  }
  ClearDrawScreenImpl();
  FlipScreenImpl();
  // Graphs, movies and the mask screen are refilled only after the screen has been cleared and
  // flipped.
  RestoreGraphs();
  ReopenAllMovies();
  RecreateMaskScreen();
  LogIndentDecrease();
  return 0;
}

void WarmUpGraphics() {
  // Only the first graph is made draw-valid, so it can serve as a draw target; the flag is put
  // back at once so that later graphs are not.
  SetDrawValidGraphCreateFlag(1);
  const int target = MakeGraphDefault(kWarmUpSize, kWarmUpSize, 0);
  SetDrawValidGraphCreateFlag(0);
  SetDrawScreenImpl(target);
  SetDrawScreenImpl(kFrontScreen);
  DeleteGraphImpl(target, 0);
  SetDrawScreenImpl(kBackScreen);

  // Draws a black graph with a blend mode and without one, on the back and front screens, then
  // stretched; each graph is deleted after use.
  int graph = MakeBlackGraph();
  SetDrawBlendModeImpl(3, 128);
  DrawGraphImpl(0, 0, graph, 1);
  SetDrawBlendModeImpl(0, 0);
  SetDrawScreenImpl(kFrontScreen);
  DrawGraphImpl(0, 0, graph, 1);
  DeleteGraphImpl(graph, 0);

  graph = MakeBlackGraph();
  DrawGraphStretchedImpl(0, 0, kWarmUpStretchWidth, kWarmUpStretchHeight, graph, 1);
  DeleteGraphImpl(graph, 0);
}

}  // namespace rt
