// The checks that keep a stage's roads fair: every way out reachable from every way in, no
// enemy on a way in or across the story's road that a careful player cannot pass, the
// teaching stages gentle, and everything the stage holds within the player's reach.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/data/loadouts.h"
#include "game/data/enemy_kinds.h"
#include "tools/dataset/stage_watch.h"

namespace dataset::stage_maps {
namespace {

// A soldier who sees a way in sleeps at his post this many cells from it at least; nearer, he
// is not posted there.
constexpr int kSleeperDistance = 4;
// A floor that rings underfoot (map object 91) and how far, in cells, its noise wakes a
// sleeping guard (200 pixels and his own width).
constexpr int kNoiseCells = 6;
// Initial behaviours in a teaching stage, by the one drawn: standing looks round, walking
// smokes, walking and climbing listens to music.
constexpr int kTeachingBehaviour[7] = {1, 1, 5, 6, 4, 5, 6};
constexpr int kTeachingVrMissions = 3;
// How far from a teaching stage's guard, either side on his floor, a hiding place lies.
constexpr int kHidingReach = 4;
// How far along its floor, in columns, a thing laid out of the player's reach may move to
// where the player gets to; further, the layout is tried again.
constexpr int kNearby = 10;
// Times the road is found again over the pits filled under it before the layout is given up.
constexpr int kPitRounds = 3;

}  // namespace

// Every way out reachable from every way in, past the always-watching enemies, by the
// rules of the map's objects (spikes, electric blocks, floors that give way, shutters and
// their keys) and the abilities the stage is played with (AbilitiesOf); the goal or a door
// never reached in one straight walk from the start; every key reachable before its shutter.
bool Generator::Playable(const StageNeeds& needs) {
  finder_ = std::make_unique<stage_route::RoadFinder>(record_, character_, AbilitiesOf(needs), kMaxRouteSpots);
  stage_route::RoadFinder& finder = *finder_;
  const stage_route::StageMap& map = finder.Map();
  std::vector<std::pair<stage_route::Spot, int>> ways;
  const std::optional<stage_route::Spot> start = stage_route::StartSpot(map);
  if (!start) return Fail("no start");
  ways.push_back({*start, 0});
  for (const Landing& l : needs.landings) {
    const std::optional<stage_route::Spot> spot = stage_route::LandingSpot(map, l.x, l.y);
    if (!spot || spot->column != l.x / kCellSize) return Fail("landing");
    ways.push_back({*spot, 0});
  }
  const std::vector<int> doors = stage_route::DoorCodes(map);
  for (int door : doors) {
    const std::optional<stage_route::Spot> spot = stage_route::EntrySpot(map, door);
    if (!spot) return Fail("door without floor");
    ways.push_back({*spot, door});
  }
  std::vector<stage_route::Target> exits;
  for (int door : doors) exits.push_back(stage_route::Target::Door(door));
  if (stage_.hasGoal) exits.push_back(stage_route::Target::Goal());
  const stage_route::StageMap plain(reinterpret_cast<const uint8_t*>(record_.data()), character_);
  for (const stage_route::Target& exit : exits) {
    if (stage_route::ReachableInStraightWalk(plain, exit)) return Fail("one walk");
  }
  for (const auto& [from, entryDoor] : ways) {
    for (const stage_route::Target& exit : exits) {
      if (!finder.Finishable({{from, entryDoor}, exit})) {
        return Fail("no route from " + std::to_string(from.column) + "," + std::to_string(from.row) + " to " +
                    std::to_string(exit.door));
      }
    }
  }
  const stage_route::Routes& fromStart = finder.From(ways.front().first);  // the first way in
  // The keys lie where the player can reach them from the start: a key behind its shutter
  // is the one for the way back, the shutter being opened from the other side.
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      const int code = Cell(c, r);
      if (code != tile::kShutterKey && (code < tile::kOneTimePickupFirst || code > tile::kLastMapObject)) continue;
      if (!fromStart.Visits(stage_route::Spot{c, r})) return Fail("key out of reach");
    }
  }
  return !finder.Exceeded() || Fail("too many ways to search");
}

