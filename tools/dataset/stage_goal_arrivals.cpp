// Where a player comes to rest on a goal's floor, arriving there by a way in, at a ladder's foot
// or top, or where a drop lands it, a short step from the goal's picture without the goal taking
// it: a tap of a direction toward the goal leaves the player on the picture's margin.
#include "tools/dataset/stage_maps.h"

#include <string>
#include <vector>

#include "game/data/movement_rules.h"
#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace {

using stage_maps::kCellSize, stage_maps::kColumns, stage_maps::kRows;

struct GoalCell {
  int column, row;
};

std::vector<GoalCell> GoalsIn(const std::string& record) {
  std::vector<GoalCell> goals;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (code == tile::kGoal || code == tile::kWaitingGoal) goals.push_back({i % kColumns, i / kColumns});
  }
  return goals;
}

// The pixels between a player standing at world x and the goal's picture, -1 where the goal
// takes it or its widened point is over the picture.
int GapToPicture(int x, int y, const GoalCell& g) {
  const int left = g.column * kCellSize, top = g.row * kCellSize;
  if (goal::Takes(x, y, left, top)) return -1;
  if (x + goal::kReachX <= left) return left - (x + goal::kReachX);
  if (x - goal::kReachX >= left + goal::kPictureWidth) return x - goal::kReachX - (left + goal::kPictureWidth);
  return -1;
}

}  // namespace

const char* GoalArrival::WayName() const {
  switch (way) {
    case kWayIn: return "a way in";
    case kLadder: return "a ladder";
    case kDrop: return "a drop";
  }
  return "";
}

std::vector<GoalArrival> ArrivalsBesideGoals(const std::string& record, const StageNeeds& needs, int character) {
  std::vector<GoalArrival> found;
  const std::vector<GoalCell> goals = GoalsIn(record);
  if (goals.empty()) return found;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  stage_route::MoveGraph graph(map, stage_maps::kMaxRouteSpots);
  graph.Allow(AbilitiesOf(needs));
  auto note = [&](stage_route::Spot at, GoalArrival::Way way) {
    for (const GoalCell& g : goals) {
      if (at.row != g.row) continue;
      const int gap = GapToPicture(at.WorldX(), at.WorldY(), g);
      if (gap < 0 || gap >= kGoalShortStep) continue;
      for (const GoalArrival& f : found) {
        if (f.column == at.column && f.row == at.row && f.goalColumn == g.column && f.goalRow == g.row) return;
      }
      found.push_back({g.column, g.row, at.column, at.row, way});
    }
  };
  std::vector<bool> stood(static_cast<size_t>(kColumns * kRows), false);
  for (const Arrival& a : ArrivalsIn(record, needs)) {
    note({a.column, a.row}, GoalArrival::kWayIn);
    if (stood[static_cast<size_t>(a.row * kColumns + a.column)]) continue;
    const stage_route::Routes routes(graph, stage_route::Spot{a.column, a.row});
    for (const stage_route::Routes::Place& p : routes.Places()) {
      stood[static_cast<size_t>(p.spot.row * kColumns + p.spot.column)] = true;
      for (const stage_route::Move& m : graph.MovesFrom(p.spot, p.state)) {
        if (m.to.row == p.spot.row) continue;
        const bool ladder = m.kind == stage_route::MoveKind::kClimbDown || m.kind == stage_route::MoveKind::kClimbUp;
        // A walk off an edge, or through a floor that gives way, lands where the player falls
        // with the keys let go; a jump lands wherever the keys take it.
        const bool drop = (m.kind == stage_route::MoveKind::kWalk || m.kind == stage_route::MoveKind::kSink) && m.to.row > p.spot.row;
        if (ladder) note(m.to, GoalArrival::kLadder);
        else if (drop) note(m.to, GoalArrival::kDrop);
      }
    }
  }
  return found;
}

}  // namespace dataset
