/*
 * Runs the options screen. Each frame, UpdateOptions draws every row from the shared option
 * picture sheet, then turns one press into a cursor move, a change to the selected row's setting
 * or a confirm. The settings live in game.files. Only the music volume and the three menu sounds
 * take effect as they change. The settings file is written and every sound slot is set to the
 * sound-effect volume only when the key-config or back row is confirmed. game.shell.menuCursor is
 * the selected row, and game.shell.keyLatch makes a held key act only once.
 */
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

// Row order is the cursor order from top to bottom, and it indexes both kRowPieces and kHelpLines,
// so kOptionRowCount must stay last.
enum OptionRow {
  kRowBgmVolume,
  kRowSeVolume,
  kRowGraphics,
  kRowAutoSave,
  kRowScreenMode,
  kRowWindowScale,
  kRowStageMusic,
  kRowKeyConfig,
  kRowBack,
  kOptionRowCount
};

// Wrapping the music volume round to the top sets the playing music to the full 255.
constexpr int kWrappedMusicVolume = 255;
constexpr int kWrappedSoundVolume = 255;
// fixedStageBgm steps from 0 to kLastStageMusic, and on to kLastUnlockedStageMusic once the
// second-story flag is set. It also picks the 50-pixel-high row of the music-name picture that
// DrawOptions shows.
constexpr int kLastStageMusic = 7;
constexpr int kLastUnlockedStageMusic = 9;
// Only these sound slots follow the sound-effect volume while the screen is open, so the cursor
// sound played after a change is heard at the new level.
constexpr int kMenuSounds[] = {kSoundConfirm, kSoundCursor, kSoundCancel};
// The title screen's cursor row on return from this screen.
constexpr int kTitleOptionsEntry = 3;

struct RowPiece {
  int y, sourceY, height;
};
// Position and source rectangle, in the option sheet, of each row's full-strength picture, indexed
// by OptionRow. The selected row's entry is drawn over the half-strength column.
constexpr RowPiece kRowPieces[kOptionRowCount] = {
    {125, 46, 45},  {170, 91, 45},  {215, 136, 45}, {260, 181, 40}, {305, 226, 40},
    {345, 266, 40}, {385, 306, 40}, {425, 346, 40}, {465, 386, 40},
};
constexpr int kRowX = 167;
constexpr int kOptionRowWidth = 220;

constexpr int kBgmBarsY = 135;
constexpr int kSeBarsY = 176;

struct OptionPiece {
  int x, y, sourceX, sourceY, width, height;
};
// All three graphics choices are drawn at half strength, then the current one again at full
// strength, indexed by graphicsLevel. The window-scale choices work the same way by windowScale.
constexpr OptionPiece kGraphicsChoices[3] = {
    {420, 220, 235, 530, 97, 36}, {510, 222, 235, 565, 97, 36}, {617, 222, 235, 600, 97, 36}};
constexpr OptionPiece kWindowScaleChoices[3] = {
    {405, 345, 235, 635, 97, 36}, {495, 345, 235, 670, 97, 36}, {585, 345, 235, 705, 97, 36}};
// The on/off and full-screen/window pairs reuse the same two source pictures. The left picture
// means on or full screen, and a left press in StepLeft chooses it.
constexpr OptionPiece kAutoSaveOn = {410, 260, 0, 596, 220, 43};
constexpr OptionPiece kAutoSaveOff = {470, 264, 0, 641, 220, 40};
constexpr OptionPiece kFullScreenChoice = {410, 305, 0, 596, 220, 43};
constexpr OptionPiece kWindowChoice = {470, 309, 0, 641, 220, 40};
constexpr OptionPiece kScreenModeNote = {540, 305, 3, 683, 150, 29};
constexpr OptionPiece kWindowScaleNote = {470, 365, 3, 683, 150, 29};

