/*
 * Draws one triangle into a 16-bit 565 or 32-bit XRGB memory image, either mapped from a texture
 * of the same kind or filled with a single colour. The three vertices are turned into 14.18
 * fixed-point points. An order by x gives the affine u and v gradients, worked out once for the
 * whole triangle. An order by y gives a left and a right side of up to two edges each, which are
 * walked one row at a time. Each row is clipped to DestClip, gets the u and v of its leftmost
 * pixel from the reference vertex, and goes to one span function chosen before the walk.
 * DrawQuadMemImg maps a whole texture onto four corners as two such triangles.
 */
#include "runtime/softrender/texture_triangle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "runtime/softrender/raster_loops.h"
#include "runtime/softrender/transform_common.h"

namespace rt {
namespace soft {
namespace {

// 14.18 fixed point: positions carry a half-pixel offset, texture coordinates none.
constexpr int kFractionBits = 18;
// 1 << 18 = 262144 units make one pixel or one texel.
constexpr int64_t kUnit = int64_t{1} << kFractionBits;
// Half a pixel, 131072 units, is added to each vertex position so that the position falls on the
// pixel's centre.
constexpr int64_t kHalfUnit = kUnit / 2;
// A texture side of more than this many texels has no 14.18 form in 32 bits.
constexpr int kMaxTextureSide = 8192;

// The floor of a fixed-point value. Rounding toward zero would count both -0.5 and 0.5 as
// row 0, so a triangle that starts above row 0 would have its middle row walked, and blended,
// twice.
inline int64_t Whole(int64_t v) { return v >> kFractionBits; }

// Clamps a double into the int32 range. Values in range are truncated toward zero.
int32_t SaturateToInt32(double v) {
  // Only NaN compares unequal to itself, so a NaN gradient becomes 0.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The untextured fill: the colour with every draw option already applied but the mode.
template <bool k32, int Mode>
uint32_t FillPixel(const SpanJob& j, uint32_t d) {
  // The colour was already tinted by the bright colour at set-up, so each mode combines it with
  // the destination pixel d alone.
  const uint32_t col = j.fill;
  const uint32_t p = j.context.param;
  if constexpr (Mode == 0) {
    return col;
  } else if constexpr (k32 && Mode == 1) {
    // Mode 1 on 32 bits hands d, the colour and the parameter p to MixPixels32.
    return MixPixels32(d, col, p);
  } else if constexpr (k32 && Mode == 4) {
    // Mode 4 multiplies each of the three low channels and divides by 256, keeping the
    // destination's top byte. For example, 200 * 128 >> 8 = 100.
    uint32_t out = d & 0xFF000000;
    for (int ch = 0; ch < 3; ++ch) out |= ((Channel<true>(d, ch) * Channel<true>(col, ch)) >> 8) << (8 * ch);
    return out;
  } else if constexpr (Mode == 2 || Mode == 3) {
    uint32_t amount;
    if constexpr (k32) {
      // Modes 2 and 3 first scale the colour by p, then add it to or subtract it from the
      // destination, saturating each channel.
      amount = ScalePixel32(col, p);
      return Mode == 2 ? SaturatingAddPixels32(d, amount) : SaturatingSubtractPixels32(d, amount);
    } else {
      // On 16 bits the colour is scaled channel by channel with MulDiv255, because there is no
      // packed helper for that form.
      amount = PackChannels<false>(MulDiv255(p, Channel<false>(col, 0)), MulDiv255(p, Channel<false>(col, 1)),
                                   MulDiv255(p, Channel<false>(col, 2)));
      return Mode == 2 ? SaturatingAddPixels16(d, amount) : SaturatingSubtractPixels16(d, amount);
    }
  } else if constexpr (Mode == 1) {
    // Mode 1 on 16 bits moves each destination channel dc toward the colour by ScaledDiff of p and
    // the signed difference between them.
    uint32_t out[3];
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t dc = static_cast<int32_t>(Channel<false>(d, ch));
      out[ch] = static_cast<uint32_t>(dc + ScaledDiff(static_cast<int32_t>(p),
                                                      static_cast<int32_t>(Channel<false>(col, ch)) - dc));
    }
    return PackChannels<false>(out[0], out[1], out[2]);
  } else {
    // Mode 4 on 16 bits uses shifts of 5, 6 and 5 to match the 565 channel widths. For example, 31
    // * 31 >> 5 = 30, so a full-scale colour leaves a channel nearly unchanged.
    return PackChannels<false>((Channel<false>(d, 0) * Channel<false>(col, 0)) >> 5,
                               (Channel<false>(d, 1) * Channel<false>(col, 1)) >> 6,
                               (Channel<false>(d, 2) * Channel<false>(col, 2)) >> 5);
  }
}

// Has the span-function signature but ignores u and v. It rewrites count pixels in place, stepping
// 4 bytes or 2 bytes per pixel.
template <bool k32, int Mode>
void FillSpan(const SpanJob& j, uint8_t* dst, int count, uint32_t, uint32_t) {
  for (; count > 0; --count) {
    if constexpr (k32) {
      uint32_t* p = reinterpret_cast<uint32_t*>(dst);
      *p = FillPixel<true, Mode>(j, *p);
      dst += 4;
    } else {
      uint16_t* p = reinterpret_cast<uint16_t*>(dst);
      *p = static_cast<uint16_t>(FillPixel<false, Mode>(j, *p));
      dst += 2;
    }
  }
}

// Indexed as [k32][mode]. The caller rejects modes outside 0 to 4 before it indexes this table.
constexpr SpanFn kFillTable[2][5] = {
    {&FillSpan<false, 0>, &FillSpan<false, 1>, &FillSpan<false, 2>, &FillSpan<false, 3>, &FillSpan<false, 4>},
    {&FillSpan<true, 0>, &FillSpan<true, 1>, &FillSpan<true, 2>, &FillSpan<true, 3>, &FillSpan<true, 4>},
};

// One side of the triangle: up to two edges (slots), walked downward.
struct Side {
  // For each slot, startX is the 14.18 x of the edge at its first row. Slot 0 is an upper edge
  // that ends at the middle vertex, and slot 1 is the lower edge or the only edge.
  int64_t startX[2];
  int64_t slope[2];  // 14.18 units per row
  // The number of rows the edge covers. The walk moves to slot 1, or stops, when this reaches
  // zero.
  int rows[2];
  // The row the edge begins on. The walk reads it back only when the left side changes slot,
  // because the right side's rows run in step with the left side's.
  int startRow[2];
  // The slot being walked right now, either 0 or 1.
  int slot;
};

// 64 bits: the 14.18 difference of two vertices 8192 px or more apart overflows 32 bits,
// and an edge's slope would then point the other way.
struct Point {
  // X and Y carry the half-pixel offset. U and V are exact texel multiples.
  int64_t X, Y, U, V;  // 14.18
  int y;               // whole row
};

// Slope is the 14.18 x change per row, divided with truncation toward zero. For example, a move
// from 10.5 px to 20.5 px over 4 rows gives 2621440 / 4 = 655360, which is 2.5 px a row. An edge
// with no rows gets slope 0 so that nothing divides by zero.
void SetEdge(Side* side, int slot, const Point& from, const Point& to, int64_t startX) {
  const int rows = to.y - from.y;
  side->startX[slot] = startX;
  side->rows[slot] = rows;
  side->startRow[slot] = from.y;
  side->slope[slot] = rows != 0 ? (to.X - startX) / rows : 0;
}

}  // namespace
}  // namespace soft

void DrawTextureTriangleMemImg(MEMIMG* dest, const MEMIMG* texture, const TexVertexTriple* vertices,
                               int transparentFlag, const MEMIMG* blendImage, uint32_t fillColour) {
  using namespace soft;
  // Only plain 565 or XRGB destinations that have pixels are drawn into. Any other destination
  // returns without drawing.
  if (dest == nullptr || dest->pixels == nullptr || vertices == nullptr) return;
  if (dest->kind != kMemImgKind565 && dest->kind != kMemImgKindXRGB) return;
  if (dest->paletteFlag || dest->alphaFlag) return;
  if (texture != nullptr) {
    // The texture must share the destination's pixel kind, because the span loops read and write
    // the same pixel size.
    if (texture->kind != dest->kind || !UsableImage(texture)) return;
    if (texture->width > kMaxTextureSide || texture->height > kMaxTextureSide) return;
    // A blend image must cover at least the texture's area, since it is read at the texture's
    // coordinates.
    if (blendImage != nullptr &&
        (blendImage->pixels == nullptr || blendImage->width < texture->width || blendImage->height < texture->height)) {
      return;
    }
  } else {
    // The blend image has no effect on a plain fill, so it is dropped here.
    blendImage = nullptr;
  }

  Point pt[3];
  for (int i = 0; i < 3; ++i) {
    const TexVertex& tv = vertices->v[i];
    const int32_t values[4] = {tv.x, tv.y, tv.u, tv.v};
    for (int32_t value : values) {
      // Every coordinate, u and v included, must lie within the triangle range, or the whole
      // triangle is skipped.
      if (value < kTriangleCoordMin || value > kTriangleCoordMax) return;
    }
    // For example, x = 3 becomes 3 * 262144 + 131072 = 917504, which is 3.5 px. The row y is kept
    // as a whole number for walking.
    pt[i] = Point{tv.x * kUnit + kHalfUnit, tv.y * kUnit + kHalfUnit, tv.u * kUnit, tv.v * kUnit, tv.y};
  }

  // The same exchange pass orders by x and by y; equal coordinates keep their order.
  int byX[3] = {0, 1, 2}, byY[3] = {0, 1, 2};
  for (int i = 0; i < 2; ++i) {
    for (int k = i + 1; k < 3; ++k) {
      if (pt[byX[i]].X > pt[byX[k]].X) std::swap(byX[i], byX[k]);
      if (pt[byY[i]].Y > pt[byY[k]].Y) std::swap(byY[i], byY[k]);
    }
  }

  // The gradients are solved from the vertex deltas as whole numbers, in x order, with A as the
  // vertex with the least x.
  const TexVertex& A = vertices->v[byX[0]];
  const TexVertex& B = vertices->v[byX[1]];
  const TexVertex& C = vertices->v[byX[2]];
  const int64_t dxAB = B.x - A.x, dyAB = B.y - A.y, duAB = B.u - A.u, dvAB = B.v - A.v;
  const int64_t dxAC = C.x - A.x, dyAC = C.y - A.y, duAC = C.u - A.u, dvAC = C.v - A.v;
  // Twice the signed area of the triangle. Zero means the three vertices lie on one line, so there
  // is nothing to draw.
  const int64_t det = dyAB * dxAC - dyAC * dxAB;
  if (det == 0) return;
  // Scaled before the division, so that an exact 1:1 mapping steps exactly one texel per
  // pixel whatever det is (1/det first falls one unit short for det 49, 98, ...).
  const auto gradient = [det](int64_t numerator) {
    return SaturateToInt32(static_cast<double>(numerator) * static_cast<double>(kUnit) / static_cast<double>(det));
  };
  // This solves u = uA + dudx * dx + dudy * dy through A, B and C by Cramer's rule. For example,
  // take A(0,0,u0), B(0,10,v10) and C(10,0,u10). Then det = 100 and dudx = 100 * kUnit / 100 =
  // kUnit, one texel per pixel, while dudy = 0.
  const int32_t dudx = gradient(dyAB * duAC - dyAC * duAB);
  const int32_t dudy = gradient(duAB * dxAC - duAC * dxAB);
  const int32_t dvdx = gradient(dyAB * dvAC - dyAC * dvAB);
  const int32_t dvdy = gradient(dvAB * dxAC - dvAC * dxAB);
  // Every span's u and v are measured from vertex A. uRef and vRef are A's texel coordinates in
  // 14.18 form.
  const int64_t xRef = A.x, yRef = A.y;
  // u and v are held as uint32 values, so the offsets added later wrap modulo 2^32 rather than
  // overflowing.
  const uint32_t uRef = static_cast<uint32_t>(A.u * kUnit), vRef = static_cast<uint32_t>(A.v * kUnit);

  // The loop for the draw state, chosen once.
  const DrawState& state = GetDrawState();
  SpanJob job{};
  SpanFn span = nullptr;
  // The blend parameter is clamped to the range 0 to 255, and the bright colour is split into its
  // three channels.
  job.context = MakeBlendContext(state, texture);
  if (texture != nullptr) {
    const SrcForm form = FormOfImage(texture);
    const BlendChoice choice = ChooseBlend(Rules::kRotated, form, state.blendMode, state.blendParam,
                                           state.brightColor, blendImage != nullptr, true, false);
    // ChooseBlend can decide that this state draws nothing at all.
    if (!choice.draw) return;
    // A nonzero transparentFlag selects the colour-key test in the span loop.
    const Transp transp = transparentFlag != 0 ? Transp::kTest : Transp::kNone;
    span = ActiveRasterLoops()->texturedSpan(
        BlendIndex(choice.form, choice.mode, choice.graph, choice.white, transp, choice.special));
    job.texels = texture->pixels;
    job.texPitch = texture->pitch;
    // The texture's extent in 14.18 units. For example, a 256-texel width gives 2^26.
    job.limitU = static_cast<uint32_t>(texture->width * kUnit);
    job.limitV = static_cast<uint32_t>(texture->height * kUnit);
    if (blendImage) {
      job.graph = blendImage->pixels;
      job.graphPitch = blendImage->pitch;
    }
  } else {
    int mode = state.blendMode;
    const uint32_t p = job.context.param;
    // Only modes 0 to 4 have a fill loop.
    if (mode < 0 || mode > 4) return;
    // Mode 1 at full strength is drawn as the plain copy of mode 0.
    if (mode == 1 && p == 255) mode = 0;
    // Modes 1 to 3 at strength 0 draw nothing, so the triangle is skipped.
    if (mode >= 1 && mode <= 3 && p == 0) return;
    const bool k32 = dest->kind == kMemImgKindXRGB;
    const uint32_t* b = job.context.bright;
    if (k32) {
      // Each channel is tinted by the matching bright channel with MulDiv255. A bright value of
      // 255 keeps the channel and 0 clears it. The 32-bit fill keeps the colour's top byte.
      job.fill = (fillColour & 0xFF000000) |
                 PackChannels<true>(MulDiv255(b[0], Channel<true>(fillColour, 0)),
                                    MulDiv255(b[1], Channel<true>(fillColour, 1)),
                                    MulDiv255(b[2], Channel<true>(fillColour, 2)));
    } else {
      // A 16-bit fill uses only the low 16 bits of fillColour.
      const uint32_t c = fillColour & 0xFFFF;
      job.fill = PackChannels<false>(MulDiv255(b[0], Channel<false>(c, 0)), MulDiv255(b[1], Channel<false>(c, 1)),
                                     MulDiv255(b[2], Channel<false>(c, 2)));
    }
    span = kFillTable[k32 ? 1 : 0][mode];
  }
  // The textured loop table may have no function for the chosen index.
  if (span == nullptr) return;
  job.dstPitch = dest->pitch;
  // Set only when the destination's and the texture's pixel bytes share no byte at all.
  if (texture != nullptr) job.copyRepeatedRows = !PixelsOverlap(dest, texture);
  // The per-pixel steps are passed as unsigned values and add with wraparound, just as the span
  // starts do.
  job.dudx = static_cast<uint32_t>(dudx);
  job.dvdx = static_cast<uint32_t>(dvdx);

  // The edges of each side, from the order by y.
  const Point& T = pt[byY[0]];
  const Point& M = pt[byY[1]];
  const Point& L = pt[byY[2]];
  Side left{}, right{};
  // Flat top: the two upper vertices start the left and right edges. The one with the smaller X
  // goes on the left, and both edges run to the bottom vertex.
  if (T.Y == M.Y) {
    const Point& leftTop = M.X < T.X ? M : T;
    const Point& rightTop = M.X < T.X ? T : M;
    SetEdge(&left, 1, leftTop, L, leftTop.X);
    SetEdge(&right, 1, rightTop, L, rightTop.X);
    left.startRow[1] = T.y;
    left.slot = right.slot = 1;
  } else if (M.Y == L.Y) {
    const Point& leftBottom = L.X < M.X ? L : M;
    const Point& rightBottom = L.X < M.X ? M : L;
    SetEdge(&left, 1, T, leftBottom, T.X);
    SetEdge(&right, 1, T, rightBottom, T.X);
    left.slot = right.slot = 1;
  } else {
    // The long edge runs from top to bottom and the short edge from top to middle. Both are
    // compared as 14.18 x change per row.
    const double longSlope = static_cast<double>(L.X - T.X) / (L.y - T.y);
    const double shortSlope = static_cast<double>(M.X - T.X) / (M.y - T.y);
    // If the long edge slopes further right than the short one, the middle vertex lies to its
    // left. The left side then bends at M and needs two slots, while the right side needs one.
    if (longSlope > shortSlope) {
      SetEdge(&left, 0, T, M, T.X);
      SetEdge(&left, 1, M, L, M.X);
      SetEdge(&right, 1, T, L, T.X);
      left.slot = 0;
      right.slot = 1;
    } else {
      // Otherwise the bend is on the right side, and the left side is the single long edge.
      SetEdge(&right, 0, T, M, T.X);
      // The lower right edge starts one unit right of the middle vertex.
      SetEdge(&right, 1, M, L, M.X + 1);
      SetEdge(&left, 1, T, L, T.X);
      right.slot = 0;
      left.slot = 1;
    }
  }
  // The walk starts on each side's current slot, so a first edge with no rows ends the draw.
  if (left.rows[left.slot] <= 0 || right.rows[right.slot] <= 0) return;

  // The clip is the draw area narrowed to the image, so rows and columns outside it are never
  // written.
  const RECT clip = DestClip(dest);
  const int bytes = dest->kind == kMemImgKindXRGB ? 4 : 2;
  int y = left.startRow[left.slot];
  int64_t lx = left.startX[left.slot], rx = right.startX[right.slot];
  int leftRows = left.rows[left.slot], rightRows = right.rows[right.slot];
  for (;;) {
    // Pixels from floor(lx) to floor(rx) inclusive are drawn. For example, lx = 3.5 px and rx =
    // 7.25 px give xl = 3, xr = 7 and count = 5.
    int64_t xl = Whole(lx);
    const int64_t xr = Whole(rx);
    int64_t count = xr - xl + 1;
    // Moving the span's start right to the clip edge also shortens the span by the same number of
    // pixels.
    if (xl < clip.left) {
      count -= clip.left - xl;
      xl = clip.left;
    }
    // This row is skipped if it is outside the clip's rows, starts at or past the right edge, or
    // is left with no pixels.
    if (!(y >= clip.top && y < clip.bottom && xl < clip.right && count > 0)) {
      job.aboveCount = 0;  // the next row has no drawn row above it
    } else {
      // The span is shortened so that its last pixel stays left of clip.right.
      count = std::min<int64_t>(count, clip.right - xl);
      // The offsets from vertex A are in whole pixels. Each step of one pixel adds one gradient.
      const uint32_t ox = static_cast<uint32_t>(xl - xRef), oy = static_cast<uint32_t>(y - yRef);
      // The texel coordinate of the span's first pixel. For example, with dudx = kUnit, dudy = 0
      // and ox = 3, u = uRef + 3 texels.
      const uint32_t u = uRef + ox * static_cast<uint32_t>(dudx) + oy * static_cast<uint32_t>(dudy);
      const uint32_t v = vRef + ox * static_cast<uint32_t>(dvdx) + oy * static_cast<uint32_t>(dvdy);
      // The destination address is the row start, y times pitch, plus xl pixels of 2 or 4 bytes.
      span(job, dest->pixels + int64_t{y} * dest->pitch + xl * bytes, static_cast<int>(count), u, v);
    }
    // The row has been drawn, so both edges move to the next row and count down their remaining
    // rows.
    lx += left.slope[left.slot];
    rx += right.slope[right.slot];
    ++y;
    --leftRows;
    --rightRows;
    // When the left edge runs out, the walk either ends, if it was already the lower edge, or
    // switches to the lower edge and reloads its x, row and count.
    if (leftRows == 0) {
      if (left.slot == 1) break;
      left.slot = 1;
      lx = left.startX[1];
      y = left.startRow[1];
      leftRows = left.rows[1];
      if (leftRows <= 0) break;
    }
    // When the right edge runs out, the same switch happens on the right. The row number y
    // continues unchanged, because the lower edge starts where the upper edge ended.
    if (rightRows == 0) {
      if (right.slot == 1) break;
      right.slot = 1;
      rx = right.startX[1];
      rightRows = right.rows[1];
      if (rightRows <= 0) break;
    }
  }
}

// The corners are four (x, y) pairs. Their bounding box only decides whether anything lies inside
// the draw area, because each triangle still clips itself through DestClip.
void DrawQuadMemImg(MEMIMG* dest, const MEMIMG* texture, const int32_t corners[8], int transparentFlag,
                    const MEMIMG* blendImage) {
  if (dest == nullptr || texture == nullptr || corners == nullptr) return;
  // 64-bit bounds so that adding the margins cannot overflow before the clamp.
  int64_t minX = corners[0], maxX = corners[0], minY = corners[1], maxY = corners[1];
  for (int i = 1; i < 4; ++i) {
    minX = std::min<int64_t>(minX, corners[2 * i]);
    maxX = std::max<int64_t>(maxX, corners[2 * i]);
    minY = std::min<int64_t>(minY, corners[2 * i + 1]);
    maxY = std::max<int64_t>(maxY, corners[2 * i + 1]);
  }
  // Two pixels of margin before the corners and four after, as the rotated blit's box.
  auto toInt = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
  };
  RECT box{toInt(minX - 2), toInt(minY - 2), toInt(maxX + 4), toInt(maxY + 4)};
  ClipRectImpl(&box, &GetDrawState().drawArea);
  // A box that the clip left empty means nothing in the quad can be drawn.
  if (box.left == box.right || box.top == box.bottom) return;

  const int w = texture->width, h = texture->height;
  // Corner 0 takes texel (0,0), corner 1 takes (w,0), corner 2 takes (0,h) and corner 3 takes
  // (w,h). The two triangles share the diagonal that joins corners 1 and 2.
  const TexVertex quad[4] = {
      {corners[0], corners[1], 0, 0},
      {corners[2], corners[3], w, 0},
      {corners[4], corners[5], 0, h},
      {corners[6], corners[7], w, h},
  };
  const TexVertexTriple first{{quad[0], quad[1], quad[2]}};
  const TexVertexTriple second{{quad[1], quad[2], quad[3]}};
  // With a texture present, the fill colour is not used, so 0 is passed.
  DrawTextureTriangleMemImg(dest, texture, &first, transparentFlag, blendImage, 0);
  DrawTextureTriangleMemImg(dest, texture, &second, transparentFlag, blendImage, 0);
}

}  // namespace rt
