/*
 * Handles the one-off screens: stage loading, unlock notices, the trial-clear bonus choice, the
 * ending picture, a still picture and two error screens. Each handler is called once a frame and
 * uses game.shell.screenEntered as its first-frame flag. The unlock notice grants one settings
 * byte per pass, shows its line, waits for confirm and fades out. Clearing screenEntered at the
 * end of the fade makes the next frame pick the next unlock, until none is left and the state
 * turns to title.
 */
#include "game/shell/notice_screens.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/mission/mission_pools.h"
#include "game/mission/stage_loader.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

void DrawBlackScreen() { DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1); }

}  // namespace

void DrawLoadingScreen() {
  DrawBlackScreen();
  DrawGraph(520, 420, game.shell.graphs[graph_slot::kLoading], 1);
}

namespace {

// The alpha is clamped to 0..kOpaque, so callers may pass values that overshoot during a fade.
void DrawFullScreenBox(int alpha, unsigned colour) {
  SetDrawBlendMode(kBlendAlpha, alpha < 0 ? 0 : (alpha > kOpaque ? kOpaque : alpha));
  DrawBox(0, 0, kScreenWidth, kScreenHeight, colour, 1);
  SetDrawBlendMode(kBlendNone, 0);
}

// ---- Unlock notices ----

// Settings bytes of the unlocks.
constexpr int kUnlockSecondStory = 15;
// Byte indices into the settings file (prefsFile).
constexpr int kUnlockHardMode = 22;
constexpr int kUnlockStealthFirst = 27, kUnlockRibbonFirst = 28, kUnlockOpticalFirst = 29;
constexpr int kUnlockStealthSecond = 31, kUnlockRibbonSecond = 32, kUnlockOpticalSecond = 33;
constexpr int kUnlockStealthThird = 36, kUnlockRibbonThird = 37, kUnlockOpticalThird = 38;

// Targets destroyed needed for the stealth row: 152 for the first character, 80 for the second.
constexpr int kTargetsForFirstCharacter = 152;
constexpr int kTargetsForOtherCharacters = 80;
// The optical row needs fewer than 11 incapacitations.
constexpr int kIncapacitationLimit = 11;
// Every mission result in the save record must reach at least 100 for the third character's ribbon
// and optical rows.
constexpr int kMissionResultNeeded = 100;

// Notice phases: shown for 100 frames, then waiting for confirm, then a fade to black of 5 a frame
// that ends once past 250.
constexpr int kNoticeShowing = 1;
constexpr int kNoticeWaiting = 2;
constexpr int kNoticeFading = 3;
constexpr int kNoticeHoldFrames = 100;
constexpr int kNoticeFadeStep = 5;
constexpr int kNoticeFadeDone = 250;

struct Unlock {
  int byte;
  const char* line;
};
constexpr Unlock kHardMode = {kUnlockHardMode, "ハードモードがプレイ可能になりました。"};
constexpr Unlock kSecondStory = {kUnlockSecondStory, "テヴァニ編がプレイ可能になりました。"};
constexpr Unlock kStealth[2] = {
    {kUnlockStealthFirst, "ステルス迷彩が最初から使用可能になりました。"},
    {kUnlockStealthSecond, "テヴァニ編にて、ステルス迷彩が最初から使用可能になりました。"}};
constexpr Unlock kRibbon[2] = {
    {kUnlockRibbonFirst, "無限リボンが最初から使用可能になりました。"},
    {kUnlockRibbonSecond, "テヴァニ編にて、無限リボンが最初から使用可能になりました。"}};
constexpr Unlock kOptical[2] = {
    {kUnlockOpticalFirst, "光学迷彩最初から使用可能になりました。"},
    {kUnlockOpticalSecond, "テヴァニ編にて、光学迷彩が最初から使用可能になりました。"}};
constexpr Unlock kRibbonThird = {kUnlockRibbonThird, "スヴェル編にて、無限リボンが最初から使用可能になりました。"};
constexpr Unlock kOpticalThird = {kUnlockOpticalThird, "スヴェル編にて、光学迷彩が最初から使用可能になりました。"};
constexpr Unlock kStealthThird = {kUnlockStealthThird, "スヴェル編にて、ステルス迷彩が最初から使用可能になりました。"};

// Null when nothing was granted this pass; CurrentUnlockNotice returns it.
const char* shownNotice = nullptr;
std::string shownLine;  // the notice as drawn, centred

// The lines are kept centred on the longest with full-width spaces before them, half the
// difference in characters; every character of a line is a full-width one.
constexpr const char* kUnlockLines[] = {
    kHardMode.line,   kSecondStory.line, kStealth[0].line,    kStealth[1].line,   kRibbon[0].line,    kRibbon[1].line,
    kOptical[0].line, kOptical[1].line,  kRibbonThird.line, kOpticalThird.line, kStealthThird.line,
};
constexpr char kFullWidthSpace[] = "　";
constexpr size_t kFullWidthBytes = sizeof kFullWidthSpace - 1;

// The longest line's length in bytes, worked out at compile time.
constexpr size_t kLongestUnlockLine = [] {
  size_t longest = 0;
  for (const char* line : kUnlockLines) longest = std::max(longest, std::char_traits<char>::length(line));
  return longest;
}();

std::string Centred(const char* line) {
  std::string centred;
  const size_t spaces = (kLongestUnlockLine - std::strlen(line)) / kFullWidthBytes / 2;
  for (size_t n = 0; n < spaces; ++n) centred += kFullWidthSpace;
  return centred + line;
}

bool Unlocked(int byte) { return game.files.prefsFile[byte] != 0; }

// A row of the first two characters' counters: the character's own byte, or nothing once she
// has it.
const Unlock* ForFirstTwo(const Unlock (&pair)[2]) {
  // Only reached for characters 0 and 1, which index the pair directly.
  if (Unlocked(pair[game.shell.character].byte)) return nullptr;
  return &pair[game.shell.character];
}

bool AllMissionsWellDone() {
  for (int i = 0; i < kMissionCount; ++i) {
    if (game.files.saveRecord[save_byte::kMissionResults + i] < kMissionResultNeeded) return false;
  }
  return true;
}

// The rows are an else-if chain on each row's first test: once a row's first test holds,
// the later rows wait until that row has been granted. The counters' rows hold bytes of the
// first two characters only, so their first test is theirs alone: the third character's
// counters, which each of her missions starts afresh, never end her chain short of her own
// rows.
const Unlock* NextUnlock() {
  const int character = game.shell.character;
  const bool normal = game.shell.difficulty == difficulty::kNormal;
  const bool firstTwo = character == 0 || character == 1;
  const int targetsNeeded = character == 0 ? kTargetsForFirstCharacter : kTargetsForOtherCharacters;
  // Hard mode and the second story are offered only to the first character on normal difficulty,
  // hard mode first.
  if (normal && character == 0 && !Unlocked(kUnlockHardMode)) return &kHardMode;
  if (normal && character == 0 && !Unlocked(kUnlockSecondStory)) return &kSecondStory;
  if (firstTwo && game.shell.targetsDestroyed >= targetsNeeded) return ForFirstTwo(kStealth);
  if (firstTwo && game.shell.detections == 0) return ForFirstTwo(kRibbon);
  if (firstTwo && game.shell.incapacitations < kIncapacitationLimit) return ForFirstTwo(kOptical);
  // While the third character's ribbon is missing, her chain stops there (nullptr) until all
  // missions are well done; optical waits on the same test, and the hard-mode stealth row is
  // reached only after both are held.
  if (character == 2 && !Unlocked(kUnlockRibbonThird)) return AllMissionsWellDone() ? &kRibbonThird : nullptr;
  if (character == 2 && !Unlocked(kUnlockOpticalThird)) return AllMissionsWellDone() ? &kOpticalThird : nullptr;
  if (character == 2 && game.shell.difficulty == difficulty::kHard && !Unlocked(kUnlockStealthThird)) return &kStealthThird;
  return nullptr;
}

// The granted byte is set in the in-memory settings before the file is written. With nothing left
// to grant, the state becomes title and the loading screen is drawn.
void StartUnlockNotice() {
  game.shell.screenEntered = 1;
  game.shell.screenTimer = kNoticeShowing;
  game.shell.screenCounter = 0;
  game.shell.screenFade = 0;
  shownNotice = nullptr;
  if (const Unlock* unlock = NextUnlock()) {
    game.files.prefsFile[unlock->byte] = 1;
    shownNotice = unlock->line;
    shownLine = Centred(shownNotice);
  } else {
    game.shell.screenEntered = 0;
    game.shell.gameState = STATE_TITLE;
    game.shell.menuCursor = 0;
    game.shell.screenTimer = 0;
    DrawLoadingScreen();
  }
  // Nothing granted is nothing to ask the player about when the settings file is held.
  if (shownNotice != nullptr || !UserFileHeld(kSettingsPath)) WriteSettingsFile();
}

// ---- Trial-clear bonus ----

struct BonusBox {
  int x, y, noiseX, noiseY, labelX, labelY;
  const char* label;
};
// Each box's noise band sits one pixel right of and above its box, and its label 60 pixels in from
// the left.
constexpr BonusBox kBonusBoxes[2] = {
    {50, 50, 51, 49, 110, 61, "CODE:K スニーキングスーツ"},
    {90, 95, 91, 94, 150, 106, "ゼンモル神社 巫女服"},
};
constexpr int kBonusBoxWidth = 266;
constexpr int kLitBoxSourceY = 77, kLitBoxHeight = 42, kBoxHeight = 38;

// The heading is drawn twice, one pixel apart, for a coloured shadow; the box under menuCursor is
// drawn from the lit rectangle with the noise band.
void DrawTrialBonus() {
  const int* g = game.shell.graphs;
  DrawBlackScreen();
  DrawGraph(0, 0, g[graph_slot::kScreenBack], 1);
  DrawFormatString(21, 13, GetColor(128, 128, 255), "体験版クリア特典");
  DrawFormatString(20, 12, GetColor(255, 255, 255), "体験版クリア特典");
  for (int i = 0; i < 2; ++i) {
    const BonusBox& box = kBonusBoxes[i];
    if (i == game.shell.menuCursor) {
      DrawRectGraph(box.x, box.y, 0, kLitBoxSourceY, kBonusBoxWidth, kLitBoxHeight, g[graph_slot::kButtons], 1, 0);
      DrawNoiseBand(box.noiseX, box.noiseY);
    } else {
      DrawRectGraph(box.x, box.y, 0, 0, kBonusBoxWidth, kBoxHeight, g[graph_slot::kButtons], 1, 0);
    }
    DrawFormatString(box.labelX, box.labelY, GetColor(kMenuTextRed, kMenuTextGreen, kMenuTextBlue), "%s", box.label);
  }
}

// ---- Ending picture ----

constexpr int kEndingSlot = 64;
constexpr char kEndingPicture[] = "gsx/end_info.png";
// The picture fades in from black at 2 a frame up to exactly 254 (127 frames), waits there for
// confirm, then fades to white until 510 and returns to title.
constexpr int kEndingStep = 2;
constexpr int kEndingHold = 254;
constexpr int kEndingDone = 510;

// ---- Error screens ----

struct ErrorLine {
  int y;
  bool white;
  const char* text;
};
constexpr char kMakerAddress[] = "https://www.quorvane.example/";
constexpr ErrorLine kFileErrorLines[] = {
    {50, true, "ファイルエラー"},
    {100, false, "ファイルが読み込めません。"},
    {130, false, "アプリケーションを再起動してください。"},
    {160, false, "再起動しても直らない場合は。"},
    {190, false, "本アプリケーションを再インストールしてください。"},
    {220, false, "又は、最新のアップデートプログラムを適用してください。"},
    {300, false, "Quorvane公式サイトからダウンロードできます。"},
    {340, false, kMakerAddress},
    {440, true, "Escキーで本ゲームを終了します。"},
};
constexpr ErrorLine kVersionErrorLines[] = {
    {50, true, "バージョンチェックエラー"},
    {100, false, "このバージョンのサイレントデッキ CODE:K を動作させるには、"},
    {140, false, "patch.aknファイルをアップデートする必要があります。"},
    {180, false, "アップデートパッチに同梱されているpatch.aknファイルを"},
    {220, false, "お使いの同ファイルに上書き保存(無い場合は新規保存)してください。"},
    {300, false, "Quorvane公式サイトからダウンロードできます。"},
    {340, false, kMakerAddress},
    {440, true, "Escキーで本ゲームを終了します。"},
};
constexpr int kErrorTextX = 30;

// Draws a fixed list of lines on black, white or red as each line says, for an array of any size.
template <size_t N>
void DrawErrorScreen(const ErrorLine (&lines)[N]) {
  DrawBlackScreen();
  const unsigned white = GetColor(255, 255, 255);
  const unsigned red = GetColor(255, 128, 128);
  for (const ErrorLine& line : lines) DrawFormatString(kErrorTextX, line.y, line.white ? white : red, "%s", line.text);
}

}  // namespace

