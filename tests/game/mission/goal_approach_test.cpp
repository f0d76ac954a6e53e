// Every step onto the last mission's goal, from every way a player reaches it (goal_approach.h):
// the stage a new player met; the long program plays every goal of the data set.
#include <gtest/gtest.h>

#include "tests/game/mission/goal_approach.h"

namespace {

TEST(GoalApproach, EveryRestOnTheLastMissionsLitGoalEndsTheStage) {
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (stage.path == "bin/k_1-24") mission_test::StepOntoEveryGoal(stage);
  }
}

}  // namespace
