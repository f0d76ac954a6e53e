/*
 * Draws a source image turned by an angle and scaled about (x, y). ComputeCorners turns the
 * source's scaled half-size into its four landing corners in 14.18 fixed point, with the sine and
 * cosine of the angle and of its negation. CornerBox pads their extent into a pixel box, which
 * RotateBlitBounds reports and RotateBlitMemImg clips and fills row by row. For each row, the
 * inverse rotation gives the source position of its first pixel, and the textured span steps by
 * fixed per-pixel and per-row increments. A non-zero turn instead hands the reordered corners to
 * DrawQuadMemImg.
 */
#include "runtime/softrender/blit_rotate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "runtime/softrender/raster_loops.h"
#include "runtime/softrender/texture_triangle.h"
#include "runtime/softrender/transform_common.h"

namespace rt {
namespace soft {
namespace {

// 14.18 fixed point: one source or destination pixel.
constexpr int kFractionBits = 18;
constexpr int64_t kUnit = int64_t{1} << kFractionBits;
// The same value as kUnit, as a float.
constexpr float kUnitF = 262144.0f;
// Sources larger than this have no 14.18 position in 32 bits.
constexpr int kMaxSourceSide = 8192;

// Sine and cosine in extended precision, each rounded once to single precision.
void ExtendedSinCos(float angle, float* s, float* c) {
  // Computed in long double, then rounded to float once.
  const long double a = angle;
  *s = static_cast<float>(std::sin(a));
  *c = static_cast<float>(std::cos(a));
}

// The corners of the turned source in 14.18 destination units: where its top-left,
// bottom-left, bottom-right and top-right corners land.
struct Corners {
  // sinN and cosN are for the negated angle and sinP and cosP for the angle itself, each times
  // kUnit.
  int64_t x[4], y[4];
  int32_t sinN, cosN, sinP, cosP;
};

bool ComputeCorners(int srcWidth, int srcHeight, int x, int y, float angle, float scale, Corners* out) {
  // A zero scale is rejected because RotateBlitMemImg divides by it.
  if (!std::isfinite(angle) || !std::isfinite(scale) || scale == 0.0f) return false;
  if (srcWidth <= 0 || srcHeight <= 0 || srcWidth > kMaxSourceSide || srcHeight > kMaxSourceSide) return false;
  float sinN, cosN, sinP, cosP;
  ExtendedSinCos(-angle, &sinN, &cosN);
  ExtendedSinCos(angle, &sinP, &cosP);
  bool ok = true;
  // Every conversion shares ok, which is the function's result.
  out->sinN = TruncateFloat(sinN * kUnitF, &ok);
  out->cosN = TruncateFloat(cosN * kUnitF, &ok);
  out->sinP = TruncateFloat(sinP * kUnitF, &ok);
  out->cosP = TruncateFloat(cosP * kUnitF, &ok);
  const double hw = static_cast<double>(static_cast<uint32_t>(srcWidth)) * static_cast<double>(scale) * 0.5;
  const double hh = static_cast<double>(static_cast<uint32_t>(srcHeight)) * static_cast<double>(scale) * 0.5;
  const float a = static_cast<float>(out->cosP * hw);
  const float b = static_cast<float>(out->sinP * hw);
  const float e = static_cast<float>(out->cosP * hh);
  const float f = static_cast<float>(out->sinP * hh);
  // At angle 0, cosP is kUnit and sinP is 0, so the corners are (-a,-e), (-a,e), (a,e), (a,-e). A
  // width of 10 at scale 1 and x = 50 puts the left corners at 45 pixels.
  const float sums[4][2] = {{-a + f, -e - b}, {-a - f, e - b}, {a - f, e + b}, {a + f, -e + b}};
  for (int i = 0; i < 4; ++i) {
    out->x[i] = TruncateFloat(sums[i][0], &ok) + int64_t{x} * kUnit;
    out->y[i] = TruncateFloat(sums[i][1], &ok) + int64_t{y} * kUnit;
  }
  return ok;
}

struct Box {
  int64_t left, top, right, bottom;
  bool flat;  // the smallest and the largest y at the same corner
};

// The corners' bounding box in whole pixels with a margin of two before and four after.
Box CornerBox(const Corners& k) {
  // Indices of the corners with the extreme coordinates; ties keep the lower index.
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 1; i < 4; ++i) {
    if (k.x[i] < k.x[minX]) minX = i;
    if (k.x[i] > k.x[maxX]) maxX = i;
    if (k.y[i] < k.y[minY]) minY = i;
    if (k.y[i] > k.y[maxY]) maxY = i;
  }
  // Ties keep the first index, so minY equals maxY only when all four corners share one y: a box
  // of no height.
  return Box{k.x[minX] / kUnit - 2, k.y[minY] / kUnit - 2, k.x[maxX] / kUnit + 4, k.y[maxY] / kUnit + 4,
             minY == maxY};
}

}  // namespace
}  // namespace soft

bool RotateBlitBounds(int srcWidth, int srcHeight, int x, int y, float angle, float scale, RECT* bounds) {
  soft::Corners k;
  if (!soft::ComputeCorners(srcWidth, srcHeight, x, y, angle, scale, &k)) return false;
  const soft::Box box = soft::CornerBox(k);
  // Each padded edge is clamped into int range.
  auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  *bounds = RECT{toInt(box.left), toInt(box.top), toInt(box.right), toInt(box.bottom)};
  return true;
}

