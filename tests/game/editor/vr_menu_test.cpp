// The VR menu: its cursor on both lists, the category and mission tables, the host's talk,
// starting a mission and its loadout, and a stored result; the result time of a cleared
// mission and its place among the three best times.
#include "game/editor/vr_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "game/editor/vr_result.h"
#include "game/data/action_mapping.h"
#include "game/data/game_data.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

class VrMenuTest : public shell_test::ShellTest {
 protected:
  // The fixture's menu starts in STATE_VR_MENU and has already run its entry frame with no input,
  // so each test begins on a settled category list; the menu belongs to game.vrMenu, which the
  // destructor deletes.
  VrMenuTest() {
    game.shell.gameState = STATE_VR_MENU;
    menu = game.vrMenu.Create();
    menu->Update(0);  // entry
  }
  ~VrMenuTest() override { game.vrMenu.Delete(); }

  // One press: a frame with the input, then one without.
  void Press(int pad, int action = 0) {
    if (action != 0) game.shell.action[action] = 1;
    menu->Update(pad);
    game.shell.action[action] = 0;
    menu->Update(0);
  }
  void Up() { Press(kPadUp); }
  void Down() { Press(kPadDown); }
  // Confirm and Cancel pass no pad bits; they only raise the action flag for one frame.
  void Confirm() { Press(0, kActionConfirm); }
  void Cancel() { Press(0, kActionCancel); }

  // Not owned by the fixture: it points at the object game.vrMenu created, and it is invalid once
  // game.vrMenu.Delete() runs.
  VrMenu* menu = nullptr;
};

// Constructing a second VrMenu, while the fixture's menu still exists, is enough to reset
// character 2 and costume 1 to 0 and 0.
TEST_F(VrMenuTest, EntryPutsTheFirstCharacterInHerFirstCostume) {
  game.shell.character = 2;
  game.shell.costume = 1;
  VrMenu other;
  EXPECT_EQ(game.shell.character, 0);
  EXPECT_EQ(game.shell.costume, 0);
}

// Rows run from 0 to 5. Up from 0 lands on 5, and five downs from 0 also reach 5; one more down
// wraps back to 0.
TEST_F(VrMenuTest, CategoryCursorWrapsOverSixRows) {
  game.shell.menuCursor = 0;
  Up();
  EXPECT_EQ(game.shell.menuCursor, 5);
  Down();
  EXPECT_EQ(game.shell.menuCursor, 0);
  for (int i = 0; i < 5; ++i) Down();
  EXPECT_EQ(game.shell.menuCursor, 5);
  Down();
  EXPECT_EQ(game.shell.menuCursor, 0);
}

// Five frames with kPadDown held and no release frame move the cursor once, from 0 to 1.
TEST_F(VrMenuTest, HeldKeyMovesOncePerPress) {
  game.shell.menuCursor = 0;
  for (int i = 0; i < 5; ++i) menu->Update(kPadDown);
  EXPECT_EQ(game.shell.menuCursor, 1);
}

// Entering each category and wrapping its mission list both ways.
struct CategoryCase {
  // The row is the cursor row on the category list, the category number is row + 1, and missions
  // is the length of that category's list.
  const char* name;
  int row;
  int missions;
};

class VrMenuCategories : public VrMenuTest, public ::testing::WithParamInterface<CategoryCase> {};

// Confirm on a row enters category row + 1 while the cursor keeps marking the row. Then the
// mission index wraps: for Sneaking, up from 0 gives 9. Cancel returns to category 0 with mission
// 0, still on the menu.
TEST_P(VrMenuCategories, MissionListWrapsAtItsLength) {
  const CategoryCase& k = GetParam();
  game.shell.menuCursor = k.row;
  game.shell.vrMission = 0;
  Confirm();
  EXPECT_EQ(game.shell.vrCategory, k.row + 1);
  EXPECT_EQ(game.shell.menuCursor, k.row);  // the category stays marked
  Up();
  EXPECT_EQ(game.shell.vrMission, k.missions - 1);
  Down();
  EXPECT_EQ(game.shell.vrMission, 0);
  for (int i = 0; i < k.missions - 1; ++i) Down();
  EXPECT_EQ(game.shell.vrMission, k.missions - 1);
  // The last mission of each list must have a help line, so the help table is checked as long as
  // the list.
  EXPECT_STRNE(VrMissionHelp(k.row + 1, game.shell.vrMission), "");
  Cancel();
  EXPECT_EQ(game.shell.vrCategory, 0);
  EXPECT_EQ(game.shell.vrMission, 0);
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);
}

