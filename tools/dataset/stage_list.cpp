// The built-in stages: every story stage, third-story mission and VR mission, with its size,
// the character that plays it, the order a player meets them in and the shape each is drawn
// in.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/dataset/stage_maps_internal.h"
#include "tools/dataset/story_scripts.h"

namespace dataset {
namespace {

constexpr int kThirdStoryMissions = 24;
constexpr int kVrMissions[4] = {10, 10, 5, 5};

// Stage sizes in screens, cycled through so that every size occurs in every family.
constexpr std::array<std::array<int, 2>, 9> kSizes = {
    {{2, 1}, {1, 1}, {3, 1}, {2, 2}, {1, 2}, {3, 2}, {2, 3}, {1, 3}, {3, 3}}};

// The third story's missions by area, as its backgrounds go.
int ThirdStoryArea(int mission) {
  static const int kAreas[kThirdStoryMissions] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                                  4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
  return kAreas[std::clamp(mission - 1, 0, kThirdStoryMissions - 1)];
}

// The two stories' stages, area by area: their sizes cycled through, their doors from the route
// table.
void AddStoryStages(std::vector<StageInfo>* list) {
  char path[32];
  for (int family = 0; family < 2; ++family) {
    for (int area = 0; area < stage_maps::kAreaCount; ++area) {
      for (int stage = 0; stage < kStagesPerArea[area]; ++stage) {
        std::snprintf(path, sizeof path, family == 0 ? "bin/%d-%d" : "bin/m_%d-%d", area + 1, stage + 1);
        StageInfo s;
        s.path = path;
        s.family = family == 0 ? StageFamily::kFirstStory : StageFamily::kSecondStory;
        s.area = area;
        s.index = stage;
        const auto& size = kSizes[(stage_maps::GlobalIndex(area, stage) * 4 + family * 5) % kSizes.size()];
        s.screensX = size[0];
        // The endings fly the player off the stage's roof: a one-screen-high stage keeps
        // every road under it.
        s.screensY = stage_maps::HostsEnding(s.family, area, stage) ? 1 : size[1];
        s.hasGoal = DoorsOf(area, stage).empty();
        list->push_back(s);
      }
    }
  }
}

void AddThirdStoryMissions(std::vector<StageInfo>* list) {
  char path[32];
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
    list->push_back(s);
  }
}

void AddVrMissions(std::vector<StageInfo>* list) {
  char path[32];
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
      list->push_back(s);
    }
  }
}

}  // namespace

namespace stage_maps {

bool HostsEnding(StageFamily family, int area, int stage) {
  if (family != StageFamily::kFirstStory && family != StageFamily::kSecondStory) return false;
  const int character = family == StageFamily::kFirstStory ? kStoryFirstCharacter : kStorySecondCharacter;
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && (e.number == 15 || e.number == 16) && (e.characters & character) != 0 && e.area == area &&
        e.subStage == stage) {
      return true;
    }
  }
  return false;
}

int GlobalIndex(int area, int stage) {
  int index = stage;
  for (int a = 0; a < area; ++a) index += kStagesPerArea[a];
  return index;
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

int StageNumber(const StageInfo& stage) {
  const std::vector<StageInfo>& stages = BuiltInStages();
  for (size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].path == stage.path) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace stage_maps

const std::vector<StageInfo>& BuiltInStages() {
  static const std::vector<StageInfo> stages = [] {
    std::vector<StageInfo> list;
    AddStoryStages(&list);
    AddThirdStoryMissions(&list);
    AddVrMissions(&list);
    return list;
  }();
  return stages;
}

int RouteCharacterOf(StageFamily family) { return stage_maps::RouteCharacter(family); }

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

}  // namespace dataset
