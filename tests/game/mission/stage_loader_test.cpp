/*
 * Drives the stage loader through a harness that writes stage records as data files, then checks
 * what LoadStage leaves in the shared game, pools, enemies and player globals. Each test builds a
 * record with StageRecordBuilder and sets mode, character and stage in game.shell so that
 * StageFilePath names the file it wrote. It calls ResetStageState before LoadStage(0), then reads
 * back the grid, doors, enemy records, map objects, spawn positions and rules. All of this state
 * is global, so every load is preceded by the shell settings and the reset, which keeps an earlier
 * case from carrying into the next.
 */
#include "game/mission/stage_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/mission/mission_pools.h"
#include "game/data/game_data.h"
#include "runtime/image/graph_table.h"
#include "runtime/sound/sound_state.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/image_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using testing_support::StageRecordBuilder;

// The enemies the load put into the table, in slot order.
std::vector<Enemy> SpawnedEnemies() {
  std::vector<Enemy> out;
  // A slot counts as spawned when its state is nonzero; the table is the global enemies array, so
  // the result relies on the reset done before the load.
  for (const Enemy& e : enemies) {
    if (e.state != 0) out.push_back(e);
  }
  return out;
}

class StageLoaderTest : public ::testing::Test {
 protected:

  // Writes the record as the first stage and runs the loader alone.
  int Load(const std::string& record) {
    // Story mode with character 0 at area 0, sub-stage 0 reads bin/1-1, as the path test below
    // confirms; the reset clears whatever an earlier load in the same test left.
    h_.WriteData("bin/1-1", record);
    game.shell.gameMode = kModeStory;
    game.shell.character = 0;
    game.shell.area = 0;
    game.shell.subStage = 0;
    ResetStageState();
    // Returns 0 on success and -1 when the file is missing or shorter than a record, as the tests
    // below expect.
    return LoadStage(0);
  }

  // The files it writes are the ones LoadStage reads in these tests.
  mission_test::MissionHarness h_;
};

TEST_F(StageLoaderTest, GridDoorsEnemyRecordsAndRulesComeFromTheRecord) {
  StageRecordBuilder b;
  // Tile takes (column, row, code); column 59, row 44 must land at 59 * kMapRows + 44, which pins
  // the column-major layout.
  b.Tile(0, 0, 25).Tile(59, 44, 26).Tile(3, 2, 250).Tile(7, 1, 95);
  // The test expects door n in slot n - 1, each stored value one above the builder's argument:
  // Door(9, 7, 10) gives doorDestinations[8][0] == 8.
  b.Door(1, 2, 4).Door(9, 7, 10);
  // Bytes 200, 255 and 128 show that record bytes come through as 0..255 and never as negative
  // chars.
  b.Enemy(19, {200, 1, 2, 255, 128, 7, 6, 7, 8, 9});
  // Byte 2924 feeds the stealth rule, 2926 reinforcementType and 2927 missionRules[0]; bytes
  // 2928..2932 become rules 2..6, where a zero byte reads back as 99, so 0, 'A', 0, 'C', 'D' give
  // 99, 'A', 99, 'C', 'D'.
  b.Size(3, 2).Lights(false).Byte(2924, 1).Byte(2926, 2).Byte(2927, 5);
  b.Byte(2928, 0).Byte(2929, 'A').Byte(2930, 0).Byte(2931, 'C').Byte(2932, 'D');
  ASSERT_EQ(Load(b.bytes()), 0);

  EXPECT_EQ(game.mission.mapGrid[0 * kMapRows + 0], 25);
  EXPECT_EQ(game.mission.mapGrid[59 * kMapRows + 44], 26) << "the grid is column-major";
  EXPECT_EQ(game.mission.mapGrid[3 * kMapRows + 2], 250) << "codes are widened without sign";
  EXPECT_EQ(game.mission.doorDestinations[0][0], 3);
  EXPECT_EQ(game.mission.doorDestinations[0][1], 5);
  EXPECT_EQ(game.mission.doorDestinations[8][0], 8);
  EXPECT_EQ(game.mission.stageEnemyRecords[19][0], 200);
  EXPECT_EQ(game.mission.stageEnemyRecords[19][3], 255) << "bytes are widened without sign";
  EXPECT_EQ(game.mission.stageEnemyRecords[19][4], 128);
  EXPECT_EQ(game.mission.stageScreensX, 3);
  EXPECT_EQ(game.mission.stageScreensY, 2);
  // The first two flags repeat the Size(3, 2) screen counts; the third reads 0 for this record.
  EXPECT_EQ(game.mission.stageFlags[0], 3);
  EXPECT_EQ(game.mission.stageFlags[1], 2);
  EXPECT_EQ(game.mission.stageFlags[2], 0);
  EXPECT_EQ(game.shell.missionRules[1], 1) << "stealth byte";
  EXPECT_EQ(game.mission.reinforcementType, 2);
  EXPECT_EQ(game.shell.missionRules[0], 5);
  const uint8_t rules[5] = {99, 'A', 99, 'C', 'D'};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(game.shell.missionRules[2 + i], rules[i]) << "rule " << 2 + i;
  // Start code 95 at column 7, row 1 puts the player at 7 * 40 + 20 = 300 across, the tile's
  // middle, and 1 * 40 = 40 down, the tile's top.
  EXPECT_EQ(player.x, 7 * 40 + 20) << "start tile, world co-ordinates";
  EXPECT_EQ(player.y, 1 * 40);
}

