#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "game/mission/loadouts.h"
#include "game/mission/stage_format.h"
#include "game/shell/briefing_tables.h"
#include "game/story/story_people.h"
#include "tools/dataset/canvas.h"
#include "tools/dataset/room_designs.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"
#include "tools/dataset/story_scripts.h"

namespace dataset {
namespace {

constexpr int kAreaCount = kMapAreas;
constexpr int kDoorBytesPerNode = 5;
constexpr int kThirdStoryMissions = 24;
constexpr int kVrMissions[4] = {10, 10, 5, 5};

constexpr int kColumns = stage_record::kColumns;
constexpr int kRows = stage_record::kRows;
constexpr int kCellSize = 40;
constexpr int kScreenColumns = 20;
constexpr int kScreenRows = 15;

constexpr int kMaxLights = 40;  // the decor pool
// A soldier who sees a way in sleeps at his post this many cells from it at least; nearer, he
// is not posted there.
constexpr int kSleeperDistance = 4;
// A floor that rings underfoot (map object 91) and how far, in cells, its noise wakes a
// sleeping guard (200 pixels and his own width).
constexpr int kNoisyFloor = 91;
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
// The spots and states a stage's route check may work out: a layout whose keys and shutters
// make more is tried again, so that every check of the stages stays quick.
constexpr size_t kMaxRouteSpots = 4000;
// Layouts tried for a stage before its shape is given up for another.
constexpr int kLayoutAttempts = 150;


// Stage sizes in screens, cycled through so that every size occurs in every family.
constexpr std::array<std::array<int, 2>, 9> kSizes = {
    {{2, 1}, {1, 1}, {3, 1}, {2, 2}, {1, 2}, {3, 2}, {2, 3}, {1, 3}, {3, 3}}};

// The briefing map's route nodes (branch type; destinations d0..d5), per area, as its table
// lists them.
const std::vector<std::vector<RouteNode>>& Nodes() {
  static const std::vector<std::vector<RouteNode>> nodes = [] {
    std::vector<std::vector<RouteNode>> areas(kAreaCount);
    for (int area = 0; area < kAreaCount; ++area) {
      for (int n = 0; n < kListedNodes[area]; ++n) {
        RouteNode node;
        node.branchType = kRouteLinks[area][n].type;
        for (int d = 0; d < 6; ++d) node.destinations[d] = kRouteLinks[area][n].dest[d];
        areas[static_cast<size_t>(area)].push_back(node);
      }
    }
    return areas;
  }();
  return nodes;
}

// Door codes: per stage, the code of the door to each node; per node, the table bytes.
struct DoorPlan {
  std::map<std::pair<int, int>, std::vector<StageDoor>> stageDoors;  // (area, stage)
  std::vector<std::vector<std::array<int, kDoorBytesPerNode>>> table;  // [area][node][byte]
};

const DoorPlan& Plan() {
  static const DoorPlan plan = [] {
    DoorPlan p;
    p.table.resize(kAreaCount);
    for (int area = 0; area < kAreaCount; ++area) {
      p.table[area].assign(kNodesPerArea[area], std::array<int, kDoorBytesPerNode>{});
      for (int node = 0; node < static_cast<int>(Nodes()[area].size()); ++node) {
        // Branches sharing a table byte must be entered through the same code.
        std::map<int, std::vector<std::pair<int, int>>> byByte;
        for (const RouteBranch& b : BranchesOf(area, node)) byByte[b.doorByte].push_back({b.area, b.subStage});
        for (const auto& [byte, stages] : byByte) {
          int code = 0;
          for (const auto& stage : stages) {
            for (const StageDoor& d : p.stageDoors[stage]) {
              if (d.nodeArea == area && d.nodeIndex == node) code = d.code;
            }
          }
          for (int candidate = 1; code == 0 && candidate <= 9; ++candidate) {
            bool free = true;
            for (const auto& stage : stages) {
              for (const StageDoor& d : p.stageDoors[stage]) free = free && d.code != candidate;
            }
            if (free) code = candidate;
          }
          if (code == 0) throw std::logic_error("a stage has more than nine doors");
          p.table[area][node][byte] = code;
          for (const auto& stage : stages) {
            std::vector<StageDoor>& doors = p.stageDoors[stage];
            const bool known = std::any_of(doors.begin(), doors.end(), [&](const StageDoor& d) { return d.code == code; });
            if (!known) doors.push_back(StageDoor{code, area, node});
          }
        }
      }
    }
    // No map node lists a stage of area 6 from elsewhere: the way into that area is a door of
    // the research centre (area 5, stage 5) that opens onto the area's first node.
    struct AreaEntry {
      int area, stage, nodeArea, node;
    };
    static const AreaEntry kAreaEntries[] = {{5, 5, 6, 0}};
    for (const AreaEntry& e : kAreaEntries) {
      std::vector<StageDoor>& doors = p.stageDoors[{e.area, e.stage}];
      int code = 1;
      while (code <= 9 && std::any_of(doors.begin(), doors.end(), [&](const StageDoor& d) { return d.code == code; })) ++code;
      if (code > 9) throw std::logic_error("a stage has more than nine doors");
      doors.push_back(StageDoor{code, e.nodeArea, e.node});
    }
    return p;
  }();
  return plan;
}

// ---- The generator ----

enum class Enemy { kSoldier, kReinforcedSoldier, kCamera, kSweepingCamera, kGunCamera, kSweepingGunCamera, kDrone,
                   kVerticalDrone, kGunDrone, kVerticalGunDrone, kTurret, kBombSoldier, kFlower, kLaser,
                   kDischargeUp, kDischargeDown, kSlime, kFairy };

bool IsInfantry(Enemy e) { return e == Enemy::kSoldier || e == Enemy::kReinforcedSoldier; }

// What a stage is built from: the rooms it draws, who guards it and what lies about.
struct Palette {
  int atmosphere = 0;
  bool lightsOn = true;
  int reinforcement = 0;
  unsigned themes = kThemeAll;
  std::vector<Enemy> floorEnemies;    // on the floors of rooms and corridors
  std::vector<Enemy> ceilingMachines; // under the ceilings
  std::vector<Enemy> floorMachines;   // standing on the floors
  std::vector<int> items;
  // Enemies per screen, in tenths.
  int density = 20;
  // Soldiers carry a weapon of their own (SP12, P90, M60) this often, in tenths.
  int armed = 0;
  // Rooms every stage of this kind holds (by name), whatever its themes.
  std::vector<const char*> signature;
  // Rooms drawn this much more often than the others (by name).
  std::vector<const char*> favourites;
  // A training mission teaches one thing: only its favourite rooms and plain ones.
  bool lessonOnly = false;
  // Plain rooms a training mission leaves out: target practice keeps its floors open to shoot
  // across, without the blocks that stand a cell apart from a higher one.
  std::vector<const char*> plainLeftOut;
};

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
  using E = Enemy;
  Palette p;
  p.atmosphere = area;
  p.density = 12 + area * 3 + stage;
  p.armed = std::min(8, area);
  switch (area) {
    case 0:  // the stern deck at night: crates, lockers, guards and fixed cameras
      p.reinforcement = 1;
      p.themes = kThemeDeck | kThemeHold;
      p.floorEnemies = {E::kSoldier, E::kSoldier, E::kSoldier};
      p.ceilingMachines = {E::kCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 141, 155, 161, 175};
      break;
    case 1:  // the bridge: glass, terminals, sweeping cameras
      p.reinforcement = 1;
      p.themes = kThemeBridge | kThemeDeck | kThemeControl;
      p.floorEnemies = {E::kSoldier, E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kSweepingCamera, E::kCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 142, 155, 156, 161, 175};
      break;
    case 2:  // the connecting bridge and the control rooms: panels, pitfalls, vanishing floors
      p.reinforcement = 1;
      p.themes = kThemeControl | kThemeBridge;
      p.floorEnemies = {E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kCamera, E::kDrone, E::kSweepingCamera};
      p.floorMachines = {E::kTurret, E::kLaser};
      p.items = {141, 143, 156, 157, 163, 175};
      break;
    case 3:  // the great vents, dark: ducts, pitfalls, drones and slimes
      p.lightsOn = stage >= 2;
      p.themes = kThemeVents | kThemeEngine;
      p.floorEnemies = {E::kSlime, E::kSoldier, E::kSlime};
      p.ceilingMachines = {E::kDrone, E::kVerticalDrone};
      p.floorMachines = {E::kDischargeUp};
      p.items = {142, 144, 157, 158, 161, 175};
      break;
    case 4:  // the cargo holds: containers, burnable crates, bomb soldiers
      p.reinforcement = 2;
      p.themes = kThemeHold | kThemeDeck;
      p.floorEnemies = {E::kReinforcedSoldier, E::kBombSoldier, E::kSoldier, E::kBombSoldier};
      p.ceilingMachines = {E::kCamera, E::kSweepingCamera};
      p.floorMachines = {E::kTurret};
      p.items = {143, 145, 155, 158, 165, 175};
      break;
    case 5:  // the research section: electric floors, glass, beams and flowers, partly dark
      p.reinforcement = 2;
      p.lightsOn = stage % 2 == 0;
      p.themes = kThemeLab | kThemeBridge;
      p.floorEnemies = {E::kFlower, E::kReinforcedSoldier, E::kFlower};
      p.ceilingMachines = {E::kCamera, E::kDischargeDown, E::kSweepingCamera};
      p.floorMachines = {E::kLaser, E::kDischargeUp};
      p.items = {144, 146, 157, 159, 166, 175};
      break;
    case 6:  // the power plant: electric blocks, conveyors, springs and armed machines
      p.reinforcement = 2;
      p.themes = kThemePower | kThemeEngine;
      p.floorEnemies = {E::kReinforcedSoldier, E::kSoldier};
      p.ceilingMachines = {E::kGunCamera, E::kGunDrone, E::kSweepingGunCamera, E::kVerticalGunDrone};
      p.floorMachines = {E::kTurret};
      p.items = {145, 147, 158, 160, 161, 175};
      break;
    default:  // the engine room and the bow: conveyors, pipes, crumbling walkways, fairies
      p.reinforcement = 2;
      p.themes = kThemeEngine | kThemePower | kThemeVents;
      p.floorEnemies = {E::kReinforcedSoldier, E::kFairy, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kSweepingCamera, E::kGunDrone};
      p.floorMachines = {E::kTurret};
      p.items = {146, 148, 159, 160, 167, 175};
      break;
  }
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
    p.signature = kFirstRooms[static_cast<size_t>(lesson) % kFirstRooms.size()];
  } else {
    const auto& rooms = kAreaRooms[static_cast<size_t>(area)];
    p.signature = {rooms[static_cast<size_t>(stage + variant) % rooms.size()]};
    p.favourites = rooms;
  }
  return p;
}

// The VR training's four kinds of mission, each mission teaching one thing: sneaking past
// sight lines (guards, cameras, lockers, no weapon), weapons (targets, glass and breakable
// walls, guards to put to sleep), advanced movement (crumbling floors, springs, conveyors,
// ducts, pitfalls, under lasers and drones), and bombs (bomb soldiers among burnable crates).
Palette VrPalette(int category, int mission) {
  using E = Enemy;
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
      p.ceilingMachines = {E::kCamera, E::kSweepingCamera};
      p.floorMachines = {E::kTurret, E::kLaser};
      p.items = {161};
      p.favourites = {kLessons[mission % 10]};
      break;
    }
    case 1: {
      static const char* kLessons[] = {"glass office", "breakable partition", "breakable wall", "glass booth",
                                       "burnable crate stack", "container yard", "long blocks", "pillar",
                                       "turret post", "raised walkway"};
      p.themes = kThemeDeck | kThemeBridge | kThemeHold;
      p.floorEnemies = {E::kSoldier, E::kReinforcedSoldier};
      p.ceilingMachines = {E::kCamera};
      p.floorMachines = {E::kTurret};
      p.items = {141, 142, 143, 155};
      p.armed = 5;
      p.favourites = {kLessons[mission % 10]};
      p.plainLeftOut = {"pillar", "crate stack", "tall stacks", "container yard", "fenced steps"};
      break;
    }
    case 2: {
      static const char* kLessons[] = {"crumbling bridge", "spring shaft", "conveyor hall", "duct crawl",
                                       "pitfall corridor"};
      p.themes = kThemeEngine | kThemeVents | kThemeControl | kThemeLab;
      p.floorEnemies = {E::kReinforcedSoldier, E::kSlime};
      p.ceilingMachines = {E::kGunCamera, E::kDrone, E::kVerticalDrone};
      p.floorMachines = {E::kLaser};
      p.items = {141, 143, 144, 155, 161, 175};
      p.armed = 4;
      p.favourites = {kLessons[mission % 5]};
      break;
    }
    default: {
      static const char* kLessons[] = {"burnable crate stack", "burning store", "breakable partition",
                                       "container yard", "crate stack"};
      p.themes = kThemeHold | kThemeEngine;
      p.floorEnemies = {E::kBombSoldier, E::kBombSoldier, E::kBombSoldier, E::kSoldier};
      p.ceilingMachines = {E::kCamera};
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

// Targets of a VR stage: the target practice puts up two per screen.
int VrTargets(const StageInfo& stage) {
  return stage.area == 1 ? std::min(2 * stage.screensX * stage.screensY + 1, 12) : 0;
}

// Every item the game gives, handed out as the rewards of side rooms and lofts, one stage
// after another. The keys come with their shutters.
const std::vector<int>& Rewards() {
  static const std::vector<int> rewards = [] {
    std::vector<int> codes;
    for (int code = 141; code <= 189; ++code) {
      if (code != 177 && (code < 181 || code > 189)) codes.push_back(code);
    }
    return codes;
  }();
  return rewards;
}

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
        camera = camera || (kind >= 3 && kind <= 6);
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

int RouteCharacter(StageFamily family);
// The record with the blocks of `opened` gone; false when it holds none.
bool Opened(const std::string& record, const std::vector<int>& opened, std::string* broken);
// The cells a player stands at on the routes from the ways into a record ([row * kColumns +
// column]).
std::vector<bool> StandsReached(const std::string& record, const StageNeeds& needs, int character);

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

}  // namespace

int EndingSceneAsDoor(std::string* record) {
  const stage_route::StageMap real(reinterpret_cast<const uint8_t*>(record->data()));
  const std::vector<int> used = stage_route::DoorCodes(real);
  int spare = 1;
  while (std::find(used.begin(), used.end(), spare) != used.end()) ++spare;
  bool trigger = false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>((*record)[static_cast<size_t>(i)]);
    if (code == 17 || code == 18) {
      (*record)[static_cast<size_t>(i)] = static_cast<char>(spare);
      trigger = true;
    }
  }
  return trigger && spare <= tile::kLastDoor ? spare : 0;
}

