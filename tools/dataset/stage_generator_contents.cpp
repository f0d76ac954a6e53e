// What the rooms and corridors hold: items and rewards, guards and creatures, machines aimed
// where they find a player, terminals beside them, and lamps.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "game/data/enemy_kinds.h"
#include "tools/dataset/stage_watch.h"

namespace dataset::stage_maps {
namespace {

constexpr int kMaxLights = 40;  // the decor pool

}  // namespace

void Generator::Slots(const Palette& palette, int stageNumber) {
  int reward = stageNumber * 5;
  for (const Slot& s : slots_) {
    switch (s.kind) {
      case 'i': Set(s.column, s.row, palette.items[static_cast<size_t>(random_.Below(static_cast<int>(palette.items.size())))]); break;
      case '$': Set(s.column, s.row, Rewards()[static_cast<size_t>(reward++) % Rewards().size()]); break;
      case 'e': PlaceEnemy(palette.floorEnemies, s.column, s.row); break;
      case 'g': PlaceEnemy({enemy_kind::kSoldier}, s.column, s.row, true); break;
      case 'u': PlaceMachine(palette.ceilingMachines, s.column, s.row); break;
      case 'w': PlaceMachine(palette.floorMachines, s.column, s.row); break;
      default: break;
    }
  }
  slots_.clear();
}

// A terminal stands beside the machines it switches off: where its room's own machine could
// not hang, a camera goes up near it; with no place for one, the terminal goes.
void Generator::Terminals() {
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      if (Cell(c, r) != tile::kTerminal || MachineNear(c, r)) continue;
      const auto band = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return r >= b.top && r < b.floor; });
      bool placed = false;
      for (int d = 1; d <= 8 && !placed && band != bands_.end(); ++d) {
        for (int x : {c + d, c - d}) {
          if (x < 1 || x > width_ - 2 || Cell(x, band->top) != 0 || Cell(x, band->top + 1) != 0) continue;
          if (PlaceMachine({enemy_kind::kFixedCamera, enemy_kind::kSweepingCamera}, x, band->top)) {
            placed = true;
            break;
          }
        }
      }
      if (!placed) Set(c, r, 0);
    }
  }
}

bool Generator::MachineNear(int column, int row) const {
  const int first = column / kScreenColumns * kScreenColumns;
  for (int r = std::max(0, row - 10); r <= std::min(height_ - 1, row + 10); ++r) {
    for (int c = first; c < first + kScreenColumns; ++c) {
      const int code = Cell(c, r);
      if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
      const int kind = static_cast<uint8_t>(record_[static_cast<size_t>(stage_record::kEnemyRecords + 10 * (code - tile::kEnemyFirst))]);
      if (WreckedByTerminal(kind)) return true;
    }
  }
  return false;
}

// Guards, creatures and machines in the corridors up to the palette's number, and things
// on the floors.
void Generator::Corridors(const Palette& palette) {
  const int wanted = std::min(stage_record::kEnemyRecordCount, stage_.screensX * stage_.screensY * palette.density / 10);
  const int bands = static_cast<int>(bands_.size());
  for (int i = 0; i < wanted * 4 && records_ < wanted; ++i) {
    const int b = random_.Below(bands);
    const int c = PickOpen(b, 1, width_ - 2, 0);
    if (c < 0) continue;
    const bool besideEntry = std::any_of(entries_.begin(), entries_.end(), [&](const std::pair<int, int>& e) {
      return e.first == b && std::abs(c - e.second) < 6;
    });
    if (besideEntry) continue;
    const Band& band = bands_[static_cast<size_t>(b)];
    const int roll = random_.Below(10);
    bool placed = false;
    if (roll < 6) {
      placed = PlaceEnemy(palette.floorEnemies, c, band.Feet(), random_.Below(6) == 0);
    } else if (roll < 9) {
      placed = PlaceMachine(palette.ceilingMachines, c, band.top);
    } else {
      placed = PlaceMachine(palette.floorMachines, c, band.Feet());
    }
    if (placed) Close(b, c);
  }
  // Something on the floors of the corridors to tell one from another.
  for (int screen = 0; screen < stage_.screensX; ++screen) {
    const int b = random_.Below(bands);
    const int c = PickOpen(b, screen * kScreenColumns + 1, screen * kScreenColumns + kScreenColumns - 2, 0);
    if (c < 0) continue;
    Set(c, bands_[static_cast<size_t>(b)].Feet(), 100 + Variant('d', 21));
    Close(b, c);
  }
}

