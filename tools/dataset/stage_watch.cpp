#include "tools/dataset/stage_watch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "game/data/enemy_kinds.h"
#include "game/data/movement_rules.h"
#include "tools/dataset/stage_route.h"

namespace stage_route {
namespace {

constexpr int kFirstEnemyTile = tile::kEnemyFirst, kLastEnemyTile = tile::kEnemyLast;
// The cells whose centres lie within a guard's sight.
constexpr int kGuardReachCells = sight::kGuardRange / kCellSize;
using sight::kBeamReach;
// A machine's beam, once its cycle's on part ends, flickers 40 frames and then stays off: a
// camera's cycle frames, a sweeping camera's 40 fewer, a laser's always 100.
constexpr int kFlickerFrames = 40;
constexpr int kLaserGap = 100;
// The frames a player sneaks across a cell, and the margin a gap needs on top.
constexpr int kSneakFramesPerCell = 20;
constexpr int kBeamGapMargin = 40;

bool SolidCell(const StageMap& map, int column, int row) {
  return map.SolidOverlaps(column * kCellSize + 1, row * kCellSize + 1, (column + 1) * kCellSize - 1,
                           (row + 1) * kCellSize - 1);
}

bool Inside(int column, int row) { return column >= 0 && row >= 0 && column < kColumns && row < kRows; }

// The game's figures (the sight rules; a soldier walks 2 pixels a frame; three seconds are
// 180 frames). The margins widen the sight a little.
constexpr int kSightRange = sight::kGuardRange + 30;
constexpr double kSightHalfAngle = sight::kGuardHalfAngle + 5;
constexpr int kEyeAbove = sight::kGuardEyeAbove;
constexpr int kArrivalFrames = 180;
constexpr int kWalkSpeed = 2;
constexpr int kBeamSteps = kBeamReach / 10;
// A player's box as the beams find it (10 pixels either side, 23 up and down), widened.
constexpr int kBeamBoxHalfWidth = 10 + 8, kBeamBoxHalfHeight = 23 + 8;
// Where the beams start above a machine's point: a laser pointer's 15 pixels, a drone's 20.
constexpr int kLaserAbove = 15, kDroneAbove = 20;
// How far a creature may be, across and up or down, from a place it cannot reach in three
// seconds: it crawls, hops or flies at up to 3 pixels a frame.
constexpr int kCreatureReach = 3 * kArrivalFrames;
constexpr int kCreatureRows = 4;
// A fairy flies to a player it finds from afar, across floors.
constexpr int kFairyReach = 1200;
constexpr int kFairyRows = 12;
// How many rows a soldier who climbs ladders may change in three seconds.
constexpr int kClimberRows = 7;
// A shot is heard 400 pixels round the one who fires it, and wakes a sleeping soldier whose
// point lies within that and his width, through floors and walls.
constexpr int kShotHeard = 400 + 40;
// A soldier listening to his music hears no shot.
constexpr int kMusicBehaviour = 6;

bool SolidPoint(const StageMap& map, double x, double y) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  return map.SolidOverlaps(ix, iy, ix + 1, iy + 1);
}

// Whether nothing solid lies on the segment (sampled every 4 pixels).
bool ClearLine(const StageMap& map, double x0, double y0, double x1, double y1) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, static_cast<int>(length / 4));
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (SolidPoint(map, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)) return false;
  }
  return true;
}

// A beam from (sx, sy) towards the point 600 pixels from the machine's own point (mx, my) at
// the angle, marched as the beam test marches it: does it reach the player's box around
// (px, py) before a block stops it?
bool BeamFinds(const StageMap& map, double sx, double sy, double mx, double my, double degrees, int px, int py) {
  const double a = degrees * 3.141592 / 180.0;
  const double gx = mx + std::cos(a) * kBeamReach - sx, gy = my + std::sin(a) * kBeamReach - sy;
  const double length = std::hypot(gx, gy);
  if (length <= 0) return false;
  for (int step = 1; step <= kBeamSteps + 1; ++step) {
    const double x = sx + gx / length * 10.0 * step, y = sy + gy / length * 10.0 * step;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (map.SolidOverlaps(ix - 5, iy - 5, ix + 5, iy + 5)) return false;
    if (std::abs(ix - px) <= kBeamBoxHalfWidth && std::abs(iy - py) <= kBeamBoxHalfHeight) return true;
  }
  return false;
}

