/*
 * Implements a 24-bit picture held as one packed 0x00RRGGBB word per pixel, along with colour
 * helpers and a repeatable pseudo-random stream. Pixels start as 0, which is the transparent
 * colour key. Most shapes draw through Set, Blend, Add or FillRect, and these clip to the canvas,
 * so shapes may run off its edges. SoftLight adds a second vector that holds one alpha byte per
 * pixel; AlphaAt reads it, and it reports 255 until that vector exists. Random hashes its text
 * seed with FNV-1a and then steps with xorshift32.
 */
#include "tools/dataset/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dataset {
namespace {

// Red goes in bits 16-23, green in 8-15 and blue in 0-7, so {1, 2, 3} packs to 0x010203.
uint32_t Pack(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }
Rgb Unpack(uint32_t v) {
  return Rgb{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
// Rounds a + (b - a) * amount / 255 by adding 127 before the division: for a=0, b=255, amount=128
// it gives 32767 / 255 = 128; for a=255, b=0 it gives 255 + (-32513 / 255) = 255 - 127 = 128.
uint8_t Lerp(uint8_t a, uint8_t b, int amount) {
  return static_cast<uint8_t>(a + ((static_cast<int>(b) - a) * amount + 127) / 255);
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, int amount) {
  // Out-of-range amounts stop at a or at b instead of overshooting.
  amount = std::clamp(amount, 0, 255);
  return Rgb{Lerp(a.r, b.r, amount), Lerp(a.g, b.g, amount), Lerp(a.b, b.b, amount)};
}

Rgb Scale(Rgb c, int percent) {
  // The product is taken in int before clamping, so 200 at 150% gives 300 and stores 255, and a
  // negative percent gives 0.
  auto s = [percent](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * percent / 100, 0, 255)); };
  return Rgb{s(c.r), s(c.g), s(c.b)};
}

// Uses the FNV-1a offset basis and prime. A zero state is replaced, because xorshift started from
// 0 returns 0 forever.
Random::Random(const std::string& text) : state_(2166136261u) {
  for (unsigned char ch : text) state_ = (state_ ^ ch) * 16777619u;
  if (state_ == 0) state_ = 1;
}

// The zero check also covers a seed constructor whose multiply and add wrap to exactly 0.
uint32_t Random::Next() {
  // xorshift32: small, fast and the same everywhere.
  if (state_ == 0) state_ = 0x6D2B79F5u;
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// Every pixel starts as 0, which is transparent black; the count is multiplied in size_t.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0) {}

Rgb Canvas::At(int x, int y) const {
  // Reads outside the canvas return kTransparent, so off-edge neighbours count as unpainted
  // (Outline relies on this).
  return Inside(x, y) ? Unpack(pixels_[static_cast<size_t>(y) * width_ + x]) : kTransparent;
}

void Canvas::Set(int x, int y, Rgb c) {
  if (Inside(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = Pack(c);
}

// A coverage of zero or less changes nothing, and a coverage of 255 or more sets c directly
// without mixing.
void Canvas::Blend(int x, int y, Rgb c, int coverage) {
  if (!Inside(x, y) || coverage <= 0) return;
  Set(x, y, coverage >= 255 ? c : Mix(At(x, y), c, coverage));
}

void Canvas::Add(int x, int y, Rgb c) {
  if (!Inside(x, y)) return;
  const Rgb d = At(x, y);
  // The sum is formed in int before capping, so 200 + 100 stores 255 and does not wrap to 44.
  auto add = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min(a + b, 255)); };
  Set(x, y, Rgb{add(d.r, c.r), add(d.g, c.g), add(d.b, c.b)});
}

// Changes only colours; any alpha made by SoftLight stays as it was.
void Canvas::Fill(Rgb c) { std::fill(pixels_.begin(), pixels_.end(), Pack(c)); }

// Clips to the canvas; an empty or inverted span ends early, and an empty row range makes the loop
// do nothing.
void Canvas::FillRect(const Rect& r, Rgb c) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.Right(), width_), y1 = std::min(r.Bottom(), height_);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    std::fill(pixels_.begin() + static_cast<size_t>(y) * width_ + x0,
              pixels_.begin() + static_cast<size_t>(y) * width_ + x1, Pack(c));
  }
}

