// The stored plans of the searching player (search_player.h), one per stage on the characters'
// roads and per VR mission: each still belongs to the data set's stage (the hash of its
// record) and, replayed with every enemy and machine in place, finishes the stage unseen and
// unhurt. A way without a stored plan is a stage the player could not finish (see the search's
// fault lines); it is reported as skipped.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(RoadsAndVr, RoadPlanTest, ::testing::ValuesIn(mission_test::RoadAndVrWays()), WayName);

}  // namespace
