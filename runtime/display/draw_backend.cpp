#include "runtime/display/draw_backend.h"

#include <cstring>

#include "runtime/display/direct3d.h"
#include "runtime/display/draw_path.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_data.h"

namespace rt {

int G_DD_DrawGraphF(double x, double y, const GraphRecord* graph, int transparent, int intFlag) {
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
  if (x1 >= x2 || y1 >= y2 || x2 - x1 != graph->width || y2 - y1 != graph->height || x1 < 0 || y1 < 0 ||
      x2 > state.targetWidth || y2 > state.targetHeight) {
    return -1;
  }
  const Surface2D* piece = graph->surfaceCount > 0 ? GetSurface2D(static_cast<int>(graph->surfaceHandles[0])) : nullptr;
  SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  if (!data) return -1;
  return path.CopyDrawScreenToGraph(RECT{x1, y1, x2, y2}, *graph, *piece, *data);
}

const MEMIMG* GetBlendGraphMemImg() {
  const int blend = GetDrawState().blendGraph;
  if (blend == -1) return nullptr;
  const GraphRecord* graph = GetGraphRecord(blend);
  if (!graph || graph->create.use3D || graph->surfaceCount < 1) return nullptr;
  const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
  const SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  if (!data || !data->software || !data->image.pixels) return nullptr;
  return &data->image;
}

int BeginSoftDrawOnTarget(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                          int colourOnly, uint32_t* colour1, uint32_t* colour2) {
  return CurrentDrawPath().BeginSoftDraw(source, allowDirect, sourceRect, destRect, colourOnly, colour1, colour2);
}

int EndSoftDrawOnTarget() { return CurrentDrawPath().EndSoftDraw(); }

// Sets the bits of the screen format that carry no colour (the top byte of XRGB) to ones
// over a copied area, as texture alpha expects of a screen capture.
void FillSpareBits(platform::DeviceSurface* surface, const platform::Rect& area) {
  const ColorFormat& format = GetOutputSurfaces().screenColorFormat;
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  if (format.noneMask == 0 || !device) return;
  platform::LockedPixels locked;
  if (device->Lock(surface, &area, &locked) != 0) return;
  const int bytes = locked.format.bits / 8;
  for (int y = 0; y < locked.height; ++y) {
    uint8_t* row = locked.pixels + static_cast<ptrdiff_t>(y) * locked.pitch;
    for (int x = 0; x < locked.width; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, row + x * bytes, static_cast<size_t>(bytes));
      v |= format.noneMask;
      std::memcpy(row + x * bytes, &v, static_cast<size_t>(bytes));
    }
  }
  device->Unlock(surface);
}

}  // namespace rt
