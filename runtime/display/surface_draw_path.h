// The paths on the display device's surfaces (the DirectDraw-style back end): a draw locks
// the rectangle it touches (or copies it to a system-memory work surface first), lets the
// software raster routines draw into the locked memory and writes it back; a plain copy
// between surfaces in the same kind of memory is one BltFast. The device path, which draws
// with the device's 3D side, is this path with the 3D side's overrides
// (direct3d_draw_path.cpp).
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/system/clock.h"
#include "runtime/core/window.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/screen_present.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/softrender/blit_memimg.h"
#include "runtime/softrender/blit_rotate.h"
#include "runtime/softrender/blit_stretch.h"
#include "runtime/softrender/poly_triangle.h"

namespace rt {

class SurfacesDrawPath : public DrawPath {
 public:
  int PutPiece(int x, int y, const Surface2D& piece, SurfaceData&, int transparent) override {
    const MEMIMG* blend = GetBlendGraphMemImg();
    RECT dest{x, y, ToPixel(static_cast<double>(x) + piece.width), ToPixel(static_cast<double>(y) + piece.height)};
    ClipRectImpl(&dest, &GetDrawState().drawArea);
    if (dest.left >= dest.right || dest.top >= dest.bottom) return 0;
    const RECT source{dest.left - x, dest.top - y, dest.right - x, dest.bottom - y};
    if (BeginSoftDraw(&piece, 1, &source, &dest, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& sd = GetSoftDrawState();
    if (sd.directBltFast) {
      const platform::Rect r = ToRect(sd.bltSourceRect);
      GetScreenStateRecord().path.Device()->BltFast(sd.lockedSurface, sd.lockedRect.left, sd.lockedRect.top,
                                                    sd.bltSourceSurface, &r, transparent != 0);
      EndSoftDraw();
      return 0;
    }
    BlitMemImg(sd.drawImage, sd.drawSourceImage, x, y, transparent, blend);
    EndSoftDraw();
    return 0;
  }

  int PutPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData*,
                  int transparent, int mode2D, int, const RECT&) override {
    const MEMIMG* blend = GetBlendGraphMemImg();
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (int i = 0; i < count; ++i) {
      for (const PolygonVertex& v : triangles[i].v) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      }
    }
    const RECT box{Clamp32(int64_t{ToPixel(minX)} - 1), Clamp32(int64_t{ToPixel(minY)} - 1),
                   Clamp32(int64_t{ToPixel(maxX)} + 1), Clamp32(int64_t{ToPixel(maxY)} + 1)};
    const RECT whole{0, 0, piece ? piece->width : 0, piece ? piece->height : 0};
    if (BeginSoftDraw(piece, 0, piece ? &whole : nullptr, &box, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& prepared = GetSoftDrawState();
    const int zWrite = mode2D == 1 ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      DrawPolygonTriangleMemImg(prepared.drawImage, nullptr, prepared.drawSourceImage, &triangles[i], transparent,
                                blend, zWrite, zWrite, 0, 1);
    }
    EndSoftDraw();
    return 0;
  }

  int PutLineList(const LineRecord* lines, int count) override {
    RECT box{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (int i = 0; i < count; ++i) {
      const RECT one = LineBox(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
      box.left = std::min(box.left, one.left);
      box.top = std::min(box.top, one.top);
      box.right = std::max(box.right, one.right);
      box.bottom = std::max(box.bottom, one.bottom);
    }
    if (BeginSoftDraw(nullptr, 0, nullptr, &box, 0, nullptr, nullptr) < 0) return -1;
    DrawLineListMemImg(GetSoftDrawState().drawImage, lines, count);
    EndSoftDraw();
    return 0;
  }

  // A line without length and a circle without radius draw nothing here.
  int PutLine(int x1, int y1, int x2, int y2, uint32_t color) override {
    if (x1 == x2 && y1 == y2) return 0;
    return DrawPath::PutLine(x1, y1, x2, y2, color);
  }

  int PutCircle(int x, int y, int radius, uint32_t color, int fillFlag) override {
    if (radius == 0) return 0;
    return DrawPath::PutCircle(x, y, radius, color, fillFlag);
  }

  int PutStretched(const StretchedDraw& d) override {
    FinishDeviceBatch();
    const RECT& o = d.ordered;
    const int64_t w = int64_t{o.right} - o.left, h = int64_t{o.bottom} - o.top;
    if (w == 0 || h == 0 || d.sourceWidth <= 0 || d.sourceHeight <= 0) return -1;
    if (w == d.sourceWidth && h == d.sourceHeight && d.dirX == 1 && d.dirY == 1) {
      // A named piece (or the graph's first) is drawn once, unscaled, at the corner it was
      // asked for.
      int handle = d.pieceHandle;
      if (handle == -1 && d.graph != nullptr && d.graph->surfaceCount > 0) {
        handle = static_cast<int>(d.graph->surfaceHandles[0]);
      }
      return PutPieceByHandle(o.left, o.top, handle, d.transparent);
    }
    RECT dest = o;
    ClipRectImpl(&dest, &GetDrawState().drawArea);
    // The prepared copy of the piece holds every pixel the blit reads for the clipped
    // rectangle, and no more.
    const RECT source = StretchBlitSourceRect(d.piece->width, d.piece->height, d.corners, dest);
    if (source.left >= source.right || source.top >= source.bottom) return -1;
    if (BeginSoftDraw(d.piece, 0, &source, &dest, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& prepared = GetSoftDrawState();
    StretchBlitMemImg(prepared.drawImage, prepared.drawSourceImage, &d.corners, d.transparent, d.blend);
    EndSoftDraw();
    return 0;
  }

  int PutRotated(const RotatedDraw& d) override {
    FinishDeviceBatch();
    // The rectangle the blit itself may write, margins included, so that the prepared copy
    // holds every pixel it changes.
    RECT covered{0, 0, 0, 0};
    if (!RotateBlitBounds(d.graph->width, d.graph->height, d.x, d.y, d.angle, d.scale, &covered)) {
      covered = RECT{d.x, d.y, d.x, d.y};
    }
    ClipRectImpl(&covered, &GetDrawState().drawArea);
    const RECT source{0, 0, d.piece->width, d.piece->height};
    if (BeginSoftDraw(d.piece, 0, &source, &covered, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& prepared = GetSoftDrawState();
    RotateBlitMemImg(prepared.drawImage, prepared.drawSourceImage, d.x, d.y, d.angle, d.scale, d.transparent, d.turn,
                     d.blend);
    EndSoftDraw();
    return 0;
  }

  int PutTriangle(const TriangleDraw& d) override {
    FinishDeviceBatch();
    // Both ends of each span are drawn, so the box reaches one column past the largest x;
    // the bottom vertex's row is not drawn. Texels are read up to the largest u and v.
    int64_t minX = 1000000, minY = 1000000, maxX = -1000000, maxY = -1000000;
    int64_t minU = 1000000, minV = 1000000, maxU = -1000000, maxV = -1000000;
    for (const TexVertex& v : d.vertices->v) {
      minX = std::min<int64_t>(minX, v.x), maxX = std::max<int64_t>(maxX, v.x);
      minY = std::min<int64_t>(minY, v.y), maxY = std::max<int64_t>(maxY, v.y);
      minU = std::min<int64_t>(minU, v.u), maxU = std::max<int64_t>(maxU, v.u);
      minV = std::min<int64_t>(minV, v.v), maxV = std::max<int64_t>(maxV, v.v);
    }
    const RECT destBox{Clamp32(minX), Clamp32(minY), Clamp32(maxX + 1), Clamp32(maxY)};
    RECT sourceBox{Clamp32(minU), Clamp32(minV), Clamp32(maxU + 1), Clamp32(maxV + 1)};
    if (d.piece) {
      const RECT whole{0, 0, d.piece->width, d.piece->height};
      ClipRectImpl(&sourceBox, &whole);
    }
    if (BeginSoftDraw(d.piece, 0, &sourceBox, &destBox, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& prepared = GetSoftDrawState();
    DrawTextureTriangleMemImg(prepared.drawImage, d.piece ? prepared.drawSourceImage : nullptr, d.vertices,
                              d.transparent, d.blend, d.fillColour);
    EndSoftDraw();
    return 0;
  }

  int CopyDrawScreenToGraph(const RECT& rect, GraphRecord& graph, const Surface2D& piece,
                            SurfaceData& data) override {
    return CopyDrawScreenThroughDevice(rect, graph, piece, data);
  }

  int BeginSoftDraw(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                    int colourOnly, uint32_t* colour1, uint32_t* colour2) override;
  int EndSoftDraw() override;

  void AimAtScreen(int screen, DrawTarget& target) override {
    const OutputSurfaces& out = GetOutputSurfaces();
    if (screen == kFrontScreen) {
      target.targetSurface = out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface;
    } else {
      target.targetSurface = out.backSurface;
    }
  }

  // Hardware rendering flips a full screen's chain; the software renderer, and anything on
  // the front screen or in a window, presents the back surface.
  int FlipDeviceChain() override {
    ScreenState& s = GetScreenStateRecord();
    const OutputSurfaces& out = GetOutputSurfaces();
    platform::DisplayDevice* device = s.path.Device();
    if (s.path.SoftwareRendering() || !device || s.gdiDisplay || GetWindowModeFlag() || !out.primarySurface ||
        device->GetAttachedBackBuffer(out.primarySurface) != out.backSurface) {
      return kChainNotFlipped;
    }
    DrawScreenLogIfShown();
    if (GetDrawState().drawScreen == kFrontScreen && s.waitVSync) {
      ++s.flipCount;
      return WaitVSyncImpl(1);
    }
    SendDeviceBatch();
    EndScene3D();
    const int result = device->Flip(out.primarySurface, s.waitVSync != 0);
    if (s.waitVSync) platform::GetClock().Sleep(1);
    ++s.flipCount;
    RestoreIfLost(result);
    return 0;
  }

  // The back surface onto the window's part of the primary, scaled to it.
  int PresentBackScreen() override {
    RECT source{0, 0, 0, 0};
    RECT dest{0, 0, 0, 0};
    if (!BackScreenPlacement(&source, &dest)) return -1;
    const ScreenState& s = GetScreenStateRecord();
    const OutputSurfaces& out = GetOutputSurfaces();
    SendDeviceBatch();
    EndScene3D();
    if (s.waitVSync) WaitVSyncSpaced();
    const platform::Rect d = ToRect(dest);
    const platform::Rect r = ToRect(source);
    int result;
    if (GetWindowModeFlag() || s.gdiDisplay) {
      result = s.path.Device()->Blt(out.primarySurface, &d, out.backSurface, &r);
    } else {
      result = s.path.Device()->BltFast(out.primarySurface, 0, 0, out.backSurface, &r, false);
    }
    RestoreIfLost(result);
    return 0;
  }

 protected:
  // The shapes are drawn through a work image prepared over the box they touch; the colour
  // is converted with the target when it must be.
  MEMIMG* BeginShape(const RECT& box, uint32_t* color) override {
    if (BeginSoftDraw(nullptr, 0, nullptr, &box, 1, color, nullptr) < 0) return nullptr;
    return GetSoftDrawState().drawImage;
  }
  void EndShape() override { EndSoftDraw(); }

 private:
  static int ScreenImageKind16Or32() {
    return GetScreenStateRecord().path.ScreenBits() == 16 ? kMemImgKind565 : kMemImgKindXRGB;
  }
  void FinishDeviceBatch() {
    SendDeviceBatch();
    EndDeviceScene();
  }
};

}  // namespace rt
