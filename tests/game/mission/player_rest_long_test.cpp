// With no key held the player comes to rest within a few frames wherever it stands
// (player_rest.h), over the whole data set: every stage, a place of every neighbourhood the
// data set holds, each once (the first stage that has it plays it).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/game/mission/player_rest.h"

namespace {

TEST(PlayerRestLong, AnIdlePlayerComesToRestAtEveryKindOfPlace) {
  std::set<std::string> seen;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) mission_test::RestEverywhere(stage, &seen);
  EXPECT_GT(seen.size(), 1000u);
}

}  // namespace
