// Every goal of the data set, approached every way a player reaches it, and every step from
// there onto it (goal_approach.h).
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/game/mission/goal_approach.h"

namespace {

std::vector<dataset::StageInfo> StagesWithAGoal() {
  std::vector<dataset::StageInfo> stages;
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.hasGoal) stages.push_back(s);
  }
  return stages;
}

std::string StageName(const ::testing::TestParamInfo<dataset::StageInfo>& info) {
  std::string name = info.param.path.substr(4);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class GoalApproachLongTest : public ::testing::TestWithParam<dataset::StageInfo> {};

TEST_P(GoalApproachLongTest, EveryRestOnTheLitGoalEndsTheStage) { mission_test::StepOntoEveryGoal(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Goals, GoalApproachLongTest, ::testing::ValuesIn(StagesWithAGoal()), StageName);

}  // namespace
