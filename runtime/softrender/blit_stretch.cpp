#include "runtime/softrender/blit_stretch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/softrender/blit_memimg.h"
#include "runtime/softrender/raster_loops.h"
#include "runtime/softrender/transform_common.h"

namespace rt {
namespace soft {
namespace {

// 16.16 fixed point: one destination pixel.
constexpr int64_t kOne = 65536;

// The walks of the stretched blit are digital differential analysers over the destination.
// The early-stop walk (the plain copy and the packed subtract at 255) stops advancing through
// the source as soon as the accumulator reaches 0 rather than when it passes it, so it picks
// other columns and rows where a step lands exactly on 0 (halving takes 0, 1, 3, 5, ...
// instead of 0, 2, 4, ...).
int64_t NextSourceStep(int64_t acc, int64_t step, bool early, int64_t* advanced) {
  int64_t n = 0;
  acc -= kOne;
  if (acc <= 0) {
    do {
      ++n;
      acc += step;
    } while (early ? acc < 0 : acc <= 0);
  }
  *advanced = n;
  return acc;
}

// Sources this wide or high could step past their last column within one row.
constexpr int kMaxSourceSide = 65535;

// What a stretched blit of a source of the given size into destRect draws within clip: the
// destination pixels, the walk's steps and where the walk starts in the source.
struct Geometry {
  RECT unclipped{0, 0, 0, 0};  // the rectangle, ordered
  RECT clipped{0, 0, 0, 0};    // the pixels drawn
  int dirX = 1, dirY = 1;
  bool sameSize = false;  // unscaled and unmirrored: the same-size blit draws it
  int64_t stepX = 0, stepY = 0;
  // The first source column and row from the side drawing starts, and the walk's remainders.
  int64_t qx = 0, rx = 0, qy = 0, ry = 0;
};

// False when nothing is drawn.
bool GeometryOf(int srcWidth, int srcHeight, const RECT& destRect, const RECT& clip, Geometry* g) {
  if (srcWidth <= 0 || srcHeight <= 0) return false;
  RECT r = destRect;
  if (r.left > r.right) {
    std::swap(r.left, r.right);
    g->dirX = -1;
  }
  if (r.top > r.bottom) {
    std::swap(r.top, r.bottom);
    g->dirY = -1;
  }
  const int64_t w = int64_t{r.right} - r.left;
  const int64_t h = int64_t{r.bottom} - r.top;
  if (w == 0 || h == 0) return false;
  g->unclipped = r;
  g->clipped = r;
  ClipRectImpl(&g->clipped, &clip);
  if (g->clipped.right <= g->clipped.left || g->clipped.bottom <= g->clipped.top) return false;
  if (w == srcWidth && h == srcHeight && g->dirX == 1 && g->dirY == 1) {
    g->sameSize = true;
    return true;
  }
  if (srcWidth > kMaxSourceSide || srcHeight > kMaxSourceSide) return false;
  // Steps from the unclipped rectangle; a destination under 1/65536 of the source has none.
  g->stepX = (w << 16) / srcWidth;
  g->stepY = (h << 16) / srcHeight;
  if (g->stepX == 0 || g->stepY == 0) return false;
  const int64_t dx = (int64_t{g->clipped.left} - r.left) << 16;
  const int64_t dy = (int64_t{g->clipped.top} - r.top) << 16;
  g->qx = dx / g->stepX, g->rx = dx % g->stepX;
  g->qy = dy / g->stepY, g->ry = dy % g->stepY;
  return g->qx < srcWidth && g->qy < srcHeight;
}

// The source pixels [first, last] the walk along one axis reads, counted from the side
// drawing starts: destination pixel d (counted from the unclipped edge) takes source pixel
// (d << 16) / step, or one before it in the early-stop walk, which advances no further.
void WalkReach(int64_t skipped, int64_t drawn, int64_t step, int64_t q, int size, int dir, int32_t* from,
               int32_t* to) {
  const int64_t last = std::min<int64_t>(((skipped + drawn - 1) << 16) / step, size - 1);
  *from = static_cast<int32_t>(dir == 1 ? q : size - 1 - last);
  *to = static_cast<int32_t>(dir == 1 ? last + 1 : size - q);
}

}  // namespace
}  // namespace soft

RECT StretchBlitSourceRect(int srcWidth, int srcHeight, const RECT& destRect, const RECT& clip) {
  using namespace soft;
  Geometry g;
  if (!GeometryOf(srcWidth, srcHeight, destRect, clip, &g)) return RECT{0, 0, 0, 0};
  const RECT& c = g.clipped;
  const RECT& u = g.unclipped;
  if (g.sameSize) return RECT{c.left - u.left, c.top - u.top, c.right - u.left, c.bottom - u.top};
  RECT read{0, 0, 0, 0};
  WalkReach(int64_t{c.left} - u.left, int64_t{c.right} - c.left, g.stepX, g.qx, srcWidth, g.dirX, &read.left,
            &read.right);
  WalkReach(int64_t{c.top} - u.top, int64_t{c.bottom} - c.top, g.stepY, g.qy, srcHeight, g.dirY, &read.top,
            &read.bottom);
  return read;
}

void StretchBlitMemImg(MEMIMG* dest, const MEMIMG* src, const RECT* destRect, int transparentFlag,
                       const MEMIMG* blendImage) {
  using namespace soft;
  if (destRect == nullptr || !DrawableOnto(dest, src)) return;

  Geometry g;
  if (!GeometryOf(src->width, src->height, *destRect, DestClip(dest), &g)) return;
  if (g.sameSize) {
    BlitMemImg(dest, src, g.unclipped.left, g.unclipped.top, transparentFlag, blendImage);
    return;
  }
  if (blendImage != nullptr &&
      (blendImage->pixels == nullptr || blendImage->width < src->width || blendImage->height < src->height)) {
    return;
  }
  const RECT& r = g.clipped;
  const int dirX = g.dirX, dirY = g.dirY;
  const int64_t stepX = g.stepX, stepY = g.stepY;
  const int64_t qx = g.qx, rx = g.rx, qy = g.qy, ry = g.ry;
  const int cw = r.right - r.left;
  const int ch = r.bottom - r.top;

  const DrawState& state = GetDrawState();
  const SrcForm form = FormOfImage(src);
  const BlendChoice choice = ChooseBlend(Rules::kStretched, form, state.blendMode, state.blendParam,
                                         state.brightColor, blendImage != nullptr, true,
                                         GetScreenStateRecord().mmxAvailable != 0);
  if (!choice.draw) return;
  const int param = std::clamp(state.blendParam, 0, 255);
  const bool early = !choice.graph && choice.white && !HasAlpha(form) &&
                     (choice.mode == 0 || (choice.mode == 3 && param == 255));

  // Where the clipped rectangle starts in the source, counted from the side drawing starts.
  const int64_t column = dirX == 1 ? qx : src->width - 1 - qx;
  const int64_t row = dirY == 1 ? qy : src->height - 1 - qy;
  if (column < 0 || column >= src->width || row < 0 || row >= src->height) return;

  // The source column of every drawn column, walked once per draw rather than once per row.
  thread_local std::vector<int32_t> columns;
  columns.resize(static_cast<size_t>(cw));
  {
    int64_t acc = stepX - rx, offset = 0, advanced = 0;
    for (int x = 0; x < cw; ++x) {
      columns[static_cast<size_t>(x)] = static_cast<int32_t>(offset);
      acc = NextSourceStep(acc, stepX, early, &advanced);
      offset += dirX * advanced;
    }
  }

  StretchJob job{};
  const int srcBytes = SrcBytes(form);
  job.dst = dest->pixels + int64_t{r.top} * dest->pitch + int64_t{r.left} * DestBytes(form);
  job.dstPitch = dest->pitch;
  job.src = src->pixels + row * src->pitch + column * srcBytes;
  job.srcRowStep = dirY * static_cast<ptrdiff_t>(src->pitch);
  if (blendImage) {
    job.graph = blendImage->pixels + row * blendImage->pitch + column;
    job.graphRowStep = dirY * static_cast<ptrdiff_t>(blendImage->pitch);
  }
  job.columns = columns.data();
  // At one destination pixel per source pixel each column advances exactly one source pixel.
  job.columnStep = stepX == kOne ? dirX : 0;
  job.width = cw;
  job.rows = ch;
  job.stepY = stepY;
  job.startY = stepY - ry;
  job.context = MakeBlendContext(state, src);
  job.copyRepeatedRows = !PixelsOverlap(dest, src);

  const Transp transp = transparentFlag != 0 ? Transp::kTest : Transp::kNone;
  const size_t index = BlendIndex(choice.form, choice.mode, choice.graph, choice.white, transp, choice.special);
  const StretchFn fn = ActiveRasterLoops()->stretch(early, index);
  if (fn) fn(job);
}

}  // namespace rt
