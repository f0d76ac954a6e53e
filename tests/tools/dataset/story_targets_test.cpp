// Every target the first two stories count stands where a player breaks it and has it counted.
// The briefing adds a stage's best count up once the stage is left by a door, so the ending's
// own stage, which every road leaves by its ending scene, holds none; the stages that hold
// them are ones the story's player comes to along the briefing map, and lead on from there.
// Their sum is the total the result screens print and the stealth camouflage asks for. (That
// each target is broken from a place the player gets to is the reach check's; that no such
// place strands the player, the stuck check's.)
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/story_scripts.h"

namespace {

using Stage = std::pair<int, int>;  // area, sub-stage

// The stages a story's player comes to from its first one, door by door along the map.
std::set<Stage> StagesComeTo(Stage first) {
  std::set<Stage> seen{first};
  std::vector<Stage> queue{first};
  for (size_t i = 0; i < queue.size(); ++i) {
    for (const dataset::StageDoor& d : dataset::DoorsOf(queue[i].first, queue[i].second)) {
      for (const dataset::RouteBranch& b : dataset::BranchesOf(d.nodeArea, d.nodeIndex)) {
        if (seen.insert({b.area, b.subStage}).second) queue.push_back({b.area, b.subStage});
      }
    }
  }
  return seen;
}

// The stages whose ending scene (15 or 16) the character's story ends in.
std::set<Stage> EndingStages(int character) {
  std::set<Stage> endings;
  for (const dataset::StoryTableEntry& e : dataset::StoryTableEntries()) {
    if (e.scene && (e.number == 15 || e.number == 16) && (e.characters & character) != 0) endings.insert({e.area, e.subStage});
  }
  return endings;
}

TEST(StoryTargetsTest, EveryTargetAStoryCountsStandsInAStageLeftByADoor) {
  struct Story {
    dataset::StageFamily family;
    int character;
    Stage first;  // the first character glides onto 1-1, the second drops into 3-5
    int total;
  };
  const Story stories[] = {
      {dataset::StageFamily::kFirstStory, dataset::kStoryFirstCharacter, {0, 0}, 152},
      {dataset::StageFamily::kSecondStory, dataset::kStorySecondCharacter, {2, 4}, 80},
  };
  for (const Story& story : stories) {
    const std::set<Stage> endings = EndingStages(story.character);
    const std::set<Stage> comeTo = StagesComeTo(story.first);
    ASSERT_FALSE(endings.empty());
    int sum = 0;
    std::ostringstream failures;
    for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
      if (stage.family != story.family) continue;
      const std::string record = dataset::StageRecord(stage);
      const int targets = stage_route::StageMap(reinterpret_cast<const uint8_t*>(record.data())).TargetCount();
      sum += targets;
      if (targets == 0) continue;
      const Stage at{stage.area, stage.index};
      if (endings.count(at) != 0) failures << stage.path << ": " << targets << " targets in the ending's stage\n";
      if (dataset::DoorsOf(stage.area, stage.index).empty()) failures << stage.path << ": " << targets << " targets, no door out\n";
      if (comeTo.count(at) == 0) failures << stage.path << ": " << targets << " targets, the story never comes to it\n";
    }
    EXPECT_EQ(sum, story.total) << "character " << story.character;
    EXPECT_TRUE(failures.str().empty()) << failures.str();
  }
}

}  // namespace