void RotateBlitMemImg(MEMIMG* dest, const MEMIMG* src, int x, int y, float angle, float scale, int transparentFlag,
                      int turn, const MEMIMG* blendImage) {
  using namespace soft;
  if (dest == nullptr || dest->pixels == nullptr || src == nullptr) return;
  if (src->kind != dest->kind || dest->paletteFlag || dest->alphaFlag) return;
  Corners k;
  if (!ComputeCorners(src->width, src->height, x, y, angle, scale, &k)) return;

  if (turn != 0) {
    // The source's top-left goes where its top-right lands unmirrored, and so on.
    const int order[4] = {3, 0, 2, 1};
    int32_t quad[8];
    for (int i = 0; i < 4; ++i) {
      // Corners become whole pixels; one outside int range draws nothing.
      const int64_t qx = k.x[order[i]] / kUnit, qy = k.y[order[i]] / kUnit;
      if (qx < INT32_MIN || qx > INT32_MAX || qy < INT32_MIN || qy > INT32_MAX) return;
      quad[2 * i] = static_cast<int32_t>(qx);
      quad[2 * i + 1] = static_cast<int32_t>(qy);
    }
    DrawQuadMemImg(dest, src, quad, transparentFlag, blendImage);
    return;
  }
  if (!DrawableOnto(dest, src)) return;
  if (blendImage != nullptr &&
      (blendImage->pixels == nullptr || blendImage->width < src->width || blendImage->height < src->height)) {
    return;
  }

  bool ok = true;
  const double r = 1.0 / static_cast<double>(scale);
  const float inv = static_cast<float>(r);
  // Along a row, source u moves by cos(angle)/scale and v by sin(-angle)/scale for each
  // destination pixel, in 14.18.
  const int32_t stepUx = TruncateFloat(static_cast<float>(k.cosP * r), &ok);
  const int32_t stepVx = TruncateFloat(static_cast<float>(k.sinN * static_cast<double>(inv)), &ok);

  const Box box = CornerBox(k);
  if (box.flat) return;
  auto toInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  RECT area{toInt(box.left), toInt(box.top), toInt(box.right), toInt(box.bottom)};
  const RECT clip = DestClip(dest);
  ClipRectImpl(&area, &clip);
  if (area.left == area.right || area.top == area.bottom) return;

  // Products in 64 bits: the set-up's 32-bit forms overflow for boxes far from the centre.
  const int64_t dx = int64_t{area.left} - x, dyT = int64_t{area.top} - y, dyB = int64_t{area.bottom} - y;
  // Turns an offset from (x, y) by the negated angle, divides by scale and adds half the source
  // size. Example: angle 0, scale 1, dx = -3, width 10 gives u = -3 + 5 = 2 pixels.
  auto start = [&](int64_t value, int half) {
    return int64_t{TruncateFloat(static_cast<float>(static_cast<double>(value) * inv), &ok)} + half * kUnit;
  };
  // Start positions at the top row and at the bottom edge; their difference over rows gives the
  // per-row step.
  const int64_t uT = start(dx * k.cosN - dyT * k.sinN, src->width >> 1);
  const int64_t vT = start(dx * k.sinN + dyT * k.cosN, src->height >> 1);
  const int64_t uB = start(dx * k.cosN - dyB * k.sinN, src->width >> 1);
  const int64_t vB = start(dx * k.sinN + dyB * k.cosN, src->height >> 1);
  // Any failed conversion draws nothing.
  if (!ok) return;
  const int rows = area.bottom - area.top;

  const DrawState& state = GetDrawState();
  const SrcForm form = FormOfImage(src);
  const BlendChoice choice = ChooseBlend(Rules::kRotated, form, state.blendMode, state.blendParam, state.brightColor,
                                         blendImage != nullptr, true, false);
  if (!choice.draw) return;

  const Transp transp = transparentFlag != 0 ? Transp::kTest : Transp::kNone;
  const SpanFn span = ActiveRasterLoops()->texturedSpan(
      BlendIndex(choice.form, choice.mode, choice.graph, choice.white, transp, choice.special));
  if (span == nullptr) return;

  // Each row of the box is a textured span from its first pixel's source position; the
  // span leaves the pixels whose position falls outside the source as they are.
  SpanJob job{};
  job.texels = src->pixels;
  job.texPitch = src->pitch;
  // The source size in 14.18 units.
  job.limitU = static_cast<uint32_t>(src->width * kUnit);
  job.limitV = static_cast<uint32_t>(src->height * kUnit);
  if (blendImage) {
    job.graph = blendImage->pixels;
    job.graphPitch = blendImage->pitch;
  }
  job.dudx = static_cast<uint32_t>(stepUx);
  job.dvdx = static_cast<uint32_t>(stepVx);
  job.context = MakeBlendContext(state, src);
  job.dstPitch = dest->pitch;
  job.copyRepeatedRows = !PixelsOverlap(dest, src);
  // Integer division drops the remainder: a difference of 10*kUnit+5 over 10 rows steps exactly
  // kUnit.
  const uint32_t stepUy = static_cast<uint32_t>((uB - uT) / rows);
  const uint32_t stepVy = static_cast<uint32_t>((vB - vT) / rows);
  const int columns = area.right - area.left;
  uint8_t* row = dest->pixels + int64_t{area.top} * dest->pitch + int64_t{area.left} * DestBytes(form);
  // Row y starts at the top position plus y row steps, in wrapping 32-bit arithmetic.
  for (int y = 0; y < rows; ++y, row += dest->pitch) {
    span(job, row, columns, static_cast<uint32_t>(uT) + static_cast<uint32_t>(y) * stepUy,
         static_cast<uint32_t>(vT) + static_cast<uint32_t>(y) * stepVy);
  }
}

}  // namespace rt