bool Generator::PlaceEnemy(const std::vector<int>& kinds, int c, int row, bool standing) {
  if (records_ >= stage_record::kEnemyRecordCount || kinds.empty() || Cell(c, row) != 0) return false;
  const int kind = kinds[static_cast<size_t>(random_.Below(static_cast<int>(kinds.size())))];
  // A guard beside a shaft would look down through its openings onto a player jumping across
  // the one below: guards keep away from it.
  if (IsInfantry(kind) && NearTheShaft(c)) return false;
  uint8_t e[10] = {};
  e[3] = static_cast<uint8_t>(random_.Below(2));
  switch (kind) {
    case enemy_kind::kSoldier:
    case enemy_kind::kReinforcedSoldier: {
      e[0] = static_cast<uint8_t>(kind);
      // Initial: stand, look, walk, walk and climb, sleep, smoke, music; after an alert
      // look, walk or walk and climb.
      e[6] = static_cast<uint8_t>(standing ? 0 : 1 + random_.Below(6));
      e[7] = static_cast<uint8_t>(1 + random_.Below(3));
      // What it does on sight is what it can: the rifle fires with attack 0; attack 1
      // fires a weapon of its own only when it carries one; some cower.
      if (random_.Below(10) < armed_) {
        e[2] = static_cast<uint8_t>(1 + random_.Below(3));
        e[8] = 1;
      } else {
        e[8] = random_.Below(8) == 0 ? 2 : 0;
      }
      // Searching: look about, walk, walk and climb, or snipe.
      e[9] = static_cast<uint8_t>(random_.Below(4));
      break;
    }
    case enemy_kind::kBombSoldier:
    case enemy_kind::kFlower:
    case enemy_kind::kSlime:
    case enemy_kind::kFairy: e[0] = static_cast<uint8_t>(kind); break;
    default: return FamilyOf(kind) == EnemyFamily::kMachine && PlaceMachine({kind}, c, row);
  }
  return Commit(e, c, row);
}

bool Generator::NearTheShaft(int c) const {
  constexpr int kShaftSight = 6;
  return std::any_of(shaftColumns_.begin(), shaftColumns_.end(), [&](int s) { return std::abs(s - c) <= kShaftSight; });
}

bool Generator::Commit(const uint8_t* e, int c, int row) {
  for (int i = 0; i < 10; ++i) record_[static_cast<size_t>(stage_record::kEnemyRecords + records_ * 10 + i)] = static_cast<char>(e[i]);
  Set(c, row, tile::kEnemyFirst + records_);
  ++records_;
  return true;
}

