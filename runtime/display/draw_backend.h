// The draw back end of the software screens (and, once a display device exists, of its
// surfaces): graphs, polygons and line lists drawn with the software raster routines, the
// preparation of a device target for software drawing, and the copy of the draw screen into
// a graph. Each entry calls through the draw path chosen for the screens (draw_path.h).
#pragma once
#include <cstdint>

#include "platform/display/display_device.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/memimg.h"
#include "runtime/image/rect.h"
#include "runtime/image/surface_2d.h"
#include "runtime/softrender/polygon_vertex.h"
#include "runtime/softrender/primitives.h"

namespace rt {

// Draws the graph's first piece. intFlag 1: x and y are whole pixels (an int or a float
// argument arrives exactly); otherwise they are truncated toward zero.
int G_DD_DrawGraphF(double x, double y, const GraphRecord* graph, int transparent, int intFlag);
// changed: the rectangle the triangles may change.
int G_DD_DrawPolygon(const VertexTriple* triangles, int count, const GraphRecord* graph, int transparent, int mode2D,
                     int useZ, const RECT& changed);
int G_DD_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord* graph);

// Prepares the target (and the source piece, when given) for a software draw: on a software
// screen nothing is prepared and 0 comes back at once. A device target is locked (or copied
// to the work surface first) and wrapped in GetSoftDrawState's images, or marked for one
// BltFast. 0 ready; -1 when the clipped destination is empty or a surface cannot be locked
// (nothing is left locked then). colours: screen colours converted in place when the target
// is converted.
int BeginSoftDrawOnTarget(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                          int colourOnly, uint32_t* colour1, uint32_t* colour2);
int EndSoftDrawOnTarget();

}  // namespace rt
