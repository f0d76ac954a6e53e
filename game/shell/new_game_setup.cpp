/*
 * Holds the new-game screen as an object: the constructor retires the save-select screen, loads
 * its graphics and parks every portrait off screen. Each Update draws the screen, runs the current
 * step's fade or dialog, then reads input, unless the step has just handed control elsewhere. The
 * steps run fade-in, character, costume, difficulty, confirmation, and then either a fade back to
 * save select or a fade to start, after which StartGame creates the opening scene and writes the
 * save. The choices themselves live in game.shell (character, costume, difficulty); only the step,
 * fade and portrait state belong to the object.
 */
#include "game/shell/new_game_setup.h"

#include <cstdio>
#include <cstring>

#include "game/mission/shots.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/characters.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/save_select.h"
#include "game/shell/screens.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

// Index 0 is the backdrop, 1 the line overlay and 2 the cell sheet; 3 to 5 are the portraits,
// reached as kImagePortraits + character.
constexpr const char* kImagePaths[6] = {"gsx/briefing_back.png", "gsx/char_sele_line.png", "gsx/briefing11.png",
                                        "evx/oruha.png",         "evx/tevani.png",         "evx/suvel.png"};
constexpr int kImageBack = 0, kImageLine = 1, kImageSheet = 2, kImagePortraits = 3;

// Both screen fades move 10 a frame and end once past 250, which takes 26 frames (the counter
// reaches 260).
constexpr int kSetupFadeStep = 10;
constexpr int kSetupFadeDone = 250;
// The chosen portrait slides left 10 pixels a frame from 800 to 500 while its alpha rises; the
// others slide back and fade.
constexpr int kPortraitShown = 500, kPortraitHidden = 800, kPortraitStep = 10;
constexpr int kAlphaStep = 10, kAlphaFull = 255;
constexpr int kSoundStart = 23;

constexpr const char* kChosenCharacterLabels[3] = {" オルハ", "テヴァニ", "スヴェル"};
constexpr const char* kDifficultyLabels[2] = {"ノーマル", "ハード"};
constexpr const char* kChosenDifficultyLabels[2] = {" ノーマル", "ハード"};
constexpr const char* kRowHeaders[3] = {"キャラクター", "コスチューム", "   難易度   "};

// Settings bytes of the bonus gadgets (invisibility, gadget 9, light and dark reversal)
// unlocked for the first and the second character.
constexpr int kBonusGadgetBytes[2][3] = {{27, 28, 29}, {31, 32, 33}};
// The gadget granted for each settings byte of kBonusGadgetBytes, in the same order.
constexpr int kBonusGadgets[3] = {6, 9, 7};

void Black() { DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1); }

}  // namespace

// Character 0 opens with scene 1, character 1 with scene 5, and any other with scene 101.
int OpeningSceneOf(int character) { return character == 0 ? 1 : character == 1 ? 5 : 101; }

NewGameSetup::NewGameSetup() {
  game.saveSelect.Retire();
  LoadScreenGraphics();
  step_ = kFadeIn;
  fadeCounter_ = 0;
  for (int i = 0; i < 3; ++i) {
    portraitX_[i] = kPortraitHidden;
    portraitAlpha_[i] = 0;
  }
  confirmChoice_ = 0;
  LoadResources();
}

void NewGameSetup::LoadResources() {
  for (int i = 0; i < 6; ++i) images_[i] = LoadGraph(kImagePaths[i], 0);
}

// Only slots that were loaded, and so are not -1, are freed.
NewGameSetup::~NewGameSetup() {
  for (int image : images_) {
    if (image != -1) DeleteGraph(image, 0);
  }
}

