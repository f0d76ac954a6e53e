#include "game/mission/enemy_sight.h"
#include "game/mission/shots.h"

namespace {
// The wall of kind 7 and the shield of kind 36 stand in the way of a beam.
struct BlockerBox {
  int kind, left, top, right, bottom;
};
constexpr BlockerBox kBlockers[] = {{7, -15, -35, 5, 35}, {36, -50, -50, 50, 50}};
}  // namespace

void AppendShotBeamStops(std::vector<BeamStop>& out) {
  for (const Shot& s : shots) {
    if (s.active != 1) continue;
    for (const BlockerBox& b : kBlockers) {
      if (s.kind != b.kind) continue;
      out.push_back({static_cast<float>(s.x + b.left), static_cast<float>(s.y + b.top), static_cast<float>(s.x + b.right),
                     static_cast<float>(s.y + b.bottom)});
    }
  }
}
