// Pad buttons turned into game actions through the user's key assignment, and the one-press
// latch the menus share (the key-configuration screen is the shell's).
#pragma once
#include "game/data/game_data.h"

// Bits of the pad-and-keyboard mask.
constexpr int kPadDown = 0x1;
constexpr int kPadLeft = 0x2;
constexpr int kPadRight = 0x4;
constexpr int kPadUp = 0x8;
// Button b (1..8) is this bit shifted left by b - 1.
constexpr int kPadButton1 = 0x10;
// Pad 1 merged with the keyboard.
constexpr int kPadOneWithKeyboard = 0x1001;

// Actions every screen shares.
constexpr int kActionConfirm = 1;
constexpr int kActionCancel = 2;
// The actions of mission play.
constexpr int kInputFire = 1, kInputJump = 2, kInputInteract = 3, kInputSneak = 4, kInputPause = 5, kInputWeapon = 6,
              kInputGadget = 7;

// Frames an action is held before the menus repeat it.
constexpr int kMenuRepeatDelay = 20;

// Whether the action's button is held this frame.
inline bool ActionHeld(int action) { return game.shell.action[action] != 0; }

constexpr int PadButtonBit(int button) { return kPadButton1 << (button - 1); }

void MapPadToActions(int pad);
// Gives the action under the cursor (menuCursor + 1) to the button in keyAssignWork.
void SwapKeyAssign(int button);
