/*
 * Manages in-memory images of several kinds (565, XRGB, 8-bit and Z16), each with an optional
 * palette or alpha channel, and three caches built from their pixels: a premultiplied alpha plane,
 * a run table and key spans. InitMemImg and the Create functions set up a record and allocate or
 * adopt its buffers; ReleaseMemImg frees them, and DeriveMemImg makes a view onto a parent's
 * pixels that owns nothing. The Blt functions clip a transfer with ClipTransfer and hand it to the
 * conversion blitter. Every pixel write goes through MarkMemImgChanged, which invalidates the
 * caches until the Rebuild functions or KeySpansForKeyedCopy compute them again.
 */
#include "runtime/image/memimg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/core/memory.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/display_state.h"

namespace rt {
namespace {

// With a pitch of -1, row bytes are rounded up to a multiple of 16: a 565 image 10 pixels wide has
// 20 row bytes and gets a pitch of 32.
constexpr int kPitchAlign = 16;

// Returns the smallest n with 2^n >= value, for example 5 for 20 (32 >= 20), and 0 for any value
// up to 1.
int SmallestPowerOfTwoShift(int64_t value) {
  int n = 0;
  while ((int64_t{1} << n) < value) ++n;
  return n;
}

void SetTablePointers(MEMIMG* image) {
  image->paletteTable = image->palette;
  image->workPaletteTable = image->workPalette;
}

// Transparent-colour tests compare the stored pixel: all 32 bits, the 16-bit word, or the
// index byte of a paletted image.
bool IsTransparentPixel(const MEMIMG* image, const uint8_t* p) {
  // For a paletted image only the low byte of transparentColor is compared with the index.
  if (image->paletteFlag) return p[0] == (image->transparentColor & 0xFF);
  if (image->kind == kMemImgKindXRGB) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v == image->transparentColor;
  }
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v == (image->transparentColor & 0xFFFF);
}

uint8_t RunClassOf(const MEMIMG* image, const uint8_t* p) {
  if (image->alphaFlag) {
    // A 565 pixel with alpha takes 4 bytes, with the colour word in the first two and alpha in the
    // third; an XRGB pixel keeps alpha in its fourth byte. Alpha 0 is skipped, 255 is opaque and
    // anything between is translucent.
    const uint8_t a = image->kind == kMemImgKind565 ? p[2] : p[3];
    if (a == 0) return kRunClassSkip;
    return a == 255 ? kRunClassOpaque : kRunClassTranslucent;
  }
  return IsTransparentPixel(image, p) ? kRunClassSkip : kRunClassOpaque;
}

// Clips a copy of srcRect against the source and the destination and moves the destination
// point with it; false when nothing is left.
bool ClipTransfer(RECT* src, int* destX, int* destY, int srcW, int srcH, int destW, int destH) {
  // Clipping is done in 64 bits, so moving the destination by a negative left or adding a width
  // never overflows int.
  int64_t left = src->left, top = src->top, right = src->right, bottom = src->bottom;
  int64_t dx = *destX, dy = *destY;
  if (left < 0) {
    dx -= left;
    left = 0;
  }
  if (top < 0) {
    dy -= top;
    top = 0;
  }
  right = std::min<int64_t>(right, srcW);
  bottom = std::min<int64_t>(bottom, srcH);
  if (dx < 0) {
    left -= dx;
    dx = 0;
  }
  if (dy < 0) {
    top -= dy;
    dy = 0;
  }
  // Example: a source rectangle of {-5,0,20,10} drawn at x 3 moves to x 8 with left 0, is cut to a
  // 16-wide source, then cut to 0 + (20 - 8) = 12 for a destination 20 wide.
  right = std::min<int64_t>(right, left + (destW - dx));
  bottom = std::min<int64_t>(bottom, top + (destH - dy));
  if (right <= left || bottom <= top) return false;
  *src = RECT{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
              static_cast<int32_t>(bottom)};
  *destX = static_cast<int>(dx);
  *destY = static_cast<int>(dy);
  return true;
}

}  // namespace

