// The display device's surfaces as screens (the DirectDraw-style back end): a draw locks the
// rectangle it touches (or copies it to a system-memory work surface first), lets the
// software raster routines draw into the locked memory and writes it back; a plain copy
// between surfaces in the same kind of memory is one BltFast. With hardware rendering the
// device's 3D side draws the graphs made of textures and, when asked, the shapes.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/system/clock.h"
#include "runtime/core/window.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_flip.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/softrender/blit_memimg.h"
#include "runtime/softrender/blit_rotate.h"
#include "runtime/softrender/blit_stretch.h"
#include "runtime/softrender/poly_triangle.h"

namespace rt {
namespace {

platform::Rect ToRect(const RECT& r) { return platform::Rect{r.left, r.top, r.right, r.bottom}; }

int ScreenImageKind16Or32() {
  return GetScreenStateRecord().path.ScreenBits() == 16 ? kMemImgKind565 : kMemImgKindXRGB;
}

class Surfaces : public DrawPath {
 public:
  int DrawGraph(int x, int y, const Surface2D& piece, SurfaceData&, int transparent) override {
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

  int DrawPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData*,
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
    const RECT box{ToPixel(minX) - 1, ToPixel(minY) - 1, ToPixel(maxX) + 1, ToPixel(maxY) + 1};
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

  int DrawLineList(const LineRecord* lines, int count) override {
    RECT box{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
             std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    for (int i = 0; i < count; ++i) {
      box.left = std::min({box.left, lines[i].x1, lines[i].x2});
      box.top = std::min({box.top, lines[i].y1, lines[i].y2});
      box.right = std::max({box.right, lines[i].x1 + 1, lines[i].x2 + 1});
      box.bottom = std::max({box.bottom, lines[i].y1 + 1, lines[i].y2 + 1});
    }
    if (BeginSoftDraw(nullptr, 0, nullptr, &box, 0, nullptr, nullptr) < 0) return -1;
    DrawLineListMemImg(GetSoftDrawState().drawImage, lines, count);
    EndSoftDraw();
    return 0;
  }

  // A line without length and a circle without radius draw nothing here.
  int DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override {
    if (x1 == x2 && y1 == y2) return 0;
    return DrawPath::DrawLine(x1, y1, x2, y2, color);
  }

  int DrawCircle(int x, int y, int radius, uint32_t color, int fillFlag) override {
    if (radius == 0) return 0;
    return DrawPath::DrawCircle(x, y, radius, color, fillFlag);
  }

  int DrawGraphStretched(const StretchedDraw& d) override {
    FinishDeviceBatch();
    const RECT& o = d.ordered;
    const int64_t w = int64_t{o.right} - o.left, h = int64_t{o.bottom} - o.top;
    if (w == 0 || h == 0 || d.sourceWidth <= 0 || d.sourceHeight <= 0) return -1;
    if (w == d.sourceWidth && h == d.sourceHeight && d.dirX == 1 && d.dirY == 1) {
      // A named piece is drawn once, unscaled, at the corner it was asked for.
      if (d.pieceHandle != -1) return DrawPiece(o.left, o.top, d.pieceHandle, d.transparent);
      return G_DD_DrawGraphF(o.left, o.top, d.graph, d.transparent, 1);
    }
    const int64_t stepX = (w << 16) / d.sourceWidth, stepY = (h << 16) / d.sourceHeight;
    if (stepX == 0 || stepY == 0) return -1;
    RECT dest = o;
    ClipRectImpl(&dest, &GetDrawState().drawArea);
    const int64_t cw = int64_t{dest.right} - dest.left, ch = int64_t{dest.bottom} - dest.top;
    if (cw == 0 || ch == 0) return -1;
    int64_t left = dest.left > o.left ? ((int64_t{dest.left} - o.left) << 16) / stepX : 0;
    int64_t top = dest.top > o.top ? ((int64_t{dest.top} - o.top) << 16) / stepY : 0;
    int64_t right = left + ((cw << 16) + stepX - 1) / stepX;
    int64_t bottom = top + ((ch << 16) + stepY - 1) / stepY;
    const int64_t srcW = d.sourceWidth, srcH = d.sourceHeight;
    if (d.dirX == -1) std::tie(left, right) = std::pair<int64_t, int64_t>(srcW - right, srcW - left);
    if (d.dirY == -1) std::tie(top, bottom) = std::pair<int64_t, int64_t>(srcH - bottom, srcH - top);
    // The rounded-up extent may reach one column or row past the piece; the blit never reads it.
    const RECT source{Clamp32(std::clamp<int64_t>(left, 0, srcW)), Clamp32(std::clamp<int64_t>(top, 0, srcH)),
                      Clamp32(std::clamp<int64_t>(right, 0, srcW)), Clamp32(std::clamp<int64_t>(bottom, 0, srcH))};
    if (BeginSoftDraw(d.piece, 0, &source, &dest, 0, nullptr, nullptr) < 0) return -1;
    const SoftDrawState& prepared = GetSoftDrawState();
    StretchBlitMemImg(prepared.drawImage, prepared.drawSourceImage, &d.corners, d.transparent, d.blend);
    EndSoftDraw();
    return 0;
  }

  int DrawGraphRotated(const RotatedDraw& d) override {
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

  int DrawGraphTriangle(const TriangleDraw& d) override {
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
      if (out.tempPrimarySurface) {
        CopyWindowToTempPrimary();
        StartTempPrimaryTimer();
      }
    } else {
      target.targetSurface = out.backSurface;
    }
  }

  void LeaveFrontScreen() override {
    if (!GetOutputSurfaces().tempPrimarySurface) return;
    KillTempPrimaryTimer();
    PresentTempPrimary();
  }

  // Hardware rendering flips a full screen's chain; the software renderer, and anything on
  // the front screen or in a window, presents the back surface.
  int FlipScreen() override {
    ScreenState& s = GetScreenStateRecord();
    const OutputSurfaces& out = GetOutputSurfaces();
    platform::DisplayDevice* device = s.path.Device();
    if (s.path.SoftwareRendering() || !device || s.gdiDisplay || GetWindowModeFlag() || !out.primarySurface ||
        device->GetAttachedBackBuffer(out.primarySurface) != out.backSurface) {
      return G_DD_FlipScreen();
    }
    DrawScreenLogIfShown();
    if (GetDrawState().drawScreen == kFrontScreen && s.waitVSync) {
      ++s.flipCount;
      return WaitVSyncImpl(1);
    }
    G_D3D_FlushCurrentVertexBuffer();
    G_D3D_EndScene();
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
    G_D3D_FlushCurrentVertexBuffer();
    G_D3D_EndScene();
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
  void FinishDeviceBatch() const {
    G_D3D_FlushCurrentVertexBuffer();
    EndDeviceScene();
  }
};

int Surfaces::BeginSoftDraw(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                            int colourOnly, uint32_t* colour1, uint32_t* colour2) {
  // What the 3D device has batched lies under this draw: it goes to the target first.
  G_D3D_FlushCurrentVertexBuffer();
  SoftDrawState& sd = GetSoftDrawState();
  sd = SoftDrawState{};
  const ScreenState& screen = GetScreenStateRecord();
  const DrawState& state = GetDrawState();
  const DrawTarget& target = GetDrawTarget();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DisplayDevice* device = screen.path.Device();
  // Only the device's surfaces and the images drawn with them are prepared here.
  if (!destRect || !device) return -1;
  const SurfaceData* sourceData = source ? GetSurfaceData(source->surfaceData) : nullptr;
  const bool blending = !(state.blendMode == 0 || (state.blendMode == 1 && state.blendParam == 255)) ||
                        (sourceData && sourceData->create.alphaChannel) || state.blendGraph != -1;
  const bool targetVideo = state.targetInVideoMemory != 0;
  const RECT& front = state.frontClientRect;
  const int moveX = front.left + target.offsetX;
  const int moveY = front.top + target.offsetY;

  if (allowDirect && sourceData && sourceRect && !blending && state.brightColor == 0xFFFFFF && !sourceData->software &&
      sourceData->surface && target.targetSurface && device->Describe(sourceData->surface).videoMemory == targetVideo) {
    sd.directBltFast = 1;
    sd.bltSourceSurface = sourceData->surface;
    sd.bltSourceRect = RECT{sourceRect->left + source->storeX, sourceRect->top + source->storeY,
                            sourceRect->right + source->storeX, sourceRect->bottom + source->storeY};
    sd.lockedSurface = target.targetSurface;
    sd.lockedRect = RECT{destRect->left + moveX, destRect->top + moveY, destRect->right + moveX,
                         destRect->bottom + moveY};
    return 0;
  }

  sd.convertTarget = out.screenFormatKind == kScreenFormat555 || out.screenFormatKind == kScreenFormatOther;
  sd.drawRect = *destRect;
  ClipRectImpl(&sd.drawRect, &state.drawArea);
  if (sd.drawRect.left >= sd.drawRect.right || sd.drawRect.top >= sd.drawRect.bottom) return -1;
  const int kind = ScreenImageKind16Or32();

  if (target.targetMemImg && target.targetMemImg->pixels) {
    sd.drawImage = target.targetMemImg;
  } else if (target.targetSurface) {
    sd.workRect = RECT{sd.drawRect.left + moveX, sd.drawRect.top + moveY, sd.drawRect.right + moveX,
                       sd.drawRect.bottom + moveY};
    const int width = sd.workRect.right - sd.workRect.left;
    const int height = sd.workRect.bottom - sd.workRect.top;
    sd.targetViaWork = (targetVideo && blending) || (sd.convertTarget && (blending || !colourOnly));
    platform::LockedPixels locked;
    if (sd.targetViaWork) {
      if (CopySurfaceRect(out.workSurface, target.targetSurface, 0, 0, &sd.workRect, -1) != 0) return -1;
      const platform::Rect area{0, 0, width, height};
      if (device->Lock(out.workSurface, &area, &locked) != 0) return -1;
      sd.lockedSurface = out.workSurface;
      sd.workSurface = target.targetSurface;
      sd.lockedRect = RECT{0, 0, width, height};
      if (sd.convertTarget) {
        const ColorFormat* standard = GetStandardColorFormat(kind, 0, 0);
        const RECT all{0, 0, width, height};
        ConvertColorFormatBlt(locked.pixels, locked.pitch, standard, locked.pixels, locked.pitch,
                              &out.screenColorFormat, nullptr, 0, nullptr, 0, 0, &all, ConvertBltOptions{});
        for (uint32_t* c : {colour1, colour2}) {
          if (!c) continue;
          int r = 0, g = 0, b = 0;
          GetColorComponents(*c, &r, &g, &b);
          *c = GetColorFormatPixel(standard, r, g, b, 255);
        }
      }
    } else {
      const platform::Rect area = ToRect(sd.workRect);
      if (device->Lock(target.targetSurface, &area, &locked) != 0) return -1;
      sd.lockedSurface = target.targetSurface;
      sd.lockedRect = sd.workRect;
    }
    sd.targetLocked = 1;
    // The image's (0, 0) is the target's: the locked rectangle starts at the draw rectangle.
    const int bytes = locked.format.bits / 8;
    sd.workImage = MEMIMG{};
    sd.workImage.pixels = locked.pixels - static_cast<ptrdiff_t>(sd.drawRect.left) * bytes -
                          static_cast<ptrdiff_t>(sd.drawRect.top) * locked.pitch;
    InitMemImg(&sd.workImage, std::max(state.targetWidth, sd.drawRect.right),
               std::max(state.targetHeight, sd.drawRect.bottom), locked.pitch, 0, kind, 0, 0, 0);
    sd.drawImage = &sd.workImage;
  } else {
    return -1;
  }

  if (!sourceData) return 0;
  if (sourceData->software) {
    sd.drawSourceImage = PieceImage(*source, *sourceData, &sd.sourceImage);
    return 0;
  }
  if (!sourceRect || !sourceData->surface) {
    EndSoftDraw();
    return -1;
  }
  const RECT onStore{sourceRect->left + source->storeX, sourceRect->top + source->storeY,
                     sourceRect->right + source->storeX, sourceRect->bottom + source->storeY};
  sd.sourceViaWork = device->Describe(sourceData->surface).videoMemory || sd.convertTarget;
  platform::LockedPixels locked;
  const int width = onStore.right - onStore.left;
  const int height = onStore.bottom - onStore.top;
  if (sd.sourceViaWork) {
    const platform::Rect area{0, 0, width, height};
    if (CopySurfaceRect(out.workSurface2, sourceData->surface, 0, 0, &onStore, -1) != 0 ||
        device->Lock(out.workSurface2, &area, &locked) != 0) {
      EndSoftDraw();
      return -1;
    }
    sd.sourceLockedSurface = out.workSurface2;
    if (sd.convertTarget) {
      const RECT all{0, 0, width, height};
      ConvertColorFormatBlt(locked.pixels, locked.pitch, GetStandardColorFormat(kind, 0, 0), locked.pixels,
                            locked.pitch, &out.screenColorFormat, nullptr, 0, nullptr, 0, 0, &all, ConvertBltOptions{});
    }
  } else {
    const platform::Rect area = ToRect(onStore);
    if (device->Lock(sourceData->surface, &area, &locked) != 0) {
      EndSoftDraw();
      return -1;
    }
    sd.sourceLockedSurface = sourceData->surface;
  }
  sd.sourceLocked = 1;
  const int bytes = locked.format.bits / 8;
  sd.sourceImage = MEMIMG{};
  sd.sourceImage.pixels = locked.pixels - static_cast<ptrdiff_t>(sourceRect->left) * bytes -
                          static_cast<ptrdiff_t>(sourceRect->top) * locked.pitch;
  const uint32_t key = sourceData->keyColor;
  InitMemImg(&sd.sourceImage, source->width, source->height, locked.pitch,
             GetColorFormatPixel(GetStandardColorFormat(kind, 0, 0), (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF,
                                 255),
             kind, 0, 0, 0);
  sd.drawSourceImage = &sd.sourceImage;
  return 0;
}

int Surfaces::EndSoftDraw() {
  SoftDrawState& sd = GetSoftDrawState();
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  OutputSurfaces& out = GetOutputSurfaces();
  if (device) {
    if (sd.targetViaWork && sd.convertTarget && sd.workImage.pixels) {
      const int kind = ScreenImageKind16Or32();
      const int bytes = GetStandardColorFormat(kind, 0, 0)->pixelByte;
      uint8_t* start = sd.workImage.pixels + static_cast<ptrdiff_t>(sd.drawRect.left) * bytes +
                       static_cast<ptrdiff_t>(sd.drawRect.top) * sd.workImage.pitch;
      const RECT all{0, 0, sd.lockedRect.right, sd.lockedRect.bottom};
      ConvertColorFormatBlt(start, sd.workImage.pitch, &out.screenColorFormat, start, sd.workImage.pitch,
                            GetStandardColorFormat(kind, 0, 0), nullptr, 0, nullptr, 0, 0, &all, ConvertBltOptions{});
    }
    if (sd.targetLocked) device->Unlock(sd.lockedSurface);
    if (sd.sourceLocked) device->Unlock(sd.sourceLockedSurface);
    if (sd.targetViaWork) {
      const RECT back{0, 0, sd.workRect.right - sd.workRect.left, sd.workRect.bottom - sd.workRect.top};
      CopySurfaceRect(sd.workSurface, out.workSurface, sd.workRect.left, sd.workRect.top, &back, -1);
    }
  }
  sd = SoftDrawState{};
  return 0;
}

// The device with its 3D side: it takes the shapes (and polygons without a texture) while
// graphs are made of textures and the target is a device surface; a target kept in memory
// is drawn on in software.
class Device final : public Surfaces {
 public:
  int DrawPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData* data,
                  int transparent, int mode2D, int useZ, const RECT& changed) override {
    if (piece || !ShapesOnDevice()) {
      return Surfaces::DrawPolygon(triangles, count, piece, data, transparent, mode2D, useZ, changed);
    }
    return D3DDrawOnTarget(changed, [&] { return G_D3D_DrawPolygon(triangles, count, nullptr, transparent, 0, 0); });
  }
  int DrawPixel(int x, int y, uint32_t color) override {
    return OnDeviceOr(D3DShape::kPixel, x, y, x, y, color, [&] { return Surfaces::DrawPixel(x, y, color); });
  }
  int DrawFillBox(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kFillBox, x1, y1, x2, y2, color,
                      [&] { return Surfaces::DrawFillBox(x1, y1, x2, y2, color); });
  }
  int DrawLine(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kLine, x1, y1, x2, y2, color,
                      [&] { return Surfaces::DrawLine(x1, y1, x2, y2, color); });
  }
  int DrawLineBox(int x1, int y1, int x2, int y2, uint32_t color) override {
    return OnDeviceOr(D3DShape::kLineBox, x1, y1, x2, y2, color,
                      [&] { return Surfaces::DrawLineBox(x1, y1, x2, y2, color); });
  }
  int DrawCircle(int x, int y, int radius, uint32_t color, int fillFlag) override {
    if (!ShapesOnDevice()) return Surfaces::DrawCircle(x, y, radius, color, fillFlag);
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

int CopyDrawScreenThroughDevice(const RECT& rect, GraphRecord& graph, const Surface2D& piece, SurfaceData& data) {
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  if (!device) return -1;
  CurrentDrawPath().EndDeviceScene();
  G_D3D_FlushCurrentVertexBuffer();
  const DrawState& state = GetDrawState();
  const DrawTarget& target = GetDrawTarget();
  const OutputSurfaces& out = GetOutputSurfaces();
  const RECT& front = state.frontClientRect;
  const RECT onSurface{rect.left + front.left + target.offsetX, rect.top + front.top + target.offsetY,
                       rect.right + front.left + target.offsetX, rect.bottom + front.top + target.offsetY};
  const platform::Rect graphArea{piece.storeX, piece.storeY, piece.storeX + graph.width, piece.storeY + graph.height};
  if (target.targetSurface && !data.software) {
    const platform::Rect from = ToRect(onSurface);
    if (device->Blt(data.surface, &graphArea, target.targetSurface, &from) != 0) return -1;
    FillSpareBits(data.surface, graphArea);
    return 0;
  }
  if (!target.targetSurface && data.software) {
    const MEMIMG* source = target.targetMemImg;
    if (!source || !source->pixels) return -1;
    BltMemImg(&data.image, source, &rect, piece.storeX, piece.storeY);
    return 0;
  }
  if (!target.targetSurface) {
    const MEMIMG* source = target.targetMemImg;
    if (!source || !source->pixels) return -1;
    platform::LockedPixels locked;
    if (device->Lock(data.surface, &graphArea, &locked) != 0) return -1;
    ConvertColorFormatBlt(locked.pixels, locked.pitch, &out.screenColorFormat, source->pixels, source->pitch,
                          source->format, nullptr, 0, nullptr, 0, 0, &rect, ConvertBltOptions{});
    device->Unlock(data.surface);
    FillSpareBits(data.surface, graphArea);
    return 0;
  }
  // A device screen into a software graph: through the work surface.
  if (CopySurfaceRect(out.workSurface, target.targetSurface, 0, 0, &onSurface, -1) != 0) return -1;
  platform::LockedPixels locked;
  if (device->Lock(out.workSurface, nullptr, &locked) != 0) return -1;
  GraphImage work = ScreenFormatImage(locked);
  const RECT whole{0, 0, graph.width, graph.height};
  ConvertColorFormatBlt(data.image.pixels + static_cast<ptrdiff_t>(piece.storeY) * data.image.pitch +
                            static_cast<ptrdiff_t>(piece.storeX) * data.image.format->pixelByte,
                        data.image.pitch, data.image.format, work.pixels, work.pitch, &work.format, nullptr, 0,
                        nullptr, 0, 0, &whole, ConvertBltOptions{});
  device->Unlock(out.workSurface);
  MarkMemImgChanged(&data.image);
  return 0;
}

DrawPath& SurfaceDrawPath() {
  static Surfaces path;
  return path;
}

DrawPath& DeviceDrawPath() {
  static Device path;
  return path;
}

}  // namespace rt
