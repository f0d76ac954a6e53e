#include "game/shell/pause_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mission/hud.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "game/story/event_script.h"
#include "platform/input/input.h"
#include "runtime/api.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/story/story_fixture.h"
#include "tests/support/image_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

class PauseMenuTest : public ::testing::Test {
 protected:
  PauseMenuTest() {
    StageRecordBuilder b;
    b.Row(10, 0, 19, 25).Tile(3, 9, 95);
    EXPECT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(10);
  }
  void Own(std::vector<int> weapons, int selected) {
    for (uint16_t& w : player.weapons) w = kNotOwned;
    for (int w : weapons) player.weapons[w] = 3;
    player.selectedWeapon = static_cast<int16_t>(selected);
  }
  MissionHarness h_;
};

TEST_F(PauseMenuTest, PauseRowsMoveAndWrapOncePerPress) {
  h_.Hold(1, {key::kS});
  ASSERT_EQ(game.mission.paused, 1);
  ASSERT_EQ(game.mission.pauseMenuPage, 0);
  h_.Hold(1);
  struct Step {
    int key;
    int frames;
    int cursor;
  };
  const Step steps[] = {{key::kDown, 1, 1}, {0, 1, 1}, {key::kDown, 5, 2}, {0, 1, 2}, {key::kDown, 1, 0},
                        {0, 1, 0},          {key::kUp, 1, 2}, {0, 1, 2}, {key::kUp, 1, 1}};
  for (const Step& s : steps) {
    if (s.key != 0) {
      h_.Hold(s.frames, {s.key});
    } else {
      h_.Hold(s.frames);
    }
    EXPECT_EQ(game.shell.menuCursor, s.cursor);
  }
  EXPECT_EQ(game.mission.paused, 1);
  h_.Hold(1);
  h_.Hold(1, {key::kUp});
  h_.Hold(1);
  h_.Hold(1, {key::kZ});  // confirm on "Cancel"
  EXPECT_EQ(game.mission.paused, 0);
  EXPECT_EQ(game.shell.menuCursor, 0);
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[19]), 1);
  h_.Hold(1);
  h_.Hold(1, {key::kS});
  EXPECT_EQ(game.mission.paused, 1) << "the pause opens again on the next press";
  h_.Hold(1);
  h_.Hold(1, {key::kS});
  EXPECT_EQ(game.mission.paused, 0) << "the pause key closes it";
}

// The press that closes the menu is no shot, as the one that closes a talk is not.
TEST_F(PauseMenuTest, ConfirmOnCancelFiresNoShot) {
  Own({0}, 0);
  const uint16_t ammunition = player.weapons[0];
  h_.Hold(1, {key::kS});
  h_.Hold(1);
  h_.Hold(4, {key::kZ});  // confirm on "Cancel", held on into play
  ASSERT_EQ(game.mission.paused, 0);
  EXPECT_NE(player.action, player_action::kAiming);
  h_.Hold(10);
  EXPECT_EQ(player.weapons[0], ammunition) << "no shot left the weapon";
  h_.Hold(4, {key::kZ});
  EXPECT_EQ(player.action, player_action::kAiming) << "the next press aims again";
  h_.Hold(10);
  EXPECT_EQ(player.weapons[0], ammunition - 1);
}

