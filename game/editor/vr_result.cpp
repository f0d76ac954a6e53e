/*
 * Turns a cleared VR mission into its result. UpdateVrClearResult runs each frame and moves the
 * player's action from the goal state to the shown panel once the music stops. Fifty frames later
 * it calls ComputeVrResult, which adds penalty seconds to the mission clock, caps runs of an hour
 * or more, stores the time in vrResultPanel and inserts it among the three best times kept in
 * game.shell. DrawPanel then draws that time, its grade and the best-times list every frame until
 * confirm is pressed, after which a fade to black opens the VR menu.
 */
#include "game/editor/vr_result.h"

#include "game/editor/vr_digits.h"
#include "game/editor/vr_menu.h"
#include "game/editor/vr_record.h"
#include "game/mission/hud.h"
#include "game/data/action_mapping.h"
#include "game/data/game_data.h"
#include "game/data/player_actions.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

// Frames counted in the shown state before the result is computed and the panel first appears.
constexpr int kPanelAfter = 50;
// The fade alpha grows by 2 per frame from 0; it passes 253 on the 127th frame (timer 254), when
// the menu takes over.
constexpr int kFadeStep = 2, kFadeEnd = 253;
constexpr int kResultSlot = 10;  // "patch/result.png"
constexpr int kMarkSize = 28;

// A grade of -1 draws nothing. Grade 0 draws the row-353 cell twice, 10 pixels apart. Any other
// grade draws one cell from row 353 + 30 * (grade - 1), so grade 1 shares row 353 and grade 3
// reads row 413. A run with no discoveries and no hits adds the column-373 cell of the same row.
void DrawGrade() {
  // The shell keeps the category 1-based, while the grade table is indexed from 0.
  const int grade = VrResultGrade(game.shell.vrCategory - 1, game.shell.vrMission, vrResultPanel.time);
  if (grade < 0) return;
  const int sheet = game.shell.graphs[kResultSlot];
  const bool clean = game.mission.vrDiscoveries == 0 && game.mission.vrHitsTaken == 0;
  if (grade == 0) {
    DrawRectGraph(450, 280, 401, 353, kMarkSize, kMarkSize, sheet, 1, 0);
    DrawRectGraph(460, 280, 401, 353, kMarkSize, kMarkSize, sheet, 1, 0);
    if (clean) DrawRectGraph(472, 280, 373, 353, kMarkSize, kMarkSize, sheet, 1, 0);
  } else {
    const int sy = 353 + 30 * (grade - 1);
    DrawRectGraph(453, 280, 401, sy, kMarkSize, kMarkSize, sheet, 1, 0);
    if (clean) DrawRectGraph(470, 280, 373, sy, kMarkSize, kMarkSize, sheet, 1, 0);
  }
}

void DrawPanel() {
  const int sheet = game.shell.graphs[kResultSlot];
  DrawRectGraph(295, 180, 301, 201, 212, 145, sheet, 1, 0);
  SetDrawBright(196, 196, 255);
  // This is the raw mission clock, without penalties; the penalised result time is drawn lower, at
  // row 284.
  DrawTime(game.shell.clockMinutes, game.shell.clockSeconds, game.shell.clockHundredths, 415, 210, 0, 0, 0);
  SetDrawBright(255, 255, 255);
  DrawNumber(game.mission.vrDiscoveries, 415, 234, 0, 2, 1);
  DrawNumber(game.mission.vrHitsTaken, 415, 259, 0, 2, 1);
  const uint16_t* t = vrResultPanel.time;
  DrawTime(t[0], t[1], t[2], 380, 284, 0, 0, 0);
  DrawGrade();

  // The best times have a panel of their own: the result panel's labels name other rows.
  DrawRectGraph(295, 340, 0, 0, 212, 145, sheet, 1, 0);
  // One tint per place, first to third, applied to that row's time.
  static constexpr int kTint[3][3] = {{255, 255, 168}, {255, 255, 255}, {255, 164, 96}};
  for (int k = 0; k < 3; ++k) {
    const int y = 377 + 30 * k;
    // Place is 1-based and stays 0 when the time took no place, so no row is highlighted then.
    if (vrResultPanel.place == k + 1) {
      SetDrawBlendMode(kBlendAdd, 96);
      DrawBox(398, y - 4, 490, y + 18, GetColor(255, 255, 255), 1);
      SetDrawBlendMode(kBlendNone, 0);
    }
    SetDrawBright(kTint[k][0], kTint[k][1], kTint[k][2]);
    const uint16_t* best = game.shell.vrResultTimes[k];
    DrawTime(best[0], best[1], best[2], 403, y, 0, 0, 0);
    SetDrawBright(255, 255, 255);
  }
}

}  // namespace