// Paletted images use one byte per pixel. 565 with alpha uses four, XRGB four and kind 8 one; Z16
// and any other kind use two.
int MemImgBytesPerPixel(int kind, int paletteFlag, int alphaFlag) {
  if (paletteFlag) return 1;
  switch (kind) {
    case kMemImgKind565:
      return alphaFlag ? 4 : 2;
    case kMemImgKindXRGB:
      return 4;
    case kMemImgKind8:
      return 1;
    default:
      return 2;
  }
}

int InitMemImg(MEMIMG* image, int width, int height, int pitch, uint32_t transparentColor, int kind, int paletteFlag,
               int alphaFlag, int buffersFlag) {
  // A record that already carries the magic is refused, so a record must be zeroed or released
  // before it is initialised again.
  if (image->magic == kMemImgMagic) return -1;
  if (kind < kMemImgKind565 || kind > kMemImgKindZ16 || width < 0 || height < 0) return -1;
  // Kinds from 8 upward never get a palette or alpha, and alpha is dropped whenever a palette is
  // set.
  if (kind >= kMemImgKind8) paletteFlag = alphaFlag = 0;
  paletteFlag = paletteFlag ? 1 : 0;
  alphaFlag = (alphaFlag && !paletteFlag) ? 1 : 0;

  image->width = width;
  image->height = height;
  image->transparentColor = transparentColor;
  image->kind = kind;
  image->paletteFlag = paletteFlag;
  image->alphaFlag = alphaFlag;
  image->alphaPlaneValid = 0;
  image->runTableValid = 0;
  image->keySpansValid = 0;
  image->keyedCopies = 0;
  image->farFilled = 0;
  SetTablePointers(image);

  const int64_t rowBytes = int64_t{MemImgBytesPerPixel(kind, paletteFlag, alphaFlag)} * width;
  // A caller's pitch is kept as given but must hold a full row and fit in 32 bits.
  const int64_t chosenPitch = pitch == -1 ? (rowBytes + kPitchAlign - 1) & ~int64_t{kPitchAlign - 1} : pitch;
  if (chosenPitch < rowBytes || chosenPitch > INT32_MAX) return -1;
  image->pitch = static_cast<int32_t>(chosenPitch);
  // pitchShift is kept only when the pitch is an exact power of two. Width 8 XRGB gives 32 row
  // bytes, shift 5 and pitch 32, so 5; width 20 565 gives pitch 48 but 2^6 = 64, so -1.
  const int shift = SmallestPowerOfTwoShift(pitch == -1 ? rowBytes : pitch);
  image->pitchShift = (int64_t{1} << shift) == chosenPitch ? shift : -1;
  image->format = GetStandardColorFormat(kind, alphaFlag, paletteFlag);

  const int64_t planeBytes = chosenPitch * height;
  // Each run byte covers at least one pixel, so a row needs at most width bytes plus its end
  // marker.
  const int64_t runBytes = (int64_t{width} + kRunTableRowSlack) * height;
  if (planeBytes > INT32_MAX || runBytes > INT32_MAX) return -1;

  // Whatever this call allocates is given back when a later allocation fails.
  uint8_t* ownPixels = nullptr;
  // Pixels already set by the caller are adopted and marked borrowed, so ReleaseMemImg leaves them
  // alone.
  if (image->pixels == nullptr) {
    ownPixels = static_cast<uint8_t*>(RT_ALLOC(static_cast<size_t>(planeBytes)));
    if (ownPixels == nullptr) return -1;
    image->pixels = ownPixels;
    image->borrowed = 0;
  } else {
    image->borrowed = 1;
  }
  uint8_t* ownPlane = nullptr;
  uint8_t* ownRuns = nullptr;
  // The alpha plane is the same size as the pixel plane. Buffers already present on the record are
  // kept rather than replaced.
  if (buffersFlag) {
    bool failed = false;
    if (alphaFlag && image->alphaPlane == nullptr) {
      ownPlane = static_cast<uint8_t*>(RT_ALLOC(static_cast<size_t>(planeBytes)));
      failed = ownPlane == nullptr;
    }
    if (!failed && kind != kMemImgKind8 && image->runTable == nullptr) {
      ownRuns = static_cast<uint8_t*>(RT_ALLOC(static_cast<size_t>(runBytes)));
      failed = ownRuns == nullptr;
    }
    // Only buffers this call allocated are given back; the caller's pixels, plane and run table
    // are left in place.
    if (failed) {
      MemFree(ownPlane);
      if (ownPixels) {
        MemFree(ownPixels);
        image->pixels = nullptr;
      }
      return -1;
    }
    if (ownPlane) image->alphaPlane = ownPlane;
    if (ownRuns) image->runTable = ownRuns;
  }
  // The magic is set only on success, so a failed init leaves a record that ReleaseMemImg ignores.
  image->magic = kMemImgMagic;
  return 0;
}

