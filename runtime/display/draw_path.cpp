#include "runtime/display/draw_path.h"

#include <algorithm>
#include <limits>

#include "runtime/core/window.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/screen_flip.h"

namespace rt {
namespace {

// Before display start-up has made its screens nothing can be drawn.
class NoScreen final : public DrawPath {
 public:
  int DrawGraph(int, int, const Surface2D&, SurfaceData&, int) override { return -1; }
  int DrawPolygon(const VertexTriple*, int, const Surface2D*, const SurfaceData*, int, int, int) override {
    return -1;
  }
  int DrawLineList(const LineRecord*, int) override { return -1; }
  int DrawPixel(int, int, uint32_t) override { return -1; }
  int DrawFillBox(int, int, int, int, uint32_t) override { return -1; }
  int DrawLine(int, int, int, int, uint32_t) override { return -1; }
  int DrawCircle(int, int, int, uint32_t, int) override { return -1; }
  int DrawGraphStretched(const StretchedDraw&) override { return -1; }
  int DrawGraphRotated(const RotatedDraw&) override { return -1; }
  int DrawGraphTriangle(const TriangleDraw&) override { return -1; }
  int CopyDrawScreenToGraph(const RECT&, GraphRecord&, const Surface2D&, SurfaceData&) override { return -1; }
  int BeginSoftDraw(const Surface2D*, int, const RECT*, const RECT*, int, uint32_t*, uint32_t*) override {
    G_D3D_FlushCurrentVertexBuffer();
    GetSoftDrawState() = SoftDrawState{};
    return -1;
  }
  int EndSoftDraw() override {
    GetSoftDrawState() = SoftDrawState{};
    return 0;
  }
  void AimAtScreen(int screen, DrawTarget& target) override { AimAtScreenImages(screen, target); }
  int PresentBackScreen() override { return -1; }
  bool HasScreens() const override { return false; }
};

}  // namespace

void DrawPath::AimAtScreenImages(int screen, DrawTarget& target) {
  OutputSurfaces& out = GetOutputSurfaces();
  if (screen == kFrontScreen) {
    target.targetMemImg = &out.frontImage;
  } else {
    target.targetMemImg = &out.backImage;
    target.zMemImg = out.zImage.magic == kMemImgMagic ? &out.zImage : nullptr;
  }
}

void DrawPath::EndDeviceScene() const {
  if (GetScreenStateRecord().path.DeviceReady()) G_D3D_EndScene();
}

bool DrawPath::PaletteScreen() const { return GetScreenStateRecord().path.PaletteScreen(); }

bool DrawPath::FrontScreenIsVisibleSurface() const {
  return !GetScreenStateRecord().useTempPrimary && GetWindowModeFlag();
}

int DrawPath::FlipScreen() { return G_DD_FlipScreen(); }
int DrawPath::PresentFrontScreenRect(const RECT& clipped) { return PresentFrontScreenRectOnDevice(clipped); }
int DrawPath::FetchFrontScreen() { return 0; }

DrawPath& NoScreenDrawPath() {
  static NoScreen path;
  return path;
}

void SetScreenFlag(ScreenFlag flag, int32_t value) {
  ScreenState& s = GetScreenStateRecord();
  s.path = s.path.With(flag, value);
}

void SetDisplayDevice(platform::DisplayDevice* device) {
  ScreenState& s = GetScreenStateRecord();
  s.path = s.path.WithDevice(device);
}

DrawPath& CurrentDrawPath() {
  using Accessor = DrawPath& (*)();
  // In the order of DrawPathKind.
  static constexpr Accessor kPaths[] = {NoScreenDrawPath, WindowSoftwareDrawPath, DeviceSoftwareDrawPath,
                                        SurfaceDrawPath, DeviceDrawPath};
  return kPaths[static_cast<int>(GetScreenStateRecord().path.Kind())]();
}

MEMIMG* SoftwareDrawImage() {
  return GetDrawState().maskScreenInUse ? GetMaskMemImg() : GetDrawTarget().targetMemImg;
}

const MEMIMG* PieceImage(const Surface2D& piece, const SurfaceData& data, MEMIMG* view) {
  if (piece.width == data.width && piece.height == data.height) return &data.image;
  DeriveMemImg(view, &data.image, piece.storeX, piece.storeY, piece.width, piece.height);
  return view;
}

int ToPixel(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace rt
