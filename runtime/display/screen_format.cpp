/*
 * Answers the screen's size, depth and colour layout from the screen state record, substituting
 * the defaults for any field left 0. The window-mode client size and the kind of software image
 * are derived from these. Colour values are split with the output surfaces' screen format, or with
 * the standard format of the image kind when software rendering runs at a depth other than the
 * requested one.
 */
#include "runtime/display/screen_format.h"

#include <algorithm>

#include "runtime/core/window.h"
#include "runtime/image/color_format.h"
#include "runtime/image/display_state.h"
#include "runtime/image/memimg.h"

namespace rt {
namespace {

// Bounds of a scaled client side, so that no scale can ask for an empty or absurd window.
constexpr double kMinClientSide = 1.0;
constexpr double kMaxClientSide = 16384.0;

// The product is clamped and then truncated: a 640 side at scale 1.5 gives 960, and a scale of 0
// gives 1.
int ScaledClientSide(int screenSide) {
  const double side = screenSide * GetWindowScale();
  return static_cast<int>(std::clamp(side, kMinClientSide, kMaxClientSide));
}

// Scales a component of `width` bits to 0..255. For example, the 5-bit values 31 and 16 give 255
// and 131. A width of 0 means the format has no such component and gives 0.
int Unpack(uint32_t color, uint32_t mask, int shift, int width) {
  if (width == 0) return 0;
  return static_cast<int>(((color & mask) >> shift) * 255 / ((1u << width) - 1));
}

}  // namespace

int GetScreenSize(int* width, int* height) {
  const ScreenState& s = GetScreenStateRecord();
  // Width and height fall back to their defaults independently, and a null pointer is skipped.
  if (width) *width = s.screenWidth != 0 ? s.screenWidth : kDefaultScreenWidth;
  if (height) *height = s.screenHeight != 0 ? s.screenHeight : kDefaultScreenHeight;
  return 0;
}

int ScreenWidth() {
  int width = 0;
  GetScreenSize(&width, nullptr);
  return width;
}

int ScreenHeight() {
  int height = 0;
  GetScreenSize(nullptr, &height);
  return height;
}

int ScaledClientWidth() { return ScaledClientSide(ScreenWidth()); }
int ScaledClientHeight() { return ScaledClientSide(ScreenHeight()); }

int GetScreenColorBitDepth() {
  const int bits = GetScreenStateRecord().requestedBits;
  return bits != 0 ? bits : kDefaultScreenBits;
}

// Only a depth of exactly 16 gives the 565 kind; any other depth gives XRGB.
int ScreenImageKind() { return GetScreenColorBitDepth() == 16 ? kMemImgKind565 : kMemImgKindXRGB; }

int GetColorComponents(uint32_t color, int* r, int* g, int* b) {
  const ScreenState& s = GetScreenStateRecord();
  // With software rendering at a depth other than the requested one, the colour values follow the
  // software image kind, so that kind's standard format is used to split them.
  const ColorFormat* format = s.path.SoftwareRendering() && GetScreenColorBitDepth() != s.path.ScreenBits()
                                  ? GetStandardColorFormat(ScreenImageKind(), 0, 0)
                                  : &GetOutputSurfaces().screenColorFormat;
  if (r) *r = Unpack(color, format->redMask, format->redShift, format->redWidth);
  if (g) *g = Unpack(color, format->greenMask, format->greenShift, format->greenWidth);
  if (b) *b = Unpack(color, format->blueMask, format->blueShift, format->blueWidth);
  return 0;
}

}  // namespace rt