// Whether a drone at its point (ex, ey), flying `travel` pixels either way along its path (up
// and down, or across), looks down on the player's box around (px, py) from somewhere on it.
bool DroneBeamFinds(const StageMap& map, bool vertical, int ex, int ey, int travel, int px, int py) {
  // Beyond the farthest a marched beam reaches from every point of the path, nothing to find.
  const int along = std::max(0, std::abs(vertical ? py - ey : px - ex) - travel);
  const int across = std::abs(vertical ? px - ex : py - ey);
  if (std::hypot(along, across) > kDroneAbove + kBeamReach + 10 + kBeamBoxHalfWidth + kBeamBoxHalfHeight) return false;
  for (int d = -travel; d <= travel; d += 10) {
    const int x = vertical ? ex : ex + d, y = vertical ? ey + d : ey;
    for (int a = 0; a < 360; a += 2) {
      if (BeamFinds(map, x, y - kDroneAbove, x, y, a, px, py)) return true;
    }
  }
  return false;
}

// The places along its floor a walker may stand on within `reach` pixels (three seconds' walk
// unless said): up to a wall or the floor's end either way.
std::vector<int> WalkReach(const StageMap& map, int x, int y, int reach = kWalkSpeed * kArrivalFrames) {
  std::vector<int> xs{x};
  for (int step : {-1, 1}) {
    for (int d = 20; d <= reach; d += 20) {
      const int at = x + step * d;
      if (map.SolidOverlaps(at - 15, y - 40, at + 15, y + 10)) break;
      if (!map.SolidOverlaps(at - 15, y + 28, at + 15, y + 48)) break;
      xs.push_back(at);
    }
  }
  return xs;
}

// Whether a soldier's eye at (ex, ey), looking right (0), left (180) or either way (-1), sees
// the head or the feet of the player whose point is (px, py).
bool SoldierSees(const StageMap& map, double ex, double ey, int facing, int px, int py) {
  if (std::hypot(px - ex, py - ey - kEyeAbove) >= kSightRange) return false;
  for (const int target : {py - 30, py + 30}) {
    const double degrees = std::atan2(target - ey, px - ex) * 180 / 3.141592;
    const double offRight = std::abs(degrees), offLeft = 180 - std::abs(degrees);
    const bool inCone = (facing != 180 && offRight <= kSightHalfAngle) || (facing != 0 && offLeft <= kSightHalfAngle);
    if (inCone && ClearLine(map, ex, ey, px, target)) return true;
  }
  return false;
}

// Calls `visit(column, row, record)` for each enemy the grid places, with its ten record bytes.
template <typename Visit>
void ForEachPlacedEnemy(const uint8_t* bytes, Visit visit) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int code = bytes[r * kColumns + c];
      if (code < kFirstEnemyTile || code > kLastEnemyTile) continue;
      visit(c, r, bytes + stage_record::kEnemyRecords + (code - kFirstEnemyTile) * stage_record::kEnemyRecordBytes);
    }
  }
}

}  // namespace

