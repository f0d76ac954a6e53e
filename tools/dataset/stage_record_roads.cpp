// The roads through a stage's record: its ways in, the roads from each to each way out, and
// the story's road across it, spot by spot, with what it meets.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/data/enemy_kinds.h"
#include "tools/dataset/stage_maps_internal.h"
#include "tools/dataset/stage_watch.h"

namespace dataset {
namespace stage_maps {

// Where the story's road comes into the stage: its entry door, else the landing, else the start.
std::optional<stage_route::Spot> RoadEntry(const stage_route::StageMap& map, const StageNeeds& needs) {
  if (needs.roadFrom != 0) return stage_route::EntrySpot(map, needs.roadFrom);
  if (!needs.landings.empty()) return stage_route::LandingSpot(map, needs.landings.front().x, needs.landings.front().y);
  return stage_route::StartSpot(map);
}

// What the story's road through a record meets (Met bits); a terminal counts only with a
// camera on its screen to switch off.
uint32_t RoadMechanics(const std::string& record, const StageNeeds& needs, int character) {
  if (needs.roadTo == 0) return 0;
  std::string seen = record;
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (static_cast<uint8_t>(seen[static_cast<size_t>(i)]) != 11) continue;
    const int column = i % kColumns, row = i / kColumns;
    bool camera = false;
    for (int r = row / kScreenRows * kScreenRows; r < (row / kScreenRows + 1) * kScreenRows && r < kRows; ++r) {
      for (int c = column / kScreenColumns * kScreenColumns; c < (column / kScreenColumns + 1) * kScreenColumns; ++c) {
        const int code = static_cast<uint8_t>(seen[static_cast<size_t>(r * kColumns + c)]);
        if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + stage_record::kEnemyRecordCount) continue;
        const int kind = static_cast<uint8_t>(seen[static_cast<size_t>(stage_record::kEnemyRecords + 10 * (code - tile::kEnemyFirst))]);
        camera = camera || (kind >= enemy_kind::kFixedCamera && kind <= enemy_kind::kSweepingGunCamera);
      }
    }
    if (!camera) seen[static_cast<size_t>(i)] = 0;
  }
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(seen.data()), character);
  const std::optional<stage_route::Spot> entry = RoadEntry(map, needs);
  if (!entry) return 0;
  stage_route::MoveGraph graph(map);
  return stage_route::MetOnPlan(stage_route::Routes(graph, *entry).PlanTo(stage_route::Target::Door(needs.roadTo)));
}

// Every road through a record: from each way in to each door and the goal, but from a door to
// itself. The ways in are where the player comes to rest on the stage with its watched cells
// closed, as the route checks play it.
std::vector<stage_route::Road> RoadsIn(const std::string& record, const StageNeeds& needs, bool hasGoal) {
  const std::string watched = stage_route::BlockWatchedCells(record);
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(watched.data()));
  std::vector<stage_route::WayIn> in;
  if (const auto start = stage_route::StartSpot(map)) in.push_back({*start, 0});
  for (const Landing& l : needs.landings) {
    if (const auto spot = stage_route::LandingSpot(map, l.x, l.y)) in.push_back({*spot, 0});
  }
  for (int door : stage_route::DoorCodes(map)) {
    if (const auto spot = stage_route::EntrySpot(map, door)) in.push_back({*spot, door});
  }
  std::vector<stage_route::Target> out;
  for (int door : stage_route::DoorCodes(map)) out.push_back(stage_route::Target::Door(door));
  if (hasGoal) out.push_back(stage_route::Target::Goal());
  return stage_route::RoadsBetween(in, out);
}

// The spots of the road a player takes through a stage, in order: the story's road from its
// way in to its door out (at the ending's stage, to the scene's trigger), or from the start
// to the goal; the cells between two spots a move joins are on it too (`onFoot`: only those a
// walk crosses, where things lying there are picked up). Empty where the stage has no such
// road.
std::vector<stage_route::Spot> RoadSpotsIn(std::string record, const StageInfo& stage, const StageNeeds& needs,
                                          bool onFoot) {
  const bool story = stage.family == StageFamily::kFirstStory || stage.family == StageFamily::kSecondStory;
  if (story && !needs.onRoad) return {};
  const int character = RouteCharacter(stage.family);
  stage_route::Target target = stage_route::Target::Goal();
  if (needs.roadTo != 0) {
    target = stage_route::Target::Door(needs.roadTo);
  } else if (!stage.hasGoal) {
    const int door = EndingSceneAsDoor(&record);
    if (door == 0) return {};
    target = stage_route::Target::Door(door);
  }
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  const std::optional<stage_route::Spot> entry = RoadEntry(map, needs);
  if (!entry) return {};
  // The road a careful player takes: by the jumps and falls that land where they do when the
  // keys are let go a little earlier or later, where there is such a road.
  stage_route::MoveGraph steady(map, stage_route::MoveGraph::Jumps::kSteady);
  std::vector<stage_route::Move> plan = stage_route::Routes(steady, *entry).PlanTo(target);
  if (plan.empty()) {
    stage_route::MoveGraph graph(map, kMaxRouteSpots);
    plan = stage_route::Routes(graph, *entry).PlanTo(target);
  }
  std::vector<stage_route::Spot> spots{*entry};
  AppendRoadSpots(plan, onFoot, &spots);
  return spots;
}