int CreateMemImg(MEMIMG* image, int width, int height, int kind) {
  std::memset(image, 0, sizeof(*image));
  // Zeroing first clears any stale pixel pointer, so the pixels are always allocated. Kind -1
  // follows the screen: 565 at 16 bits, XRGB otherwise.
  if (kind == -1) kind = GetScreenStateRecord().path.ScreenBits() == 16 ? kMemImgKind565 : kMemImgKindXRGB;
  return InitMemImg(image, width, height, -1, 0, kind, 0, 0, 0);
}

int CreateZBufferMemImg(MEMIMG* image, int width, int height) {
  std::memset(image, 0, sizeof(*image));
  return InitMemImg(image, width, height, -1, 0, kMemImgKindZ16, 0, 0, 0);
}

// The alpha plane, run table and key spans are freed even when the caller supplied them to
// InitMemImg. Clearing the magic makes a second call do nothing.
void ReleaseMemImg(MEMIMG* image) {
  if (image->magic != kMemImgMagic) return;
  if (!image->borrowed) MemFree(image->pixels);
  MemFree(image->alphaPlane);
  MemFree(image->runTable);
  MemFree(image->keySpans);
  image->pixels = nullptr;
  image->alphaPlane = nullptr;
  image->runTable = nullptr;
  image->keySpans = nullptr;
  image->keySpansValid = 0;
  image->magic = 0;
}

void DeriveMemImg(MEMIMG* view, const MEMIMG* parent, int x, int y, int width, int height) {
  // A view never reaches outside its parent.
  x = std::clamp(x, 0, parent->width);
  y = std::clamp(y, 0, parent->height);
  width = std::clamp(width, 0, parent->width - x);
  height = std::clamp(height, 0, parent->height - y);
  const int bytes = parent->format ? parent->format->pixelByte
                                   : MemImgBytesPerPixel(parent->kind, parent->paletteFlag, parent->alphaFlag);
  view->magic = kMemImgMagic;
  view->width = width;
  view->height = height;
  view->pitch = parent->pitch;
  view->pitchShift = parent->pitchShift;
  view->format = parent->format;
  view->transparentColor = parent->transparentColor;
  view->kind = parent->kind;
  view->paletteFlag = parent->paletteFlag;
  view->paletteCount = parent->paletteCount;
  view->alphaFlag = parent->alphaFlag;
  view->alphaPlaneValid = 0;
  view->runTableValid = 0;
  view->keySpansValid = 0;
  view->keyedCopies = 0;
  view->farFilled = 0;
  // Marked borrowed so that a view passed to ReleaseMemImg by mistake frees nothing.
  view->borrowed = 1;
  view->paletteTable = parent->paletteTable;
  view->workPaletteTable = parent->workPaletteTable;
  // The view starts x * bytes + y * pitch into the parent's pixels, for example 3 * 4 + 2 * 64 =
  // 140 for XRGB at (3,2) with pitch 64. It has no caches of its own and shares the parent's
  // palette tables.
  view->pixels = parent->pixels ? parent->pixels + int64_t{x} * bytes + int64_t{y} * parent->pitch : nullptr;
  view->alphaPlane = nullptr;
  view->runTable = nullptr;
  view->keySpans = nullptr;
}

int HasMemImgPixels(const MEMIMG* image) { return image->pixels != nullptr ? 1 : 0; }

