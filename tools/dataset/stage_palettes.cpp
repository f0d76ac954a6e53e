// The palettes a stage is built from: per area of the ship and per kind of VR mission, the
// rooms it draws, who guards it and what lies about; the rewards handed out one stage after
// another, and the targets each stage puts up.
#include "tools/dataset/stage_maps_internal.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace dataset::stage_maps {
namespace {

// Targets of a VR stage: the target practice puts up two per screen.
int VrTargets(const StageInfo& stage) {
  return stage.area == 1 ? std::min(2 * stage.screensX * stage.screensY + 1, 12) : 0;
}

// A story stage's share of its story's targets, spread over the 61 stages by their index.
int StoryShare(int globalIndex, int total) {
  const int stages = 61;
  return total / stages + (globalIndex * 7 % stages < total % stages ? 1 : 0);
}

// Targets of the story stages: 152 over the first character's stages, 80 over the second's,
// as the briefing's totals count them. The briefing adds a stage's targets up once the stage
// is left by a door, and the ending's stage is left by its scene: it holds none, and its share
// stands in the stage before it (after it, were it the first), off the road to the ending.
int StoryTargets(const StageInfo& stage, int total) {
  if (HostsEnding(stage.family, stage.area, stage.index)) return 0;
  const int index = GlobalIndex(stage.area, stage.index);
  int targets = StoryShare(index, total);
  for (int area = 0; area < kAreaCount; ++area) {
    for (int sub = 0; sub < kStagesPerArea[area]; ++sub) {
      if (!HostsEnding(stage.family, area, sub)) continue;
      const int ending = GlobalIndex(area, sub);
      if (index == (ending > 0 ? ending - 1 : ending + 1)) targets += StoryShare(ending, total);
    }
  }
  return targets;
}

// The rooms a stage of an area holds whatever its themes, and those it draws more often.
void SignatureRooms(int area, int stage, int variant, Palette* p) {
  // A new player meets the ship's mechanics over the first two areas, one or two a stage.
  static const std::vector<std::vector<const char*>> kFirstRooms = {
      {"shutter and key", "crumbling bridge"},     {"camera gallery", "breakable wall"},
      {"conveyor hall", "pitfall corridor"},       {"duct crawl", "spike pit under a ledge"},
      {"camera gallery", "shutter and key"},       {"glass office", "spring shaft"},
      {"camera gallery", "crumbling bridge"},      {"duct crawl", "breakable partition"},
      {"shutter and key", "pitfall corridor"},     {"conveyor hall", "glass booth"},
  };
  static const std::vector<std::vector<const char*>> kAreaRooms = {
      {}, {},
      {"vanishing bridge", "numbered shutter", "camera gallery", "control panels"},
      {"duct crawl", "pitfall corridor", "spiked ceiling", "dark lockers"},
      {"burnable crate stack", "container yard", "burning store", "shutter and key"},
      {"electric floor and terminal", "glass office", "laser hall", "electric store", "numbered shutter"},
      {"electric floor and terminal", "conveyor hall", "spring shaft", "numbered shutter", "turret post"},
      {"conveyor hall", "spiked column", "crumbling bridge", "duct crawl", "numbered shutter"},
  };
  if (area < 2) {
    // The first character's first stages teach; the second character's take them in another order.
    const int lesson = (area == 0 ? stage : stage + 5) + variant * 3;
    p->signature = kFirstRooms[static_cast<size_t>(lesson) % kFirstRooms.size()];
  } else {
    const auto& rooms = kAreaRooms[static_cast<size_t>(area)];
    p->signature = {rooms[static_cast<size_t>(stage + variant) % rooms.size()]};
    p->favourites = rooms;
  }
}

}  // namespace

// Rooms with nothing in them but blocks, ledges and ladders: what a lesson's stage is made of
// around its lesson.
bool PlainRoom(const std::string& name) {
  static const char* kPlain[] = {"crate stack", "raised walkway", "pillar",      "fenced steps", "long blocks",
                                 "high ledges", "container yard", "ladder loft", "tall stacks"};
  return std::any_of(std::begin(kPlain), std::end(kPlain), [&](const char* p) { return name == p; });
}