// Worked example: a clock of 1:50 with 2 discoveries and 1 hit gives a penalty of 2 * 20 + 1 * 15
// = 55 seconds. Seconds become 105, which carries to 2:45. Hundredths never change here.
void ComputeVrResult() {
  int minutes = game.shell.clockMinutes, seconds = game.shell.clockSeconds, hundredths = game.shell.clockHundredths;
  const int penalty = game.mission.vrDiscoveries * kVrDiscoveryPenalty + game.mission.vrHitsTaken * kVrHitPenalty;
  if (penalty != 0) {
    seconds += penalty;
    minutes += seconds / 60;
    seconds %= 60;
  }
  // The clock's minutes wrap into its hours: a run of an hour or more is the slowest time
  // there is, not its remainder past the hour.
  if (minutes > 59 || game.shell.clockHours > 0) {
    // All three fields are replaced, hundredths included, so the stored time is exactly the
    // empty-time value.
    minutes = kVrEmptyTime[0];
    seconds = kVrEmptyTime[1];
    hundredths = kVrEmptyTime[2];
  }
  vrResultPanel.time[0] = static_cast<uint16_t>(minutes);
  vrResultPanel.time[1] = static_cast<uint16_t>(seconds);
  vrResultPanel.time[2] = static_cast<uint16_t>(hundredths);

  // Times are compared as single hundredth counts, so minutes, seconds and hundredths need no
  // field-by-field comparison.
  const int result = VrHundredths(minutes, seconds, hundredths);
  vrResultPanel.place = 0;
  // Takes the first slot whose best time is not smaller than the result, so ties go to the new
  // time. With bests of 1:00, 1:30 and 2:00, a result of 1:30 lands in slot 1. The old 1:30 moves
  // down to slot 2, 2:00 drops off, and place becomes 2.
  for (int k = 0; k < kVrPlaces; ++k) {
    const uint16_t* best = game.shell.vrResultTimes[k];
    if (result > VrHundredths(best[0], best[1], best[2])) continue;
    // Copies from the bottom up so each row is read before it is overwritten; the last row is
    // discarded.
    for (int j = kVrPlaces - 1; j > k; --j) {
      for (int f = 0; f < kVrFields; ++f) game.shell.vrResultTimes[j][f] = game.shell.vrResultTimes[j - 1][f];
    }
    for (int f = 0; f < kVrFields; ++f) game.shell.vrResultTimes[k][f] = vrResultPanel.time[f];
    vrResultPanel.place = static_cast<uint8_t>(k + 1);
    break;
  }
  // The pending flag is raised whether or not the time took a place.
  game.shell.vrResultPending = 1;
  // The mark changes only on a new first place; otherwise the stored mark is left as it was.
  if (vrResultPanel.place == 1) {
    game.shell.vrResultMark =
        game.mission.vrDiscoveries == 0 && game.mission.vrHitsTaken == 0 ? kVrMarkClean : kVrMarkNone;
  }
}

// Out-of-range indices return -1 before VrRank is reached; the unsigned fields are narrowed to the
// int16 form VrRank takes.
int VrResultGrade(int category, int mission, const uint16_t* time) {
  if (category < 0 || category >= kVrCategories || mission < 0 || mission >= kVrMissionSlots) return -1;
  const int16_t t[3] = {static_cast<int16_t>(time[0]), static_cast<int16_t>(time[1]), static_cast<int16_t>(time[2])};
  return VrRank(category, mission, t);
}

// A state machine on player.action, with player.actionTimer reused as the counter of each state.
// The three blocks run in sequence, so a transition made in one block takes effect in the next
// block on the same frame.
void UpdateVrClearResult() {
  uint16_t& timer = player.actionTimer;
  // Only music still playing holds the panel back; a sound layer that never started (-1) must not.
  if (player.action == player_action::kGoal && CheckMusicPlaying() != 1) {
    player.action = player_action::kResultShown;
    timer = 0;
  }
  if (player.action == player_action::kResultShown) {
    // The increment runs only while the timer is below 50, so it stops at 50 and ComputeVrResult
    // fires on the single frame the timer reaches it.
    if (timer < kPanelAfter && ++timer == kPanelAfter) ComputeVrResult();
    if (timer >= kPanelAfter) {
      DrawPanel();
      // keyLatch makes confirm act only once per press: it is cleared only on a frame with confirm
      // released, so a key still held from earlier does nothing.
      if (game.shell.action[kActionConfirm] != 0) {
        if (game.shell.keyLatch == 0) {
          game.shell.keyLatch = 1;
          // Restarting the timer makes the fade begin at alpha 0; the fade block below already
          // runs on this same frame, drawing alpha 2.
          timer = 0;
          player.action = player_action::kResultFade;
        }
      } else {
        game.shell.keyLatch = 0;
      }
    }
  }
  if (player.action == player_action::kResultFade) {
    timer = static_cast<uint16_t>(timer + kFadeStep);
    SetDrawBlendMode(kBlendAlpha, timer);
    DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(kBlendNone, 0);
    if (timer > kFadeEnd) {
      // Before the menu starts, the scroll, the player position and the menu cursor are zeroed.
      game.shell.gameState = STATE_VR_MENU;
      game.vrMenu.Create();
      game.shell.screenEntered = 0;
      game.mission.scrollX = 0;
      game.mission.scrollY = 0;
      player.x = 0;
      player.y = 0;
      game.shell.menuCursor = 0;
    }
  }
}