// The checkpoint is copied from the save record before loading, so the stage starts from the saved
// state. A load failure goes to the file error screen.
void UpdateStageLoad(int) {
  DrawLoadingScreen();
  ResetStageState();
  std::memcpy(game.files.checkpoint, game.files.saveRecord, sizeof game.files.checkpoint);
  if (LoadStage(game.shell.missionNumber) != 0) {
    game.shell.gameState = STATE_FILE_ERROR;
    game.shell.screenEntered = 0;
    return;
  }
  game.shell.gameState = game.shell.gameMode == kModeStory ? STATE_STAGE_PLAY : STATE_STAGE_PLAY_MODE;
  game.shell.screenEntered = 0;
}

void UpdateUnlockNotice(int) {
  if (game.shell.screenEntered == 0) StartUnlockNotice();
  // The line is drawn every frame, the fading box is drawn over it, and nothing is shown when no
  // unlock was granted.
  if (shownNotice != nullptr) DrawFormatString(200, 200, GetColor(255, 255, 255), "%s", shownLine.c_str());
  // When StartUnlockNotice found nothing, the state is already title and no phase runs.
  if (game.shell.screenEntered == 0) return;

  switch (game.shell.screenTimer) {
    case kNoticeShowing:
      if (++game.shell.screenCounter > kNoticeHoldFrames) game.shell.screenTimer = kNoticeWaiting;
      break;
    case kNoticeWaiting:
      if (game.shell.action[kActionConfirm] != 0) {
        game.shell.screenTimer = kNoticeFading;
        game.shell.screenFade = 0;
      }
      break;
    case kNoticeFading:
      game.shell.screenFade += kNoticeFadeStep;
      DrawFullScreenBox(game.shell.screenFade, GetColor(0, 0, 0));
      // Clearing the flag makes the next frame run StartUnlockNotice again for the next unlock.
      if (game.shell.screenFade > kNoticeFadeDone) game.shell.screenEntered = 0;
      break;
    default:
      break;
  }
}

