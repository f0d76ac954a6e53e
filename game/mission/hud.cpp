/*
 * Draws the mission HUD at fixed screen pixels: digits and clock times from the digit sheet, the
 * weapon and gadget panels, the life bar, the radar and the alert gauge. It also picks and plays
 * the stage music. UpdateAlertGauge both draws and counts the alert down on each unpaused frame,
 * and it restores the stage music once the count reaches zero while the player is still in play.
 * Every routine that changes blend or brightness resets it before returning, so later drawing is
 * unaffected.
 */
#include "game/mission/hud.h"

#include <cstdint>

#include "game/mission/enemies.h"
#include "game/mission/mission_view.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/enemy_kinds.h"
#include "game/data/game_data.h"
#include "game/data/hud_layout.h"
#include "runtime/api.h"

namespace {

constexpr int kGraphUi = 1, kGraphDigits = 7, kGraphStrings = 71;

constexpr int kDigitWidth = 9, kDigitPitch = 10, kNarrowPitch = 7;
constexpr int kRowHeight = 11, kTallHeight = 16, kNarrowRow = 4;
constexpr int kTallStyle = 2;

constexpr int kRadarX = 704, kRadarY = 79;

void Ui(int x, int y, int sx, int sy, int w, int h, int mirror = 0) { DrawRectGraph(x, y, sx, sy, w, h, Graph(kGraphUi), 1, mirror); }

// Multiplication mark of the briefing-string sheet.
void TimesMark(int x, int y) { DrawRectGraph(x, y, 0, 440, 20, 20, Graph(kGraphStrings), 1, 0); }

// Read as signed: a raw 0xFFFF is -1 and shows 0, and 150 shows 99.
int Count(uint16_t raw) {
  const int v = static_cast<int16_t>(raw);
  if (v < 0) return 0;
  return v > 99 ? 99 : v;
}

// Open bounds, so a mark exactly on the window's edge is not drawn.
bool OnRadar(int rx, int ry) { return rx > 624 && rx < 784 && ry > 19 && ry < 139; }

}  // namespace

void DrawNumber(int value, int x, int y, int row, int align, int style) {
  // Values outside 0 to 999999 draw nothing.
  if (value < 0 || value >= 1000000) return;
  const int height = style == kTallStyle ? kTallHeight : kRowHeight;
  const int offset = style == kTallStyle ? kRowHeight : 0;
  int digits = 1;
  // 4321 gives 4 digits; the divisor starts at 1000 and yields 4, 3, 2, 1.
  for (int limit = 10; value >= limit && digits < 6; limit *= 10) ++digits;
  const int width = row == kNarrowRow ? kNarrowPitch : kDigitPitch;
  int start = x;
  // align 1 centres the digits and align 2 right-aligns them: four digits at a pitch of 10 start
  // 20 or 40 pixels left of x.
  if (align == 1) start = x - digits * width / 2;
  if (align == 2) start = x - digits * width;
  int divisor = 1;
  for (int i = 1; i < digits; ++i) divisor *= 10;
  for (int i = 0; i < digits; ++i, divisor /= 10) {
    const int digit = value / divisor % 10;
    if (style == kTallStyle) SetDrawBright(255, 196, 196);
    // The source row is row times 11; the tall style sits 11 pixels lower, is 16 pixels high and
    // is tinted while drawn.
    DrawRectGraph(start + kDigitPitch * i, y, digit * kDigitWidth, row * kRowHeight + offset, kDigitWidth, height, Graph(kGraphDigits), 1, 0);
    if (style == kTallStyle) SetDrawBright(255, 255, 255);
  }
}

void DrawTime(int hours, int minutes, int seconds, int x, int y, int blink, int randomTint, int style) {
  if (randomTint != 0) SetDrawBright(96 + GetRandom(150), 96 + GetRandom(150), 96 + GetRandom(150));
  const int digitStyle = style == 1 ? kTallStyle : 1;
  const int values[3] = {hours, minutes, seconds};
  for (int i = 0; i < 3; ++i) {
    const int at = x + 25 * i;
    // Single-digit fields get a leading 0, with the digit drawn 10 pixels to its right. The three
    // fields are 25 pixels apart.
    if (values[i] < 10) {
      DrawNumber(0, at, y, 0, 0, digitStyle);
      DrawNumber(values[i], at + 10, y, 0, 0, digitStyle);
    } else {
      DrawNumber(values[i], at, y, 0, 0, digitStyle);
    }
  }
  // A blinking clock draws its colons at half opacity while clockFrames is 31 or more.
  if (blink != 0 && game.shell.clockFrames >= 31) SetDrawBlendMode(kBlendAlpha, 128);
  const int sy = style == 1 ? y + 3 : y;
  // Each colon is drawn in black one pixel right and down, then in grey over it, as a shadow.
  DrawFormatString(x + 43, sy, GetColor(0, 0, 0), "：");
  DrawFormatString(x + 18, sy, GetColor(0, 0, 0), "：");
  DrawFormatString(x + 42, sy - 1, GetColor(198, 198, 198), "：");
  DrawFormatString(x + 17, sy - 1, GetColor(198, 198, 198), "：");
  if (randomTint != 0) SetDrawBright(255, 255, 255);
  // The blend is always reset; brightness is reset only when it was tinted.
  SetDrawBlendMode(kBlendNone, 255);
}

