/*
 * Clears every action flag, then sets the flag of each action whose assigned button bit is in the
 * pad mask, read through keyAssign. SwapKeyAssign gives an action to a button and hands that
 * button's old action to the button that held it.
 */
#include "game/data/action_mapping.h"

#include "game/data/game_data.h"

void MapPadToActions(int pad) {
  for (int a = 1; a <= kActionCount; ++a) game.shell.action[a] = 0;
  for (int b = 1; b <= kActionCount; ++b) {
    if ((pad & PadButtonBit(b)) == 0) continue;
    const int a = game.files.keyAssign[b];
    // Assignments outside 1..kActionCount set no action.
    if (a >= 1 && a <= kActionCount) game.shell.action[a] = 1;
  }
}

void SwapKeyAssign(int button) {
  if (button < 1 || button > kActionCount) return;
  const int wanted = game.shell.menuCursor + 1;
  for (int i = 1; i <= kActionCount; ++i) {
    if (game.shell.keyAssignWork[i] == wanted) {
      game.shell.keyAssignWork[i] = game.shell.keyAssignWork[button];
      game.shell.keyAssignWork[button] = wanted;
      return;
    }
  }
  game.shell.keyAssignWork[button] = wanted;
}