// Only rows 0 to 3 hold mission lists. Row 4 opens the host's talk and row 5 leaves for the title,
// as the tests below show.
INSTANTIATE_TEST_SUITE_P(Rows, VrMenuCategories,
                         ::testing::Values(CategoryCase{"Sneaking", 0, 10}, CategoryCase{"Weapon", 1, 10},
                                           CategoryCase{"Advanced", 2, 5}, CategoryCase{"Bomb", 3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Category 3 has five missions, so index 5 has an empty help line, and so does category 0, which
// is no category.
TEST_F(VrMenuTest, HelpLinesExistForEveryMissionAndNoneBeyond) {
  EXPECT_STREQ(VrMissionHelp(1, 0), "無駄な動作は一切排除！");
  EXPECT_STREQ(VrMissionHelp(4, 4), "ボム兵わーるど上級編へようこそ！最後にバシッと決めていってね。");
  EXPECT_STREQ(VrMissionHelp(3, 5), "");
  EXPECT_STREQ(VrMissionHelp(0, 0), "");
  EXPECT_STREQ(kVrCategoryHelp[5], "今日はもう終了？");
}

// Row 4 shows one host line, with an index below kVrHostLines. Ten more confirms neither change it
// nor leave the menu.
TEST_F(VrMenuTest, TalkShowsOneLineAndStaysUntilTheMenuIsGone) {
  game.shell.menuCursor = 4;
  Confirm();
  ASSERT_EQ(menu->talkShown, 1);
  EXPECT_LT(menu->talkLine, kVrHostLines);
  const int line = menu->talkLine;
  for (int i = 0; i < 10; ++i) Confirm();
  EXPECT_EQ(menu->talkLine, line);
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);
}

// The confirm frame has no release frame here, because the state has changed by the end of that
// frame. Row 5 leaves for the title with the cursor on 2 and the mission reset to 0.
TEST_F(VrMenuTest, BackToTitleFromTheRowAndByCancel) {
  game.shell.menuCursor = 5;
  game.shell.vrMission = 3;
  game.shell.action[kActionConfirm] = 1;
  menu->Update(0);
  game.shell.action[kActionConfirm] = 0;
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.screenEntered, 0);
  EXPECT_EQ(game.shell.menuCursor, 2);
  EXPECT_EQ(game.shell.vrMission, 0);

  game.shell.gameState = STATE_VR_MENU;
  game.shell.menuCursor = 1;
  // A frame with no input held comes first, so the cancel on the next frame is a fresh press;
  // cancel on the category list also leads to the title.
  menu->Update(0);
  game.shell.action[kActionCancel] = 1;
  menu->Update(0);
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.menuCursor, 2);
}

// The records are indexed by category - 1, mission, place and field: category 3, mission 3 has
// place 0 at 7:01 and place 1 starting at 8. Starting the mission copies the places into
// vrResultTimes, where the unrecorded place 2 reads 59. Area takes 2, subStage takes 3,
// missionNumber takes nextMissionNumber, and the cursor returns to 0.
TEST_F(VrMenuTest, StartingAMissionHandsOverItsPlacesAndLoadsItsStage) {
  menu->records[2][3][0][0] = 7;
  menu->records[2][3][0][1] = 1;
  menu->records[2][3][1][0] = 8;
  menu->marks[2][3] = kVrMarkClean;
  game.shell.menuCursor = 2;
  Confirm();
  for (int i = 0; i < 3; ++i) Down();
  ASSERT_EQ(game.shell.vrMission, 3);
  game.shell.nextMissionNumber = 5;
  // The confirm is held without a release frame, since this frame already switches to
  // STATE_STAGE_LOAD.
  game.shell.action[kActionConfirm] = 1;
  menu->Update(0);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  EXPECT_EQ(game.shell.gameMode, kModeVr);
  EXPECT_EQ(game.shell.area, 2);
  EXPECT_EQ(game.shell.subStage, 3);
  EXPECT_EQ(game.shell.missionNumber, 5);
  EXPECT_EQ(game.shell.menuCursor, 0);
  EXPECT_EQ(game.shell.vrResultTimes[0][0], 7);
  EXPECT_EQ(game.shell.vrResultTimes[0][1], 1);
  EXPECT_EQ(game.shell.vrResultTimes[1][0], 8);
  EXPECT_EQ(game.shell.vrResultTimes[2][0], 59);
  EXPECT_EQ(game.shell.vrResultMark, kVrMarkClean);
  // Advanced 4: weapon 3 with two shots, selected.
  EXPECT_EQ(player.weapons[3], 2);
  EXPECT_EQ(player.selectedWeapon, 3);
}

