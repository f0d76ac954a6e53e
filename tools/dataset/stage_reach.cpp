// What a player gets to on a stage: the items, hiding places and targets within reach from
// the ways in, the blocks its rounds break, the machines whose beams find a player, and the
// targets that only a watched stand breaks.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/loadouts.h"
#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace stage_maps {
namespace {

// The routes from every way into a record (the start, the landings, the doors) on its map: a
// way in where an earlier route already stands adds nothing that route does not reach, and is
// left out.
void ForEachWayIn(const std::string& record, const StageNeeds& needs, stage_route::MoveGraph& graph,
                  const std::function<void(const stage_route::Routes&)>& each) {
  // Holds one flag per cell, set for every spot that an earlier route stands on. A way in whose
  // own cell is flagged is skipped, because its routes would reach nothing that route does not.
  std::vector<bool> stood(static_cast<size_t>(kColumns * kRows), false);
  for (const Arrival& a : ArrivalsIn(record, needs)) {
    // Only the arrival's cell is tested, in ArrivalsIn's order, so an arrival that comes earlier
    // can make a later one redundant.
    if (stood[static_cast<size_t>(a.row * kColumns + a.column)]) continue;
    const stage_route::Routes routes(graph, stage_route::Spot{a.column, a.row});
    for (const stage_route::Routes::Place& p : routes.Places()) stood[static_cast<size_t>(p.spot.row * kColumns + p.spot.column)] = true;
    // The callback runs once per kept way in, after that route's places are marked.
    each(routes);
  }
}

}  // namespace

// Copies the whole record into broken first, so broken is valid even when false is returned. Only
// the cell grid is scanned, and each cell whose code is listed becomes 0. For example, opened {82}
// clears every cell coded 82.
bool Opened(const std::string& record, const std::vector<int>& opened, std::string* broken) {
  *broken = record;
  bool any = false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Reads through uint8_t so that codes above 127 compare as the same positive values that
    // opened holds.
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (std::find(opened.begin(), opened.end(), code) == opened.end()) continue;
    (*broken)[static_cast<size_t>(i)] = 0;
    any = true;
  }
  return any;
}

// Builds the map and move graph once for the character. The result is the union of the places of
// every kept way in, and a cell is true if any of those routes stands there.
std::vector<bool> StandsReached(const std::string& record, const StageNeeds& needs, int character) {
  std::vector<bool> stands(static_cast<size_t>(kColumns * kRows), false);
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  stage_route::MoveGraph graph(map);
  ForEachWayIn(record, needs, graph, [&](const stage_route::Routes& routes) {
    for (const stage_route::Routes::Place& p : routes.Places()) stands[static_cast<size_t>(p.spot.row * kColumns + p.spot.column)] = true;
  });
  return stands;
}

}  // namespace stage_maps

// Items and rounds fill the range kRoundsFirst..kLastMapObject, and hiding places and targets are
// added to it. This is the set OutOfReachIn checks.
bool IsThingToReach(int code) {
  return (code >= tile::kRoundsFirst && code <= tile::kLastMapObject) || code == tile::kHidingPlace || code == tile::kTarget;
}

// Lists every thing to reach, then removes what each way in's routes reach. It runs first on the
// record as it stands, then on the record with the opened blocks cleared, and returns what neither
// pass reached.
std::vector<Unreached> OutOfReachIn(const std::string& record, const StageNeeds& needs, int character,
                                    const std::vector<int>& opened) {
  using stage_maps::kColumns, stage_maps::kRows, stage_maps::Opened, stage_maps::ForEachWayIn;
  std::vector<Unreached> left;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    // Splits the cell index i = row * kColumns + column back into its column and row.
    if (IsThingToReach(code)) left.push_back({i % kColumns, i / kColumns, code});
  }
  // The record as it stands, then with the blocks opened (when it holds any).
  std::string broken;
  const bool any = Opened(record, opened, &broken);
  for (const std::string* version : {&record, static_cast<const std::string*>(&broken)}) {
    // The second pass runs only when Opened cleared some cell, and either pass stops as soon as
    // nothing is left.
    if (left.empty() || (version == &broken && !any)) break;
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(version->data()), character);
    stage_route::MoveGraph graph(map);
    ForEachWayIn(*version, needs, graph, [&](const stage_route::Routes& routes) {
      if (left.empty()) return;
      std::vector<bool> reached(left.size(), false);
      uint64_t shot = 0;
      // Combines, by OR, the target bits that can be shot from any place on these routes. A target
      // counts as reached when the bit of the map target whose order is its cell is set.
      for (const stage_route::Routes::Place& p : routes.Places()) shot |= map.TargetsShotFrom(p.spot);
      std::vector<stage_route::Spot> items;
      std::vector<size_t> itemIndex;
      for (size_t i = 0; i < left.size(); ++i) {
        const Unreached& u = left[i];
        if (u.code == tile::kTarget) {
          for (const stage_route::StageMap::Area& t : map.Targets()) {
            if (t.order == u.row * kColumns + u.column) reached[i] = (shot >> t.bit & 1) != 0;
          }
        } else if (u.code == tile::kHidingPlace) {
          // Its test takes a player standing on the ground in its cell or the one below.
          reached[i] = routes.Visits({u.column, u.row}) || routes.Visits({u.column, u.row + 1});
        } else {
          // Items are gathered so that one PassesOver call answers for all of them. itemIndex maps
          // each answer back to its slot in left.
          items.push_back({u.column, u.row});
          itemIndex.push_back(i);
        }
      }
      const std::vector<bool> passed = routes.PassesOver(items);
      for (size_t k = 0; k < items.size(); ++k) reached[itemIndex[k]] = passed[k];
      // Rebuilds left from the misses, so later ways in and the opened pass test only what is
      // still missing.
      std::vector<Unreached> still;
      for (size_t i = 0; i < left.size(); ++i) {
        if (!reached[i]) still.push_back(left[i]);
      }
      left = std::move(still);
    });
  }
  return left;
}