TEST_F(StageLoaderTest, EnemyCellsSpawnInScanOrderWithSignedParameters) {
  StageRecordBuilder b;
  // Record 0 is a kind-3 camera with facing 1 and parameters 200 and 255; record 1 is a kind-1
  // enemy whose bytes 6 and 9 (2 and 5) become its initial and alert behaviours.
  b.Enemy(0, {3, 1, 2, 1, 200, 255, 6, 7, 8, 9}).Enemy(1, {1, 0, 0, 0, 10, 1, 2, 3, 4, 5});
  // Codes 201 and 202 name records 0 and 1; the scan meets (5,0) first, then (1,1), then (2,1), so
  // the slots fill with record 1, record 1, record 0.
  b.Tile(5, 0, 202).Tile(2, 1, 201).Tile(1, 1, 202).Tile(0, 2, 221).Tile(1, 2, 255);
  ASSERT_EQ(Load(b.bytes()), 0);
  const std::vector<Enemy> spawned = SpawnedEnemies();
  ASSERT_EQ(spawned.size(), 3u) << "codes 221..255 name no record and are ignored";
  // Enemies stand at the cell's centre: column 5 gives 5 * 40 + 20 = 220 and row 0 gives 20.
  EXPECT_EQ(spawned[0].x, 5 * 40 + 20);
  EXPECT_EQ(spawned[0].y, 20);
  EXPECT_EQ(spawned[0].kind, 1);
  EXPECT_EQ(spawned[0].initialBehaviour, 2);
  EXPECT_EQ(spawned[0].alertBehaviour, 5);
  EXPECT_EQ(spawned[1].x, 1 * 40 + 20) << "rows outer, columns inner";
  EXPECT_EQ(spawned[1].y, 1 * 40 + 20);
  EXPECT_EQ(spawned[2].x, 2 * 40 + 20);
  const Enemy& camera = spawned[2];
  EXPECT_EQ(camera.kind, 3);
  // Record bytes 1 to 5 land in recordByte1, equipment, facing, param1 and param2 in that order.
  EXPECT_EQ(camera.recordByte1, 1);
  EXPECT_EQ(camera.equipment, 2);
  EXPECT_EQ(camera.facing, 1);
  EXPECT_EQ(camera.param1, 200) << "widened without sign before the 16-bit view";
  EXPECT_EQ(camera.param2, 255);
  EXPECT_EQ(camera.viewAngle, 200.0f) << "a camera looks along its first parameter";
  EXPECT_EQ(camera.cycleCount, 1) << "facing left starts the sweep rising";
  EXPECT_EQ(game.mission.mapObjectCount, 0) << "no map object for enemy cells";
}

TEST_F(StageLoaderTest, CellsBecomeObjectsDecorAndTargets) {
  StageRecordBuilder b;
  // Codes 3 and 65 become map objects, each 20 is a target and also a map object, 190 becomes
  // decor, and 130 makes nothing without a story rule that shows it.
  b.Tile(0, 0, 3).Tile(1, 0, 20).Tile(2, 0, 20).Tile(3, 0, 190).Tile(4, 0, 130).Tile(5, 0, 65);
  ASSERT_EQ(Load(b.bytes()), 0);
  EXPECT_EQ(game.mission.targetCount, 2);
  ASSERT_EQ(game.mission.mapObjectCount, 4) << "door, two targets, ladder; story object 130 is never made";
  EXPECT_EQ(pools.mapObjects[0].kind, 3);
  EXPECT_EQ(pools.mapObjects[1].kind, 20);
  EXPECT_EQ(pools.mapObjects[3].kind, 65);
  // Map objects and decor sit at the cell's left edge: column 5 gives 200 and column 3 gives 120,
  // unlike enemies and the start, which are centred.
  EXPECT_EQ(pools.mapObjects[3].x, 200);
  EXPECT_EQ(pools.decorObjects[0].kind, 190);
  EXPECT_EQ(pools.decorObjects[0].x, 120);
  // Only one decor cell exists, so the second decor slot stays inactive.
  EXPECT_EQ(pools.decorObjects[1].active, 0);
}

