// The goal's picture as the game draws it (the chip sheet "99", a skin for the waiting goal 98
// and one for the open goal 99, each its sign and pad over a glow frame drawn additively on
// top), and the stretch of it that shows lit: the columns where the glow frame is drawn or the
// picture itself is bright. The tests hold that stretch to the one where the goal takes the
// player (goal::Takes).
#pragma once
#include <algorithm>

#include "game/data/movement_rules.h"
#include "game/data/stage_format.h"
#include "tools/dataset/map_art.h"

namespace dataset_test {

// A picture pixel this bright or brighter shows lit on a stage's dark floor.
constexpr int kGoalLitLuma = 80;

inline int GoalLuma(dataset::Rgb c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// The columns of the picture (from its left edge) that show lit: [from, to); empty (from ==
// to) when none does.
struct LitStretch {
  int from = 0, to = 0;
  bool Empty() const { return from >= to; }
};

// The lit stretch of the goal of tile code `code` (98 or 99), on frame `frame` (0 the picture,
// 1 the glow) or both (-1).
inline LitStretch GoalLitStretch(int code, int frame = -1) {
  const dataset::ChipSheet* sheet = dataset::FindChipSheet("99");
  dataset::Canvas c(sheet->width, sheet->height);
  dataset::PaintChipSheet(c, "99", 0);
  const int skin = code - tile::kWaitingGoal;
  const int w = sheet->tileWidth, h = sheet->tileHeight;
  LitStretch lit{w, 0};
  for (int f = 0; f < 2; ++f) {
    if (frame >= 0 && f != frame) continue;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const dataset::Rgb p = c.At(skin * w + x, f * h + y);
        if (p == dataset::kTransparent) continue;
        // The glow is laid on additively, layer over layer: whatever it holds shows.
        if (f == 1 || GoalLuma(p) >= kGoalLitLuma) {
          lit.from = std::min(lit.from, x);
          lit.to = std::max(lit.to, x + 1);
        }
      }
    }
  }
  return lit;
}

}  // namespace dataset_test
