/*
 * Draws cached glyph cells into software images. BlitGlyphToMemImg clips the glyph box to the clip
 * rectangle and the image, prepares the paint, then dispatches on pixel size to one of the
 * DrawGlyphPixels instantiations chosen by glyph bit depth and orientation. Shades come from
 * MixGlyphLevel, which turns a byte of body and edge levels into alpha and colour; palette targets
 * take the index of the stronger level instead. The paint is rebuilt only when the target pointer
 * changes, so the ink given for the first draw into a target stays in force while the same paint
 * is reused.
 */
#include "runtime/font/glyph_blit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "runtime/image/color_format.h"

namespace rt {
namespace {

constexpr int kFullBody = 15;
constexpr int kLevelShift = 4;
constexpr int kLevelMask = 0x0F;
constexpr int kOpaque = 255;
// A full edge alone mixes to alpha 15 x 16; on a target without alpha it covers fully.
constexpr int kFullEdgeAlpha = 240;
// On a palette target a level covers the pixel from half strength on.
constexpr int kHalfLevel = 8;

bool HasAlpha(const MEMIMG* image) { return image->alphaFlag && !image->paletteFlag; }

int BytesPerPixel(const MEMIMG* image) { return MemImgBytesPerPixel(image->kind, image->paletteFlag, image->alphaFlag); }

// Rounded linear mix: coverage 255 gives source, 0 gives dest, and adding 127 rounds to nearest;
// source 255, dest 0, coverage 128 gives (32640 + 127) / 255 = 128.
int MixChannel(int source, int dest, int coverage) {
  return (source * coverage + dest * (kOpaque - coverage) + kOpaque / 2) / kOpaque;
}

// Widens 5- and 6-bit channels to 8 bits by repeating their top bits, so 31 and 63 both become 255
// and every channel is mixed on the same 0..255 scale.
int Expand5(int v) { return (v << 3) | (v >> 2); }
int Expand6(int v) { return (v << 2) | (v >> 4); }

// Both colour and destination are read as 5:6:5; each channel is mixed at 8 bits, then truncated
// back.
uint16_t Blend(uint16_t dest, uint32_t color, int coverage) {
  const int r = MixChannel(Expand5((color >> 11) & 0x1F), Expand5((dest >> 11) & 0x1F), coverage);
  const int g = MixChannel(Expand6((color >> 5) & 0x3F), Expand6((dest >> 5) & 0x3F), coverage);
  const int b = MixChannel(Expand5(color & 0x1F), Expand5(dest & 0x1F), coverage);
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The alpha byte comes from the shade colour, replacing the destination's.
uint32_t Blend(uint32_t dest, uint32_t color, int coverage) {
  const int r = MixChannel((color >> 16) & 0xFF, (dest >> 16) & 0xFF, coverage);
  const int g = MixChannel((color >> 8) & 0xFF, (dest >> 8) & 0xFF, coverage);
  const int b = MixChannel(color & 0xFF, dest & 0xFF, coverage);
  return (color & 0xFF000000u) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// Leaves the pixel unchanged; 1-byte targets get shade coverages of only 0 or 255, so no mixing
// reaches here.
uint8_t Blend(uint8_t dest, uint32_t /*color*/, int /*coverage*/) { return dest; }

// Walks the clipped area in target coordinates and maps each pixel back into the glyph;
// vertically, target x picks the glyph row counted from the bottom, so with height 16 the column
// dx = x shows row 15, turning the glyph a quarter clockwise.
template <class Pixel, bool kBitmap, bool kVertical>
void DrawGlyphPixels(MEMIMG* target, const GlyphCellImage& glyph, const RECT& area, int x, int y, bool keepBackground,
                     const GlyphPaint& paint) {
  const bool alphaTarget = HasAlpha(target);
  // Only targets with alpha get empty pixels zeroed to transparent; without alpha the background
  // stays.
  const bool clearGaps = alphaTarget && !keepBackground;
  const auto text = static_cast<Pixel>(paint.textPixel);
  for (int dy = area.top; dy < area.bottom; ++dy) {
    auto* out = reinterpret_cast<Pixel*>(target->pixels + static_cast<std::ptrdiff_t>(dy) * target->pitch);
    for (int dx = area.left; dx < area.right; ++dx) {
      const int gx = kVertical ? dy - y : dx - x;
      const int gy = kVertical ? glyph.height - 1 - (dx - x) : dy - y;
      const uint8_t* row = glyph.rows + static_cast<std::ptrdiff_t>(gy) * glyph.rowBytes;
      if constexpr (kBitmap) {
        // Rows are most significant bit first: gx = 10 reads byte 1 with mask 0x20.
        if (row[gx >> 3] & (0x80 >> (gx & 7))) {
          out[dx] = text;
        } else if (clearGaps) {
          out[dx] = 0;
        }
      } else {
        const GlyphShade& shade = paint.shades[row[gx]];
        // On an alpha target the shade colour already carries its alpha, so it is written rather
        // than blended.
        if (alphaTarget) {
          if (shade.alpha) {
            out[dx] = static_cast<Pixel>(shade.color);
          } else if (!keepBackground) {
            out[dx] = 0;
          }
        } else if (shade.coverage == kOpaque) {
          out[dx] = static_cast<Pixel>(shade.color);
        } else if (shade.coverage) {
          out[dx] = Blend(out[dx], shade.color, shade.coverage);
        }
      }
    }
  }
}

template <class Pixel>
void DrawGlyph(MEMIMG* target, const GlyphCellImage& glyph, const RECT& area, int x, int y, bool vertical,
               bool keepBackground, const GlyphPaint& paint) {
  // Resolves bit depth and orientation once per glyph, so the per-pixel loop carries no such
  // tests.
  if (glyph.bitsPerPixel == 1) {
    if (vertical) {
      DrawGlyphPixels<Pixel, true, true>(target, glyph, area, x, y, keepBackground, paint);
    } else {
      DrawGlyphPixels<Pixel, true, false>(target, glyph, area, x, y, keepBackground, paint);
    }
  } else if (vertical) {
    DrawGlyphPixels<Pixel, false, true>(target, glyph, area, x, y, keepBackground, paint);
  } else {
    DrawGlyphPixels<Pixel, false, false>(target, glyph, area, x, y, keepBackground, paint);
  }
}

}  // namespace

// Example with body 8 and edge 15: a = 7 x 15 + 128 = 233, weight = 8 x 4096 / 233 = 140, so the
// colour lies about 55% of the way from edge to text. Body 0 with edge 15 gives 240.
void MixGlyphLevel(uint8_t level, const GlyphInk& ink, int* alpha, int* r, int* g, int* b) {
  const int body = level & kLevelMask;
  const int edge = level >> kLevelShift;
  if (body == kFullBody) {
    *alpha = kOpaque;
    *r = ink.textR;
    *g = ink.textG;
    *b = ink.textB;
  } else if (body == 0) {
    *alpha = edge * 16;
    *r = ink.edgeR;
    *g = ink.edgeG;
    *b = ink.edgeB;
  } else {
    // With body at least 1, a is at least 16, so the division is defined.
    const int a = (kFullBody - body) * edge + 16 * body;
    const int weight = body * 4096 / a;
    *alpha = a;
    *r = ink.edgeR + (ink.textR - ink.edgeR) * weight / 256;
    *g = ink.edgeG + (ink.textG - ink.edgeG) * weight / 256;
    *b = ink.edgeB + (ink.textB - ink.edgeB) * weight / 256;
  }
}

// Clears shadesReady so the table is rebuilt in the new target's format; 1-byte targets use the
// screen index directly.
void PrepareGlyphPaint(const MEMIMG* target, const GlyphInk& ink, GlyphPaint* paint) {
  paint->target = target;
  paint->shadesReady = false;
  if (BytesPerPixel(target) == 1) {
    paint->textPixel = ink.textScreen & 0xFF;
  } else {
    paint->textPixel = GetColorFormatPixel(target->format, ink.textR, ink.textG, ink.textB, kOpaque);
  }
}

void PrepareGlyphShades(const GlyphInk& ink, GlyphPaint* paint) {
  const MEMIMG* target = paint->target;
  const bool alphaTarget = HasAlpha(target);
  const bool palette = BytesPerPixel(target) == 1;
  // All 256 byte values are filled, so any cell byte indexes the table directly.
  for (int level = 0; level < 256; ++level) {
    GlyphShade& shade = paint->shades[level];
    int alpha, r, g, b;
    MixGlyphLevel(static_cast<uint8_t>(level), ink, &alpha, &r, &g, &b);
    shade.alpha = static_cast<uint8_t>(alpha);
    if (palette) {
      // An index cannot be mixed: the stronger half of body and edge wins.
      const int body = level & kLevelMask;
      const int edge = level >> kLevelShift;
      // Body 9 with edge 3 draws the text index at full coverage; body 4 with edge 5 draws
      // nothing.
      shade.coverage = body >= kHalfLevel || edge >= kHalfLevel ? kOpaque : 0;
      shade.color = (body >= kHalfLevel ? ink.textScreen : ink.edgeScreen) & 0xFF;
      continue;
    }
    const int body = level & kLevelMask;
    // Scales alpha so a full edge alone (240) reaches 255; alpha 120 gives 127.
    shade.coverage = static_cast<uint8_t>(body == kFullBody ? kOpaque : std::min(kOpaque, alpha * kOpaque / kFullEdgeAlpha));
    // Alpha is packed only into alpha targets; otherwise coverage carries the strength.
    shade.color = GetColorFormatPixel(target->format, r, g, b, alphaTarget ? alpha : kOpaque);
  }
  paint->shadesReady = true;
}

void BlitGlyphToMemImg(MEMIMG* target, const GlyphCellImage& glyph, int64_t x64, int64_t y64, bool vertical,
                       const RECT& clip, bool keepBackground, const GlyphInk& ink, GlyphPaint* paint) {
  if (!target || !target->pixels || glyph.width <= 0 || glyph.height <= 0) return;
  const int w = vertical ? glyph.height : glyph.width;
  const int h = vertical ? glyph.width : glyph.height;
  const RECT bounds{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target->width),
                    std::min(clip.bottom, target->height)};
  // Computed in 64 bits so a corner far outside the int range clips to an empty area instead of
  // wrapping.
  const int64_t left = std::max<int64_t>(x64, bounds.left), top = std::max<int64_t>(y64, bounds.top);
  const int64_t right = std::min<int64_t>(x64 + w, bounds.right), bottom = std::min<int64_t>(y64 + h, bounds.bottom);
  if (left >= right || top >= bottom) return;
  // A glyph that reaches the target lies within its size of it: every value is an int.
  const RECT area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
  const int x = static_cast<int>(x64), y = static_cast<int>(y64);
  // The paint is reused across glyphs and rebuilt only for another target.
  if (paint->target != target) PrepareGlyphPaint(target, ink, paint);
  // Shades are built only when a level glyph first appears; 1-bit glyphs need only textPixel.
  if (glyph.bitsPerPixel != 1 && !paint->shadesReady) PrepareGlyphShades(ink, paint);
  switch (BytesPerPixel(target)) {
    case 1:
      DrawGlyph<uint8_t>(target, glyph, area, x, y, vertical, keepBackground, *paint);
      break;
    case 2:
      DrawGlyph<uint16_t>(target, glyph, area, x, y, vertical, keepBackground, *paint);
      break;
    case 4:
      DrawGlyph<uint32_t>(target, glyph, area, x, y, vertical, keepBackground, *paint);
      break;
    // Other pixel sizes draw nothing and skip the change mark.
    default:
      return;
  }
  // The pixels changed under the image's derived tables.
  MarkMemImgChanged(target);
}

}  // namespace rt