std::vector<Threat> ArrivalThreats(const std::string& record, int column, int row) {
  std::vector<Threat> threats;
  if (record.size() < static_cast<size_t>(kRecordBytes)) return threats;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const StageMap map(bytes);
  const Spot spot{column, row};
  const int px = spot.WorldX(), py = spot.WorldY();
  ForEachPlacedEnemy(bytes, [&](int c, int r, const uint8_t* e) {
    const int kind = e[enemy_record::kKind], initial = e[enemy_record::kInitial];
    const int ex = c * kCellSize + kCellSize / 2, ey = r * kCellSize + kCellSize / 2;
    const auto add = [&](const char* why) { threats.push_back({c, r, kind, why}); };
    // No beam reaches further than from the farthest point of a drone's path.
    const bool beyondBeams = std::hypot(ex - px, ey - py) > kBeamReach + kArrivalFrames + kCellSize;
    const SightModel sight = SightOf(kind);
    switch (sight) {
      case SightModel::kGuard: {
        // Asleep it sees nothing; a sleeper the player stands against is met all the same.
        if (initial == enemy_record::kAsleep) {
          if (std::abs(ex - px) < 2 * kCellSize && std::abs(ey - py) < kCellSize) add("a sleeping soldier beside it");
          break;
        }
        const bool walks = initial == 2 || initial == 3;
        const bool turns = walks || initial == 1;
        const int facing = turns ? -1 : e[enemy_record::kFacing] == 1 ? 180 : 0;
        const std::vector<int> xs = walks ? WalkReach(map, ex, ey) : std::vector<int>{ex};
        if (std::any_of(xs.begin(), xs.end(), [&](int x) { return SoldierSees(map, x, ey - kEyeAbove, facing, px, py); })) {
          add(walks ? "a walking soldier sees it" : "a soldier sees it");
        } else if (initial == 3 && std::abs(ex - px) <= kWalkSpeed * kArrivalFrames + kSightRange &&
                   std::abs(r - row) <= kClimberRows) {
          // One who climbs may come up or down a ladder to the player's floor.
          add("a climbing soldier may come to its floor");
        }
        break;
      }
      case SightModel::kFixedBeam:
      case SightModel::kLaserBeam:
        // Fixed beams, blinking or not.
        if (BeamFinds(map, ex, ey - (sight == SightModel::kLaserBeam ? kLaserAbove : 0), ex, ey, e[enemy_record::kParam1], px, py)) {
          add("in a machine's beam");
        }
        break;
      case SightModel::kSweepingBeam:
        for (int a = 30; !beyondBeams && a <= 150; ++a) {
          if (BeamFinds(map, ex, ey, ex, ey, a, px, py)) {
            add("in a sweeping camera's beam");
            break;
          }
        }
        break;
      case SightModel::kDroneAcross:
      case SightModel::kDroneUpDown: {
        // A drone flies up to its path's length in three seconds, and looks down at either
        // side.
        if (beyondBeams) break;
        if (DroneBeamFinds(map, sight == SightModel::kDroneUpDown, ex, ey, std::min<int>(e[enemy_record::kParam1], kArrivalFrames), px, py)) {
          add("in a drone's beam");
        }
        break;
      }
      case SightModel::kTurretLine:
        // The turret looks and shoots along its floor both ways.
        if (std::abs(ey - py) < kCellSize && std::abs(ex - px) <= kBeamReach + 50 &&
            ClearLine(map, ex, ey - 3, px, ey - 3)) {
          add("in a turret's line");
        }
        break;
      case SightModel::kDischarge:
        if (std::abs(ex - px) < 2 * kCellSize && std::abs(ey - py) < 4 * kCellSize) add("beside a discharge tube");
        break;
      case SightModel::kFairy:
        if (std::abs(ex - px) <= kFairyReach && std::abs(r - row) <= kFairyRows) add("a fairy within reach");
        break;
      case SightModel::kCreature:
        if (std::abs(ex - px) <= kCreatureReach && std::abs(r - row) <= kCreatureRows) add("a creature within reach");
        break;
      case SightModel::kNone: break;
    }
  });
  return threats;
}

