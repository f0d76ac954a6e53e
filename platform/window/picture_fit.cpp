/*
 * Computes where a picture sits, centred and with its aspect kept, inside an area, and maps an
 * area point back to a picture pixel. AreaPointToPicture takes the rectangle FitPicture returned,
 * and both widen products to 64 bits before dividing.
 */
#include "platform/window/picture_fit.h"

#include <cstdint>

namespace platform {
namespace {

// Rounds towards minus infinity, so that a point one pixel left of the picture is -1, not 0.
int FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return static_cast<int>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

int Scaled(int offset, int extent, int fittedExtent) {
  // An empty fitted rectangle returns the offset unscaled instead of dividing by zero.
  if (fittedExtent <= 0) return offset;
  return FloorDiv(static_cast<int64_t>(offset) * extent, fittedExtent);
}

}  // namespace

Rect FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
  int w = areaWidth;
  int h = areaHeight;
  if (w > 0 && h > 0 && pictureWidth > 0 && pictureHeight > 0) {
    // Compares the two shapes by cross-multiplying. For example, an area of 1000x500 and a picture
    // of 640x480 give 480000 > 320000, so the width shrinks to 666 and left becomes 167.
    if (static_cast<int64_t>(w) * pictureHeight > static_cast<int64_t>(h) * pictureWidth) {
      w = static_cast<int>(static_cast<int64_t>(h) * pictureWidth / pictureHeight);
    } else {
      h = static_cast<int>(static_cast<int64_t>(w) * pictureHeight / pictureWidth);
    }
  }
  const int left = (areaWidth - w) / 2;
  const int top = (areaHeight - h) / 2;
  return {left, top, left + w, top + h};
}

void AreaPointToPicture(const Rect& fitted, int pictureWidth, int pictureHeight, int x, int y, int* pictureX,
                        int* pictureY) {
  if (pictureX) *pictureX = Scaled(x - fitted.left, pictureWidth, fitted.Width());
  if (pictureY) *pictureY = Scaled(y - fitted.top, pictureHeight, fitted.Height());
}

}  // namespace platform
