/*
 * Fills single pixels and boxes on 16- or 32-bit images without palette or alpha, under the draw
 * state's blend mode, blend parameter and bright colour. Each draw clips to the image and the draw
 * area first, then asks ChoosePrimitive for the kind, mode and context. A pixel goes through the
 * routine kPixelTable holds for that kind and mode; a box goes through the active raster loops'
 * box loop.
 */
#include <algorithm>

#include "runtime/image/display_state.h"
#include "runtime/softrender/primitive_rule.h"
#include "runtime/softrender/primitives.h"
#include "runtime/softrender/raster_loops.h"

namespace rt {
namespace {

using soft::PrimContext;

template <int Kind, int Mode, int>
struct PixelRoutine {
  static void Run(MEMIMG* image, int x, int y, const PrimContext& c) {
    // One pixel: the 16-bit alpha rule is computed, not worth a table.
    soft::BlendAt<Kind, Mode, true>(c, soft::PixelAddress(image, x, y, Kind == kMemImgKindXRGB ? 4 : 2));
  }
};

using PixelFn = void (*)(MEMIMG*, int, int, const PrimContext&);
constexpr auto kPixelTable = soft::MakePrimitiveTable<PixelRoutine, PixelFn>();

// Images without pixels, or with a palette or alpha, take no draw.
bool AcceptsPixels(const MEMIMG* image) {
  return image != nullptr && image->pixels != nullptr && !image->paletteFlag && !image->alphaFlag;
}

}  // namespace

void DrawPixelMemImg(MEMIMG* image, int x, int y, uint32_t color) {
  if (!AcceptsPixels(image)) return;
  const DrawState& state = GetDrawState();
  const RECT area = soft::PrimitiveClipArea(image, state.drawArea);
  // The area's right and bottom are exclusive, so x equal to area.right is outside.
  if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
  const soft::PrimChoice choice =
      soft::ChoosePrimitive(image, color, state.blendMode, state.blendParam, state.brightColor);
  if (!choice.draw) return;
  kPixelTable[soft::PrimitiveIndex(choice.kind, choice.mode)](image, x, y, choice.context);
}

void FillBoxMemImg(MEMIMG* image, const RECT* rect, uint32_t color) {
  if (!AcceptsPixels(image)) return;
  // A null rect fills the whole image.
  RECT r{0, 0, image->width, image->height};
  if (rect) {
    // Corners may come in either order: left 10 and right 2 become the span 2 to 10.
    r = RECT{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
             std::max(rect->top, rect->bottom)};
  }
  const DrawState& state = GetDrawState();
  // Clipped to the image as well as to the draw area.
  const RECT area = soft::PrimitiveClipArea(image, state.drawArea);
  ClipRectImpl(&r, &area);
  // A box that clipping leaves empty draws nothing.
  if (r.right <= r.left || r.bottom <= r.top) return;
  const soft::PrimChoice choice =
      soft::ChoosePrimitive(image, color, state.blendMode, state.blendParam, state.brightColor);
  if (!choice.draw) return;
  const int bytes = choice.kind == kMemImgKindXRGB ? 4 : 2;
  const soft::BoxJob job{soft::PixelAddress(image, r.left, r.top, bytes), image->pitch, r.right - r.left,
                         r.bottom - r.top, choice.context};
  soft::ActiveRasterLoops()->box(choice.kind, choice.mode)(job);
}

void FillBoxMemImgXY(MEMIMG* image, int x1, int y1, int x2, int y2, uint32_t color) {
  const RECT r{x1, y1, x2, y2};
  FillBoxMemImg(image, &r, color);
}

}  // namespace rt