const char* CurrentUnlockNotice() { return shownNotice; }

// Up or down toggles the cursor between the two boxes. Confirm starts the first character's story
// with the chosen costume, area and stage zeroed, and writes the save with a second argument of 1
// instead of the 0 StartGame passes. Cancel returns to title. The shared key latch lets each press
// act once.
void UpdateTrialBonusNotice(int pad) {
  if (game.shell.screenEntered == 0) {
    game.shell.screenEntered = 1;
    game.shell.menuCursor = 0;
    LoadScreenGraphics();
  }
  DrawTrialBonus();

  if ((pad & (kPadUp | kPadDown)) != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCursor);
      game.shell.menuCursor = game.shell.menuCursor == 0 ? 1 : 0;
    }
  } else if (game.shell.action[kActionConfirm] != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundConfirm);
      game.shell.costume = static_cast<uint8_t>(game.shell.menuCursor);
      game.shell.character = 0;
      game.shell.area = 0;
      game.shell.subStage = 0;
      game.shell.nextArea = 0;
      game.shell.nextSubStage = 0;
      ResetNewGame();
      game.shell.screenEntered = 0;
      StopMusic();
      LoadPlayerSprites();
      game.shell.gameState = STATE_EVENT_ONLY;
      game.storyScene.Create(1);
      char path[32];
      std::snprintf(path, sizeof path, kSavePathFormat, game.shell.saveSlot);
      WriteSaveRecord(path, 1);
    }
  } else if (game.shell.action[kActionCancel] != 0) {
    if (game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      PlaySoundEffect(kSoundCancel);
      game.shell.gameState = STATE_TITLE;
      game.shell.screenEntered = 0;
    }
  } else {
    game.shell.keyLatch = 0;
  }
}