// The story's people (130..139 by the shared rules): each rule shows its pair while the scene
// named at its table slot is unseen, some only at their slot's own stage.
TEST_F(StageLoaderTest, StoryPeopleStandUntilTheSceneOfTheirSlotIsSeen) {
  StageRecordBuilder b;
  // Codes 130..139 sit across columns 0..9 of row 3.
  for (int code = 130; code <= 139; ++code) b.Tile(code - 130, 3, code);
  // Puts scenes 21, 7, 22 and 13 at four table slots; only these four scenes' seen flags are
  // changed below.
  game.shell.cinemaTable[2][7][0] = 21;
  game.shell.cinemaTable[5][0][0] = 7;
  game.shell.cinemaTable[5][5][0] = 22;
  game.shell.cinemaTable[5][0][1] = 13;
  struct Case {
    uint8_t character, area, subStage;
    int seen;  // a scene whose flag is set, 0 none
    std::vector<int> made;
  };
  // For example, character 0 at 5-0 shows 132..135 with nothing seen; once scene 7, set at
  // cinemaTable[5][0][0], is seen, only 134 and 135 remain; character 2 gets none at all.
  const Case cases[] = {
      {0, 5, 0, 0, {132, 133, 134, 135}}, {0, 5, 0, 7, {134, 135}}, {0, 1, 0, 0, {134, 135}},
      {0, 2, 7, 7, {132, 133, 134, 135}}, {0, 1, 0, 22, {}},         {1, 5, 0, 0, {134, 135}},
      {1, 3, 0, 0, {134, 135}},           {1, 5, 0, 13, {}},         {2, 5, 0, 0, {}},
  };
  for (const Case& c : cases) {
    game.shell.gameMode = kModeStory;
    game.shell.character = c.character;
    game.shell.area = c.area;
    game.shell.subStage = c.subStage;
    game.shell.missionNumber = 1;
    char path[64];
    // Each case writes the same record at the path its own settings name, so the loader finds it
    // whatever the stage.
    StageFilePath(path, sizeof path);
    h_.WriteData(path, b.bytes());
    // Scene s keeps its seen flag at checkpoint[370 + s]; each case sets at most one of the four
    // and clears the rest, so no flag from the previous case lingers.
    for (int s : {7, 13, 21, 22}) game.files.checkpoint[370 + s] = s == c.seen ? 1 : 0;
    ResetStageState();
    ASSERT_EQ(LoadStage(0), 0);
    std::vector<int> made;
    for (int i = 0; i < game.mission.mapObjectCount; ++i) made.push_back(pools.mapObjects[i].kind);
    EXPECT_EQ(made, c.made) << "character " << int(c.character) << " at " << int(c.area) << "-" << int(c.subStage)
                            << ", scene " << c.seen << " seen";
  }
}

TEST_F(StageLoaderTest, CollectedPickupsAreSkipped) {
  // Pickup code c is marked collected at saveRecord[c - 120], so index 61 covers code 181 while
  // 182 stays uncollected.
  game.files.saveRecord[181 - 120] = 1;
  StageRecordBuilder b;
  b.Tile(0, 0, 181).Tile(1, 0, 182);
  h_.WriteData("bin/1-1", b.bytes());
  game.shell.gameMode = kModeStory;
  ResetStageState();
  ASSERT_EQ(LoadStage(0), 0);
  ASSERT_EQ(game.mission.mapObjectCount, 1);
  EXPECT_EQ(pools.mapObjects[0].kind, 182);
}