// A mark byte that matches no known mark, 0x55 here, reaches the shell as kVrMarkNone.
TEST_F(VrMenuTest, AnOddMarkIsHandedOverAsNothing) {
  menu->marks[0][0] = 0x55;
  game.shell.menuCursor = 0;
  Confirm();
  game.shell.action[kActionConfirm] = 1;
  menu->Update(0);
  EXPECT_EQ(game.shell.vrResultMark, kVrMarkNone);
}

// Weapon is category 2, so mission 4 is records[1][4]. The pending result is consumed on the next
// frame either way. 0:04.99 lies below this mission's minimum, so both places stay empty. The
// second result, 4:31.99 for mission 3, is kept, and a freshly constructed VrMenu reads it back
// with its mark.
TEST_F(VrMenuTest, StoredResultIsWrittenAndClampedOnTheNextFrame) {
  game.shell.vrCategory = 2;
  game.shell.vrMission = 4;
  const uint16_t times[3][3] = {{0, 4, 99}, {0, 20, 0}, {59, 59, 99}};  // below Weapon 5's minimum
  for (int p = 0; p < 3; ++p) {
    for (int f = 0; f < 3; ++f) game.shell.vrResultTimes[p][f] = times[p][f];
  }
  game.shell.vrResultMark = kVrMarkClean;
  game.shell.vrResultPending = 1;
  menu->Update(0);
  EXPECT_EQ(game.shell.vrResultPending, 0);
  EXPECT_TRUE(IsEmptyVrTime(menu->records[1][4][0]));
  EXPECT_TRUE(IsEmptyVrTime(menu->records[1][4][1]));

  game.shell.vrMission = 3;
  game.shell.vrResultTimes[0][0] = 4;
  game.shell.vrResultTimes[0][1] = 31;
  game.shell.vrResultPending = 1;
  menu->Update(0);
  VrMenu reread;
  EXPECT_EQ(reread.records[1][3][0][0], 4);
  EXPECT_EQ(reread.records[1][3][0][1], 31);
  EXPECT_EQ(reread.marks[1][3], kVrMarkClean);
}

// A menu entered fresh with category 4 and mission 2 set puts the cursor on that category's row,
// 3, and keeps the mission.
TEST_F(VrMenuTest, ReturningFromAMissionOpensItsCategory) {
  game.shell.vrCategory = 4;
  game.shell.vrMission = 2;
  game.shell.menuCursor = 0;
  game.shell.screenEntered = 0;
  menu->Update(0);
  EXPECT_EQ(game.shell.menuCursor, 3);
  EXPECT_EQ(game.shell.vrMission, 2);
}

// Loadouts: weapons owned (with their shots) and the one selected.
struct LoadoutCase {
  // The weapons are (index, shots) pairs. Every other weapon must read kNotOwned, and selected is
  // the expected selectedWeapon.
  const char* name;
  int category, mission;
  std::vector<std::pair<int, int>> weapons;
  int selected;
};

class VrLoadout : public shell_test::ShellTest, public ::testing::WithParamInterface<LoadoutCase> {};