// A machine only where its beam or its shots reach a player standing in the room: the
// angle is chosen among those that do.
bool Generator::PlaceMachine(const std::vector<int>& kinds, int c, int row) {
  if (records_ >= stage_record::kEnemyRecordCount || kinds.empty() || Cell(c, row) != 0) return false;
  const int kind = kinds[static_cast<size_t>(random_.Below(static_cast<int>(kinds.size())))];
  if (FamilyOf(kind) != EnemyFamily::kMachine) return PlaceEnemy({kind}, c, row);
  uint8_t e[10] = {};
  const int facing = random_.Below(2);
  e[3] = static_cast<uint8_t>(facing);
  std::vector<int> angles;
  switch (kind) {
    case enemy_kind::kFixedCamera:
    case enemy_kind::kFixedGunCamera:
    case enemy_kind::kLaserPointer: {
      e[0] = static_cast<uint8_t>(kind);
      // Some beams never switch off.
      e[5] = static_cast<uint8_t>(random_.Below(4) == 0 ? 0 : 80 + random_.Below(120));
      // A laser is seen only through the goggles: one across a road blinks, so that a player
      // without them sees the alarm it gives come and go and can learn its rhythm.
      if (kind == enemy_kind::kLaserPointer && e[5] == 0) e[5] = stage_route::kLaserCycle;
      const bool onFloor = Cell(c, row + 1) != 0;
      if (onFloor) {
        angles = {0, 180, 3, 177, 6, 174};
      } else {
        for (int a = 35; a <= 145; a += 5) angles.push_back(a);
      }
      break;
    }
    case enemy_kind::kSweepingCamera:
    case enemy_kind::kSweepingGunCamera:
      e[0] = static_cast<uint8_t>(kind);
      e[5] = static_cast<uint8_t>(random_.Below(3) == 0 ? 0 : 150 + random_.Below(100));
      angles = {40 + random_.Below(100)};
      break;
    case enemy_kind::kDroneAcross:
    case enemy_kind::kGunDroneAcross:
      e[0] = static_cast<uint8_t>(kind);
      e[4] = static_cast<uint8_t>(80 + random_.Below(100));
      e[5] = static_cast<uint8_t>(random_.Below(2));
      break;
    case enemy_kind::kDroneUpDown:
    case enemy_kind::kGunDroneUpDown:
      e[0] = static_cast<uint8_t>(kind);
      e[4] = 40;
      e[5] = 0;  // down first, away from the ceiling it hangs under
      break;
    case enemy_kind::kTurret:
      e[0] = static_cast<uint8_t>(kind);
      e[4] = static_cast<uint8_t>(90 + random_.Below(90));  // frames it keeps a direction
      break;
    case enemy_kind::kDischargeUp:
    case enemy_kind::kDischargeDown:
      e[0] = static_cast<uint8_t>(kind);
      e[4] = static_cast<uint8_t>(random_.Below(2));
      e[5] = static_cast<uint8_t>(60 + random_.Below(60));
      return Commit(e, c, row);
    default: return false;
  }
  return Aim(e, std::move(angles), c, row);
}

// The machine of record `e` posted at the cell, aimed at the first of `angles` (from one
// drawn at random, in turn) at which it reaches a player standing in the room; none posted
// when none does.
bool Generator::Aim(uint8_t* e, std::vector<int> angles, int c, int row) {
  // A machine that shoots along a floor keeps off the floors where the player comes in: a
  // player arriving there would be under fire before taking a step.
  const bool shootsAlongFloor = e[0] == enemy_kind::kTurret || (e[0] == enemy_kind::kFixedGunCamera && Cell(c, row + 1) != 0);
  if (shootsAlongFloor && FacesAnEntry(c, row)) return false;
  if (angles.empty()) angles.push_back(0);
  const int first = random_.Below(static_cast<int>(angles.size()));
  for (size_t i = 0; i < angles.size(); ++i) {
    const int angle = angles[(static_cast<size_t>(first) + i) % angles.size()];
    if (FindEnemyKind(e[0])->view == SpawnView::kFromParam1) e[4] = static_cast<uint8_t>(angle);  // its view angle
    Commit(e, c, row);
    if (MachineReachesStandingPlayer(record_, c, row)) return true;
    --records_;
    Set(c, row, 0);
  }
  return false;
}

// Whether a way in (the start or a door) stands on the floor of `row` within a screen's
// width of column `c`.
bool Generator::FacesAnEntry(int c, int row) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const std::pair<int, int>& e) {
    return bands_[static_cast<size_t>(e.first)].Feet() == row && std::abs(e.second - c) < kScreenColumns;
  });
}

// Lamps under the ceilings; a dark stage has fewer, and the player can keep to the shadow.
void Generator::Lights(const Palette& palette) {
  int lights = 0;
  for (size_t b = 0; b < bands_.size(); ++b) {
    for (int screen = 0; screen < stage_.screensX; ++screen) {
      if (!palette.lightsOn && (static_cast<int>(b) + screen) % 2 == 1) continue;
      if (lights >= kMaxLights - 2) return;
      const int first = screen * kScreenColumns + 3;
      for (int attempt = 0; attempt < 10; ++attempt) {
        const int c = first + random_.Below(kScreenColumns - 6);
        const int row = bands_[b].top;
        if (Cell(c, row) != 0 || Cell(c, row + 1) != 0) continue;
        Set(c, row, palette.lightsOn && random_.Below(3) == 0 ? tile::kLamp + 1 : tile::kLamp);
        ++lights;
        break;
      }
    }
  }
}

}  // namespace dataset::stage_maps
