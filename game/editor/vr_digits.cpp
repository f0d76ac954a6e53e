/*
 * Draws the VR mode's mission clock in the top right as three two-digit fields joined by colons
 * that dim for part of each second.
 */
#include "game/editor/vr_digits.h"

#include "game/mission/hud.h"
#include "game/data/game_data.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

constexpr int kHalfSecondFrames = 30;

void Colons(int x1, int x2, int y) {
  for (int x : {x2, x1}) {
    DrawFormatString(x, y, GetColor(0, 0, 0), "：");
    DrawFormatString(x - 1, y - 1, GetColor(198, 198, 198), "：");
  }
}

}  // namespace

void DrawTwoDigits(int value, int x, int y) {
  // Below 10, a zero is drawn at x and the digit 10 pixels to the right, so 7 shows as 07.
  if (value < 10) {
    DrawNumber(0, x, y, 0, 0, 1);
    DrawNumber(value, x + 10, y, 0, 0, 1);
  } else {
    DrawNumber(value, x, y, 0, 0, 1);
  }
}

void DrawVrTimer() {
  if (game.shell.gameMode != kModeVr || game.shell.gameState != STATE_STAGE_PLAY_MODE) return;
  DrawTwoDigits(game.shell.clockMinutes, 725, 10);
  DrawTwoDigits(game.shell.clockSeconds, 750, 10);
  DrawTwoDigits(game.shell.clockHundredths, 775, 10);
  // While clockFrames is above 30, the colons are drawn dimmed.
  if (game.shell.clockFrames > kHalfSecondFrames) SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  Colons(743, 768, 10);
  SetDrawBlendMode(kBlendNone, 255);
}