void DrawStageOverlay() {}

void DrawWeaponPanel() {
  const int w = player.selectedWeapon;
  // Weapons 0 to 12 draw; any other selection shows no panel.
  if (w < 0 || w > 12) return;
  Ui(hud_layout::kWeaponPanel.x, hud_layout::kWeaponPanel.y, 0, 92, hud_layout::kWeaponPanel.w,
     hud_layout::kWeaponPanel.h);
  // The label row moves up 20 pixels per weapon and the icon moves 25 pixels right.
  Ui(720, 545, 441, 494 - w * 20, 70, 16);
  DrawRectGraph(723, 563, w * 25, 280, 25, 18, Graph(graph_slot::kItemSheet), 1, 0);
  TimesMark(748, 565);
  const int rounds = Count(player.weapons[w]);
  // Counts above 9 are drawn as two single digits 10 pixels apart. Count never lets them pass 99.
  if (rounds <= 9) {
    DrawNumber(rounds, 773, 563, 0, 0, kTallStyle);
  } else {
    DrawNumber(rounds / 10, 763, 563, 0, 0, kTallStyle);
    DrawNumber(rounds % 10, 773, 563, 0, 0, kTallStyle);
  }
}

void DrawGadgetPanel() {
  const int g = player.selectedGadget;
  // Gadget 0 means none, and only 1 to 9 draw.
  if (g == 0 || g > 9) return;
  Ui(hud_layout::kGadgetPanel.x, hud_layout::kGadgetPanel.y, 0, 92, hud_layout::kGadgetPanel.w,
     hud_layout::kGadgetPanel.h, 1);
  Ui(20, 545, 352, 494 - (g - 1) * 20, 70, 16);
  DrawRectGraph(23, 563, g * 25, 300, 25, 18, Graph(graph_slot::kItemSheet), 1, 0);
  // Only the last digit is shown, because the count is taken modulo 10.
  const int count = Count(player.gadgets[g]) % 10;
  if (g == 1) {
    // The ration's count reads as "n/5".
    DrawNumber(count, 53, 563, 0, 0, kTallStyle);
    DrawRectGraph(63, 568, 46, 44, 9, 11, Graph(kGraphDigits), 1, 0);
    DrawRectGraph(73, 568, 45, 0, 9, 11, Graph(kGraphDigits), 1, 0);
  } else {
    TimesMark(48, 565);
    DrawNumber(count, 63, 563, 0, 0, kTallStyle);
  }
}

void DrawLifeBar() {
  // The bar is as many pixels high as the life, up to 100, and grows upward from y 200. Above 40
  // it uses one colour column, 21 to 40 another, and 20 or below a third: life 30 is drawn from y
  // 170 at column 175.
  const int life = player.life > 100 ? 100 : player.life;
  if (life > 0) {
    const int column = life > 40 ? 157 : life > 20 ? 175 : 193;
    Ui(19, 200 - life, column, 7, 13, life);
  }
  // The gauge frame is drawn after the bar, over it.
  Ui(hud_layout::kLifeGauge.x, hud_layout::kLifeGauge.y, 101, 0, hud_layout::kLifeGauge.w, hud_layout::kLifeGauge.h);
}

