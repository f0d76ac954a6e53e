// The story's marks on a stage: its triggers on every road through it, and the people its
// scenes meet standing beside them.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace dataset::stage_maps {

// Puts a story trigger on every road from a way in (the start, a landing, a door) to a way
// out (a door or the goal), as early on it as a free cell allows; a road that already
// passes one keeps it. False when a road has no free cell for it.
bool Generator::PlaceTrigger(int code, const StageNeeds& needs) {
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
  stage_route::MoveGraph graph(map);
  graph.Allow(AbilitiesOf(needs));
  std::vector<std::pair<stage_route::Spot, int>> entries;  // the spot and the door it is (0 none)
  for (const Arrival& a : ArrivalsIn(record_, needs)) entries.push_back({{a.column, a.row}, a.door});
  const std::vector<int> doors = stage_route::DoorCodes(map);
  std::vector<stage_route::Target> exits;
  for (int door : doors) exits.push_back(stage_route::Target::Door(door));
  if (stage_.hasGoal) exits.push_back(stage_route::Target::Goal());
  for (const auto& [entry, entryDoor] : entries) {
    const stage_route::Routes routes(graph, entry);
    for (const stage_route::Target& exit : exits) {
      if (exit.door != 0 && exit.door == entryDoor) continue;
      const std::vector<stage_route::Move> plan = routes.PlanTo(exit);
      if (plan.empty()) continue;
      // The spots the player rests on along the road, the way in last: a trigger there
      // would start before the player has moved.
      std::vector<stage_route::Spot> spots;
      for (size_t i = 0; i + 1 < plan.size(); ++i) spots.push_back(plan[i].to);
      spots.push_back(entry);
      const auto holds = [&](const stage_route::Spot& s, int row) { return Cell(s.column, row) == code; };
      const bool passed = std::any_of(spots.begin(), spots.end(),
                                      [&](const stage_route::Spot& s) { return holds(s, s.row) || holds(s, s.row - 1); });
      if (passed) continue;
      bool placed = false;
      for (int headRoom = 0; headRoom < 2 && !placed; ++headRoom) {
        for (const stage_route::Spot& s : spots) {
          const int row = s.row - headRoom;
          if (row < 1 || Cell(s.column, row) != 0) continue;
          Set(s.column, row, code);
          triggerSpots_.push_back({code, s});
          placed = true;
          break;
        }
      }
      if (!placed) return Fail("no free cell for a story trigger");
    }
  }
  return true;
}

// The people a scene meets stand on the floor the player stands on at each cell of its
// trigger, a few cells to either side and facing it, so that wherever the scene starts they
// are in sight; never in a wall, and being no obstacle, they leave the road as it was.
bool Generator::PlacePeople() {
  if (people_.empty()) return true;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
  const auto standsAt = [&](int c, int r) {
    if (c < 1 || c > width_ - 2 || r < 2) return false;
    return !map.SolidOverlaps(c * kCellSize + 5, (r - 1) * kCellSize + 2, c * kCellSize + 35, (r + 1) * kCellSize) &&
           map.SolidOverlaps(c * kCellSize + 10, (r + 1) * kCellSize, c * kCellSize + 30, (r + 1) * kCellSize + 4);
  };
  // A walk along the floor from the spot to the cell, and the cell free for a figure.
  const auto place = [&](const stage_route::Spot& s, int side, int code) {
    for (int d : {2, 3, 1, 4}) {
      const int c = s.column + side * d;
      bool walk = true;
      for (int x = s.column + side; walk && x != c + side; x += side) walk = standsAt(x, s.row);
      if (!walk || Cell(c, s.row) != 0 || Cell(c, s.row - 1) != 0) continue;
      Set(c, s.row - 1, code);
      return true;
    }
    return false;
  };
  const auto near = [&](const stage_route::Spot& s, int code) {
    for (int c = std::max(0, s.column - kStoryPeopleReach); c <= std::min(width_ - 1, s.column + kStoryPeopleReach); ++c) {
      if (Cell(c, s.row - 1) == code) return true;
    }
    return false;
  };
  for (const StoryPeopleAt& p : people_) {
    for (const auto& [trigger, spot] : triggerSpots_) {
      if (trigger != p.trigger || near(spot, p.firstKind)) continue;
      // The even kind faces right and the odd one is drawn mirrored: each on the side from
      // which it faces the spot.
      if (!standsAt(spot.column, spot.row) || !place(spot, 1, p.lastKind)) return false;
      if (p.firstKind != p.lastKind && !place(spot, -1, p.firstKind)) return false;
    }
  }
  return true;
}

}  // namespace dataset::stage_maps
