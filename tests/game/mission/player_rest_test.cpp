// With no key held the player comes to rest within a few frames wherever it stands
// (player_rest.h): every place of the last mission, the stage a new player met; the long
// program plays a place of every kind over the whole data set.
#include <gtest/gtest.h>

#include "tests/game/mission/player_rest.h"

namespace {

TEST(PlayerRest, AnIdlePlayerComesToRestEverywhereInTheLastMission) {
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (stage.path == "bin/k_1-24") mission_test::RestEverywhere(stage);
  }
}

}  // namespace