namespace {

// Where a goal waits for its targets, each target is shot from a spot of the road where a
// round reaches it (StageMap::TargetsShotFrom), the quietest such spot for those it wakes or
// stirs. A shot is heard by the soldiers round it: a sleeper wakes, and one awake turns to
// it, stays wary a while and then goes about his later ways (the record's second behaviour);
// both then watch the road. Those listening to their music hear nothing. The cells of the
// sleepers who wake and of the soldiers awake who are stirred.
struct Hearers {
  std::map<std::pair<int, int>, int> woken, stirred;  // cell: kind
};
Hearers HearersOfTargets(const uint8_t* bytes, const StageMap& map, const std::vector<Spot>& road) {
  Hearers heard;
  if (std::find(bytes, bytes + kColumns * kRows, tile::kWaitingGoal) == bytes + kColumns * kRows) return heard;
  struct Soldier {
    int column, row, kind, x, y;
  };
  std::vector<Soldier> sleepers, awake;
  ForEachPlacedEnemy(bytes, [&](int c, int r, const uint8_t* e) {
    if (SightOf(e[enemy_record::kKind]) != SightModel::kGuard) return;
    const Soldier s{c, r, e[enemy_record::kKind], c * kCellSize + kCellSize / 2, r * kCellSize + kCellSize / 2};
    if (e[enemy_record::kInitial] == enemy_record::kAsleep) {
      sleepers.push_back(s);
    } else if (e[enemy_record::kInitial] != kMusicBehaviour) {
      awake.push_back(s);
    }
  });
  auto hear = [&](const std::vector<Soldier>& soldiers, std::map<std::pair<int, int>, int>* out) {
    if (soldiers.empty()) return;
    for (const StageMap::Area& target : map.Targets()) {
      std::vector<size_t> quietest;
      bool found = false;
      for (const Spot& s : road) {
        if ((map.TargetsShotFrom(s) >> target.bit & 1) == 0) continue;
        const int px = s.WorldX(), py = s.WorldY();
        std::vector<size_t> hearing;
        for (size_t i = 0; i < soldiers.size(); ++i) {
          if (std::hypot(soldiers[i].x - px, soldiers[i].y - py) <= kShotHeard) hearing.push_back(i);
        }
        if (!found || hearing.size() < quietest.size()) quietest = hearing;
        found = true;
      }
      for (size_t i : quietest) (*out)[{soldiers[i].column, soldiers[i].row}] = soldiers[i].kind;
    }
  };
  hear(sleepers, &heard.woken);
  hear(awake, &heard.stirred);
  return heard;
}

// The soldiers within earshot of a shot from any of `shots`: sleepers woken, those awake
// stirred, but those listening to their music.
Hearers HearersOfShots(const uint8_t* bytes, const std::vector<Spot>& shots) {
  Hearers heard;
  ForEachPlacedEnemy(bytes, [&](int c, int r, const uint8_t* e) {
    const int kind = e[enemy_record::kKind], initial = e[enemy_record::kInitial];
    if (SightOf(kind) != SightModel::kGuard || initial == kMusicBehaviour) return;
    const int x = c * kCellSize + kCellSize / 2, y = r * kCellSize + kCellSize / 2;
    const bool hears = std::any_of(shots.begin(), shots.end(), [&](const Spot& s) {
      return std::hypot(x - s.WorldX(), y - s.WorldY()) <= kShotHeard;
    });
    if (hears) (initial == enemy_record::kAsleep ? heard.woken : heard.stirred)[{c, r}] = kind;
  });
  return heard;
}

// Whether the road climbs through its spot `i`: a ladder's cell with the road's spot before or
// after it in the same column.
bool ClimbedAt(const StageMap& map, const std::vector<Spot>& road, size_t i) {
  const Spot& s = road[i];
  if (!map.IsLadder(s.column, s.row)) return false;
  const auto above_or_below = [&s](const Spot& o) { return o.column == s.column && o.row != s.row; };
  return (i > 0 && above_or_below(road[i - 1])) || (i + 1 < road.size() && above_or_below(road[i + 1]));
}

// What leaves no moment to pass along the road (RoadThreats), with those who hear a target's shot.
// `noBeamOverClimbs`: a beam that finds the road on a ladder leaves no moment to pass, however
// it blinks (a player climbing through it cannot step aside, and one who caught the ladder a
// little late is still in it when the beam comes on again).
std::vector<Threat> ThreatsAlong(const uint8_t* bytes, const StageMap& map, const std::vector<Spot>& road, const Hearers& heard,
                                 bool noBeamOverClimbs = false) {
  std::vector<Threat> threats;
  for (const auto& [cell, kind] : heard.woken) threats.push_back({cell.first, cell.second, kind, "a sleeper hears the shot that breaks a target"});
  ForEachPlacedEnemy(bytes, [&](int c, int r, const uint8_t* e) {
    const int kind = e[enemy_record::kKind], initial = e[enemy_record::kInitial], param2 = e[enemy_record::kParam2];
    const int ex = c * kCellSize + kCellSize / 2, ey = r * kCellSize + kCellSize / 2;
    const char* why = nullptr;
    std::vector<int> xs;
    // One stirred by a target's shot goes about his later ways: the worse of the two.
    const bool stirred = heard.stirred.count({c, r}) != 0;
    const int later = e[enemy_record::kNormal];
    const SightModel sight = SightOf(kind);
    if (sight == SightModel::kGuard && initial != enemy_record::kAsleep) {
      // Those who walk cover their whole floor sooner or later.
      const bool walks = initial == 2 || initial == 3 || (stirred && (later == 2 || later == 3));
      xs = walks ? WalkReach(map, ex, ey, kColumns * kCellSize) : std::vector<int>{ex};
    }
    // The spot's point, kept outside the loop: under the address checks an optimised build
    // read a per-spot copy after its scope.
    int px = 0, py = 0;
    for (const Spot& s : road) {
      if (why) break;
      px = s.WorldX();
      py = s.WorldY();
      switch (sight) {
        case SightModel::kGuard: {
          if (initial == enemy_record::kAsleep) break;
          const bool turns = initial == 1 || initial == 2 || initial == 3 || stirred;
          const int facing = turns ? -1 : e[enemy_record::kFacing] == 1 ? 180 : 0;
          if (std::any_of(xs.begin(), xs.end(), [&](int x) { return SoldierSees(map, x, ey - kEyeAbove, facing, px, py); })) {
            why = stirred ? "a guard stirred by a target's shot sees the road" : "a guard awake sees the road";
          }
          break;
        }
        case SightModel::kTurretLine:
          if (std::abs(ey - py) < kCellSize && std::abs(ex - px) <= kBeamReach + 50 && ClearLine(map, ex, ey - 3, px, ey - 3)) {
            why = "a turret shoots along the road";
          }
          break;
        case SightModel::kDischarge:
          if (param2 < kTubeRestOnRoad && std::abs(ex - px) < 2 * kCellSize && std::abs(ey - py) < 4 * kCellSize) {
            why = "a discharge tube beside the road rests too briefly";
          }
          break;
        case SightModel::kCreature:
          if (std::abs(ex - px) <= 4 * kCellSize && std::abs(r - s.row) <= 1) why = "a creature on the road";
          break;
        case SightModel::kDroneAcross:
        case SightModel::kDroneUpDown: {
          // A drone looks down at either side wherever its path takes it, and never stops: no
          // wait lets a player under it.
          if (DroneBeamFinds(map, sight == SightModel::kDroneUpDown, ex, ey, e[enemy_record::kParam1], px, py)) why = "a drone's beam crosses the road";
          break;
        }
        default: break;
      }
    }
    if (why) {
      threats.push_back({c, r, kind, why});
      return;
    }
    // A beam: the road spots it may cover, crossed sneaking, and the gap its cycle leaves.
    if (sight != SightModel::kFixedBeam && sight != SightModel::kLaserBeam && sight != SightModel::kSweepingBeam) return;
    const bool sweeps = sight == SightModel::kSweepingBeam;
    const double sy = ey - (sight == SightModel::kLaserBeam ? kLaserAbove : 0);
    int covered = 0;
    bool overAClimb = false;
    for (size_t i = 0; i < road.size(); ++i) {
      const Spot& s = road[i];
      const int px = s.WorldX(), py = s.WorldY();
      if (std::hypot(ex - px, ey - py) > kBeamReach + kCellSize) continue;
      bool found = false;
      if (sweeps) {
        for (int a = 30; a <= 150 && !found; a += 5) found = BeamFinds(map, ex, sy, ex, ey, a, px, py);
      } else {
        found = BeamFinds(map, ex, sy, ex, ey, e[enemy_record::kParam1], px, py);
      }
      covered += found ? 1 : 0;
      overAClimb = overAClimb || (found && noBeamOverClimbs && ClimbedAt(map, road, i));
    }
    if (covered == 0) return;
    if (overAClimb) {
      threats.push_back({c, r, kind, "a beam lies across a ladder the road climbs"});
      return;
    }
    // A cell sneaked in 20 frames, and a margin for the start and the feet on the way out.
    const int needed = covered * kSneakFramesPerCell + kBeamGapMargin;
    int gap = 0, cycle = 0;
    switch (sight) {
      case SightModel::kLaserBeam:
        // A laser's gap is the same whatever its cycle.
        gap = param2 == 0 ? 0 : kLaserGap;
        cycle = needed <= kLaserGap ? (param2 == 0 ? kLaserCycle : param2) : 0;
        break;
      case SightModel::kSweepingBeam:
        gap = param2 > kFlickerFrames ? param2 - kFlickerFrames : 0;
        cycle = needed + kFlickerFrames <= 255 ? std::max(param2, needed + kFlickerFrames) : 0;
        break;
      default:
        gap = param2;
        cycle = needed <= 255 ? std::max(param2, needed) : 0;
        break;
    }
    if (gap >= needed) return;
    Threat t{c, r, kind, "a beam stays on longer than it takes to cross the road under it"};
    t.cycle = cycle;
    threats.push_back(t);
  });
  return threats;
}

}  // namespace

