// The stored plans of the searching player (search_player.h) for the VR missions: each still
// belongs to the data set's stage (the hash of its record) and, replayed with every enemy and
// machine in place, finishes the stage unseen and unhurt. A way without a stored plan is a
// stage the player could not finish (see the search's fault lines); it is reported as skipped.
// The plans of the stages on the characters' roads are played, under the same checks, by the
// campaign runs (campaign_long_test.cpp), from the state each road arrives with; there a
// missing plan fails the run.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/mission/search_player.h"

namespace {

using mission_test::StageWay;

class RoadPlanTest : public ::testing::TestWithParam<StageWay> {};

TEST_P(RoadPlanTest, FinishesWithTheEnemies) {
  const StageWay& way = GetParam();
  const auto stored = mission_test::ReadStoredPlan(way);
  if (!stored) GTEST_SKIP() << way.Name() << ": no stored plan";
  ASSERT_EQ(stored->hash, mission_test::StageHash(way.stage))
      << way.Name() << ": the stage changed since its plan was found; run `make plans`";
  mission_test::MissionHarness h;
  ASSERT_TRUE(mission_test::LoadWay(h, way));
  std::string why;
  EXPECT_EQ(mission_test::PlayPlan(h, way, stored->plan, &why), mission_test::PlayWatch::kFinished) << way.Name() << ": " << why;
}

std::string WayName(const ::testing::TestParamInfo<StageWay>& info) {
  std::string name = info.param.FileName();
  name = name.substr(0, name.size() - 5);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<StageWay> VrWays() {
  std::vector<StageWay> ways;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    if (w.stage.family == dataset::StageFamily::kVr) ways.push_back(w);
  }
  return ways;
}

INSTANTIATE_TEST_SUITE_P(Vr, RoadPlanTest, ::testing::ValuesIn(VrWays()), WayName);

}  // namespace