namespace {

// The spots of the road a player takes through a stage, in order: the story's road from its
// way in to its door out (at the ending's stage, to the scene's trigger), or from the start
// to the goal; the cells between two spots a move joins are on it too (`onFoot`: only those a
// walk crosses, where things lying there are picked up). Empty where the stage has no such
// road.
std::vector<stage_route::Spot> RoadSpotsIn(std::string record, const StageInfo& stage, const StageNeeds& needs,
                                          bool onFoot = false) {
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
  for (const stage_route::Move& m : plan) {
    const stage_route::Spot from = spots.back();
    // Across the row it leaves, then up or down the column it comes to; on foot, only the
    // cells a walk crosses and where each move ends.
    if (!onFoot || m.kind == stage_route::MoveKind::kWalk) {
      for (int c = from.column; c != m.to.column; c += m.to.column > from.column ? 1 : -1) spots.push_back({c, from.row});
    }
    if (!onFoot) {
      for (int r = from.row; r != m.to.row; r += m.to.row > from.row ? 1 : -1) spots.push_back({m.to.column, r});
    }
    spots.push_back(m.to);
  }
  return spots;
}

// Story people of a stage: the objects firstKind..lastKind, standing beside the trigger
// (tile 17 or 18) of the scene that meets them.
struct StoryPeopleAt {
  int trigger = 0;
  int firstKind = 0, lastKind = 0;
};

struct Band {
  int top = 1;    // first room row
  int floor = 4;  // the floor row
  int Feet() const { return floor - 1; }
};

class Generator {
 public:
  Generator(const StageInfo& stage, uint32_t seed) : stage_(stage), random_(seed) {
    width_ = stage.screensX * kScreenColumns;
    height_ = stage.screensY * kScreenRows;
  }

  std::string Build(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
                    bool stealth, const StageNeeds& needs, int stageNumber) {
    const uint32_t base = random_.Next();
    for (int attempt = 0; attempt < kLayoutAttempts; ++attempt) {
      random_ = Random(base + static_cast<uint32_t>(attempt) * 7919u);
      record_.assign(kStageRecordBytes, '\0');
      if (!Lay(palette, doors, startCode, targets, needs, stageNumber)) {
        if (why_.empty()) why_ = "no room for the layout";
        continue;
      }
      why_.clear();
      ClearArrivals(needs);
      const bool playable = Playable(needs);
      if (!playable) {
        // A standing guard or an unblinking camera that shuts the way: let it look about.
        if (!Soften()) continue;
        ClearArrivals(needs);
        if (!Playable(needs)) continue;
      }
      if ((RoadMechanics(record_, needs, character_) & needs.roadMechanics) != needs.roadMechanics) {
        why_ = "the road misses a mechanism";
        continue;
      }
      if (!RoadsNeedTheirMechanisms(needs)) continue;
      for (const StageDoor& d : doors) {
        Byte(stage_record::kDoorPairs + 2 * (d.code - 1)) = static_cast<char>(d.nodeArea + 1);
        Byte(stage_record::kDoorPairs + 2 * (d.code - 1) + 1) = static_cast<char>(d.nodeIndex + 1);
      }
      Byte(stage_record::kAtmosphere) = static_cast<char>(palette.atmosphere);
      Byte(stage_record::kStealth) = stealth ? 1 : 0;
      Byte(stage_record::kLightsOn) = palette.lightsOn ? 1 : 0;
      Byte(stage_record::kReinforcement) = static_cast<char>(palette.reinforcement);
      Byte(stage_record::kRule0) = 2;  // the value a new game starts with
      triggerSpots_.clear();
      bool triggered = true;
      for (int code : needs.triggers) triggered = triggered && PlaceTrigger(code, needs);
      if (!triggered) continue;
      if (!PlacePeople()) {
        why_ = "no floor beside the trigger for the story's people";
        continue;
      }
      ClearRoad(needs);
      DartsAtTheWaysIn(needs);
      HidingBesideGuards();
      RoundsForTargets(needs);
      if (!WithinReach(needs)) continue;
      return record_;
    }
    throw std::logic_error(stage_.path + ": no playable layout (" + why_ + ")");
  }

  std::vector<std::string> piecesUsed;
  std::vector<PlacedRoom> placedRooms;

 private:
  // ---- Layout ----

  bool Lay(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
           const StageNeeds& needs, int stageNumber) {
    piecesUsed.clear();
    placedRooms.clear();
    slots_.clear();
    stageNumber_ = stageNumber;
    std::fill(std::begin(uses_), std::end(uses_), 0);
    records_ = 0;
    hideouts_ = 0;
    Bands();
    open_.assign(bands_.size(), std::vector<bool>(static_cast<size_t>(width_), false));
    Shell();
    Byte(stage_record::kScreensX) = static_cast<char>(stage_.screensX);
    Byte(stage_record::kScreensY) = static_cast<char>(stage_.screensY);
    dropColumns_.clear();
    for (const Landing& l : needs.landings) {
      for (int c = (l.x - 15) / kCellSize; c <= (l.x + 15) / kCellSize; ++c) {
        if (c > 0 && c < width_ - 1) dropColumns_.push_back(c);
      }
    }
    shaftColumns_.clear();
    if (shape_ == ShapeFamily::kShaft) {
      const int s = 3 + random_.Below(width_ - 8);
      for (int o : dropColumns_) {
        if (std::abs(o - s) <= 4 || std::abs(o - s - 2) <= 4) return Fail("no room for the shaft");
      }
      shaftColumns_ = {s, s + 1, s + 2};
    }
    PlanLadders();
    std::vector<const RoomPiece*> wanted;
    for (const char* name : palette.signature) {
      if (const RoomPiece* p = FindRoomPiece(name)) wanted.push_back(p);
    }
    for (size_t b = 0; b < bands_.size(); ++b) Compose(static_cast<int>(b), palette, wanted);
    if (!wanted.empty()) return Fail(std::string("no room for ") + wanted.front()->name);
    if (!Ladders()) return Fail("no ladder");
    if (shape_ == ShapeFamily::kShaft && !Shaft()) return Fail("no shaft");
    if (shape_ == ShapeFamily::kHall && !Catwalks()) return Fail("no catwalk");
    for (int c : dropColumns_) {
      for (int r = 0; r < bands_[0].floor; ++r) Set(c, r, 0);
    }
    if (!Place(doors, startCode, targets)) return Fail("no room for the ways in and out");
    if (!OnTheRoad(needs)) return Fail("no room on the road for its mechanisms");
    if (!CloseOffWaysOut(needs)) return Fail("no room to close a way out off");
    Slots(palette, stageNumber);
    Terminals();
    Corridors(palette);
    Lights(palette);
    for (int c : dropColumns_) {
      for (int r = 0; r < bands_[0].floor; ++r) Set(c, r, 0);
    }
    return true;
  }

  // Bands of four to six rows (three to five of room and the floor) down the stage.
  void Bands() {
    bands_.clear();
    const int rows = height_ - 1;
    const int count = (rows + 2) / 5;
    std::vector<int> heights(static_cast<size_t>(count), 4);
    for (int left = rows - 4 * count; left > 0;) {
      const int b = random_.Below(count);
      if (heights[static_cast<size_t>(b)] < 6) {
        ++heights[static_cast<size_t>(b)];
        --left;
      }
    }
    // A hall is two bands with the floor between them left out: the two highest, so that its
    // catwalks leave room above and below.
    hallBand_ = -1;
    if (shape_ == ShapeFamily::kHall && count >= 2) {
      hallBand_ = random_.Below(count - 1);
      for (int b = 0; b + 1 < count; ++b) {
        const auto height = [&](int i) { return heights[static_cast<size_t>(i)] + heights[static_cast<size_t>(i + 1)]; };
        if (height(b) > height(hallBand_)) hallBand_ = b;
      }
      heights[static_cast<size_t>(hallBand_)] += heights[static_cast<size_t>(hallBand_ + 1)];
      heights.erase(heights.begin() + hallBand_ + 1);
    }
    int top = 1;
    for (int h : heights) {
      bands_.push_back(Band{top, top + h - 1});
      top += h;
    }
  }

  void Shell() {
    for (int c = 0; c < width_; ++c) Set(c, 0, tile::kBlock);
    for (int r = 0; r < height_; ++r) {
      Set(0, r, tile::kBlock);
      Set(width_ - 1, r, tile::kBlock);
    }
    for (const Band& b : bands_) {
      for (int c = 1; c < width_ - 1; ++c) Set(c, b.floor, tile::kBlock);
    }
  }

  static bool OpenFloor(const RoomPiece& p) {
    for (char ch : p.rows.back()) {
      if (std::string(".cCpPVQRH=").find(ch) != std::string::npos) return true;
    }
    return false;
  }

  // The piece fitted to a band's height: walls that reach the ceiling grow with it and what
  // hangs from the ceiling stays there; a room shrinks by a row its walls repeat or an empty
  // top row.
  static bool Fit(const RoomPiece& piece, int height, RoomPiece* out) {
    if (!FitRows(piece, height, false, out)) return false;
    // A room that fits keeps a row over what a player stands at under its top: a repeated row
    // lower down goes instead of the empty top one.
    RoomPiece mended;
    if (FitRows(piece, height, true, &mended)) *out = mended;
    return true;
  }

  static bool FitRows(const RoomPiece& piece, int height, bool keepHeadRoom, RoomPiece* out) {
    *out = piece;
    const std::string hanging = "#uv{-}";
    while (out->Height() < height) {
      std::string& top = out->rows.front();
      std::string added(top.size(), '.');
      for (size_t c = 0; c < top.size(); ++c) {
        if (hanging.find(top[c]) == std::string::npos) continue;
        added[c] = top[c];
        if (top[c] != '#') top[c] = '.';
      }
      out->rows.insert(out->rows.begin(), added);
    }
    while (out->Height() > height) {
      if (out->rows.front().find_first_not_of('.') == std::string::npos) {
        size_t row = 0;
        if (keepHeadRoom && out->rows[1].find_first_of("$ikth") != std::string::npos) {
          for (size_t r = 1; row == 0 && r + 2 < out->rows.size(); ++r) {
            if (out->rows[r] == out->rows[r + 1]) row = r + 1;
          }
          if (row == 0) return false;
        }
        out->rows.erase(out->rows.begin() + static_cast<std::ptrdiff_t>(row));
      } else if (out->Height() > 2 && out->rows[1] == out->rows[0]) {
        out->rows.erase(out->rows.begin() + 1);
      } else {
        return false;
      }
    }
    // A ledge keeps two rows over it for the player standing on it.
    for (int r = 0; r < 2 && r + 1 < out->Height(); ++r) {
      if (out->rows[static_cast<size_t>(r)].find('=') != std::string::npos) return false;
    }
    return true;
  }

  // Columns a band keeps as corridor: where the ladders to the bands above and below stand
  // and, in the first band, the shaft a story scene drops the player through.
  bool Reserved(int band, int first, int last) const {
    auto near = [&](int c) { return c >= first - 1 && c <= last + 1; };
    if (band == 0 && std::any_of(dropColumns_.begin(), dropColumns_.end(), near)) return true;
    if (std::any_of(shaftColumns_.begin(), shaftColumns_.end(), near)) return true;
    for (int b : {band - 1, band}) {
      if (b < 0 || b >= static_cast<int>(ladderPlan_.size())) continue;
      if (std::any_of(ladderPlan_[static_cast<size_t>(b)].begin(), ladderPlan_[static_cast<size_t>(b)].end(), near)) return true;
    }
    return false;
  }

  // Ladders from each band down to the next, one to as many as the stage has screens,
  // never straight above another, chosen before the rooms so that the rooms leave them
  // their corridor.
  void PlanLadders() {
    ladderPlan_.assign(bands_.size() > 0 ? bands_.size() - 1 : 0, {});
    for (size_t b = 0; b < ladderPlan_.size(); ++b) {
      const int count = 1 + random_.Below(stage_.screensX);
      for (int attempt = 0; attempt < 40 && static_cast<int>(ladderPlan_[b].size()) < count; ++attempt) {
        // A one-screen stage climbs in a zigzag by its walls and keeps its middle for rooms.
        int c = 2 + random_.Below(width_ - 4);
        if (stage_.screensX == 1) c = (b + static_cast<size_t>(attempt)) % 2 == 0 ? 2 + random_.Below(3) : width_ - 3 - random_.Below(3);
        bool apart = true;
        if (b > 0) {
          for (int o : ladderPlan_[b - 1]) apart = apart && std::abs(o - c) > 2;
        }
        for (int o : ladderPlan_[b]) apart = apart && std::abs(o - c) > 8;
        if (b == 0) {
          for (int o : dropColumns_) apart = apart && std::abs(o - c) > 2;
        }
        for (int o : shaftColumns_) apart = apart && std::abs(o - c) > 2;
        if (apart) ladderPlan_[b].push_back(c);
      }
    }
  }

  const RoomPiece* Pick(const Palette& palette, PieceUse use, int band, int room, std::vector<const RoomPiece*>& wanted) {
    const bool bottom = band + 1 == static_cast<int>(bands_.size());
    const int height = bands_[static_cast<size_t>(band)].floor - bands_[static_cast<size_t>(band)].top + 1;
    RoomPiece fitted;
    auto fits = [&](const RoomPiece& p) {
      return p.use == use && p.Width() <= room && height - 1 >= p.minRoomRows && !(bottom && OpenFloor(p)) &&
             Fit(p, height, &fitted);
    };
    for (const RoomPiece* p : wanted) {
      if (fits(*p)) return p;
    }
    std::vector<const RoomPiece*> pool;
    for (const RoomPiece& p : RoomPieces()) {
      const bool favourite = std::any_of(palette.favourites.begin(), palette.favourites.end(),
                                         [&](const char* name) { return std::string(name) == p.name; });
      const bool leftOut = std::any_of(palette.plainLeftOut.begin(), palette.plainLeftOut.end(),
                                       [&](const char* name) { return std::string(name) == p.name; });
      if (palette.lessonOnly ? !favourite && (!PlainRoom(p.name) || leftOut) : (p.themes & palette.themes) == 0) continue;
      if (!fits(p)) continue;
      const int weight = favourite ? 6 : 2;
      for (int i = 0; i < weight; ++i) pool.push_back(&p);
    }
    if (pool.empty()) return nullptr;
    return pool[static_cast<size_t>(random_.Below(static_cast<int>(pool.size())))];
  }