namespace stage_maps {
namespace {

// What a weapon's rounds break, as the game's rounds meet the blocks: 82 breaks for any round
// but the barrier's and the wire; 89 for rounds 2 and 3, the laser, the ring and the blaze;
// 90 for rounds 3 and the laser; 92 for rounds 3 and the blaze.
void OpenWith(int weapon, std::vector<int>* opened) {
  // Adds a code only when it is absent, so opened stays free of duplicates across weapons and
  // rounds.
  const auto open = [opened](int code) {
    if (std::find(opened->begin(), opened->end(), code) == opened->end()) opened->push_back(code);
  };
  // Weapon numbers here share one scale with code - kRoundsFirst in BlocksOpenedIn, so rounds
  // lying on the map and carried weapons open the same blocks.
  if (weapon != loadout::kBarrierWeapon && weapon != loadout::kWireWeapon) open(82);
  if (weapon == 2 || weapon == 3 || weapon == 8 || weapon == 10 || weapon == 12) open(89);
  if (weapon == 3 || weapon == 8) open(90);
  if (weapon == 3 || weapon == 12) open(92);
}

}  // namespace
}  // namespace stage_maps

// Gathers the (weapon, rounds) pairs a stage starts with and opens the blocks those weapons break.
// The result is sorted.
std::vector<int> BlocksOpenedOnArrival(const StageInfo& stage) {
  std::vector<std::pair<int, int>> weapons;  // (weapon, rounds)
  switch (stage.family) {
    case StageFamily::kFirstStory:
    case StageFamily::kSecondStory:
      // A story hands its character's weapons out once, at a new game: a player may come to
      // any of its stages with none of those rounds left.
      break;
    case StageFamily::kThirdStory:
      // The third story uses the loadout whose mission number equals stage.index + 1, so index 0
      // is mission 1.
      for (const loadout::MissionLoadout& l : loadout::kMissionLoadouts) {
        if (l.mission != stage.index + 1) continue;
        for (const auto& w : l.weapons) weapons.push_back({w[0], w[1]});
      }
      break;
    case StageFamily::kVr:
      // The VR category passed to VrLoadoutOf is stage.area + 1.
      for (const auto& w : loadout::VrLoadoutOf(stage.area + 1, stage.index).weapons) weapons.push_back({w[0], w[1]});
      break;
  }
  std::vector<int> opened;
  for (const auto& [weapon, rounds] : weapons) {
    // A weapon counts only with a non-negative number and at least one round.
    if (weapon >= 0 && rounds > 0) stage_maps::OpenWith(weapon, &opened);
  }
  std::sort(opened.begin(), opened.end());
  return opened;
}

// Extends the opened blocks with those broken by rounds that lie on the map. Reach is judged with
// nothing opened ({}), so rounds that sit behind a breakable block add nothing. The result is
// sorted.
std::vector<int> BlocksOpenedIn(const std::string& record, const StageNeeds& needs, int character, std::vector<int> opened) {
  using stage_maps::kColumns, stage_maps::kRows;
  std::vector<bool> lost(static_cast<size_t>(kColumns * kRows), false);
  for (const Unreached& u : OutOfReachIn(record, needs, character, {})) lost[static_cast<size_t>(u.row * kColumns + u.column)] = true;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (code >= tile::kRoundsFirst && code <= tile::kRoundsLast && !lost[static_cast<size_t>(i)]) {
      // The offset of the rounds code from kRoundsFirst is the weapon number, as OpenWith expects.
      stage_maps::OpenWith(code - tile::kRoundsFirst, &opened);
    }
  }
  std::sort(opened.begin(), opened.end());
  return opened;
}

