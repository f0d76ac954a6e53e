// The fixture of the campaign runs on the generated data set: its tables read as the game
// starts, a new game begun from the title, and the driver (campaign_driver.h) that plays on.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/startup_tables.h"
#include "tests/game/mission/campaign_driver.h"
#include "tests/game/mission/mission_harness.h"
#include "tools/dataset/asset_list.h"

namespace mission_test {

namespace campaign {

class CampaignFromTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const dataset::AssetEntry& e : dataset::AssetList()) {
      if (e.format != dataset::AssetFormat::kTable) continue;
      if (StageAtPath(e.path) != nullptr && !PlaysStage(e.path)) continue;
      h_.WriteData(e.path, e.table());
    }
    ReadDoorTable();
    ReadEventTable();
    ReadCinemaTable();
  }

  // Whether the run may play the stage of this path: making a stage's record costs more than
  // a short run's play, so a short run makes only the ones it plays.
  virtual bool PlaysStage(const std::string& path) const { return !path.empty(); }

  // The title shown at once, its menu on the first entry.
  int StartNewGame(int slot) {
    game.shell.gameState = STATE_TITLE;
    game.shell.screenEntered = 0;
    game.shell.menuCursor = 0;
    return d_.StartFromTitle(slot);
  }

  // A new game of the character from a new installation (the first story) or one with the
  // second story unlocked (the others), up to its opening talk.
  void NewGameOf(int character) {
    game.files.prefsFile[settings_byte::kSecondStoryUnlocked] = character == 0 ? 0 : 1;
    const int started = StartNewGame(0);
    if (character == 0) {
      ASSERT_EQ(started, STATE_EVENT_ONLY) << "a new installation starts the first story at once";
    } else {
      ASSERT_EQ(started, STATE_NEW_GAME_SETUP);
      d_.ChooseCharacter(character);
      ASSERT_EQ(game.shell.gameState, STATE_EVENT_ONLY);
    }
    ASSERT_EQ(game.shell.character, character);
  }

  MissionHarness h_;
  Driver d_{h_};
};

}  // namespace campaign

}  // namespace mission_test
