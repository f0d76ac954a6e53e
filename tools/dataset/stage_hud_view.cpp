// What the HUD hides of a stage on its first screen: the panels the mission frame draws over
// the world are where they always are, and the camera's first place follows from the start.
#include <algorithm>
#include <string>
#include <vector>

#include "game/data/hud_layout.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace {

struct ScreenBox {
  int left, top, right, bottom;  // right and bottom exclusive
};

// The HUD's panels as the mission frame draws them: the life gauge's frame, the weapon
// panel, and the VR clock's digits and separators at the top right.
constexpr ScreenBox Exclusive(hud_layout::Panel p) { return {p.x, p.y, p.x + p.w, p.y + p.h}; }
constexpr ScreenBox kPanelsOverPlay[] = {Exclusive(hud_layout::kLifeGauge), Exclusive(hud_layout::kWeaponPanel),
                                     Exclusive(hud_layout::kVrClock)};
// A thing counts as hidden when a panel covers this share of its cell, in hundredths: the
// gauge's edge over a cell's rim leaves it plain to see.
constexpr int kHiddenShare = 25;

bool Needed(int code) {
  return IsThingToReach(code) || (code >= 1 && code <= tile::kLastDoor) || code == tile::kTerminal ||
         code == tile::kLadder || code == tile::kWaitingGoal || code == tile::kGoal;
}

}  // namespace

std::vector<Unreached> UnderTheHudAtStart(const std::string& record) {
  using stage_maps::kCellSize, stage_maps::kColumns, stage_maps::kRows;
  std::vector<Unreached> hidden;
  const auto at = [&](int column, int row) { return static_cast<uint8_t>(record[static_cast<size_t>(row * kColumns + column)]); };
  // The stage loader's start: the last start tile.
  int startX = -1, startY = -1;
  for (int i = 0; i < kColumns * kRows; ++i) {
    if (at(i % kColumns, i / kColumns) >= tile::kStartFirst && at(i % kColumns, i / kColumns) <= tile::kStartLast) {
      startX = i % kColumns * kCellSize + kCellSize / 2;
      startY = i / kColumns * kCellSize;
    }
  }
  if (startX < 0) return hidden;
  const int screensX = static_cast<uint8_t>(record[stage_record::kScreensX]);
  const int screensY = static_cast<uint8_t>(record[stage_record::kScreensY]);
  const hud_layout::Camera camera = hud_layout::StartCamera(startX, startY, screensX, screensY);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!Needed(at(column, row))) continue;
      const int left = column * kCellSize - camera.scrollX, top = row * kCellSize + camera.scrollY;
      for (const ScreenBox& p : kPanelsOverPlay) {
        const int w = std::min(left + kCellSize, p.right) - std::max(left, p.left);
        const int h = std::min(top + kCellSize, p.bottom) - std::max(top, p.top);
        if (w > 0 && h > 0 && w * h * 100 >= kHiddenShare * kCellSize * kCellSize) {
          hidden.push_back({column, row, at(column, row)});
          break;
        }
      }
    }
  }
  return hidden;
}

}  // namespace dataset
