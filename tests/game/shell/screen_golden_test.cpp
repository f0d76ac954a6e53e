// The option and key-configuration screens drawn with the data set's own pictures, each
// compared with its golden image: every piece the screens cut shows what it names, and no
// note, plate or seam is drawn over another's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/briefing_screen.h"
#include "game/data/briefing_tables.h"
#include "game/data/game_data.h"
#include "game/data/save_layout.h"
#include "game/shell/game_over.h"
#include "runtime/api.h"
#include "runtime/core/random.h"
#include "runtime/image/graph_image.h"
#include "runtime/image/image_loader.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/shell/screen_golden_fixture.h"
#include "tests/support/display_fixture.h"
#include "tests/support/golden_image.h"
#include "tools/dataset/asset_list.h"
#include "tools/dataset/dataset_builder.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

class ScreenGoldenTest : public shell_test::ScreenGolden<> {
 protected:
  void SetUp() override {
    WriteAssets([](const std::string& path) {
      for (const char* p : {"patch/option.png", "patch/option02.png", "patch/option03.png", "patch/option04.png",
                            "gsx/menu_back.png", "patch/ui_01.png", "gsx/briefing11.png"}) {
        if (path == p) return true;
      }
      return false;
    });
    StartToTitle();
  }

  void Open(int state, int row) {
    game.shell.gameState = state;
    game.shell.screenEntered = 0;
    game.shell.menuCursor = 0;
    for (int i = 0; i < 40; ++i) Frame();
    game.shell.menuCursor = row;
    rt::SeedRandom(7);
    Frame();
  }
};

TEST_F(ScreenGoldenTest, OptionsRowsAndTheirNotes) {
  // Row 3 shows the on and off plates, rows 4 and 5 their notes, row 7 the longest help line.
  for (int row : {3, 4, 5, 7}) {
    Open(STATE_OPTIONS, row);
    EXPECT_TRUE(Matches("options_row" + std::to_string(row))) << row;
  }
}

TEST_F(ScreenGoldenTest, KeyConfiguration) {
  // The key configuration draws the pictures the options screen loaded.
  Open(STATE_OPTIONS, 7);
  game.shell.gameState = STATE_KEY_CONFIG;
  game.shell.screenEntered = 0;
  game.shell.menuCursor = 0;
  Frame();
  rt::SeedRandom(7);
  Frame();
  EXPECT_TRUE(Matches("key_config"));
}

TEST_F(ScreenGoldenTest, GameOverPicture) {
  // Mid-fade over a stage picture: the words on their own plate, no grade marks beside them,
  // and nothing of the stage across the letters.
  LoadAsset(10, "patch/result.png");
  game.shell.gameState = mission_test::kStateWithoutHandler;
  game.shell.gameOverFade = 0;
  player.action = player_action::kGameOverFade;
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(Matches("game_over"));
}

TEST_F(ScreenGoldenTest, GameOverMenu) {
  // The black menu after the picture: the selected bar and its glow, nothing dark beside it.
  LoadAsset(15, "patch/pause_w.png");
  game.shell.gameState = STATE_GAME_OVER_MENU;
  game.shell.gameMode = kModeStory;
  game.shell.menuCursor = 1;
  rt::SeedRandom(7);
  Frame();
  EXPECT_TRUE(Matches("game_over_menu"));
}

// A used slot of the character and costume given, on the save-slot screen opened from the
// title.
class SaveSlotGoldenTest : public ScreenGoldenTest {
 protected:
  void ShowSlot(int character, int costume) {
    WriteAssets([](const std::string& p) { return p == "patch/start_menu.png" || p == "gsx/briefing_back.png"; });
    std::string record(512, '\0');
    record[0] = 1;
    record[3] = 100;
    record[save_byte::kCharacter] = static_cast<char>(character);
    record[save_byte::kCostume] = static_cast<char>(costume);
    WriteData("data/save1.dat", record);
    game.shell.menuCursor = 0;
    Frame({key::kZ});
    ASSERT_EQ(game.shell.gameState, STATE_SAVE_SELECT);
    for (int i = 0; i < 60; ++i) Frame();
    rt::SeedRandom(7);
    Frame();
  }
};