  // A band from wall to wall: rooms joined by corridors of their own lengths, and now and
  // then a side room at one end.
  void Compose(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted) {
    const Band& b = bands_[static_cast<size_t>(band)];
    int first = 1, last = width_ - 2;
    const int height = b.floor - b.top + 1;
    auto stamp = [&](const RoomPiece& piece, int at) {
      RoomPiece fitted;
      Fit(piece, height, &fitted);
      Stamp(fitted, at, b.top);
      piecesUsed.push_back(piece.name);
      placedRooms.push_back({piece.name, at, b.top, fitted.Width(), fitted.Height(), piece.use == PieceUse::kSideRoom});
      const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const RoomPiece* w) { return std::string(w->name) == piece.name; });
      if (it != wanted.end()) wanted.erase(it);
    };
    // Side rooms close an end of the band; both ends stay open for a one-screen stage's
    // single band sometimes, so that the corridors keep room for the doors.
    // A hall is one space from wall to wall, for its catwalks; the rooms go to the other bands.
    if (band == hallBand_) {
      for (int c = first; c <= last; ++c) open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = true;
      return;
    }
    const bool passageWanted = std::any_of(wanted.begin(), wanted.end(), [](const RoomPiece* p) { return p->use == PieceUse::kPassage; });
    for (int side = 0; side < 2; ++side) {
      if (random_.Below(3) == 0 && wanted.empty()) continue;
      // A one-screen band keeps room for a wanted passage, and has one side room at most.
      if (stage_.screensX == 1 && (first > 1 || (passageWanted && random_.Below(2) == 0))) break;
      const RoomPiece* p = Pick(palette, PieceUse::kSideRoom, band, last - first - 8, wanted);
      if (p == nullptr) continue;
      if (side == 0) {
        if (Reserved(band, first, first + p->Width())) continue;
        stamp(Mirrored(*p), first);
        first += p->Width();
      } else {
        if (Reserved(band, last - p->Width() + 1, last)) continue;
        stamp(*p, last - p->Width() + 1);
        last -= p->Width();
      }
    }
    // A wanted room goes in first, where no ladder stands, and the corridors fill around it.
    for (const RoomPiece* w : wanted) {
      if (w->use != PieceUse::kPassage) continue;
      const RoomPiece* p = Pick(palette, PieceUse::kPassage, band, last - first - 3, wanted);
      if (p == nullptr || p != w) break;
      std::vector<int> places;
      for (int c = first + 2; c + p->Width() - 1 <= last - 2; ++c) {
        if (!Reserved(band, c, c + p->Width() - 1)) places.push_back(c);
      }
      if (places.empty()) break;
      const int c = places[static_cast<size_t>(random_.Below(static_cast<int>(places.size())))];
      stamp(random_.Below(2) == 0 ? *p : Mirrored(*p), c);
      Fill(band, palette, wanted, first, c - 1, stamp);
      Fill(band, palette, wanted, c + p->Width(), last, stamp);
      return;
    }
    Fill(band, palette, wanted, first, last, stamp);
  }

  template <typename StampFn>
  void Fill(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted, int first, int last, StampFn& stamp) {
    int at = first;
    while (at <= last) {
      const int corridor = 2 + random_.Below(5);
      for (int c = at; c < at + corridor && c <= last; ++c) open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = true;
      at += corridor;
      if (at > last) break;
      // The room up to the next ladder's corridor or the end of the range.
      int room = 0;
      while (at + room <= last - 1 && !Reserved(band, at, at + room)) ++room;
      const RoomPiece* p = Pick(palette, PieceUse::kPassage, band, room, wanted);
      if (p == nullptr) continue;
      stamp(random_.Below(2) == 0 ? *p : Mirrored(*p), at);
      at += p->Width();
    }
  }

  void Stamp(const RoomPiece& piece, int left, int top) {
    for (int r = 0; r < piece.Height(); ++r) {
      for (int c = 0; c < piece.Width(); ++c) {
        const char ch = piece.rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        const int column = left + c, row = top + r;
        const int code = CodeOf(ch);
        if (code >= 0) {
          Set(column, row, code);
        } else if (ch != '.') {
          slots_.push_back({ch, column, row});
        }
      }
    }
  }

  // The tile of a piece character; -1 for the slots filled later.
  int CodeOf(char ch) {
    switch (ch) {
      case '.': return 0;
      case '#': return tile::kBlock + skin_;
      case '=': return 30 + skin_;
      case 'H': return tile::kLadder;
      case 'h': ++hideouts_; return tile::kHidingPlace;
      case 'S': return 21;
      case 'v': return 22;
      case '>': return 23;
      case '<': return 24;
      case 'c': return 59;
      case 'C': return 60;
      case 'p': return 61;
      case 'P': return 62;
      case 'K': return 58;
      case 'k': return 177;
      case 'T': return 66 + shutter_;
      case 't': return 181 + shutter_;
      case '(': return 75;
      case ')': return 76;
      case 'E': return 77;
      case 'V': return 79 + Variant('V', 3);  // the three rhythms take turns
      case 'Q': return 80;
      case 'R': return 81;
      case 'G': return 82;
      case 'B': return 90;
      case 'b': return 89;
      case 'f': return 92;
      case 'n': return 91;
      case 'J': return 83 + Variant('J', 3);
      case '{': return 86;
      case '-': return 87;
      case '}': return 88;
      case 'x': return 47 + Variant('x', 9);
      case 'X': return 35 + Variant('X', 3);
      case 'I': return 41 + Variant('I', 3);
      case 'L': return 44 + Variant('L', 3);
      case '3': return 38 + Variant('3', 3);
      case 'F': return 56 + Variant('F', 2);
      case 'm': return 11;
      case 'o': return 10;
      case 'd': return 100 + Variant('d', 21);
      default: return -1;
    }
  }

  // The skins of blocks and decoration take turns from stage to stage, so that each is seen.
  int Variant(char kind, int count) { return (stageNumber_ + uses_[static_cast<unsigned char>(kind) % 128]++) % count; }

  bool Open(int band, int c) const {
    return c > 0 && c < width_ - 1 && open_[static_cast<size_t>(band)][static_cast<size_t>(c)];
  }
  void Close(int band, int c) { open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = false; }

  bool Ladders() {
    for (size_t b = 0; b < ladderPlan_.size(); ++b) {
      if (ladderPlan_[b].empty()) return false;
      for (int c : ladderPlan_[b]) {
        if (!Open(static_cast<int>(b), c) || !Open(static_cast<int>(b + 1), c)) return false;
        for (int r = bands_[b].floor; r < bands_[b + 1].floor; ++r) Set(c, r, tile::kLadder);
        Close(static_cast<int>(b), c);
        Close(static_cast<int>(b + 1), c);
      }
    }
    return true;
  }

  // The shaft: a ladder from the top floor down to the bottom one beside an opening two cells
  // wide through every floor between, the quick way down; climbing it leads only to the top.
  bool Shaft() {
    if (shaftColumns_.empty() || bands_.size() < 3) return false;
    const int s = shaftColumns_.front();
    for (size_t b = 0; b < bands_.size(); ++b) {
      for (int c : shaftColumns_) {
        if (!Open(static_cast<int>(b), c)) return false;
        for (int r = bands_[b].top; r < bands_[b].floor; ++r) {
          if (Cell(c, r) != 0) return false;
        }
      }
    }
    for (int r = bands_.front().floor; r < bands_.back().floor; ++r) Set(s, r, tile::kLadder);
    for (size_t b = 0; b + 1 < bands_.size(); ++b) {
      Set(s + 1, bands_[b].floor, 0);
      Set(s + 2, bands_[b].floor, 0);
    }
    for (size_t b = 0; b < bands_.size(); ++b) {
      for (int c : shaftColumns_) Close(static_cast<int>(b), c);
    }
    return true;
  }

  // Catwalks across the hall, halfway up: each climbed by a ladder at one end or reached by a
  // jump pad beside it, with something to fetch at its far end. They span a little more than
  // half of the hall at most, so that it stays one space.
  bool Catwalks() {
    if (hallBand_ < 0) return false;
    const Band& b = bands_[static_cast<size_t>(hallBand_)];
    // Four rows under a catwalk, so that a player jumps there without knocking against it.
    const int row = b.floor - 5;
    if (row - b.top < 2) return false;
    const auto free = [&](int c) {
      if (c < 2 || c > width_ - 3 || !Open(hallBand_, c) || Reserved(hallBand_, c, c)) return false;
      for (int r = b.top; r < b.floor; ++r) {
        if (Cell(c, r) != 0) return false;
      }
      return true;
    };
    int laid = 0, cells = 0, pads = 0;
    for (int c = 2; c < width_ - 2;) {
      if (!free(c)) {
        ++c;
        continue;
      }
      int run = 0;
      while (free(c + run)) ++run;
      const int length = std::min(run - 2, 5 + random_.Below(4));
      if (length < 4 || (cells + length) * 100 > (width_ - 2) * 55) {
        c += run;
        continue;
      }
      const int a = c + 1, e = a + length - 1;
      // Nothing is posted under a catwalk: the ways in, the guards and the targets stand in
      // the open.
      for (int x = a; x <= e; ++x) {
        Set(x, row, 30 + skin_);
        Close(hallBand_, x);
      }
      const bool ladderLeft = random_.Below(2) == 0;
      const int foot = ladderLeft ? a : e, far = ladderLeft ? e : a;
      // Every other catwalk is reached by a jump pad on the floor beside it, where one throws
      // the player onto it; else by a ladder.
      bool reached = false;
      if (laid % 2 == 1) {
        const int pad = ladderLeft ? a - 1 : e + 1;
        const int before = Cell(pad, b.floor);
        Set(pad, b.floor, 83 + Variant('J', 3));
        if (ReachesFromFloor(b, foot, stage_route::Spot{far, row - 1})) {
          reached = true;
          Close(hallBand_, pad);
          ++pads;
        } else {
          Set(pad, b.floor, before);
        }
      }
      if (!reached) {
        for (int r = row; r < b.floor; ++r) Set(foot, r, tile::kLadder);
        Close(hallBand_, foot);
      }
      slots_.push_back({'$', far, row - 1});
      ++laid;
      cells += length;
      c = e + 4;
    }
    return laid > 0;
  }

  // Whether a player standing on a band's floor at `column` reaches `spot`, by the map as laid
  // so far.
  bool ReachesFromFloor(const Band& band, int column, stage_route::Spot spot) {
    if (column < 1 || column > width_ - 2) return false;
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
    stage_route::MoveGraph graph(map, kMaxRouteSpots);
    return stage_route::Routes(graph, stage_route::Spot{column, band.Feet()}).Visits(spot);
  }

  // An open corridor cell of a band within [first, last] with its neighbours open too.
  int PickOpen(int band, int first, int last, int margin = 1) {
    first = std::max(first, 2);
    last = std::min(last, width_ - 3);
    if (last < first) return -1;
    const int span = last - first + 1;
    const int offset = random_.Below(span);
    for (int i = 0; i < span; ++i) {
      const int c = first + (offset + i) % span;
      bool ok = true;
      for (int d = -margin; d <= margin; ++d) ok = ok && Open(band, c + d);
      for (int o : dropColumns_) ok = ok && std::abs(o - c) > 1;
      if (ok) return c;
    }
    return -1;
  }

  // Start, doors, goal and targets: the start and the ways out on different floors and
  // screens, as far apart as the corridors allow.
  bool Place(const std::vector<StageDoor>& doors, int startCode, int targets) {
    const int bands = static_cast<int>(bands_.size());
    entries_.clear();
    // A shaft's road runs from its top to its foot, or up from the foot.
    const int startBand = shape_ == ShapeFamily::kShaft ? (random_.Below(2) == 0 ? 0 : bands - 1) : random_.Below(bands);
    const int startScreen = random_.Below(stage_.screensX);
    int c = PickOpen(startBand, startScreen * kScreenColumns + 1, startScreen * kScreenColumns + kScreenColumns - 2);
    if (c < 0) c = PickOpen(startBand, 1, width_ - 2);
    if (c < 0) return false;
    Set(c, bands_[static_cast<size_t>(startBand)].Feet(), startCode);
    Close(startBand, c);
    entries_.push_back({startBand, c});
    const int farScreen = stage_.screensX - 1 - startScreen;
    auto wayOut = [&](int i, int* band, int* column) {
      for (int tries = 0; tries < 4 * bands; ++tries) {
        int b = (startBand + 1 + i + tries) % bands;
        if (shape_ == ShapeFamily::kShaft) b = startBand == 0 ? bands - 1 - (i + tries) % bands : (i + tries) % bands;
        if (b == startBand && bands > 1) continue;
        int screen = (farScreen + i) % stage_.screensX;
        if (tries >= 2 * bands) screen = random_.Below(stage_.screensX);
        const int first = screen * kScreenColumns + 1, last = first + kScreenColumns - 3;
        const int col = PickOpen(b, first, last);
        if (col < 0) continue;
        bool apart = true;
        for (const auto& e : entries_) apart = apart && (e.first != b || std::abs(e.second - col) > 8);
        if (!apart && tries < 3 * bands) continue;
        *band = b;
        *column = col;
        return true;
      }
      return false;
    };
    for (size_t i = 0; i < doors.size(); ++i) {
      int b = 0, col = 0;
      if (!wayOut(static_cast<int>(i), &b, &col)) return false;
      Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, doors[i].code);
      Close(b, col);
      entries_.push_back({b, col});
    }
    if (stage_.hasGoal) {
      int b = 0, col = 0;
      if (!wayOut(static_cast<int>(doors.size()), &b, &col)) return false;
      Set(col, bands_[static_cast<size_t>(b)].Feet(), goalCode_);
      Close(b, col);
      Close(b, col + 1);
      entries_.push_back({b, col});
    }
    // Every stage has somewhere to hide.
    for (int b = bands - 1; b >= 0 && hideouts_ == 0; --b) {
      const int col = PickOpen(b, 1, width_ - 2);
      if (col < 0) continue;
      Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, tile::kHidingPlace);
      Close(b, col);
      ++hideouts_;
    }
    if (hideouts_ == 0) return false;
    // Every target stands, or the goal that waits for them would never open.
    for (int i = 0; i < targets; ++i) {
      int b = random_.Below(bands), col = -1;
      for (int tries = 0; tries < 2 * bands && col < 0; ++tries) {
        b = (b + 1) % bands;
        col = PickOpen(b, 1, width_ - 2, tries < bands ? 1 : 0);
      }
      if (col < 0) return false;
      Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, tile::kTarget);
      Close(b, col);
    }
    return true;
  }

  // ---- What the rooms hold ----

  void Slots(const Palette& palette, int stageNumber) {
    int reward = stageNumber * 5;
    for (const Slot& s : slots_) {
      switch (s.kind) {
        case 'i': Set(s.column, s.row, palette.items[static_cast<size_t>(random_.Below(static_cast<int>(palette.items.size())))]); break;
        case '$': Set(s.column, s.row, Rewards()[static_cast<size_t>(reward++) % Rewards().size()]); break;
        case 'e': PlaceEnemy(palette.floorEnemies, s.column, s.row); break;
        case 'g': PlaceEnemy({Enemy::kSoldier}, s.column, s.row, true); break;
        case 'u': PlaceMachine(palette.ceilingMachines, s.column, s.row); break;
        case 'w': PlaceMachine(palette.floorMachines, s.column, s.row); break;
        default: break;
      }
    }
    slots_.clear();
  }

  // A terminal stands beside the machines it switches off: where its room's own machine could
  // not hang, a camera goes up near it; with no place for one, the terminal goes.
  void Terminals() {
    for (int r = 0; r < height_; ++r) {
      for (int c = 0; c < width_; ++c) {
        if (Cell(c, r) != 11 || MachineNear(c, r)) continue;
        const auto band = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return r >= b.top && r < b.floor; });
        bool placed = false;
        for (int d = 1; d <= 8 && !placed && band != bands_.end(); ++d) {
          for (int x : {c + d, c - d}) {
            if (x < 1 || x > width_ - 2 || Cell(x, band->top) != 0 || Cell(x, band->top + 1) != 0) continue;
            if (PlaceMachine({Enemy::kCamera, Enemy::kSweepingCamera}, x, band->top)) {
              placed = true;
              break;
            }
          }
        }
        if (!placed) Set(c, r, 0);
      }
    }
  }

  bool MachineNear(int column, int row) const {
    const int first = column / kScreenColumns * kScreenColumns;
    for (int r = std::max(0, row - 10); r <= std::min(height_ - 1, row + 10); ++r) {
      for (int c = first; c < first + kScreenColumns; ++c) {
        const int code = Cell(c, r);
        if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
        const int kind = static_cast<uint8_t>(record_[static_cast<size_t>(stage_record::kEnemyRecords + 10 * (code - tile::kEnemyFirst))]);
        if (kind >= 3 && kind <= 11) return true;
      }
    }
    return false;
  }

  // Guards, creatures and machines in the corridors up to the palette's number, and things
  // on the floors.
  void Corridors(const Palette& palette) {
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

  bool PlaceEnemy(const std::vector<Enemy>& kinds, int c, int row, bool standing = false) {
    if (records_ >= stage_record::kEnemyRecordCount || kinds.empty() || Cell(c, row) != 0) return false;
    const Enemy kind = kinds[static_cast<size_t>(random_.Below(static_cast<int>(kinds.size())))];
    // A guard beside a shaft would look down through its openings onto a player jumping across
    // the one below: guards keep away from it.
    if (IsInfantry(kind) && NearTheShaft(c)) return false;
    uint8_t e[10] = {};
    e[3] = static_cast<uint8_t>(random_.Below(2));
    switch (kind) {
      case Enemy::kSoldier:
      case Enemy::kReinforcedSoldier: {
        e[0] = kind == Enemy::kSoldier ? 1 : 2;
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
      case Enemy::kBombSoldier: e[0] = 12; break;
      case Enemy::kFlower: e[0] = 13; break;
      case Enemy::kSlime: e[0] = 17; break;
      case Enemy::kFairy: e[0] = 18; break;
      default: return PlaceMachine({kind}, c, row);
    }
    return Commit(e, c, row);
  }

  bool NearTheShaft(int c) const {
    constexpr int kShaftSight = 6;
    return std::any_of(shaftColumns_.begin(), shaftColumns_.end(), [&](int s) { return std::abs(s - c) <= kShaftSight; });
  }

  bool Commit(const uint8_t* e, int c, int row) {
    for (int i = 0; i < 10; ++i) record_[static_cast<size_t>(stage_record::kEnemyRecords + records_ * 10 + i)] = static_cast<char>(e[i]);
    Set(c, row, tile::kEnemyFirst + records_);
    ++records_;
    return true;
  }

  // A machine only where its beam or its shots reach a player standing in the room: the
  // angle is chosen among those that do.
  bool PlaceMachine(const std::vector<Enemy>& kinds, int c, int row) {
    if (records_ >= stage_record::kEnemyRecordCount || kinds.empty() || Cell(c, row) != 0) return false;
    const Enemy kind = kinds[static_cast<size_t>(random_.Below(static_cast<int>(kinds.size())))];
    if (IsInfantry(kind) || kind == Enemy::kBombSoldier || kind == Enemy::kFlower || kind == Enemy::kSlime ||
        kind == Enemy::kFairy) {
      return PlaceEnemy({kind}, c, row);
    }
    uint8_t e[10] = {};
    const int facing = random_.Below(2);
    e[3] = static_cast<uint8_t>(facing);
    std::vector<int> angles;
    switch (kind) {
      case Enemy::kCamera:
      case Enemy::kGunCamera:
      case Enemy::kLaser: {
        e[0] = kind == Enemy::kCamera ? 3 : kind == Enemy::kGunCamera ? 5 : 14;
        // Some beams never switch off.
        e[5] = static_cast<uint8_t>(random_.Below(4) == 0 ? 0 : 80 + random_.Below(120));
        // A laser is seen only through the goggles: one across a road blinks, so that a player
        // without them sees the alarm it gives come and go and can learn its rhythm.
        if (kind == Enemy::kLaser && e[5] == 0) e[5] = stage_route::kLaserCycle;
        const bool onFloor = Cell(c, row + 1) != 0;
        if (onFloor) {
          angles = {0, 180, 3, 177, 6, 174};
        } else {
          for (int a = 35; a <= 145; a += 5) angles.push_back(a);
        }
        break;
      }
      case Enemy::kSweepingCamera:
      case Enemy::kSweepingGunCamera:
        e[0] = kind == Enemy::kSweepingCamera ? 4 : 6;
        e[5] = static_cast<uint8_t>(random_.Below(3) == 0 ? 0 : 150 + random_.Below(100));
        angles = {40 + random_.Below(100)};
        break;
      case Enemy::kDrone:
      case Enemy::kGunDrone:
        e[0] = kind == Enemy::kDrone ? 7 : 9;
        e[4] = static_cast<uint8_t>(80 + random_.Below(100));
        e[5] = static_cast<uint8_t>(random_.Below(2));
        break;
      case Enemy::kVerticalDrone:
      case Enemy::kVerticalGunDrone:
        e[0] = kind == Enemy::kVerticalDrone ? 8 : 10;
        e[4] = 40;
        e[5] = 0;  // down first, away from the ceiling it hangs under
        break;
      case Enemy::kTurret:
        e[0] = 11;
        e[4] = static_cast<uint8_t>(90 + random_.Below(90));  // frames it keeps a direction
        break;
      case Enemy::kDischargeUp:
      case Enemy::kDischargeDown:
        e[0] = kind == Enemy::kDischargeUp ? 15 : 16;
        e[4] = static_cast<uint8_t>(random_.Below(2));
        e[5] = static_cast<uint8_t>(60 + random_.Below(60));
        return Commit(e, c, row);
      default: return false;
    }
    // A machine that shoots along a floor keeps off the floors where the player comes in: a
    // player arriving there would be under fire before taking a step.
    const bool shootsAlongFloor = e[0] == 11 || (e[0] == 5 && Cell(c, row + 1) != 0);
    if (shootsAlongFloor && FacesAnEntry(c, row)) return false;
    if (angles.empty()) angles.push_back(0);
    const int first = random_.Below(static_cast<int>(angles.size()));
    for (size_t i = 0; i < angles.size(); ++i) {
      const int angle = angles[(static_cast<size_t>(first) + i) % angles.size()];
      if (e[0] == 3 || e[0] == 5 || e[0] == 14 || e[0] == 4 || e[0] == 6) e[4] = static_cast<uint8_t>(angle);
      Commit(e, c, row);
      if (MachineReachesStandingPlayer(record_, c, row)) return true;
      --records_;
      Set(c, row, 0);
    }
    return false;
  }

  // Whether a way in (the start or a door) stands on the floor of `row` within a screen's
  // width of column `c`.
  bool FacesAnEntry(int c, int row) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::pair<int, int>& e) {
      return bands_[static_cast<size_t>(e.first)].Feet() == row && std::abs(e.second - c) < kScreenColumns;
    });
  }

  // Lamps under the ceilings; a dark stage has fewer, and the player can keep to the shadow.
  void Lights(const Palette& palette) {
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

  // ---- Checks ----

  // Every way out reachable from every way in, past the always-watching enemies, by the
  // rules of the map's objects (spikes, electric blocks, floors that give way, shutters and
  // their keys) and the abilities the stage is played with (AbilitiesOf); the goal or a door
  // never reached in one straight walk from the start; every key reachable before its shutter.
  bool Playable(const StageNeeds& needs) {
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
        if (code != 177 && (code < 181 || code > 189)) continue;
        if (!fromStart.Visits(stage_route::Spot{c, r})) return Fail("key out of reach");
      }
    }
    return !finder.Exceeded() || Fail("too many ways to search");
  }

  // ---- Everything within reach ----

  // Every item, hiding place and target lies where the player gets to (OutOfReachIn, with the
  // blocks its rounds break opened). One that does not moves to a free place the player stands
  // at on the same floor, a few steps away at most: in its own room where the room has one,
  // else the nearest, a side room or a loft before a corridor's floor, one reached without
  // breaking a block before one behind it. A hiding place or a target stands over that place,
  // a target only where a round fired from a place the player stands at breaks it. False when
  // one finds no place (that part of the floor lies out of reach: the layout is tried again).
  // A record with nothing out of reach is left as it is, and no random number is drawn.
  bool WithinReach(const StageNeeds& needs) {
    const std::vector<int> opened = BlocksOpenedOnArrival(stage_);
    const std::vector<Unreached> out = OutOfReachIn(record_, needs, character_, opened);
    if (out.empty()) return true;
    std::vector<std::vector<bool>> reached{StandsReached(record_, needs, character_)};
    std::string broken;
    if (Opened(record_, opened, &broken)) reached.push_back(StandsReached(broken, needs, character_));
    std::vector<std::pair<int, int>> arrivals;
    for (const Arrival& a : ArrivalsIn(record_, needs)) arrivals.push_back({a.column, a.row});
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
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
    for (const Unreached& u : out) {
      // A hiding place or a target stands over the place the player stands at.
      const bool over = u.code == tile::kHidingPlace || u.code == tile::kTarget;
      const int feet = over ? u.row + 1 : u.row;
      const PlacedRoom* home = roomAt(u.column, u.row);
      bool moved = false;
      for (const std::vector<bool>& stands : reached) {
        struct Place {
          int score, row, column;
        };
        std::vector<Place> places;
        for (int r = 1; r < height_ - 1; ++r) {
          for (int c = 1; c < width_ - 1; ++c) {
            if (!stands[static_cast<size_t>(r * kColumns + c)] || Cell(c, r) != 0 || solid(c, r)) continue;
            if (std::find(arrivals.begin(), arrivals.end(), std::pair<int, int>{c, r}) != arrivals.end()) continue;
            if (over && (Cell(c, r - 1) != 0 || solid(c, r - 1))) continue;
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
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
          return std::tie(a.score, a.row, a.column) < std::tie(b.score, b.row, b.column);
        });
        for (const Place& p : places) {
          const int row = over ? p.row - 1 : p.row;
          if (u.code == tile::kTarget && !ShotFromAStand(u, p.column, row, stands)) continue;
          Set(u.column, u.row, 0);
          Set(p.column, row, u.code);
          moved = true;
          break;
        }
        if (moved) break;
      }
      if (!moved) return Fail("nothing within reach near " + std::to_string(u.column) + "," + std::to_string(u.row));
    }
    return OutOfReachIn(record_, needs, character_, opened).empty() || Fail("something out of reach");
  }

  // Whether the target moved from `u` to (column, row) is broken by a round fired from a place
  // of `stands`.
  bool ShotFromAStand(const Unreached& u, int column, int row, const std::vector<bool>& stands) const {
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

  // ---- The mechanisms on the story's road ----

  // Lays what the stage must show on the story's road into the floors the road walks along:
  // a pipe over a pit of spikes, a shutter with a key on each side, a conveyor, crumbling
  // blocks, a pitfall, a breakable block, a terminal with a camera over it. The road is
  // planned again with them in the checks.
  bool OnTheRoad(const StageNeeds& needs) {
    if (needs.roadMechanics == 0 || needs.roadTo == 0) return true;
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
    const std::optional<stage_route::Spot> entry = RoadEntry(map, needs);
    if (!entry) return false;
    stage_route::MoveGraph graph(map, kMaxRouteSpots);
    const std::vector<stage_route::Move> plan = stage_route::Routes(graph, *entry).PlanTo(stage_route::Target::Door(needs.roadTo));
    if (plan.empty()) return false;
    // The stretches of floor the road walks along, between the spots it stops at.
    struct Stretch {
      int band, first, last;  // the columns strictly between the two spots
    };
    std::vector<Stretch> stretches;
    stage_route::Spot at = *entry;
    for (const stage_route::Move& m : plan) {
      if (m.kind == stage_route::MoveKind::kWalk && m.to.row == at.row) {
        const auto band = std::find_if(bands_.begin(), bands_.end(), [&](const Band& b) { return b.Feet() == at.row; });
        if (band != bands_.end()) {
          stretches.push_back({static_cast<int>(band - bands_.begin()), std::min(at.column, m.to.column) + 1,
                               std::max(at.column, m.to.column) - 1});
        }
      }
      at = m.to;
    }
    std::vector<bool> used(static_cast<size_t>(width_ * static_cast<int>(bands_.size())), false);
    // A column of a band with nothing in its room and a plain block under it.
    const auto plain = [&](int band, int c) {
      const Band& b = bands_[static_cast<size_t>(band)];
      if (c < 1 || c > width_ - 2 || used[static_cast<size_t>(band * width_ + c)]) return false;
      if (std::find(dropColumns_.begin(), dropColumns_.end(), c) != dropColumns_.end()) return false;
      for (int r = b.top; r <= b.Feet(); ++r) {
        if (Cell(c, r) != 0) return false;
      }
      const int floor = Cell(c, b.floor);
      return floor >= tile::kBlock && floor <= tile::kBlock + 4;
    };
    // Lays one mechanism of `width` columns somewhere along the road; false when none fits.
    const auto lay = [&](int width, int minRoom, int maxRoom, const std::function<bool(const Band&, int)>& build) {
      for (const Stretch& s : stretches) {
        const Band& b = bands_[static_cast<size_t>(s.band)];
        const int room = b.floor - b.top;
        if (room < minRoom || room > maxRoom) continue;
        for (int a = s.first; a + width - 1 <= s.last; ++a) {
          bool free = true;
          for (int c = a; c < a + width && free; ++c) free = plain(s.band, c);
          if (!free || !build(b, a)) continue;
          for (int c = a - 1; c <= a + width; ++c) {
            if (c >= 0 && c < width_) {
              used[static_cast<size_t>(s.band * width_ + c)] = true;
              Close(s.band, c);
            }
          }
          return true;
        }
      }
      return false;
    };
    const uint32_t want = needs.roadMechanics;
    using namespace stage_route;
    // The pipe over four spikes, too wide to jump, wants a band of four or five rows of room:
    // low enough for a jump to reach it from the floor. Like the duct's, it reaches a cell
    // past the pit at each end, over floor, and runs from wall to wall.
    if ((want & kMetPipe) != 0 && !lay(10, 4, 5, [&](const Band& b, int a) {
          Set(a, b.top, tile::kBlock + skin_);
          Set(a + 1, b.top, 86);
          for (int c = a + 2; c <= a + 7; ++c) Set(c, b.top, 87);
          for (int c = a + 3; c <= a + 6; ++c) Set(c, b.floor, 21);
          Set(a + 8, b.top, 88);
          Set(a + 9, b.top, tile::kBlock + skin_);
          return true;
        })) {
      return false;
    }
    if ((want & kMetShutter) != 0 && !lay(5, 3, 5, [&](const Band& b, int a) {
          Set(a, b.Feet(), 177);
          Set(a + 4, b.Feet(), 177);
          for (int r = b.top; r < b.Feet() - 1; ++r) Set(a + 2, r, tile::kBlock + skin_);
          Set(a + 2, b.Feet() - 1, 58);
          return true;
        })) {
      return false;
    }
    if ((want & kMetConveyor) != 0 && !lay(2, 3, 5, [&](const Band& b, int a) {
          Set(a, b.floor, random_.Below(2) == 0 ? 75 : 76);
          Set(a + 1, b.floor, 0);
          return true;
        })) {
      return false;
    }
    if ((want & kMetCrumbling) != 0 && !lay(3, 3, 5, [&](const Band& b, int a) {
          for (int c = a; c < a + 3; ++c) Set(c, b.floor, 59);
          return true;
        })) {
      return false;
    }
    if ((want & kMetPitfall) != 0 && !lay(2, 3, 5, [&](const Band& b, int a) {
          Set(a, b.floor, 61);
          Set(a + 1, b.floor, 0);
          return true;
        })) {
      return false;
    }
    if ((want & kMetBreakable) != 0 && !lay(1, 3, 5, [&](const Band& b, int a) {
          Set(a, b.Feet(), 89);
          return true;
        })) {
      return false;
    }
    // The terminal, and a camera over the road on its screen that it switches off.
    if ((want & kMetTerminal) != 0 && !lay(1, 3, 5, [&](const Band& b, int a) {
          const int screen = a / kScreenColumns;
          for (int d = 1; d <= 6; ++d) {
            for (int x : {a + d, a - d}) {
              if (x < 1 || x > width_ - 2 || x / kScreenColumns != screen) continue;
              if (Cell(x, b.top) != 0 || Cell(x, b.top + 1) != 0) continue;
              if (PlaceMachine({Enemy::kCamera, Enemy::kSweepingCamera}, x, b.top)) {
                Set(a, b.Feet(), 11);
                return true;
              }
            }
          }
          return false;
        })) {
      return false;
    }
    return true;
  }

  // ---- Ways out that the roads reach only through a mechanism ----

  // Each mechanism the stage's roads are to need closes off a way out of its own: the door
  // moves to the end of a band, walled off from the rest of the band up to the ceiling with no
  // ladder there, and the one way into that end, and out of it, is through the mechanism.
  bool CloseOffWaysOut(const StageNeeds& needs) {
    if (needs.mechanisms == 0) return true;
    claimed_.assign(static_cast<size_t>(kColumns * kRows), false);
    std::vector<int> doors;
    for (int code = 1; code <= tile::kLastDoor; ++code) {
      if (Find(code).first >= 0) doors.push_back(code);
    }
    size_t next = 0;
    for (int i = 0; i < stage_route::kMechanismCount; ++i) {
      const auto m = static_cast<stage_route::Mechanism>(i);
      if ((needs.mechanisms & stage_route::MechanismBit(m)) == 0) continue;
      if (next >= doors.size()) return false;
      bool done = false;
      for (int attempt = 0; attempt < 40 && !done; ++attempt) {
        done = CloseOff(m, doors[next], random_.Below(static_cast<int>(bands_.size())), random_.Below(2) == 0 ? -1 : 1);
      }
      if (!done) return false;
      ++next;
    }
    return ShuttersKeepTheirKeys();
  }

  // Every mechanism the stage was laid out for is one that some road cannot be finished without
  // (the record as Playable last proved it).
  bool RoadsNeedTheirMechanisms(const StageNeeds& needs) {
    if (needs.mechanisms == 0) return true;
    uint32_t needed = 0;
    for (uint32_t n : finder_->MechanismsNeeded(RoadsIn(record_, needs, stage_.hasGoal), needs.mechanisms)) needed |= n;
    return (needed & needs.mechanisms) == needs.mechanisms || Fail("a road does not need its mechanism");
  }

  // The cell of a tile code; (-1, -1) none.
  std::pair<int, int> Find(int code) const {
    for (int r = 0; r < height_; ++r) {
      for (int c = 0; c < width_; ++c) {
        if (Cell(c, r) == code) return {c, r};
      }
    }
    return {-1, -1};
  }

  // The column `j` cells in from the stage's wall on `side` (-1 the left, 1 the right).
  int In(int side, int j) const { return side > 0 ? width_ - 1 - j : j; }

  // The things a closed-off end may not wipe: the ways in and out (but the door that moves
  // there), targets, hiding places, pipes, story props and enemies.
  static bool Kept(int code, int door) {
    return (code >= 1 && code <= tile::kLastDoor && code != door) || code == tile::kTarget || code == tile::kHidingPlace ||
           tile::IsPipe(code) || (code >= tile::kStartFirst && code <= 99) || (code >= 130 && code <= 139) ||
           code >= tile::kEnemyFirst;
  }

  // Every shutter left has its key somewhere: a closed-off end may have wiped a room's key.
  bool ShuttersKeepTheirKeys() const {
    bool codes[256] = {};
    for (int i = 0; i < kColumns * kRows; ++i) codes[Cell(i % kColumns, i / kColumns)] = true;
    if (codes[58] && !codes[tile::kShutterKey]) return false;
    for (int gate = 66; gate <= 74; ++gate) {
      if (codes[gate] && !codes[gate + 115]) return false;
    }
    return true;
  }

  // Cells outside the rooms of a band between two columns whose blocks reach into them.
  std::vector<std::pair<int, int>> Intruders(int band, int first, int last) const {
    const Band& b = bands_[static_cast<size_t>(band)];
    std::vector<std::pair<int, int>> cells;
    for (int r = std::max(0, b.top - 3); r <= b.Feet(); ++r) {
      for (int c = std::max(0, first - 3); c <= last; ++c) {
        if (r >= b.top && c >= first) continue;
        const ObjectBox box = BoxForKind(Cell(c, r));
        if (!box.solid || Cell(c, r) == 0) continue;
        const int left = c * kCellSize + box.left, right = c * kCellSize + box.right;
        const int top = r * kCellSize + box.top, bottom = r * kCellSize + box.bottom;
        if (left < (last + 1) * kCellSize && right > first * kCellSize && top < b.floor * kCellSize && bottom > b.top * kCellSize) {
          cells.push_back({c, r});
        }
      }
    }
    return cells;
  }

  // Whether the rooms of a band from `j1` to `j2` cells in from a wall, and its floor row there
  // with `floor`, may be laid out again: no ladder passes, nothing there that the stage keeps
  // (Kept), no block from beyond reaches in but a plain one, and no cell of an end closed
  // off before.
  bool Claimable(int band, int side, int j1, int j2, bool floor, int door) const {
    if (band < 0 || band >= static_cast<int>(bands_.size())) return false;
    const Band& b = bands_[static_cast<size_t>(band)];
    const int first = std::min(In(side, j1), In(side, j2)), last = std::max(In(side, j1), In(side, j2));
    if (first < 1 || last > width_ - 2) return false;
    const auto crosses = [&](int gap) {
      if (gap < 0 || gap >= static_cast<int>(ladderPlan_.size())) return false;
      return std::any_of(ladderPlan_[static_cast<size_t>(gap)].begin(), ladderPlan_[static_cast<size_t>(gap)].end(),
                         [&](int c) { return c >= first && c <= last; });
    };
    if (crosses(band - 1) || (floor && crosses(band))) return false;
    if (std::any_of(dropColumns_.begin(), dropColumns_.end(), [&](int c) { return c >= first - 1 && c <= last + 1; })) return false;
    for (int r = b.top - 1; r <= b.floor; ++r) {
      for (int c = first; c <= last; ++c) {
        if (claimed_[static_cast<size_t>(r * kColumns + c)]) return false;
        if (r >= b.top && r <= b.Feet() && Kept(Cell(c, r), door)) return false;
      }
    }
    for (const auto& [c, r] : Intruders(band, first, last)) {
      const int code = Cell(c, r);
      if (code < tile::kBlock || (code > 57 && code < 89) || code > 92) return false;
    }
    return true;
  }

  // Clears the rooms of a band from `j1` to `j2` cells in from a wall (Claimable), with what
  // was to come there and the plain blocks reaching in; with `floor`, its floor row there is
  // made solid.
  void ClearRooms(int band, int side, int j1, int j2, bool floor) {
    const Band& b = bands_[static_cast<size_t>(band)];
    const int first = std::min(In(side, j1), In(side, j2)), last = std::max(In(side, j1), In(side, j2));
    for (const auto& [c, r] : Intruders(band, first, last)) Set(c, r, 0);
    for (int r = b.top; r <= (floor ? b.floor : b.Feet()); ++r) {
      for (int c = first; c <= last; ++c) {
        Set(c, r, r == b.floor ? tile::kBlock + skin_ : 0);
        claimed_[static_cast<size_t>(r * kColumns + c)] = true;
      }
    }
    for (int c = first; c <= last; ++c) Close(band, c);
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [&](const Slot& s) { return s.column >= first && s.column <= last && s.row >= b.top && s.row <= b.Feet(); }),
                 slots_.end());
  }

  // Moves a door from `from` (its cell when the end was chosen; cleared since, maybe) to
  // (column, row) of a band.
  void MoveDoor(int door, std::pair<int, int> from, int band, int column, int row) {
    for (auto& e : entries_) {
      if (e.second == from.first && bands_[static_cast<size_t>(e.first)].Feet() - 1 == from.second) e = {band, column};
    }
    Set(from.first, from.second, 0);
    Set(column, row, door);
  }

  // The end of a band closed off: `w` cells from the stage's wall behind a wall to the ceiling
  // (`w` + 1 cells in), its ceiling and floor solid, the door `at` cells in; the rooms are
  // cleared `porch` cells further, before the wall.
  void EndRoom(int band, int side, int w, int porch, int door, int at) {
    const Band& b = bands_[static_cast<size_t>(band)];
    const std::pair<int, int> from = Find(door);
    ClearRooms(band, side, 1, w + 1 + porch, true);
    for (int j = 1; j <= w + 1; ++j) {
      if (b.top > 1) Set(In(side, j), b.top - 1, tile::kBlock + skin_);
      claimed_[static_cast<size_t>((b.top - 1) * kColumns + In(side, j))] = true;
    }
    for (int r = b.top; r <= b.Feet(); ++r) Set(In(side, w + 1), r, tile::kBlock + skin_);
    MoveDoor(door, from, band, In(side, at), b.Feet() - 1);
  }

  // Floor cells of a band that a closed-off end needs solid (or holding a jump pad): no
  // ladder comes up through them and no closed-off end holds them.
  bool FloorFree(int band, int side, std::initializer_list<int> js) const {
    if (band < 0 || band >= static_cast<int>(bands_.size())) return false;
    const int row = bands_[static_cast<size_t>(band)].floor;
    for (int j : js) {
      const int c = In(side, j);
      if (c < 1 || c > width_ - 2 || claimed_[static_cast<size_t>(row * kColumns + c)]) return false;
      if (band < static_cast<int>(ladderPlan_.size())) {
        const auto& ladders = ladderPlan_[static_cast<size_t>(band)];
        if (std::find(ladders.begin(), ladders.end(), c) != ladders.end()) return false;
      }
    }
    return true;
  }

  // One way out closed off at an end of a band, reached through the mechanism.
  bool CloseOff(stage_route::Mechanism m, int door, int band, int side) {
    using stage_route::Mechanism;
    if (Find(door).first < 0) return false;
    const int bands = static_cast<int>(bands_.size());
    const Band& b = bands_[static_cast<size_t>(band)];
    const auto rooms = [&](int x) { return x < 0 || x >= bands ? 0 : bands_[static_cast<size_t>(x)].floor - bands_[static_cast<size_t>(x)].top; };
    const auto at = [&](int j, int row, int code) { Set(In(side, j), row, code); };
    const int solid = tile::kBlock + skin_;
    switch (m) {
      case Mechanism::kShutter:
      case Mechanism::kNumberedShutter: {
        // A shutter in the wall; its key inside, for the way back, and on another floor.
        const int w = 3 + random_.Below(3);
        if (rooms(band) < 2 || !Claimable(band, side, 1, w + 3, true, door)) return false;
        int n = shutter_;
        if (character_ == 1 && 181 + n == 187) n = (n + 1) % 9;  // the second character never takes item 187
        const int gate = m == Mechanism::kShutter ? 58 : 66 + n, key = m == Mechanism::kShutter ? tile::kShutterKey : 181 + n;
        int keyBand = -1, keyColumn = -1;
        for (int k = 1; k < bands && keyColumn < 0; ++k) {
          keyBand = (band + k) % bands;
          keyColumn = PickOpen(keyBand, 1, width_ - 2, 0);
        }
        if (keyColumn < 0) return false;
        EndRoom(band, side, w, 2, door, 1);
        at(w + 1, b.Feet() - 1, gate);
        at(w + 1, b.Feet(), 0);
        at(w, b.Feet(), key);
        Set(keyColumn, bands_[static_cast<size_t>(keyBand)].Feet(), key);
        Close(keyBand, keyColumn);
        return true;
      }
      case Mechanism::kTerminal: {
        // A doorway in the wall under a camera that never blinks, and a terminal on each side
        // that switches it off; all three on one screen.
        const int w = 3 + random_.Below(3);
        if (rooms(band) < 3 || records_ >= stage_record::kEnemyRecordCount || !Claimable(band, side, 1, w + 4, true, door)) return false;
        const int screen = In(side, w + 1) / kScreenColumns;
        if (In(side, w) / kScreenColumns != screen || In(side, w + 3) / kScreenColumns != screen) return false;
        EndRoom(band, side, w, 3, door, 1);
        for (int r = b.Feet() - 2; r <= b.Feet(); ++r) at(w + 1, r, 0);
        const uint8_t camera[10] = {3, 0, 0, 0, 90, 0, 0, 0, 0, 0};
        Commit(camera, In(side, w + 1), b.Feet() - 2);
        at(w, b.Feet(), tile::kTerminal);
        at(w + 3, b.Feet(), tile::kTerminal);
        return true;
      }
      case Mechanism::kPipe: {
        // A pit of four spikes before the end, too wide to jump, under a pipe from wall to
        // wall that reaches two cells past it on each side.
        const int w = 3 + random_.Below(2);
        if (rooms(band) < 4 || rooms(band) > 5 || !Claimable(band, side, 1, w + 9, true, door)) return false;
        const std::pair<int, int> from = Find(door);
        ClearRooms(band, side, 1, w + 9, true);
        for (int j = 1; j <= w + 8; ++j) {
          if (b.top > 1) at(j, b.top - 1, solid);
          claimed_[static_cast<size_t>((b.top - 1) * kColumns + In(side, j))] = true;
        }
        at(w - 2, b.top, solid);
        at(w + 7, b.top, solid);
        for (int j = w - 1; j <= w + 6; ++j) at(j, b.top, 87);
        at(side > 0 ? w + 6 : w - 1, b.top, 86);
        at(side > 0 ? w - 1 : w + 6, b.top, 88);
        for (int j = w + 1; j <= w + 4; ++j) at(j, b.floor, 21);
        MoveDoor(door, from, band, In(side, 1), b.Feet() - 1);
        return true;
      }
      case Mechanism::kJumpPad: {
        // A hole in the floor of the end over a jump pad on the floor below, with a cell of it
        // beside the pad to drop back down through.
        const int p = 4 + random_.Below(3), w = p + 2 + random_.Below(2);
        const int below = rooms(band + 1);
        if (rooms(band) < 2 || below < 3 || !Claimable(band, side, 1, w + 1, true, door) ||
            !Claimable(band + 1, side, 1, w + 2, false, door) || !FloorFree(band + 1, side, {p - 1, p, p + 1})) {
          return false;
        }
        const Band& under = bands_[static_cast<size_t>(band + 1)];
        EndRoom(band, side, w, 0, door, 1);
        ClearRooms(band + 1, side, 1, w + 2, false);
        for (int j = p - 1; j <= p + 1; ++j) at(j, b.floor, 0);
        // Strong enough to throw the player over the floor above from the one below.
        const int rise = (below + 1) * kCellSize;
        const int pad = 83 + (rise <= 180 ? 0 : rise <= 290 ? 1 : 2);
        at(p - 1, under.floor, solid);
        Set(std::min(In(side, p), In(side, p + 1)), under.floor, pad);
        Set(std::max(In(side, p), In(side, p + 1)), under.floor, 0);
        for (int j = p - 1; j <= p + 1; ++j) claimed_[static_cast<size_t>(under.floor * kColumns + In(side, j))] = true;
        return true;
      }
      case Mechanism::kGivingFloor: {
        // A crumbling block or a pitfall in the ceiling of the end, the floor of the band
        // above, and a hole in its floor to leave by, too high to jump back up through.
        const int w = 5 + random_.Below(2);
        if (rooms(band) < 2 || rooms(band - 1) < 2 || rooms(band + 1) < 3 || !Claimable(band, side, 1, w + 1, true, door) ||
            !Claimable(band - 1, side, 1, w + 2, false, door) || !Claimable(band + 1, side, 1, w + 2, false, door) ||
            !FloorFree(band + 1, side, {w})) {
          return false;
        }
        EndRoom(band, side, w, 0, door, 1);
        ClearRooms(band - 1, side, 1, w + 2, false);
        ClearRooms(band + 1, side, 1, w + 2, false);
        const int kind = random_.Below(3);
        if (kind < 2) {
          at(3, b.top - 1, 59 + kind);
        } else {
          Set(std::min(In(side, 3), In(side, 4)), b.top - 1, 61 + random_.Below(2));
          Set(std::max(In(side, 3), In(side, 4)), b.top - 1, 0);
        }
        at(w, b.floor, 0);
        at(w, bands_[static_cast<size_t>(band + 1)].floor, solid);
        claimed_[static_cast<size_t>(bands_[static_cast<size_t>(band + 1)].floor * kColumns + In(side, w))] = true;
        return true;
      }
      case Mechanism::kLedgeHang: {
        // A hole in the floor of the end beside a wall of the band below, four or five cells
        // high with the floor above: too high to jump, a player hangs from its top and climbs.
        const int w = 4 + random_.Below(2);
        const int below = rooms(band + 1);
        if (rooms(band) < 2 || below < 3 || below > 4 || !Claimable(band, side, 1, w + 1, true, door) ||
            !Claimable(band + 1, side, 1, w + 2, false, door) || !FloorFree(band + 1, side, {2})) {
          return false;
        }
        const Band& under = bands_[static_cast<size_t>(band + 1)];
        EndRoom(band, side, w, 0, door, 3);
        ClearRooms(band + 1, side, 1, w + 2, false);
        at(2, b.floor, 0);
        for (int r = under.top; r <= under.Feet(); ++r) at(1, r, solid);
        at(2, under.floor, solid);
        claimed_[static_cast<size_t>(under.floor * kColumns + In(side, 2))] = true;
        return true;
      }
    }
    return false;
  }

  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }

  // Standing guards turn to looking about and unblinking beams start to blink; false when
  // there was none.
  // No enemy finds, catches, shoots or bites a player who stands still at a way in for the
  // first three seconds: a soldier who would see it from afar falls asleep at his post, any
  // other threat is taken away.
  void ClearArrivals(const StageNeeds& needs) {
    std::vector<Arrival> places = ArrivalsIn(record_, needs);
    if (Teaching()) {
      // A new player meets few guards, one at a time and still: none walks, and none watches
      // the foot of a ladder the player comes down (in the story, nor its top).
      for (int i = 0; i < records_; ++i) {
        char& initial = Byte(stage_record::kEnemyRecords + i * stage_record::kEnemyRecordBytes + enemy_record::kInitial);
        const int kind = static_cast<uint8_t>(Byte(stage_record::kEnemyRecords + i * stage_record::kEnemyRecordBytes));
        if ((kind == 1 || kind == 2) && initial >= 0 && initial < 7) initial = static_cast<char>(kTeachingBehaviour[static_cast<int>(initial)]);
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
            if ((kind == 1 || kind == 2) && ++guards > stage_.screensX * stage_.screensY) Set(c, r, 0);
            char* e = &Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
            if ((kind == 1 || kind == 2) && in >= 0 && in != c && e[enemy_record::kInitial] != 1) {
              e[enemy_record::kFacing] = static_cast<char>(in < c ? 0 : 1);
            }
          }
          if (code == tile::kLadder && Cell(c, r + 1) != tile::kLadder) places.push_back({0, -1, c, r});
          // In the story, the floor above a ladder's top too, where a player stands to climb down.
          if (code == tile::kLadder && Cell(c, r - 1) == 0 && Story()) places.push_back({0, -1, c, r - 1});
        }
      }
    }
    for (const Arrival& a : places) {
      for (const stage_route::Threat& t : stage_route::ArrivalThreats(record_, a.column, a.row)) {
        const bool soldier = t.kind == 1 || t.kind == 2;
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

  // Every enemy leaves a careful player a way along the road: a guard who would see it sleeps
  // at his post, with no noisy floor near enough to wake him; beams across it blink; a
  // discharge tube beside it rests long enough to walk past; a turret shooting along it and a
  // creature on it are not posted there, nor a sleeper whom the shot at a target the goal
  // waits for would wake. Off the road the stage keeps its dangers.
  void ClearRoad(const StageNeeds& needs) {
    const std::vector<stage_route::Spot> road = RoadSpotsIn(record_, stage_, needs);
    // A guard put to sleep may then be one that a target's shot wakes: a second look.
    for (int look = 0; look < 2; ++look) ClearThreats(road);
    // A noisy floor within earshot of a sleeper would wake him: it is laid as a plain block.
    for (int r = 0; r < height_; ++r) {
      for (int c = 0; c < width_; ++c) {
        const int code = Cell(c, r);
        if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + records_) continue;
        const char* e = &Byte(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
        if ((e[enemy_record::kKind] != 1 && e[enemy_record::kKind] != 2) || e[enemy_record::kInitial] != enemy_record::kAsleep) continue;
        for (int y = std::max(0, r - kNoiseCells); y <= std::min(height_ - 1, r + kNoiseCells); ++y) {
          for (int x = std::max(0, c - kNoiseCells); x <= std::min(width_ - 1, c + kNoiseCells); ++x) {
            if (Cell(x, y) == kNoisyFloor) Set(x, y, tile::kBlock);
          }
        }
      }
    }
    DropIdleTerminals();
  }

  void ClearThreats(const std::vector<stage_route::Spot>& road) {
    for (const stage_route::Threat& t : stage_route::RoadThreats(record_, road)) {
      char* e = &Byte(stage_record::kEnemyRecords + (Cell(t.column, t.row) - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
      switch (t.kind) {
        case 1:
        case 2:
          if (e[enemy_record::kInitial] == enemy_record::kAsleep) {
            Set(t.column, t.row, 0);
          } else {
            e[enemy_record::kInitial] = enemy_record::kAsleep;
          }
          break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 14:
          if (t.cycle != 0) {
            e[enemy_record::kParam2] = static_cast<char>(t.cycle);
          } else {
            Set(t.column, t.row, 0);
          }
          break;
        case 15:
        case 16: e[enemy_record::kParam2] = static_cast<char>(stage_route::kTubeRestOnRoad); break;
        default: Set(t.column, t.row, 0); break;
      }
    }
  }

  // A terminal whose machines were taken away has nothing left to switch off.
  void DropIdleTerminals() {
    for (int r = 0; r < height_; ++r) {
      for (int c = 0; c < width_; ++c) {
        if (Cell(c, r) == tile::kTerminal && !MachineNear(c, r)) Set(c, r, 0);
      }
    }
  }

  bool Story() const { return stage_.family == StageFamily::kFirstStory || stage_.family == StageFamily::kSecondStory; }

  // Area 1 of the stories and the first sneaking missions teach: their guards keep still.
  bool Teaching() const {
    return stage_.area == 0 && (Story() || (stage_.family == StageFamily::kVr && stage_.index < kTeachingVrMissions));
  }

  // Darts lie beside every way in of a teaching stage (the start, each landing and door),
  // before the first guard whichever way the story comes in.
  void DartsAtTheWaysIn(const StageNeeds& needs) {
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
  void HidingBesideGuards() {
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
        if ((kind != 1 && kind != 2) || Cell(c, r + 1) == 0) continue;
        for (int side : {-1, 1}) {
          bool near = false;
          for (int d = 1; d <= kHidingReach && !near; ++d) near = Cell(c + side * d, r - 1) == tile::kHidingPlace;
          // Along his floor up to a wall or a drop, leaving the cell beside him free.
          for (int d = 2; d <= kHidingReach && !near; ++d) {
            const int at = c + side * d;
            if (at <= 0 || at >= width_ - 1 || Cell(at, r + 1) == 0 || Cell(at, r) == tile::kBlock) break;
            if (Cell(at, r) == 0 && Cell(at, r - 1) == 0 && standing(at, r)) {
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
  void RoundsForTargets(const StageNeeds& needs) {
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

  bool Soften() {
    bool changed = false;
    for (int i = 0; i < records_; ++i) {
      char* e = &record_[static_cast<size_t>(stage_record::kEnemyRecords + i * 10)];
      const int kind = static_cast<uint8_t>(e[0]);
      if ((kind == 1 || kind == 2) && e[6] == 0) {
        e[6] = 1;
        changed = true;
      }
      if ((kind == 3 || kind == 5 || kind == 14) && e[5] == 0) {
        e[5] = 100;
        changed = true;
      }
    }
    return changed;
  }

  // Puts a story trigger on every road from a way in (the start, a landing, a door) to a way
  // out (a door or the goal), as early on it as a free cell allows; a road that already
  // passes one keeps it. False when a road has no free cell for it.
  bool PlaceTrigger(int code, const StageNeeds& needs) {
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
  bool PlacePeople() {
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

  char& Byte(int offset) { return record_[static_cast<size_t>(offset)]; }
  int Cell(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
    return static_cast<uint8_t>(record_[static_cast<size_t>(row * kColumns + column)]);
  }
  void Set(int column, int row, int code) { record_[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(code); }

 public:
  void SetPeople(std::vector<StoryPeopleAt> people) { people_ = std::move(people); }
  void SetShape(ShapeFamily shape) { shape_ = shape; }
  void SetLook(int skin, int shutter, int armed, int goalCode, int character) {
    character_ = character;
    skin_ = skin;
    shutter_ = shutter;
    armed_ = armed;
    goalCode_ = goalCode;
  }

 private:
  struct Slot {
    char kind;
    int column, row;
  };

  const StageInfo& stage_;
  Random random_;
  std::string record_;
  int width_ = 0;
  int height_ = 0;
  int skin_ = 0;
  int character_ = 0;  // 0, 1 or 2: the second never picks up item 187
  int stageNumber_ = 0;
  int uses_[128] = {};
  int shutter_ = 0;
  int armed_ = 0;
  int goalCode_ = tile::kGoal;
  int records_ = 0;
  int hideouts_ = 0;
  std::vector<Band> bands_;
  std::vector<std::vector<bool>> open_;  // [band][column]: a corridor cell, free for what comes
  std::vector<int> dropColumns_;
  ShapeFamily shape_ = ShapeFamily::kStacked;
  int hallBand_ = -1;              // the band a hall takes, two bands high
  std::vector<int> shaftColumns_;  // the shaft's ladder and the opening beside it
  std::vector<std::vector<int>> ladderPlan_;  // [band]: columns of the ladders down to the next band
  std::vector<Slot> slots_;
  std::vector<StoryPeopleAt> people_;
  std::vector<std::pair<int, stage_route::Spot>> triggerSpots_;  // (trigger code, the spot it was laid at)
  std::string why_;
  std::vector<std::pair<int, int>> entries_;  // (band, column) of the start, the doors and the goal
  std::vector<bool> claimed_;  // [row * kColumns + column]: cells of the ends closed off
  std::unique_ptr<stage_route::RoadFinder> finder_;  // the roads Playable last found
};

// Targets of the story stages: 152 over the first character's 61 stages, 80 over the
// second's, as the briefing's totals count them.
int StoryTargets(int globalIndex, int total) {
  const int stages = 61;
  return total / stages + (globalIndex * 7 % stages < total % stages ? 1 : 0);
}

int GlobalIndex(int area, int stage) {
  int index = stage;
  for (int a = 0; a < area; ++a) index += kStagesPerArea[a];
  return index;
}

// The third story's missions by area, as its backgrounds go.
int ThirdStoryArea(int mission) {
  static const int kAreas[kThirdStoryMissions] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                                  4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
  return kAreas[std::clamp(mission - 1, 0, kThirdStoryMissions - 1)];
}

// Whether the story's ending scene (15 or 16) of the family's character starts in the stage.
bool HostsEnding(StageFamily family, int area, int stage) {
  const int character = family == StageFamily::kFirstStory ? kStoryFirstCharacter : kStorySecondCharacter;
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && (e.number == 15 || e.number == 16) && (e.characters & character) != 0 && e.area == area &&
        e.subStage == stage) {
      return true;
    }
  }
  return false;
}

}  // namespace

const std::vector<std::vector<RouteNode>>& RouteNodes() { return Nodes(); }

std::vector<RouteBranch> BranchesOf(int area, int node) {
  std::vector<RouteBranch> branches;
  if (area < 0 || area >= kAreaCount || node < 0 || node >= static_cast<int>(Nodes()[area].size())) return branches;
  const RouteNode& n = Nodes()[area][node];
  // Which table byte each destination is entered with: 2 × row + column; the third row uses
  // byte 4 for both of its destinations.
  std::vector<std::pair<int, int>> uses;  // (byte, destination index)
  switch (n.branchType) {
    case 0: uses = {{0, 0}, {1, 1}}; break;
    case 1: uses = {{0, 0}, {2, 2}}; break;
    case 5: uses = {{0, 0}, {2, 2}, {4, 4}, {4, 5}}; break;
    default: uses = {{0, 0}, {1, 1}, {2, 2}, {3, 3}}; break;
  }
  // Left from these nodes leads to a fixed stage whatever the first destination says.
  struct FixedExit {
    int area, node, toArea, toStage;
  };
  static const FixedExit kFixedExits[] = {{0, 3, 0, 3}, {1, 6, 1, 9}, {4, 5, 0, 4}, {6, 3, 6, 6}};
  for (const auto& [byte, d] : uses) {
    RouteBranch b;
    b.doorByte = byte;
    bool known = DecodeDestination(area, n.destinations[d], &b.area, &b.subStage);
    for (const FixedExit& e : kFixedExits) {
      if (d == 0 && e.area == area && e.node == node) {
        b.area = e.toArea;
        b.subStage = e.toStage;
        known = true;
      }
    }
    if (known) branches.push_back(b);
  }
  return branches;
}

std::vector<StageDoor> DoorsOf(int area, int subStage) {
  const auto& doors = Plan().stageDoors;
  const auto it = doors.find({area, subStage});
  return it == doors.end() ? std::vector<StageDoor>{} : it->second;
}

std::string RouteDoorTable() {
  std::string bytes;
  for (int area = 0; area < kAreaCount; ++area) {
    for (const auto& node : Plan().table[area]) {
      for (int code : node) bytes.push_back(static_cast<char>(code));
    }
  }
  return bytes;
}

int StoryRoads::StagesToEnding(int area, int subStage) {
  using Stage = std::pair<int, int>;
  const Stage from{area, subStage};
  if (const auto it = memo_.find(from); it != memo_.end()) return it->second;
  // Breadth first along the doors and the map nodes' branches.
  std::map<Stage, int> depth{{from, 1}};
  std::vector<Stage> queue{from};
  int found = kNever;
  for (size_t i = 0; i < queue.size() && found == kNever; ++i) {
    const Stage st = queue[i];
    if (st == ending_) found = depth[st];
    for (const StageDoor& d : DoorsOf(st.first, st.second)) {
      for (const RouteBranch& b : BranchesOf(d.nodeArea, d.nodeIndex)) {
        if (depth.emplace(Stage{b.area, b.subStage}, depth[st] + 1).second) queue.push_back({b.area, b.subStage});
      }
    }
  }
  return memo_[from] = found;
}

bool StoryRoads::BestBranch(int nodeArea, int nodeIndex, RouteBranch* best) {
  int count = kNever;
  for (const RouteBranch& b : BranchesOf(nodeArea, nodeIndex)) {
    const int n = StagesToEnding(b.area, b.subStage);
    if (n < count) *best = b, count = n;
  }
  return count != kNever;
}

bool StoryRoads::BestExit(int area, int subStage, StageDoor* best) {
  if (std::pair<int, int>{area, subStage} == ending_) return false;
  int count = kNever;
  for (const StageDoor& d : DoorsOf(area, subStage)) {
    RouteBranch b;
    const int n = BestBranch(d.nodeArea, d.nodeIndex, &b) ? StagesToEnding(b.area, b.subStage) : kNever;
    if (n < count) *best = d, count = n;
  }
  return count != kNever;
}

std::vector<RoadStage> ShortestStoryRoad(StageFamily family) {
  if (family != StageFamily::kFirstStory && family != StageFamily::kSecondStory) return {};
  const int character = family == StageFamily::kFirstStory ? kStoryFirstCharacter : kStorySecondCharacter;
  std::pair<int, int> ending{7, 7};
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && (e.number == 15 || e.number == 16) && (e.characters & character) != 0) ending = {e.area, e.subStage};
  }
  StoryRoads roads(ending.first, ending.second);
  std::vector<RoadStage> road;
  // The first character glides onto the first stage; the second drops from the helicopter
  // into area 3, sub-stage 5.
  RoadStage at;
  if (family == StageFamily::kSecondStory) at = RoadStage{2, 4, 0, 0};
  for (int guard = 0; guard < 64; ++guard) {
    if (std::pair<int, int>{at.area, at.subStage} == ending) {
      road.push_back(at);
      break;
    }
    StageDoor exit;
    RouteBranch next;
    if (!roads.BestExit(at.area, at.subStage, &exit) || !roads.BestBranch(exit.nodeArea, exit.nodeIndex, &next)) break;
    at.exitDoor = exit.code;
    road.push_back(at);
    at = RoadStage{next.area, next.subStage, Plan().table[exit.nodeArea][exit.nodeIndex][next.doorByte], 0};
  }
  return road;
}

const std::vector<StageInfo>& BuiltInStages() {
  static const std::vector<StageInfo> stages = [] {
    std::vector<StageInfo> list;
    char path[32];
    for (int family = 0; family < 2; ++family) {
      for (int area = 0; area < kAreaCount; ++area) {
        for (int stage = 0; stage < kStagesPerArea[area]; ++stage) {
          std::snprintf(path, sizeof path, family == 0 ? "bin/%d-%d" : "bin/m_%d-%d", area + 1, stage + 1);
          StageInfo s;
          s.path = path;
          s.family = family == 0 ? StageFamily::kFirstStory : StageFamily::kSecondStory;
          s.area = area;
          s.index = stage;
          const auto& size = kSizes[(GlobalIndex(area, stage) * 4 + family * 5) % kSizes.size()];
          s.screensX = size[0];
          // The endings fly the player off the stage's roof: a one-screen-high stage keeps
          // every road under it.
          s.screensY = HostsEnding(s.family, area, stage) ? 1 : size[1];
          s.hasGoal = DoorsOf(area, stage).empty();
          list.push_back(s);
        }
      }
    }
    for (int mission = 1; mission <= kThirdStoryMissions; ++mission) {
      std::snprintf(path, sizeof path, "bin/k_1-%d", mission);
      StageInfo s;
      s.path = path;
      s.family = StageFamily::kThirdStory;
      s.area = ThirdStoryArea(mission);
      s.index = mission - 1;
      const auto& size = kSizes[(mission * 2 + 1) % kSizes.size()];
      s.screensX = size[0];
      s.screensY = size[1];
      s.hasGoal = true;
      list.push_back(s);
    }
    for (int category = 0; category < 4; ++category) {
      for (int mission = 0; mission < kVrMissions[category]; ++mission) {
        std::snprintf(path, sizeof path, "bin/vr_%d-%d", category + 1, mission + 1);
        StageInfo s;
        s.path = path;
        s.family = StageFamily::kVr;
        s.area = category;
        s.index = mission;
        // The training starts small and grows.
        const auto& size = kSizes[(mission + category * 3) % kSizes.size()];
        s.screensX = size[0];
        s.screensY = size[1];
        s.hasGoal = true;
        list.push_back(s);
      }
    }
    return list;
  }();
  return stages;
}

namespace {

int TargetsOf(const StageInfo& stage) {
  switch (stage.family) {
    case StageFamily::kFirstStory: return StoryTargets(GlobalIndex(stage.area, stage.index), 152);
    case StageFamily::kSecondStory: return StoryTargets(GlobalIndex(stage.area, stage.index), 80);
    case StageFamily::kThirdStory: {
      // The target missions of the third story's briefing.
      const int mission = stage.index + 1;
      return mission == 3 || mission == 9 || mission == 13 || mission == 17 ? 3 : 0;
    }
    case StageFamily::kVr: return VrTargets(stage);
  }
  return 0;
}

// The character the route check plays a family's stages with (StageMap's `character`).
int RouteCharacter(StageFamily family) {
  return family == StageFamily::kSecondStory ? 1 : family == StageFamily::kThirdStory ? 2 : 0;
}

int CharacterOf(StageFamily family) {
  switch (family) {
    case StageFamily::kFirstStory: return kStoryFirstCharacter;
    case StageFamily::kSecondStory: return kStorySecondCharacter;
    case StageFamily::kThirdStory: return kStoryThirdCharacter;
    case StageFamily::kVr: break;
  }
  return 0;
}

// Whether a stage has room to close a way out off with the mechanism. A jump pad, a floor that
// gives way and a ledge to hang from join the end of a band to the floor above or below it,
// away from the ladders: a stage one screen wide climbs by its walls and has few such ends. A
// floor that gives way takes a floor above the way out and one below, and a stage one screen
// high has one such band, in the middle, crossed by ladders from either side.
bool Fits(stage_route::Mechanism m, const StageInfo& stage) {
  using stage_route::Mechanism;
  switch (m) {
    case Mechanism::kGivingFloor: return stage.screensX > 1 && stage.screensY > 1;
    case Mechanism::kJumpPad:
    case Mechanism::kLedgeHang: return stage.screensX > 1;
    default: return true;
  }
}

// The mechanisms each story stage off the roads to the endings is laid out for its roads to
// need: in every area each one at least once, dealt over those stages in turn (the first
// character's, then the second's) to those it fits, one a way out at most, the most exacting
// first; a stage left without one then takes one of those that fit every stage.
uint32_t MechanismsDealt(const StageInfo& stage) {
  static const std::map<std::string, uint32_t> dealt = [] {
    using stage_route::Mechanism;
    std::map<std::string, uint32_t> out;
    std::map<std::string, int> left;  // ways out without a mechanism yet
    for (int area = 0; area < kAreaCount; ++area) {
      std::vector<const StageInfo*> offRoad;
      for (StageFamily family : {StageFamily::kFirstStory, StageFamily::kSecondStory}) {
        const std::vector<RoadStage> road = ShortestStoryRoad(family);
        for (const StageInfo& s : BuiltInStages()) {
          if (s.family != family || s.area != area) continue;
          if (std::any_of(road.begin(), road.end(), [&](const RoadStage& r) { return r.area == s.area && r.subStage == s.index; })) continue;
          offRoad.push_back(&s);
          left[s.path] = static_cast<int>(DoorsOf(area, s.index).size()) + (s.hasGoal ? 1 : 0);
        }
      }
      size_t next = 0;
      const auto deal = [&](Mechanism m) {
        for (size_t k = 0; k < offRoad.size(); ++k) {
          const StageInfo& s = *offRoad[(next + k) % offRoad.size()];
          if (left[s.path] == 0 || !Fits(m, s)) continue;
          out[s.path] |= stage_route::MechanismBit(m);
          --left[s.path];
          next = (next + k + 1) % offRoad.size();
          return;
        }
      };
      for (Mechanism m : {Mechanism::kGivingFloor, Mechanism::kJumpPad, Mechanism::kLedgeHang, Mechanism::kShutter,
                          Mechanism::kNumberedShutter, Mechanism::kPipe, Mechanism::kTerminal}) {
        deal(m);
      }
      static constexpr Mechanism kOneFloor[] = {Mechanism::kShutter, Mechanism::kTerminal, Mechanism::kNumberedShutter,
                                                Mechanism::kPipe};
      size_t turn = 0;
      for (const StageInfo* s : offRoad) {
        if (out[s->path] == 0 && left[s->path] > 0) out[s->path] = stage_route::MechanismBit(kOneFloor[turn++ % std::size(kOneFloor)]);
      }
    }
    return out;
  }();
  const auto it = dealt.find(stage.path);
  return it == dealt.end() ? 0 : it->second;
}

}  // namespace

stage_route::Abilities AbilitiesOf(const StageNeeds& needs) {
  stage_route::Abilities abilities;
  abilities.sink = abilities.terminal = needs.mechanisms != 0;
  return abilities;
}

int RouteCharacterOf(StageFamily family) { return RouteCharacter(family); }

StageNeeds NeedsOf(const StageInfo& stage) {
  StageNeeds needs;
  const int character = CharacterOf(stage.family);
  // The third character's missions keep sub-stage 0 of their area.
  const int subStage = stage.family == StageFamily::kThirdStory ? 0 : stage.index;
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if ((e.characters & character) == 0 || e.area != stage.area || e.subStage != subStage) continue;
    needs.triggers.push_back((e.scene ? 17 : 15) + e.byte);
  }
  if (stage.family == StageFamily::kThirdStory) {
    // The missions with a fixed script of their own.
    for (int mission : {1, 8, 10, 20, 21, 24}) {
      if (stage.index + 1 == mission) needs.triggers.push_back(19);
    }
  }
  // The openings: the first character glides down onto the first stage, the second drops from
  // the helicopter into area 3, sub-stage 5.
  if (stage.family == StageFamily::kFirstStory && stage.area == 0 && stage.index == 0) needs.landings.push_back({240, -100});
  if (stage.family == StageFamily::kSecondStory && stage.area == 2 && stage.index == 4) needs.landings.push_back({100, -250});
  // A target rule opens the goal of the third story and the VR training once every target
  // is broken; a stage without targets has its goal open from the start.
  needs.waitingGoal = (stage.family == StageFamily::kThirdStory || stage.family == StageFamily::kVr) && TargetsOf(stage) > 0;
  // The stories' roads to their endings: where each stage is entered and left. A new player
  // meets the ship's mechanisms on the first character's road through the first two areas,
  // two a stage in turn.
  if (stage.family == StageFamily::kFirstStory || stage.family == StageFamily::kSecondStory) {
    using namespace stage_route;
    static constexpr uint32_t kLessons[] = {
        kMetShutter | kMetCrumbling, kMetTerminal | kMetBreakable, kMetPipe | kMetConveyor, kMetPitfall | kMetTerminal,
        kMetConveyor | kMetBreakable, kMetShutter | kMetBreakable, kMetCrumbling | kMetTerminal, kMetConveyor | kMetPitfall,
    };
    static const std::vector<RoadStage> first = ShortestStoryRoad(StageFamily::kFirstStory);
    static const std::vector<RoadStage> second = ShortestStoryRoad(StageFamily::kSecondStory);
    const bool lessons = stage.family == StageFamily::kFirstStory;
    size_t lesson = 0;
    for (const RoadStage& r : lessons ? first : second) {
      if (r.area == stage.area && r.subStage == stage.index) {
        needs.onRoad = true;
        needs.roadFrom = r.entryDoor;
        needs.roadTo = r.exitDoor;
        if (lessons && r.area < 2 && r.exitDoor != 0) needs.roadMechanics = kLessons[lesson % std::size(kLessons)];
      }
      if (r.area < 2) ++lesson;
    }
    if (!needs.onRoad) needs.mechanisms = MechanismsDealt(stage);
  }
  return needs;
}

uint32_t MechanicsOnRoad(const StageInfo& stage, const std::string& record) {
  return RoadMechanics(record, NeedsOf(stage), RouteCharacter(stage.family));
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

bool IsThingToReach(int code) {
  return (code >= tile::kRoundsFirst && code <= tile::kLastMapObject) || code == tile::kHidingPlace || code == tile::kTarget;
}

namespace {

// The routes from every way into a record (the start, the landings, the doors) on its map: a
// way in where an earlier route already stands adds nothing that route does not reach, and is
// left out.
void ForEachWayIn(const std::string& record, const StageNeeds& needs, stage_route::MoveGraph& graph,
                  const std::function<void(const stage_route::Routes&)>& each) {
  std::vector<bool> stood(static_cast<size_t>(kColumns * kRows), false);
  for (const Arrival& a : ArrivalsIn(record, needs)) {
    if (stood[static_cast<size_t>(a.row * kColumns + a.column)]) continue;
    const stage_route::Routes routes(graph, stage_route::Spot{a.column, a.row});
    for (const stage_route::Routes::Place& p : routes.Places()) stood[static_cast<size_t>(p.spot.row * kColumns + p.spot.column)] = true;
    each(routes);
  }
}

bool Opened(const std::string& record, const std::vector<int>& opened, std::string* broken) {
  *broken = record;
  bool any = false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (std::find(opened.begin(), opened.end(), code) == opened.end()) continue;
    (*broken)[static_cast<size_t>(i)] = 0;
    any = true;
  }
  return any;
}

std::vector<bool> StandsReached(const std::string& record, const StageNeeds& needs, int character) {
  std::vector<bool> stands(static_cast<size_t>(kColumns * kRows), false);
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  stage_route::MoveGraph graph(map);
  ForEachWayIn(record, needs, graph, [&](const stage_route::Routes& routes) {
    for (const stage_route::Routes::Place& p : routes.Places()) stands[static_cast<size_t>(p.spot.row * kColumns + p.spot.column)] = true;
  });
  return stands;
}

}  // namespace

std::vector<Unreached> OutOfReachIn(const std::string& record, const StageNeeds& needs, int character,
                                    const std::vector<int>& opened) {
  std::vector<Unreached> left;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (IsThingToReach(code)) left.push_back({i % kColumns, i / kColumns, code});
  }
  // The record as it stands, then with the blocks opened (when it holds any).
  std::string broken;
  const bool any = Opened(record, opened, &broken);
  for (const std::string* version : {&record, static_cast<const std::string*>(&broken)}) {
    if (left.empty() || (version == &broken && !any)) break;
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(version->data()), character);
    stage_route::MoveGraph graph(map);
    ForEachWayIn(*version, needs, graph, [&](const stage_route::Routes& routes) {
      if (left.empty()) return;
      std::vector<bool> reached(left.size(), false);
      uint64_t shot = 0;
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
          items.push_back({u.column, u.row});
          itemIndex.push_back(i);
        }
      }
      const std::vector<bool> passed = routes.PassesOver(items);
      for (size_t k = 0; k < items.size(); ++k) reached[itemIndex[k]] = passed[k];
      std::vector<Unreached> still;
      for (size_t i = 0; i < left.size(); ++i) {
        if (!reached[i]) still.push_back(left[i]);
      }
      left = std::move(still);
    });
  }
  return left;
}

std::vector<int> BlocksOpenedOnArrival(const StageInfo& stage) {
  std::vector<std::pair<int, int>> weapons;  // (weapon, rounds)
  switch (stage.family) {
    case StageFamily::kFirstStory: weapons = {{0, 8}, {2, 8}}; break;
    case StageFamily::kSecondStory: weapons = {{1, 4}, {2, 12}, {8, 8}}; break;
    case StageFamily::kThirdStory:
      for (const loadout::MissionLoadout& l : loadout::kMissionLoadouts) {
        if (l.mission != stage.index + 1) continue;
        for (const auto& w : l.weapons) weapons.push_back({w[0], w[1]});
      }
      break;
    case StageFamily::kVr:
      for (const auto& w : loadout::VrLoadoutOf(stage.area + 1, stage.index).weapons) weapons.push_back({w[0], w[1]});
      break;
  }
  // What each weapon's rounds break, as the game's rounds meet the blocks: 82 breaks for any
  // round but the barrier's and the wire; 89 for rounds 2 and 3, the laser, the ring and the
  // blaze; 90 for rounds 3 and the laser; 92 for rounds 3 and the blaze.
  std::vector<int> opened;
  const auto open = [&opened](int code) {
    if (std::find(opened.begin(), opened.end(), code) == opened.end()) opened.push_back(code);
  };
  for (const auto& [weapon, rounds] : weapons) {
    if (weapon < 0 || rounds <= 0) continue;
    if (weapon != 7 && weapon != 11) open(82);
    if (weapon == 2 || weapon == 3 || weapon == 8 || weapon == 10 || weapon == 12) open(89);
    if (weapon == 3 || weapon == 8) open(90);
    if (weapon == 3 || weapon == 12) open(92);
  }
  std::sort(opened.begin(), opened.end());
  return opened;
}

std::vector<Unreached> OutOfReach(const StageInfo& stage, const std::string& record) {
  return OutOfReachIn(record, NeedsOf(stage), RouteCharacter(stage.family), BlocksOpenedOnArrival(stage));
}

std::vector<stage_route::Spot> RoadOf(const StageInfo& stage) { return RoadSpotsIn(StageRecord(stage), stage, NeedsOf(stage)); }

std::vector<Arrival> ArrivalsOf(const StageInfo& stage) { return ArrivalsIn(StageRecord(stage), NeedsOf(stage)); }

std::vector<std::vector<std::string>> PlayOrders() {
  std::vector<std::vector<std::string>> orders;
  char path[32];
  for (StageFamily family : {StageFamily::kFirstStory, StageFamily::kSecondStory}) {
    std::vector<std::string> order;
    for (const RoadStage& r : ShortestStoryRoad(family)) {
      std::snprintf(path, sizeof path, family == StageFamily::kFirstStory ? "bin/%d-%d" : "bin/m_%d-%d", r.area + 1,
                    r.subStage + 1);
      order.push_back(path);
    }
    orders.push_back(order);
  }
  std::vector<std::string> third;
  for (int mission = 1; mission <= kThirdStoryMissions; ++mission) {
    std::snprintf(path, sizeof path, "bin/k_1-%d", mission);
    third.push_back(path);
  }
  orders.push_back(third);
  for (int category = 0; category < 4; ++category) {
    std::vector<std::string> order;
    for (int mission = 0; mission < kVrMissions[category]; ++mission) {
      std::snprintf(path, sizeof path, "bin/vr_%d-%d", category + 1, mission + 1);
      order.push_back(path);
    }
    orders.push_back(order);
  }
  return orders;
}

ShapeFamily DrawnShape(const StageInfo& stage) {
  static const std::map<std::string, ShapeFamily> shapes = [] {
    std::map<std::string, ShapeFamily> drawn;
    // Stages whose rooms fill them: a one-screen stage with two doors and the research
    // section's wide electric floor has room for them only in corridors.
    static const std::set<std::string> kCorridorsOnly = {"bin/6-6"};
    std::map<std::string, int> widths;
    for (const StageInfo& s : BuiltInStages()) widths[s.path] = s.screensX;
    // Along a road the stacked corridors take every other stage, a hall or a shaft by turns the
    // rest; a stage one screen wide has no room for a shaft beside its rooms.
    for (const std::vector<std::string>& order : PlayOrders()) {
      int turns = 0;
      std::optional<ShapeFamily> previous;
      for (size_t i = 0; i < order.size(); ++i) {
        const bool nextNeedsCorridors = i + 1 < order.size() && kCorridorsOnly.count(order[i + 1]) != 0;
        ShapeFamily shape = ShapeFamily::kStacked;
        if (kCorridorsOnly.count(order[i]) == 0 && (previous == ShapeFamily::kStacked || nextNeedsCorridors)) {
          shape = turns++ % 2 == 0 ? ShapeFamily::kHall : ShapeFamily::kShaft;
          if (shape == ShapeFamily::kShaft && widths[order[i]] == 1) shape = ShapeFamily::kHall;
          if (shape == previous) shape = shape == ShapeFamily::kHall && widths[order[i]] > 1 ? ShapeFamily::kShaft : ShapeFamily::kHall;
          // Before a hall that cannot be a shaft comes a shaft where there is room for one.
          const bool nextIsHall = i + 2 < order.size() && kCorridorsOnly.count(order[i + 2]) != 0 && widths[order[i + 1]] == 1;
          if (nextIsHall && widths[order[i]] > 1) shape = ShapeFamily::kShaft;
        }
        drawn[order[i]] = shape;
        previous = shape;
      }
    }
    // Off the roads, halls and shafts by turns (a hall where a shaft has no room), and now and
    // then the corridors.
    int offRoad = 0;
    for (const StageInfo& s : BuiltInStages()) {
      if (drawn.count(s.path) != 0) continue;
      const int turn = offRoad++ % 6;
      const ShapeFamily shape = turn == 5 ? ShapeFamily::kStacked : turn % 2 == 0 ? ShapeFamily::kHall : ShapeFamily::kShaft;
      drawn[s.path] = shape == ShapeFamily::kShaft && s.screensX == 1 ? ShapeFamily::kHall : shape;
    }
    return drawn;
  }();
  const auto it = shapes.find(stage.path);
  return it == shapes.end() ? ShapeFamily::kStacked : it->second;
}

std::vector<stage_route::Road> RoadsThrough(const StageInfo& stage) {
  return RoadsIn(StageRecord(stage), NeedsOf(stage), stage.hasGoal);
}

std::vector<RoadNeeds> MechanismsOnRoads(const StageInfo& stage) {
  const std::string record = StageRecord(stage);
  const std::vector<stage_route::Road> roads = RoadsIn(record, NeedsOf(stage), stage.hasGoal);
  stage_route::Abilities every;
  every.sink = every.terminal = true;
  const std::vector<uint32_t> needed = stage_route::MechanismsNeeded(record, RouteCharacter(stage.family), every, roads);
  std::vector<RoadNeeds> out;
  for (size_t i = 0; i < roads.size(); ++i) out.push_back({roads[i], needed[i]});
  return out;
}

namespace {

// The scene number at a slot of the scene table, 0 where no entry names it.
int CinemaByte(int area, int subStage, int byte) {
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && e.area == area && e.subStage == subStage && e.byte == byte) return e.number;
  }
  return 0;
}

// The story's people stand where a scene of the stage meets them, and only where the game
// shows them until that very scene has been seen: beside the scene's trigger.
std::vector<StoryPeopleAt> PeopleOf(const StageInfo& stage) {
  std::vector<StoryPeopleAt> people;
  if (stage.family != StageFamily::kFirstStory && stage.family != StageFamily::kSecondStory) return people;
  const int character = RouteCharacter(stage.family);
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (!e.scene || (e.characters & CharacterOf(stage.family)) == 0 || e.area != stage.area || e.subStage != stage.index) continue;
    for (const story_people::SceneMeeting& m : story_people::kSceneMeetings) {
      if (m.scene != e.number) continue;
      for (const story_people::StoryPerson& p : story_people::kStoryPeople) {
        const bool shownHere = !p.onlyThere || (p.area == stage.area && p.subStage == stage.index);
        if (p.character != character || p.firstKind != m.firstKind || p.lastKind != m.lastKind || !shownHere) continue;
        if (CinemaByte(p.area, p.subStage, p.which) != e.number) continue;
        people.push_back({17 + e.byte, m.firstKind, m.lastKind});
        break;
      }
    }
  }
  return people;
}

