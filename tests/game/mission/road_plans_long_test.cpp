// Every stored plan of the searching player (search_player.h), replayed with every enemy and
// machine in place in the held-out draws (held_out.h), which no search played: each finishes
// at least 9 of them, and as many as the plans' table of shares says (the set's share is
// checked from the table, held_out_test.cpp). The VR missions' plans are replayed as stored as
// well; the story roads' are, by the campaign runs (campaign_long_test.cpp), from the state
// each road arrives with. A way without a plan, or with one found on another version of its
// stage, fails.
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "tests/game/mission/held_out.h"
#include "tests/game/mission/search_player.h"

namespace {

using mission_test::StageWay;

class StoredPlanTest : public ::testing::TestWithParam<StageWay> {};

TEST_P(StoredPlanTest, FinishesHeldOutDraws) {
  const StageWay& way = GetParam();
  std::string why;
  const std::optional<mission_test::StoredPlan> stored = mission_test::CurrentPlan(way, &why);
  ASSERT_TRUE(stored) << why;
  if (way.stage.family == dataset::StageFamily::kVr) {
    mission_test::MissionHarness h;
    ASSERT_TRUE(mission_test::LoadWay(h, way));
    EXPECT_EQ(mission_test::PlayPlan(h, way, stored->plan, &why), mission_test::PlayWatch::kFinished) << way.Name() << ": " << why;
  }
  const mission_test::HeldOutShare share = mission_test::ReplayHeldOut(way, stored->plan);
  std::string failures;
  for (const std::string& f : share.failures) failures += "\n  " + f;
  EXPECT_TRUE(share.Holds()) << way.Name() << ": " << share.finished << " of " << mission_test::kHeldOutDraws
                             << " held-out draws finish; search again with `" << mission_test::SearchCommand(way) << "`"
                             << failures;
  const std::map<std::string, int> table = mission_test::ReadHeldOutShares();
  const auto row = table.find(way.FileName());
  EXPECT_TRUE(row != table.end() && row->second == share.finished)
      << way.Name() << ": the table of shares says " << (row == table.end() ? "nothing" : std::to_string(row->second))
      << ", the replay finishes " << share.finished << "; measure it again with `" << mission_test::ShareCommand(way) << "`";
}

std::string WayName(const ::testing::TestParamInfo<StageWay>& info) {
  std::string name = info.param.FileName();
  name = name.substr(0, name.size() - 5);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Ways, StoredPlanTest, ::testing::ValuesIn(mission_test::RoadAndVrWays()), WayName);

}  // namespace
