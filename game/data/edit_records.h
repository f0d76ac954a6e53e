// The stage editor's small records that the game data holds: a pair of whole numbers and
// one enemy slot of the edited stage.
#pragma once
#include <cstdint>

struct IntPair {
  int32_t x;
  int32_t y;
  IntPair() : x(0), y(0) {}
  ~IntPair() {}
};

// One of the twenty enemy slots of the edited stage; type 0 is an empty slot.
struct EditEnemy {
  uint32_t type;
  uint8_t equipment = 0;
  uint32_t facing = 0;  // 0 right, 1 left
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  uint8_t initialBehaviour = 0;
  uint8_t normalBehaviour = 0;
  uint8_t attackBehaviour = 0;
  uint8_t alertBehaviour = 0;
  EditEnemy() : type(0) {}
  ~EditEnemy() {}
};