// A cell is a leftWidth-wide left part from sheet x 0, plus a 90-wide cap from sheet x 175. The
// label starts at x + labelOffset - 5 × its byte length, so a 12-byte label in a choice cell
// starts at x + 60. Style 0 is plain; style 1 is the row being edited, with 1 to 4 random additive
// glow passes each frame for a flicker and the text drawn again additively; style 2 is a row
// already passed, tinted red. Any other style draws nothing.
void NewGameSetup::DrawCell(int x, int y, int style, const char* label, int w, int k) const {
  const int sheet = images_[kImageSheet];
  const int labelX = x + k - 5 * static_cast<int>(std::strlen(label));
  const unsigned colour = MenuText();
  switch (style) {
    case 0:
      DrawRectGraph(x, y, 0, 0, w, 43, sheet, 1, 0);
      DrawRectGraph(x + w, y, 175, 0, 90, 43, sheet, 1, 0);
      DrawFormatString(labelX, y + 10, colour, "%s", label);
      break;
    case 1: {
      DrawRectGraph(x, y, 0, 77, w, 43, sheet, 1, 0);
      DrawRectGraph(x + w, y, 175, 77, 90, 43, sheet, 1, 0);
      const int glows = 1 + GetRandom(4);
      for (int i = 0; i < glows; ++i) {
        SetDrawBlendMode(kBlendAdd, 96);
        DrawRectGraph(x, y, 245, 157, w, 38, sheet, 1, 0);
        DrawRectGraph(x + w, y, 420, 157, 90, 38, sheet, 1, 0);
      }
      SetDrawBlendMode(kBlendNone, 0);
      DrawFormatString(labelX, y + 10, colour, "%s", label);
      SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
      DrawFormatString(labelX, y + 10, colour, "%s", label);
      SetDrawBlendMode(kBlendNone, 0);
      break;
    }
    case 2:
      SetDrawBright(255, 168, 168);
      DrawRectGraph(x, y, 0, 77, w, 43, sheet, 1, 0);
      DrawRectGraph(x + w, y, 175, 77, 90, 43, sheet, 1, 0);
      SetDrawBright(255, 255, 255);
      DrawFormatString(labelX, y + 10, colour, "%s", label);
      SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
      DrawFormatString(labelX, y + 10, colour, "%s", label);
      SetDrawBlendMode(kBlendNone, 0);
      break;
    default:
      break;
  }
}

void NewGameSetup::DrawCharacterCell(int x, int y, int style, const char* label) const {
  DrawCell(x, y, style, label, 60, 100);
}
void NewGameSetup::DrawChoiceCell(int x, int y, int style, const char* label) const {
  DrawCell(x, y, style, label, 100, 120);
}

// The character index is clamped to 0–2 before it indexes the label tables. Each row is dimmed
// unless it is the row being edited, so during fades and the confirmation every row is dimmed.
void NewGameSetup::Draw() {
  Black();
  DrawGraph(0, 0, images_[kImageBack], 1);
  DrawGraph(0, 0, images_[kImageLine], 1);
  DrawRectGraph(95, 10, 185, 200, 327, 54, images_[kImageSheet], 1, 0);
  DrawRectGraph(160, 23, 250, 254, 200, 30, images_[kImageSheet], 1, 0);

  for (int i = 0; i < 3; ++i) {
    SetDrawBlendMode(kBlendAlpha, portraitAlpha_[i]);
    DrawRectGraph(portraitX_[i], 0, 0, 0, i == 2 ? 320 : 290, 600, images_[kImagePortraits + i], 1, 0);
  }
  SetDrawBlendMode(kBlendNone, 0);

  for (int row = 0; row < 3; ++row) {
    const bool dimmed = step_ != row + 1;
    if (dimmed) SetDrawBlendMode(kBlendAlpha, 108);
    DrawRectGraph(175, 140 + 120 * row, 323, 282, 190, 27, images_[kImageSheet], 1, 0);
    DrawString(235, 147 + 120 * row, kRowHeaders[row], GetColor(0, 0, 0), 0);
    if (dimmed) SetDrawBlendMode(kBlendNone, 0);
  }
  SlidePortraits();

  const int c = game.shell.character <= 2 ? game.shell.character : 0;
  const int costume = game.shell.costume & 1;
  const int difficulty = game.shell.difficulty & 1;
  // All options are first drawn plain; once the step has reached a row, its chosen option is drawn
  // again on top, lit while that row is current and tinted after it.
  for (int i = 0; i < 3; ++i) DrawCharacterCell(50 + 150 * i, 180, 0, kCharacterNames[i]);
  if (step_ >= kCharacterRow) DrawCharacterCell(50 + 150 * c, 180, step_ == kCharacterRow ? 1 : 2, kChosenCharacterLabels[c]);
  for (int i = 0; i < 2; ++i) DrawChoiceCell(50 + 230 * i, 300, 0, kCostumeNames[c][i]);
  if (step_ >= kCostumeRow) {
    DrawChoiceCell(50 + 230 * costume, 300, step_ == kCostumeRow ? 1 : 2, kCostumeNames[c][costume]);
  }
  for (int i = 0; i < 2; ++i) DrawChoiceCell(50 + 230 * i, 420, 0, kDifficultyLabels[i]);
  if (step_ >= kDifficultyRow) {
    DrawChoiceCell(50 + 230 * difficulty, 420, step_ == kDifficultyRow ? 1 : 2, kChosenDifficultyLabels[difficulty]);
  }
}

