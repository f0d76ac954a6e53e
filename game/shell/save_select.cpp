/*
 * Runs the save-slot screen. SaveSelect reads every slot file when constructed, keeping each
 * record and its decoded summary in slots_. Each frame, Update draws the frame and every slot,
 * advances a phase (fade in, slot choice, action menu, delete or replace question, fade out), then
 * handles one press. game.shell.menuCursor holds the slot, and game.shell.screenFade is reused as
 * the cursor of the action menu or the yes/no question. Starting a slot hands control on through
 * game.shell.gameState to the briefing, new-game setup, trial bonus or story scene.
 */
#include "game/shell/save_select.h"

#include <cstdio>
#include <cstring>

#include "game/shell/briefing_screen.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/save_layout.h"
#include "game/data/user_files.h"
#include "game/shell/new_game_setup.h"
#include "game/shell/notice_screens.h"
#include "game/shell/screens.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

constexpr char kStartMenuPath[] = "patch/start_menu.png";
constexpr char kButtonsPath[] = "gsx/briefing11.png";
constexpr char kBackgroundPath[] = "gsx/briefing_back.png";

// Save-record bytes the summary reads beyond the shell's own.
constexpr uint8_t kThirdCharacter = 2;

// Fades add 10 each frame and end once past 250, which takes 26 frames from 0.
constexpr int kSaveSelectFadeStep = 10;
constexpr int kSaveSelectFadeDone = 250;
constexpr int kSoundDeleted = 30;

// Slot i's box is drawn at y 98 + 160i, and the action menu and question use the same pitch.
constexpr int kSlotPitch = 160;
constexpr int kSlotTop = 98;
constexpr int kSlotLeft = 132;
constexpr int kMenuActionCount = 3;
constexpr int kActionStart = 0;
constexpr int kActionDelete = 1;
constexpr int kActionBack = 2;
constexpr int kChoiceYes = 0;
constexpr int kChoiceNo = 1;
constexpr int kHighlightStrength = 96;
constexpr int kHighlightFlickerChance = 5;

const char* const kActionWords[kMenuActionCount] = {"開始", "消去", "戻る"};
// Area names are indexed by the record's next-area byte. A value of kAreaNameCount or more shows
// no area.
const char* const kAreaNames[] = {" 船尾甲板",          " 船尾・一般区画 ",  " 連絡橋～管制区画",
                                  " 通気口～制御区画", " 貨物区画",          " 研究区画",
                                  " 動力区画",          " 船首区画"};
constexpr int kAreaNameCount = 8;


// Slot numbers start at 1, so cursor index i names file number i + 1.
void SlotPath(char* path, size_t size, int slotNumber) { std::snprintf(path, size, kSavePathFormat, slotNumber); }

void DrawGlowText(int x, int y, unsigned colour, const char* text, bool selected) {
  DrawFormatString(x, y, colour, "%s", text);
  if (!selected) return;
  SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
  DrawFormatString(x, y, colour, "%s", text);
  SetDrawBlendMode(kBlendNone, 0);
}

// The flickering yellow bar under the action or answer the inner cursor is on.
void DrawYellowBar(int top, int bottom) {
  // On frames where GetRandom returns 0, the bar is drawn twice, brightening it for that frame.
  const int passes = GetRandom(kHighlightFlickerChance) == 0 ? 2 : 1;
  for (int i = 0; i < passes; ++i) {
    SetDrawBlendMode(kBlendAlpha, kHighlightStrength);
    DrawBox(465, top, 608, bottom, GetColor(255, 255, 0), 1);
    SetDrawBlendMode(kBlendNone, 0);
  }
}

}  // namespace

bool HasTrialClearBonus() {
  // The trial edition left it in the folder it was played in, which is the one the game
  // starts in; it is only read, and without waiting on anything that is not a file.
  uint8_t record[kTrialClearBytes] = {};
  // A file that cannot be read means no bonus, and both flag bytes must be nonzero to grant it.
  if (FileReadContents(kTrialClearPath, record, sizeof record) < 0) return false;
  return record[kTrialClearFlagA] != 0 && record[kTrialClearFlagB] != 0;
}

// A slot counts as used only when its in-use byte is from 1 to kLastInUseValue, so the zeroed
// record that a delete writes reads as unused.
bool SaveSlotInfo::Used() const { return record[save_byte::kInUse] != 0 && record[save_byte::kInUse] <= save_byte::kLastInUseValue; }