// The road never jumps across the shaft's opening: under a corridor's ceiling the jump over
// the ladder and the opening lands only from a take-off a few pixels wide, which a player
// coming there from a fall or a drop has nothing to line up on. Another layout routes the
// road round it.
bool Generator::RoadKeepsOffTheShaft(const StageNeeds& needs) {
  if (shaftColumns_.empty()) return true;
  const std::vector<stage_route::Spot> road = RoadSpotsIn(record_, stage_, needs, true);
  for (size_t i = 1; i < road.size(); ++i) {
    const stage_route::Spot& a = road[i - 1];
    const stage_route::Spot& b = road[i];
    if (a.row != b.row || Cell(shaftColumns_.back(), a.row + 1) != 0) continue;
    if (std::min(a.column, b.column) < shaftColumns_.front() && std::max(a.column, b.column) > shaftColumns_.back()) {
      return Fail("the road jumps across the shaft");
    }
  }
  return true;
}

// The road crosses no pit a cell wide between a step and a block higher than the step
// (NarrowPitsOn): the step is widened over the pit instead, a landing two cells wide, from
// whose top the jump on over the higher block starts a row up; the stage is then proven
// playable again. On the stories' roads; the training missions keep their lessons' rooms as
// laid. False, with why, when a pit on the road holds something, or the roads found over the
// filled pits keep finding more.
bool Generator::WidenStepsOverPits(const StageNeeds& needs) {
  if (stage_.family == StageFamily::kVr) return true;
  bool widened = false;
  for (int round = 0; round < kPitRounds; ++round) {
    const std::vector<stage_route::Spot> pits = NarrowPitsOn(record_, RoadSpotsIn(record_, stage_, needs));
    if (pits.empty()) return !widened || Playable(needs);
    for (const stage_route::Spot& p : pits) {
      if (Cell(p.column, p.row) != 0) return Fail("a pit a player wide on the road");
      Set(p.column, p.row, tile::kBlock + skin_);
    }
    widened = true;
  }
  return Fail("a pit a player wide on the road");
}

// Every mechanism the stage was laid out for is one that some road cannot be finished without
// (the record as Playable last proved it).
bool Generator::RoadsNeedTheirMechanisms(const StageNeeds& needs) {
  if (needs.mechanisms == 0) return true;
  uint32_t needed = 0;
  for (uint32_t n : finder_->MechanismsNeeded(RoadsIn(record_, needs, stage_.hasGoal), needs.mechanisms)) needed |= n;
  return (needed & needs.mechanisms) == needs.mechanisms || Fail("a road does not need its mechanism");
}

// Standing guards turn to looking about and unblinking beams start to blink; false when
// there was none.
bool Generator::Soften() {
  bool changed = false;
  for (int i = 0; i < records_; ++i) {
    char* e = &record_[static_cast<size_t>(stage_record::kEnemyRecords + i * 10)];
    const int kind = static_cast<uint8_t>(e[0]);
    if ((kind == enemy_kind::kSoldier || kind == enemy_kind::kReinforcedSoldier) && e[6] == 0) {
      e[6] = 1;
      changed = true;
    }
    if ((kind == enemy_kind::kFixedCamera || kind == enemy_kind::kFixedGunCamera || kind == enemy_kind::kLaserPointer) && e[5] == 0) {
      e[5] = 100;
      changed = true;
    }
  }
  return changed;
}

// No enemy finds, catches, shoots or bites a player who stands still at a way in for the
// first three seconds: a soldier who would see it from afar falls asleep at his post, any
// other threat is taken away.
void Generator::ClearArrivals(const StageNeeds& needs) {
  std::vector<Arrival> places = ArrivalsIn(record_, needs);
  if (Teaching()) QuietTheTeachingGuards(needs, &places);
  for (const Arrival& a : places) {
    for (const stage_route::Threat& t : stage_route::ArrivalThreats(record_, a.column, a.row)) {
      const bool soldier = t.kind == enemy_kind::kSoldier || t.kind == enemy_kind::kReinforcedSoldier;
      if (soldier && std::abs(t.column - a.column) >= kSleeperDistance) {
        const int record = Cell(t.column, t.row) - tile::kEnemyFirst;
        Byte(stage_record::kEnemyRecords + record * stage_record::kEnemyRecordBytes + enemy_record::kInitial) = enemy_record::kAsleep;
      } else {
        Set(t.column, t.row, 0);
      }
    }
  }
  DropIdleTerminals();
}

