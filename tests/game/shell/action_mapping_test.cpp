/*
 * Checks how pad button bits become the eight action flags through the keyAssign table, and how
 * SwapKeyAssign edits the keyAssignWork copy. Assign loads a nine-entry table in which index 0 is
 * unused and buttons 1 to 8 map to actions. Actions prints action[1..8] as digits or dots, so
 * "1......8" means actions 1 and 8 are set.
 */
#include "game/data/action_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "tests/game/shell/shell_fixture.h"

namespace {

using ActionMappingTest = shell_test::ShellTest;

void Assign(std::array<int, 9> keys) { std::copy(keys.begin(), keys.end(), game.files.keyAssign); }

std::string Actions() {
  std::string held;
  for (int a = 1; a <= 8; ++a) held += game.shell.action[a] ? char('0' + a) : '.';
  return held;
}

TEST_F(ActionMappingTest, ButtonsBecomeTheirAssignedActions) {
  struct Case {
    const char* name;
    std::array<int, 9> keys;
    int pad;
    const char* actions;
  };
  // 0xFF0 presses all eight buttons. With the table {0,2,2,...}, buttons 1 and 2 both give action
  // 2 and no button gives action 1, hence ".2345678". The assignments 0, 9, -1 and 255 on buttons
  // 1 to 4 set nothing.
  const Case cases[] = {
      {"default", {0, 1, 2, 3, 4, 5, 6, 7, 8}, PadButtonBit(1) | PadButtonBit(8), "1......8"},
      {"directions are no actions", {0, 1, 2, 3, 4, 5, 6, 7, 8}, kPadUp | kPadDown | kPadLeft | kPadRight,
       "........"},
      {"swapped", {0, 3, 2, 1, 4, 5, 6, 7, 8}, PadButtonBit(1), "..3....."},
      {"two buttons share an action", {0, 2, 2, 3, 4, 5, 6, 7, 8}, PadButtonBit(1), ".2......"},
      {"an action with no button is never set", {0, 2, 2, 3, 4, 5, 6, 7, 8}, 0xFF0, ".2345678"},
      {"out-of-range assignments are ignored", {0, 0, 9, -1, 255, 5, 6, 7, 8}, 0xFF0, "....5678"},
      {"bits past button 8 are no buttons", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0x1000 | 0x2000, "........"},
  };
  for (const Case& c : cases) {
    Assign(c.keys);
    game.shell.action[3] = 1;  // last frame's flags never survive
    MapPadToActions(c.pad);
    EXPECT_EQ(Actions(), c.actions) << c.name;
  }
}

TEST_F(ActionMappingTest, SwapGivesTheCursorActionToTheButton) {
  Assign({0, 1, 2, 3, 4, 5, 6, 7, 8});
  // SwapKeyAssign works on the work copy, so that copy is seeded from the live table first. Cursor
  // 0 with button 3 gives button 3 action 1, and gives button 1, which held action 1, button 3's
  // old action 3.
  std::copy(game.files.keyAssign, game.files.keyAssign + 9, game.shell.keyAssignWork);
  game.shell.menuCursor = 0;  // action 1
  SwapKeyAssign(3);
  EXPECT_EQ(game.shell.keyAssignWork[3], 1);
  EXPECT_EQ(game.shell.keyAssignWork[1], 3);
}

TEST_F(ActionMappingTest, SwapsKeepAPermutation) {
  std::array<int, 9> work = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::copy(work.begin(), work.end(), game.shell.keyAssignWork);
  unsigned seed = 12345;
  for (int step = 0; step < 500; ++step) {
    // A fixed-seed linear congruential step, wrapping modulo 2^32, so the 500 swaps are the same
    // on every run. The last check derives the same button from the seed again.
    seed = seed * 1103515245 + 12345;
    game.shell.menuCursor = static_cast<int>((seed >> 16) % 8);
    SwapKeyAssign(static_cast<int>((seed >> 8) % 8) + 1);
    std::array<int, 8> sorted;
    std::copy(game.shell.keyAssignWork + 1, game.shell.keyAssignWork + 9, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8})) << "step " << step;
    ASSERT_EQ(game.shell.keyAssignWork[(seed >> 8) % 8 + 1], game.shell.menuCursor + 1);
  }
}

// Button 1 is the first to hold action 2, so only it takes button 5's old action 5, and button 2
// keeps 2.
TEST_F(ActionMappingTest, SwapWithDuplicatesMovesOnlyTheFirstMatch) {
  std::array<int, 9> work = {0, 2, 2, 3, 4, 5, 6, 7, 8};
  std::copy(work.begin(), work.end(), game.shell.keyAssignWork);
  game.shell.menuCursor = 1;  // action 2, held by buttons 1 and 2
  SwapKeyAssign(5);
  EXPECT_EQ(game.shell.keyAssignWork[1], 5);
  EXPECT_EQ(game.shell.keyAssignWork[2], 2);
  EXPECT_EQ(game.shell.keyAssignWork[5], 2);
}

TEST_F(ActionMappingTest, SwapToAnActionNoButtonHoldsJustAssignsIt) {
  std::array<int, 9> work = {0, 2, 2, 3, 4, 5, 6, 7, 8};
  std::copy(work.begin(), work.end(), game.shell.keyAssignWork);
  game.shell.menuCursor = 0;  // action 1, held by no button
  SwapKeyAssign(4);
  EXPECT_EQ(game.shell.keyAssignWork[4], 1);
  EXPECT_EQ(game.shell.keyAssignWork[1], 2);

  // Buttons 0 and 9 lie outside 1..8; entry 0 staying 0 shows that neither call wrote.
  SwapKeyAssign(0);
  SwapKeyAssign(9);
  EXPECT_EQ(game.shell.keyAssignWork[0], 0) << "buttons outside 1..8 are refused";
}

}  // namespace
