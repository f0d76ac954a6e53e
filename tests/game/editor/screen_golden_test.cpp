// The VR training screens and the editor's enemy settings drawn with the data set's own
// pictures, each compared with its golden image: the VR menu's total and help bar, the VR
// result's best-times panel, and the enemy settings' value frames beside their buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/editor/vr_menu.h"
#include "game/editor/vr_result.h"
#include "game/data/game_data.h"
#include "game/data/player_actions.h"
#include "runtime/api.h"
#include "runtime/core/random.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/shell/screen_golden_fixture.h"

namespace editor_test {
namespace {

class VrScreenGoldenTest : public shell_test::ScreenGolden<> {
 protected:
  void SetUp() override {
    WriteAssets([](const std::string& p) {
      return p == "patch/vr_ui.png" || p == "gsx/briefing11.png" || p == "gsx/briefing_back.png" ||
             p == "gsx/num.png" || p == "patch/vr_menu.png" || p == "patch/qetra.png";
    });
    StartToTitle();
  }
};

TEST_F(VrScreenGoldenTest, MenuWithNoMissionPlayed) {
  // Every mission unplayed: the three places read 59:59.99, the total 29:59:59:70 with the
  // panel's note that unplayed missions count so; the help line sits in one bar.
  game.shell.gameState = STATE_VR_MENU;
  game.shell.screenEntered = 0;
  game.shell.vrCategory = 1;
  game.shell.vrMission = 0;
  game.vrMenu.Create();
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(game.shell.gameState, STATE_VR_MENU);
  rt::SeedRandom(7);
  Frame();
  EXPECT_TRUE(Matches("vr_menu_unplayed"));
}

TEST_F(VrScreenGoldenTest, ResultAndBestTimes) {
  // A first clear of sneaking mission 1 in 23.55 seconds, undetected: the result panel with
  // its labels, and under it the best times on a panel of their own, the new first place lit.
  LoadAsset(10, "patch/result.png");
  LoadAsset(7, "gsx/num.png");
  game.shell.gameState = mission_test::kStateWithoutHandler;
  Frame();
  game.shell.gameMode = kModeVr;
  game.shell.vrCategory = 1;
  game.shell.vrMission = 0;
  game.shell.clockMinutes = 0;
  game.shell.clockSeconds = 23;
  game.shell.clockHundredths = 55;
  for (auto& place : game.shell.vrResultTimes) {
    place[0] = 59;
    place[1] = 59;
    place[2] = 99;
  }
  player.action = player_action::kResultShown;
  player.actionTimer = 49;
  ClearDrawScreen();
  UpdateVrClearResult();
  FlipScreen();
  EXPECT_TRUE(Matches("vr_result"));
}

class EnemySettingsGoldenTest : public shell_test::ScreenGolden<EditorTest> {};

TEST_F(EnemySettingsGoldenTest, ValueFramesReadAsTheButtonsValues) {
  // An infantry slot with the pointer on "敵のタイプ": the frames are flat readouts joined
  // to their buttons by an arrow, the hovered one lit, not boxes of their own to click.
  WriteAssets([](const std::string& p) {
    return p.starts_with("patch/edit") || p == "gsx/briefing11.png" || p == "gsx/98.png" || p == "gsx/99.png";
  });
  NewStage(2);
  RightClick();
  Click(MenuEntry(2));
  Click({230, 55});
  ASSERT_EQ(Editor().mode, edit_mode::kEnemySettings);
  Frame();
  Click({180, 65});
  ASSERT_EQ(Editor().mode, edit_mode::kEnemyType);
  Frame();
  Click({630, 39});
  ASSERT_EQ(Editor().mode, edit_mode::kEnemySettings);
  Mouse(180, 65);
  rt::SeedRandom(7);
  Mouse(180, 65);
  EXPECT_TRUE(Matches("enemy_settings"));
}

TEST_F(EnemySettingsGoldenTest, StartMarkersNameTheirCharacters) {
  // The three start cells a stage may hold (one at a time): each marker names the character
  // that a test play starts with from it, and shows her standing in her own look.
  WriteAssets([](const std::string& p) {
    return p.starts_with("patch/edit") || p == "gsx/briefing11.png" || p == "gsx/98.png" || p == "gsx/99.png";
  });
  NewStage(2);
  for (int i = 0; i < 3; ++i) game.mission.mapGrid[GridIndex(4 + 5 * i, 6)] = static_cast<int16_t>(95 + i);
  Mouse(790, 10);
  Mouse(790, 10);
  EXPECT_TRUE(Matches("start_markers"));
}

}  // namespace
}  // namespace editor_test
