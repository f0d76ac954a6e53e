// Test play: the edited stage handed to mission play, the loadout it gets, and the roads
// back to the editor with the stage as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/mission/map_objects.h"
#include "game/mission/stage_loader.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/player.h"
#include "tests/game/editor/editor_fixture.h"

namespace editor_test {
namespace {

class TestPlayTest : public EditorTest {
 protected:
  void SetUp() override { NewStage(3); }

  // A small stage: a floor, the start, the goal and one enemy.
  void PaintSmallStage() {
    for (int col = 0; col < 20; ++col) game.mission.mapGrid[col * kMapRows + 13] = 25;
    game.mission.mapGrid[2 * kMapRows + 12] = 95;
    game.mission.mapGrid[17 * kMapRows + 11] = 99;
    game.edit.editEnemies[0].type = 1;
    game.edit.editEnemies[0].facing = 1;
    game.edit.editEnemies[0].initialBehaviour = 4;
    game.mission.mapGrid[10 * kMapRows + 12] = 201;
    std::strcpy(Editor().stageName, "試験");
  }

  void PlayFromTheMenu() {
    RightClick();
    Mouse(MenuEntry(0), kLeft);
    ASSERT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
    Mouse(MenuEntry(0), 0);
    for (int i = 0; i < 3 && game.shell.gameState != STATE_STAGE_PLAY_MODE; ++i) Frame();
    ASSERT_EQ(game.shell.gameState, STATE_STAGE_PLAY_MODE);
    Frame();
  }
};

TEST_F(TestPlayTest, TheStageIsPlayedAndTheEditorComesBackWithItUnchanged) {
  PaintSmallStage();
  Editor().atmosphere = 2;
  Editor().darkness = 0;
  int16_t grid[kMapColumns * kMapRows];
  std::memcpy(grid, game.mission.mapGrid, sizeof grid);
  PlayFromTheMenu();

  EXPECT_EQ(game.shell.gameMode, kModeEditorTestPlay);
  EXPECT_EQ(game.editor.get(), nullptr);  // mission play let the editor go
  EXPECT_EQ(game.shell.area, 2);
  EXPECT_EQ(game.shell.missionNumber, 9);
  EXPECT_EQ(game.mission.stageFlags[2], 1);
  EXPECT_EQ(game.shell.character, 0);
  EXPECT_GT(game.mission.mapObjectCount, 20);
  // The loader spawns the enemy from the records the editor filled.
  EXPECT_EQ(game.mission.stageEnemyRecords[0][0], 1);
  EXPECT_EQ(game.mission.stageEnemyRecords[0][3], 1);
  EXPECT_EQ(game.mission.stageEnemyRecords[0][6], 4);
  EXPECT_EQ(game.mission.stageBuffer[stage_record::kEnemyRecords], 1);

  // What the pause menu's "Back to Edit" does.
  std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);  // mission play may use the grid
  for (int i = 0; i < 60; ++i) Frame({shell_test::key::kRight});
  ReturnFromTestPlay(false);
  EXPECT_EQ(game.shell.gameState, STATE_EDIT_RETURN);
  Frame();
  ASSERT_NE(game.editor.get(), nullptr);
  EXPECT_EQ(game.shell.gameState, STATE_EDITOR);
  Frame();
  EXPECT_EQ(std::memcmp(grid, game.mission.mapGrid, sizeof grid), 0);
  EXPECT_STREQ(Editor().stageName, "試験");
  EXPECT_EQ(Editor().atmosphere, 2);
  EXPECT_EQ(Editor().darkness, 0);
  EXPECT_EQ(game.edit.editEnemies[0].type, 1u);
  EXPECT_EQ(game.edit.editEnemies[0].initialBehaviour, 4);
  EXPECT_EQ(Editor().mode, edit_mode::kMap);
}

// Back from test play with the pointer where it was, the cursor cell (where the preview
// shows and a click paints) is the one under the pointer, before the mouse moves at all.
TEST_F(TestPlayTest, BackFromTestPlayTheCursorCellIsUnderThePointer) {
  PaintSmallStage();
  PlayFromTheMenu();  // leaves the pointer on the menu's first entry, cell (4, 1)
  const Point at = MenuEntry(0);
  ASSERT_EQ(at.x / 40, 4);
  ASSERT_EQ(at.y / 40, 1);
  ReturnFromTestPlay(false);
  Frame();
  Frame();
  ASSERT_EQ(game.shell.gameState, STATE_EDITOR);
  ASSERT_EQ(Editor().mode, edit_mode::kMap);
  game.mission.mapGrid[4 * kMapRows + 1] = 0;
  game.mission.mapGrid[0] = 0;
  Mouse(at, kLeft);
  Mouse(at, 0);
  EXPECT_EQ(game.mission.mapGrid[4 * kMapRows + 1], 25);
  EXPECT_EQ(game.mission.mapGrid[0], 0);
}

TEST_F(TestPlayTest, ReachingTheGoalBringsTheEditorBack) {
  PaintSmallStage();
  game.mission.mapGrid[17 * kMapRows + 11] = 0;
  game.mission.mapGrid[4 * kMapRows + 11] = 99;
  int16_t grid[kMapColumns * kMapRows];
  std::memcpy(grid, game.mission.mapGrid, sizeof grid);
  PlayFromTheMenu();
  // Walk to the goal, then confirm the result panel.
  for (int i = 0; i < 900 && game.shell.gameState == STATE_STAGE_PLAY_MODE; ++i) {
    if (player.action != player_action::kGoal && player.action < player_action::kResultFade) {
      Frame({shell_test::key::kRight});
    } else if (i % 2 == 0) {
      Frame({shell_test::key::kZ});
    } else {
      Frame();
    }
  }
  ASSERT_EQ(game.shell.gameState, STATE_EDIT_RETURN);
  Frame();
  Frame();
  EXPECT_EQ(game.shell.gameState, STATE_EDITOR);
  EXPECT_EQ(std::memcmp(grid, game.mission.mapGrid, sizeof grid), 0);
}

TEST_F(TestPlayTest, RestartPlaysTheSameStageAgain) {
  PaintSmallStage();
  PlayFromTheMenu();
  ReturnFromTestPlay(true);
  EXPECT_EQ(game.shell.gameState, STATE_EDIT_RETEST);
  Frame();
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  Frame();
  Frame();
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY_MODE);
  EXPECT_EQ(game.mission.mapGrid[17 * kMapRows + 11], 99);
}

