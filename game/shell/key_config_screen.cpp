/*
 * Lets the player reassign buttons to actions on a ten-row screen: eight action rows, then commit
 * and cancel. UpdateKeyConfig copies the saved assignment into game.shell.keyAssignWork on entry,
 * and all edits go to that copy. Only commit writes it back to game.files.keyAssign and the
 * settings file. Cancel returns to the options screen and leaves the saved assignment as it was.
 */
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

// Rows below kCommitRow are actions; the cursor wraps over all kRowCount rows.
constexpr int kCommitRow = 8;
constexpr int kCancelRow = 9;
constexpr int kRowCount = 10;
constexpr int kEntryWaitMs = 500;
constexpr int kRowsX = 170, kRowsY = 175;
constexpr int kRowPitch = 30;
constexpr int kRowWidth = 215, kRowHeight = 31;
constexpr int kLabelX = 410;
constexpr int kLabelSourceX = 286;
constexpr int kLabelWidth = 180;

void DrawBackground() {
  DrawRectGraph(0, 0, 0, 0, kScreenWidth, kScreenHeight, game.shell.graphs[graph_slot::kOptionBack], 1, 0);
  // The heading has its own place in the pieces, clear of the option rows.
  DrawRectGraph(325, 35, 260, 260, 220, 40, game.shell.graphs[graph_slot::kOptionPieces], 1, 0);
}

// All rows at half strength, then the cursor's row again at full strength from the same place on
// the sheet.
void DrawRows() {
  const int rows = game.shell.graphs[graph_slot::kOptionRows];
  SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  DrawRectGraph(kRowsX, kRowsY, 0, 0, kRowWidth, 335, rows, 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  const int row = game.shell.menuCursor;
  if (row >= 0 && row < kCommitRow) {
    DrawRectGraph(kRowsX, kRowsY + kRowPitch * row, 0, kRowPitch * row, kRowWidth, kRowHeight, rows, 1, 0);
  } else if (row == kCommitRow) {
    DrawRectGraph(kRowsX, 445, 0, 270, kRowWidth, kRowHeight, rows, 1, 0);
  } else if (row == kCancelRow) {
    DrawRectGraph(kRowsX, 475, 0, 300, kRowWidth, kRowHeight, rows, 1, 0);
  }

  // Each button b assigned to action a puts button b's label (sheet row b - 1) beside action row
  // a, brightened on the cursor's row.
  for (int a = 1; a <= kActionCount; ++a) {
    for (int b = 1; b <= kActionCount; ++b) {
      if (game.shell.keyAssignWork[b] != a) continue;
      const int y = kRowsY + kRowPitch * (a - 1);
      const int sourceY = kRowPitch * (b - 1);
      SetDrawBlendMode(kBlendAlpha, kHalfStrength);
      DrawRectGraph(kLabelX, y, kLabelSourceX, sourceY, kLabelWidth, kRowHeight, rows, 1, 0);
      SetDrawBlendMode(kBlendNone, 0);
      if (row == a - 1) DrawRectGraph(kLabelX, y, kLabelSourceX, sourceY, kLabelWidth, kRowHeight, rows, 1, 0);
    }
  }
}

// The first button held this frame, 0 when none.
int HeldButton(int pad) {
  // Checks buttons in number order, so the lowest-numbered of several held buttons wins.
  for (int b = 1; b <= kActionCount; ++b) {
    if ((pad & PadButtonBit(b)) != 0) return b;
  }
  return 0;
}

}  // namespace

void UpdateKeyConfig(int pad) {
  DrawBackground();
  if (game.shell.screenEntered == 0) {
    for (int b = 1; b <= kActionCount; ++b) game.shell.keyAssignWork[b] = game.files.keyAssign[b];
    game.shell.screenEntered = 1;
    // Blocks for half a second on entry.
    WaitTime(kEntryWaitMs);
  }
  DrawRows();

  const bool confirm = game.shell.action[kActionConfirm] != 0;
  const int button = HeldButton(pad);
  // Checked in this order: up, down, commit, cancel, then a held button on an action row; each
  // acts once per press through the latch, and only a frame that matches none of them clears it.
  if ((pad & kPadUp) != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor <= 0 ? kRowCount - 1 : game.shell.menuCursor - 1;
    }
  } else if ((pad & kPadDown) != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor >= kRowCount - 1 ? 0 : game.shell.menuCursor + 1;
    }
  } else if (confirm && game.shell.menuCursor == kCommitRow) {
    if (game.shell.keyLatch == 0) {
      PlaySoundEffect(kSoundConfirm);
      game.shell.menuCursor = 0;
      game.shell.gameState = STATE_OPTIONS;
      // Commit copies the working assignment back and saves the settings; the latch keeps the held
      // confirm from acting on the options screen.
      for (int b = 1; b <= kActionCount; ++b) game.files.keyAssign[b] = game.shell.keyAssignWork[b];
      WriteSettingsFile();
      game.shell.keyLatch = 1;
    }
  } else if (confirm && game.shell.menuCursor == kCancelRow) {
    if (game.shell.keyLatch == 0) {
      PlaySoundEffect(kSoundCancel);
      game.shell.menuCursor = 0;
      game.shell.gameState = STATE_OPTIONS;
      game.shell.keyLatch = 1;
    }
  } else if (button != 0 && game.shell.menuCursor >= 0 && game.shell.menuCursor < kCommitRow) {
    if (game.shell.keyLatch == 0) {
      SwapKeyAssign(button);
      game.shell.keyLatch = 1;
    }
  } else {
    game.shell.keyLatch = 0;
  }
}
