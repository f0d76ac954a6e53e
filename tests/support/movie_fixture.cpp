/*
 * Makes test movie bytes by filling a platform::MovieRecipe from MovieOptions at 10 frames per
 * second and handing it to platform::EncodeTestMovie. With moving set, each frame is painted by
 * PaintMovingFrame instead of a solid colour. NearColour compares decoded colours against expected
 * ones.
 */
#include "tests/support/movie_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testing_support {

const std::vector<uint32_t>& MovieColours() {
  // Each pair of these 0x00RRGGBB colours differs by 150 in some channel, far beyond NearColour's
  // default tolerance.
  static const std::vector<uint32_t> colours = {0xC83232, 0x32C832, 0x3232C8, 0xC8C832};
  return colours;
}

namespace {

// A textured picture that moves the way footage does: a fine grain over soft bands of
// colour, panned across the frame, with a bright disc crossing it and turning shades.
void PaintMovingFrame(const MovieOptions& options, size_t index, uint8_t* pixels) {
  const int w = options.width, h = options.height;
  const double t = static_cast<double>(index);
  // The pattern pans 3 pixels right and 1.5 down per frame. The disc's centre sweeps from 0.2 to
  // 0.8 of the width over 48 frames, then restarts.
  const double panX = 3.0 * t, panY = 1.5 * t;
  const double discX = w * (0.2 + 0.6 * std::fmod(t / 48.0, 1.0)), discY = h * (0.5 + 0.3 * std::sin(t / 9.0));
  const double radius = h / 5.0;
  // The grain sequence restarts each frame, so the noise at a pixel position repeats in every
  // frame; grain >> 27 is 0 to 31, giving noise -16 to 15.
  uint32_t grain = 0x9E3779B9u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      grain = grain * 1664525u + 1013904223u;
      const double sx = x + panX, sy = y + panY;
      const int noise = static_cast<int>(grain >> 27) - 16;
      double b = 110 + 60 * std::sin(sx / 23.0) + 40 * std::cos(sy / 17.0 + sx / 41.0);
      double g = 120 + 70 * std::sin((sx + sy) / 31.0);
      double r = 100 + 80 * std::cos(sy / 19.0 - t / 7.0);
      const double dx = x - discX, dy = y - discY;
      if (dx * dx + dy * dy < radius * radius) {
        r = 230 - 40 * std::sin(t / 5.0);
        g = 200 + dx * 0.3;
        b = 90 + dy * 0.4;
      }
      // Four bytes per pixel: blue, green, red, zero.
      uint8_t* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(b) + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(g) + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>(r) + noise, 0, 255));
      p[3] = 0;
    }
  }
}

}  // namespace

std::string MakeMovie(const MovieOptions& options) {
  platform::MovieRecipe recipe;
  recipe.container = options.container;
  recipe.width = options.width;
  recipe.height = options.height;
  recipe.framesPerSecond = 10;
  recipe.colours = options.colours;
  recipe.audioRate = options.audioRate;
  if (options.moving) recipe.paint = [&options](size_t index, uint8_t* pixels) { PaintMovingFrame(options, index, pixels); };
  const std::vector<uint8_t> bytes = platform::EncodeTestMovie(recipe);
  return std::string(bytes.begin(), bytes.end());
}

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
  // Only the low three bytes count: 0xC83232 and 0xC03A32 differ by 8 in red and green, within 12.
  for (int shift = 0; shift < 24; shift += 8) {
    const int x = static_cast<int>(a >> shift & 0xFF);
    const int y = static_cast<int>(b >> shift & 0xFF);
    if (std::abs(x - y) > tolerance) return false;
  }
  return true;
}

}  // namespace testing_support
