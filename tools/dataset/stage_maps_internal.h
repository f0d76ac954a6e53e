// What the stage maps' files share among themselves: the record's measures, the palettes a
// stage is built from, the door plan of the briefing map and the roads through a record.
// Only the tools/dataset/stage_*.cpp files that make the stage maps include it; everyone else
// uses stage_maps.h. Where each part lives:
//   stage_maps.cpp               each stage made once: StageRecord, StageRooms
//   stage_palettes.cpp           the palettes of the areas and the VR training, rewards, targets
//   stage_doors.cpp              the briefing map's route nodes, the stages' doors, "bin/Door.tbl"
//   stage_list.cpp               the built-in stages, their play orders and drawn shapes
//   stage_story_roads.cpp        the stories' roads to their endings and what each stage needs
//   stage_record_roads.cpp       the ways in and the roads through a record
//   stage_reach.cpp              what a player gets to, and the machines that find a player
//   stage_hud_view.cpp           what the HUD hides of a stage's first screen
//   stage_generator*.cpp         the generator (stage_generator.h), one layout step a file
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/briefing_tables.h"
#include "game/data/enemy_kinds.h"
#include "game/data/stage_format.h"
#include "tools/dataset/room_designs.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_roads.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"

namespace dataset::stage_maps {

constexpr int kAreaCount = kMapAreas;
constexpr int kDoorBytesPerNode = 5;

// The record's cells, as the route checks measure them.
using stage_route::kCellSize;
using stage_route::kColumns;
using stage_route::kRows;
constexpr int kScreenColumns = 20;
constexpr int kScreenRows = 15;

// The spots and states a stage's route check may work out: a layout whose keys and shutters
// make more is tried again, so that every check of the stages stays quick.
constexpr size_t kMaxRouteSpots = 4000;

// ---- The door plan (stage_doors.cpp) ----

// Door codes: per stage, the code of the door to each node; per node, the table bytes.
struct DoorPlan {
  std::map<std::pair<int, int>, std::vector<StageDoor>> stageDoors;  // (area, stage)
  std::vector<std::vector<std::array<int, kDoorBytesPerNode>>> table;  // [area][node][byte]
};
const DoorPlan& Plan();

// ---- The stage list (stage_list.cpp) ----

// Whether the ending scene (15 or 16) of a story family's character starts in the stage: every
// road through it ends there, and it is never left by a door.
bool HostsEnding(StageFamily family, int area, int stage);
// A story stage's index counted over the areas in order (area 0's stages first).
int GlobalIndex(int area, int stage);
// The character the route checks play a family's stages with (StageMap's `character`).
int RouteCharacter(StageFamily family);
// The story table's character bit of a family's stages (0: the VR training).
int CharacterOf(StageFamily family);
// The stage's place in BuiltInStages().
int StageNumber(const StageInfo& stage);

// ---- The palettes (stage_palettes.cpp) ----


// What a stage is built from: the rooms it draws, who guards it and what lies about.
struct Palette {
  int atmosphere = 0;
  bool lightsOn = true;
  int reinforcement = 0;
  unsigned themes = kThemeAll;
  // The enemies drawn from, by kind (enemy_kind):
  std::vector<int> floorEnemies;    // on the floors of rooms and corridors
  std::vector<int> ceilingMachines; // under the ceilings
  std::vector<int> floorMachines;   // standing on the floors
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
  // across, without the blocks that stand a cell apart from a higher one, nor low blocks in
  // pairs, whose tops a landing beside them ends on in some timings.
  std::vector<const char*> plainLeftOut;
};

bool PlainRoom(const std::string& name);
Palette AreaPalette(int area, int stage, int variant);
Palette VrPalette(int category, int mission);
const std::vector<int>& Rewards();
int TargetsOf(const StageInfo& stage);

// ---- The story's people (stage_story_roads.cpp) ----

// Story people of a stage: the objects firstKind..lastKind, standing beside the trigger
// (tile 17 or 18) of the scene that meets them.
struct StoryPeopleAt {
  int trigger = 0;
  int firstKind = 0, lastKind = 0;
};
std::vector<StoryPeopleAt> PeopleOf(const StageInfo& stage);

// ---- The roads through a record (stage_record_roads.cpp) ----

std::optional<stage_route::Spot> RoadEntry(const stage_route::StageMap& map, const StageNeeds& needs);
uint32_t RoadMechanics(const std::string& record, const StageNeeds& needs, int character);
std::vector<stage_route::Road> RoadsIn(const std::string& record, const StageNeeds& needs, bool hasGoal);
std::vector<stage_route::Spot> RoadSpotsIn(std::string record, const StageInfo& stage, const StageNeeds& needs,
                                          bool onFoot = false);
// The spots the moves of `plan` pass, appended to `spots`, whose last one is where the plan
// starts (RoadSpotsIn's `onFoot`).
void AppendRoadSpots(const std::vector<stage_route::Move>& plan, bool onFoot, std::vector<stage_route::Spot>* spots);

// ---- Reach (stage_reach.cpp) ----

// The record with the blocks of `opened` gone; false when it holds none.
bool Opened(const std::string& record, const std::vector<int>& opened, std::string* broken);
// The cells a player stands at on the routes from the ways into a record ([row * kColumns +
// column]).
std::vector<bool> StandsReached(const std::string& record, const StageNeeds& needs, int character);

// The stands of each target (stage_route::TargetStands) that a player gets to from the ways
// into the record, with the blocks of `opened` broken.
std::vector<std::vector<stage_route::TargetStand>> TargetStandsIn(const std::string& record, const StageNeeds& needs,
                                                                  int character, const std::vector<int>& opened);

}  // namespace dataset::stage_maps