// Combines the stage's needs, route character, starting weapons and reachable rounds into one
// check.
std::vector<Unreached> OutOfReach(const StageInfo& stage, const std::string& record) {
  const StageNeeds needs = NeedsOf(stage);
  const int character = stage_maps::RouteCharacter(stage.family);
  return OutOfReachIn(record, needs, character, BlocksOpenedIn(record, needs, character, BlocksOpenedOnArrival(stage)));
}

namespace stage_maps {

// Falls back to the record itself when opened clears no cell.
std::vector<std::vector<stage_route::TargetStand>> TargetStandsIn(const std::string& record, const StageNeeds& needs,
                                                                  int character, const std::vector<int>& opened) {
  std::string broken;
  const std::string& version = Opened(record, opened, &broken) ? broken : record;
  return stage_route::TargetStands(version, StandsReached(version, needs, character));
}

}  // namespace stage_maps

// A target is reported when none of its stands has an empty watchers list. A target with no
// reached stand at all is reported too, since any_of over no stands is false.
std::vector<Unreached> WatchedTargetsIn(const std::string& record, const StageNeeds& needs, int character,
                                        const std::vector<int>& opened) {
  const std::vector<std::vector<stage_route::TargetStand>> stands = stage_maps::TargetStandsIn(record, needs, character, opened);
  // This map, built without a character, is read only for the cell order of target t.
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  std::vector<Unreached> watched;
  for (size_t t = 0; t < stands.size(); ++t) {
    const bool quiet = std::any_of(stands[t].begin(), stands[t].end(),
                                   [](const stage_route::TargetStand& s) { return s.watchers.empty(); });
    const int order = map.Targets()[t].order;
    // Turns the target's cell order into a column and row, as OutOfReach reports them.
    if (!quiet) watched.push_back({order % stage_maps::kColumns, order / stage_maps::kColumns, tile::kTarget});
  }
  return watched;
}

std::vector<Unreached> WatchedTargets(const StageInfo& stage, const std::string& record) {
  const StageNeeds needs = NeedsOf(stage);
  const int character = stage_maps::RouteCharacter(stage.family);
  return WatchedTargetsIn(record, needs, character, BlocksOpenedIn(record, needs, character, BlocksOpenedOnArrival(stage)));
}

