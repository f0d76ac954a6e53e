/*
 * Checks the game-data resets and the ScreenSlot holder, all acting on the shared globals `game`
 * and `player`. ResetGameData starts a run, ResetStageState clears only the stage and keeps the
 * inventory, GiveStartingLoadout arms the chosen character, and ResetNewGame clears the save
 * record and checkpoint before applying the new game's choices. Each test first writes values no
 * reset would leave, so a field a reset skipped makes an expectation fail. The ScreenSlot tests
 * log construction, frame updates and destruction into g_events, so the order of those calls is
 * checked as well as their effect.
 */
#include "game/data/game_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/save_layout.h"
#include "game/data/user_files.h"
#include "game/mission/mission_pools.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using GameDataTest = shell_test::ShellTest;

// Every field is seeded with a non-default value, so each expectation below proves that
// ResetGameData wrote that field.
TEST_F(GameDataTest, ResetGameDataStartsARun) {
  game.shell.missionRules[7] = 1;
  game.shell.playedFromSlotList = 1;
  game.shell.clearRecords[42][1] = 3;
  game.shell.visitRecords[99] = 1;
  game.shell.missionNumber = 9;
  game.shell.detections = 4;
  game.shell.character = 2;
  game.shell.saveSlot = 3;
  game.shell.screenEntered = 1;
  player.weapons[3] = 5;

  ResetGameData();
  // Rule 0 comes back as 2 while rule 7 goes to 0, so the reset writes a non-zero default for the
  // first rule only.
  EXPECT_EQ(game.shell.missionRules[0], 2);
  EXPECT_EQ(game.shell.missionRules[7], 0);
  EXPECT_EQ(game.shell.playedFromSlotList, 0);
  EXPECT_EQ(game.shell.clearRecords[42][1], 0);
  EXPECT_EQ(game.shell.visitRecords[99], 0);
  EXPECT_EQ(game.shell.missionNumber, 1);
  EXPECT_EQ(game.shell.detections, 0);
  EXPECT_EQ(game.shell.character, 0);
  EXPECT_EQ(game.shell.saveSlot, 1);
  EXPECT_EQ(game.shell.screenEntered, 0);
  EXPECT_EQ(player.lifeMax, 100);
  EXPECT_EQ(player.life, 100);
  EXPECT_EQ(player.weapons[3], kNotOwned);
  EXPECT_EQ(player.items[9], kNotOwned);
  // Only gadgets 0 and 1 start owned, with a count of 1; weapons, items and every later gadget
  // start as kNotOwned.
  EXPECT_EQ(player.gadgets[0], 1);
  EXPECT_EQ(player.gadgets[1], 1);
  EXPECT_EQ(player.gadgets[2], kNotOwned);
}

TEST_F(GameDataTest, ResetStageStateClearsTheStageButKeepsTheInventory) {
  game.mission.scrollX = 800;
  game.mission.scrollY = -600;
  game.mission.paused = 1;
  game.mission.alertCountdown = 300;
  game.mission.alertHold = 2;
  game.mission.mapObjectCount = 40;
  game.shell.gameOverFade = 9;
  game.shell.missionRules[7] = 1;
  game.shell.missionRules[1] = 1;
  game.mission.reinforcementsCalled = 1;
  game.mission.doorDestinations[9][1] = 4;
  player.action = 51;
  player.x = 300;
  player.crouching = 1;
  player.hiding = 1;
  player.life = 40;
  player.lifeMax = 100;
  player.entryDoor = 3;
  player.locked = 1;
  player.selectedWeapon = 2;
  player.weapons[2] = 6;
  player.items[1] = 2;
  player.gadgets[5] = 1;

  // The stage fields, rule 7 and the player's movement state are cleared, while life, entry door,
  // lock, selected weapon and inventory survive. Rule 1 also survives, so only some rule entries
  // are scoped to the stage.
  ResetStageState();
  EXPECT_EQ(game.mission.scrollX, 0);
  EXPECT_EQ(game.mission.scrollY, 0);
  EXPECT_EQ(game.mission.paused, 0);
  EXPECT_EQ(game.mission.alertCountdown, 0);
  EXPECT_EQ(game.mission.alertHold, 0);
  EXPECT_EQ(game.mission.mapObjectCount, 0);
  EXPECT_EQ(game.shell.gameOverFade, 0);
  EXPECT_EQ(game.shell.missionRules[7], 0);
  EXPECT_EQ(game.shell.missionRules[1], 1);
  EXPECT_EQ(game.mission.reinforcementsCalled, 0);
  EXPECT_EQ(game.mission.doorDestinations[9][1], 0);
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.x, 0);
  EXPECT_EQ(player.crouching, 0);
  EXPECT_EQ(player.hiding, 0);
  // The standing object is reset to kNoObject rather than 0.
  EXPECT_EQ(player.standOn, kNoObject);
  EXPECT_EQ(player.life, 40);
  EXPECT_EQ(player.entryDoor, 3);
  EXPECT_EQ(player.locked, 1);
  EXPECT_EQ(player.selectedWeapon, 2);
  EXPECT_EQ(player.weapons[2], 6);
  EXPECT_EQ(player.items[1], 2);
  EXPECT_EQ(player.gadgets[5], 1);
}

