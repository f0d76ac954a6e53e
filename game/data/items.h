// The player's items: indices into `player.items`.
#pragma once

namespace item {
// Items 0..3 are the ammunition materials, spent on rounds on the briefing's ammunition page.
constexpr int kMaterialFirst = 0;
constexpr int kMaterialCount = 4;
}  // namespace item
