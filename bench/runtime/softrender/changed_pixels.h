// The pixels a draw changes, counted before a case is timed: like work touches about as many
// pixels, so a peer that writes well beyond what ours draws (a whole box, the whole screen),
// or well short of it (a clipped or skipped draw), fails its case instead of lending its
// time to the ratio table.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "runtime/image/memimg.h"

namespace bench_support {

// Every byte of the screen holds this before a counted draw.
constexpr uint8_t kUntouchedByte = 0x5A;
// A peer that changes more pixels than ours by the first factor draws beyond the work
// compared; one that changes fewer than the second times ours leaves part of it undone.
constexpr double kMostPixelsOverOurs = 1.5;
constexpr double kFewestPixelsOverOurs = 0.5;

// The pixels draw changes on a screen of kUntouchedByte. The screen's own pixels are put
// back afterwards, so the timed runs draw on what they would have drawn on.
inline int64_t PixelsChangedBy(rt::MEMIMG& screen, const std::function<void()>& draw) {
  const size_t size = static_cast<size_t>(screen.pitch) * static_cast<size_t>(screen.height);
  const std::vector<uint8_t> kept(screen.pixels, screen.pixels + size);
  std::memset(screen.pixels, kUntouchedByte, size);
  draw();
  const int bytes = screen.format->pixelByte;
  int64_t changed = 0;
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* row = screen.pixels + static_cast<size_t>(y) * screen.pitch;
    for (int x = 0; x < screen.width; ++x) {
      for (int b = 0; b < bytes; ++b) {
        if (row[x * bytes + b] != kUntouchedByte) {
          ++changed;
          break;
        }
      }
    }
  }
  std::memcpy(screen.pixels, kept.data(), size);
  return changed;
}

// Notes the pixels a case changed as its counter; a peer's case (ours given) fails when it
// changed more than kMostPixelsOverOurs or fewer than kFewestPixelsOverOurs times ours.
// False when it failed.
inline bool NoteChangedPixels(benchmark::State& state, const char* counter, double changed,
                              std::optional<double> ours = std::nullopt) {
  state.counters[counter] = changed;
  if (ours && changed > *ours * kMostPixelsOverOurs) {
    state.SkipWithError("the peer changes pixels that ours leave alone");
    return false;
  }
  if (ours && changed < *ours * kFewestPixelsOverOurs) {
    state.SkipWithError("the peer leaves alone pixels that ours change");
    return false;
  }
  return true;
}

}  // namespace bench_support