// The areas of the ship, from the stern to the bow, grow harder: more guards, armed ones,
// machines that shoot.
Palette AreaPalette(int area, int stage, int variant) {
  namespace E = enemy_kind;
  Palette p;
  p.atmosphere = area;
  p.density = 12 + area * 3 + stage;
  p.armed = std::min(8, area);
  switch (area) {
    case 0:  // the stern deck at night: crates, lockers, guards and fixed cameras
      p.reinforcement = 1;
      p.themes = kThemeDeck | kThemeHold;
      p.floorEnemies = {E::kSoldier, E::kSoldier, E::kSoldier};
      p.ceilingMachines = {E::kFixedCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 141, 155, 161, 175};
      break;
    case 1:  // the bridge: glass, terminals, sweeping cameras
      p.reinforcement = 1;
      p.themes = kThemeBridge | kThemeDeck | kThemeControl;
      p.floorEnemies = {E::kSoldier, E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kSweepingCamera, E::kFixedCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 142, 155, 156, 161, 175};
      break;
    case 2:  // the connecting bridge and the control rooms: panels, pitfalls, vanishing floors
      p.reinforcement = 1;
      p.themes = kThemeControl | kThemeBridge;
      p.floorEnemies = {E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kFixedCamera, E::kDroneAcross, E::kSweepingCamera};
      p.floorMachines = {E::kTurret, E::kLaserPointer};
      p.items = {141, 143, 156, 157, 163, 175};
      break;
    case 3:  // the great vents, dark: ducts, pitfalls, drones and slimes
      p.lightsOn = stage >= 2;
      p.themes = kThemeVents | kThemeEngine;
      p.floorEnemies = {E::kSlime, E::kSoldier, E::kSlime};
      p.ceilingMachines = {E::kDroneAcross, E::kDroneUpDown};
      p.floorMachines = {E::kDischargeUp};
      p.items = {142, 144, 157, 158, 161, 175};
      break;
    case 4:  // the cargo holds: containers, burnable crates, bomb soldiers
      p.reinforcement = 2;
      p.themes = kThemeHold | kThemeDeck;
      p.floorEnemies = {E::kReinforcedSoldier, E::kBombSoldier, E::kSoldier, E::kBombSoldier};
      p.ceilingMachines = {E::kFixedCamera, E::kSweepingCamera};
      p.floorMachines = {E::kTurret};
      p.items = {143, 145, 155, 158, 165, 175};
      break;
    case 5:  // the research section: electric floors, glass, beams and flowers, partly dark
      p.reinforcement = 2;
      p.lightsOn = stage % 2 == 0;
      p.themes = kThemeLab | kThemeBridge;
      p.floorEnemies = {E::kFlower, E::kReinforcedSoldier, E::kFlower};
      p.ceilingMachines = {E::kFixedCamera, E::kDischargeDown, E::kSweepingCamera};
      p.floorMachines = {E::kLaserPointer, E::kDischargeUp};
      p.items = {144, 146, 157, 159, 166, 175};
      break;
    case 6:  // the power plant: electric blocks, conveyors, springs and armed machines
      p.reinforcement = 2;
      p.themes = kThemePower | kThemeEngine;
      p.floorEnemies = {E::kReinforcedSoldier, E::kSoldier};
      p.ceilingMachines = {E::kFixedGunCamera, E::kGunDroneAcross, E::kSweepingGunCamera, E::kGunDroneUpDown};
      p.floorMachines = {E::kTurret};
      p.items = {145, 147, 158, 160, 161, 175};
      break;
    default:  // the engine room and the bow: conveyors, pipes, crumbling walkways, fairies
      p.reinforcement = 2;
      p.themes = kThemeEngine | kThemePower | kThemeVents;
      p.floorEnemies = {E::kReinforcedSoldier, E::kFairy, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kSweepingCamera, E::kGunDroneAcross};
      p.floorMachines = {E::kTurret};
      p.items = {146, 148, 159, 160, 167, 175};
      break;
  }
  SignatureRooms(area, stage, variant, &p);
  return p;
}