void SaveSlotInfo::Derive() {
  const uint8_t* r = record;
  character = r[save_byte::kCharacter];
  // The year and the three counters are big-endian 16-bit. The day, hour, minute and second bytes
  // follow the month byte in that order.
  year = save_layout::GetBigEndian16(r, save_byte::kYear);
  month = r[save_byte::kMonth];
  day = r[save_byte::kMonth + 1];
  hour = r[save_byte::kMonth + 2];
  minute = r[save_byte::kMonth + 3];
  second = r[save_byte::kMonth + 4];
  difficulty = r[save_byte::kDifficulty];
  detections = save_layout::GetBigEndian16(r, save_byte::kDetections);
  incapacitations = save_layout::GetBigEndian16(r, save_byte::kIncapacitations);
  // The best-targets total is cut to 16 bits.
  targetsDestroyed = static_cast<uint16_t>(save_layout::BestTargetsSum(r));
}

// The minutes take two digits: "6: 2" reads as no time at all.
void SaveSlotInfo::DateText(char* out, size_t size) const {
  std::snprintf(out, size, "%d/%d/%d  %d:%02d", year, month, day, hour, minute);
}

SaveSelect::SaveSelect() {
  game.newGameSetup.Retire();
  fade_ = 0;
  phase_ = kFadeIn;
  startMenu_ = LoadGraph(kStartMenuPath, 0);
  buttons_ = LoadGraph(kButtonsPath, 0);
  background_ = LoadGraph(kBackgroundPath, 0);
  LoadSlots();
}

// The screen's own pictures are freed with it: they are loaded again on every visit and
// no screen graph set knows them.
SaveSelect::~SaveSelect() {
  for (int graph : pictures_) {
    if (graph != -1) DeleteGraph(graph, 0);
  }
}

void SaveSelect::LoadSlots() {
  for (int n = 1; n <= kSaveSlotCount; ++n) {
    SaveSlotInfo& slot = slots_[n - 1];
    char path[32];
    SlotPath(path, sizeof path, n);
    // A missing file must not leave an earlier reading's bytes in place: after a delete
    // they would show the deleted save again.
    const SaveFileState state = ReadSaveFile(path, slot.record);
    // A missing slot file is written out from the record that ReadSaveFile left, so the file
    // exists afterwards. The summary is derived in every case.
    if (state == SaveFileState::kMissing) WriteUserFile(path, slot.record, kSaveRecordBytes);
    slot.unreadable = state == SaveFileState::kUnreadable;
    slot.Derive();
  }
}

void SaveSelect::DrawFade(int alpha) const {
  // The alpha is clamped to the range 0..kOpaque before the black box is drawn.
  SetDrawBlendMode(kBlendAlpha, alpha < 0 ? 0 : (alpha > kOpaque ? kOpaque : alpha));
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
}

void SaveSelect::DrawFrame() const {
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(0, 0, background_, 1);
  DrawRectGraph(230, 20, 185, 200, 327, 54, buttons_, 1, 0);
  DrawRectGraph(325, 34, 210, 136, 141, 31, startMenu_, 1, 0);
  // One slot frame is drawn per slot, 160 pixels apart.
  for (int i = 0; i < kSaveSlotCount; ++i) DrawRectGraph(150, 108 + kSlotPitch * i, 0, 0, 512, 122, startMenu_, 1, 0);
}

