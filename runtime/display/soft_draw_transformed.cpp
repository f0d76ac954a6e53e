/*
 * Turns the caller's coordinates, graph and options into a StretchedDraw, RotatedDraw or
 * TriangleDraw record and hands it to the current draw path's Put method, which does the raster
 * work. Each entry first finds the 2D surface to read and its SurfaceData. For a stretched draw
 * that surface is the one named by piece, or the graph's first. Each entry returns -1 without
 * calling the path when the surface or its data is missing or the path has no screens. The
 * four-corner draw builds no record of its own: it splits the quad into two triangles and goes
 * through the triangle entry.
 */
#include "runtime/display/soft_draw_transformed.h"

#include <utility>

#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"

namespace rt {
namespace {

// Float coordinates are widened and sent through the same double ToPixel, so float and double
// input are converted by one rule.
int FloatToPixel(float v) { return ToPixel(static_cast<double>(v)); }

// Gives null for a null graph or one with no surfaces. Otherwise it gives whatever GetSurface2D
// returns for the first handle, which callers still test for null.
const Surface2D* FirstPiece(const GraphRecord* graph) {
  if (graph == nullptr || graph->surfaceCount < 1) return nullptr;
  return GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
}

}  // namespace

int G_SOFT_DrawGraphStretched(double x1, double y1, double x2, double y2, const GraphRecord* graph, int transparent,
                              int intFlag, int piece) {
  DrawPath& path = CurrentDrawPath();
  if (!path.HasScreens()) return -1;
  StretchedDraw d;
  RECT& c = d.corners;
  if (intFlag == 1) {
    c = RECT{ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2)};
  } else {
    c = RECT{FloatToPixel(static_cast<float>(x1)), FloatToPixel(static_cast<float>(y1)),
             FloatToPixel(static_cast<float>(x2)), FloatToPixel(static_cast<float>(y2))};
  }
  // corners keeps the requested order so the blit can mirror, while ordered is sorted for bounds.
  // Example: x1 = 100 and x2 = 20 give ordered left 20, right 100 and dirX -1.
  d.ordered = c;
  if (d.ordered.left > d.ordered.right) {
    std::swap(d.ordered.left, d.ordered.right);
    d.dirX = -1;
  }
  if (d.ordered.top > d.ordered.bottom) {
    std::swap(d.ordered.top, d.ordered.bottom);
    d.dirY = -1;
  }
  // A named piece supplies its own size as the source size. With -1 the graph is required, and its
  // full width and height become the source size even though only its first surface is read.
  if (piece != -1) {
    d.piece = GetSurface2D(piece);
    if (d.piece) d.sourceWidth = d.piece->width, d.sourceHeight = d.piece->height;
  } else {
    if (graph == nullptr) return -1;
    d.piece = FirstPiece(graph);
    d.sourceWidth = graph->width, d.sourceHeight = graph->height;
  }
  if (d.piece == nullptr) return -1;
  d.data = GetSurfaceData(d.piece->surfaceData);
  if (d.data == nullptr) return -1;
  d.graph = graph;
  // Kept so a path can draw the same piece by handle when no scaling is needed.
  d.pieceHandle = piece;
  d.transparent = transparent;
  d.blend = GetBlendGraphMemImg();
  return path.PutStretched(d);
}

int G_SOFT_DrawGraphRotated(float x, float y, double scale, double angle, const GraphRecord* graph, int transparent,
                            int turn) {
  RotatedDraw d;
  d.x = FloatToPixel(x), d.y = FloatToPixel(y);
  DrawPath& path = CurrentDrawPath();
  if (!path.HasScreens()) return -1;
  d.piece = FirstPiece(graph);
  if (d.piece == nullptr) return -1;
  d.data = GetSurfaceData(d.piece->surfaceData);
  if (d.data == nullptr) return -1;
  d.blend = GetBlendGraphMemImg();
  d.angle = static_cast<float>(angle), d.scale = static_cast<float>(scale);
  d.graph = graph;
  d.transparent = transparent;
  d.turn = turn;
  return path.PutRotated(d);
}

int G_SOFT_DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                         const GraphRecord* graph, int transparent) {
  return G_SOFT_DrawGraphQuadInt(FloatToPixel(x1), FloatToPixel(y1), FloatToPixel(x2), FloatToPixel(y2),
                                 FloatToPixel(x3), FloatToPixel(y3), FloatToPixel(x4), FloatToPixel(y4), graph,
                                 transparent);
}

int G_SOFT_DrawGraphQuadInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const GraphRecord* graph,
                            int transparent) {
  if (graph == nullptr) return -1;
  const int w = graph->width, h = graph->height;
  // The corners get texture coordinates in this order: corner 1 (0,0), corner 2 (w,0), corner 3
  // (0,h) and corner 4 (w,h). Example: a 64x32 graph gives u 64 at corners 2 and 4 and v 32 at
  // corners 3 and 4.
  const TexVertex corners[4] = {{x1, y1, 0, 0}, {x2, y2, w, 0}, {x3, y3, 0, h}, {x4, y4, w, h}};
  // Triangles 1-2-3 and 2-3-4 share the edge from corner 2 to corner 3, so the quad is divided
  // along that diagonal.
  const TexVertexTriple first{{corners[0], corners[1], corners[2]}};
  const TexVertexTriple second{{corners[1], corners[2], corners[3]}};
  // The two triangle results are not examined; this returns 0 for any non-null graph.
  G_SOFT_DrawGraphTriangle(&first, graph, transparent, 0);
  G_SOFT_DrawGraphTriangle(&second, graph, transparent, 0);
  return 0;
}

int G_SOFT_DrawGraphTriangle(const TexVertexTriple* vertices, const GraphRecord* graph, int transparent,
                             uint32_t fillColour) {
  DrawPath& path = CurrentDrawPath();
  if (vertices == nullptr || !path.HasScreens()) return -1;
  TriangleDraw d;
  // Without a graph, piece, data and blend keep their defaults and the path fills the triangle
  // with fillColour.
  if (graph != nullptr) {
    d.piece = FirstPiece(graph);
    if (d.piece == nullptr) return -1;
    d.data = GetSurfaceData(d.piece->surfaceData);
    if (d.data == nullptr) return -1;
    d.blend = GetBlendGraphMemImg();
  }
  // Only the pointer is stored, so the vertices must stay valid until PutTriangle returns.
  d.vertices = vertices;
  d.transparent = transparent;
  d.fillColour = fillColour;
  return path.PutTriangle(d);
}

}  // namespace rt
