// The campaign's first stage with its enemies and machines in place, frame by frame against
// the search's own play (the sanitizer build replays the shortest stored plan instead): a new
// game from the title, the opening talk and the scene that drops the player in,
// then 1-1 played by its stored key plan to its door and the briefing map after it. The long
// runs (campaign_long_test.cpp) go on along the whole road.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "tests/game/mission/campaign_from_title.h"
#include "tests/game/mission/campaign_plan_replay.h"
#include "tests/game/mission/search_player.h"

namespace {

using mission_test::campaign::CampaignFromTitle;
using mission_test::campaign::MissionPose;

class CampaignEnemiesTest : public CampaignFromTitle {
 protected:
  bool PlaysStage(const std::string& path) const override { return path == "bin/1-1"; }

  // 1-1 as the search played its plan: loaded by LoadWay, every plan frame's pose.
  static void SetUpTestSuite() {
    searchPoses_.clear();
    const std::optional<mission_test::StageWay> way = mission_test::WayNamed("1-1.from0.plan");
    if (!way) return;
    const auto stored = mission_test::ReadStoredPlan(*way);
    if (!stored || stored->hash != mission_test::StageHash(way->stage)) return;
    mission_test::MissionHarness h;
    if (!mission_test::LoadWay(h, *way)) return;
    int frame = 0;
    for (const mission_test::KeyRun& run : stored->plan.runs) {
      for (int f = 0; f < run.frames; ++f) {
        mission_test::PlayFrame(h, mission_test::ScanCodes(run.keys));
        searchPoses_[++frame] = MissionPose::Now();
      }
    }
  }

  static std::map<int, MissionPose> searchPoses_;
};

std::map<int, MissionPose> CampaignEnemiesTest::searchPoses_;

// The campaign meets 1-1 after the opening scene has dropped the player in, with the story's
// talk trigger on the road: waited out and read through as the search reads it, the play is
// still the search's frame for frame, but on the frames the scene and the talk began on.
TEST_F(CampaignEnemiesTest, FirstStageByItsPlanAsTheSearchPlayedIt) {
  NewGameOf(0);
  if (HasFatalFailure()) return;
  d_.WithEnemies();
  int compared = 0, talkStarts = 0;
  std::vector<int> differ;
  d_.OnPlanFrame([&](int frame) {
    if (mission_test::campaign::TalkOrSceneRuns()) {
      ++talkStarts;
      return;
    }
    const auto it = searchPoses_.find(frame);
    if (it == searchPoses_.end() || d_.stages() != 1) return;
    ++compared;
    if (!(MissionPose::Now() == it->second)) differ.push_back(frame);
  });
  d_.PlayUntil(15, [this] { return d_.stages() == 1 && game.shell.gameState == STATE_BRIEFING_MAP; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(d_.stoppedAt().empty()) << "the road stopped at " << d_.stoppedAt();
  ASSERT_EQ(d_.planLines().size(), 1u) << d_.road();
  EXPECT_EQ(game.shell.gameState, STATE_BRIEFING_MAP) << "the stage was left by its door";
  EXPECT_EQ(player.life, player.lifeMax) << "no hit taken on the way";
  ASSERT_FALSE(searchPoses_.empty());
  EXPECT_GE(talkStarts, 2) << "the opening scene and a talk on the road";
  EXPECT_GT(compared, static_cast<int>(searchPoses_.size()) / 2) << d_.planLines()[0];
  EXPECT_TRUE(differ.empty()) << differ.size() << " plan frames differ from the search's, the first " << differ.front();
}

}  // namespace