TEST_F(StageLoaderTest, EntryDoorWinsOverTheStartTileOnlyInTheStory) {
  StageRecordBuilder b;
  // Start 95 at (2, 3) plus two door-4 tiles; with entry door 4 in the story, the door scanned
  // later, (12, 6), wins, and the player stands centred across and at its bottom edge: 500, 280.
  b.Tile(2, 3, 95).Tile(10, 5, 4).Tile(12, 6, 4);
  struct Case {
    uint8_t mode;
    int16_t entryDoor;
    int x, y;
  };
  for (const Case& c : {Case{kModeStory, 4, 12 * 40 + 20, 6 * 40 + 40}, Case{kModeStory, 0, 2 * 40 + 20, 3 * 40},
                        Case{kModeThirdStory, 4, 2 * 40 + 20, 3 * 40}}) {
    h_.WriteData("bin/1-1", b.bytes());
    ResetStageState();
    game.shell.gameMode = c.mode;
    game.shell.character = 0;
    // Entry door 0 falls back to the start tile, and the third story ignores the door whatever its
    // number.
    player.entryDoor = c.entryDoor;
    ASSERT_EQ(LoadStage(0), 0);
    EXPECT_EQ(player.x, c.x) << "mode " << int(c.mode) << " door " << c.entryDoor;
    EXPECT_EQ(player.y, c.y);
  }
}

TEST_F(StageLoaderTest, WithoutAStartTileThePlayerStartsAtTheCorner) {
  // The player is moved away first, so the test shows that the loader writes 0, 0 rather than
  // leaving the old position.
  player.x = 300;
  player.y = 300;
  ASSERT_EQ(Load(StageRecordBuilder().Tile(5, 5, 25).bytes()), 0);
  EXPECT_EQ(player.x, 0);
  EXPECT_EQ(player.y, 0);
}

TEST_F(StageLoaderTest, MissingShortAndLongFiles) {
  StageRecordBuilder b;
  b.Tile(1, 1, 25).Tile(4, 4, 95);
  // A full record loads and gives the buffer a known state before the odd-sized files.
  ASSERT_EQ(Load(b.bytes()), 0);

  // A longer file is read only as far as the record goes.
  std::string longer = StageRecordBuilder().Tile(2, 2, 26).bytes() + std::string(1000, '\x7f');
  ASSERT_EQ(Load(longer), 0);
  EXPECT_EQ(game.mission.mapGrid[2 * kMapRows + 2], 26);
  EXPECT_EQ(game.mission.stageBuffer[2999], 0);

  // A short file is refused whole: nothing of it reaches the stage buffer.
  const std::string shorter = StageRecordBuilder().Tile(0, 0, 27).bytes().substr(0, 2999);
  EXPECT_EQ(Load(shorter), -1);
  EXPECT_EQ(game.mission.stageBuffer[2 * 60 + 2], 26) << "the buffer keeps the last good record";
  EXPECT_EQ(game.mission.mapObjectCount, 0);

  EXPECT_EQ(Load(""), -1);
  // Sub-stage 4 names a file that was never written, so the load fails when opening it.
  game.shell.subStage = 4;
  EXPECT_EQ(LoadStage(0), -1) << "no such file";
}

TEST_F(StageLoaderTest, StageLoadStateShowsTheMissingDataScreenForABadStage) {
  // 100 bytes is too short, so one frame in STATE_STAGE_LOAD moves to STATE_FILE_ERROR; a good
  // record loaded through the harness then reaches play.
  h_.WriteData("bin/1-1", std::string(100, '\0'));
  game.shell.gameMode = kModeStory;
  game.shell.character = 0;
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.screenEntered = 0;
  h_.Frame({});
  EXPECT_EQ(game.shell.gameState, STATE_FILE_ERROR);
  EXPECT_EQ(h_.LoadStage(StageRecordBuilder().bytes()), true);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY);
}

struct PathCase {
  uint8_t mode, character, area, subStage, mission;
  const char* path;
};