TEST_F(TestPlayTest, AStagePlayedFromTheSlotListReturnsToTheSlotList) {
  PaintSmallStage();
  RightClick();
  Click(MenuEntry(4));
  Click(kSaveButton);
  Click(MenuEntry(5));
  Frame();
  Click(SlotButton(2));
  Mouse(kPlayButton, kLeft);
  EXPECT_EQ(game.shell.playedFromSlotList, 1);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  Mouse(kPlayButton, 0);
  Frame();
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY_MODE);
  ReturnFromTestPlay(false);
  EXPECT_EQ(game.shell.gameState, STATE_EDIT_SLOT_SELECT);
  Frame();
  EXPECT_STREQ(Editor().buttons[2].label, "試験");
}

// A stage without a player start is played from the top left, whatever is there: the player
// stands up out of a wall, falls into a pit or out of an empty stage; either way the pause
// menu or the game-over menu leads back to the editor with the stage as it was.
TEST_F(TestPlayTest, AStageWithoutAStartIsPlayedFromTheTopLeftAndLeadsBack) {
  const struct {
    const char* name;
    bool wallAtTopLeft, pitAtLeft, floor;
  } kStages[] = {
      {"empty", false, false, false},
      {"floor", false, false, true},
      {"wall at the top left", true, false, true},
      {"pit under the top left", false, true, true},
  };
  for (const auto& stage : kStages) {
    SCOPED_TRACE(stage.name);
    std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
    for (int col = stage.pitAtLeft ? 2 : 0; stage.floor && col < 20; ++col) game.mission.mapGrid[col * kMapRows + 13] = 25;
    if (stage.wallAtTopLeft) game.mission.mapGrid[0] = 25;
    int16_t grid[kMapColumns * kMapRows];
    std::memcpy(grid, game.mission.mapGrid, sizeof grid);

    PlayFromTheMenu();
    EXPECT_LT(player.x, 40) << "the top left column";
    EXPECT_LE(player.y, 40) << "the top row, or above a wall there";
    for (int i = 0; i < 600 && game.shell.gameState == STATE_STAGE_PLAY_MODE; ++i) Frame();
    if (game.shell.gameState == STATE_STAGE_PLAY_MODE) {
      Press(shell_test::key::kS);  // the pause menu: "Cancel", "ReStart", "Back to Edit"
      Press(shell_test::key::kDown);
      Press(shell_test::key::kDown);
    } else {
      for (int i = 0; i < 300 && game.shell.gameState != STATE_GAME_OVER_MENU; ++i) Frame();
      ASSERT_EQ(game.shell.gameState, STATE_GAME_OVER_MENU) << "out of the stage the player is down";
      Frame();
      Press(shell_test::key::kDown);  // "ReStart", "to Edit"
    }
    Press(shell_test::key::kZ);
    for (int i = 0; i < 3 && game.shell.gameState != STATE_EDITOR; ++i) Frame();
    ASSERT_EQ(game.shell.gameState, STATE_EDITOR);
    Frame();
    EXPECT_EQ(std::memcmp(grid, game.mission.mapGrid, sizeof grid), 0);
  }

  // From the slot list as well, back to the slot list.
  RightClick();
  Click(MenuEntry(4));
  Click(kSaveButton);
  Click(MenuEntry(5));
  Frame();
  Click(SlotButton(2));
  Mouse(kPlayButton, kLeft);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  Mouse(kPlayButton, 0);
  Frame();
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY_MODE);
  EXPECT_LT(player.x, 40);
}