// A talk in the stage is closed with confirm, which is also the fire key: the press that
// closes it is no shot, whether it is let go at once or held on into play, and whether or
// not the player stood aiming when the talk began.
TEST_F(PauseMenuTest, ThePressThatClosesATalkFiresNoShot) {
  struct Case {
    const char* name;
    bool aimingAtTheStart;
    int confirmFrames;
  };
  const Case cases[] = {
      {"a tap", false, 2}, {"held into play", false, 30}, {"aiming: a tap", true, 2}, {"aiming: held", true, 30}};
  story_test::WriteScript(h_, 50, story_test::ScriptText({"talk_1\tはい", "key_wait", "end"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h_.Hold(60);  // the last case's shot is over
    Own({0}, 0);
    const uint16_t ammunition = player.weapons[0];
    if (c.aimingAtTheStart) {
      h_.Hold(4, {key::kZ});
      ASSERT_EQ(player.action, player_action::kAiming);
    }
    // What a talk trigger on the map does.
    game.mission.paused = 1;
    game.mission.pauseMode = 4;
    game.mission.pauseMenuPage = kScenePausePage;
    game.eventPlayer.Create(50, kEndModeMission);
    h_.Hold(40);  // the line shows; the fire key is let go
    ASSERT_TRUE(game.eventPlayer);
    h_.Hold(c.confirmFrames, {key::kZ});
    h_.Hold(40);
    ASSERT_FALSE(game.eventPlayer);
    ASSERT_EQ(game.mission.paused, 0);
    EXPECT_EQ(player.weapons[0], ammunition) << "no shot left the weapon";
    EXPECT_NE(player.action, player_action::kAiming);
    h_.Hold(4, {key::kZ});
    EXPECT_EQ(player.action, player_action::kAiming) << "the next press aims";
    h_.Hold(10);
    EXPECT_EQ(player.weapons[0], ammunition - 1) << "and its release fires";
  }
}

TEST_F(PauseMenuTest, RestartInTheStoryReloadsTheStageAndCountsAnIncapacitation) {
  h_.Hold(1, {key::kS});
  h_.Hold(1);
  h_.Hold(1, {key::kDown});
  h_.Hold(1);
  EXPECT_EQ(game.shell.menuCursor, 1);
  h_.Hold(1, {key::kZ});
  EXPECT_EQ(game.shell.incapacitations, 1);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  h_.Hold(2);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY);
  EXPECT_EQ(game.mission.paused, 0);
}

TEST_F(PauseMenuTest, BackToTitle) {
  h_.Hold(1, {key::kS});
  h_.Hold(1);
  h_.Hold(1, {key::kUp});
  h_.Hold(1);
  h_.Hold(1, {key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
}

// The pause menu's row under the cursor glows with the strip of the pause sheet, the sheet its
// bars come from, as the game-over menu's and the equipment lists' rows do, laid over that
// row's own bar: each row stands 30 px right of the one above. The strip's halves differ, so a
// glow drawn at another row's x shows the wrong half (or none) beside the row's middle.
TEST_F(PauseMenuTest, TheCursorRowGlowsWithThePauseSheetsStripOverItsOwnBar) {
  constexpr testing_support::Rgba kBar{0, 0, 100, 255}, kLeftHalf{0, 0, 255, 255}, kRightHalf{255, 0, 0, 255};
  constexpr int kStripX = 249, kStripWidth = 238, kStripHeight = 30;
  testing_support::Picture sheet;
  sheet.width = sheet.height = 512;
  sheet.pixels.assign(512 * 512, kBar);
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = kStripX; x < kStripX + kStripWidth; ++x) {
      sheet.pixels[static_cast<size_t>(y * 512 + x)] = x - kStripX < kStripWidth / 2 ? kLeftHalf : kRightHalf;
    }
  }
  h_.WriteData("patch/pause_w.png", testing_support::MakePng(sheet));
  game.shell.graphs[15] = LoadGraph("patch/pause_w.png", 0);
  ASSERT_GE(game.shell.graphs[15], 0);
  h_.Hold(1, {key::kS});
  ASSERT_EQ(game.mission.paused, 1);
  h_.Hold(1);
  // Row r's bar starts at x 250 + 30 r; its top line, above the label, at y 232 + 40 r. Seen
  // there: 'L' the strip's left half just left of the strip's middle, 'R' its right half just
  // right of it, '-' the bar alone.
  const auto seen = [this](int row, int column) {
    const uint32_t p = h_.runtime().presenter().Last().Pixel(250 + 30 * row + column, 232 + 40 * row);
    const int red = static_cast<int>(p >> 16 & 255), blue = static_cast<int>(p & 255);
    if (red == 0 && blue == 100) return '-';
    if (red == 0 && blue > 100) return 'L';
    if (red > 0 && blue == 100) return 'R';
    return '?';
  };
  const auto rows = [&] {
    std::string s;
    for (int row = 0; row < 3; ++row) {
      s += seen(row, kStripWidth / 2 - 14);
      s += seen(row, kStripWidth / 2 + 16);
      if (row < 2) s += ' ';
    }
    return s;
  };
  const std::string expected[3] = {"LR -- --", "-- LR --", "-- -- LR"};
  for (int cursor = 0; cursor < 3; ++cursor) {
    EXPECT_EQ(game.shell.menuCursor, cursor);
    EXPECT_EQ(rows(), expected[cursor]) << "the cursor on row " << cursor;
    h_.Hold(1, {key::kDown});
    h_.Hold(1);
  }
}

TEST_F(PauseMenuTest, TheWeaponListPicksOnRelease) {
  Own({0, 2, 12}, 2);
  h_.Hold(1, {key::kD});
  ASSERT_EQ(game.mission.paused, 1);
  ASSERT_EQ(game.mission.pauseMenuPage, 1);
  h_.Hold(1, {key::kD});
  EXPECT_EQ(game.shell.menuCursor, 1) << "on the selected weapon's row";
  h_.Hold(1, {key::kD, key::kUp});
  EXPECT_EQ(game.shell.menuCursor, 2);
  h_.Hold(1, {key::kD});
  h_.Hold(1, {key::kD, key::kUp});
  EXPECT_EQ(game.shell.menuCursor, 0) << "wraps after the last row";
  h_.Hold(1, {key::kD});
  h_.Hold(1, {key::kD, key::kDown});
  EXPECT_EQ(game.shell.menuCursor, 2) << "down wraps to the last row";
  h_.Hold(1);
  EXPECT_EQ(player.selectedWeapon, 12);
  EXPECT_EQ(game.mission.paused, 0);
  EXPECT_EQ(game.shell.menuCursor, 0);
}

TEST_F(PauseMenuTest, ListCursorMovesAndRepeats) {
  struct Case {
    std::vector<int> weapons;
    int selected;
    int key;
    int frames;
    int cursor;
  };
  const Case cases[] = {
      {{0}, 0, key::kUp, 3, 0},
      {{0}, 0, key::kDown, 3, 0},
      // Held 25 frames: once at the first frame, then on each frame from the 21st.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, key::kDown, 25, 7},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, key::kUp, 20, 1},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, key::kUp, 21, 2},
  };
  for (const Case& c : cases) {
    Own(c.weapons, c.selected);
    h_.Hold(1, {key::kD});
    ASSERT_EQ(game.mission.pauseMenuPage, 1);
    h_.Hold(c.frames, {key::kD, c.key});
    EXPECT_EQ(game.shell.menuCursor, c.cursor) << c.weapons.size() << " rows, " << c.frames << " frames";
    h_.Hold(1);
    h_.Hold(40);
  }
}

TEST_F(PauseMenuTest, AnEmptyListDoesNotMove) {
  for (uint16_t& w : player.weapons) w = kNotOwned;
  player.selectedWeapon = 0;
  h_.Hold(1, {key::kD});
  ASSERT_EQ(game.mission.pauseMenuPage, 1);
  h_.Hold(3, {key::kD, key::kUp});
  h_.Hold(3, {key::kD, key::kDown});
  EXPECT_EQ(game.shell.menuCursor, 0);
  h_.Hold(1);
  EXPECT_EQ(game.mission.paused, 0);
  EXPECT_EQ(player.selectedWeapon, 0);
  game.shell.menuCursor = 0;
  game.shell.holdFrames = 0;
  ListCursorStep(true, 0);
  ListCursorStep(false, 0);
  EXPECT_EQ(game.shell.menuCursor, 0);
}

TEST_F(PauseMenuTest, LeavingTheWireEndsIt) {
  Own({2, 11}, 11);
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Row(4, 0, 19, 25).Tile(3, 9, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(10);
  h_.Hold(1, {key::kZ});
  h_.Hold(30);
  ASSERT_EQ(player.wirePhase, 2);
  h_.Hold(1, {key::kD});
  h_.Hold(1, {key::kD, key::kDown});
  h_.Hold(1);
  EXPECT_EQ(player.selectedWeapon, 2);
  EXPECT_EQ(player.wirePhase, 0);
  EXPECT_EQ(player.action, 0);
  int wires = 0;
  for (const Shot& s : shots) wires += s.active != 0 && s.kind == 11 ? 1 : 0;
  EXPECT_EQ(wires, 0);
}

TEST_F(PauseMenuTest, TheGadgetListEatsRationsAndPicksOnRelease) {
  for (uint16_t& g : player.gadgets) g = kNotOwned;
  player.gadgets[0] = 1;
  player.gadgets[1] = 2;
  player.gadgets[8] = 1;
  player.selectedGadget = 1;
  player.life = 100;
  h_.Hold(9, {key::kQ});
  ASSERT_EQ(game.mission.paused, 1);
  ASSERT_EQ(game.mission.pauseMenuPage, 2);
  h_.Hold(1, {key::kQ});
  EXPECT_EQ(game.shell.menuCursor, 1);
  h_.Hold(1, {key::kQ, key::kZ});
  EXPECT_EQ(player.gadgets[1], 2) << "no ration eaten at full life";
  h_.Hold(1, {key::kQ});
  player.life = 70;
  h_.Hold(3, {key::kQ, key::kZ});
  EXPECT_EQ(player.life, 100);
  EXPECT_EQ(player.gadgets[1], 1) << "one ration per press";
  h_.Hold(1, {key::kQ});
  h_.Hold(1, {key::kQ, key::kUp});
  EXPECT_EQ(game.shell.menuCursor, 2);
  h_.Hold(1);
  EXPECT_EQ(player.selectedGadget, 8);
  EXPECT_EQ(player.hiding, 1) << "the box hides a player standing free";
  EXPECT_EQ(game.mission.paused, 0);
}

}  // namespace
