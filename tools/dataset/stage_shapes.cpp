#include "tools/dataset/stage_shapes.h"

#include <cstdint>
#include <vector>

#include "game/data/stage_format.h"

namespace dataset {
namespace {

constexpr int kShapeColumns = stage_record::kColumns;
constexpr int kShapeScreenColumns = 20;
constexpr int kShapeScreenRows = 15;
// A row is a floor where three in four of its cells carry a player: the pits and pitfalls of
// its rooms aside, it spans the stage.
constexpr int kFloorShare = 75;
// Room between two full-width floors in the stacked skeleton, and the least room of a hall.
constexpr int kCorridorRoom = 5;
constexpr int kHallRoom = 7;

// Whatever a player stands on or walks against: blocks of every kind, ledges, ladders, the
// mechanisms laid into floors.
bool Carries(int code) {
  return (code >= 21 && code <= 62) || (code >= 65 && code <= 85) || (code >= 89 && code <= 92);
}

}  // namespace

const char* ShapeName(ShapeFamily family) {
  switch (family) {
    case ShapeFamily::kStacked: return "stacked corridors";
    case ShapeFamily::kShaft: return "shaft";
    case ShapeFamily::kHall: return "hall";
    case ShapeFamily::kIrregular: return "split levels";
  }
  return "?";
}

ShapeFamily ClassifyShape(const std::string& record) {
  if (record.size() < static_cast<size_t>(stage_record::kBytes)) return ShapeFamily::kIrregular;
  const int width = static_cast<uint8_t>(record[stage_record::kScreensX]) * kShapeScreenColumns;
  const int height = static_cast<uint8_t>(record[stage_record::kScreensY]) * kShapeScreenRows;
  if (width < 3 || height < 3 || width > kShapeColumns || height > stage_record::kRows) return ShapeFamily::kIrregular;
  const auto carries = [&](int c, int r) { return Carries(static_cast<uint8_t>(record[static_cast<size_t>(stage_record::kGrid + r * kShapeColumns + c)])); };
  std::vector<bool> floor(static_cast<size_t>(height), false);
  floor[0] = floor[static_cast<size_t>(height - 1)] = true;
  for (int r = 1; r < height - 1; ++r) {
    int carried = 0;
    for (int c = 1; c < width - 1; ++c) carried += carries(c, r) ? 1 : 0;
    floor[static_cast<size_t>(r)] = carried * 100 >= (width - 2) * kFloorShare;
  }
  // A fall down a two-cell opening that passes through two floors or more.
  for (int c = 1; c + 1 < width - 1; ++c) {
    int crossed = 0;
    for (int r = 1; r < height - 1; ++r) {
      if (carries(c, r) || carries(c + 1, r)) {
        crossed = 0;
      } else if (floor[static_cast<size_t>(r)] && ++crossed >= 2) {
        return ShapeFamily::kShaft;
      }
    }
  }
  bool stacked = true;
  for (int r = 0, last = 0; r < height; ++r) {
    if (!floor[static_cast<size_t>(r)]) continue;
    if (r - last - 1 > kCorridorRoom) stacked = false;
    last = r;
  }
  if (stacked) return ShapeFamily::kStacked;
  // A hall: between two floors a space as tall as a hall, open from its floor to its ceiling
  // somewhere, not a stack of split levels.
  for (int r = 0, last = 0; r < height; ++r) {
    if (!floor[static_cast<size_t>(r)]) continue;
    if (r - last - 1 >= kHallRoom) {
      for (int c = 1; c < width - 1; ++c) {
        int open = 0;
        for (int y = last + 1; y < r; ++y) open = carries(c, y) ? 0 : open + 1;
        if (open >= kHallRoom) return ShapeFamily::kHall;
      }
    }
    last = r;
  }
  return ShapeFamily::kIrregular;
}

}  // namespace dataset
