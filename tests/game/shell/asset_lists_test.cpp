/*
 * Runs the shell's asset lists on a started runtime and checks which graph and sound slots each
 * list tries, which loads succeed and that reloads free the handles they replace. A slot holds a
 * positive handle when its file exists, -1 when its file is missing and 0 once freed. TriedSlots
 * gives the tried slots within an inclusive range, and LiveGraphs counts the runtime's live
 * graphs, so a leak shows as a rising count.
 */
#include "game/data/asset_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/enemy_kinds.h"
#include "runtime/api.h"
#include "runtime/image/graph_table.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// The lists run on a started runtime.
class AssetListsTest : public shell_test::StartedShellTest {
 protected:
  static int LiveGraphs() { return rt::GetGraphManager().table.count(); }

  void WritePicture(const std::string& path) { WriteData(path, SolidPng(8, 8, {1, 2, 3, 255})); }
};

TEST_F(AssetListsTest, ScreenSetsReplaceEachOther) {
  WritePicture("gsx/ef_01.png");
  WritePicture("patch/option.png");
  game.shell.gameState = STATE_TITLE;
  LoadScreenGraphics();
  EXPECT_EQ(TriedSlots(0, 189), (std::set<int>{2, 60, 75, 78, 79, 80}));
  EXPECT_GT(game.shell.graphs[2], 0);
  // This count is the baseline. The options set frees the title's loaded sheet while it loads the
  // options picture, so the count stays level. A state with no set then frees the options picture,
  // and the count drops by one.
  const int live = LiveGraphs();

  game.shell.gameState = STATE_OPTIONS;
  LoadScreenGraphics();
  EXPECT_EQ(TriedSlots(0, 189), (std::set<int>{1, 61, 62, 63, 66, 85}));
  EXPECT_GT(game.shell.graphs[61], 0);
  EXPECT_EQ(LiveGraphs(), live) << "the logo sheet was deleted as the options picture came";

  game.shell.gameState = STATE_EVENT_ONLY + 1;
  LoadScreenGraphics();
  EXPECT_TRUE(TriedSlots(0, 189).empty()) << "a state without a set only frees";
  EXPECT_EQ(LiveGraphs(), live - 1);
}

TEST_F(AssetListsTest, EnemySheetsWithAnEmptyTableAndForTheEditor) {
  // Even with the empty table, slots 31 to 34 and 38 are tried. The editor's set tries every enemy
  // sheet slot listed in kEnemyKinds plus slots 14 and 75.
  LoadEnemyGraphics(0);
  EXPECT_EQ(TriedSlots(30, 52), (std::set<int>{31, 32, 33, 34, 38}));

  game.shell.gameState = STATE_EDITOR;
  LoadScreenGraphics();
  std::set<int> every;  // every sheet of every kind row
  for (const EnemyKindRow& row : kEnemyKinds) {
    for (const EnemySheetFile& file : row.sheets) {
      if (file.sheet != 0) every.insert(enemy_sheet::Slot(file.sheet));
    }
  }
  every.insert(14);
  every.insert(75);
  std::set<int> tried = TriedSlots(0, 189);
  EXPECT_EQ(tried, every);
}

// The next screen frees every sheet of every kind row, so none stays loaded past the
// editor or a mission.
TEST_F(AssetListsTest, EveryEnemySheetIsFreedByTheNextScreen) {
  game.shell.gameState = STATE_EDITOR;
  LoadScreenGraphics();
  // The state changes before the check, but nothing loads until LoadScreenGraphics runs, so the
  // editor's enemy slots are still filled here.
  game.shell.gameState = STATE_OPTIONS;
  for (const EnemyKindRow& row : kEnemyKinds) {
    for (const EnemySheetFile& file : row.sheets) {
      if (file.sheet != 0) {
        EXPECT_NE(game.shell.graphs[enemy_sheet::Slot(file.sheet)], 0) << "sheet " << file.sheet;
      }
    }
  }
  LoadScreenGraphics();
  for (const EnemyKindRow& row : kEnemyKinds) {
    for (const EnemySheetFile& file : row.sheets) {
      if (file.sheet != 0) {
        EXPECT_EQ(game.shell.graphs[enemy_sheet::Slot(file.sheet)], 0) << "kind " << row.kind << ", sheet " << file.sheet;
      }
    }
  }
}

TEST_F(AssetListsTest, EnemySheetsFollowTheKinds) {
  const int kinds[] = {4, 16, 21, 21};
  // Kind 21 is listed twice; since the result is a set, the duplicate adds nothing. Slots 31 to 34
  // and 38 appear as they do in the empty-table load.
  LoadEnemySheetsForKinds(kinds, 0);
  EXPECT_EQ(TriedSlots(30, 52), (std::set<int>{31, 32, 33, 34, 35, 38, 40, 42, 51, 52}));
}

TEST_F(AssetListsTest, SheetsReloadedEveryStageDoNotLeakHandles) {
  WritePicture("patch/92.png");
  WritePicture("gsx/camera03.png");
  WritePicture("csx/1/10.png");
  WritePicture("csx/1/100.png");
  LoadMapChips();
  LoadEnemyGraphics(0);
  const int live = LiveGraphs();
  EXPECT_GT(game.shell.graphs[163], 0);
  EXPECT_GT(game.shell.graphs[130], 0);
  EXPECT_GT(game.shell.graphs[170], 0);
  // Three more reloads of chips and enemy sheets must leave the live count where one load left it,
  // so each reload frees the handle it replaces.
  for (int stage = 0; stage < 3; ++stage) {
    LoadMapChips();
    LoadEnemyGraphics(0);
  }
  EXPECT_EQ(LiveGraphs(), live);
}

