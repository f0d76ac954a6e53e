/*
 * Starts, ends and rebuilds the graphics side. InitGraphics records the window and starts
 * DirectDraw; if that fails it switches to software rendering and tries once more, unless the
 * display is already pure software. RecreateGraphicsDevice releases every surface and the device,
 * rebuilds them in order, then restores graphs, movies and the mask screen. WarmUpGraphics draws
 * once through each path with throwaway black graphs.
 */
#include "runtime/core/startup/graphics_startup.h"

#include "runtime/core/log.h"
#include "runtime/core/runtime_state.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_primitives.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/graph_manager.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_flip.h"
#include "runtime/display/screen_mode.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/image_loader.h"
#include "runtime/image/surface_data.h"
#include "runtime/movie/movie.h"

namespace rt {
namespace {

constexpr int kWarmUpSize = 256;
constexpr int kWarmUpStretchWidth = 640;
constexpr int kWarmUpStretchHeight = 480;

// A black 24-bit image made into a graph, for the warm-up.
int MakeBlackGraph() {
  GraphImage image{};
  if (CreateRGB24GraphImage(kWarmUpSize, kWarmUpSize, &image) != 0) return -1;
  FillGraphImage(&image, 0, 0, 0, 0);
  const int graph = CreateGraphFromGraphImage(&image);
  ReleaseGraphImage(&image);
  return graph;
}

}  // namespace

int InitGraphics(platform::Window* window) {
  GetScreenStateRecord().window = window;
  if (InitDirectDraw() != 0) {
    // A pure software display has nothing to fall back to, so a failure here is fatal at once.
    if (GetScreenStateRecord().path.PureSoftware()) FatalExit("DirectDraw の初期化に失敗しました");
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

// The software display keeps its screens and graphs in memory, which a display change does
// not take away; the screens are made again for the display's new format, and the graphs
// loaded from files are filled again. The device is made again with all its surfaces.
int RecreateGraphicsDevice() {
  G_D3D_ReleaseDirect3DObject();
  ReleaseMaskScreen();
  ReleaseMainSurfaces();
  ReleaseListedSurfaces();
  ScreenState& s = GetScreenStateRecord();
  // Only the device path owns a DirectDraw object and clipper to rebuild; the software path just
  // re-applies the mode and restores its listed surfaces.
  if (s.path.UsesDevice()) {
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
  // Output surfaces come after the screen mode and listed surfaces. The Direct3D object is fetched
  // after them because it binds the primary surface (or the temporary primary when one exists) and
  // the draw target.
  CreateOutputSurfaces();
  RestoreScreenPalette();
  G_DD_SetDrawScreen(GetDrawState().drawScreen, GetDrawState().drawScreen);
  if (s.path.UsesDevice()) {
    const OutputSurfaces& out = GetOutputSurfaces();
    G_D3D_GetDirect3DObject(s.path.Device(), out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface,
                            GetDrawTarget().targetSurface);
  }
  // The screen is cleared and flipped before graph contents, movies and the mask screen are
  // restored.
  ClearDrawScreenImpl();
  FlipScreenImpl();
  RestoreGraphs();
  ReopenAllMovies();
  RecreateMaskScreen();
  LogIndentDecrease();
  return 0;
}

void WarmUpGraphics() {
  // With the flag set, the graph is made as a draw target; the flag is reset at once so later
  // graphs are made as ordinary graphs.
  SetDrawValidGraphCreateFlag(1);
  const int target = MakeGraphDefault(kWarmUpSize, kWarmUpSize, 0);
  SetDrawValidGraphCreateFlag(0);
  SetDrawScreenImpl(target);
  SetDrawScreenImpl(kFrontScreen);
  DeleteGraphImpl(target, 0);
  SetDrawScreenImpl(kBackScreen);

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