// Called once a frame from Draw, so the slide and fade advance one step per frame.
void NewGameSetup::SlidePortraits() {
  const int s = game.shell.character <= 2 ? game.shell.character : 0;
  for (int i = 0; i < 3; ++i) {
    if (i == s) {
      if (portraitX_[i] > kPortraitShown) portraitX_[i] -= kPortraitStep;
      if (portraitAlpha_[i] < kAlphaFull) portraitAlpha_[i] += kAlphaStep;
    } else {
      if (portraitX_[i] < kPortraitHidden) portraitX_[i] += kPortraitStep;
      if (portraitAlpha_[i] > 0) portraitAlpha_[i] -= kAlphaStep;
    }
  }
}

// Draw runs first, so each step's fade or dialog is laid over the finished screen.
void NewGameSetup::Update(int pad) {
  Draw();
  switch (step_) {
    case kFadeIn:
      // The fade-in draws black at 255 minus the counter, so the screen brightens as the counter
      // climbs.
      SetDrawBlendMode(kBlendAlpha, 255 - fadeCounter_);
      Black();
      SetDrawBlendMode(kBlendNone, 0);
      fadeCounter_ += kSetupFadeStep;
      if (fadeCounter_ > kSetupFadeDone) {
        step_ = kCharacterRow;
        fadeCounter_ = 0;
      }
      break;
    case kConfirmation: {
      // The highlight box moves 70 pixels to the right when confirmChoice_ is 1 (Cancel); 0 is
      // Start.
      const int buttons = game.shell.graphs[graph_slot::kButtons];
      SetDrawBlendMode(kBlendAlpha, 128);
      Black();
      SetDrawBlendMode(kBlendNone, 0);
      DrawRectGraph(150, 480, 270, 0, 241, 50, buttons, 1, 0);
      DrawRectGraph(150, 530, 270, 100, 241, 50, buttons, 1, 0);
      SetDrawBlendMode(kBlendAlpha, 96);
      DrawBox(200 + 70 * confirmChoice_, 530, 260 + 70 * confirmChoice_, 550, GetColor(255, 255, 0), 1);
      SetDrawBlendMode(kBlendNone, 0);
      DrawString(205, 505, "ミッションを開始します", GetColor(255, 255, 255), 0);
      DrawString(218, 535, "Start", MenuText(), 0);
      DrawString(285, 535, "Cancel", MenuText(), 0);
      break;
    }
    case kFadeToSaveSelect:
      SetDrawBlendMode(kBlendAlpha, fadeCounter_);
      Black();
      SetDrawBlendMode(kBlendNone, 0);
      fadeCounter_ += kSetupFadeStep;
      // Leaves through save select and returns before Input, because the next screen now owns the
      // keys.
      if (fadeCounter_ > kSetupFadeDone) {
        game.shell.gameState = STATE_SAVE_SELECT;
        game.saveSelect.Create();
        game.shell.screenEntered = 0;
        game.shell.menuCursor = 0;
        return;
      }
      break;
    case kFadeToStart:
      SetDrawBlendMode(kBlendAlpha, fadeCounter_);
      Black();
      SetDrawBlendMode(kBlendNone, 0);
      fadeCounter_ += kSetupFadeStep;
      if (fadeCounter_ > kSetupFadeDone) {
        step_ = kStartGame;
        Black();
        DrawGraph(520, 420, game.shell.graphs[graph_slot::kLoading], 1);
      }
      break;
    case kStartGame:
      // The opening has taken over: this object is retired and reads no more keys.
      StartGame();
      return;
    default:
      break;
  }
  Input(pad);
}