std::vector<Threat> RoadThreats(const std::string& record, const std::vector<Spot>& road) {
  if (record.size() < static_cast<size_t>(kRecordBytes) || road.empty()) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const StageMap map(bytes);
  return ThreatsAlong(bytes, map, road, HearersOfTargets(bytes, map, road));
}

std::vector<Threat> RoadThreats(const std::string& record, const std::vector<Spot>& road, const std::vector<Spot>& shots) {
  if (record.size() < static_cast<size_t>(kRecordBytes) || road.empty()) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const StageMap map(bytes);
  return ThreatsAlong(bytes, map, road, HearersOfShots(bytes, shots), true);
}

std::vector<std::vector<TargetStand>> TargetStands(const std::string& record, const std::vector<bool>& stands) {
  std::vector<std::vector<TargetStand>> out;
  if (record.size() < static_cast<size_t>(kRecordBytes)) return out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const StageMap map(bytes);
  out.resize(map.Targets().size());
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!stands[static_cast<size_t>(r * kColumns + c)]) continue;
      const Spot stand{c, r};
      const int px = stand.WorldX(), py = stand.WorldY();
      uint64_t steady = ~uint64_t{0};
      for (int x : {px - kAimSlack, px, px + kAimSlack}) steady &= map.TargetsInLine(x, py, -1);
      uint64_t right = ~uint64_t{0};
      for (int x : {px - kAimSlack, px, px + kAimSlack}) right &= map.TargetsInLine(x, py, 1);
      steady |= right;
      if (steady == 0) continue;
      std::vector<Threat> watchers = ArrivalThreats(record, c, r);
      ForEachPlacedEnemy(bytes, [&](int ec, int er, const uint8_t* e) {
        const int kind = e[enemy_record::kKind], initial = e[enemy_record::kInitial];
        if (SightOf(kind) != SightModel::kGuard) return;
        if (initial == kMusicBehaviour) return;
        const int ex = ec * kCellSize + kCellSize / 2, ey = er * kCellSize + kCellSize / 2;
        if (std::hypot(ex - px, ey - py) > kShotHeard) return;
        if (std::any_of(watchers.begin(), watchers.end(), [&](const Threat& w) { return w.column == ec && w.row == er; })) return;
        const int later = e[enemy_record::kNormal];
        const std::vector<int> xs = later == 2 || later == 3 ? WalkReach(map, ex, ey) : std::vector<int>{ex};
        if (std::any_of(xs.begin(), xs.end(), [&](int x) { return SoldierSees(map, x, ey - kEyeAbove, -1, px, py); })) {
          Threat w{ec, er, kind, initial == enemy_record::kAsleep ? "a sleeper woken by the shot sees the stand"
                                                                  : "a guard stirred by the shot sees the stand"};
          w.byTheShot = true;
          watchers.push_back(w);
        }
      });
      for (size_t t = 0; t < map.Targets().size(); ++t) {
        if ((steady >> map.Targets()[t].bit & 1) == 0) continue;
        out[t].push_back({stand, watchers});
      }
    }
  }
  return out;
}

