// The table of game states: the handler each state runs once per frame.
#pragma once

#include <span>

using StateHandler = void (*)(int pad);

// The state numbers the table holds: 0 to kStateCount - 1.
constexpr int kStateCount = 100;

// A state's row: its number, the handler it runs and its name in GameStateId.
struct StateRow {
  int state = -1;
  StateHandler handler = nullptr;
  const char* name = nullptr;
};

// The handler of a state, or null for a state that runs nothing (no handler, a value
// outside the table).
StateHandler GetStateHandler(int state);
// Runs the handler of the state with this frame's pad mask, if it has one.
void RunGameState(int state, int pad);
// The rows of the table, one for each state of GameStateId, in number order: the table is
// made from a switch over GameStateId, which does not compile without every state's row.
std::span<const StateRow> StateRows();
