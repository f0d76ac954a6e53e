// The software renderer on its own screen images (a screen deeper than 8 bits): every draw
// goes straight into the target image, or the mask's while mask drawing is on. The window
// shows the images itself, or they are copied onto the display device's surfaces.
#include <cstdint>

#include "runtime/core/window.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/screen_present.h"
#include "runtime/softrender/blit_memimg.h"
#include "runtime/softrender/blit_rotate.h"
#include "runtime/softrender/blit_stretch.h"
#include "runtime/softrender/poly_triangle.h"

namespace rt {
namespace {

// Whether target draws on the store's pixels (the store itself or a view of it).
bool DrawsOn(const MEMIMG* target, const MEMIMG& store) {
  if (target == nullptr || target->pixels == nullptr || store.pixels == nullptr) return false;
  const uintptr_t p = reinterpret_cast<uintptr_t>(target->pixels), begin = reinterpret_cast<uintptr_t>(store.pixels);
  return p >= begin && p < begin + static_cast<uintptr_t>(store.pitch) * static_cast<uintptr_t>(store.height);
}

platform::FrameView FrameOf(const MEMIMG& image) {
  platform::FrameView frame;
  frame.pixels = image.pixels;
  frame.width = image.width;
  frame.height = image.height;
  frame.pitch = image.pitch;
  frame.layout = image.kind == kMemImgKind565 ? platform::FrameLayout::kRgb565 : platform::FrameLayout::kXrgb8888;
  return frame;
}

class SoftwareScreens : public DrawPath {
 public:
  int PutPiece(int x, int y, const Surface2D& piece, SurfaceData& data, int transparent) override {
    const MEMIMG* blend = GetBlendGraphMemImg();
    MEMIMG view{};
    MEMIMG* target = SoftwareDrawImage();
    const MEMIMG* source = PieceImage(piece, data, &view);
    // The store's key spans serve the pieces of it too (a sheet's cells); a store locked or
    // being drawn on may change under them.
    const KeySpans* spans = transparent != 0 && data.lockCount == 0 && !DrawsOn(target, data.image)
                                ? KeySpansForKeyedCopy(&data.image)
                                : nullptr;
    int spanX = 0, spanY = 0;
    if (spans != nullptr && source != &data.image) {
      const ptrdiff_t offset = source->pixels - data.image.pixels;
      spanY = static_cast<int>(offset / data.image.pitch);
      spanX = static_cast<int>(offset % data.image.pitch / MemImgBytesPerPixel(data.image.kind, 0, 0));
    }
    BlitMemImg(target, source, x, y, transparent, blend, spans, spanX, spanY);
    return 0;
  }

  int PutPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData* data,
                  int transparent, int mode2D, int useZ, const RECT&) override {
    const MEMIMG* blend = GetBlendGraphMemImg();
    MEMIMG* zImage = useZ == 1 ? GetDrawTarget().zMemImg : nullptr;
    if (zImage) zImage->farFilled = 0;
    MEMIMG view{};
    const MEMIMG* texture = data ? PieceImage(*piece, *data, &view) : nullptr;
    MEMIMG* target = SoftwareDrawImage();
    // On a software screen the triangles are tinted by their vertex colours, which carry
    // the polygon's colour, bright colour and blend parameter (a thick line has no other).
    const int zWrite = mode2D == 1 ? 0 : GetDrawState().zWriteEnable;
    for (int i = 0; i < count; ++i) {
      DrawPolygonTriangleMemImg(target, zImage, texture, &triangles[i], transparent, blend, zWrite, 1, 1, 0);
    }
    return 0;
  }

  int PutLineList(const LineRecord* lines, int count) override {
    DrawLineListMemImg(SoftwareDrawImage(), lines, count);
    return 0;
  }

  int PutStretched(const StretchedDraw& d) override {
    MEMIMG view{};
    StretchBlitMemImg(SoftwareDrawImage(), PieceImage(*d.piece, *d.data, &view), &d.corners, d.transparent, d.blend);
    return 0;
  }

