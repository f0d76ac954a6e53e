// Each character's campaign played headless from the title to the end, with every enemy and
// machine in place: a new game, the opening scenes, every stage on the shortest road to the
// ending played by the searching player's stored plan for its way in (the third character's
// 24 missions in turn), the briefings and their route choices in between, the talks read
// through as a player would, the ending scene, the staff roll, the unlock notices and the
// settings file with the second story unlocked, and a new game that then offers the choice of
// character.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/story/story_scene.h"
#include "tests/game/mission/campaign_driver.h"
#include "tests/game/mission/campaign_from_title.h"
#include "tools/dataset/stage_maps.h"

namespace {

using mission_test::campaign::Driver;

struct CampaignCase {
  int character;
  int endingScene;
};

class CampaignLongTest : public mission_test::campaign::CampaignFromTitle, public ::testing::WithParamInterface<CampaignCase> {
 protected:
  // Each character's road keeps to the stages of its own story.
  bool PlaysStage(const std::string& path) const override {
    static constexpr dataset::StageFamily kFamilies[] = {dataset::StageFamily::kFirstStory, dataset::StageFamily::kSecondStory,
                                                         dataset::StageFamily::kThirdStory};
    const dataset::StageInfo* stage = mission_test::campaign::StageAtPath(path);
    return stage != nullptr && stage->family == kFamilies[GetParam().character];
  }

  // From the ending's start: the ending scene, the staff roll and the notices, confirm pressed
  // throughout; the settings file with the second story unlocked; the next new game, in the
  // second slot, offers the choice of character.
  void ThroughTheEndingToTheCharacterChoice(const CampaignCase& c) {
    ASSERT_TRUE(Driver::EndingRuns() || game.shell.gameState == STATE_ENDING_START) << d_.road();
    EXPECT_TRUE(d_.scenes().count(c.endingScene)) << d_.Seen();
    bool staffRoll = false, notice = false;
    for (int f = 0; f < 60000 && game.shell.gameState != STATE_TITLE; ++f) {
      staffRoll = staffRoll || (game.storyScene && game.storyScene->scene() == 0);
      notice = notice || game.shell.gameState == STATE_UNLOCK_NOTICE;
      d_.Confirm(f);
    }
    ASSERT_EQ(game.shell.gameState, STATE_TITLE)
        << "the ending did not lead back to the title: state " << game.shell.gameState;
    EXPECT_TRUE(staffRoll);
    EXPECT_TRUE(notice);
    EXPECT_NE(game.files.prefsFile[settings_byte::kSecondStoryUnlocked], 0);
    std::ifstream in(h_.File(kSettingsPath), std::ios::binary);
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(settings.size(), static_cast<size_t>(settings_byte::kSecondStoryUnlocked));
    EXPECT_NE(settings[settings_byte::kSecondStoryUnlocked], 0) << "the unlock was written";
    EXPECT_EQ(StartNewGame(1), STATE_NEW_GAME_SETUP);
  }

};

// Each stage played by its stored plan from the state the road arrives with (the loadout and
// life carried on, the talks on the way), unseen and unhurt. Every road stage has a plan: one
// missing or no longer fitting its stage (`make plans` finds them again) fails the run.
TEST_P(CampaignLongTest, WithTheEnemiesAlongTheStoredPlans) {
  const CampaignCase& c = GetParam();
  NewGameOf(c.character);
  if (HasFatalFailure()) return;
  d_.WithEnemies();
  d_.PlayUntil(c.endingScene, [] { return false; });
  std::cout << "character " << c.character << " with the enemies: " << d_.planLines().size() << " stages by plan, "
            << d_.frames() << " frames: " << d_.road() << "\n";
  for (const std::string& line : d_.planLines()) std::cout << "  " << line << "\n";
  if (HasFatalFailure()) return;
  ASSERT_TRUE(d_.stoppedAt().empty()) << "stopped at " << d_.stoppedAt();
  ThroughTheEndingToTheCharacterChoice(c);
}

INSTANTIATE_TEST_SUITE_P(Characters, CampaignLongTest,
                         ::testing::Values(CampaignCase{0, 15}, CampaignCase{1, 16}, CampaignCase{2, 140}),
                         [](const auto& info) { return "Character" + std::to_string(info.param.character); });

}  // namespace
