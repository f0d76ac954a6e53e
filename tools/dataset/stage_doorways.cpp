// Where the up key starts two things at once: a door, a terminal, a hiding place or a ladder's
// climb sharing a place of the player's. One press of up means one thing.
#include "tools/dataset/stage_maps.h"

#include <string>
#include <vector>

#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace {

// The player's points (world pixels, both ends included) at which the up key starts the
// feature whose cell's top-left corner is (left, top): the map objects' standard test for a
// door, a terminal and a hiding place; for a ladder its contact and its reach together, which
// run from the cell's top down to the floor under its foot, so a climb passes through all of
// them.
struct Reach {
  int left, top, right, bottom;
};

Reach UpReach(int code, int left, int top) {
  if (code == tile::kLadder) return {left + 11, top - 9, left + 29, top + 79};
  return {left - 9, top - 19, left + 49, top + 59};
}

bool IsDoor(int code) { return code >= 1 && code <= tile::kLastDoor; }

}  // namespace

bool StartedByUp(int code) { return code == tile::kTerminal || code == tile::kHidingPlace || code == tile::kLadder; }

int UpReachSharedWith(const std::string& record, int code, int column, int row) {
  using stage_maps::kColumns, stage_maps::kRows, stage_maps::kCellSize;
  const Reach f = UpReach(code, column * kCellSize, row * kCellSize);
  // Whether a ladder's climb counts: for a terminal and a hiding place; ladders side by side
  // climb alike.
  const bool ladders = code != tile::kLadder;
  int found = 0;
  // A ladder's reach runs two cells down from its cell, the others' one cell either way.
  for (int r = row - 2; r <= row + 2; ++r) {
    for (int c = column - 1; c <= column + 1; ++c) {
      if (c < 0 || c >= kColumns || r < 0 || r >= kRows) continue;
      const int other = static_cast<uint8_t>(record[static_cast<size_t>(r * kColumns + c)]);
      if (!IsDoor(other) && !(ladders && other == tile::kLadder)) continue;
      const Reach d = UpReach(other, c * kCellSize, r * kCellSize);
      if (f.left > d.right || d.left > f.right || f.top > d.bottom || d.top > f.bottom) continue;
      if (IsDoor(other)) return other;
      found = other;
    }
  }
  return found;
}

std::vector<UpFeatureClash> UpFeatureClashes(const std::string& record) {
  using stage_maps::kColumns, stage_maps::kRows;
  std::vector<UpFeatureClash> found;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (!StartedByUp(code)) continue;
    const int column = i % kColumns, row = i / kColumns;
    if (const int with = UpReachSharedWith(record, code, column, row)) found.push_back({with, code, column, row});
  }
  return found;
}

}  // namespace dataset