// A teaching stage made gentle: its guards quieted, and the feet of its ladders (in the story,
// their tops too) added to the places that ClearArrivals keeps clear.
void Generator::QuietTheTeachingGuards(const StageNeeds& needs, std::vector<Arrival>* places) {
  // A new player meets few guards, one at a time and still: none walks, and none watches
  // the foot of a ladder the player comes down (in the story, nor its top).
  for (int i = 0; i < records_; ++i) {
    char& initial = Byte(stage_record::kEnemyRecords + i * stage_record::kEnemyRecordBytes + enemy_record::kInitial);
    const int kind = static_cast<uint8_t>(Byte(stage_record::kEnemyRecords + i * stage_record::kEnemyRecordBytes));
    if ((kind == enemy_kind::kSoldier || kind == enemy_kind::kReinforcedSoldier) && initial >= 0 && initial < 7) initial = static_cast<char>(kTeachingBehaviour[static_cast<int>(initial)]);
  }
  // In the story a guard who keeps still turns his back to the way the road comes in.
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
  const std::optional<stage_route::Spot> entry = RoadEntry(map, needs);
  const int in = Story() && entry ? entry->column : -1;
  // One guard a screen at most: the first ones, from the top.
  int guards = 0;
  for (int r = 1; r < height_ - 1; ++r) {
    for (int c = 1; c < width_ - 1; ++c) {
      const int code = Cell(c, r);
      if (code >= tile::kEnemyFirst && code < tile::kEnemyFirst + records_) {
        const int kind = static_cast<uint8_t>(Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes));
        if ((kind == enemy_kind::kSoldier || kind == enemy_kind::kReinforcedSoldier) && ++guards > stage_.screensX * stage_.screensY) Set(c, r, 0);
        char* e = &Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
        if ((kind == enemy_kind::kSoldier || kind == enemy_kind::kReinforcedSoldier) && in >= 0 && in != c && e[enemy_record::kInitial] != 1) {
          e[enemy_record::kFacing] = static_cast<char>(in < c ? 0 : 1);
        }
      }
      if (code == tile::kLadder && Cell(c, r + 1) != tile::kLadder) places->push_back({0, -1, c, r});
      // In the story, the floor above a ladder's top too, where a player stands to climb down.
      if (code == tile::kLadder && Cell(c, r - 1) == 0 && Story()) places->push_back({0, -1, c, r - 1});
    }
  }
}

// Every enemy leaves a careful player a way along the road: a guard who would see it sleeps
// at his post, with no noisy floor near enough to wake him; beams across it blink; a
// discharge tube beside it rests long enough to walk past; a turret shooting along it and a
// creature on it are not posted there, nor a sleeper whom the shot at a target the goal
// waits for would wake. Off the road the stage keeps its dangers.
void Generator::ClearRoad(const StageNeeds& needs) { ClearAlong(RoadSpotsIn(record_, stage_, needs)); }

