/*
 * Hands graph draws, polygon draws and the copy of the draw screen into a graph to a draw path,
 * after checking that the graph's first piece and its surface data can be found. The soft-draw
 * begin and end calls are forwarded to the current draw path unchanged. Graph and polygon draws go
 * through DrawingPath(), while the screen copy and soft-draw calls go through CurrentDrawPath().
 * The polygon and screen-copy entries return -1 when the path has no screens. The graph entries
 * return -1 when the graph lacks a piece or its surface data; otherwise the path's own result
 * comes back.
 */
#include "runtime/display/draw_backend.h"

#include "runtime/display/direct3d.h"
#include "runtime/display/draw_path.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_data.h"

namespace rt {

int G_DD_DrawGraphF(double x, double y, const GraphRecord* graph, int transparent, int intFlag) {
  // Queued 3D vertices are drawn first so they land before this software draw.
  G_D3D_FlushCurrentVertexBuffer();
  if (!graph || graph->surfaceCount < 1) return -1;
  return DrawingPath().PutPieceByHandle(ToPixel(x), ToPixel(y), static_cast<int>(graph->surfaceHandles[0]), transparent);
}

int G_DD_DrawPolygon(const VertexTriple* triangles, int count, const GraphRecord* graph, int transparent, int mode2D,
                     int useZ, const RECT& changed) {
  DrawPath& path = DrawingPath();
  if (!path.HasScreens()) return -1;
  const Surface2D* piece = nullptr;
  const SurfaceData* data = nullptr;
  if (graph) {
    // A graph is optional; when one is given, its first piece and surface data must be found, or
    // nothing is drawn.
    piece = graph->surfaceCount > 0 ? GetSurface2D(static_cast<int>(graph->surfaceHandles[0])) : nullptr;
    data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
    if (!data) return -1;
  }
  return path.PutPolygon(triangles, count, piece, data, transparent, mode2D, useZ, changed);
}

int G_DD_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord* graph) {
  DrawPath& path = CurrentDrawPath();
  if (!path.HasScreens()) return -1;
  const DrawState& state = GetDrawState();
  // The rectangle must be non-empty, lie inside the target and match the graph's size exactly: a
  // 64 by 32 graph needs x2 - x1 = 64 and y2 - y1 = 32.
  if (x1 >= x2 || y1 >= y2 || x2 - x1 != graph->width || y2 - y1 != graph->height || x1 < 0 || y1 < 0 ||
      x2 > state.targetWidth || y2 > state.targetHeight) {
    return -1;
  }
  const Surface2D* piece = graph->surfaceCount > 0 ? GetSurface2D(static_cast<int>(graph->surfaceHandles[0])) : nullptr;
  SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  if (!data) return -1;
  return path.CopyDrawScreenToGraph(RECT{x1, y1, x2, y2}, *graph, *piece, *data);
}


int BeginSoftDrawOnTarget(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                          int colourOnly, uint32_t* colour1, uint32_t* colour2) {
  return CurrentDrawPath().BeginSoftDraw(source, allowDirect, sourceRect, destRect, colourOnly, colour1, colour2);
}

int EndSoftDrawOnTarget() { return CurrentDrawPath().EndSoftDraw(); }

}  // namespace rt
