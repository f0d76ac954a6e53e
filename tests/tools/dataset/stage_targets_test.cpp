// A goal that waits for its targets opens only for a player who breaks every one of them, and
// only some rounds break a target: those the mission hands out and those lying where the
// player can walk from the start must be enough.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/mission/loadouts.h"
#include "game/shell/data/stage_format.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace {

// The rounds that break a target in the loadout the mission starts with.
int LoadoutRounds(const dataset::StageInfo& stage) {
  int rounds = 0;
  const auto add = [&rounds](int weapon, int count) {
    if (weapon >= 0 && loadout::BreaksTargets(weapon)) rounds += count;
  };
  if (stage.family == dataset::StageFamily::kThirdStory) {
    for (const loadout::MissionLoadout& l : loadout::kMissionLoadouts) {
      if (l.mission != stage.index + 1) continue;
      for (const auto& w : l.weapons) add(w[0], w[1]);
    }
  } else if (stage.family == dataset::StageFamily::kVr) {
    for (const auto& w : loadout::VrLoadoutOf(stage.area + 1, stage.index).weapons) add(w[0], w[1]);
  }
  return rounds;
}

TEST(StageTargetsTest, EveryWaitingGoalHasTheRoundsItsTargetsNeedWithinReach) {
  int stages = 0;
  std::ostringstream failures;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (!dataset::NeedsOf(stage).waitingGoal) continue;
    ++stages;
    const std::string record = dataset::StageRecord(stage);
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    const std::optional<stage_route::Spot> start = stage_route::StartSpot(map);
    ASSERT_TRUE(start) << stage.path;
    stage_route::MoveGraph graph(map);
    const stage_route::Routes routes(graph, *start);
    int lying = 0;
    for (int row = 0; row < stage_record::kRows; ++row) {
      for (int column = 0; column < stage_record::kColumns; ++column) {
        const int code = static_cast<uint8_t>(record[static_cast<size_t>(row * stage_record::kColumns + column)]);
        if (code < tile::kRoundsFirst || code > tile::kRoundsLast) continue;
        const int weapon = code - tile::kRoundsFirst;
        if (loadout::BreaksTargets(weapon) && routes.Visits({column, row})) lying += loadout::kPickupRounds[weapon];
      }
    }
    const int given = LoadoutRounds(stage);
    EXPECT_GT(map.TargetCount(), 0) << stage.path;
    if (given + lying < map.TargetCount()) {
      failures << stage.path << ": " << map.TargetCount() << " targets, " << given << " rounds handed out, " << lying
               << " lying within reach\n";
    }
  }
  EXPECT_TRUE(failures.str().empty()) << failures.str();
  // The third story's four target missions and the ten of the VR target practice.
  EXPECT_EQ(stages, 14);
}

}  // namespace