TEST_F(GameDataTest, StartingLoadoutByCharacter) {
  struct Case {
    int character, selected;
    std::vector<std::pair<int, int>> weapons;
    int mark67;
  };
  // Character 1, for example, selects weapon 2, owns weapons 1, 2 and 8 with counts 4, 12 and 8,
  // and sets save byte 67 to 1. Character 3 owns nothing, so its selection stays at the 7 written
  // before the call.
  const Case cases[] = {
      {0, 0, {{0, 8}, {2, 8}}, 0},
      {1, 2, {{1, 4}, {2, 12}, {8, 8}}, 1},
      {2, 12, {{12, 10}}, 0},
      {3, 7, {}, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh globals so that one character's loadout cannot leak into the
    // next case.
    shell_test::ResetGameGlobals();
    for (uint16_t& w : player.weapons) w = kNotOwned;
    player.selectedWeapon = 7;
    player.life = 5;
    game.shell.character = static_cast<uint8_t>(c.character);
    GiveStartingLoadout();
    EXPECT_EQ(player.life, 100) << c.character;
    EXPECT_EQ(player.selectedWeapon, c.selected) << c.character;
    int owned = 0;
    // The owned weapons are counted so that an extra weapon beyond the case's list also fails.
    for (uint16_t w : player.weapons) owned += w != kNotOwned;
    EXPECT_EQ(owned, static_cast<int>(c.weapons.size())) << c.character;
    for (auto [weapon, count] : c.weapons) EXPECT_EQ(player.weapons[weapon], count) << c.character;
    EXPECT_EQ(game.files.saveRecord[67], c.mark67) << c.character;
  }
}

TEST_F(GameDataTest, NewGameClearsTheRecordsThenMarksTheSecondCharacter) {
  // The record and checkpoint are filled with 7s, so any byte ResetNewGame left untouched would
  // show.
  for (uint8_t& b : game.files.saveRecord) b = 7;
  for (uint8_t& b : game.files.checkpoint) b = 7;
  game.shell.character = 1;
  game.shell.area = 4;
  game.shell.incapacitations = 3;
  player.items[0] = 1;
  ResetNewGame();
  EXPECT_EQ(game.shell.area, 0);
  EXPECT_EQ(game.shell.incapacitations, 0);
  EXPECT_EQ(game.shell.missionNumber, 1);
  EXPECT_EQ(player.items[0], kNotOwned);
  EXPECT_EQ(player.gadgets[1], 1);
  EXPECT_EQ(player.weapons[8], 8);
  for (int i = 0; i < 512; ++i) {
    EXPECT_EQ(game.files.checkpoint[i], 0) << i;
    // Only byte 67 is 1, the second character's mark from the loadout. This shows the record is
    // cleared first and then marked, because the reverse order would wipe the mark.
    EXPECT_EQ(game.files.saveRecord[i], i == 67 ? 1 : 0) << i;
  }
}

// A new game after a loaded save starts as a new game at start-up does: every field a save
// carries (the layout's ranges of the save and the load) is reset, but the new-game setup's
// choices.
TEST_F(GameDataTest, ANewGameKeepsNothingOfALoadedSave) {
  // The same setup choices run through ResetNewGame and are written to slot 1. The returned bytes
  // are the save record as written to that file.
  const auto newGameRecord = [] {
    game.shell.character = 1;
    game.shell.costume = 1;
    game.shell.difficulty = 1;
    ResetNewGame();
    WriteSaveRecord("data/save1.dat", 0);
    return std::vector<uint8_t>(game.files.saveRecord, game.files.saveRecord + kSaveRecordBytes);
  };
  const std::vector<uint8_t> fresh = newGameRecord();

  // The second run loads a save in which every range the load fills is set, then starts a new game
  // over it.
  shell_test::ResetGameGlobals();
  WriteData("data/save1.dat", shell_test::SaveFileWithTheLoadedRangesSet());
  ASSERT_TRUE(ReadSaveRecord("data/save1.dat"));
  const std::vector<uint8_t> afterLoad = newGameRecord();
  for (const save_layout::Range& r : save_layout::kRanges) {
    // Only ranges that both the save and the load write are compared, since only those could carry
    // values over from the loaded file.
    if (r.writer != save_layout::Writer::kSaveAndLoad) continue;
    for (int i = r.first; i < r.first + r.bytes; ++i) {
      EXPECT_EQ(afterLoad[i], fresh[i]) << "a new game keeps the loaded save's " << r.what << " (byte " << i << ")";
    }
  }
}

// Screen-object slots, with a class that records its life.
std::vector<std::string> g_events;

// Logs its construction, each frame update with the pad value, and its destruction, so each test
// can compare the exact sequence.
struct Recorder {
  explicit Recorder(std::string name) : name(std::move(name)) { g_events.push_back("make " + this->name); }
  ~Recorder() { g_events.push_back("end " + name); }
  void Update(int pad) { g_events.push_back(name + " pad " + std::to_string(pad)); }
  std::string name;
};

// Has no Update member, which exercises a slot whose object has no frame function.
struct Silent {
  ~Silent() { g_events.push_back("end silent"); }
};

TEST(ScreenSlotTest, CreateUpdateAndDelete) {
  g_events.clear();
  ScreenSlot<Recorder> slot;
  slot.Update(1);
  EXPECT_TRUE(g_events.empty()) << "an empty slot runs nothing";
  ASSERT_NE(slot.Create("a"), nullptr);
  EXPECT_TRUE(slot);
  slot.Update(5);
  slot.Delete();
  EXPECT_FALSE(slot);
  // A second Delete on an empty slot adds no event, as the single "end a" in the expected list
  // shows.
  slot.Delete();
  EXPECT_EQ(g_events, (std::vector<std::string>{"make a", "a pad 5", "end a"}));
}

TEST(ScreenSlotTest, ReplacedObjectLivesUntilTheFrameIsOver) {
  g_events.clear();
  {
    ScreenSlot<Recorder> slot;
    slot.Create("old");
    // Create replaces the object in the slot but does not destroy the old one; that happens only
    // at DeleteRetired, and the slot's own destruction ends the current one.
    slot.Create("new");
    EXPECT_EQ(slot->name, "new");
    EXPECT_EQ(g_events.back(), "make new") << "the old object may still be running";
    slot.DeleteRetired();
    EXPECT_EQ(g_events.back(), "end old");
  }
  EXPECT_EQ(g_events.back(), "end new");
}

TEST(ScreenSlotTest, ObjectWithoutAFrameFunctionIsHeldAndDeleted) {
  g_events.clear();
  ScreenSlot<Silent> slot;
  slot.Create();
  slot.Update(1);
  slot.Delete();
  EXPECT_EQ(g_events, (std::vector<std::string>{"end silent"}));
}

}  // namespace
