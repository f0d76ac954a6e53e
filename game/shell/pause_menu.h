// The pause menu over mission play: the menu (page 0), the weapon (1) and gadget (2) lists,
// and the list cursor of those pages.
#pragma once

// One frame of the menu while the mission is paused.
void UpdatePauseMenu(int pad);

// One frame of a held direction in a list of rows: the first frame moves, then every frame
// from the 21st on; up moves to the next row, down to the previous, both wrapping.
void ListCursorStep(bool up, int rows);
