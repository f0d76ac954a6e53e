/*
 * Runs the shell's first screens, each called once a frame. The boot step loads shared graphics
 * and sounds and hands over to the logo. The logo fades its picture in and out and hands over to
 * the title. The title draws a five-entry menu; confirming an entry sets game.shell.gameState and
 * creates the next screen's object. screenEntered marks that a screen's setup has run, keyLatch
 * makes a held key count once, and the logo borrows menuCursor as its fade value.
 */
#include <algorithm>
#include <cstring>

#include "game/editor/stage_editor.h"
#include "game/editor/vr_menu.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/shell/save_select.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

// Logo: the fade value climbs by 2 a frame up to kLogoFadeEnd; the logo is drawn with the
// value itself while it is below kLogoShown, then with kLogoFadeEnd minus the value.
constexpr int kLogoStep = 2;
// The logo is fully shown from a fade of 254, where 755 minus the value is 501 and clamps to 255,
// and it stays so until the fade passes 500. Without a skip the fade stops at 756 after 378
// frames, and the timer passes 850 at 852, 48 frames later.
constexpr int kLogoShown = 254;
constexpr int kLogoFadeEnd = 755;
constexpr int kLogoSkipTimer = 600;
// A skip sets the timer to 600 and the fade to 500, and both then climb by 2 a frame. The screen
// ends 126 frames later with the fade at 752, an alpha of 3.
constexpr int kLogoSkipFade = 500;
constexpr int kLogoEndTimer = 850;

struct TitleEntry {
  int x, y;
  const char* label;
};
constexpr TitleEntry kTitleEntries[] = {
    {23, 383, "CODE:K ミッション開始"},
    {33, 421, "ゼンモル神社地下訓練場"},
    {42, 459, "VR MISSION"},
    {56, 497, "カスタマイズ"},
    {73, 535, "CODE:K 稼業終了"},
};
// The cursor wraps within this count; the kEntry values are the cursor positions ConfirmTitleEntry
// acts on.
constexpr int kTitleEntryCount = 5;
constexpr int kEntryMission = 0;
constexpr int kEntryEditor = 1;
constexpr int kEntryVr = 2;
constexpr int kEntryOptions = 3;
constexpr int kEntryExit = 4;
constexpr int kBoxWidth = 266, kTitleBoxHeight = 43;
constexpr int kTitleLitBoxSourceY = 77;
constexpr int kLabelOffsetX = 60, kLabelOffsetY = 10;
constexpr int kGlowPasses = 3;
constexpr int kGlowStrength = 64;
constexpr int kNoiseStrength = 96;
constexpr int kRuleStealth = 1;
constexpr char kTitleMusic[] = "bzx/title.ogg";

// Runs on the first title frame after screenEntered was cleared. It resets the fields a new run
// starts from, deletes the objects other screens may have left and starts the looping title music.
void StartTitle() {
  game.shell.screenEntered = 1;
  game.shell.screenCounter = 0;
  game.shell.screenFade = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  player.life = 100;
  game.shell.costume = 0;
  game.shell.missionNumber = 1;
  game.shell.character = 0;
  game.briefing.Delete();
  game.editor.Delete();
  game.newGameSetup.Delete();
  game.saveSelect.Delete();
  game.vrMenu.Delete();
  LoadScreenGraphics();
  PlayBgm(kTitleMusic, kPlayLoop);
  std::memset(game.mission.stageBuffer, 0, sizeof game.mission.stageBuffer);
  std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
  game.shell.playedFromSlotList = 0;
  game.shell.gameMode = kModeStory;
  game.shell.missionRules[kRuleStealth] = 0;
}