// `shots`, when given: the stands the targets may be broken from (else the road's quietest).
void Generator::ClearAlong(const std::vector<stage_route::Spot>& road, const std::vector<stage_route::Spot>& shots) {
  // A guard put to sleep may then be one that a target's shot wakes: a second look.
  for (int look = 0; look < 2; ++look) {
    ClearThreats(shots.empty() ? stage_route::RoadThreats(record_, road) : stage_route::RoadThreats(record_, road, shots));
  }
  // A noisy floor within earshot of a sleeper would wake him: it is laid as a plain block.
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      const int code = Cell(c, r);
      if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
      const char* e = &Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
      if ((e[enemy_record::kKind] != enemy_kind::kSoldier && e[enemy_record::kKind] != enemy_kind::kReinforcedSoldier) || e[enemy_record::kInitial] != enemy_record::kAsleep) continue;
      for (int y = std::max(0, r - kNoiseCells); y <= std::min(height_ - 1, r + kNoiseCells); ++y) {
        for (int x = std::max(0, c - kNoiseCells); x <= std::min(width_ - 1, c + kNoiseCells); ++x) {
          if (Cell(x, y) == tile::kNoisyFloor) Set(x, y, tile::kBlock);
        }
      }
    }
  }
  DropIdleTerminals();
}

void Generator::ClearThreats(const std::vector<stage_route::Threat>& threats) {
  for (const stage_route::Threat& t : threats) {
    char* e = &Byte(stage_record::kEnemyRecords + (Cell(t.column, t.row) - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
    switch (t.kind) {
      case enemy_kind::kSoldier:
      case enemy_kind::kReinforcedSoldier:
        if (e[enemy_record::kInitial] == enemy_record::kAsleep) {
          Set(t.column, t.row, 0);
        } else {
          e[enemy_record::kInitial] = enemy_record::kAsleep;
        }
        break;
      case enemy_kind::kFixedCamera:
      case enemy_kind::kSweepingCamera:
      case enemy_kind::kFixedGunCamera:
      case enemy_kind::kSweepingGunCamera:
      case enemy_kind::kLaserPointer:
        if (t.cycle != 0) {
          e[enemy_record::kParam2] = static_cast<char>(t.cycle);
        } else {
          Set(t.column, t.row, 0);
        }
        break;
      case enemy_kind::kDischargeUp:
      case enemy_kind::kDischargeDown: e[enemy_record::kParam2] = static_cast<char>(stage_route::kTubeRestOnRoad); break;
      default: Set(t.column, t.row, 0); break;
    }
  }
}

// A terminal whose machines were taken away has nothing left to switch off.
void Generator::DropIdleTerminals() {
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      if (Cell(c, r) == tile::kTerminal && !MachineNear(c, r)) Set(c, r, 0);
    }
  }
}

// Area 1 of the stories and the first sneaking missions teach: their guards keep still.
bool Generator::Teaching() const {
  return stage_.area == 0 && (Story() || (stage_.family == StageFamily::kVr && stage_.index < kTeachingVrMissions));
}

// Darts lie beside every way in of a teaching stage (the start, each landing and door),
// before the first guard whichever way the story comes in.
void Generator::DartsAtTheWaysIn(const StageNeeds& needs) {
  if (!Teaching()) return;
  for (const Arrival& in : ArrivalsIn(record_, needs)) {
    for (int c : {in.column + 1, in.column - 1}) {
      if (c > 0 && c < width_ - 1 && Cell(c, in.row) == 0 && Cell(c, in.row + 1) != 0) {
        Set(c, in.row, tile::kDarts);
        break;
      }
    }
  }
}

// In the story's teaching stages every guard has a hiding place within reach on either side
// of his post, so that a player can slip in while he looks away and out behind him.
void Generator::HidingBesideGuards() {
  if (!Teaching() || !Story()) return;
  // A player slips in standing in front of it: its two cells clear of every block (a wide
  // one reaches into cells whose code is empty), on a floor that holds.
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
  const auto standing = [&](int c, int r) {
    const int floor = Cell(c, r + 1);
    return !map.SolidOverlaps(c * kCellSize, (r - 1) * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize) &&
           (floor < 59 || floor > 62);
  };
  for (int r = 2; r < height_ - 1; ++r) {
    for (int c = 1; c < width_ - 1; ++c) {
      const int code = Cell(c, r);
      if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
      const int kind = static_cast<uint8_t>(Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes));
      if ((kind != enemy_kind::kSoldier && kind != enemy_kind::kReinforcedSoldier) || Cell(c, r + 1) == 0) continue;
      for (int side : {-1, 1}) {
        bool near = false;
        for (int d = 1; d <= kHidingReach && !near; ++d) near = Cell(c + side * d, r - 1) == tile::kHidingPlace;
        // Along his floor up to a wall or a drop, leaving the cell beside him free.
        for (int d = 2; d <= kHidingReach && !near; ++d) {
          const int at = c + side * d;
          if (at <= 0 || at >= width_ - 1 || Cell(at, r + 1) == 0 || Cell(at, r) == tile::kBlock) break;
          if (Cell(at, r) == 0 && Cell(at, r - 1) == 0 && standing(at, r) &&
              UpReachSharedWith(record_, tile::kHidingPlace, at, r - 1) == 0) {
            Set(at, r - 1, tile::kHidingPlace);
            near = true;
          }
        }
      }
    }
  }
}