void DrawRadar() {
  Ui(hud_layout::kRadar.x, hud_layout::kRadar.y, 226, 38, hud_layout::kRadar.w, hud_layout::kRadar.h, 1);
  DrawCircle(kRadarX, kRadarY, 2, GetColor(128, 128, 255), 1);
  const unsigned red = GetColor(255, 128, 128);
  for (const Enemy& e : enemies) {
    if (e.state <= 0) continue;
    // Radar scale is a tenth: an enemy 300 pixels right of the player shows 30 pixels right of the
    // centre dot.
    const int rx = kRadarX + (e.x - game.mission.scrollX - player.x) / 10;
    const int ry = kRadarY + (e.y + game.mission.scrollY - player.y) / 10;
    if (!OnRadar(rx, ry)) continue;
    DrawCircle(rx, ry, 2, red, 1);
    const EnemyKindRow* row = FindEnemyKind(e.kind);
    // Kinds marked to show facing get a second, smaller dot 5 pixels to the side they face.
    if (row != nullptr && row->radar == RadarMark::kDotAndFacing) DrawCircle(e.facing == 1 ? rx - 5 : rx + 5, ry, 1, red, 1);
  }
  for (const Shot& s : shots) {
    if (s.active == 0 || s.kind != shot_kind::kNoise) continue;
    const int rx = kRadarX + (s.x - game.mission.scrollX - player.x) / 10;
    const int ry = kRadarY + (s.y + game.mission.scrollY - player.y) / 10;
    // Noise shots show as a 42-pixel ring rather than a dot.
    if (OnRadar(rx, ry)) DrawCircle(rx, ry, 42, red, 0);
  }
}

void UpdateAlertGauge() {
  const int countdown = static_cast<int16_t>(game.mission.alertCountdown);
  if (countdown <= 0) return;
  SetDrawBlendMode(kBlendAlpha, 128);
  // The bar is the countdown divided by 20 pixels wide, so a full kAlertFrames count is 100
  // pixels.
  DrawBox(349, 7, 349 + countdown / 20, 24, GetColor(255, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
  Ui(341, 2, 228, 3, 117, 28);
  // While paused the gauge is drawn but the count does not move.
  if (game.mission.paused != 0) return;
  --game.mission.alertCountdown;
  const int a = player.action;
  // When the count reaches zero the stage music returns, except when the player is down, fading to
  // game over or caught.
  if (game.mission.alertCountdown == 0 && a != player_action::kDown && a != player_action::kGameOverFade && a != player_action::kCaught) PlayStageBgm();
}

const char* StageBgmPath() {
  static const char* const kVr[4] = {"patch/vr_1.ogg", "patch/vr_2.ogg", "patch/vr_3.ogg", "patch/vr_4.ogg"};
  static const char* const kFixed[9] = {"bzx/stage_01.ogg", "bzx/stage_02.ogg", "bzx/stage_0304.ogg",
                                        "bzx/stage_05.ogg", "bzx/stage_06.ogg", "bzx/stage_07.ogg",
                                        "bzx/stage_08.ogg", "bzx/stage_m.ogg",  "patch/stage_k.ogg"};
  static const char* const kByArea[8] = {"bzx/stage_01.ogg",   "bzx/stage_02.ogg", "bzx/stage_0304.ogg",
                                         "bzx/stage_0304.ogg", "bzx/stage_05.ogg", "bzx/stage_06.ogg",
                                         "bzx/stage_07.ogg",   "bzx/stage_08.ogg"};
  // Checked in order: VR category, the file's fixed override (10 means silence), the character,
  // then the area or mission number. A null result means no stage music.
  if (game.shell.gameMode == kModeVr) {
    return game.shell.vrCategory >= 1 && game.shell.vrCategory <= 4 ? kVr[game.shell.vrCategory - 1] : nullptr;
  }
  if (game.files.fixedStageBgm >= 1 && game.files.fixedStageBgm <= 9) return kFixed[game.files.fixedStageBgm - 1];
  if (game.files.fixedStageBgm == 10) return nullptr;
  if (game.shell.character == 1) return "bzx/stage_m.ogg";
  if (game.shell.character == 0) {
    if (game.shell.area == 1 && game.shell.subStage == 10) return "bzx/stage_06.ogg";
    // Area 1, sub-stage 10 takes a different track. Otherwise the area indexes the table from 0,
    // and areas of 8 or more get none.
    return game.shell.area < 8 ? kByArea[game.shell.area] : nullptr;
  }
  if (game.shell.character != 2) return nullptr;
  if (game.shell.gameMode == kModeEditorTestPlay || game.shell.costume != 0) return "patch/stage_k.ogg";
  const int m = game.shell.missionNumber;
  // Mission thresholds: 10, for example, fails the checks for 4 and 7 and passes the one for 13,
  // so it gets the third track.
  if (m < 4) return "bzx/stage_01.ogg";
  if (m < 7) return "bzx/stage_02.ogg";
  if (m < 13) return "bzx/stage_0304.ogg";
  if (m < 16) return "bzx/stage_05.ogg";
  if (m < 19) return "bzx/stage_06.ogg";
  if (m < 22) return "bzx/stage_07.ogg";
  if (m <= 24) return "bzx/stage_08.ogg";
  return "patch/stage_k.ogg";
}

void PlayStageBgm() {
  // Stops the current music first, so a null path leaves silence.
  StopMusic();
  if (const char* path = StageBgmPath()) PlayBgm(path, kPlayLoop);
}