// Plans a walk that breaks every target from unwatched stands. walk.stands lists each cell that
// quietly breaks some target. From the road entry, the walk repeatedly moves to the cheapest place
// that quietly breaks a remaining target, carrying the route state forward, and then ends with a
// path to the goal once the goal is opened. On any failure the road is emptied.
QuietWalk QuietTourIn(const std::string& record, const StageNeeds& needs, int character, const std::vector<int>& opened) {
  std::string broken;
  const std::string& version = stage_maps::Opened(record, opened, &broken) ? broken : record;
  const std::vector<std::vector<stage_route::TargetStand>> stands =
      stage_route::TargetStands(version, stage_maps::StandsReached(version, needs, character));
  QuietWalk walk;
  // The remaining targets are tracked as bits of a uint64_t, so no walk is planned for zero
  // targets or more than kMaxTargets.
  if (stands.empty() || stands.size() > static_cast<size_t>(stage_route::kMaxTargets)) return walk;
  // The targets each cell breaks from a quiet stand (as bits of their index).
  std::vector<uint64_t> quiet(static_cast<size_t>(stage_maps::kColumns * stage_maps::kRows), 0);
  const auto cell = [](stage_route::Spot s) { return static_cast<size_t>(s.row * stage_maps::kColumns + s.column); };
  for (size_t t = 0; t < stands.size(); ++t) {
    for (const stage_route::TargetStand& s : stands[t]) {
      if (s.watchers.empty()) quiet[cell(s.stand)] |= uint64_t{1} << t;
    }
  }
  for (int i = 0; i < stage_maps::kColumns * stage_maps::kRows; ++i) {
    if (quiet[static_cast<size_t>(i)] != 0) walk.stands.push_back({i % stage_maps::kColumns, i / stage_maps::kColumns});
  }
  // Sets one bit per target; three targets give 0b111.
  uint64_t left = (uint64_t{1} << stands.size()) - 1;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(version.data()), character);
  const std::optional<stage_route::Spot> entry = stage_maps::RoadEntry(map, needs);
  if (!entry) return walk;
  stage_route::MoveGraph graph(map);
  std::vector<stage_route::Spot>& spots = walk.road;
  spots.push_back(*entry);
  stage_route::RouteState state;
  // Targets that can be broken from the entry itself need no move.
  left &= ~quiet[cell(*entry)];
  while (left != 0) {
    // Routes start at the last spot reached and use the state of the previous leg, so the effects
    // of that leg carry over.
    const stage_route::Routes routes(graph, spots.back(), state);
    const std::vector<stage_route::Routes::Place> places = routes.Places();
    int best = -1;
    for (size_t i = 0; i < places.size(); ++i) {
      if ((quiet[cell(places[i].spot)] & left) == 0) continue;
      // Picks the lowest CostToPlace among the useful places, and a tie keeps the earliest place.
      if (best < 0 || routes.CostToPlace(i) < routes.CostToPlace(static_cast<size_t>(best))) best = static_cast<int>(i);
    }
    // When no reachable place breaks a remaining target, the road is left empty while stands stays
    // filled.
    if (best < 0) {
      spots.clear();
      return walk;
    }
    stage_maps::AppendRoadSpots(routes.PathToPlace(static_cast<size_t>(best)), false, &spots);
    state = places[static_cast<size_t>(best)].state;
    // Clears the targets quietly breakable from the last appended spot.
    left &= ~quiet[cell(spots.back())];
  }
  // Every target broken, the goal stands open.
  std::string done = version;
  // Only the cell grid is rewritten, so the bytes after it stay as in version.
  std::replace(done.begin(), done.begin() + stage_maps::kColumns * stage_maps::kRows, static_cast<char>(tile::kWaitingGoal),
               static_cast<char>(tile::kGoal));
  const stage_route::StageMap open(reinterpret_cast<const uint8_t*>(done.data()), character);
  stage_route::MoveGraph openGraph(open);
  const std::vector<stage_route::Move> leg = stage_route::Routes(openGraph, spots.back(), state).PlanTo(stage_route::Target::Goal());
  // If the goal cannot be reached once it is opened, the road is emptied.
  if (leg.empty()) {
    spots.clear();
    return walk;
  }
  stage_maps::AppendRoadSpots(leg, false, &spots);
  return walk;
}

QuietWalk QuietTour(const StageInfo& stage, const std::string& record) {
  const StageNeeds needs = NeedsOf(stage);
  const int character = stage_maps::RouteCharacter(stage.family);
  return QuietTourIn(record, needs, character, BlocksOpenedIn(record, needs, character, BlocksOpenedOnArrival(stage)));
}

// Finds stuck places from the ways in, with every door as an exit, plus the goal when the stage
// has one. Without a goal, the ending scene is first turned into a door on a copy, so the ending
// counts as a way out.
std::vector<stage_route::StuckPlace> StuckPlacesIn(const std::string& record, const StageNeeds& needs, int character,
                                                   bool hasGoal) {
  std::string leaving = record;
  if (!hasGoal) EndingSceneAsDoor(&leaving);
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(leaving.data()), character);
  std::vector<stage_route::Target> exits;
  for (int door : stage_route::DoorCodes(map)) exits.push_back(stage_route::Target::Door(door));
  if (hasGoal) exits.push_back(stage_route::Target::Goal());
  std::vector<stage_route::Spot> waysIn;
  // The ways in are read from the unaltered record.
  for (const Arrival& a : ArrivalsIn(record, needs)) waysIn.push_back({a.column, a.row});
  stage_route::MoveGraph graph(map);
  stage_route::Abilities abilities;
  abilities.sink = true;
  // The route search here is allowed to sink.
  graph.Allow(abilities);
  return stage_route::StuckPlaces(graph, waysIn, exits);
}

std::vector<stage_route::StuckPlace> StuckPlaces(const StageInfo& stage, const std::string& record) {
  return StuckPlacesIn(record, NeedsOf(stage), stage_maps::RouteCharacter(stage.family), stage.hasGoal);
}