  int PutRotated(const RotatedDraw& d) override {
    MEMIMG view{};
    RotateBlitMemImg(SoftwareDrawImage(), PieceImage(*d.piece, *d.data, &view), d.x, d.y, d.angle, d.scale,
                     d.transparent, d.turn, d.blend);
    return 0;
  }

  int PutTriangle(const TriangleDraw& d) override {
    MEMIMG view{};
    const MEMIMG* texture = d.piece ? PieceImage(*d.piece, *d.data, &view) : nullptr;
    DrawTextureTriangleMemImg(SoftwareDrawImage(), texture, d.vertices, d.transparent, d.blend, d.fillColour);
    return 0;
  }

  int CopyDrawScreenToGraph(const RECT& rect, GraphRecord& graph, const Surface2D& piece,
                            SurfaceData& data) override {
    if (!data.software) return CopyDrawScreenThroughDevice(rect, graph, piece, data);
    if (GetDrawState().drawScreen == kFrontScreen) FetchFrontScreen();
    const MEMIMG* source = GetDrawTarget().targetMemImg;
    if (!source || !source->pixels) return -1;
    BltMemImg(&data.image, source, &rect, piece.storeX, piece.storeY);
    return 0;
  }

  // The screens are images already: nothing to prepare.
  int BeginSoftDraw(const Surface2D*, int, const RECT*, const RECT*, int, uint32_t*, uint32_t*) override { return 0; }
  int EndSoftDraw() override { return 0; }

  void AimAtScreen(int screen, DrawTarget& target) override { AimAtScreenImages(screen, target); }

  // The software front screen is an image of its own, not the visible surface.
  bool FrontScreenIsVisibleSurface() const override { return false; }
  bool ShowsFrontScreenDraws() const override { return true; }

 protected:
  // The shapes go straight into the target image, in the colour given.
  MEMIMG* BeginShape(const RECT&, uint32_t*) override { return SoftwareDrawImage(); }
};

// No display device: the window's presenter shows the images, scaled to the client area,
// without waiting for the vertical blank.
class WindowSoftware final : public SoftwareScreens {
 public:
  int PresentBackScreen() override {
    OutputSurfaces& out = GetOutputSurfaces();
    if (out.presenter && out.backImage.pixels) out.presenter->Present(FrameOf(out.backImage));
    GetScreenStateRecord().frontScreenStale = 1;
    return 0;
  }

  int ShowFrontScreenRect(const RECT& r) override {
    OutputSurfaces& out = GetOutputSurfaces();
    if (out.presenter && out.frontImage.pixels) {
      out.presenter->PresentRect(FrameOf(out.frontImage), r.left, r.top, r.right, r.bottom);
    }
    return 0;
  }

  int FetchFrontScreen() override {
    ScreenState& s = GetScreenStateRecord();
    if (!s.frontScreenStale) return 0;
    OutputSurfaces& out = GetOutputSurfaces();
    MEMIMG& front = out.frontImage;
    if (out.presenter && front.pixels) {
      const platform::FrameView frame = FrameOf(front);
      out.presenter->ReadBack(front.pixels, front.pitch, front.width, front.height, frame.layout);
    }
    s.frontScreenStale = 0;
    return 0;
  }
};

// With a display device the images are copied onto its surfaces to be shown.
class DeviceSoftware final : public SoftwareScreens {
 public:
  int PresentBackScreen() override {
    RECT source{0, 0, 0, 0};
    RECT dest{0, 0, 0, 0};
    if (!BackScreenPlacement(&source, &dest)) return -1;
    const int result = PresentSoftwareBackOnDevice(source, dest);
    GetScreenStateRecord().frontScreenStale = 1;
    RestoreIfLost(result);
    return 0;
  }

  int FetchFrontScreen() override {
    if (!GetScreenStateRecord().frontScreenStale) return 0;
    return FetchFrontScreenFromDevice();
  }
};

}  // namespace

DrawPath& WindowSoftwareDrawPath() {
  static WindowSoftware path;
  return path;
}

DrawPath& DeviceSoftwareDrawPath() {
  static DeviceSoftware path;
  return path;
}

}  // namespace rt