int StageNumber(const StageInfo& stage) {
  const std::vector<StageInfo>& stages = BuiltInStages();
  for (size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].path == stage.path) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace

namespace {

struct MadeStage {
  std::string record;
  std::vector<std::string> rooms;
  std::vector<PlacedRoom> places;
};

MadeStage MakeStage(const StageInfo& stage);

// Each stage is laid out and proven playable once; the builder and the checks ask again.
const MadeStage& Made(const StageInfo& stage) {
  static std::mutex mutex;
  static std::map<std::string, MadeStage> made;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = made.find(stage.path);
    if (it != made.end()) return it->second;
  }
  MadeStage fresh = MakeStage(stage);
  const std::lock_guard<std::mutex> lock(mutex);
  return made.emplace(stage.path, std::move(fresh)).first->second;
}

}  // namespace

std::string StageRecord(const StageInfo& stage) { return Made(stage).record; }

std::vector<std::string> StageRooms(const StageInfo& stage) { return Made(stage).rooms; }

std::vector<PlacedRoom> StageRoomPlaces(const StageInfo& stage) { return Made(stage).places; }

namespace {

MadeStage MakeStage(const StageInfo& stage) {
  uint32_t seed = 2166136261u;
  for (unsigned char c : stage.path) seed = (seed ^ c) * 16777619u;
  const StageNeeds needs = NeedsOf(stage);
  const int targets = TargetsOf(stage);
  const int number = StageNumber(stage);
  Palette palette;
  std::vector<StageDoor> doors;
  int startCode = 95;
  bool stealth = false;
  switch (stage.family) {
    case StageFamily::kFirstStory:
    case StageFamily::kSecondStory: {
      const bool first = stage.family == StageFamily::kFirstStory;
      palette = AreaPalette(stage.area, stage.index, first ? 0 : 1);
      doors = DoorsOf(stage.area, stage.index);
      startCode = first ? 95 : 96;
      // The heavily guarded passage of the research section is a stealth stage.
      stealth = stage.area == 5 && stage.index == 2;
      break;
    }
    case StageFamily::kThirdStory:
      // The third character's missions cross the areas with rooms of the next area mixed in.
      palette = AreaPalette(stage.area, stage.index % 3, 2);
      palette.themes |= AreaPalette(std::min(stage.area + 1, 7), 0, 2).themes;
      palette.density += stage.index;
      startCode = 97;
      break;
    case StageFamily::kVr:
      palette = VrPalette(stage.area, stage.index);
      stealth = stage.area == 0;
      break;
  }
  const int character = RouteCharacter(stage.family);
  MadeStage made;
  // A stage drawn as a hall that finds no layout is tried as a shaft, and the other way round;
  // the stacked corridors hold whatever a stage needs.
  const ShapeFamily wish = DrawnShape(stage);
  std::vector<ShapeFamily> tries = {wish};
  if (wish == ShapeFamily::kHall) tries.push_back(ShapeFamily::kShaft);
  if (wish == ShapeFamily::kShaft) tries.push_back(ShapeFamily::kHall);
  if (wish != ShapeFamily::kStacked) tries.push_back(ShapeFamily::kStacked);
  for (size_t i = 0;; ++i) {
    Generator generator(stage, seed);
    generator.SetLook(stage.area % 5, number % 9, palette.armed, needs.waitingGoal ? tile::kWaitingGoal : tile::kGoal, character);
    generator.SetPeople(PeopleOf(stage));
    generator.SetShape(tries[i]);
    try {
      made.record = generator.Build(palette, doors, startCode, targets, stealth, needs, number);
      made.rooms = generator.piecesUsed;
      made.places = generator.placedRooms;
      return made;
    } catch (const std::logic_error&) {
      if (i + 1 == tries.size()) throw;
    }
  }
}

}  // namespace