// A goal that waits for its targets needs rounds that break them, and the mission's loadout
// seldom brings enough: the rest lie on the road's floor from the start on, as pickups of the
// breaking weapon the loadout hands out (else the metal rounds), for every target and a few
// misses.
void Generator::RoundsForTargets(const StageNeeds& needs) {
  if (!needs.waitingGoal) return;
  constexpr int kSpareRounds = 2;
  int targets = 0;
  for (int i = 0; i < kColumns * kRows; ++i) targets += Cell(i % kColumns, i / kColumns) == tile::kTarget ? 1 : 0;
  if (targets == 0) return;
  std::vector<std::pair<int, int>> given;  // (weapon, rounds)
  if (stage_.family == StageFamily::kThirdStory) {
    for (const loadout::MissionLoadout& l : loadout::kMissionLoadouts) {
      if (l.mission != stage_.index + 1) continue;
      for (const auto& w : l.weapons) given.push_back({w[0], w[1]});
    }
  } else if (stage_.family == StageFamily::kVr) {
    for (const auto& w : loadout::VrLoadoutOf(stage_.area + 1, stage_.index).weapons) given.push_back({w[0], w[1]});
  }
  int weapon = 2, wanted = targets + kSpareRounds;
  for (const auto& [w, rounds] : given) {
    if (w < 0 || !loadout::BreaksTargets(w)) continue;
    weapon = w;
    wanted -= rounds;
  }
  const auto floor = [&](int c, int r) {
    const int code = Cell(c, r);
    return (code >= tile::kBlock && code <= tile::kBlock + 4) || (code >= 30 && code <= 34);
  };
  for (const stage_route::Spot& s : RoadSpotsIn(record_, stage_, needs, true)) {
    if (wanted <= 0) break;
    if (Cell(s.column, s.row) != 0 || !floor(s.column, s.row + 1)) continue;
    Set(s.column, s.row, tile::kRoundsFirst + weapon);
    wanted -= loadout::kPickupRounds[weapon];
  }
  if (wanted > 0) throw std::logic_error(stage_.path + ": no room on the road for the rounds its targets need");
}

// Every item, hiding place and target lies where the player gets to (OutOfReachIn, with the
// blocks opened that rounds the player is sure to hold break: BlocksOpenedIn). One that does
// not moves to a free place the player stands at on the same floor, a few steps away at
// most: in its own room where the room has one, else the nearest, a side room or a loft
// before a corridor's floor, one reached without breaking a block before one behind it. A
// hiding place or a target stands over that place, a target only where a round fired from a
// place the player stands at breaks it. False when one finds no place (that part of the
// floor lies out of reach: the layout is tried again).
// A record with nothing out of reach is left as it is, and no random number is drawn.
bool Generator::WithinReach(const StageNeeds& needs) {
  const std::vector<int> opened = BlocksOpenedIn(record_, needs, character_, BlocksOpenedOnArrival(stage_));
  const std::vector<Unreached> out = OutOfReachIn(record_, needs, character_, opened);
  if (out.empty()) return true;
  std::vector<std::vector<bool>> reached{StandsReached(record_, needs, character_)};
  std::string broken;
  if (Opened(record_, opened, &broken)) reached.push_back(StandsReached(broken, needs, character_));
  std::vector<std::pair<int, int>> arrivals;
  for (const Arrival& a : ArrivalsIn(record_, needs)) arrivals.push_back({a.column, a.row});
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
  for (const Unreached& u : out) {
    if (!MoveWithinReach(u, reached, arrivals, map)) {
      return Fail("nothing within reach near " + std::to_string(u.column) + "," + std::to_string(u.row));
    }
  }
  return OutOfReachIn(record_, needs, character_, opened).empty() || Fail("something out of reach");
}

