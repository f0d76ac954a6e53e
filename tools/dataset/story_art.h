// The story's files: the talk-scene scripts, the portraits, talk windows, dot sprites,
// scene pictures and staff roll, and the scene sounds and music.
#pragma once
#include <vector>

#include "tools/dataset/asset_list.h"

namespace dataset {

std::vector<AssetEntry> StoryAssets();
// The helicopter of the drop and pick-up scenes: body, rotor strips, pilot, waving figure
// and tail rotor cells.
void PaintStoryHelicopter(Canvas& c);

// The story's people as the talk portraits paint them.
enum class Cast { kOruha, kTevani, kSuvel, kMeliko, kVos, kUbana, kDunami, kPirel };
// A head and shoulders, the face's middle at (hx, hy), `scale` 1 the size of the talk
// portraits, the clothes reaching the picture's bottom; mood 0 plain, 1 smile, 2 surprise,
// 3 troubled, 4 anger, 5 sulk.
void PaintCastBust(Canvas& c, Cast who, double hx, double hy, double scale, int mood);
// Oruha's glider sheet: 200 x 200 cells (the glide with its pilot at (0, 200)).
void PaintStoryGlider(Canvas& c);

}  // namespace dataset