// The VR training's four kinds of mission, each mission teaching one thing: sneaking past
// sight lines (guards, cameras, lockers, no weapon), weapons (targets, glass and breakable
// walls, guards to put to sleep), advanced movement (crumbling floors, springs, conveyors,
// ducts, pitfalls, under lasers and drones), and bombs (bomb soldiers among burnable crates).
Palette VrPalette(int category, int mission) {
  namespace E = enemy_kind;
  Palette p;
  p.atmosphere = category;
  p.density = 15 + mission * 2;
  switch (category) {
    case 0: {
      static const char* kLessons[] = {"locker storeroom", "camera gallery", "dark lockers", "noisy floor",
                                       "turret post", "laser hall", "raised walkway", "container yard",
                                       "camera gallery", "locker storeroom"};
      p.themes = kThemeDeck | kThemeHold | kThemeBridge;
      p.floorEnemies = {E::kSoldier, E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kFixedCamera, E::kSweepingCamera};
      p.floorMachines = {E::kTurret, E::kLaserPointer};
      p.items = {161};
      p.favourites = {kLessons[mission % 10]};
      break;
    }
    case 1: {
      static const char* kLessons[] = {"glass office", "breakable partition", "breakable wall", "glass booth",
                                       "burnable crate stack", "container yard", "far blocks", "pillar",
                                       "turret post", "raised walkway"};
      p.themes = kThemeDeck | kThemeBridge | kThemeHold;
      p.floorEnemies = {E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kFixedCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 142, 143, 155};
      p.armed = 5;
      p.favourites = {kLessons[mission % 10]};
      p.plainLeftOut = {"pillar", "crate stack", "tall stacks", "container yard", "fenced steps", "long blocks"};
      break;
    }
    case 2: {
      static const char* kLessons[] = {"crumbling bridge", "spring shaft", "conveyor hall", "duct crawl",
                                       "pitfall corridor"};
      p.themes = kThemeEngine | kThemeVents | kThemeControl | kThemeLab;
      p.floorEnemies = {E::kReinforcedSoldier, E::kSlime};
      p.ceilingMachines = {E::kFixedGunCamera, E::kDroneAcross, E::kDroneUpDown};
      p.floorMachines = {E::kLaserPointer};
      p.items = {141, 143, 144, 155, 161, 175};
      p.armed = 4;
      p.favourites = {kLessons[mission % 5]};
      break;
    }
    default: {
      static const char* kLessons[] = {"burnable crate stack", "burning store", "breakable partition",
                                       "far containers", "crate stack"};
      p.themes = kThemeHold | kThemeEngine;
      p.floorEnemies = {E::kBombSoldier, E::kBombSoldier, E::kBombSoldier, E::kSoldier};
      p.ceilingMachines = {E::kFixedCamera};
      p.floorMachines = {E::kTurret};
      p.items = {143, 145, 175};
      p.favourites = {kLessons[mission % 5]};
      break;
    }
  }
  p.signature = {p.favourites.front()};
  p.lessonOnly = true;
  return p;
}

// Every item the game gives, handed out as the rewards of side rooms and lofts, one stage
// after another. The keys come with their shutters.
const std::vector<int>& Rewards() {
  static const std::vector<int> rewards = [] {
    std::vector<int> codes;
    for (int code = tile::kPickupFirst; code <= tile::kLastMapObject; ++code) {
      if (code != tile::kShutterKey && (code < tile::kOneTimePickupFirst || code > tile::kLastMapObject)) codes.push_back(code);
    }
    return codes;
  }();
  return rewards;
}

int TargetsOf(const StageInfo& stage) {
  switch (stage.family) {
    case StageFamily::kFirstStory: return StoryTargets(stage, 152);
    case StageFamily::kSecondStory: return StoryTargets(stage, 80);
    case StageFamily::kThirdStory: {
      // The target missions of the third story's briefing.
      const int mission = stage.index + 1;
      return mission == 3 || mission == 9 || mission == 13 || mission == 17 ? 3 : 0;
    }
    case StageFamily::kVr: return VrTargets(stage);
  }
  return 0;
}

}  // namespace dataset::stage_maps