// The key latch in game.shell lets each press act only once; it clears only when all four inputs
// are released. Left or right wins over confirm, and confirm wins over cancel.
void NewGameSetup::Input(int pad) {
  const bool left = (pad & kPadLeft) != 0, right = (pad & kPadRight) != 0;
  const bool confirm = game.shell.action[kActionConfirm] != 0, cancel = game.shell.action[kActionCancel] != 0;
  if (!left && !right && !confirm && !cancel) {
    game.shell.keyLatch = 0;
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  if (left || right) {
    PlaySoundEffect(kSoundCursor);
    switch (step_) {
      case kCharacterRow:
        // The character stops at 0 and 2 rather than wrapping.
        if (left && game.shell.character > 0) --game.shell.character;
        if (!left && game.shell.character < 2) ++game.shell.character;
        break;
      case kCostumeRow: game.shell.costume ^= 1; break;
      case kDifficultyRow:
        game.shell.difficulty = game.shell.difficulty == difficulty::kNormal ? difficulty::kHard : difficulty::kNormal;
        break;
      case kConfirmation: confirmChoice_ ^= 1; break;
      default: break;
    }
  } else if (confirm) {
    switch (step_) {
      case kCharacterRow:
      case kCostumeRow:
      case kDifficultyRow:
        step_ = static_cast<Step>(step_ + 1);
        PlaySoundEffect(kSoundConfirm);
        break;
      case kConfirmation:
        // Start fades to the game; Cancel goes back to the difficulty row.
        if (confirmChoice_ == 0) {
          step_ = kFadeToStart;
          fadeCounter_ = 0;
          PlaySoundEffect(kSoundStart);
        } else {
          step_ = kDifficultyRow;
        }
        break;
      default:
        break;
    }
  } else {
    PlaySoundEffect(kSoundCancel);
    switch (step_) {
      // Cancel on the first row leaves for save select; on the later rows and the confirmation it
      // steps back one.
      case kCharacterRow:
        step_ = kFadeToSaveSelect;
        fadeCounter_ = 0;
        break;
      case kCostumeRow:
      case kDifficultyRow:
      case kConfirmation: step_ = static_cast<Step>(step_ - 1); break;
      default: break;
    }
  }
}

// The game mode is set to the third story before her opening scene is created. The bonus gadgets
// follow ResetNewGame, so the reset does not wipe them: the first two characters get each gadget
// whose settings byte is set, and the third gets mission loadout 1. The new record is then written
// to the current slot's save path.
void NewGameSetup::StartGame() {
  game.shell.screenEntered = 0;
  StopMusic();
  LoadPlayerSprites();
  game.shell.gameState = STATE_EVENT_ONLY;
  if (game.shell.character == 2) game.shell.gameMode = kModeThirdStory;
  game.storyScene.Create(OpeningSceneOf(game.shell.character));
  ResetNewGame();
  const uint8_t* prefs = game.files.prefsFile;
  if (game.shell.character <= 1) {
    for (int i = 0; i < 3; ++i) {
      if (prefs[kBonusGadgetBytes[game.shell.character][i]] != 0) player.gadgets[kBonusGadgets[i]] = 1;
    }
  } else {
    GiveMissionStartLoadout(1);
  }
  char path[32];
  std::snprintf(path, sizeof path, kSavePathFormat, game.shell.saveSlot);
  WriteSaveRecord(path, 0);
}
