/*
 * Fills a clipped rectangle of a software image with one pixel value: one-byte pixels by a memset
 * per row, three-byte pixels by copying the value's first three bytes in memory, and two- and
 * four-byte pixels through the active raster loops' box fill; other pixel sizes draw nothing.
 */
#include "runtime/softrender/memimg_fill.h"

#include <cstring>

#include "runtime/softrender/raster_loops.h"

namespace rt {

void FillMemImg(MEMIMG* image, const RECT* rect, uint32_t value) {
  if (image->pixels == nullptr || image->format == nullptr) return;
  RECT r = rect ? *rect : RECT{0, 0, image->width, image->height};
  const RECT bounds{0, 0, image->width, image->height};
  ClipRectImpl(&r, &bounds);
  const int w = r.right - r.left;
  if (w <= 0 || r.bottom <= r.top) return;
  // Marked only once the clipped rectangle is known to be non-empty.
  MarkMemImgChanged(image);
  const int bytes = image->format->pixelByte;
  // Offsets are computed in 64 bits so large images cannot overflow int.
  uint8_t* first = image->pixels + int64_t{r.top} * image->pitch + int64_t{r.left} * bytes;
  if (bytes == 1) {
    for (int y = r.top; y < r.bottom; ++y, first += image->pitch) {
      std::memset(first, static_cast<int>(value & 0xFF), static_cast<size_t>(w));
    }
    return;
  }
  if (bytes == 3) {
    for (int y = r.top; y < r.bottom; ++y, first += image->pitch) {
      for (int x = 0; x < w; ++x) std::memcpy(first + int64_t{x} * bytes, &value, static_cast<size_t>(bytes));
    }
    return;
  }
  if (bytes != 2 && bytes != 4) return;
  // Pixels of 2 and 4 bytes go through the renderer's unblended box fill.
  soft::PrimContext context{};
  context.color = bytes == 2 ? value & 0xFFFF : value;
  const soft::BoxJob job{first, image->pitch, w, r.bottom - r.top, context};
  soft::ActiveRasterLoops()->box(bytes == 2 ? kMemImgKind565 : kMemImgKindXRGB, 0)(job);
}

}  // namespace rt