TEST_F(SaveSlotGoldenTest, SaveSlotCard) {
  // The portrait inside its frame, the "Data - 1" tab whole above it.
  ShowSlot(0, 0);
  EXPECT_TRUE(Matches("save_slot_card"));
}

TEST_F(SaveSlotGoldenTest, ASecondCostumesPortraitNamesTheCostume) {
  // The third agent in her second costume: the caption is the costume's name, not a number.
  ShowSlot(2, 1);
  EXPECT_TRUE(Matches("save_slot_card_second_costume"));
}

// The briefing between stages: the save record of a player who has visited the stages given
// and been through the doors given, standing at the last of them, with the story's objective
// set to stage 2-1.
class BriefingGoldenTest : public ScreenGoldenTest {
 protected:
  struct Door {
    int area, node;
  };
  void OpenBriefing(std::initializer_list<int> visitedStagesOfArea1 = {0}, std::initializer_list<Door> doors = {{0, 0}}) {
    WriteAssets([](const std::string& p) {
      return p.starts_with("gsx/briefing") || p == "patch/briefing_str.png" || p == "gsx/st_panel.png" ||
             p == "gsx/cursor.png";
    });
    game.shell.saveSlot = 1;
    for (int s : visitedStagesOfArea1) game.files.saveRecord[save_layout::StageState(0, s)] = 1;
    for (const Door& d : doors) game.files.saveRecord[save_layout::RoomFound(d.area, d.node)] = 1;
    game.files.saveRecord[498] = 1;
    game.files.saveRecord[499] = 0;
    game.shell.character = 0;
    game.files.autoSave = 0;
    for (uint16_t& w : player.weapons) w = 0xFFFF;
    for (uint16_t& g : player.gadgets) g = 0xFFFF;
    player.weapons[0] = 8;
    player.weapons[2] = 3;
    player.selectedWeapon = 0;
    const Door& here = *(doors.end() - 1);
    game.shell.nextArea = static_cast<uint8_t>(here.area);
    game.shell.nextSubStage = static_cast<uint8_t>(here.node);
    game.shell.gameState = STATE_BRIEFING_MAP;
    game.shell.screenEntered = 0;
    game.briefing.Create();
    Frames(40);
  }
  void OpenRoutePage() {
    Press(key::kZ);
    Frames(40);
    ASSERT_EQ(game.shell.screenTimer, briefing_page::kRoute);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Still() {
    rt::SeedRandom(7);
    Frame();
  }
};

TEST_F(BriefingGoldenTest, RouteMapAlongTheFirstStages) {
  // A new player's way through the stern: 1-1, 1-2, 1-3 left by its lower door, then 1-A
  // left by the hidden passage. At each briefing the bright door is where the player stands
  // (a different place each time, while the objective's sight stays on 2-1); the passage
  // from 1-A to 5-A is a corridor, not a block over the cargo area; and every stage's place
  // and door are on the map, so the way to 2-1 (back through 1-3 and on through 1-4) shows.
  // The plate says how to choose, as no branch is chosen yet.
  struct Step {
    const char* name;
    std::initializer_list<int> visited;
    std::initializer_list<Door> doors;
  };
  const Step steps[] = {
      {"briefing_after_1-1", {0}, {{0, 0}}},
      {"briefing_after_1-2", {0, 1}, {{0, 0}, {0, 1}}},
      {"briefing_after_1-3", {0, 1, 2}, {{0, 0}, {0, 1}, {0, 4}}},
      {"briefing_after_1-A", {0, 1, 2, 4}, {{0, 0}, {0, 1}, {0, 4}, {4, 5}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    std::fill(std::begin(game.files.saveRecord), std::end(game.files.saveRecord), 0);
    OpenBriefing(step.visited, step.doors);
    OpenRoutePage();
    Still();
    EXPECT_TRUE(Matches(step.name));
    game.briefing.Delete();
  }
}

TEST_F(BriefingGoldenTest, EquipmentPageCursorAndSetMark) {
  // One panel frame for the weapons; every weapon row shows its name or "not owned"; confirm
  // on the third weapon moves the "set" mark to it.
  OpenBriefing();
  Press(key::kDown);
  Press(key::kZ);
  Frames(40);
  Press(key::kZ);
  Frames(40);
  ASSERT_EQ(game.shell.screenTimer, briefing_page::kEquipment);
  Press(key::kDown);
  Press(key::kZ);
  EXPECT_EQ(player.selectedWeapon, 0) << "the second weapon is not owned";
  Press(key::kDown);
  Press(key::kZ);
  EXPECT_EQ(player.selectedWeapon, 2);
  Still();
  EXPECT_TRUE(Matches("briefing_equipment"));
}

TEST_F(BriefingGoldenTest, CollectionPageNamesEveryKeepsake) {
  // All eight pieces collected: each row names its keepsake, none stands as a number.
  OpenBriefing();
  for (int i = 0; i < 8; ++i) game.files.saveRecord[save_byte::kCollection + i] = 1;
  Press(key::kDown);
  Press(key::kZ);
  Frames(40);
  Press(key::kDown);
  Press(key::kDown);
  Press(key::kZ);
  Frames(40);
  ASSERT_EQ(game.shell.screenTimer, briefing_page::kCollection);
  Still();
  EXPECT_TRUE(Matches("briefing_collection"));
}

// The third character's mission list shows the stored grade as marks cut from the sheet in
// slot 10: each mark on screen is the sheet's mark for that grade, the bonus mark beside it.
class BriefingMarksTest : public GameRunTest {
 protected:
  void SetUp() override {
    for (const dataset::AssetEntry& e : dataset::AssetList()) {
      for (const char* path : {"gsx/briefing_back.png", "patch/suvel_select.png", "gsx/briefing11.png",
                               "patch/result.png", "patch/vr_menu.png", "gsx/num.png"}) {
        if (e.path == path) WriteData(path, dataset::BuildAsset(e));
      }
    }
    StartToTitle();
    ASSERT_EQ(rt::LoadGraphImage(File("patch/result.png").c_str(), nullptr, 0, 0, 0, 0, &sheet_, nullptr, nullptr), 0);
  }
  void TearDown() override { rt::ReleaseGraphImage(&sheet_); }

  // Share of the sheet's inked (not black, the colour key) pixels in the 28 x 28 cut at
  // (sx, sy) that the screen shows unchanged at (x, 115); -1 when the cut holds too few to be
  // a mark.
  double Shown(int x, int sx, int sy) {
    const auto& f = rt_.presenter().Last();
    int opaque = 0, same = 0;
    for (int dy = 0; dy < 28; ++dy) {
      for (int dx = 0; dx < 28; ++dx) {
        int r, g, b, a;
        rt::GetGraphImagePixel(&sheet_, sx + dx, sy + dy, &r, &g, &b, &a);
        if (r + g + b == 0) continue;
        ++opaque;
        const uint32_t p = f.Pixel(x + dx, 115 + dy);
        same += std::abs(static_cast<int>(p >> 16 & 255) - r) <= 2 &&
                std::abs(static_cast<int>(p >> 8 & 255) - g) <= 2 && std::abs(static_cast<int>(p & 255) - b) <= 2;
      }
    }
    return opaque < 100 ? -1 : static_cast<double>(same) / opaque;
  }

  rt::GraphImage sheet_{};
};

TEST_F(BriefingMarksTest, StoredGradesAndTheBonusMark) {
  struct Case {
    int result, row;
  };
  for (const Case c : {Case{85, 353}, Case{65, 382}, Case{45, 412}, Case{25, 442}, Case{15, 472}}) {
    game.shell.missionNumber = 1;
    game.files.saveRecord[399 + 1] = static_cast<uint8_t>(c.result);
    game.shell.gameState = STATE_MISSION_BRIEFING;
    game.shell.screenEntered = 0;
    for (int i = 0; i < 40; ++i) Frame();
    // The bonus mark is drawn over the grade mark's right edge.
    EXPECT_GE(Shown(364, 2, c.row), 0.85) << c.result;
    EXPECT_GE(Shown(381, 89, c.row), 0.95) << c.result;
  }
}

}  // namespace