// Everything set before the call is non-default, so each expectation proves that
// SetUpVrMissionLoadout resets it. It clears items, gadgets, flags and counters, refills life to
// 100, and sets missionRules[1] only in category 1.
TEST_P(VrLoadout, WeaponsAndSelection) {
  const LoadoutCase& k = GetParam();
  player.weapons[9] = 3;
  player.items[1] = 4;
  player.gadgets[5] = 1;
  player.life = 20;
  player.selectedWeapon = 11;
  game.files.saveRecord[63] = game.files.checkpoint[66] = 1;
  game.mission.vrHitsTaken = game.mission.vrDiscoveries = 4;
  game.shell.vrCategory = static_cast<uint16_t>(k.category);
  game.shell.vrMission = static_cast<uint16_t>(k.mission);
  SetUpVrMissionLoadout();
  int owned = 0;
  for (int w = 0; w < kWeaponCount; ++w) owned += player.weapons[w] != kNotOwned;
  EXPECT_EQ(owned, static_cast<int>(k.weapons.size()));
  for (auto [weapon, shots] : k.weapons) EXPECT_EQ(player.weapons[weapon], shots) << weapon;
  EXPECT_EQ(player.selectedWeapon, k.selected);
  EXPECT_EQ(player.items[1], kNotOwned);
  EXPECT_EQ(player.gadgets[0], 0);
  EXPECT_EQ(player.gadgets[5], kNotOwned);
  EXPECT_EQ(player.life, 100);
  EXPECT_EQ(game.files.saveRecord[63], 0);
  EXPECT_EQ(game.files.checkpoint[66], 0);
  EXPECT_EQ(game.mission.vrHitsTaken + game.mission.vrDiscoveries, 0);
  EXPECT_EQ(game.shell.missionRules[1], k.category == 1 ? 1 : 0);
}

