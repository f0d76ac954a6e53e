// The device path: the surfaces path with the display device's 3D side, which sends its
// batch and ends its scene before the surfaces are touched, and draws the shapes itself when
// asked.
#include "runtime/display/direct3d.h"
#include "runtime/display/surface_draw_path.h"

namespace rt {
namespace {

// The device with its 3D side: it takes the shapes (and polygons without a texture) while
// graphs are made of textures and the target is a device surface; a target kept in memory
// is drawn on in software.
class Device final : public SurfacesDrawPath {
 public:
  void SendDeviceBatch() override { G_D3D_FlushCurrentVertexBuffer(); }
  void EndScene3D() override { G_D3D_EndScene(); }
  int PutPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData* data,
                  int transparent, int mode2D, int useZ, const RECT& changed) override {
    if (piece || !ShapesOnDevice()) {
      return SurfacesDrawPath::PutPolygon(triangles, count, piece, data, transparent, mode2D, useZ, changed);
    }
    return D3DDrawOnTarget(changed, [&] { return G_D3D_DrawPolygon(triangles, count, nullptr, transparent, 0, 0); });
  }
  int PutPixel(int x, int y, uint32_t color) override {
    return OnDeviceOr(D3DShape::kPixel, x, y, x, y, color, [&] { return SurfacesDrawPath::PutPixel(x, y, color); });
  }
  int PutFillBox(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kFillBox, x1, y1, x2, y2, color,
                      [&] { return SurfacesDrawPath::PutFillBox(x1, y1, x2, y2, color); });
  }
  int PutLine(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kLine, x1, y1, x2, y2, color,
                      [&] { return SurfacesDrawPath::PutLine(x1, y1, x2, y2, color); });
  }
  int PutLineBox(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kLineBox, x1, y1, x2, y2, color,
                      [&] { return SurfacesDrawPath::PutLineBox(x1, y1, x2, y2, color); });
  }
  int PutCircle(int x, int y, int radius, uint32_t color, int fillFlag) override {
    if (!ShapesOnDevice()) return SurfacesDrawPath::PutCircle(x, y, radius, color, fillFlag);
    return D3DDrawOnTarget(CircleDirtyRect(x, y, radius),
                           [&] { return G_D3D_DrawCircle(x, y, radius, color, fillFlag); });
  }

 private:
  static bool ShapesOnDevice() {
    return GetGraphManager().settings.use3D == 1 && GetDrawTarget().targetSurface != nullptr;
  }
  template <class Software>
  static int OnDeviceOr(D3DShape shape, int x1, int y1, int x2, int y2, uint32_t color, Software software) {
    return ShapesOnDevice() ? D3DDrawShape(shape, x1, y1, x2, y2, color) : software();
  }
};

}  // namespace

DrawPath& DeviceDrawPath() {
  static Device path;
  return path;
}

}  // namespace rt
