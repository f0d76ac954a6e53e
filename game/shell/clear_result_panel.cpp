/*
 * Runs the result panel one frame at a time and keeps its state in the player's action and
 * actionTimer. kGoal waits for the goal music to end. kResultShown waits kResultPanelDelay frames,
 * then draws the detections, targets, life and the grade from MissionScore and MissionGrade; a
 * confirm there stores a better grade and starts kResultFade. When the fade to black ends, the
 * game mode picks the next state and the shared position and menu fields are cleared.
 */
#include "game/shell/clear_result_panel.h"

#include <algorithm>
#include <cstdio>

#include "game/editor/stage_editor.h"
#include "game/mission/hud.h"
#include "game/mission/mission_pools.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

constexpr int kSoundClear = 39;
constexpr int kFadeEnd = 253;

void Mark(int x, int y, int sx, int sy) {
  DrawRectGraph(x, y, sx, sy, 28, 28, game.shell.graphs[graph_slot::kResultSheet], 1, 0);
}

// The grade marks of a mode 1 or 3 score at (405, 280).
void DrawGrade(int grade) {
  // base drops the half step: grade 85 gives base 80, one mark from row 353 and the half mark at x
  // 421. Grade 105 gives two marks and puts the half mark at 434, past the second mark.
  const int base = grade - grade % 10;
  switch (base) {
    case 100:
      Mark(405, 280, 2, 353);
      Mark(418, 280, 2, 353);
      break;
    case 80: Mark(405, 280, 2, 353); break;
    case 60: Mark(405, 280, 2, 382); break;
    case 40: Mark(405, 280, 2, 412); break;
    case 20: Mark(405, 280, 2, 442); break;
    default: Mark(405, 280, 2, 472); break;
  }
  if (grade % 10 == 5) Mark(base == 100 ? 434 : 421, 280, 89, 353);
}

}  // namespace

int MissionScore(int detections, int destroyed, int total, int life) {
  int s = 900 - 50 * detections;
  // With 2 detections, 3 of 4 targets and life 80: 900 - 100 = 800, less 300 - 225 gives 725, less
  // 300 - 240 gives 665. Destroying every target, or a stage with none, costs nothing; destroying
  // none costs the full 300.
  if (destroyed != total) s -= 300 - (destroyed > 0 && total > 0 ? destroyed * 300 / total : 0);
  s -= 300 - 3 * life;
  return s;
}

int MissionGrade(int score, int mode, bool allTargets, bool undetected) {
  // Only an exact 900 reaches 100. The worked score of 665 is above 550, so it grades 40.
  int grade = score == 900 ? 100 : score > 800 ? 80 : score > 700 ? 60 : score > 550 ? 40 : score > 350 ? 20 : 10;
  if ((mode == kModeThirdStory && allTargets) || (mode == kModeEditorTestPlay && undetected)) grade += 5;
  return grade;
}

void UpdateClearResultPanel() {
  Player& p = player;
  const bool confirm = game.shell.action[kActionConfirm] != 0;
  // Only music still playing holds the panel back; a sound layer that never started (-1) must not.
  if (p.action == player_action::kGoal && CheckMusicPlaying() != 1) {
    p.action = player_action::kResultShown;
    p.actionTimer = 0;
  }
  if (p.action == player_action::kResultShown) {
    // The timer stops at the delay. The entry call already counts 1, so the panel is drawn from
    // the 50th call after the music ends and on every frame after that.
    if (p.actionTimer < kResultPanelDelay) ++p.actionTimer;
    if (p.actionTimer < kResultPanelDelay) return;
    DrawRectGraph(315, 200, 342, 0, 170, 142, game.shell.graphs[graph_slot::kResultSheet], 1, 0);
    const int destroyed = game.mission.stageTargetsDestroyed, total = game.mission.targetCount;
    DrawFormatString(360, 220, White(), "発覚回数　：%d", game.shell.detections);
    DrawFormatString(360, 242, White(), "標的破壊数：%d/%d", destroyed, total);
    DrawFormatString(360, 264, White(), "残りライフ：%d %%", p.life);
    const int score = MissionScore(game.shell.detections, destroyed, total, p.life);
    const int grade = MissionGrade(score, game.shell.gameMode, destroyed == total, game.shell.detections == 0);
    DrawGrade(grade);
    if (confirm) {
      p.actionTimer = 0;
      p.action = player_action::kResultFade;
      // A mission number past the story's has no result byte: its place belongs to others.
      const int mission = game.shell.missionNumber;
      const int at = save_layout::MissionResult(mission);
      // The grade is written only for story mission numbers, and only when it beats the save
      // record's byte at that place.
      if (mission >= 1 && mission <= kMissionCount && grade > game.files.saveRecord[at])
        game.files.checkpoint[at] = static_cast<uint8_t>(grade);
    }
    return;
  }
  if (p.action != player_action::kResultFade) return;
  // The timer rises two steps a frame and alpha is capped at 255. The clear sound plays on the
  // tenth fade frame of a third-character mission, and the timer first passes 253 at 254, after
  // 127 frames.
  p.actionTimer = static_cast<uint16_t>(p.actionTimer + 2);
  SetDrawBlendMode(kBlendAlpha, std::min<int>(p.actionTimer, 255));
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
  if (game.shell.gameMode == kModeThirdStory && p.actionTimer == 20) PlaySoundEffect(kSoundClear);
  if (p.actionTimer <= kFadeEnd) return;
  switch (game.shell.gameMode) {
    case kModeThirdStory:
      p.action = player_action::kFree;
      game.shell.gameState = STATE_MISSION_BRIEFING;
      StoreCheckpoint();
      ResetStageState();
      // After the last story mission the run ends in story scene 140 instead of advancing to the
      // next mission.
      if (game.shell.missionNumber >= kMissionCount) {
        game.shell.gameState = STATE_EVENT_ONLY;
        game.storyScene.Create(140);
        StopMusic();
      } else {
        ++game.shell.missionNumber;
      }
      break;
    case kModeEditorTestPlay:
      p.action = player_action::kFree;
      game.editor.Create();
      game.shell.gameState = game.shell.playedFromSlotList != 0 ? STATE_EDIT_SLOT_SELECT : STATE_EDIT_RETURN;
      game.shell.playedFromSlotList = 0;
      break;
    default:
      break;
  }
  // This runs in every mode once the fade ends; clearing screenEntered makes the next screen run
  // its entry again.
  game.shell.screenEntered = 0;
  game.mission.scrollX = game.mission.scrollY = 0;
  p.x = p.y = 0;
  game.shell.menuCursor = 0;
}