// A mission past its list (Bomb index 7) or category 0 gives no weapon and leaves the preset
// selection 11, yet the rest of the reset still happens.
INSTANTIATE_TEST_SUITE_P(
    Table, VrLoadout,
    ::testing::Values(LoadoutCase{"Sneaking7", 1, 6, {{0, 0}}, 0}, LoadoutCase{"Weapon1", 2, 0, {{0, 0}}, 0},
                      LoadoutCase{"Weapon2", 2, 1, {{1, 4}}, 1}, LoadoutCase{"Weapon5", 2, 4, {{4, 2}}, 4},
                      LoadoutCase{"Weapon10", 2, 9, {{2, 1}}, 2}, LoadoutCase{"Advanced1", 3, 0, {{0, 3}, {2, 2}}, 0},
                      LoadoutCase{"Advanced3", 3, 2, {{3, 2}, {4, 0}}, 4}, LoadoutCase{"Bomb3", 4, 2, {{2, 3}, {4, 3}}, 4},
                      LoadoutCase{"Bomb5", 4, 4, {{2, 1}, {4, 2}}, 4}, LoadoutCase{"BombOutOfRange", 4, 7, {}, 11},
                      LoadoutCase{"NoCategory", 0, 0, {}, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// The result of a cleared mission: penalties, its place, the mark.
struct ResultCase {
  // The times are {minutes, seconds, hundredths}. A place of 1 to 3 is the rank taken, 0 means
  // none, and the marks are the raw bytes before and after.
  const char* name;
  int minutes, seconds, hundredths, hours;
  int discoveries, hits;
  uint16_t best[3][3];
  uint8_t markBefore;
  uint16_t expectTime[3];
  int place;
  uint16_t expectBest[3][3];
  uint8_t mark;
};

class VrResult : public shell_test::ShellTest, public ::testing::WithParamInterface<ResultCase> {};

// ComputeVrResult adds the penalties to the clock, ranks the time into vrResultTimes and raises
// vrResultPending, which the menu consumes on its next frame.
TEST_P(VrResult, RankedIntoTheThreePlaces) {
  const ResultCase& k = GetParam();
  game.shell.clockMinutes = static_cast<uint16_t>(k.minutes);
  game.shell.clockSeconds = static_cast<uint16_t>(k.seconds);
  game.shell.clockHundredths = static_cast<uint16_t>(k.hundredths);
  game.shell.clockHours = static_cast<uint16_t>(k.hours);
  game.mission.vrDiscoveries = static_cast<uint16_t>(k.discoveries);
  game.mission.vrHitsTaken = static_cast<uint16_t>(k.hits);
  for (int p = 0; p < 3; ++p) {
    for (int f = 0; f < 3; ++f) game.shell.vrResultTimes[p][f] = k.best[p][f];
  }
  game.shell.vrResultMark = k.markBefore;
  ComputeVrResult();
  EXPECT_EQ(game.shell.vrResultPending, 1);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(vrResultPanel.time[f], k.expectTime[f]) << f;
  EXPECT_EQ(vrResultPanel.place, k.place);
  for (int p = 0; p < 3; ++p) {
    for (int f = 0; f < 3; ++f) EXPECT_EQ(game.shell.vrResultTimes[p][f], k.expectBest[p][f]) << p << "/" << f;
  }
  EXPECT_EQ(game.shell.vrResultMark, k.mark);
}

// An empty place is 59:59.99, and its minutes field reads 59.
constexpr uint16_t kE = 59;  // the empty place is 59:59.99
// From these cases: 0:50.00 with one discovery gives 1:10.00, so a discovery adds 20 seconds.
// 0:10.50 with two hits gives 0:40.50, so a hit adds 15 seconds. A time equal to a place goes in
// at that place and pushes the rest down. 59:30.00 plus 40 seconds clamps to 59:59.99. The mark
// goes from 0x40 to 0x41 on a clean first place and from 0x41 to 0x40 on a first place with a
// discovery; a result that takes another place leaves it as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, VrResult,
    ::testing::Values(
        ResultCase{"FirstPlayIsBestAndClean", 1, 2, 3, 0, 0, 0, {{kE, 59, 99}, {kE, 59, 99}, {kE, 59, 99}}, 0x40,
                   {1, 2, 3}, 1, {{1, 2, 3}, {kE, 59, 99}, {kE, 59, 99}}, 0x41},
        ResultCase{"FasterPushesTheOthersDown", 1, 0, 0, 0, 0, 0, {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}}, 0x40,
                   {1, 0, 0}, 1, {{1, 0, 0}, {1, 10, 0}, {1, 20, 0}}, 0x41},
        ResultCase{"EqualTakesThePlace", 1, 20, 0, 0, 0, 0, {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}}, 0x41,
                   {1, 20, 0}, 2, {{1, 10, 0}, {1, 20, 0}, {1, 20, 0}}, 0x41},
        ResultCase{"SlowerThanAllKeepsTheTable", 2, 0, 0, 0, 0, 0, {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}}, 0x41,
                   {2, 0, 0}, 0, {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}}, 0x41},
        ResultCase{"DiscoveredBestGetsNoMark", 0, 50, 0, 0, 1, 0, {{kE, 59, 99}, {kE, 59, 99}, {kE, 59, 99}}, 0x41,
                   {1, 10, 0}, 1, {{1, 10, 0}, {kE, 59, 99}, {kE, 59, 99}}, 0x40},
        ResultCase{"HitBestGetsNoMark", 0, 10, 50, 0, 0, 2, {{0, 30, 0}, {kE, 59, 99}, {kE, 59, 99}}, 0x41,
                   {0, 40, 50}, 2, {{0, 30, 0}, {0, 40, 50}, {kE, 59, 99}}, 0x41},
        ResultCase{"PenaltiesPastAnHourAreTheSlowestTime", 59, 30, 0, 0, 2, 0, {{kE, 59, 99}, {kE, 59, 99}, {kE, 59, 99}},
                   0x40, {59, 59, 99}, 1, {{59, 59, 99}, {kE, 59, 99}, {kE, 59, 99}}, 0x40},
        // The clock's minutes wrap into its hours; an hour and five minutes is not 5:00.
        ResultCase{"AnHourOnTheClockIsTheSlowestTime", 5, 0, 0, 1, 0, 0, {{kE, 59, 99}, {kE, 59, 99}, {kE, 59, 99}}, 0x40,
                   {59, 59, 99}, 1, {{59, 59, 99}, {kE, 59, 99}, {kE, 59, 99}}, 0x41}),
    [](const auto& info) { return std::string(info.param.name); });

// With both leading arguments 0, a time of 0:07.60 grades 0, 0:10.01 grades 5, and the empty
// 59:59.99 grades -1.
TEST(VrResultGrade, ByTheMissionLimits) {
  const uint16_t ss[3] = {0, 7, 60}, d[3] = {0, 10, 1}, none[3] = {59, 59, 99};
  EXPECT_EQ(VrResultGrade(0, 0, ss), 0);
  EXPECT_EQ(VrResultGrade(0, 0, d), 5);
  EXPECT_EQ(VrResultGrade(0, 0, none), -1);
}

}  // namespace
