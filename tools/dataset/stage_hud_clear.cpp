// Where a player coming into a stage stands on the screen, against the panels the HUD draws
// over the stage: a player whose body lies under one starts the stage half hidden.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game/data/hud_layout.h"
#include "game/data/screen_metrics.h"
#include "game/data/stage_format.h"
#include "tools/dataset/stage_route.h"

namespace dataset {
namespace {

// Screen pixels, both ends included.
struct Box {
  int left, top, right, bottom;
};

// The HUD's panels drawn over every frame of play: the weapon panel and the life bar's frame.
// The gadget panel and the radar show only while the player has a gadget out, and go with it.
constexpr Box Inclusive(hud_layout::Panel p) { return {p.x, p.y, p.x + p.w - 1, p.y + p.h - 1}; }
constexpr Box kHudPanels[] = {Inclusive(hud_layout::kWeaponPanel), Inclusive(hud_layout::kLifeGauge)};
// The player's body about its point, the feet at y + 39.
constexpr Box kBody = {-20, -40, 19, 39};
// A falling player takes the camera down once below this line of the screen.
constexpr int kFollowBelow = 450;

}  // namespace

bool UnderHud(int x, int y) {
  return std::any_of(std::begin(kHudPanels), std::end(kHudPanels), [&](const Box& p) {
    return x + kBody.right >= p.left && x + kBody.left <= p.right && y + kBody.bottom >= p.top && y + kBody.top <= p.bottom;
  });
}

std::vector<HiddenArrival> ArrivalsUnderHud(const std::string& record, const StageNeeds& needs) {
  using stage_route::kCellSize, stage_route::kColumns, stage_route::kRows;
  const int screensX = static_cast<uint8_t>(record[stage_record::kScreensX]);
  const int screensY = static_cast<uint8_t>(record[stage_record::kScreensY]);
  std::vector<HiddenArrival> hidden;
  for (const Arrival& a : ArrivalsIn(record, needs)) {
    // A scene that drops the player in places the camera itself.
    if (a.landing >= 0) continue;
    // The stage loader's point: the last start tile, or the door's last cell a cell lower.
    int x = -1, y = -1;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const int code = static_cast<uint8_t>(record[static_cast<size_t>(r * kColumns + c)]);
        if (a.door == 0 ? code >= tile::kStartFirst && code <= tile::kStartLast : code == a.door) {
          x = c * kCellSize + kCellSize / 2;
          y = r * kCellSize + (a.door == 0 ? 0 : kCellSize);
        }
      }
    }
    if (x < 0) continue;
    const hud_layout::Camera camera = hud_layout::StartCamera(x, y, screensX, screensY);
    // Where the player comes to rest, the camera following the fall down to the stage's bottom.
    const stage_route::Spot rest{a.column, a.row};
    const int screenX = rest.WorldX() - camera.scrollX;
    int screenY = rest.WorldY() + camera.scrollY;
    if (screensY > 1 && screenY > kFollowBelow) {
      screenY -= std::min(screenY - kFollowBelow, (screensY - 1) * kScreenHeight + camera.scrollY);
    }
    if (UnderHud(screenX, screenY)) hidden.push_back({a, screenX, screenY});
  }
  return hidden;
}

}  // namespace dataset