// Bottom-bar help, one line per row. The graphics row has none here because DrawOptions takes its
// line from kGraphicsHelp by the current level.
const char* const kHelpLines[kOptionRowCount] = {
    "ＢＧＭのボリュームを調整できます。",
    "効果音のボリュームを調整できます。",
    nullptr,  // by graphics level
    "自動セーブを設定できます。ブリーフィングモードに切り替わったタイミングでセーブします。",
    "スクリーンモードを変更できます。",
    "画面解像度を変更できます。解像度が小さくなるほど見辛くなりますが、高速になります。",
    "ステージ中に再生するBGMを固定できます。",
    "キーアサインを変更できます。",
    "タイトル画面へ戻ります。",
};
const char* const kGraphicsHelp[3] = {
    "グラフィックレベル(高) … 最高画質でエフェクトのクオリティも高く、高スペックPC向け。",
    "グラフィックレベル(中) … いくつかのエフェクトを簡略化することで、処理速度を向上。",
    "グラフィックレベル(低) … 重い画像処理をほとんど省き、処理速度重視。暗闇の演出も簡略化。",
};

void DrawPiece(const OptionPiece& p, int graph) {
  DrawRectGraph(p.x, p.y, p.sourceX, p.sourceY, p.width, p.height, graph, 1, 0);
}

void DrawHalf(const OptionPiece& p, int graph) {
  // The blend mode is reset after the draw so that later pieces are drawn opaque.
  SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  DrawPiece(p, graph);
  SetDrawBlendMode(kBlendNone, 0);
}

void DrawLeftArrow(int x, int y, int graph) { DrawRectGraph(x, y, 9, 558, 23, 33, graph, 1, 0); }
void DrawRightArrow(int x, int y, int graph) { DrawRectGraph(x, y, 67, 558, 23, 33, graph, 1, 0); }

bool StageMusicUnlocked() { return game.files.prefsFile[settings_byte::kSecondStoryUnlocked] != 0; }

// True below kLastStageMusic, or below kLastUnlockedStageMusic once unlocked. For example, with
// the flag clear and the value at 7, the right arrow is hidden and StepRight does nothing.
bool StageMusicCanStepUp() {
  return game.files.fixedStageBgm < kLastStageMusic ||
         (StageMusicUnlocked() && game.files.fixedStageBgm < kLastUnlockedStageMusic);
}

