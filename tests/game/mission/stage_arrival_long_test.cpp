// Standing still for three seconds at every way into every built-in stage (the start, each
// landing, each door), with every enemy of the stage in place: nobody sees, catches or hits
// the player.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/mission/stage_arrival.h"
#include "tools/dataset/stage_maps.h"

namespace mission_test {
namespace {

class StageArrivalLongTest : public ::testing::TestWithParam<dataset::StageFamily> {};

TEST_P(StageArrivalLongTest, EveryWayInIsSafeToStandAt) {
  int arrivals = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (stage.family != GetParam()) continue;
    for (const dataset::Arrival& a : dataset::ArrivalsOf(stage)) {
      StandStillAtArrival(stage, a);
      ++arrivals;
    }
  }
  // A family that lost its stages, or its stages their ways in, would pass with nothing checked.
  EXPECT_GT(arrivals, 0);
}

std::string FamilyName(const ::testing::TestParamInfo<dataset::StageFamily>& info) {
  static const char* kNames[] = {"FirstStory", "SecondStory", "ThirdStory", "Vr"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Families, StageArrivalLongTest,
                         ::testing::Values(dataset::StageFamily::kFirstStory, dataset::StageFamily::kSecondStory,
                                           dataset::StageFamily::kThirdStory, dataset::StageFamily::kVr),
                         FamilyName);

}  // namespace
}  // namespace mission_test
