// The mechanisms the story's road is to show a new player, laid into the floors it walks.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace dataset::stage_maps {

// Lays what the stage must show on the story's road into the floors the road walks along:
// a pipe over a pit of spikes, a shutter with a key on each side, a conveyor, crumbling
// blocks, a pitfall, a breakable block, a terminal with a camera over it. The road is
// planned again with them in the checks.
bool Generator::OnTheRoad(const StageNeeds& needs) {
  if (needs.roadMechanics == 0 || needs.roadTo == 0) return true;
  std::vector<Stretch> stretches;
  if (!RoadStretches(needs, &stretches)) return false;
  std::vector<bool> used(static_cast<size_t>(width_ * static_cast<int>(bands_.size())), false);
  // Each mechanism the road is to show, in this order: its Met bit, its width in columns, the
  // rows of room its band has, and how it is built.
  struct OnRoad {
    uint32_t met;
    int width, minRoom, maxRoom;
    bool (Generator::*build)(const Band& b, int a);
  };
  static constexpr OnRoad kOnRoad[] = {
      {stage_route::kMetPipe, 10, 4, 5, &Generator::PipeOverSpikes},
      {stage_route::kMetShutter, 5, 3, 5, &Generator::ShutterAndKeys},
      {stage_route::kMetConveyor, 2, 3, 5, &Generator::Conveyor},
      {stage_route::kMetCrumbling, 3, 3, 5, &Generator::CrumblingBlocks},
      {stage_route::kMetPitfall, 2, 3, 5, &Generator::Pitfall},
      {stage_route::kMetBreakable, 1, 3, 5, &Generator::BreakableBlock},
      {stage_route::kMetTerminal, 1, 3, 5, &Generator::TerminalUnderCamera},
  };
  for (const OnRoad& m : kOnRoad) {
    if ((needs.roadMechanics & m.met) != 0 && !LayOnRoad(stretches, &used, m.width, m.minRoom, m.maxRoom, m.build)) {
      return false;
    }
  }
  return true;
}

// The stretches of floor the story's road walks along, between the spots it stops at, as the
// road is planned on the layout so far; false when it finds no road.
bool Generator::RoadStretches(const StageNeeds& needs, std::vector<Stretch>* stretches) {
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
  const std::optional<stage_route::Spot> entry = RoadEntry(map, needs);
  if (!entry) return false;
  stage_route::MoveGraph graph(map, kMaxRouteSpots);
  const std::vector<stage_route::Move> plan = stage_route::Routes(graph, *entry).PlanTo(stage_route::Target::Door(needs.roadTo));
  if (plan.empty()) return false;
  stage_route::Spot at = *entry;
  for (const stage_route::Move& m : plan) {
    if (m.kind == stage_route::MoveKind::kWalk && m.to.row == at.row) {
      const auto band = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return b.Feet() == at.row; });
      if (band != bands_.end()) {
        stretches->push_back({static_cast<int>(band - bands_.begin()), std::min(at.column, m.to.column) + 1,
                              std::max(at.column, m.to.column) - 1});
      }
    }
    at = m.to;
  }
  return true;
}

// A column of a band with nothing in its room and a plain block under it, that no mechanism
// laid before (`used`) takes.
bool Generator::PlainOnRoad(const std::vector<bool>& used, int band, int c) const {
  const Band& b = bands_[static_cast<size_t>(band)];
  if (c < 1 || c > width_ - 2 || used[static_cast<size_t>(band * width_ + c)]) return false;
  if (std::find(dropColumns_.begin(), dropColumns_.end(), c) != dropColumns_.end()) return false;
  for (int r = b.top; r <= b.Feet(); ++r) {
    if (Cell(c, r) != 0) return false;
  }
  const int floor = Cell(c, b.floor);
  return floor >= tile::kBlock && floor <= tile::kBlock + 4;
}

// Lays one mechanism of `width` columns somewhere along the road; false when none fits.
bool Generator::LayOnRoad(const std::vector<Stretch>& stretches, std::vector<bool>* used, int width, int minRoom,
                          int maxRoom, bool (Generator::*build)(const Band& b, int a)) {
  for (const Stretch& s : stretches) {
    const Band& b = bands_[static_cast<size_t>(s.band)];
    const int room = b.floor - b.top;
    if (room < minRoom || room > maxRoom) continue;
    for (int a = s.first; a + width - 1 <= s.last; ++a) {
      bool free = true;
      for (int c = a; c < a + width && free; ++c) free = PlainOnRoad(*used, s.band, c);
      if (!free || !(this->*build)(b, a)) continue;
      for (int c = a - 1; c <= a + width; ++c) {
        if (c >= 0 && c < width_) {
          (*used)[static_cast<size_t>(s.band * width_ + c)] = true;
          Close(s.band, c);
        }
      }
      return true;
    }
  }
  return false;
}

// The pipe over four spikes, too wide to jump, wants a band of four or five rows of room:
// low enough for a jump to reach it from the floor. Like the duct's, it reaches a cell
// past the pit at each end, over floor, and runs from wall to wall.
bool Generator::PipeOverSpikes(const Band& b, int a) {
  Set(a, b.top, tile::kBlock + skin_);
  Set(a + 1, b.top, 86);
  for (int c = a + 2; c <= a + 7; ++c) Set(c, b.top, 87);
  for (int c = a + 3; c <= a + 6; ++c) Set(c, b.floor, 21);
  Set(a + 8, b.top, 88);
  Set(a + 9, b.top, tile::kBlock + skin_);
  return true;
}

bool Generator::ShutterAndKeys(const Band& b, int a) {
  Set(a, b.Feet(), 177);
  Set(a + 4, b.Feet(), 177);
  for (int r = b.top; r < b.Feet() - 1; ++r) Set(a + 2, r, tile::kBlock + skin_);
  Set(a + 2, b.Feet() - 1, 58);
  return true;
}

bool Generator::Conveyor(const Band& b, int a) {
  Set(a, b.floor, random_.Below(2) == 0 ? 75 : 76);
  Set(a + 1, b.floor, 0);
  return true;
}

bool Generator::CrumblingBlocks(const Band& b, int a) {
  for (int c = a; c < a + 3; ++c) Set(c, b.floor, 59);
  return true;
}

bool Generator::Pitfall(const Band& b, int a) {
  Set(a, b.floor, 61);
  Set(a + 1, b.floor, 0);
  return true;
}

bool Generator::BreakableBlock(const Band& b, int a) {
  Set(a, b.Feet(), 89);
  return true;
}

// The terminal, and a camera over the road on its screen that it switches off.
bool Generator::TerminalUnderCamera(const Band& b, int a) {
  const int screen = a / kScreenColumns;
  for (int d = 1; d <= 6; ++d) {
    for (int x : {a + d, a - d}) {
      if (x < 1 || x > width_ - 2 || x / kScreenColumns != screen) continue;
      if (Cell(x, b.top) != 0 || Cell(x, b.top + 1) != 0) continue;
      if (PlaceMachine({enemy_kind::kFixedCamera, enemy_kind::kSweepingCamera}, x, b.top)) {
        Set(a, b.Feet(), 11);
        return true;
      }
    }
  }
  return false;
}

}  // namespace dataset::stage_maps
