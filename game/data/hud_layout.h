// Where play puts things on the screen: the HUD's panels drawn over every frame of a mission
// and the camera's first place. The HUD draws by it, the mission frame places the camera by it,
// and the data set keeps what a player needs out from under the panels at a stage's start.
#pragma once

#include "game/data/screen_metrics.h"

namespace hud_layout {

// A panel's place and size in screen pixels.
struct Panel {
  int x, y, w, h;
};

inline constexpr Panel kLifeGauge{4, 93, 44, 141};
inline constexpr Panel kWeaponPanel{710, 535, 83, 61};
// The selected gadget's panel at the bottom left (the weapon panel's picture, mirrored).
inline constexpr Panel kGadgetPanel{10, 535, 83, 61};
// The radar at the top right.
inline constexpr Panel kRadar{615, 10, 180, 137};
// The VR clock's digits and separators at the top right.
inline constexpr Panel kVrClock{725, 9, 70, 18};

// The camera starts this far left of and above the player on a stage two or three screens
// wide or high.
inline constexpr int kStartCameraOffset = 300;

// The camera as play keeps it: a world point (x, y) is drawn at (x - scrollX, y + scrollY), so
// scrollY is zero or negative.
struct Camera {
  int scrollX, scrollY;
};

// The camera's bounds on a stage of that many screens: scrollX runs 0..MaxScrollX, scrollY
// MinScrollY..0.
constexpr int MaxScrollX(int screensX) { return (screensX - 1) * kScreenWidth; }
constexpr int MinScrollY(int screensY) { return -(screensY - 1) * kScreenHeight; }

// The camera's first place for a player starting at world (x, y) on a stage of screensX by
// screensY screens: kStartCameraOffset from the start along an axis two or three screens long,
// else at 0 where the stage loader left it, then held inside the stage by play's own bounds in
// play's order, so that play's later holds never move it, even on a record of another size.
constexpr Camera StartCamera(int x, int y, int screensX, int screensY) {
  Camera c{0, 0};
  if (screensX == 2 || screensX == 3) c.scrollX = x - kStartCameraOffset;
  if (screensY == 2 || screensY == 3) c.scrollY = kStartCameraOffset - y;
  const int maxX = MaxScrollX(screensX);
  if (c.scrollX > maxX) {
    c.scrollX = maxX;
  } else if (c.scrollX < 0) {
    c.scrollX = 0;
  }
  const int minY = MinScrollY(screensY);
  if (c.scrollY < minY) {
    c.scrollY = minY;
  } else if (c.scrollY > 0) {
    c.scrollY = 0;
  }
  return c;
}

}  // namespace hud_layout