bool MachineReachesStandingPlayer(const std::string& record, int column, int row) {
  if (record.size() < static_cast<size_t>(kStageRecordBytes)) return false;
  const int code = static_cast<uint8_t>(record[static_cast<size_t>(row * kColumns + column)]);
  if (code < tile::kEnemyFirst || code >= tile::kEnemyFirst + stage_record::kEnemyRecordCount) return false;
  const uint8_t* e = reinterpret_cast<const uint8_t*>(record.data()) + stage_record::kEnemyRecords + 10 * (code - tile::kEnemyFirst);
  const int kind = e[0], facing = e[3], param1 = e[4], param2 = e[5];
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  const int widthPx = map.WidthPixels(), heightPx = map.HeightPixels();
  // Cells a player can stand in: the body free, a floor under the feet.
  auto standsAt = [&](int c, int r) {
    if (c < 1 || r < 1 || c >= widthPx / kCellSize - 1 || r >= heightPx / kCellSize - 1) return false;
    return !map.SolidOverlaps(c * kCellSize + 5, (r - 1) * kCellSize + 2, c * kCellSize + 35, (r + 1) * kCellSize) &&
           map.SolidOverlaps(c * kCellSize + 10, (r + 1) * kCellSize, c * kCellSize + 30, (r + 1) * kCellSize + 4);
  };
  // The beam marched as the beam test marches it: 10-pixel steps, stopped by solid blocks,
  // 600 pixels at most; does it cross a standing player's box?
  auto beam = [&](double sx, double sy, double degrees) {
    const double a = degrees * 3.141592 / 180.0;
    for (int step = 1; step <= 60; ++step) {
      const double px = sx + std::cos(a) * 10.0 * step, py = sy + std::sin(a) * 10.0 * step;
      if (px < 0 || py < 0 || px >= widthPx || py >= heightPx) return false;
      const int ix = static_cast<int>(px), iy = static_cast<int>(py);
      if (map.SolidOverlaps(ix - 5, iy - 5, ix + 5, iy + 5)) return false;
      const int c = ix / kCellSize;
      if (ix - c * kCellSize < 10 || ix - c * kCellSize > 30) continue;
      for (int r = (iy + 15) / kCellSize - 1; r <= (iy + 61) / kCellSize - 1; ++r) {
        const int y = (r + 1) * kCellSize - 38;
        if (iy >= y - 23 && iy <= y + 23 && standsAt(c, r)) return true;
      }
    }
    return false;
  };
  // A moving machine needs its whole path clear of blocks.
  auto clear = [&](int x, int y) { return !map.SolidOverlaps(x - 20, y - 10, x + 20, y + 20); };
  const int x = column * kCellSize + 20, y = row * kCellSize + 20;
  switch (kind) {
    case 3: case 5: return beam(x, y, param1);
    case 14: return beam(x, y - 15, param1);
    case 4: case 6:
      for (int angle = 30; angle <= 150; angle += 5) {
        if (beam(x, y, angle)) return true;
      }
      return false;
    case 7: case 9: {
      const int direction = facing == 1 ? -1 : 1;
      bool seen = false;
      for (int d = 0; d <= param1; d += 10) {
        if (!clear(x + direction * d, y)) return false;
        seen = seen || beam(x + direction * d, y - 20, 30) || beam(x + direction * d, y - 20, 150);
      }
      return seen;
    }
    case 8: case 10: {
      const int direction = param2 == 1 ? -1 : 1;
      bool seen = false;
      for (int d = 0; d <= param1; d += 10) {
        if (!clear(x, y + direction * d)) return false;
        seen = seen || beam(x, y + direction * d - 20, facing == 1 ? 150 : 30);
      }
      return seen;
    }
    case 11: return beam(x - 47, y - 3, 180) || beam(x + 47, y - 3, 0);
    default: return false;
  }
}

}  // namespace dataset