// Moves the thing `u` to the best of the places near it that the player stands at (`reached`:
// with the blocks as they stand first, then broken), a target only where a round fired from
// such a place breaks it; false when none will do. `map` is the record as it was before
// anything moved.
bool Generator::MoveWithinReach(const Unreached& u, const std::vector<std::vector<bool>>& reached,
                                const std::vector<std::pair<int, int>>& arrivals, const stage_route::StageMap& map) {
  // A hiding place or a target stands over the place the player stands at.
  const bool over = u.code == tile::kHidingPlace || u.code == tile::kTarget;
  for (const std::vector<bool>& stands : reached) {
    for (const NearPlace& p : PlacesNear(u, stands, arrivals, map)) {
      const int row = over ? p.row - 1 : p.row;
      if (u.code == tile::kTarget && !ShotFromAStand(u, p.column, row, stands)) continue;
      Set(u.column, u.row, 0);
      Set(p.column, row, u.code);
      return true;
    }
  }
  return false;
}

// The free places on the floor of `u` that the player stands at (`stands`), but the ways in,
// best first: in its own room, then a side room or a loft, then the nearest.
std::vector<Generator::NearPlace> Generator::PlacesNear(const Unreached& u, const std::vector<bool>& stands,
                                                        const std::vector<std::pair<int, int>>& arrivals,
                                                        const stage_route::StageMap& map) const {
  const auto solid = [&](int c, int r) {
    return map.SolidOverlaps(c * kCellSize, r * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize);
  };
  const auto roomAt = [&](int c, int r) -> const PlacedRoom* {
    for (const PlacedRoom& p : placedRooms) {
      if (c >= p.left && c < p.left + p.width && r >= p.top && r < p.top + p.height) return &p;
    }
    return nullptr;
  };
  const auto loft = [&](int r) {
    return std::any_of(bands_.begin(), bands_.end(), [&](const Band& b) { return r >= b.top && r < b.Feet(); });
  };
  const auto bandOf = [&](int r) {
    return std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return r >= b.top && r <= b.floor; });
  };
  const bool over = u.code == tile::kHidingPlace || u.code == tile::kTarget;
  const int feet = over ? u.row + 1 : u.row;
  const PlacedRoom* home = roomAt(u.column, u.row);
  std::vector<NearPlace> places;
  for (int r = 1; r < height_ - 1; ++r) {
    for (int c = 1; c < width_ - 1; ++c) {
      if (!stands[static_cast<size_t>(r * kColumns + c)] || Cell(c, r) != 0 || solid(c, r)) continue;
      if (std::find(arrivals.begin(), arrivals.end(), std::pair<int, int>{c, r}) != arrivals.end()) continue;
      if (over && (Cell(c, r - 1) != 0 || solid(c, r - 1))) continue;
      if (u.code == tile::kHidingPlace && UpReachSharedWith(record_, u.code, c, r - 1) != 0) continue;
      // Off its floor or far along it, it would leave the part of the stage it was laid in.
      if (bandOf(r) != bandOf(feet) || std::abs(c - u.column) > kNearby) continue;
      const PlacedRoom* there = roomAt(c, r);
      int score = std::abs(c - u.column) + 3 * std::abs(r - feet);
      if (home != nullptr && there == home) score -= 1000;
      if ((there != nullptr && there->sideRoom) || loft(r)) score -= 4;
      // Hiding places stand apart.
      const bool besideHiding = Cell(c - 1, r - 1) == tile::kHidingPlace || Cell(c + 1, r - 1) == tile::kHidingPlace;
      if (u.code == tile::kHidingPlace && besideHiding) score += 3;
      places.push_back({score, r, c});
    }
  }
  std::sort(places.begin(), places.end(), [](const NearPlace& a, const NearPlace& b) {
    return std::tie(a.score, a.row, a.column) < std::tie(b.score, b.row, b.column);
  });
  return places;
}