TEST_F(StageLoaderTest, MapFileNamesByModeCharacterAndStage) {
  // Character 1 takes the m_ prefix, character 2 takes k_ with the mission number in place of the
  // stage, VR takes vr_, and editor test play names no file, so its path is empty; the 14 and 23
  // sub-stage cases fold into other area and stage numbers.
  const PathCase cases[] = {
      {kModeStory, 0, 0, 0, 1, "bin/1-1"},        {kModeStory, 1, 7, 7, 1, "bin/m_8-8"},
      {kModeStory, 2, 0, 0, 24, "bin/k_1-24"},    {kModeThirdStory, 2, 3, 3, 7, "bin/k_1-7"},
      {kModeStory, 0, 0, 14, 1, "bin/1-5"},       {kModeStory, 1, 0, 23, 1, "bin/m_2-4"},
      {kModeVr, 0, 3, 4, 1, "bin/vr_4-5"},        {kModeEditorTestPlay, 0, 0, 0, 1, ""},
  };
  for (const PathCase& c : cases) {
    game.shell.gameMode = c.mode;
    game.shell.character = c.character;
    game.shell.area = c.area;
    game.shell.subStage = c.subStage;
    game.shell.missionNumber = c.mission;
    char path[64];
    StageFilePath(path, sizeof path);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(StageLoaderTest, StealthRuleByMode) {
  // In these modes the stealth rule ignores the record byte: third-story mission 7 reads 1 from an
  // empty record and mission 8 reads 0 though byte 2924 is 1; VR does the same by category.
  const std::string record = StageRecordBuilder().Byte(2924, 1).bytes();
  h_.WriteData("bin/k_1-7", StageRecordBuilder().bytes());
  h_.WriteData("bin/k_1-8", record);
  h_.WriteData("bin/vr_1-1", StageRecordBuilder().bytes());
  h_.WriteData("bin/vr_2-1", record);
  struct Case {
    uint8_t mode, character, area, mission;
    uint16_t vrCategory;
    int stealth;
  };
  for (const Case& c : {Case{kModeThirdStory, 2, 0, 7, 0, 1}, Case{kModeThirdStory, 2, 0, 8, 0, 0},
                        Case{kModeVr, 0, 0, 1, 1, 1}, Case{kModeVr, 0, 1, 1, 0, 0}}) {
    ResetStageState();
    game.shell.gameMode = c.mode;
    game.shell.character = c.character;
    game.shell.area = c.area;
    game.shell.subStage = 0;
    game.shell.missionNumber = c.mission;
    game.shell.vrCategory = c.vrCategory;
    ASSERT_EQ(LoadStage(0), 0);
    EXPECT_EQ(game.shell.missionRules[1], c.stealth) << "mode " << int(c.mode) << " mission " << int(c.mission);
  }
}

TEST_F(StageLoaderTest, TestPlayUsesTheGridInMemoryAndTheLastStartTileChoosesTheCharacter) {
  game.shell.gameMode = kModeEditorTestPlay;
  ResetStageState();
  // Codes 96 and 97 are starts; the scan ends on 97 in row 3, so the character becomes 97 - 95 = 2
  // and the player stands at 2 * 40 + 20 = 100.
  game.mission.mapGrid[1 * kMapRows + 1] = 96;
  game.mission.mapGrid[2 * kMapRows + 3] = 97;
  game.mission.mapGrid[4 * kMapRows + 4] = 25;
  game.mission.stageBuffer[2920] = 1;
  game.mission.stageBuffer[2921] = 1;
  ASSERT_EQ(LoadStage(0), 0);
  EXPECT_EQ(game.shell.character, 2);
  EXPECT_EQ(player.x, 2 * 40 + 20);
  EXPECT_EQ(game.mission.mapObjectCount, 1);
}

// Stages that travel between players may hold anything in their 3000 bytes: a start, a door
// or an enemy in every cell. Loading one loads the player's sheets once, for the start the
// scan ends on, and no other picture or sound, whatever the cells hold and in every mode.
TEST_F(StageLoaderTest, AnyStageLoadsThePlayerSheetsOnceAndNothingElse) {
  // Every sheet of the three characters a tiny picture: each load makes one graph, so the
  // graphs made count the loads.
  const std::string tiny = testing_support::MakeBmp(testing_support::MakePicture(2, 2, 1));
  // Six files per character, three sheets each plain and with g_, in both gsx/ and patch/, so a
  // sheet is found whichever folder the loader reads.
  for (const char* name : {"oruha", "tevani", "suvel"}) {
    for (const char* folder : {"gsx/", "patch/"}) {
      for (const char* prefix : {"", "g_"}) {
        for (int i = 1; i <= 3; ++i) {
          h_.WriteData(std::string(folder) + prefix + name + std::to_string(i) + ".png", tiny);
        }
      }
    }
  }
  // Fills every cell, with (column, row) holding codeOf(row * kMapColumns + column), the same
  // row-major index the file uses.
  auto everyCell = [](auto codeOf) {
    StageRecordBuilder b;
    for (int row = 0; row < kMapRows; ++row) {
      for (int column = 0; column < kMapColumns; ++column) b.Tile(column, row, codeOf(row * kMapColumns + column));
    }
    return b;
  };
  // 201 + i % 20 cycles through every enemy record code, and each record is filled with 255s
  // below.
  StageRecordBuilder allEnemies = everyCell([](int i) { return 201 + i % 20; });
  StageRecordBuilder maxed;
  for (int offset = 0; offset < StageRecordBuilder::kBytes; ++offset) maxed.Byte(offset, 255);
  for (int record = 0; record < 20; ++record) {
    allEnemies.Enemy(record, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  }
  const struct {
    const char* name;
    StageRecordBuilder stage;
    bool hasStart;
    int lastStartCode;
  } stages[] = {
      {"every cell a start", everyCell([](int i) { return 95 + i % 3; }), true, 95 + (kMapColumns * kMapRows - 1) % 3},
      {"every cell a door", everyCell([](int i) { return 1 + i % 9; }), false, 0},
      {"every cell an enemy of record 255s", allEnemies, false, 0},
      {"every cell a map object (kinds 10..189 but the starts)", everyCell([](int i) {
         // kind runs 10..186 and shifts up past the three start codes 95..97, giving 10..94 and
         // 98..189.
         const int kind = 10 + i % 177;
         return kind < 95 ? kind : kind + 3;
       }),
       false, 0},
      {"every cell decor", everyCell([](int i) { return 190 + i % 11; }), false, 0},
      {"every code in turn", everyCell([](int i) { return i % 256; }), true, 97},
      {"every byte 255", maxed, false, 0},
  };
  const struct {
    const char* name;
    int mode;
  } modes[] = {{"story", kModeStory}, {"VR", kModeVr}, {"test play", kModeEditorTestPlay}};

  for (const auto& stage : stages) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(stage.name) + " in " + mode.name);
      const std::string& bytes = stage.stage.bytes();
      game.shell.gameMode = static_cast<uint8_t>(mode.mode);
      game.shell.character = 0;
      game.shell.costume = 0;
      game.shell.area = 0;
      game.shell.subStage = 0;
      ResetStageState();
      if (mode.mode == kModeVr) h_.WriteData("bin/vr_1-1", bytes);
      if (mode.mode == kModeStory) h_.WriteData("bin/1-1", bytes);
      if (mode.mode == kModeEditorTestPlay) {
        // The editor hands its grid and records over in memory.
        std::memcpy(game.mission.stageBuffer, bytes.data(), bytes.size());
        for (int row = 0; row < kMapRows; ++row) {
          for (int column = 0; column < kMapColumns; ++column) {
            game.mission.mapGrid[column * kMapRows + row] = static_cast<uint8_t>(bytes[row * kMapColumns + column]);
          }
        }
        for (int i = 0; i < 200; ++i) {
          game.mission.stageEnemyRecords[i / 10][i % 10] = static_cast<uint8_t>(bytes[2720 + i]);
        }
      }
      // The counters are read just before the load, so only the graphs and sounds it makes are
      // counted.
      const uint32_t graphsBefore = rt::GetGraphManager().table.checkCounter();
      const uint32_t soundsBefore = rt::GetSoundState().sounds.checkCounter();
      ASSERT_EQ(LoadStage(0), 0);
      // The tables count the records they made, up to a wrap.
      const uint32_t graphs = (rt::GetGraphManager().table.checkCounter() + rt::kHandleCheckCount - graphsBefore) %
                              rt::kHandleCheckCount;
      const uint32_t sounds = (rt::GetSoundState().sounds.checkCounter() + rt::kHandleCheckCount - soundsBefore) %
                              rt::kHandleCheckCount;
      // Sheets are expected only when a start is scanned and the mode is not the story; in the
      // story this load counts none.
      const bool sheets = stage.hasStart && mode.mode != kModeStory;
      EXPECT_EQ(graphs, sheets ? 6u : 0u) << "graphs made: the three sheets and their goggles views, once";
      EXPECT_EQ(sounds, 0u);
      if (sheets) {
        // In test play the last start scanned names the character whose sheets are loaded.
        const int character = mode.mode == kModeEditorTestPlay ? stage.lastStartCode - 95 : 0;
        const char* const firstSheets[3] = {"gsx/oruha1.png", "patch/tevani1.png", "patch/suvel1.png"};
        EXPECT_EQ(game.shell.character, character);
        // graphs[100] holds the first sheet; character 0's comes from gsx/, the other two
        // characters' from patch/.
        const rt::GraphRecord* sheet = rt::GetGraphRecord(game.shell.graphs[100]);
        ASSERT_NE(sheet, nullptr);
        EXPECT_STREQ(sheet->name, firstSheets[character]);
      }
    }
  }
}

}  // namespace