// A null rectangle means the whole source. The destination's caches are invalidated before the
// blitter writes to it.
void BltMemImg(MEMIMG* dest, const MEMIMG* source, const RECT* sourceRect, int destX, int destY) {
  if (dest->pixels == nullptr || source->pixels == nullptr || !dest->format || !source->format) return;
  RECT r = sourceRect ? *sourceRect : RECT{0, 0, source->width, source->height};
  if (!ClipTransfer(&r, &destX, &destY, source->width, source->height, dest->width, dest->height)) return;
  MarkMemImgChanged(dest);
  ConvertColorFormatBlt(dest->pixels, dest->pitch, dest->format, source->pixels, source->pitch, source->format, nullptr,
                        0, nullptr, destX, destY, &r, ConvertBltOptions{});
}

void BltMemImgToGraphImage(GraphImage* dest, const MEMIMG* source, int x, int y, int width, int height, int destX,
                           int destY, uint32_t transparentColor, int keyFlag) {
  // Only 565 and XRGB sources without a palette or alpha are copied. transparentColor is passed as
  // the key and keyFlag as the skip option.
  if (source->kind != kMemImgKind565 && source->kind != kMemImgKindXRGB) return;
  if (source->paletteFlag || source->alphaFlag) return;
  if (dest->pixels == nullptr || source->pixels == nullptr || !source->format) return;
  // Right and bottom saturate at INT32_MAX, so a huge width cannot wrap around to a negative edge.
  RECT r{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + width, INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(int64_t{y} + height, INT32_MAX))};
  if (!ClipTransfer(&r, &destX, &destY, source->width, source->height, dest->width, dest->height)) return;
  ConvertBltOptions o;
  o.keyColor = transparentColor;
  o.transparentSkip = keyFlag;
  ConvertColorFormatBlt(dest->pixels, dest->pitch, &dest->format, source->pixels, source->pitch, source->format,
                        nullptr, 0, nullptr, destX, destY, &r, o);
}