// Does no clipping here, because Blend skips any pixel outside the canvas.
void Canvas::BlendRect(const Rect& r, Rgb c, int coverage) {
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) Blend(x, y, c, coverage);
  }
}

// Paints four bands: top, bottom, left and right. The corners are painted twice, and each band
// clips on its own.
void Canvas::FrameRect(const Rect& r, int thickness, Rgb c) {
  FillRect({r.x, r.y, r.w, thickness}, c);
  FillRect({r.x, r.Bottom() - thickness, r.w, thickness}, c);
  FillRect({r.x, r.y, thickness, r.h}, c);
  FillRect({r.Right() - thickness, r.y, thickness, r.h}, c);
}

void Canvas::Gradient(const Rect& r, Rgb from, Rgb to, bool vertical) {
  // Divides by length - 1 so the last line gets exactly `to`: with h=5, steps=4 and i=4 give 255.
  // A length of 1 keeps steps at 1, so only `from` is drawn.
  const int steps = std::max((vertical ? r.h : r.w) - 1, 1);
  for (int i = 0; i < (vertical ? r.h : r.w); ++i) {
    const Rgb c = Mix(from, to, i * 255 / steps);
    if (vertical) {
      FillRect({r.x, r.y + i, r.w, 1}, c);
    } else {
      FillRect({r.x + i, r.y, 1, r.h}, c);
    }
  }
}

void Canvas::FillCircle(int cx, int cy, int radius, Rgb c) {
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      // The radius/2 slack rounds the rim: for radius 4 the limit is 18, so (4,1) at 17 and (3,3)
      // at 18 are both drawn.
      if (x * x + y * y <= radius * radius + radius / 2) Set(cx + x, cy + y, c);
    }
  }
}

void Canvas::Ring(int cx, int cy, int radius, int thickness, Rgb c) {
  // When thickness reaches the radius, inner becomes 0 and the test d > 0 leaves out only the
  // centre pixel.
  const int inner = std::max(radius - thickness, 0);
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      const int d = x * x + y * y;
      if (d <= radius * radius + radius / 2 && d > inner * inner + inner / 2) Set(cx + x, cy + y, c);
    }
  }
}

void Canvas::Glow(int cx, int cy, int radius, Rgb c) {
  if (radius <= 0) return;
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      const double d = std::sqrt(static_cast<double>(x * x + y * y)) / radius;
      if (d >= 1.0) continue;
      // Falloff is quadratic: f is 1 at the centre and 0.25 halfway to the rim, and the result is
      // added with saturation.
      const double f = (1.0 - d) * (1.0 - d);
      Add(cx + x, cy + y, Rgb{static_cast<uint8_t>(c.r * f), static_cast<uint8_t>(c.g * f),
                              static_cast<uint8_t>(c.b * f)});
    }
  }
}

void Canvas::SoftLight(int cx, int cy, int radius, Rgb c) {
  if (radius <= 0) return;
  // The alpha vector is made on first use, all zero, so every pixel outside these discs becomes
  // fully transparent. A later disc overwrites both colour and alpha and does not take the
  // maximum.
  if (alpha_.empty()) alpha_.assign(pixels_.size(), 0);
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      if (!Inside(cx + x, cy + y)) continue;
      const double d = std::sqrt(static_cast<double>(x * x + y * y)) / radius;
      if (d >= 1.0) continue;
      const size_t i = static_cast<size_t>(cy + y) * width_ + cx + x;
      pixels_[i] = Pack(c);
      alpha_[i] = static_cast<uint8_t>(255.0 * (1.0 - d) * (1.0 - d));
    }
  }
}

