// The per-frame player update: gravity, landing on map objects, walking, running,
// sneaking, crouching, jumping, springs and conveyors, aiming and the camera that follows.
#pragma once

#include "game/data/player_actions.h"

// pad: the frame's one reading of the pad-and-keyboard mask, the one its action inputs were
// mapped from; a second reading here could see other keys than the rest of the frame.
void UpdatePlayer(int pad);
// The player stands still for a scene that waits for it: free, or in a state that only the
// player's own keys end and a held player keeps (hanging on a caught wire, waiting inside a
// hiding place).
bool PlayerAtRest();
// The wire is let go: the player is free, the wire's shot gone.
void EndWire();
// Vertical camera follow in stages more than one screen high: the player and the camera
// move together by dy near the top and bottom of the screen.
void ScrollWithPlayer(int dy);
// After a climb onto a ledge: while the player is high on the screen and the camera is below
// the stage's top, the camera and the player move down by the step together (the camera no
// further than the top).
void UpdateVerticalScroll(int step);

// The largest scroll of the stage: (width − 1) × 800 across, −(height − 1) × 600 down.
int MaxScrollX();
int MinScrollY();
// Puts a camera that has run past an end of the stage back at that end, moving the player
// on screen by as much so that its place in the world stays.
void ClampScrollX();
void ClampScrollY();