// The cell must hold an enemy code within the enemy record count. Its 10-byte record at
// kEnemyRecords gives the kind, facing and two parameters from bytes 0, 3, 4 and 5. Short records
// and cells without an enemy give false.
bool MachineReachesStandingPlayer(const std::string& record, int column, int row) {
  using stage_maps::kColumns, stage_maps::kCellSize;
  if (record.size() < static_cast<size_t>(kStageRecordBytes)) return false;
  const int code = static_cast<uint8_t>(record[static_cast<size_t>(row * kColumns + column)]);
  if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + stage_record::kEnemyRecordCount) return false;
  // For code kEnemyFirst + 2, this reads 20 bytes into the enemy records.
  const uint8_t* e = reinterpret_cast<const uint8_t*>(record.data()) + stage_record::kEnemyRecords + 10 * (code - tile::kEnemyFirst);
  const int kind = e[0], facing = e[3], param1 = e[4], param2 = e[5];
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  const int widthPx = map.WidthPixels(), heightPx = map.HeightPixels();
  // Cells a player can stand in: the body free, a floor under the feet.
  auto standsAt = [&](int c, int r) {
    // Border cells never count as stands.
    if (c < 1 || r < 1 || c >= widthPx / kCellSize - 1 || r >= heightPx / kCellSize - 1) return false;
    // The body box must be free from 5 to 35 pixels across, from the row above down to the floor
    // line, and a 4-pixel strip below it, 10 to 30 pixels across, must be solid.
    return !map.SolidOverlaps(c * kCellSize + 5, (r - 1) * kCellSize + 2, c * kCellSize + 35, (r + 1) * kCellSize) &&
           map.SolidOverlaps(c * kCellSize + 10, (r + 1) * kCellSize, c * kCellSize + 30, (r + 1) * kCellSize + 4);
  };
  // The beam marched as the beam test marches it: 10-pixel steps, stopped by solid blocks,
  // 600 pixels at most; does it cross a standing player's box?
  auto beam = [&](double sx, double sy, double degrees) {
    const double a = degrees * 3.141592 / 180.0;
    // Sixty steps of 10 pixels give the 600-pixel reach.
    for (int step = 1; step <= 60; ++step) {
      const double px = sx + std::cos(a) * 10.0 * step, py = sy + std::sin(a) * 10.0 * step;
      if (px < 0 || py < 0 || px >= widthPx || py >= heightPx) return false;
      const int ix = static_cast<int>(px), iy = static_cast<int>(py);
      if (map.SolidOverlaps(ix - 5, iy - 5, ix + 5, iy + 5)) return false;
      const int c = ix / kCellSize;
      // Only points within 10..30 pixels of their cell's left edge can cross a player's box.
      if (ix - c * kCellSize < 10 || ix - c * kCellSize > 30) continue;
      for (int r = (iy + 15) / kCellSize - 1; r <= (iy + 61) / kCellSize - 1; ++r) {
        const int y = (r + 1) * kCellSize - 38;
        // A player standing at row r is centred at (r + 1) * kCellSize - 38, and the beam hits
        // when it comes within 23 pixels of that point.
        if (iy >= y - 23 && iy <= y + 23 && standsAt(c, r)) return true;
      }
    }
    return false;
  };
  // A moving machine needs its whole path clear of blocks.
  auto clear = [&](int x, int y) { return !map.SolidOverlaps(x - 20, y - 10, x + 20, y + 20); };
  const int x = column * kCellSize + 20, y = row * kCellSize + 20;
  switch (kind) {
    // Kinds 3 and 5 cast one beam at param1 degrees, and kind 14 casts the same beam from 15
    // pixels higher.
    case 3: case 5: return beam(x, y, param1);
    case 14: return beam(x, y - 15, param1);
    case 4: case 6:
      // Tries the 25 angles from 30 to 150 degrees, in steps of 5.
      for (int angle = 30; angle <= 150; angle += 5) {
        if (beam(x, y, angle)) return true;
      }
      return false;
    case 7: case 9: {
      // Facing 1 moves to the left. The path is walked every 10 pixels up to param1, so one
      // blocked step rejects the whole machine, and each step casts beams at 30 and 150 degrees
      // from 20 pixels up.
      const int direction = facing == 1 ? -1 : 1;
      bool seen = false;
      for (int d = 0; d <= param1; d += 10) {
        if (!clear(x + direction * d, y)) return false;
        seen = seen || beam(x + direction * d, y - 20, 30) || beam(x + direction * d, y - 20, 150);
      }
      return seen;
    }
    case 8: case 10: {
      // param2 1 moves up, and facing picks a single beam, at 150 degrees for facing 1 and at 30
      // otherwise.
      const int direction = param2 == 1 ? -1 : 1;
      bool seen = false;
      for (int d = 0; d <= param1; d += 10) {
        if (!clear(x, y + direction * d)) return false;
        seen = seen || beam(x, y + direction * d - 20, facing == 1 ? 150 : 30);
      }
      return seen;
    }
    // Casts two level beams outward from 47 pixels on each side of the centre, 3 pixels up.
    case 11: return beam(x - 47, y - 3, 180) || beam(x + 47, y - 3, 0);
    default: return false;
  }
}

}  // namespace dataset