void DrawTitle() {
  const int* g = game.shell.graphs;
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(450, 330, g[graph_slot::kBigGoggles], 1);
  DrawGraph(0, -20, g[graph_slot::kTitlePicture], 1);
  DrawRectGraph(430, 560, 212, 310, 300, 29, g[graph_slot::kButtons], 1, 0);
  DrawGraph(0, 0, g[graph_slot::kTitleLine], 1);

  const unsigned text = GetColor(kMenuTextRed, kMenuTextGreen, kMenuTextBlue);
  for (int i = 0; i < kTitleEntryCount; ++i) {
    const TitleEntry& entry = kTitleEntries[i];
    const bool selected = i == game.shell.menuCursor;
    DrawRectGraph(entry.x, entry.y, 0, 0, kBoxWidth, kTitleBoxHeight, g[graph_slot::kButtons], 1, 0);
    if (selected) {
      DrawRectGraph(entry.x, entry.y, 0, kTitleLitBoxSourceY, kBoxWidth, kTitleBoxHeight, g[graph_slot::kButtons], 1, 0);
      DrawNoiseBand(entry.x + 1, entry.y - 1);
    }
    DrawFormatString(entry.x + kLabelOffsetX, entry.y + kLabelOffsetY, text, "%s", entry.label);
    if (selected) {
      SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
      DrawFormatString(entry.x + kLabelOffsetX, entry.y + kLabelOffsetY, text, "%s", entry.label);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
  for (int pass = 0; pass < kGlowPasses; ++pass) {
    SetDrawBlendMode(kBlendAdd, kGlowStrength);
    DrawGraph(450, 330, g[graph_slot::kBigGogglesGlow], 1);
    SetDrawBlendMode(kBlendNone, 0);
  }
}

// Every entry but exit clears screenEntered so that the next screen runs its own setup. The editor
// and VR entries also stop the music and reset the cursor.
void ConfirmTitleEntry() {
  switch (game.shell.menuCursor) {
    case kEntryMission:
      game.shell.screenCounter = 0;
      game.shell.screenFade = 0;
      game.shell.gameState = STATE_SAVE_SELECT;
      game.saveSelect.Create();
      game.shell.screenEntered = 0;
      // Shown while the save screen's constructor reads the slots.
      DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
      DrawGraph(520, 420, game.shell.graphs[graph_slot::kLoading], 1);
      break;
    case kEntryEditor:
      StopMusic();
      game.shell.screenEntered = 0;
      game.shell.menuCursor = 0;
      game.shell.gameState = STATE_EDIT_SLOT_SELECT;
      game.editor.Create();
      break;
    case kEntryVr:
      StopMusic();
      game.shell.vrResultPending = 0;
      game.shell.screenEntered = 0;
      game.shell.menuCursor = 0;
      game.shell.gameState = STATE_VR_MENU;
      game.vrMenu.Create();
      game.shell.screenTimer = 0;
      game.shell.vrCategory = 0;
      game.shell.vrMission = 0;
      break;
    case kEntryOptions:
      game.shell.gameState = STATE_OPTIONS;
      game.shell.screenEntered = 0;
      break;
    case kEntryExit:
      game.shell.quitRequested = 1;
      break;
    default:
      break;
  }
}

}  // namespace

void UpdateBootLoading(int) {
  LoadCommonGraphicsLeavingPlayerSprites();
  LoadSoundEffects();
  for (int i = 0; i < kSoundSlots; ++i) SetSoundVolume(game.files.seVolume, game.shell.sounds[i]);
  game.shell.gameState = STATE_LOGO;
}

void UpdateLogo(int) {
  // Zeroing menuCursor on entry and on leaving puts the title's cursor on its first entry, since
  // StartTitle does not reset it.
  int& fade = game.shell.menuCursor;
  if (game.shell.screenEntered == 0) {
    game.shell.screenEntered = 1;
    fade = 0;
    game.shell.screenTimer = 0;
    LoadScreenGraphics();
    // A logo handle of -1 means the picture failed to load, so the screen goes to the file-error
    // state.
    if (game.shell.graphs[graph_slot::kLogo] == -1) {
      game.shell.gameState = STATE_FILE_ERROR;
      return;
    }
  }

  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(255, 255, 255), 1);
  game.shell.screenTimer += kLogoStep;
  if (fade < kLogoFadeEnd) fade += kLogoStep;
  // Past the hold the fade-out value starts above the blend range; it is clamped.
  const int alpha = std::clamp(fade < kLogoShown ? fade : kLogoFadeEnd - fade, 0, 255);
  SetDrawBlendMode(kBlendAlpha, alpha);
  DrawRectGraph(209, 250, 241, 20, 382, 70, game.shell.graphs[graph_slot::kLogo], 1, 0);
  SetDrawBlendMode(kBlendNone, 0);

  // keyLatch is set on the first frame of a press and cleared only on a frame without confirm. A
  // press during the fade-in shows the logo fully; a later one, before timer 600, starts the
  // fade-out.
  if (game.shell.action[kActionConfirm] != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      if (fade < kLogoShown) {
        fade = kLogoShown;
      } else if (game.shell.screenTimer < kLogoSkipTimer) {
        game.shell.screenTimer = kLogoSkipTimer;
        fade = kLogoSkipFade;
      }
    }
  } else {
    game.shell.keyLatch = 0;
  }

  if (game.shell.screenTimer > kLogoEndTimer) {
    game.shell.screenEntered = 0;
    fade = 0;
    game.shell.screenTimer = 0;
    game.shell.gameState = STATE_TITLE;
  }
}

void UpdateTitle(int pad) {
  if (game.shell.screenEntered == 0) StartTitle();
  DrawTitle();

  // Only one of up, down or confirm is handled a frame, in that order. The cursor wraps: up from 0
  // gives 4, and down from 4 gives 0.
  if ((pad & kPadUp) != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor <= 0 ? kTitleEntryCount - 1 : game.shell.menuCursor - 1;
      game.shell.screenCounter = 0;
      game.shell.screenFade = 0;
    }
  } else if ((pad & kPadDown) != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor >= kTitleEntryCount - 1 ? 0 : game.shell.menuCursor + 1;
      game.shell.screenCounter = 0;
      game.shell.screenFade = 0;
    }
  } else if (game.shell.action[kActionConfirm] != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundConfirm);
      ConfirmTitleEntry();
    }
  } else {
    game.shell.keyLatch = 0;
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
  }
}

// Adds a random number of additive passes, at least one, so the highlight's brightness changes
// from frame to frame.
void DrawNoiseBand(int x, int y) {
  const int bands = GetRandom(kNoiseBandMax) + 1;
  for (int i = 0; i < bands; ++i) {
    SetDrawBlendMode(kBlendAdd, kNoiseStrength);
    DrawRectGraph(x, y, 245, 157, kBoxWidth, 38, game.shell.graphs[graph_slot::kButtons], 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  }
}