// Returns -1 when clipping leaves nothing or the blitter fails, otherwise 0.
int BltGraphImageToMemImg(const GraphImage* image, const GraphImage* alphaImage, MEMIMG* dest, int sourceX, int sourceY,
                          int width, int height, int destX, int destY, int option) {
  if (image->pixels == nullptr || dest->pixels == nullptr || dest->format == nullptr) return -1;
  RECT r{sourceX, sourceY, static_cast<int32_t>(std::min<int64_t>(int64_t{sourceX} + width, INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(int64_t{sourceY} + height, INT32_MAX))};
  const RECT requested = r;
  const int requestedX = destX, requestedY = destY;
  if (!ClipTransfer(&r, &destX, &destY, image->width, image->height, dest->width, dest->height)) return -1;
  const bool clipped = r.left != requested.left || r.top != requested.top || r.right != requested.right ||
                       r.bottom != requested.bottom || destX != requestedX || destY != requestedY;
  const bool colourKind = dest->kind == kMemImgKind565 || dest->kind == kMemImgKindXRGB;

  // The 8-bit and Z16 kinds get a plain conversion without an alpha image or key.
  if (!colourKind) {
    ConvertColorFormatBlt(dest->pixels, dest->pitch, dest->format, image->pixels, image->pitch, &image->format, nullptr,
                          0, nullptr, destX, destY, &r, ConvertBltOptions{});
  } else {
    // The alpha image is read at the source rectangle's coordinates.
    const bool withAlpha = alphaImage != nullptr && alphaImage->pixels != nullptr && alphaImage->width >= r.right &&
                           alphaImage->height >= r.bottom;
    ConvertBltOptions o;
    o.keyToAlpha = option;
    o.keyColor = dest->transparentColor;
    const int result =
        ConvertColorFormatBlt(dest->pixels, dest->pitch, dest->format, image->pixels, image->pitch, &image->format,
                              withAlpha ? alphaImage->pixels : nullptr, withAlpha ? alphaImage->pitch : 0,
                              withAlpha ? &alphaImage->format : nullptr, destX, destY, &r, o);
    if (result < 0) return -1;
    // Without an alpha image, a paletted destination's paletteCount becomes the blitter's result
    // plus one, capped at 256.
    if (!withAlpha && dest->paletteFlag) dest->paletteCount = std::min(result + 1, 256);
  }

  if (dest->paletteFlag) {
    if (dest->kind == kMemImgKind565) {
      for (int i = 0; i < 256; ++i) {
        const uint8_t* e = image->format.palette[i];  // blue, green, red
        // Palette entries are stored blue, green, red. B=0xFF, G=0x80, R=0x40 gives 0x4000 |
        // 0x0400 | 0x001F = 0x441F.
        const uint16_t v = static_cast<uint16_t>((e[2] & 0xF8) << 8 | (e[1] & 0xFC) << 3 | e[0] >> 3);
        std::memcpy(dest->palette + 2 * i, &v, 2);
      }
      // The work palette starts as a copy: 256 words of 2 bytes here and 256 of 4 bytes below.
      std::memcpy(dest->workPalette, dest->palette, 512);
    } else {
      for (int i = 0; i < 256; ++i) {
        const uint8_t* e = image->format.palette[i];
        const uint32_t v = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
        std::memcpy(dest->palette + 4 * i, &v, 4);
      }
      std::memcpy(dest->workPalette, dest->palette, 1024);
    }
  }

  MarkMemImgChanged(dest);
  // The caches are rebuilt only after one unclipped transfer covering the whole colour image with
  // a run table present; otherwise MarkMemImgChanged leaves them invalid.
  if (clipped || width != dest->width || height != dest->height || !colourKind || dest->runTable == nullptr) return 0;
  if (dest->alphaFlag) RebuildMemImgAlphaPlane(dest);
  RebuildMemImgRunTable(dest);
  return 0;
}

// Writes a premultiplied copy of each pixel into the alpha plane, which uses the same pitch and 4
// bytes per pixel.
void RebuildMemImgAlphaPlane(MEMIMG* image) {
  if (!image->alphaFlag || image->alphaPlane == nullptr || image->pixels == nullptr) return;
  for (int y = 0; y < image->height; ++y) {
    const uint8_t* src = image->pixels + int64_t{y} * image->pitch;
    uint8_t* dst = image->alphaPlane + int64_t{y} * image->pitch;
    for (int x = 0; x < image->width; ++x, src += 4, dst += 4) {
      uint32_t out;
      if (image->kind == kMemImgKind565) {
        const uint32_t c = uint32_t{src[0]} | uint32_t{src[1]} << 8;
        const uint32_t a = src[2];
        // Each 565 field is multiplied by alpha and masked so the shift by 8 keeps only the scaled
        // field. Full red 0xF800 at alpha 128 gives 0x7C0000, masked to 0x780000, so red 15 out of
        // 31; alpha then goes in bits 16 to 23.
        out = ((((c & 0xF800) * a) & 0xF80000) | (((c & 0x07E0) * a) & 0x07E000) | (((c & 0x001F) * a) & 0x1F00)) >> 8;
        out |= a << 16;
      } else {
        const uint32_t a = src[3];
        out = (src[0] * a >> 8) | (src[1] * a >> 8) << 8 | (src[2] * a >> 8) << 16 | a << 24;
      }
      std::memcpy(dst, &out, 4);
    }
  }
  image->alphaPlaneValid = 1;
}

// Each byte is a run class ORed with its length minus one, and a run is at most kRunMaxLength
// pixels long. A row of two opaque and then three skipped pixels gives (opaque|1), (skip|2) and
// the row end marker.
void RebuildMemImgRunTable(MEMIMG* image) {
  if (image->runTable == nullptr || image->pixels == nullptr) return;
  if (image->kind != kMemImgKind565 && image->kind != kMemImgKindXRGB) return;
  const int bytes = MemImgBytesPerPixel(image->kind, image->paletteFlag, image->alphaFlag);
  uint8_t* out = image->runTable;
  for (int y = 0; y < image->height; ++y) {
    const uint8_t* p = image->pixels + int64_t{y} * image->pitch;
    int x = 0;
    while (x < image->width) {
      const uint8_t cls = RunClassOf(image, p + int64_t{x} * bytes);
      int n = 1;
      while (n < kRunMaxLength && x + n < image->width && RunClassOf(image, p + int64_t{x + n} * bytes) == cls) ++n;
      *out++ = static_cast<uint8_t>(cls | (n - 1));
      x += n;
    }
    *out++ = kRunRowEnd;
  }
  image->runTableValid = 1;
}

// Called whenever pixels change. It clears the validity of every cache and resets the keyed-copy
// count.
void MarkMemImgChanged(MEMIMG* image) {
  image->alphaPlaneValid = 0;
  image->runTableValid = 0;
  image->keySpansValid = 0;
  image->keyedCopies = 0;
  image->farFilled = 0;
}

// Returns null for paletted, alpha or non-colour images, and for those under 128*128 pixels:
// 100x150 is 15000, which is below 16384. Spans already built for the current key are reused.
const KeySpans* KeySpansForKeyedCopy(MEMIMG* image) {
  // Smaller pictures are drawn as fast row by row.
  constexpr int64_t kLeastPixels = 128 * 128;
  if (image->pixels == nullptr || image->paletteFlag || image->alphaFlag) return nullptr;
  if (image->kind != kMemImgKind565 && image->kind != kMemImgKindXRGB) return nullptr;
  if (int64_t{image->width} * image->height < kLeastPixels) return nullptr;
  KeySpans* spans = image->keySpans;
  if (image->keySpansValid && spans != nullptr && spans->key == image->transparentColor) return spans;
  // The first keyed copy after a change only counts, so spans are built only when an unchanged
  // image is copied a second time.
  if (image->keyedCopies < 1) {
    ++image->keyedCopies;
    return nullptr;
  }

  // Each row's stretches of the key, the short ones left inside the spans.
  const int bytes = MemImgBytesPerPixel(image->kind, 0, 0);
  std::vector<int32_t> rowFirst(static_cast<size_t>(image->height) + 1);
  std::vector<int32_t> pairs;
  for (int y = 0; y < image->height; ++y) {
    // rowFirst[y] is the index of row y's first pair, so row y's spans run from rowFirst[y] up to
    // rowFirst[y+1]. Each pair is a half-open [begin,end) stretch of non-key pixels.
    rowFirst[y] = static_cast<int32_t>(pairs.size() / 2);
    const uint8_t* row = image->pixels + int64_t{y} * image->pitch;
    const auto keyed = [&](int x) { return IsTransparentPixel(image, row + int64_t{x} * bytes); };
    for (int x = 0;;) {
      int begin = x;
      while (begin < image->width && keyed(begin)) ++begin;
      if (begin == image->width) break;
      int end = begin + 1;
      while (end < image->width && !keyed(end)) ++end;
      // A stretch merges with the row's previous one when the key gap between them is shorter than
      // kKeySpanMinGap. Pairs (2,5) and (6,10) have a gap of 6 - 5 = 1.
      const bool joined = pairs.size() / 2 > static_cast<size_t>(rowFirst[y]) && begin - pairs.back() < kKeySpanMinGap;
      if (joined) {
        pairs.back() = end;
      } else {
        pairs.push_back(begin);
        pairs.push_back(end);
      }
      x = end;
    }
  }
  rowFirst[image->height] = static_cast<int32_t>(pairs.size() / 2);

  // The spans are one block: the header, then rowFirst with height+1 entries, then the pairs. The
  // old block is freed first, so a failed allocation leaves keySpans null.
  const size_t rowBytes = rowFirst.size() * sizeof(int32_t), pairBytes = pairs.size() * sizeof(int32_t);
  MemFree(spans);
  spans = static_cast<KeySpans*>(RT_ALLOC(sizeof(KeySpans) + rowBytes + pairBytes));
  image->keySpans = spans;
  if (spans == nullptr) return nullptr;
  uint8_t* tables = reinterpret_cast<uint8_t*>(spans + 1);
  spans->key = image->transparentColor;
  spans->height = image->height;
  spans->rowFirst = reinterpret_cast<int32_t*>(tables);
  spans->pairs = reinterpret_cast<int32_t(*)[2]>(tables + rowBytes);
  std::memcpy(spans->rowFirst, rowFirst.data(), rowBytes);
  if (pairBytes != 0) std::memcpy(spans->pairs, pairs.data(), pairBytes);
  image->keySpansValid = 1;
  return spans;
}

int UpdateDrawStateHook() { return 0; }

}  // namespace rt