std::vector<std::pair<int, int>> AlwaysWatchedCells(const std::string& record) {
  std::set<std::pair<int, int>> cells;
  if (record.size() < static_cast<size_t>(kRecordBytes)) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const StageMap map(bytes);
  ForEachPlacedEnemy(bytes, [&](int column, int row, const uint8_t* e) {
    const int kind = e[enemy_record::kKind], facing = e[enemy_record::kFacing], param1 = e[enemy_record::kParam1],
              param2 = e[enemy_record::kParam2], initial = e[enemy_record::kInitial];
    const SightModel sight = SightOf(kind);
    if (sight == SightModel::kGuard && initial == 0) {
      // A standing guard: its own cell and the cells ahead on its level, feet and head
      // rows, up to a wall.
      // The view widens with the distance (25 degrees either side of level), so that a
      // player cannot slip over the watched cells.
      const int step = facing == 1 ? -1 : 1;
      for (int k = 0; k <= kGuardReachCells; ++k) {
        const int c = column + step * k;
        if (!Inside(c, row) || SolidCell(map, c, row) || (row > 0 && SolidCell(map, c, row - 1))) break;
        const int spread = static_cast<int>(std::ceil(k * 0.47));
        for (int r = std::max(0, row - 1 - spread); r <= row; ++r) {
          if (!SolidCell(map, c, r)) cells.insert({c, r});
        }
      }
    } else if ((sight == SightModel::kFixedBeam || sight == SightModel::kLaserBeam) && param2 == 0) {
      // A beam that never switches off, marched as the game marches it.
      const double a = param1 * 3.141592 / 180;
      const double sx = column * kCellSize + 20, sy = row * kCellSize + 20;
      for (int d = 10; d <= kBeamReach; d += 10) {
        const double x = sx + std::cos(a) * d, y = sy + std::sin(a) * d;
        const int c = static_cast<int>(std::floor(x / kCellSize)), r = static_cast<int>(std::floor(y / kCellSize));
        if (!Inside(c, r) || SolidCell(map, c, r)) break;
        cells.insert({c, r});
      }
    }
  });
  return {cells.begin(), cells.end()};
}

std::string BlockWatchedCells(const std::string& record) {
  std::string out = record;
  for (const auto& [column, row] : AlwaysWatchedCells(record)) out[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(tile::kBlock);
  return out;
}

}  // namespace stage_route
