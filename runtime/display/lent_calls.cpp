/*
 * Fills the graph layer's device hook table and the draw path's hook table with display functions,
 * so that code below the display reaches screen state, surfaces, captures and the 3D device
 * through these entries instead of through direct calls. Most entries point straight at a display
 * function. Small lambdas and two adapters reshape the rest. Entries that report a state read it
 * at the moment the hook is called, so they follow later mode changes.
 */
#include "runtime/display/lent_calls.h"

#include "runtime/core/startup_hooks.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/graph_manager.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_capture.h"
#include "runtime/display/screen_mode.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"

namespace rt {
namespace {

// Passes the recorded size through unchanged, with no fallback for a size that has not been set.
void ScreenSizeFromRecord(int* width, int* height) {
  const ScreenState& screen = GetScreenStateRecord();
  *width = screen.screenWidth;
  *height = screen.screenHeight;
}

// Fits the hook's six-argument shape; the last argument is dropped before the call.
int CopyDrawScreenTo2DGraph(int x1, int y1, int x2, int y2, GraphRecord* graph, int) {
  return G_DD_GetDrawScreenGraph(x1, y1, x2, y2, graph);
}

}  // namespace

void LendDisplayCalls() {
  GraphDeviceHooks& h = GetGraphDeviceHooks();
  h.screenColorDepth = [] { return GetScreenStateRecord().path.ScreenBits(); };
  h.screenSize = ScreenSizeFromRecord;
  // The hooks answer in ints, so boolean states and pointer checks are turned into 1 or 0.
  h.deviceRendering = [] { return GetScreenStateRecord().path.DeviceRendering() ? 1 : 0; };
  h.directDrawUsed = IsDirectDrawUsed;
  h.directDrawObjectExists = [] { return GetDirectDrawObject() != nullptr ? 1 : 0; };
  h.current3DDeviceExists = [] { return G_D3D_GetDeviceInterface() != nullptr ? 1 : 0; };
  h.setSoftwareRenderRequest = [](int flag) { SetSoftwareRenderRequest(flag); };
  // Reads the blend graph handle each time it is called rather than capturing it now.
  h.blendGraphHandle = [] { return GetDrawState().blendGraph; };
  h.endScene = [] { G_D3D_EndScene(); };
  h.waitWhileInactive = WaitWhileInactive;
  h.makeGraphSurface2D = MakeGraphSurface2D;
  h.makeGraphTextures = MakeGraphTextures;
  h.bltImageToGraphSurface2D = BltImageToGraphSurface2D;
  h.bltImageToGraphTextures = BltImageToGraphTextures;
  h.copyDrawScreenToGraph2D = CopyDrawScreenTo2DGraph;
  h.captureDrawScreenToGraph3D = G_D3D_GetDrawScreenGraph;
  h.flushVertices = G_D3D_FlushCurrentVertexBuffer;
  h.setDrawScreen = SetDrawScreenImpl;
  h.setDrawTarget = G_DD_SetDrawScreen;
  h.restorePrimarySurfaces = RestorePrimarySurfaces;
  h.screenColor = GetColorImpl;
  // These two point the other way: from the draw path up into the rest of the display.
  GetDrawPathHooks().devicePath = DeviceDrawPath;
  GetDrawPathHooks().restoreAllGraphSurfaces = RestoreAllGraphSurfaces;
}

}  // namespace rt