void DrawOptions() {
  const int pieces = game.shell.graphs[graph_slot::kOptionPieces];
  const int row = game.shell.menuCursor;
  DrawRectGraph(0, 0, 0, 0, kScreenWidth, kScreenHeight, game.shell.graphs[graph_slot::kOptionBack], 1, 0);
  DrawRectGraph(340, 32, 0, 7, 127, 47, pieces, 1, 0);

  SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  // The whole row column is drawn at half strength, then the cursor row over it at full strength.
  // The range check means an out-of-range cursor highlights no row.
  DrawRectGraph(kRowX, 127, 0, 48, kOptionRowWidth, 380, pieces, 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  if (row >= 0 && row < kOptionRowCount) {
    const RowPiece& r = kRowPieces[row];
    DrawRectGraph(kRowX, r.y, 0, r.sourceY, kOptionRowWidth, r.height, pieces, 1, 0);
  }

  // One bar is drawn per whole volume step, 22 pixels apart from x 420, so a value between steps
  // rounds down.
  for (int i = 0; i < game.files.bgmVolume / kVolumeStep; ++i)
    DrawRectGraph(420 + 22 * i, kBgmBarsY, 12, 514, 25, 40, pieces, 1, 0);
  for (int i = 0; i < game.files.seVolume / kVolumeStep; ++i)
    DrawRectGraph(420 + 22 * i, kSeBarsY, 12, 514, 25, 40, pieces, 1, 0);
  if (row == kRowBgmVolume || row == kRowSeVolume) {
    const int y = row == kRowBgmVolume ? kBgmBarsY : kSeBarsY;
    DrawLeftArrow(395, y + 3, pieces);
    DrawRightArrow(645, y + 3, pieces);
  }

  for (const OptionPiece& choice : kGraphicsChoices) DrawHalf(choice, pieces);
  // The bound check stops a settings value past the last level from indexing beyond the array; in
  // that case no choice is highlighted.
  if (game.files.graphicsLevel <= kMaxGraphicsLevel) DrawPiece(kGraphicsChoices[game.files.graphicsLevel], pieces);

  DrawHalf(kAutoSaveOn, pieces);
  DrawHalf(kAutoSaveOff, pieces);
  DrawPiece(game.files.autoSave ? kAutoSaveOn : kAutoSaveOff, pieces);

  DrawHalf(kFullScreenChoice, pieces);
  DrawHalf(kWindowChoice, pieces);
  DrawPiece(game.files.fullScreen == 1 ? kFullScreenChoice : kWindowChoice, pieces);
  if (row == kRowScreenMode) DrawPiece(kScreenModeNote, pieces);

  for (const OptionPiece& choice : kWindowScaleChoices) DrawHalf(choice, pieces);
  if (game.files.windowScale <= kMaxWindowScale) DrawPiece(kWindowScaleChoices[game.files.windowScale], pieces);
  if (row == kRowWindowScale) DrawPiece(kWindowScaleNote, pieces);

  DrawRectGraph(405, 375, 0, 50 * game.files.fixedStageBgm, 300, 50, game.shell.graphs[graph_slot::kOptionMusicNames],
                1, 0);
  // Arrows appear only for the directions that StepLeft and StepRight would actually take.
  if (game.files.fixedStageBgm > 0) DrawLeftArrow(395, 385, pieces);
  if (StageMusicCanStepUp()) DrawRightArrow(662, 385, pieces);

  const int bar = game.shell.graphs[graph_slot::kBottomBar];
  DrawRectGraph(120, 541, 0, 186, 414, 34, bar, 1, 0);
  DrawRectGraph(360, 541, 0, 223, 335, 34, bar, 1, 0);
  if (row >= 0 && row < kOptionRowCount) {
    const int level = game.files.graphicsLevel;
    // An out-of-range graphics level shows the first level's help instead of reading past
    // kGraphicsHelp.
    const char* help = row == kRowGraphics ? kGraphicsHelp[level <= kMaxGraphicsLevel ? level : 0] : kHelpLines[row];
    DrawFormatString(127, 552, GetColor(kMenuTextRed, kMenuTextGreen, kMenuTextBlue), "%s", help);
  }
}

void SetMenuSoundVolume(int volume) {
  for (int index : kMenuSounds) SetSoundVolume(volume, game.shell.sounds[index]);
}

// Sets every sound slot, not just the menu sounds, to the saved sound-effect volume. It runs only
// when leaving through ConfirmRow.
void SetAllSoundVolumes() {
  for (int i = 0; i < kSoundSlots; ++i) SetSoundVolume(game.files.seVolume, game.shell.sounds[i]);
}

void StepLeft() {
  switch (game.shell.menuCursor) {
    case kRowBgmVolume:
      // Volumes wrap: left at 0 jumps to kMaxVolume, and right at kMaxVolume goes to 0. The music
      // volume applies at once, and this row plays no cursor sound.
      if (game.files.bgmVolume <= 0) {
        game.files.bgmVolume = kMaxVolume;
        SetMusicVolume(kWrappedMusicVolume);
      } else {
        game.files.bgmVolume -= kVolumeStep;
        SetMusicVolume(game.files.bgmVolume);
      }
      break;
    case kRowSeVolume:
      // The three menu sounds take the new level before the cursor sound plays, so the change is
      // audible.
      if (game.files.seVolume <= 0) {
        game.files.seVolume = kMaxVolume;
        SetMenuSoundVolume(kWrappedSoundVolume);
      } else {
        game.files.seVolume -= kVolumeStep;
        SetMenuSoundVolume(game.files.seVolume);
      }
      PlaySoundEffect(kSoundCursor);
      break;
    case kRowGraphics:
      // Graphics level, window scale and stage music stop at their ends instead of wrapping, and
      // play the cursor sound only when the value actually changes.
      if (game.files.graphicsLevel > 0) {
        --game.files.graphicsLevel;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowAutoSave:
      // Left always selects the left picture of the pair: auto-save on, or full screen.
      if (game.files.autoSave == 0) {
        game.files.autoSave = 1;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowScreenMode:
      if (game.files.fullScreen != 1) {
        game.files.fullScreen = 1;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowWindowScale:
      if (game.files.windowScale > 0) {
        --game.files.windowScale;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowStageMusic:
      if (game.files.fixedStageBgm > 0) {
        --game.files.fixedStageBgm;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    default:
      break;
  }
}

void StepRight() {
  switch (game.shell.menuCursor) {
    case kRowBgmVolume:
      // Right from kMaxVolume wraps to 0, the reverse of StepLeft's wrap.
      game.files.bgmVolume = game.files.bgmVolume >= kMaxVolume ? 0 : game.files.bgmVolume + kVolumeStep;
      SetMusicVolume(game.files.bgmVolume);
      break;
    case kRowSeVolume:
      game.files.seVolume = game.files.seVolume >= kMaxVolume ? 0 : game.files.seVolume + kVolumeStep;
      SetMenuSoundVolume(game.files.seVolume);
      PlaySoundEffect(kSoundCursor);
      break;
    case kRowGraphics:
      if (game.files.graphicsLevel < kMaxGraphicsLevel) {
        ++game.files.graphicsLevel;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowAutoSave:
      // Right selects the right picture of the pair: auto-save off, or window.
      if (game.files.autoSave != 0) {
        game.files.autoSave = 0;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowScreenMode:
      if (game.files.fullScreen == 1) {
        game.files.fullScreen = 0;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowWindowScale:
      if (game.files.windowScale < kMaxWindowScale) {
        ++game.files.windowScale;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    case kRowStageMusic:
      if (StageMusicCanStepUp()) {
        ++game.files.fixedStageBgm;
        PlaySoundEffect(kSoundCursor);
      }
      break;
    default:
      break;
  }
}

void ConfirmRow() {
  // Both exits save the settings and set all sound volumes. Key config is entered fresh, with
  // screenEntered and the cursor at 0.
  if (game.shell.menuCursor == kRowKeyConfig) {
    PlaySoundEffect(kSoundConfirm);
    game.shell.gameState = STATE_KEY_CONFIG;
    game.shell.screenEntered = 0;
    game.shell.menuCursor = 0;
    WriteSettingsFile();
    SetAllSoundVolumes();
  } else if (game.shell.menuCursor == kRowBack) {
    PlaySoundEffect(kSoundConfirm);
    WriteSettingsFile();
    SetAllSoundVolumes();
    // Back returns to the title with its cursor on the options entry and the mission scroll reset.
    game.shell.gameState = STATE_TITLE;
    game.shell.menuCursor = kTitleOptionsEntry;
    game.shell.screenCounter = 0;
    game.shell.screenFade = 0;
    game.mission.scrollX = 0;
    game.mission.scrollY = 0;
    // The title keeps its entry done (and its music); its pictures are loaded here.
    LoadScreenGraphics();
  }
}

// Runs the step once per press.
template <class Step>
void Latched(Step step) {
  // keyLatch stays set until UpdateOptions sees a frame with none of its inputs, so holding a key
  // never repeats the step.
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  step();
}

}  // namespace

void UpdateOptions(int pad) {
  // On entry the cursor starts on the first row and the screen's pictures are loaded.
  if (game.shell.screenEntered == 0) {
    game.shell.screenEntered = 1;
    game.shell.menuCursor = 0;
    LoadScreenGraphics();
  }
  // The frame is drawn before input is read, so a change shows from the next frame.
  DrawOptions();

  // Only the first of up, down, left, right and confirm, checked in that order, is handled each
  // frame.
  if ((pad & kPadUp) != 0) {
    Latched([] {
      PlaySoundEffect(kSoundCursor);
      // Up from the first row wraps to Back, and down from Back wraps to the first row.
      game.shell.menuCursor = game.shell.menuCursor <= 0 ? kOptionRowCount - 1 : game.shell.menuCursor - 1;
    });
  } else if ((pad & kPadDown) != 0) {
    Latched([] {
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor >= kOptionRowCount - 1 ? 0 : game.shell.menuCursor + 1;
    });
  } else if ((pad & kPadLeft) != 0) {
    Latched(StepLeft);
  } else if ((pad & kPadRight) != 0) {
    Latched(StepRight);
  } else if (game.shell.action[kActionConfirm] != 0) {
    Latched(ConfirmRow);
  } else {
    game.shell.keyLatch = 0;
  }
}
