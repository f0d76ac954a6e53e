// Where play puts things on the screen: the HUD's panels drawn over every frame of a mission
// and the camera's first place. The HUD draws by it, and the data set keeps what a player needs
// out from under the panels at a stage's start.
#pragma once

namespace hud_layout {

// A panel's place and size in screen pixels.
struct Panel {
  int x, y, w, h;
};

inline constexpr Panel kLifeGauge{4, 93, 44, 141};
inline constexpr Panel kWeaponPanel{710, 535, 83, 61};
// The VR clock's digits and separators at the top right.
inline constexpr Panel kVrClock{725, 9, 70, 18};

// The camera starts this far left of and above the player on a stage wider or taller than a
// screen.
inline constexpr int kStartCameraOffset = 300;

}  // namespace hud_layout