uint8_t Canvas::AlphaAt(int x, int y) const {
  if (!Inside(x, y)) return 0;
  // Without an alpha vector every pixel inside the canvas reports 255, black included.
  return alpha_.empty() ? 255 : alpha_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::Line(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
  // Takes as many steps as the longer axis, so the square stamp moves at most one pixel per step:
  // from (0,0) to (4,2) the y values are 0,0,1,1,2. An even thickness reaches one pixel further
  // right and down.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int half = thickness / 2;
  for (int i = 0; i <= steps; ++i) {
    const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
    const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
    FillRect({x - half, y - half, thickness, thickness}, c);
  }
}

void Canvas::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c) {
  const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  // The cross product is taken in long. Its sign depends on winding, so a negative area flips all
  // three weights, which makes either vertex order fill. Pixels exactly on an edge (weight 0) are
  // drawn.
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
  };
  const long area = edge(x0, y0, x1, y1, x2, y2);
  // Collinear vertices enclose nothing, so nothing is drawn.
  if (area == 0) return;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      long w0 = edge(x1, y1, x2, y2, x, y), w1 = edge(x2, y2, x0, y0, x, y), w2 = edge(x0, y0, x1, y1, x, y);
      if (area < 0) {
        w0 = -w0;
        w1 = -w1;
        w2 = -w2;
      }
      if (w0 >= 0 && w1 >= 0 && w2 >= 0) Set(x, y, c);
    }
  }
}

void Canvas::FillChamfered(const Rect& r, int cut, Rgb c) {
  for (int y = 0; y < r.h; ++y) {
    const int fromTop = y, fromBottom = r.h - 1 - y;
    // The inset shrinks by one per row away from either end: with cut 3, rows 0, 1, 2 and 3 are
    // inset 3, 2, 1 and 0.
    const int inset = std::max({cut - fromTop, cut - fromBottom, 0});
    FillRect({r.x + inset, r.y + y, r.w - 2 * inset, 1}, c);
  }
}

void Canvas::FrameChamfered(const Rect& r, int cut, int thickness, Rgb c) {
  // Draws the outer shape and a shape shrunk by thickness as white masks on scratch canvases.
  // Pixels inside the first and outside the second form the frame. The inner cut is reduced by
  // thickness/2.
  Canvas mask(r.w, r.h);
  mask.FillChamfered({0, 0, r.w, r.h}, cut, kWhite);
  Canvas inner(r.w, r.h);
  inner.FillChamfered({thickness, thickness, r.w - 2 * thickness, r.h - 2 * thickness},
                      std::max(cut - thickness / 2, 0), kWhite);
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      if (mask.At(x, y) == kWhite && !(inner.At(x, y) == kWhite)) Set(r.x + x, r.y + y, c);
    }
  }
}

// Colour only: black pixels overwrite what is here, clipping happens through Set, and the source
// alpha is not copied.
void Canvas::Paste(const Canvas& from, int x, int y) {
  for (int sy = 0; sy < from.height(); ++sy) {
    for (int sx = 0; sx < from.width(); ++sx) Set(x + sx, y + sy, from.At(sx, sy));
  }
}

void Canvas::PasteKeyed(const Canvas& from, int x, int y) {
  for (int sy = 0; sy < from.height(); ++sy) {
    for (int sx = 0; sx < from.width(); ++sx) {
      const Rgb c = from.At(sx, sy);
      if (!(c == kTransparent)) Set(x + sx, y + sy, c);
    }
  }
}

// Gathers the edge pixels first and then paints them, so newly painted pixels do not count as
// painted neighbours during the same pass. Neighbours outside r are still tested.
void Canvas::Outline(const Rect& r, Rgb c) {
  const auto painted = [this](int x, int y) { return !(At(x, y) == kTransparent); };
  std::vector<std::pair<int, int>> edge;
  for (int y = std::max(r.y, 0); y < std::min(r.Bottom(), height_); ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.Right(), width_); ++x) {
      if (painted(x, y)) continue;
      if (painted(x - 1, y) || painted(x + 1, y) || painted(x, y - 1) || painted(x, y + 1)) edge.emplace_back(x, y);
    }
  }
  for (const auto& [x, y] : edge) Set(x, y, c);
}

}  // namespace dataset