void SaveSelect::DrawSlot(int index) const {
  const SaveSlotInfo& slot = slots_[index];
  const int x0 = kSlotLeft;
  const int y0 = kSlotTop + kSlotPitch * index;
  const bool chosen = index == game.shell.menuCursor;

  // The chosen slot uses the lower button pictures plus an additive overlay drawn 1 +
  // GetRandom(kNoiseBandMax) times, so its brightness varies from frame to frame.
  const int boxSourceY = chosen ? 77 : 0;
  DrawRectGraph(x0, y0, 0, boxSourceY, 100, 43, buttons_, 1, 0);
  DrawRectGraph(x0 + 100, y0, 175, boxSourceY, 90, 43, buttons_, 1, 0);
  if (chosen) {
    const int passes = 1 + GetRandom(kNoiseBandMax);
    for (int i = 0; i < passes; ++i) {
      SetDrawBlendMode(kBlendAdd, kHighlightStrength);
      DrawRectGraph(x0 + 1, y0 - 1, 245, 157, 100, 38, buttons_, 1, 0);
      DrawRectGraph(x0 + 101, y0 - 1, 420, 157, 90, 38, buttons_, 1, 0);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
  char title[24];
  std::snprintf(title, sizeof title, "Data - %d", index + 1);
  DrawGlowText(217, y0 + 11, MenuText(), title, chosen);

  // Unreadable and unused slots show only a notice; no summary field is drawn from their bytes.
  if (slot.unreadable) {
    DrawFormatString(x0 + 195, y0 + 65, GetColor(255, 96, 96), "--- 読み込めないデータ ---");
    return;
  }
  if (!slot.Used()) {
    DrawFormatString(x0 + 225, y0 + 65, White(), "--- No Data ---");
    return;
  }

  const bool third = slot.character == kThirdCharacter;
  const bool secondCostume = slot.record[save_byte::kCostume] != 0;
  // Characters 0 and 1 take their portrait from row 404, at columns 0/120 and 240/360 by costume.
  // Any other character uses row 296, at columns 0/120.
  int portraitX = 0, portraitY = 404;
  if (slot.character == 0) {
    portraitX = secondCostume ? 120 : 0;
  } else if (slot.character == 1) {
    portraitX = secondCostume ? 360 : 240;
  } else {
    portraitX = secondCostume ? 120 : 0;
    portraitY = 296;
  }
  DrawRectGraph(third ? 155 : 152, y0 + 20, portraitX, portraitY, 120, 108, startMenu_, 1, 0);

  char date[40];
  slot.DateText(date, sizeof date);
  DrawFormatString(x0 + 150, y0 + 40, White(), "%s", date);
  DrawFormatString(x0 + 150, y0 + 65, MenuText(), "位置　　：");
  // The third character shows the number of nonzero mission results as its stage, or the all-clear
  // text once every mission has one. Its three counters show as dashes.
  if (third) {
    int cleared = 0;
    for (int i = 0; i < kMissionCount; ++i) cleared += slot.record[save_byte::kMissionResults + i] != 0;
    if (cleared < kMissionCount) {
      DrawFormatString(x0 + 210, y0 + 65, White(), " ステージ %d", cleared);
    } else {
      DrawFormatString(x0 + 210, y0 + 65, White(), " 全ステージ制覇");
    }
  } else {
    const int area = slot.record[save_byte::kNextArea];
    // An area byte past the end of the name table draws no area.
    if (area < kAreaNameCount) DrawFormatString(x0 + 210, y0 + 65, White(), "%s", kAreaNames[area]);
  }
  DrawFormatString(x0 + 150, y0 + 90, MenuText(), "難易度　：");
  // Any difficulty other than normal is shown as hard.
  DrawFormatString(x0 + 150, y0 + 90, White(), "%s", slot.difficulty == difficulty::kNormal ? " 　　　　　ノーマル" : " 　　　　　ハード");

  const char* const labels[3] = {"発覚回数　　：", "戦闘不能回数：", "標的破壊数　："};
  const int values[3] = {slot.detections, slot.incapacitations, slot.targetsDestroyed};
  for (int i = 0; i < 3; ++i) {
    const int y = y0 + 40 + 25 * i;
    DrawFormatString(x0 + 350, y, MenuText(), "%s", labels[i]);
    if (third) {
      DrawFormatString(x0 + 445, y, White(), "--");
    } else {
      DrawFormatString(x0 + 445, y, White(), "%d", values[i]);
    }
  }
}

void SaveSelect::DrawActionMenu() const {
  const int s = game.shell.menuCursor;
  const int inner = game.shell.screenFade;
  // The panel sits beside the chosen slot, and the bar moves 23 pixels per inner row. For slot 1
  // on Back (2), the bar spans y 368 to 386.
  DrawRectGraph(450, 140 + kSlotPitch * s, 6, 130, 178, 110, startMenu_, 1, 0);
  DrawYellowBar(162 + kSlotPitch * s + 23 * inner, 180 + kSlotPitch * s + 23 * inner);
  for (int word = 0; word < kMenuActionCount; ++word) {
    const int y = 165 + kSlotPitch * s + 23 * word;
    DrawFormatString(523, y, MenuText(), "%s", kActionWords[word]);
    // The delete word is drawn over in grey when the slot is unused, because Confirm ignores
    // delete there.
    if (word == kActionDelete && !slots_[s].Used()) {
      DrawFormatString(523, y, GetColor(96, 96, 96), "%s", kActionWords[word]);
    }
    if (word == inner) {
      SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
      DrawFormatString(523, y, MenuText(), "%s", kActionWords[word]);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
}

void SaveSelect::DrawConfirmation(const char* question) const {
  const int s = game.shell.menuCursor;
  const int choice = game.shell.screenFade;
  DrawRectGraph(450, 140 + kSlotPitch * s, 6, 130, 178, 110, startMenu_, 1, 0);
  // Answer rows start 23 pixels below the question, and choice 0 is yes.
  DrawYellowBar(185 + kSlotPitch * s + 23 * choice, 203 + kSlotPitch * s + 23 * choice);
  DrawFormatString(480, 165 + kSlotPitch * s, GetColor(255, 96, 96), "%s", question);
  const char* const answers[2] = {"は　い", "いいえ"};
  for (int i = 0; i < 2; ++i) DrawGlowText(515, 188 + kSlotPitch * s + 23 * i, MenuText(), answers[i], i == choice);
}

void SaveSelect::Update(int pad) {
  // The shared screen graphics load once per entry; the constructor already loaded this screen's
  // own pictures.
  if (game.shell.screenEntered == 0) {
    LoadScreenGraphics();
    game.shell.screenEntered = 1;
  }
  DrawFrame();
  for (int i = 0; i < kSaveSlotCount; ++i) DrawSlot(i);

  switch (phase_) {
    case kFadeIn:
      // Fade-in draws black from kOpaque downward, then hands over to slot choice with fade_ back
      // at 0.
      DrawFade(kOpaque - fade_);
      fade_ += kSaveSelectFadeStep;
      if (fade_ > kSaveSelectFadeDone) {
        phase_ = kChooseSlot;
        fade_ = 0;
      }
      break;
    case kActionMenu:
      DrawActionMenu();
      break;
    case kFadeToTitle:
      DrawFade(fade_);
      fade_ += kSaveSelectFadeStep;
      if (fade_ > kSaveSelectFadeDone) {
        game.shell.gameState = STATE_TITLE;
        game.shell.screenEntered = 0;
        // Once the fade is past its end, the title takes over with its cursor on the first entry.
        game.shell.menuCursor = 0;
      }
      break;
    case kFadeToStart:
      DrawFade(fade_);
      fade_ += kSaveSelectFadeStep;
      if (fade_ > kSaveSelectFadeDone) {
        phase_ = kStart;
        // The loading picture is drawn on the frame before kStart runs, so it is on screen while
        // the next screen loads.
        DrawLoadingScreen();
      }
      break;
    case kStart:
      // Starting may hand the screen to another object; nothing of this one runs after.
      StartChosenSlot();
      return;
    case kConfirmDelete:
      DrawConfirmation("データを消去します");
      break;
    case kConfirmReplace:
      DrawConfirmation("データを上書きします");
      break;
    default:
      break;
  }
  // Input is handled after drawing in every phase except kStart. During the fades, every branch of
  // HandleInput and Confirm leaves the phase unchanged.
  HandleInput(pad);
}

void SaveSelect::HandleInput(int pad) {
  auto latched = [](auto step) {
    if (game.shell.keyLatch != 0) return;
    game.shell.keyLatch = 1;
    step();
  };
  const bool up = (pad & kPadUp) != 0;
  // Up and down move one step per press in the current phase. Slots wrap over kSaveSlotCount, the
  // action menu over three entries, and the question toggles between yes and no.
  if (up || (pad & kPadDown) != 0) {
    latched([this, up] {
      const int delta = up ? -1 : 1;
      if (phase_ == kChooseSlot) {
        PlaySoundEffect(kSoundCursor);
        game.shell.menuCursor = (game.shell.menuCursor + delta + kSaveSlotCount) % kSaveSlotCount;
        // Changing the slot puts the inner cursor back on Start.
        game.shell.screenCounter = 0;
        game.shell.screenFade = 0;
      } else if (phase_ == kActionMenu) {
        PlaySoundEffect(kSoundCursor);
        game.shell.screenFade = (game.shell.screenFade + delta + kMenuActionCount) % kMenuActionCount;
      } else if (phase_ == kConfirmDelete || phase_ == kConfirmReplace) {
        PlaySoundEffect(kSoundCursor);
        game.shell.screenFade = game.shell.screenFade == 0 ? 1 : 0;
      }
    });
  } else if (game.shell.action[kActionConfirm] != 0) {
    latched([this] { Confirm(); });
  } else if (game.shell.action[kActionCancel] != 0) {
    latched([this] {
      if (phase_ == kChooseSlot) {
        PlaySoundEffect(kSoundCancel);
        phase_ = kFadeToTitle;
      } else if (phase_ == kActionMenu) {
        phase_ = kChooseSlot;
        PlaySoundEffect(kSoundCancel);
      }
    });
  } else {
    // Only a frame with none of these inputs re-arms the latch and clears the hold counters.
    game.shell.keyLatch = 0;
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
  }
}

void SaveSelect::Confirm() {
  if (phase_ == kChooseSlot) {
    PlaySoundEffect(kSoundConfirm);
    phase_ = kActionMenu;
  } else if (phase_ == kActionMenu) {
    switch (game.shell.screenFade) {
      case kActionStart:
        // A slot that could not be read is started only over the player's answer.
        phase_ = slots_[game.shell.menuCursor].unreadable ? kConfirmReplace : kFadeToStart;
        // The question opens on No, so a quick confirm leaves the unreadable file alone.
        if (phase_ == kConfirmReplace) game.shell.screenFade = kChoiceNo;
        PlaySoundEffect(kSoundConfirm);
        break;
      case kActionDelete:
        // Delete is ignored on an unused slot, which matches its greyed word.
        if (slots_[game.shell.menuCursor].Used()) {
          phase_ = kConfirmDelete;
          PlaySoundEffect(kSoundConfirm);
        }
        break;
      case kActionBack:
        game.shell.screenFade = 0;
        phase_ = kChooseSlot;
        PlaySoundEffect(kSoundCancel);
        break;
      default:
        break;
    }
  } else if (phase_ == kConfirmDelete) {
    if (game.shell.screenFade == kChoiceYes) {
      DeleteChosenSlot();
      // The slots are read again so that the deleted slot shows as empty.
      LoadSlots();
      phase_ = kChooseSlot;
      PlaySoundEffect(kSoundDeleted);
    } else {
      phase_ = kActionMenu;
    }
  } else if (phase_ == kConfirmReplace) {
    if (game.shell.screenFade == kChoiceYes) {
      char path[32];
      SlotPath(path, sizeof path, game.shell.menuCursor + 1);
      // Yes releases the unreadable file and clears its flag, then fades to the start.
      ReleaseUserFile(path);
      slots_[game.shell.menuCursor].unreadable = false;
      phase_ = kFadeToStart;
      PlaySoundEffect(kSoundConfirm);
    } else {
      game.shell.screenFade = kActionStart;
      phase_ = kActionMenu;
    }
  }
}

// A deleted slot becomes a whole record of zeros, so the file keeps the size every save
// file has.
void SaveSelect::DeleteChosenSlot() {
  char path[32];
  SlotPath(path, sizeof path, game.shell.menuCursor + 1);
  const uint8_t empty[kSaveRecordBytes] = {};
  WriteUserFile(path, empty, kSaveRecordBytes);
}

void SaveSelect::StartChosenSlot() {
  // n is the 1-based slot number, used both for the file name and for game.shell.saveSlot.
  const int n = game.shell.menuCursor + 1;
  char path[32];
  SlotPath(path, sizeof path, n);

  if (slots_[game.shell.menuCursor].Used()) {
    // The file changed since the screen read it and no longer loads: show it as it is now.
    if (!ReadSaveRecord(path)) {
      LoadSlots();
      fade_ = 0;
      phase_ = kFadeIn;
      return;
    }
    // A used slot branches on game.shell.character once the record is read. The third character
    // goes to the mission briefing in third-story mode; the others go to the briefing map.
    game.shell.saveSlot = static_cast<uint8_t>(n);
    LoadPlayerSprites();
    if (game.shell.character == kThirdCharacter) {
      game.shell.gameMode = kModeThirdStory;
      game.shell.gameState = STATE_MISSION_BRIEFING;
    } else {
      game.shell.gameState = STATE_BRIEFING_MAP;
      game.briefing.Create();
    }
  } else if (game.files.prefsFile[settings_byte::kSecondStoryUnlocked] != 0) {
    game.shell.saveSlot = static_cast<uint8_t>(n);
    game.shell.gameState = STATE_NEW_GAME_SETUP;
    game.newGameSetup.Create();
  } else {
    // Otherwise a first-story game starts with character 0 at area and sub-stage 0. With the
    // trial-clear bonus, the bonus notice comes first; without it, the costume is reset and the
    // opening story scene starts.
    const bool bonus = HasTrialClearBonus();
    game.shell.character = 0;
    game.shell.nextSubStage = 0;
    game.shell.nextArea = 0;
    game.shell.subStage = 0;
    game.shell.area = 0;
    game.shell.saveSlot = static_cast<uint8_t>(n);
    if (!bonus) {
      game.shell.costume = 0;
      ResetNewGame();
      game.shell.screenEntered = 0;
      StopMusic();
      LoadPlayerSprites();
      game.shell.gameState = STATE_EVENT_ONLY;
      game.storyScene.Create(1);
    } else {
      game.shell.screenEntered = 0;
      StopMusic();
      game.shell.gameState = STATE_TRIAL_BONUS;
    }
    // Both paths of the fresh start write the new record to the slot file.
    WriteSaveRecord(path, 0);
  }
  // Every start that reaches here leaves the next screen to run its entry next frame, with the
  // loading picture shown in the meantime.
  game.shell.screenEntered = 0;
  DrawLoadingScreen();
}
