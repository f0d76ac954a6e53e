/*
 * Tests the options screen opened from the title menu: the fixture moves the title cursor to row
 * 3, confirms, and starts each test on options row 0. Rows 0 and 1 are volumes that step by ten
 * and wrap, rows 2 to 6 are choices that stop at their ends, row 7 opens key configuration and row
 * 8 goes back to the title. Tests set a field through a member pointer, press one key and check
 * the stored value or the written pre.dat bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/data/asset_lists.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

class OptionsTest : public GameRunTest {
 protected:
  void SetUp() override {
    StartToTitle();
    while (game.shell.menuCursor != 3) Press(key::kDown);
    Press(key::kZ);
    ASSERT_EQ(game.shell.gameState, STATE_OPTIONS);
    ASSERT_EQ(game.shell.menuCursor, 0);
  }

  // Presses only down, so reaching a row above the cursor relies on the list wrapping from row 8
  // to row 0; a row that is never reached loops forever.
  void MoveTo(int row) {
    while (game.shell.menuCursor != row) Press(key::kDown);
  }
};

TEST_F(OptionsTest, EntryLoadsTheOptionsSetInPlaceOfTheTitles) {
  EXPECT_EQ(game.shell.screenEntered, 1);
  EXPECT_EQ(game.shell.graphs[graph_slot::kLogo], 0) << "the title's pictures are freed";
  EXPECT_EQ(game.shell.graphs[graph_slot::kOptionBack], -1) << "the options set was tried";
}

TEST_F(OptionsTest, VolumesStepByTenAndWrap) {
  struct Step {
    int row, key;
    int SettingsAndSaves::*volume;
    int start, expected;
  };
  const Step steps[] = {
      {0, key::kLeft, &SettingsAndSaves::bgmVolume, 100, 90},  {0, key::kLeft, &SettingsAndSaves::bgmVolume, 0, 100},
      {0, key::kRight, &SettingsAndSaves::bgmVolume, 100, 0},  {0, key::kRight, &SettingsAndSaves::bgmVolume, 40, 50},
      {1, key::kLeft, &SettingsAndSaves::seVolume, 0, 100},    {1, key::kRight, &SettingsAndSaves::seVolume, 100, 0},
      {1, key::kRight, &SettingsAndSaves::seVolume, 70, 80},
  };
  for (const Step& s : steps) {
    MoveTo(s.row);
    // The start value is set directly so that each step does not depend on the press before it.
    game.files.*s.volume = s.start;
    Press(s.key);
    // For example, bgm at 0 with left wraps up to 100, and at 100 with right wraps down to 0.
    EXPECT_EQ(game.files.*s.volume, s.expected) << s.row << " from " << s.start;
  }
}

TEST_F(OptionsTest, ChoicesStopAtTheirEnds) {
  struct Step {
    int row, key, start, expected;
    uint8_t SettingsAndSaves::*field;
  };
  const Step steps[] = {
      {2, key::kRight, 1, 2, &SettingsAndSaves::graphicsLevel}, {2, key::kRight, 2, 2, &SettingsAndSaves::graphicsLevel},
      {2, key::kLeft, 0, 0, &SettingsAndSaves::graphicsLevel},  {3, key::kRight, 1, 0, &SettingsAndSaves::autoSave},
      {3, key::kLeft, 0, 1, &SettingsAndSaves::autoSave},       {5, key::kRight, 2, 2, &SettingsAndSaves::windowScale},
      {5, key::kLeft, 1, 0, &SettingsAndSaves::windowScale},    {6, key::kLeft, 0, 0, &SettingsAndSaves::fixedStageBgm},
      {6, key::kRight, 6, 7, &SettingsAndSaves::fixedStageBgm}, {6, key::kRight, 7, 7, &SettingsAndSaves::fixedStageBgm},
  };
  for (const Step& s : steps) {
    MoveTo(s.row);
    // The choice fields are uint8_t, so the int start is narrowed here.
    game.files.*s.field = static_cast<uint8_t>(s.start);
    Press(s.key);
    EXPECT_EQ(game.files.*s.field, s.expected) << "row " << s.row << " from " << s.start;
  }
  // Full screen gets no start value: a left press gives 1 and a right press then gives 0.
  MoveTo(4);
  Press(key::kLeft);
  EXPECT_EQ(game.files.fullScreen, 1);
  Press(key::kRight);
  EXPECT_EQ(game.files.fullScreen, 0);
}

TEST_F(OptionsTest, UnlockedStageMusicGoesUpToNine) {
  // With this byte set, the stage music cap is 9 instead of the 7 that ChoicesStopAtTheirEnds
  // stops at: three presses from 7 stop at 9.
  game.files.prefsFile[15] = 1;
  MoveTo(6);
  game.files.fixedStageBgm = 7;
  Press(key::kRight);
  Press(key::kRight);
  Press(key::kRight);
  EXPECT_EQ(game.files.fixedStageBgm, 9);
}

TEST_F(OptionsTest, ConfirmOnASettingRowDoesNothing) {
  for (int row = 0; row <= 6; ++row) {
    MoveTo(row);
    Press(key::kZ);
    EXPECT_EQ(game.shell.gameState, STATE_OPTIONS) << row;
  }
}

TEST_F(OptionsTest, KeyConfigurationRowOpensItAndWritesTheSettings) {
  game.files.bgmVolume = 30;
  MoveTo(7);
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_KEY_CONFIG);
  EXPECT_EQ(game.shell.screenEntered, 0);
  EXPECT_EQ(game.shell.menuCursor, 0);
  // Byte 9 of pre.dat holds the bgm volume, so 30 shows the settings were written when key
  // configuration opened.
  EXPECT_EQ(testing_support::ReadFileBytes(File("pre.dat"))[9], 30);
}

TEST_F(OptionsTest, BackRowReturnsToTheTitleOnItsCustomiseEntry) {
  game.files.seVolume = 60;
  MoveTo(8);
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.menuCursor, 3);
  EXPECT_EQ(game.shell.screenEntered, 1) << "the title keeps its entry done and its music";
  EXPECT_EQ(CheckMusicPlaying(), 1);
  EXPECT_EQ(game.shell.graphs[graph_slot::kOptionBack], 0) << "the options set is freed";
  EXPECT_EQ(game.shell.graphs[graph_slot::kLogo] > 0, true) << "the title set is loaded";
  // Byte 10 holds the se volume set above.
  EXPECT_EQ(testing_support::ReadFileBytes(File("pre.dat"))[10], 60);
  // An empty frame lets the confirm key go, so the next Z counts as a new press on the title.
  Frame();
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_OPTIONS) << "the title's cursor is on its options entry";
}

}  // namespace
