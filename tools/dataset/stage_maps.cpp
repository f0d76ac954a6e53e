// Each built-in stage made once: its palette, doors and needs handed to the generator
// (stage_generator.h), tried in the shape drawn for it and then in the others, and the
// record kept for the builder and the checks to ask again.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/dataset/stage_generator.h"
#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace stage_maps {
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

// What a stage is built with besides its needs: the palette, the doors, the start's code and
// whether it is a stealth stage.
struct StageKit {
  Palette palette;
  std::vector<StageDoor> doors;
  int startCode = 95;
  bool stealth = false;
};

StageKit KitOf(const StageInfo& stage) {
  StageKit kit;
  switch (stage.family) {
    case StageFamily::kFirstStory:
    case StageFamily::kSecondStory: {
      const bool first = stage.family == StageFamily::kFirstStory;
      kit.palette = AreaPalette(stage.area, stage.index, first ? 0 : 1);
      kit.doors = DoorsOf(stage.area, stage.index);
      kit.startCode = first ? 95 : 96;
      // The heavily guarded passage of the research section is a stealth stage.
      kit.stealth = stage.area == 5 && stage.index == 2;
      break;
    }
    case StageFamily::kThirdStory:
      // The third character's missions cross the areas with rooms of the next area mixed in.
      kit.palette = AreaPalette(stage.area, stage.index % 3, 2);
      kit.palette.themes |= AreaPalette(std::min(stage.area + 1, 7), 0, 2).themes;
      kit.palette.density += stage.index;
      kit.startCode = 97;
      break;
    case StageFamily::kVr:
      kit.palette = VrPalette(stage.area, stage.index);
      kit.stealth = stage.area == 0;
      break;
  }
  return kit;
}

// The shapes a stage is tried in: a stage drawn as a hall that finds no layout is tried as a
// shaft, and the other way round; the stacked corridors hold whatever a stage needs.
std::vector<ShapeFamily> ShapesToTry(const StageInfo& stage) {
  const ShapeFamily wish = DrawnShape(stage);
  std::vector<ShapeFamily> tries = {wish};
  if (wish == ShapeFamily::kHall) tries.push_back(ShapeFamily::kShaft);
  if (wish == ShapeFamily::kShaft) tries.push_back(ShapeFamily::kHall);
  if (wish != ShapeFamily::kStacked) tries.push_back(ShapeFamily::kStacked);
  return tries;
}

MadeStage MakeStage(const StageInfo& stage) {
  uint32_t seed = 2166136261u;
  for (unsigned char c : stage.path) seed = (seed ^ c) * 16777619u;
  const StageNeeds needs = NeedsOf(stage);
  const int targets = TargetsOf(stage);
  const int number = StageNumber(stage);
  const StageKit kit = KitOf(stage);
  const int character = RouteCharacter(stage.family);
  MadeStage made;
  const std::vector<ShapeFamily> tries = ShapesToTry(stage);
  for (size_t i = 0;; ++i) {
    Generator generator(stage, seed);
    generator.SetLook(stage.area % 5, number % 9, kit.palette.armed, needs.waitingGoal ? tile::kWaitingGoal : tile::kGoal,
                      character);
    generator.SetPeople(PeopleOf(stage));
    generator.SetShape(tries[i]);
    try {
      made.record = generator.Build(kit.palette, kit.doors, kit.startCode, targets, kit.stealth, needs, number);
      made.rooms = generator.piecesUsed;
      made.places = generator.placedRooms;
      return made;
    } catch (const std::logic_error&) {
      if (i + 1 == tries.size()) throw;
    }
  }
}

}  // namespace

}  // namespace stage_maps

std::string StageRecord(const StageInfo& stage) { return stage_maps::Made(stage).record; }

std::vector<std::string> StageRooms(const StageInfo& stage) { return stage_maps::Made(stage).rooms; }

std::vector<PlacedRoom> StageRoomPlaces(const StageInfo& stage) { return stage_maps::Made(stage).places; }

}  // namespace dataset