void AppendRoadSpots(const std::vector<stage_route::Move>& plan, bool onFoot, std::vector<stage_route::Spot>* spots) {
  for (const stage_route::Move& m : plan) {
    const stage_route::Spot from = spots->back();
    // Across the row it leaves, then up or down the column it comes to; on foot, only the
    // cells a walk crosses and where each move ends.
    if (!onFoot || m.kind == stage_route::MoveKind::kWalk) {
      for (int c = from.column; c != m.to.column; c += m.to.column > from.column ? 1 : -1) spots->push_back({c, from.row});
    }
    if (!onFoot) {
      for (int r = from.row; r != m.to.row; r += m.to.row > from.row ? 1 : -1) spots->push_back({m.to.column, r});
    }
    spots->push_back(m.to);
  }
}

}  // namespace stage_maps

int EndingSceneAsDoor(std::string* record) {
  const stage_route::StageMap real(reinterpret_cast<const uint8_t*>(record->data()));
  const std::vector<int> used = stage_route::DoorCodes(real);
  int spare = 1;
  while (std::find(used.begin(), used.end(), spare) != used.end()) ++spare;
  bool trigger = false;
  for (int i = 0; i < stage_maps::kColumns * stage_maps::kRows; ++i) {
    const int code = static_cast<uint8_t>((*record)[static_cast<size_t>(i)]);
    if (code == 17 || code == 18) {
      (*record)[static_cast<size_t>(i)] = static_cast<char>(spare);
      trigger = true;
    }
  }
  return trigger && spare <= tile::kLastDoor ? spare : 0;
}

uint32_t MechanicsOnRoad(const StageInfo& stage, const std::string& record) {
  return stage_maps::RoadMechanics(record, NeedsOf(stage), stage_maps::RouteCharacter(stage.family));
}

std::vector<Arrival> ArrivalsIn(const std::string& record, const StageNeeds& needs) {
  std::vector<Arrival> arrivals;
  if (record.size() < static_cast<size_t>(kStageRecordBytes)) return arrivals;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  if (const auto start = stage_route::StartSpot(map)) arrivals.push_back({0, -1, start->column, start->row});
  for (size_t i = 0; i < needs.landings.size(); ++i) {
    if (const auto spot = stage_route::LandingSpot(map, needs.landings[i].x, needs.landings[i].y)) {
      arrivals.push_back({0, static_cast<int>(i), spot->column, spot->row});
    }
  }
  for (int door : stage_route::DoorCodes(map)) {
    if (const auto spot = stage_route::EntrySpot(map, door)) arrivals.push_back({door, -1, spot->column, spot->row});
  }
  return arrivals;
}

std::vector<stage_route::Spot> RoadOf(const StageInfo& stage) { return stage_maps::RoadSpotsIn(StageRecord(stage), stage, NeedsOf(stage)); }

std::vector<stage_route::Spot> NarrowPitsOn(const std::string& record, const std::vector<stage_route::Spot>& road) {
  using stage_maps::kCellSize;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  const auto solid = [&](int c, int r) {
    return map.SolidOverlaps(c * kCellSize + 1, r * kCellSize + 1, (c + 1) * kCellSize - 1, (r + 1) * kCellSize - 1);
  };
  const auto pit = [&](int c, int r) {
    if (c < 1 || c + 1 >= stage_maps::kColumns || r < 1 || r + 1 >= stage_maps::kRows || solid(c, r) || solid(c, r - 1) ||
        !solid(c, r + 1)) {
      return false;
    }
    for (int side : {-1, 1}) {
      if (solid(c + side, r) && !solid(c + side, r - 1) && solid(c - side, r) && solid(c - side, r - 1)) return true;
    }
    return false;
  };
  std::vector<stage_route::Spot> pits;
  for (const stage_route::Spot& s : road) {
    for (int r = s.row; r <= s.row + 2; ++r) {
      const stage_route::Spot at{s.column, r};
      if (pit(at.column, at.row) && std::find(pits.begin(), pits.end(), at) == pits.end()) pits.push_back(at);
    }
  }
  return pits;
}

std::vector<Arrival> ArrivalsOf(const StageInfo& stage) { return ArrivalsIn(StageRecord(stage), NeedsOf(stage)); }

std::vector<stage_route::Road> RoadsThrough(const StageInfo& stage) {
  return stage_maps::RoadsIn(StageRecord(stage), NeedsOf(stage), stage.hasGoal);
}

std::vector<RoadNeeds> MechanismsOnRoads(const StageInfo& stage) {
  const std::string record = StageRecord(stage);
  const std::vector<stage_route::Road> roads = stage_maps::RoadsIn(record, NeedsOf(stage), stage.hasGoal);
  stage_route::Abilities every;
  every.sink = every.terminal = true;
  const std::vector<uint32_t> needed = stage_route::MechanismsNeeded(record, stage_maps::RouteCharacter(stage.family), every, roads);
  std::vector<RoadNeeds> out;
  for (size_t i = 0; i < roads.size(); ++i) out.push_back({roads[i], needed[i]});
  return out;
}

}  // namespace dataset
