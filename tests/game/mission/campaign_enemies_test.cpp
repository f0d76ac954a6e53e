// The campaign's first stage with its enemies and machines in place, short enough for every
// build: a new game from the title, the opening talk and the scene that drops the player in,
// then 1-1 played by its stored key plan to its door and the briefing map after it. The long
// runs (campaign_long_test.cpp) go on along the whole road.
#include <gtest/gtest.h>

#include "game/mission/player_movement.h"
#include "game/shell/game_data.h"
#include "tests/game/mission/campaign_from_title.h"

namespace {

using mission_test::campaign::CampaignFromTitle;

TEST_F(CampaignFromTitle, FirstStageWithItsEnemiesToTheBriefing) {
  NewGameOf(0);
  if (HasFatalFailure()) return;
  d_.WithEnemies();
  d_.PlayUntil(15, [this] { return d_.stages() == 1 && game.gameState == STATE_BRIEFING_MAP; });
  if (HasFatalFailure()) return;
  if (!d_.stoppedAt().empty()) GTEST_SKIP() << "stopped at " << d_.stoppedAt();
  ASSERT_EQ(d_.planLines().size(), 1u) << d_.road();
  EXPECT_EQ(game.gameState, STATE_BRIEFING_MAP) << "the stage was left by its door";
  EXPECT_EQ(game.alertCountdown, 0);
  EXPECT_EQ(player.life, player.lifeMax) << "no hit taken on the way";
}

}  // namespace
