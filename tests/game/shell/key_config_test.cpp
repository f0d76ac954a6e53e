/*
 * Drives the key configuration screen frame by frame in the running game. Entry copies the
 * committed nine-entry assignment keyAssign into the work copy keyAssignWork. A button pressed on
 * an action row swaps entries in the work copy only. Row 8 commits the work copy and writes the
 * settings file, and row 9 drops it; both return to the options. The tests compare snapshots of
 * both arrays.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

std::array<int, 9> Work() {
  std::array<int, 9> work;
  std::copy(game.shell.keyAssignWork, game.shell.keyAssignWork + 9, work.begin());
  return work;
}
std::array<int, 9> Assigned() {
  std::array<int, 9> keys;
  std::copy(game.files.keyAssign, game.files.keyAssign + 9, keys.begin());
  return keys;
}

// The identity mapping, action i on button i, which is the committed assignment after boot.
constexpr std::array<int, 9> kDefault = {0, 1, 2, 3, 4, 5, 6, 7, 8};

class KeyConfigTest : public GameRunTest {
 protected:
  // Enters the key configuration from the options, as its row 7 does.
  void Enter() {
    // After booting, the options run one frame of entry, then key configuration is entered at row
    // 0 with screenEntered 0, so its entry copy runs on this frame.
    WriteBootData();
    Start();
    FramesWhileIn(STATE_BOOT);
    game.shell.gameState = STATE_OPTIONS;
    game.shell.screenEntered = 0;
    Frame();
    game.shell.gameState = STATE_KEY_CONFIG;
    game.shell.screenEntered = 0;
    game.shell.menuCursor = 0;
    Frame();
  }

  void MoveTo(int row) {
    while (game.shell.menuCursor != row) Press(key::kDown);
  }
};

TEST_F(KeyConfigTest, EntryCopiesTheAssignmentOnce) {
  Enter();
  EXPECT_EQ(game.shell.screenEntered, 1);
  EXPECT_EQ(Work(), Assigned());
  // The work copy is taken only on entry; screenEntered is already 1, so a later change to
  // keyAssign does not reach it.
  game.files.keyAssign[1] = 5;
  Frame();
  EXPECT_EQ(game.shell.keyAssignWork[1], 1);
}

TEST_F(KeyConfigTest, ButtonOnAnActionRowTakesThatAction) {
  Enter();
  Frame({key::kC});  // button 3 on row 0 (action 1)
  // Button 3 on the row for action 1 swaps those two entries, giving {0, 3, 2, 1, ...}.
  EXPECT_EQ(Work(), (std::array<int, 9>{0, 3, 2, 1, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Assigned(), kDefault) << "nothing is committed yet";
  Frame({key::kC});
  Frame({key::kC});
  EXPECT_EQ(game.shell.keyAssignWork[3], 1) << "a held button swaps once";
  EXPECT_EQ(game.shell.keyAssignWork[1], 3);
  Frame();
  Frame({key::kZ});  // confirm is button 1, now on row 0 a button like any other
  EXPECT_EQ(game.shell.keyAssignWork[1], 1);
  EXPECT_EQ(game.shell.keyAssignWork[3], 3);
  EXPECT_EQ(game.shell.gameState, STATE_KEY_CONFIG);
}

TEST_F(KeyConfigTest, CommitRowStoresTheAssignmentAndWritesTheSettings) {
  Enter();
  Press(key::kX);  // button 2 gets action 1
  MoveTo(8);
  Frame({key::kZ});  // the actions follow the committed assignment until the commit
  EXPECT_EQ(game.shell.gameState, STATE_OPTIONS);
  EXPECT_EQ(game.shell.screenEntered, 1) << "the options keep their screen";
  EXPECT_EQ(game.shell.menuCursor, 0);
  EXPECT_EQ(game.shell.keyLatch, 1);
  EXPECT_EQ(Assigned(), (std::array<int, 9>{0, 2, 1, 3, 4, 5, 6, 7, 8}));
  const std::string prefs = testing_support::ReadFileBytes(File("pre.dat"));
  // The settings file is 50 bytes, and bytes 1 and 2 hold the swapped assignment.
  ASSERT_EQ(prefs.size(), 50u);
  EXPECT_EQ(prefs[1], 2);
  EXPECT_EQ(prefs[2], 1);
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[kSoundConfirm]), 1);
}

TEST_F(KeyConfigTest, CancelRowDropsTheWorkCopy) {
  Enter();
  Press(key::kX);
  Frame({key::kUp});
  // The test presses X on row 0 to swap, moves to row 9 and confirms; the committed assignment
  // stays at the default.
  EXPECT_EQ(game.shell.menuCursor, 9) << "up from the first row wraps to the last";
  Frame();
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_OPTIONS);
  EXPECT_EQ(Assigned(), kDefault);
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[kSoundCancel]), 1);
}

TEST_F(KeyConfigTest, ButtonsOtherThanConfirmDoNothingOnTheLastRows) {
  Enter();
  MoveTo(8);
  Frame({key::kC});
  Frame();
  MoveTo(9);
  Frame({key::kS});
  // Neither C on row 8 nor S on row 9 changes the work copy or leaves the screen.
  EXPECT_EQ(Work(), kDefault);
  EXPECT_EQ(game.shell.gameState, STATE_KEY_CONFIG);
  Frame();
  Press(key::kDown);
  EXPECT_EQ(game.shell.menuCursor, 0) << "down from the last row wraps to the first";
}

}  // namespace