// Whether the target moved from `u` to (column, row) is broken by a round fired from a place
// of `stands`.
bool Generator::ShotFromAStand(const Unreached& u, int column, int row, const std::vector<bool>& stands) const {
  std::string moved = record_;
  moved[static_cast<size_t>(u.row * kColumns + u.column)] = 0;
  moved[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(tile::kTarget);
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(moved.data()), character_);
  uint64_t bit = 0;
  for (const stage_route::StageMap::Area& t : map.Targets()) {
    if (t.order == row * kColumns + column) bit = uint64_t{1} << t.bit;
  }
  if (bit == 0) return false;
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      if (stands[static_cast<size_t>(r * kColumns + c)] && (map.TargetsShotFrom({c, r}) & bit) != 0) return true;
    }
  }
  return false;
}

// The VR target practice: the weapon missions, where the goal waits for every target.
bool Generator::TargetPractice() const { return stage_.family == StageFamily::kVr && stage_.area == 1; }

// In the target practice a careful player breaks every target from a stand where nothing
// watches (stage_route::TargetStands), taking time to aim. Where a target has no such stand,
// the stand with the fewest watchers is cleared of them: a soldier awake who sees it falls
// asleep at his post, and one the shot would wake or stir, or any other watcher, is taken
// away; the targets are looked at again, as a new sleeper may hear another target's shot, and
// so is the road (ClearRoad). The walk from the start to the quiet stands and on to the goal
// (QuietTourIn) is cleared as the road is, taking every soldier within earshot of any quiet
// stand as woken or stirred, since a player may shoot from whichever he finds; then the stands
// are looked at again. False when a target has no stand at all, or the walk no route.
bool Generator::QuietStandsForTargets(const StageNeeds& needs) {
  if (!TargetPractice()) return true;
  const std::vector<int> opened = BlocksOpenedIn(record_, needs, character_, BlocksOpenedOnArrival(stage_));
  bool changed = false;
  for (int look = 0; look <= 2 * stage_record::kEnemyRecordCount; ++look) {
    const std::vector<std::vector<stage_route::TargetStand>> all = TargetStandsIn(record_, needs, character_, opened);
    const stage_route::TargetStand* best = nullptr;
    for (const std::vector<stage_route::TargetStand>& stands : all) {
      if (stands.empty()) return Fail("a target with no stand to break it from");
      const auto fewest = std::min_element(stands.begin(), stands.end(), [](const auto& a, const auto& b) {
        return a.watchers.size() < b.watchers.size();
      });
      if (!fewest->watchers.empty()) {
        best = &*fewest;
        break;
      }
    }
    if (best == nullptr) {
      // A soldier put to sleep here may be one the road's own shots would wake.
      const std::string before = record_;
      if (changed) ClearRoad(needs);
      const QuietWalk walk = QuietTourIn(record_, needs, character_, opened);
      if (walk.road.empty()) return Fail("no walk through the targets' quiet stands");
      ClearAlong(walk.road, walk.stands);
      if (record_ == before) return true;
      changed = false;
      continue;
    }
    changed = true;
    for (const stage_route::Threat& t : best->watchers) {
      const int code = Cell(t.column, t.row);
      if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
      char& initial = Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes + enemy_record::kInitial);
      const bool soldier = t.kind == enemy_kind::kSoldier || t.kind == enemy_kind::kReinforcedSoldier;
      if (soldier && !t.byTheShot && initial != enemy_record::kAsleep) {
        initial = enemy_record::kAsleep;
      } else {
        Set(t.column, t.row, 0);
      }
    }
    DropIdleTerminals();
  }
  return Fail("the targets' stands stay watched");
}

}  // namespace dataset::stage_maps