TEST_F(AssetListsTest, MapChipsComeFromTheAreasFolder) {
  struct Case {
    const char* name;
    uint8_t mode, character, area, subStage;
    const char* path;  // where chip "10" is looked for
  };
  const Case cases[] = {
      {"story", kModeStory, 0, 2, 0, "csx/3/10.png"},
      {"area 1, sub-stage 10", kModeStory, 1, 1, 10, "csx/6/10.png"},
      {"third character", kModeThirdStory, 2, 1, 10, "csx/2/10.png"},
      {"third character in test play", kModeEditorTestPlay, 2, 1, 10, "csx/6/10.png"},
      {"VR", kModeVr, 0, 3, 0, "patch/13/10.png"},
  };
  for (const Case& c : cases) {
    WritePicture(c.path);
    game.shell.gameMode = c.mode;
    game.shell.character = c.character;
    game.shell.area = c.area;
    game.shell.subStage = c.subStage;
    LoadMapChips();
    // Slot 130 is chip "10" and is found only at the case's own path. Slot 131's file is never
    // written, so that load fails with -1.
    EXPECT_GT(game.shell.graphs[130], 0) << c.name;
    EXPECT_EQ(game.shell.graphs[131], -1) << c.name;
    // Removing the file stops a later case from passing on a picture an earlier case left behind.
    std::filesystem::remove(File(c.path));
  }
  game.shell.gameMode = kModeVr;
  // Slot 170 is set to 0 first, so a VR load that touched it would leave a nonzero value.
  game.shell.graphs[170] = 0;
  LoadMapChips();
  EXPECT_EQ(game.shell.graphs[170], 0) << "VR keeps the first area's extra chips out";
}

TEST_F(AssetListsTest, BackgroundLayersByModeCharacterAndStage) {
  struct Case {
    const char* name;
    uint8_t mode, character, mission, area, subStage;
    std::set<int> layers;
  };
  const Case cases[] = {
      {"VR area 1", kModeVr, 0, 1, 1, 0, {180}},
      {"VR area 4 has none", kModeVr, 0, 1, 4, 0, {}},
      {"third story mission 11", kModeThirdStory, 2, 11, 0, 0, {182, 183}},
      {"third story mission 24", kModeThirdStory, 2, 24, 0, 0, {180, 181, 182, 183}},
      {"third story past 24", kModeThirdStory, 2, 25, 0, 0, {}},
      {"third character in story mode goes by area", kModeStory, 2, 11, 2, 0, {180, 181, 182, 183}},
      {"area 3 inside", kModeStory, 0, 1, 3, 2, {182, 183}},
      {"area 3 start", kModeStory, 0, 1, 3, 1, {180, 181}},
      {"area 7 sub-stage 5", kModeStory, 0, 1, 7, 5, {180, 181, 182}},
      {"past the ship", kModeStory, 0, 1, 9, 0, {180, 181}},
  };
  for (const Case& c : cases) {
    // Stage play selects the mission set. Slots 180 to 189 are the layers that vary by mode,
    // character, mission, area and sub-stage.
    game.shell.gameState = STATE_STAGE_PLAY;
    game.shell.gameMode = c.mode;
    game.shell.character = c.character;
    game.shell.missionNumber = c.mission;
    game.shell.area = c.area;
    game.shell.subStage = c.subStage;
    LoadScreenGraphics();
    EXPECT_EQ(TriedSlots(180, 189), c.layers) << c.name;
  }
  // The range 0 to 27 holds 28 slots, so 27 tried slots leaves exactly one gap.
  EXPECT_EQ(TriedSlots(0, 27).size(), 27u) << "slot 8 is the only gap of the mission set";
}

TEST_F(AssetListsTest, PlayerSpritesByCharacterAndCostume) {
  WritePicture("patch/o_suvel1.png");
  game.shell.character = 2;
  game.shell.costume = 1;
  // Character 2 with costume 1 gets slot 100 from the one picture written. Costume 2 drops slots
  // 100 to 102, and character 3 also drops slots 110 to 112.
  LoadCommonGraphics();
  EXPECT_GT(game.shell.graphs[100], 0);
  EXPECT_EQ(TriedSlots(100, 129), (std::set<int>{100, 101, 102, 103, 110, 111, 112, 129}));

  game.shell.costume = 2;
  LoadPlayerSprites();
  EXPECT_EQ(TriedSlots(100, 112), (std::set<int>{103, 110, 111, 112})) << "no sheets for costume 2";
  game.shell.character = 3;
  LoadPlayerSprites();
  EXPECT_EQ(TriedSlots(100, 112), (std::set<int>{103}));
}

TEST_F(AssetListsTest, SoundEffectsFillTheirSlots) {
  // A 0.1 s, 440 Hz mono tone at 22050 Hz is written as a PCM WAV for slot 17. Slot 18 has no file
  // and reads -1.
  WriteData("efx/17_cursor_01.wav",
            testing_support::PcmWav(testing_support::SineTone(1, 22050, 0.1, 440.0), 1, 22050));
  LoadSoundEffects();
  EXPECT_GT(game.shell.sounds[17], 0);
  EXPECT_EQ(game.shell.sounds[18], -1);
  EXPECT_STREQ(kSoundEffectPaths[38], "patch/38_vr_comp.ogg");
}

}  // namespace
