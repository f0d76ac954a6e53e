/*
 * Ends a failed mission in two steps: UpdateGameOverSequence darkens mission play, starts the
 * game-over music and fades to black while GameOverSequenceRuns holds, then switches to
 * STATE_GAME_OVER_MENU, whose handler UpdateGameOverMenu offers a restart or a way out. Both work
 * through game.shell fields: the key latch, the menu cursor and the fade level gameOverFade, which
 * the sequence adds to but never resets.
 */
#include "game/shell/game_over.h"

#include <algorithm>

#include "game/editor/stage_editor.h"
#include "game/editor/vr_menu.h"
#include "game/mission/shots.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

constexpr int kPauseSheet = 15;
// Added to gameOverFade on each fade frame: counting from 0, the fade reaches kGameOverFadeEnd
// after 127 frames.
constexpr int kGameOverFadeStep = 2;

// The picture has its own place on the sheet: the grade-mark columns fill the rows below.
void DrawGameOverPicture() {
  DrawRectGraph(260, 230, 0, 200, 276, 54, game.shell.graphs[graph_slot::kResultSheet], 1, 0);
}

// Covers the screen with black at this alpha, then turns blending off so later drawing is opaque
// again.
void BlackBox(int alpha) {
  SetDrawBlendMode(kBlendAlpha, alpha);
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
}


}  // namespace

bool GameOverSequenceRuns() {
  return player.action == player_action::kDown || player.action == player_action::kGameOverFade || player.action == player_action::kCaught;
}

void UpdateGameOverSequence(int) {
  const bool confirm = game.shell.action[kActionConfirm] != 0;
  const int timer = player.actionTimer;
  // Once the darkening is complete, the end of the music starts the fade whatever the current
  // action is.
  if (CheckMusicPlaying() == 0 && timer >= kGameOverDarkFrames) player.action = player_action::kGameOverFade;
  if (player.action == player_action::kDown || player.action == player_action::kCaught) {
    // The overlay's alpha follows the action timer, darkening one step a frame until
    // kGameOverDarkFrames.
    BlackBox(std::min(timer, kGameOverDarkFrames));
    if (timer >= kGameOverDarkFrames) DrawGameOverPicture();
    // Only on the first counted frame, so the music starts once and the incapacitation count grows
    // by one.
    if (timer == 1) {
      PlayBgm("bzx/gameover.ogg", 1);
      ++game.shell.incapacitations;
    }
    // The music is started on the first counted frame; before that nothing plays yet.
    if (timer >= 1 && (CheckMusicPlaying() == 0 || confirm)) player.action = player_action::kGameOverFade;
    return;
  }
  if (player.action != player_action::kGameOverFade) return;
  game.shell.gameOverFade += kGameOverFadeStep;
  // A half-dark base first, then the fade's own black on top, capped at 255; the picture is drawn
  // after both so it stays visible.
  BlackBox(128);
  BlackBox(std::min(game.shell.gameOverFade, 255));
  DrawGameOverPicture();
  if (game.shell.gameOverFade >= kGameOverFadeEnd || (game.shell.gameOverFade >= kGameOverFadeSkippable && confirm)) {
    game.shell.gameState = STATE_GAME_OVER_MENU;
    player.action = player_action::kFree;
    // Set so a confirm that ended the fade and is still held is not read as a menu choice on the
    // next frame.
    game.shell.keyLatch = 1;
  }
}

// Draws the strip a random number of times with additive blending, so its brightness changes from
// frame to frame.
void DrawMenuHighlight(int x, int y, int mirror) {
  const int n = GetRandom(4) + 1;
  for (int i = 0; i < n; ++i) {
    SetDrawBlendMode(kBlendAdd, 64);
    DrawRectGraph(x, y, 249, 0, 238, 30, game.shell.graphs[kPauseSheet], 1, mirror);
  }
  SetDrawBlendMode(kBlendNone, 0);
}

void UpdateGameOverMenu(int pad) {
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  const char* second = game.shell.gameMode == kModeVr                ? "to VR Menu"
                       : game.shell.gameMode == kModeEditorTestPlay ? "to Edit"
                                                               : "Back to Title";
  const char* labels[2] = {"ReStart", second};
  for (int i = 0; i < 2; ++i) {
    const bool selected = game.shell.menuCursor == i;
    DrawRectGraph(250 + 30 * i, 230 + 40 * i, 0, selected ? 69 : 0, 228, 34, game.shell.graphs[kPauseSheet], 1, 0);
    if (selected) DrawMenuHighlight(250 + 30 * i, 229 + 40 * i, 0);
    DrawString(320 + 30 * i, 238 + 40 * i, labels[i], MenuText(), 0);
    if (selected) {
      SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
      DrawString(320 + 30 * i, 238 + 40 * i, labels[i], MenuText(), 0);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
  // Input acts on a press, not a hold: with nothing held the latch clears, a latched press does
  // nothing, and the first unlatched frame acts and latches.
  const bool move = (pad & (kPadUp | kPadDown)) != 0;
  const bool confirm = game.shell.action[kActionConfirm] != 0;
  if (!move && !confirm) {
    game.shell.keyLatch = 0;
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  if (move) {
    PlaySoundEffect(kSoundCursor);
    game.shell.menuCursor ^= 1;
    return;
  }
  PlaySoundEffect(kSoundConfirm);
  // ReStart: story and VR return to the checkpoint, VR also rebuilding its loadout, the third
  // story gives the start loadout again, and every other mode reopens the editor for a retest with
  // view and player at the origin.
  if (game.shell.menuCursor == 0) {
    switch (game.shell.gameMode) {
      case kModeStory:
        RestoreCheckpoint();
        game.shell.gameState = STATE_STAGE_LOAD;
        break;
      case kModeThirdStory:
        GiveMissionStartLoadout(1);
        game.shell.gameState = STATE_STAGE_LOAD;
        break;
      case kModeVr:
        RestoreCheckpoint();
        SetUpVrMissionLoadout();
        game.shell.gameState = STATE_STAGE_LOAD;
        break;
      default:
        game.editor.Create();
        player.action = player_action::kFree;
        game.shell.gameState = STATE_EDIT_RETEST;
        game.mission.scrollX = game.mission.scrollY = 0;
        player.x = player.y = 0;
        break;
    }
  } else {
    // The way out: VR returns to its menu, test play to the editor (its slot list when play began
    // there), any other mode to the title.
    switch (game.shell.gameMode) {
      case kModeVr:
        game.vrMenu.Create();
        game.shell.gameState = STATE_VR_MENU;
        break;
      case kModeEditorTestPlay:
        game.editor.Create();
        if (game.shell.playedFromSlotList != 0) {
          game.shell.playedFromSlotList = 0;
          game.shell.gameState = STATE_EDIT_SLOT_SELECT;
        } else {
          player.action = player_action::kFree;
          game.shell.gameState = STATE_EDIT_RETURN;
        }
        game.mission.scrollX = game.mission.scrollY = 0;
        player.x = player.y = 0;
        StopMusic();
        break;
      default:
        game.shell.gameState = STATE_TITLE;
        break;
    }
  }
  // Cleared so the next screen runs its entry steps.
  game.shell.screenEntered = 0;
  game.shell.menuCursor = 0;
}
