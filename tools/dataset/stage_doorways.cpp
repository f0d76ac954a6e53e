// The doors' reach against the other things the up key starts: one press of up in front of a
// door means only the door.
#include "tools/dataset/stage_maps.h"

#include <string>
#include <vector>

#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace {

// The player's points (world pixels, both ends included) at which the up key starts the
// feature whose cell's top-left corner is (left, top): the map objects' standard test for a
// door, a terminal and a hiding place; for a ladder its contact and its reach together.
struct Reach {
  int left, top, right, bottom;
};

Reach UpReach(int code, int left, int top) {
  if (code == tile::kLadder) return {left + 11, top - 9, left + 29, top + 79};
  return {left - 9, top - 19, left + 49, top + 59};
}

}  // namespace

bool StartedByUp(int code) { return code == tile::kTerminal || code == tile::kHidingPlace || code == tile::kLadder; }

int DoorWithinUpReach(const std::string& record, int code, int column, int row) {
  using stage_maps::kColumns, stage_maps::kRows, stage_maps::kCellSize;
  const Reach f = UpReach(code, column * kCellSize, row * kCellSize);
  // A ladder's reach runs two cells down from its cell, the others' one cell either way.
  for (int r = row - 1; r <= row + 2; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (c < 0 || c >= kColumns || r < 0 || r >= kRows) continue;
      const int door = static_cast<uint8_t>(record[static_cast<size_t>(r * kColumns + c)]);
      if (door < 1 || door > tile::kLastDoor) continue;
      const Reach d = UpReach(door, c * kCellSize, r * kCellSize);
      if (f.left <= d.right && d.left <= f.right && f.top <= d.bottom && d.top <= f.bottom) return door;
    }
  }
  return 0;
}

std::vector<UpFeatureAtDoor> UpFeaturesAtDoors(const std::string& record) {
  using stage_maps::kColumns, stage_maps::kRows, stage_maps::kCellSize;
  std::vector<UpFeatureAtDoor> found;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (!StartedByUp(code)) continue;
    const int column = i % kColumns, row = i / kColumns;
    if (const int door = DoorWithinUpReach(record, code, column, row)) found.push_back({door, code, column, row});
  }
  return found;
}

}  // namespace dataset