// Creates story scene 0 on the first frame only; later frames do nothing here.
void UpdateEndingStart(int) {
  if (game.shell.screenEntered != 0) return;
  game.shell.screenEntered = 1;
  game.storyScene.Create(0);
}

void UpdateEndingPicture(int) {
  int& v = game.shell.menuCursor;
  if (game.shell.screenEntered == 0) {
    game.shell.screenEntered = 1;
    LoadGraphIntoSlot(kEndingSlot, kEndingPicture);
    // The fade counts in steps of two and waits at one exact value; a cursor left odd by
    // the previous screen would step past the wait.
    v = 0;
    return;
  }
  // The white box under the picture shows through any transparent parts of it.
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(255, 255, 255), 1);
  DrawRectGraph(0, 0, 0, 0, kScreenWidth, kScreenHeight, game.shell.graphs[kEndingSlot], 1, 0);
  if (v < kEndingHold) {
    v += kEndingStep;
    DrawFullScreenBox(kOpaque - v, GetColor(0, 0, 0));
  } else if (v == kEndingHold) {
    if (game.shell.action[kActionConfirm] != 0) v += kEndingStep;
  } else {
    v += kEndingStep;
    DrawFullScreenBox(v - kOpaque, GetColor(255, 255, 255));
    if (v >= kEndingDone) {
      game.shell.gameState = STATE_TITLE;
      v = 0;
      game.shell.screenEntered = 0;
      DeleteGraphSlot(kEndingSlot);
    }
  }
}

// Marks itself entered every frame and only draws the screen backdrop.
void UpdateStillPicture(int) {
  game.shell.screenEntered = 1;
  DrawGraph(0, 0, game.shell.graphs[graph_slot::kScreenBack], 1);
}

void UpdateFileError(int) { DrawErrorScreen(kFileErrorLines); }

void UpdateVersionError(int) { DrawErrorScreen(kVersionErrorLines); }
