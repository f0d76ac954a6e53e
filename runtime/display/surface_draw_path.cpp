// The display device's surfaces as screens: the parts of the surfaces path (surface_draw_path.h)
// too long to be read inline, and the copy of a device screen into a graph.
#include "runtime/display/surface_draw_path.h"

#include "runtime/display/screen_format.h"

namespace rt {
namespace {

// Whether a rectangle of the given size fits a work surface copied to at (0, 0): a larger
// one would be cut there, and a draw would read or write past what the copy holds.
bool FitsWorkSurface(platform::DisplayDevice* device, platform::DeviceSurface* work, int width, int height) {
  // Only size is compared, because copies always land at the work surface's (0, 0). Example: a
  // 300x200 rectangle fits a 640x480 work surface, and an 800x200 one does not.
  const platform::SurfaceInfo info = device->Describe(work);
  return width <= info.width && height <= info.height;
}

}  // namespace

// Fills SoftDrawState so that the caller either draws from drawSourceImage into drawImage, or
// performs one BltFast itself when directBltFast is set. After any successful call the caller must
// call EndSoftDraw, which converts back, unlocks, copies back and restores drawArea. Failures once
// drawArea is narrowed call EndSoftDraw here before returning -1.
int SurfacesDrawPath::BeginSoftDraw(const Surface2D* source, int allowDirect, const RECT* sourceRect,
                                    const RECT* destRect, int colourOnly, uint32_t* colour1, uint32_t* colour2) {
  // What the 3D device has batched lies under this draw: it goes to the target first.
  SendDeviceBatch();
  SoftDrawState& sd = GetSoftDrawState();
  // The reset comes first so no field from an earlier draw survives, and a later EndSoftDraw
  // undoes only what this call sets.
  sd = SoftDrawState{};
  const ScreenState& screen = GetScreenStateRecord();
  const DrawState& state = GetDrawState();
  const DrawTarget& target = GetDrawTarget();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DisplayDevice* device = screen.path.Device();
  // Only the device's surfaces and the images drawn with them are prepared here.
  if (!destRect || !device) return -1;
  const SurfaceData* sourceData = source ? GetSurfaceData(source->surfaceData) : nullptr;
  // Mode 0, and mode 1 with parameter 255, count as no blending. Example: mode 1 with parameter
  // 128 blends. A source with an alpha channel or an active blend graph also blends.
  const bool blending = !(state.blendMode == 0 || (state.blendMode == 1 && state.blendParam == 255)) ||
                        (sourceData && sourceData->create.alphaChannel) || state.blendGraph != -1;
  const bool targetVideo = state.targetInVideoMemory != 0;
  const RECT& front = state.frontClientRect;
  // Offsets from draw coordinates to the target surface. Example: front.left 8 and offsetX 0 put
  // draw x 10 at surface x 18.
  const int moveX = front.left + target.offsetX;
  const int moveY = front.top + target.offsetY;

  // The direct path locks nothing and does not clip destRect, so the caller must pass a clipped
  // rectangle. lockedSurface and lockedRect then name only the BltFast destination.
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

  // Screens in 555 or another format are converted to the standard 16- or 32-bit layout for
  // drawing, and EndSoftDraw converts them back.
  sd.convertTarget = out.screenFormatKind == kScreenFormat555 || out.screenFormatKind == kScreenFormatOther;
  sd.drawRect = *destRect;
  ClipRectImpl(&sd.drawRect, &state.drawArea);
  // A rectangle left empty by the draw area fails with -1, so callers that treat an empty draw as
  // success must test for it beforehand.
  if (sd.drawRect.left >= sd.drawRect.right || sd.drawRect.top >= sd.drawRect.bottom) return -1;
  const int kind = ScreenImageKind16Or32();

  // A target with its own memory image is drawn on directly, with no lock and no copy.
  if (target.targetMemImg && target.targetMemImg->pixels) {
    sd.drawImage = target.targetMemImg;
  } else if (target.targetSurface) {
    sd.workRect = RECT{sd.drawRect.left + moveX, sd.drawRect.top + moveY, sd.drawRect.right + moveX,
                       sd.drawRect.bottom + moveY};
    const int width = sd.workRect.right - sd.workRect.left;
    const int height = sd.workRect.bottom - sd.workRect.top;
    // The work surface is used for blending on a video-memory target. It is also used when the
    // screen needs conversion and the draw either blends or is more than a colour fill.
    sd.targetViaWork = (targetVideo && blending) || (sd.convertTarget && (blending || !colourOnly));
    // A rectangle larger than the work surface is drawn on in place, where no conversion is
    // needed; else it cannot be drawn.
    if (sd.targetViaWork && !FitsWorkSurface(device, out.workSurface, width, height)) {
      // Conversion happens only on the work copy, so an oversized rectangle on a converted screen
      // cannot be drawn.
      if (sd.convertTarget) return -1;
      sd.targetViaWork = 0;
    }
    platform::LockedPixels locked;
    if (sd.targetViaWork) {
      // sd.workSurface records the target, which is where the copy goes back to, while
      // lockedSurface is the work surface whose (0, 0) holds workRect's corner.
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
        // Shape colours are rebuilt in the standard format so they match the converted pixels they
        // are drawn among.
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
    // The pointer is moved back by drawRect's corner so target coordinates index the image.
    // Example: left 50, top 20, 4 bytes and pitch 2560 step back 200 + 51200 bytes, which puts
    // (50, 20) on the first locked pixel. The size reaches at least drawRect's right and bottom.
    sd.workImage.pixels = locked.pixels - static_cast<ptrdiff_t>(sd.drawRect.left) * bytes -
                          static_cast<ptrdiff_t>(sd.drawRect.top) * locked.pitch;
    InitMemImg(&sd.workImage, std::max(state.targetWidth, sd.drawRect.right),
               std::max(state.targetHeight, sd.drawRect.bottom), locked.pitch, 0, kind, 0, 0, 0);
    sd.drawImage = &sd.workImage;
  } else {
    return -1;
  }
  // Nothing outside the prepared rectangle can be drawn on while the draw runs.
  sd.savedDrawArea = state.drawArea;
  sd.drawAreaNarrowed = 1;
  // The raster routines clip to drawArea, and narrowing it keeps their writes inside the locked
  // memory.
  GetDrawState().drawArea = sd.drawRect;

  // Shapes, lines and untextured triangles need only the target.
  if (!sourceData) return 0;
  if (sourceData->software) {
    sd.drawSourceImage = PieceImage(*source, *sourceData, &sd.sourceImage);
    return 0;
  }
  // The target may now be locked, so each failure from here goes through EndSoftDraw.
  if (!sourceRect || !sourceData->surface) {
    EndSoftDraw();
    return -1;
  }
  const RECT onStore{sourceRect->left + source->storeX, sourceRect->top + source->storeY,
                     sourceRect->right + source->storeX, sourceRect->bottom + source->storeY};
  // A source in video memory, or any source while the screen is converted, is read from a copy in
  // the second work surface.
  sd.sourceViaWork = device->Describe(sourceData->surface).videoMemory || sd.convertTarget;
  platform::LockedPixels locked;
  const int width = onStore.right - onStore.left;
  const int height = onStore.bottom - onStore.top;
  // A source larger than the work surface is read in place, where no conversion is needed.
  if (sd.sourceViaWork && !FitsWorkSurface(device, out.workSurface2, width, height)) {
    if (sd.convertTarget) {
      EndSoftDraw();
      return -1;
    }
    sd.sourceViaWork = 0;
  }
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
  // The offset uses sourceRect, not onStore, so that piece coordinates index the image. Example:
  // with sourceRect.left 16, piece x 16 reads the first locked pixel.
  sd.sourceImage.pixels = locked.pixels - static_cast<ptrdiff_t>(sourceRect->left) * bytes -
                          static_cast<ptrdiff_t>(sourceRect->top) * locked.pitch;
  const uint32_t key = sourceData->keyColor;
  // The 0xRRGGBB key colour is rebuilt as a pixel of the standard format and becomes the image's
  // transparent key.
  InitMemImg(&sd.sourceImage, source->width, source->height, locked.pitch,
             GetColorFormatPixel(GetStandardColorFormat(kind, 0, 0), (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF,
                                 255),
             kind, 0, 0, 0);
  sd.drawSourceImage = &sd.sourceImage;
  return 0;
}

// Each step is gated by its own flag, so only what BeginSoftDraw reached is undone. The conversion
// back happens while still locked, both locks are released before the work copy goes back to the
// target, and drawArea is restored last.
int SurfacesDrawPath::EndSoftDraw() {
  SoftDrawState& sd = GetSoftDrawState();
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  OutputSurfaces& out = GetOutputSurfaces();
  if (device) {
    if (sd.targetViaWork && sd.convertTarget && sd.workImage.pixels) {
      const int kind = ScreenImageKind16Or32();
      const int bytes = GetStandardColorFormat(kind, 0, 0)->pixelByte;
      // Adding drawRect's corner back undoes the rebasing made in BeginSoftDraw, so start is the
      // locked memory's first pixel.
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
      // The whole work rectangle returns to workRect's corner on the target surface that
      // BeginSoftDraw recorded in sd.workSurface.
      CopySurfaceRect(sd.workSurface, out.workSurface, sd.workRect.left, sd.workRect.top, &back, -1);
    }
  }
  if (sd.drawAreaNarrowed) GetDrawState().drawArea = sd.savedDrawArea;
  sd = SoftDrawState{};
  return 0;
}



// Chooses by where the screen and the graph live. A device screen into a device graph is one Blt.
// A memory screen into a memory graph is one memory blit. A memory screen into a device graph is
// converted into the locked graph surface. A device screen into a memory graph goes through the
// work surface. The device scene is ended and its batch sent first so the screen holds everything
// drawn so far.
int CopyDrawScreenThroughDevice(const RECT& rect, GraphRecord& graph, const Surface2D& piece, SurfaceData& data) {
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  if (!device) return -1;
  DrawPath& path = CurrentDrawPath();
  path.EndDeviceScene();
  path.SendDeviceBatch();
  const DrawState& state = GetDrawState();
  const DrawTarget& target = GetDrawTarget();
  const OutputSurfaces& out = GetOutputSurfaces();
  const RECT& front = state.frontClientRect;
  // The same translation BeginSoftDraw uses: the front client rectangle plus the target offset.
  const RECT onSurface{rect.left + front.left + target.offsetX, rect.top + front.top + target.offsetY,
                       rect.right + front.left + target.offsetX, rect.bottom + front.top + target.offsetY};
  // The graph's place on its store, starting at the piece's store corner.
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
  // The whole work surface is locked, and the conversion reads graph.width by graph.height from
  // its (0, 0), where the copied screen rectangle begins.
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

// One instance, created on the first call and shared by every later caller.
DrawPath& SurfaceDrawPath() {
  static SurfacesDrawPath path;
  return path;
}

}  // namespace rt