// Every road back from test play makes a fresh editor object: the stage it saves goes to the
// slot that was being edited, not to the first slot over another stage.
TEST_F(TestPlayTest, AStageSavedAfterATestPlayGoesToItsOwnSlot) {
  PaintSmallStage();
  PlayFromTheMenu();
  ReturnFromTestPlay(false);
  Frame();
  Frame();
  ASSERT_EQ(game.shell.gameState, STATE_EDITOR);
  RightClick();
  Click(MenuEntry(4));
  Click(kSaveButton);
  EXPECT_EQ(testing_support::ReadFileBytes(StageFile("03.stg")).size(), 3000u);
  EXPECT_FALSE(std::filesystem::exists(StageFile("01.stg")));
}

TEST_F(TestPlayTest, TheLoadoutComesFromTheCounts) {
  const struct {
    uint8_t atmosphere;
    int mission;
    uint16_t counts[3];
    uint16_t weapons[3];
    int selected;
  } kCases[] = {
      {0, 1, {0, 0, 0}, {0, kNotOwned, kNotOwned}, 0},
      {3, 12, {0, 0, 5}, {0, kNotOwned, 5}, 2},
      {5, 16, {7, 2, 0}, {7, 2, kNotOwned}, 0},
      {7, 22, {0, 1, 0}, {0, 1, kNotOwned}, 1},
  };
  for (const auto& c : kCases) {
    StageEditor& e = Editor();
    e.atmosphere = c.atmosphere;
    std::memset(e.equipCounts, 0, sizeof e.equipCounts);
    for (int k = 0; k < 3; ++k) e.equipCounts[k] = c.counts[k];
    game.shell.subStage = 0;
    e.StartTestPlay();
    EXPECT_EQ(game.shell.missionNumber, c.mission);
    EXPECT_EQ(game.shell.area, c.atmosphere);
    EXPECT_EQ(game.shell.subStage, c.atmosphere == 3 ? 4 : 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(player.weapons[k], c.weapons[k]) << int{c.atmosphere} << " " << k;
    EXPECT_EQ(player.weapons[12], kNotOwned);
    EXPECT_EQ(player.selectedWeapon, c.selected);
    EXPECT_EQ(player.gadgets[0], 0);
    EXPECT_EQ(player.gadgets[1], kNotOwned);
    EXPECT_EQ(game.mission.stageBuffer[2980 + 2], c.counts[2]);
    game.shell.gameState = STATE_EDITOR;
  }
}

}  // namespace
}  // namespace editor_test
