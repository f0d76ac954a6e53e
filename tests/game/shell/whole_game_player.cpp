#include "tests/game/shell/whole_game_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "game/editor/stage_editor.h"
#include "game/editor/vr_record.h"
#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/screen_metrics.h"
#include "game/data/user_files.h"
#include "game/shell/save_select.h"
#include "game/shell/game_main.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"
#include "platform/input/input.h"
#include "runtime/core/random.h"
#include "runtime/font/font.h"
#include "runtime/image/graph_table.h"
#include "runtime/sound/sound_record.h"
#include "runtime/sound/sound_state.h"
#include "tests/game/mission/hand_play.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/mission/player_figure.h"
#include "tests/game/mission/player_rest.h"
#include "tests/game/mission/random_player.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/temp_dir.h"
#include "tools/dataset/stage_maps.h"

namespace whole_game {

namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using mission_test::kKeyDown;
using mission_test::kKeyFire;
using mission_test::kKeyGadget;
using mission_test::kKeyInteract;
using mission_test::kKeyJump;
using mission_test::kKeyLeft;
using mission_test::kKeyPause;
using mission_test::kKeyRight;
using mission_test::kKeySneak;
using mission_test::kKeyUp;
using mission_test::kKeyWeapon;

// The mission random player's eleven keys (KeyHand's bits).
constexpr int kLetterCount = 11;

// Frames without anything a player sees moving on before the play counts as stuck.
constexpr int kStuckFrames = 600;
// The shown screen is compared every this many frames (a comparison reads the whole picture).
constexpr int kScreenSampleFrames = 10;
// The user folder is compared every this many frames.
constexpr int kFileSampleFrames = 15;
// Frames a mission is played before the hand leaves it by the pause menu.
constexpr int kMissionFramesMin = 600, kMissionFramesMax = 2400;
// The title's menu row that ends the game.
constexpr int kTitleExitRow = 4;
// The pause menu's rows that restart the mission and leave it.
constexpr int kPauseRestartRow = 1, kPauseBackRow = 2;
// On half the visits of the editor, a test play is sought after this many frames.
constexpr int kSeekTestPlayMin = 300, kSeekTestPlayMax = 1500;
// Growth of the live graphs, sounds and fonts allowed between two visits of the title: what
// a first visit of a screen loads for good (the shared screen pictures, the player's sheets).
constexpr int kGraphSlack = 160, kSoundSlack = 64, kFontSlack = 4;

// Frames an expected file or version error screen is watched before Escape is held.
constexpr int kErrorScreenFrames = 120;

// Where the frames with the unreadable-file question open are counted.
constexpr int kQuestionState = -1;

bool InMission() {
  const int s = game.shell.gameState;
  return s == STATE_STAGE_PLAY || s == STATE_STAGE_PLAY_MODE || s == STATE_GAME_OVER_MENU || s == STATE_STAGE_LOAD ||
         s == STATE_EDIT_RETEST;
}
bool InEditor() {
  const int s = game.shell.gameState;
  return s == STATE_EDIT_SLOT_SELECT || s == STATE_EDITOR || s == STATE_EDIT_LOAD_SLOT || s == STATE_EDIT_RETURN;
}

uint32_t Fnv1a(const std::vector<uint8_t>& bytes, size_t stride) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < bytes.size(); i += stride) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

struct Counts {
  int graphs = 0, sounds = 0, fonts = 0;
  static Counts Now() {
    return {rt::GetGraphManager().table.count(),
            rt::GetSoundState().sounds.count() + rt::GetSoundState().music.count(), rt::GetFontState().table.count()};
  }
};

// ---- The starting points ----

std::string SavePath(int slot) {
  char path[32];
  std::snprintf(path, sizeof path, kSavePathFormat, slot);
  return path;
}

// A save of a character's story with the next stage at (area, subStage), written by the game's
// save code as a new game of that character would be saved at a briefing.
void SaveAt(int slot, int character, int difficulty, int area, int subStage) {
  ResetNewGame();
  game.shell.character = static_cast<uint8_t>(character);
  game.shell.difficulty = static_cast<uint8_t>(difficulty);
  game.shell.costume = static_cast<uint8_t>(slot & 1);
  game.shell.area = game.shell.nextArea = static_cast<uint8_t>(area);
  game.shell.subStage = game.shell.nextSubStage = static_cast<uint8_t>(subStage);
  WriteSaveRecord(SavePath(slot).c_str(), 1);
}

void UnlockSecondStory() {
  game.files.prefsFile[settings_byte::kSecondStoryUnlocked] = 1;
  WriteSettingsFile();
}

// The editor's slots holding stages: the data set's VR stages, written as the editor writes
// its stage files.
void EditorStages() {
  const struct {
    int slot;
    const char* stage;
  } kSlots[] = {{1, "bin/vr_1-1"}, {2, "bin/vr_2-3"}, {5, "bin/vr_3-1"}, {15, "bin/vr_4-2"}};
  for (const auto& s : kSlots) {
    for (const dataset::StageInfo& info : dataset::BuiltInStages()) {
      if (info.path != s.stage) continue;
      const std::string record = dataset::StageRecord(info);
      char path[32];
      UserStageFilePath(s.slot, path, sizeof path);
      WriteUserFile(path, reinterpret_cast<const unsigned char*>(record.data()), static_cast<int>(record.size()));
    }
  }
}

void FullScreenEditorStages() {
  game.files.fullScreen = 1;
  WriteSettingsFile();
  EditorStages();
}

// Bytes the game never writes in a user file's place: a folder (unreadable for every user),
// lengths no record has.
void UnreadableFiles() {
  SaveAt(1, 0, 0, 1, 2);
  const std::string folder = UserDataFolder();
  for (const char* name : {"pre.dat", "data/save2.dat"}) {
    fs::remove(fs::path(folder) / name);
    fs::create_directories(fs::path(folder) / name);
    testing_support::WriteFileBytes((fs::path(folder) / name / "kept").string(), "player data");
  }
  testing_support::WriteFileBytes((fs::path(folder) / "data/save3.dat").string(), std::string(300, '\7'));
  testing_support::WriteFileBytes((fs::path(folder) / kVrRecordPath).string(), std::string(kVrFileBytes + 100, '\1'));
  testing_support::WriteFileBytes((fs::path(folder) / "stage/03.stg").string(), std::string(10, '\3'));
}

// The trial edition's clear file in the folder the game starts in, both clear flags set (the
// trial edition writes it; this game only reads it). The VR records' two copies disagree:
// bytes 7 in the first half and 10 in the second store 1 in the first copy and 2 in the second.
void TrialClearedAndVrRecordsDisagree() {
  std::string trial(kTrialClearBytes, '\0');
  trial[kTrialClearFlagA] = trial[kTrialClearFlagB] = 1;
  testing_support::WriteFileBytes((fs::current_path() / kTrialClearPath).string(), trial);
  const std::string records = std::string(kVrFileBytes / 2, '\7') + std::string(kVrFileBytes / 2, '\x0A');
  testing_support::WriteFileBytes((fs::path(UserDataFolder()) / kVrRecordPath).string(), records);
}

const std::vector<Start> kStarts = {
    {"fresh", nullptr, false, {}, ""},
    {"three saves",
     [] {
       UnlockSecondStory();
       SaveAt(1, 0, 0, 2, 3);
       SaveAt(2, 1, 1, 4, 2);
       SaveAt(3, 2, 0, 0, 0);
     },
     false, {0}, ""},
    {"near the endings",
     [] {
       UnlockSecondStory();
       SaveAt(1, 0, 0, 7, 6);
       SaveAt(2, 1, 0, 7, 7);
       SaveAt(3, 0, 1, 7, 7);
     },
     false, {0}, ""},
    {"second story unlocked", UnlockSecondStory, false, {0}, ""},
    {"editor stages", EditorStages, false, {1}, ""},
    {"unreadable files", UnreadableFiles, false, {}, ""},
    // The third story's only save: its mission briefing, not the route map, comes next.
    {"third story saved", [] { SaveAt(1, 2, 0, 0, 0); }, false, {0}, ""},
    {"full screen editor", FullScreenEditorStages, true, {1}, ""},
    {"full screen editor 1920x1080", FullScreenEditorStages, true, {1}, "", 1920, 1080},
    {"full screen editor 1280x1024", FullScreenEditorStages, true, {1}, "", 1280, 1024},
    // A new game on an empty slot opens with the trial edition's bonus; the VR menu finds its
    // records damaged and resets them.
    {"trial cleared VR records disagree", TrialClearedAndVrRecordsDisagree, false, {0, 2}, ""},
    // The logo's pictures missing: the file error; the version marker missing: the version
    // error.
    {"no picture archive", nullptr, false, {}, "gsx.akn"},
    {"no patch archive", nullptr, false, {}, "patch.akn"},
};

// ---- The hand ----

// The keys and the mouse a person uses, press by press, from what the screen shows: the
// mission random player's keys in a mission (left after a while by its pause menu), the mouse
// with now and then a key in the editor, the menu and talk keys elsewhere.
class Hand {
 public:
  Hand(uint32_t seed, const std::vector<int>& titleRows)
      : rng_(seed * 2246822519u + 7u), missionKeys_(seed), titleRows_(titleRows) {}

  FrameInput Next(int still) {
    const bool mission = InMission();
    const bool atTitle = game.shell.gameState == STATE_TITLE;
    if (atTitle && !atTitle_) ++titleVisits_;
    atTitle_ = atTitle;
    // A test play's restart begins the mission again.
    if (mission && game.shell.gameState != STATE_EDIT_RETEST) {
      ++missionFrames_;
    } else {
      missionFrames_ = 0;
      missionLength_ = Uniform(kMissionFramesMin, kMissionFramesMax);
      leaveRow_ = -1;
    }
    if (game.shell.gameState == STATE_EDITOR) {
      if (editorFrames_++ == 0) seekTestPlayAt_ = Chance(50) ? Uniform(kSeekTestPlayMin, kSeekTestPlayMax) : -1;
    } else {
      editorFrames_ = 0;
    }
    FrameInput in;
    in.mouseX = mouseX_;
    in.mouseY = mouseY_;
    if (still >= kStuckFrames / 2) {
      // Every key in turn, then the mouse's buttons, as a person who wonders whether the game
      // still answers.
      const int step = still - kStuckFrames / 2;
      left_ = 0;
      keys_ = 0;
      buttons_ = 0;
      if (step % 12 < 8) {
        const int which = step / 12 % (kLetterCount + 2);
        if (which < kLetterCount) {
          in.keys = static_cast<uint16_t>(1u << which);
        } else {
          in.buttons = static_cast<uint8_t>(which == kLetterCount ? 1 : 2);
        }
      }
      return in;
    }
    if (mission) {
      in.keys = missionFrames_ > missionLength_ ? LeaveMission(still) : missionKeys_.Next(still);
      return in;
    }
    if (left_ <= 0) Draw();
    --left_;
    if (glide_ > 0) {
      mouseX_ = static_cast<int16_t>(mouseX_ + (targetX_ - mouseX_) / glide_);
      mouseY_ = static_cast<int16_t>(mouseY_ + (targetY_ - mouseY_) / glide_);
      --glide_;
    }
    in.keys = keys_;
    in.mouseX = mouseX_;
    in.mouseY = mouseY_;
    in.buttons = buttons_;
    in.wheel = wheel_;
    wheel_ = 0;
    return in;
  }

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }

  // Out of a mission by its pause menu's way back, each press let go for a frame; where the
  // game does not pause (in the air, a talk), the mission keys play on.
  uint16_t LeaveMission(int still) {
    if (leaveHeld_) {
      leaveHeld_ = false;
      return 0;
    }
    leaveHeld_ = true;
    if (game.shell.gameState == STATE_GAME_OVER_MENU) return game.shell.menuCursor != 1 ? kKeyDown : kKeyFire;
    if (leaveRow_ < 0) {
      // A test play is as often restarted as left for the editor.
      leaveRow_ = game.shell.gameMode == kModeEditorTestPlay && Chance(50) ? kPauseRestartRow : kPauseBackRow;
    }
    if (game.mission.paused != 0 && game.mission.pauseMenuPage == 0) {
      return game.shell.menuCursor != leaveRow_ ? kKeyDown : kKeyFire;
    }
    if (game.mission.paused == 0 && !game.eventPlayer && !game.storyScene && player.locked == 0 &&
        player.action < player_action::kDoorExit) {
      return kKeyPause;
    }
    leaveHeld_ = false;
    return missionKeys_.Next(still);
  }

  void Draw() {
    // A short gap between presses, as fingers leave the keys.
    if ((keys_ != 0 || buttons_ != 0) && Chance(60)) {
      keys_ = 0;
      buttons_ = 0;
      left_ = Uniform(1, 12);
      return;
    }
    if (seekTestPlayAt_ >= 0 && editorFrames_ >= seekTestPlayAt_ && SeekTestPlay()) return;
    if (InEditor() && Chance(95)) {
      Mouse();
    } else {
      Keys();
    }
  }

  // A test play started by the keys: the menu opened on the map, its first row chosen. False
  // where neither the map nor the menu is open.
  bool SeekTestPlay() {
    if (!game.editor) return false;
    buttons_ = 0;
    left_ = Uniform(2, 6);
    if (game.editor->mode == edit_mode::kMap) {
      keys_ = kKeyInteract;
    } else if (game.editor->mode == edit_mode::kMainMenu) {
      keys_ = game.shell.menuCursor != 0 ? kKeyUp : kKeyFire;
      // One try a visit: a stage without a start refuses it.
      if (keys_ == kKeyFire) seekTestPlayAt_ = -1;
    } else {
      return false;
    }
    return true;
  }

  void Keys() {
    buttons_ = 0;
    const int kind = Uniform(0, 99);
    if (kind < 70) {
      left_ = Uniform(1, 6);  // a tap
    } else if (kind < 90) {
      left_ = Uniform(12, 120);  // a hold of 0.2 to 2 seconds
    } else {
      keys_ = 0;
      left_ = Uniform(10, 90);  // a wait
      return;
    }
    const struct {
      uint16_t keys;
      int weight;
    } kPicks[] = {{kKeyLeft, 10}, {kKeyRight, 10}, {kKeyUp, 12}, {kKeyDown, 12}, {kKeyFire, 30}, {kKeyJump, 12},
                  {kKeyInteract, 2}, {kKeySneak, 2}, {kKeyPause, 2}, {kKeyWeapon, 2}, {kKeyGadget, 2},
                  {kKeyFire | kKeyJump, 2}, {kKeyLeft | kKeyFire, 1}, {kKeyUp | kKeyRight, 1}};
    int total = 0;
    for (const auto& p : kPicks) total += p.weight;
    int roll = Uniform(0, total - 1);
    uint16_t keys = 0;
    for (const auto& p : kPicks) {
      if (roll < p.weight) {
        keys = p.keys;
        break;
      }
      roll -= p.weight;
    }
    if (game.shell.gameState == STATE_TITLE && (keys & kKeyFire) != 0) {
      const int row = game.shell.menuCursor;
      if (row == kTitleExitRow && !Chance(3)) {
        // The title's last row ends the game: taken seldom, so that a play lasts.
        keys = kKeyUp;
      } else if (const int want = TitleRow(); want >= 0 && row != want && Chance(70)) {
        // The start's own screens are sought out more often than chance would.
        keys = row < want ? kKeyDown : kKeyUp;
      }
    }
    keys_ = keys;
  }

  // A point on the game's screen; now and then one beside it (over a black bar or outside the
  // window).
  void Aim() {
    if (Chance(8)) {
      targetX_ = static_cast<int16_t>(Uniform(-120, 919));
      targetY_ = static_cast<int16_t>(Uniform(-60, 659));
    } else {
      targetX_ = static_cast<int16_t>(Uniform(0, 799));
      targetY_ = static_cast<int16_t>(Uniform(0, 599));
    }
  }

  void Mouse() {
    keys_ = 0;
    const int kind = Uniform(0, 99);
    Aim();
    if (kind < 25) {  // a move
      mouseX_ = targetX_;
      mouseY_ = targetY_;
      buttons_ = 0;
      left_ = Uniform(1, 20);
    } else if (kind < 40) {  // a glide
      buttons_ = 0;
      glide_ = left_ = Uniform(5, 40);
    } else if (kind < 75) {  // a click where the pointer goes
      mouseX_ = targetX_;
      mouseY_ = targetY_;
      buttons_ = 1;
      left_ = Uniform(1, 4);
    } else if (kind < 80) {  // a right-click (it steps back: seldom, so that a visit lasts)
      mouseX_ = targetX_;
      mouseY_ = targetY_;
      buttons_ = 2;
      left_ = Uniform(1, 4);
    } else if (kind < 92) {  // a drag
      buttons_ = 1;
      glide_ = left_ = Uniform(5, 60);
    } else {  // the wheel
      buttons_ = 0;
      wheel_ = static_cast<int8_t>(Chance(50) ? 1 : -1);
      left_ = 1;
    }
  }

  std::mt19937 rng_;
  mission_test::KeyHand missionKeys_;
  int TitleRow() const {
    return titleRows_.empty() ? -1 : titleRows_[static_cast<size_t>(titleVisits_) % titleRows_.size()];
  }

  std::vector<int> titleRows_;
  int titleVisits_ = 0;
  bool atTitle_ = false;
  int missionFrames_ = 0, missionLength_ = kMissionFramesMax;
  bool leaveHeld_ = false;
  int leaveRow_ = -1;
  // Frames of this visit of the editor, and the frame from which it seeks a test play (-1:
  // not on this visit).
  int editorFrames_ = 0, seekTestPlayAt_ = -1;
  uint16_t keys_ = 0;
  uint8_t buttons_ = 0;
  int8_t wheel_ = 0;
  int left_ = 0;
  int glide_ = 0;
  int16_t mouseX_ = 400, mouseY_ = 300, targetX_ = 400, targetY_ = 300;
};

// ---- The checks ----

// The user files as they lie in the folder: relative path to bytes ("<folder>" for a folder).
std::map<std::string, std::string> UserFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    if (relative == "data" || relative == "stage") continue;
    if (it->is_directory()) {
      files[relative] = "<folder>";
      it.disable_recursion_pending();
    } else {
      files[relative] = testing_support::ReadFileBytes(it->path().string());
    }
  }
  return files;
}

// Why the bytes are none the game writes for that file, or empty.
std::string UnreadableWhy(const std::string& path, const std::string& bytes) {
  const size_t n = bytes.size();
  if (path == kSettingsPath) return n == kSettingsBytes ? "" : "settings of " + std::to_string(n) + " bytes";
  if (path.rfind("data/save", 0) == 0) return n == kSaveRecordBytes ? "" : "a save of " + std::to_string(n) + " bytes";
  if (path == kVrRecordPath) return n == kVrFileBytes ? "" : "VR records of " + std::to_string(n) + " bytes";
  if (path.rfind("stage/", 0) == 0) return n == kStageRecordBytes ? "" : "a stage of " + std::to_string(n) + " bytes";
  return "a file the game does not keep";
}

// A mission, a talk and a scene animate whether or not anything moves on.
bool AnimatesByItself() {
  const int s = game.shell.gameState;
  return game.eventPlayer || game.storyScene || s == STATE_STAGE_PLAY || s == STATE_STAGE_PLAY_MODE;
}

// The bytes the music now playing as a stream has played (0: none).
int32_t MusicPlayed() {
  const rt::SoundState& s = rt::GetSoundState();
  if (s.currentMusic == 0 || s.musicIsStream == 0) return 0;
  const rt::SoundRecord* music = s.sounds.Find(s.currentMusic);
  return music != nullptr ? music->playedBytes : 0;
}

// What moves on a screen that animates by itself: the talk's line, window and call gauge, the
// scene's step and its timer, the player's place, action and choices, the pause menu, the
// scroll and the fades; while the goal or the game over waits for its music, the music played.
// The timers of the player's actions are left out: they run on whether the music does or not.
uint32_t OwnProgress() {
  std::vector<int32_t> v;
  if (game.eventPlayer) {
    const auto& e = game.eventPlayer;
    v.insert(v.end(), {e->scriptNumber(), e->currentLine(), e->windowAlpha(), e->textAlpha(0), e->textAlpha(1),
                       e->connectionGauge()});
  }
  if (game.storyScene) v.insert(v.end(), {game.storyScene->scene(), game.storyScene->step(), game.storyScene->timer()});
  if (InMission()) {
    v.insert(v.end(), {player.x, player.y, player.action, player.facing, player.selectedWeapon, player.selectedGadget,
                       player.wirePhase, game.mission.paused, game.mission.pauseMenuPage, game.mission.scrollX,
                       game.mission.scrollY, game.mission.stageFade, game.shell.gameOverFade});
    const int a = player.action;
    if (a == player_action::kGoal || a == player_action::kDown || a == player_action::kCaught) v.push_back(MusicPlayed());
  }
  std::vector<uint8_t> bytes(v.size() * sizeof(int32_t));
  if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
  return Fnv1a(bytes, 1);
}

class Checker {
 public:
  Checker(const std::string& folder, bool fullScreen, bool errorExpected)
      : folder_(folder), fullScreen_(fullScreen), errorExpected_(errorExpected) {
    files_ = UserFiles(folder);
    for (const auto& [path, bytes] : files_) {
      if (bytes == "<folder>" || !UnreadableWhy(path, bytes).empty()) unreadableAtStart_.insert(path);
    }
  }

  void Before(const FrameInput& in) {
    questionBefore_ = UserFileQuestionOpen();
    confirmHeld_ = (in.keys & kKeyFire) != 0;
    // The pause key moves no player: a pause opened and closed leaves a resting player resting.
    moveKeysHeld_ = (in.keys & ~mission_test::kKeyPause) != 0 || in.escape;
    // A frame that begins paused moves no player whatever keys it holds (those work the pause
    // menu); a talk or a scene may move the player itself.
    pausedBefore_ = game.mission.paused != 0;
    talkBefore_ = static_cast<bool>(game.eventPlayer) || static_cast<bool>(game.storyScene);
  }

  std::string After(int frame, testing_support::HeadlessRuntime& rt, Play* play) {
    const int state = game.shell.gameState;
    // The question about an unreadable file stands over whatever screen asked it.
    ++play->framesInState[UserFileQuestionOpen() ? kQuestionState : state];
    if (state == STATE_FILE_ERROR || state == STATE_VERSION_ERROR) {
      // The error screens wait for nothing but Escape.
      if (!errorExpected_) return "the game stopped on a file error";
      ++errorFrames_;
      return {};
    }
    if (questionBefore_ && !UserFileQuestionOpen() && confirmHeld_) agreed_ = true;

    // Never stuck. A screen that animates by itself moves on only by its own progress: its
    // picture changes while it waits for a sound that never ends.
    int screen = lastScreen_;
    if (frame % kScreenSampleFrames == 0) screen = static_cast<int>(Fnv1a(rt.presenter().Last().pixels, 7));
    const uint32_t progress = OwnProgress();
    const bool moved = state != lastState_ || game.shell.menuCursor != lastCursor_ ||
                       UserFileQuestionOpen() != lastQuestion_ || progress != lastProgress_ ||
                       (!AnimatesByItself() && screen != lastScreen_);
    lastState_ = state;
    lastCursor_ = game.shell.menuCursor;
    lastScreen_ = screen;
    lastQuestion_ = UserFileQuestionOpen();
    lastProgress_ = progress;
    still_ = moved ? 0 : still_ + 1;
    if (still_ >= kStuckFrames) return "nothing moved on for " + std::to_string(kStuckFrames) + " frames (" + Describe() + ")";

    // Bounded graphs, sounds and fonts: each visit of the title holds no more than the first
    // two did, but for what a first visit of a screen loads for good.
    const Counts c = Counts::Now();
    play->peakGraphs = std::max(play->peakGraphs, c.graphs);
    play->peakSounds = std::max(play->peakSounds, c.sounds);
    play->peakFonts = std::max(play->peakFonts, c.fonts);
    if (c.graphs > rt::kGraphSlots / 2 || c.sounds > rt::kMaxSoundHandles / 2 || c.fonts > rt::kFontSlots / 2) {
      return "live graphs " + std::to_string(c.graphs) + ", sounds " + std::to_string(c.sounds) + ", fonts " +
             std::to_string(c.fonts) + " (" + Describe() + ")";
    }
    if (state == STATE_TITLE && titleStateBefore_ != STATE_TITLE) {
      if (titleVisits_++ < 2) {
        titleBase_.graphs = std::max(titleBase_.graphs, c.graphs);
        titleBase_.sounds = std::max(titleBase_.sounds, c.sounds);
        titleBase_.fonts = std::max(titleBase_.fonts, c.fonts);
      } else if (c.graphs > titleBase_.graphs + kGraphSlack || c.sounds > titleBase_.sounds + kSoundSlack ||
                 c.fonts > titleBase_.fonts + kFontSlack) {
        return "back at the title for the " + std::to_string(titleVisits_) + "th time with " + std::to_string(c.graphs) +
               " graphs, " + std::to_string(c.sounds) + " sounds, " + std::to_string(c.fonts) + " fonts (the first visits: " +
               std::to_string(titleBase_.graphs) + ", " + std::to_string(titleBase_.sounds) + ", " +
               std::to_string(titleBase_.fonts) + ")";
      }
    }
    titleStateBefore_ = state;

    if (std::string why = CheckRest(); !why.empty()) return why;

    if (frame % kFileSampleFrames == 0) return CheckFiles(play);
    return {};
  }

  // An idle player rests: once the player stands free with no key held (but the pause key), on a
  // floor that stays where it is, it comes to rest within a few frames, and from then on its place
  // stays as it is and the figure drawn for it stands over its point for as long as no key is
  // held, through any pause between. It is at rest once its place has held for kStillFrames
  // frames: a tap of down at a ladder's top steps it 25 pixels down onto the ladder, and let go
  // of at once the ladder lets it go and the ladder's top carries it back up the next frame.
  // What moves it on purpose (a hit, a floor giving way or carrying it, a talk or a scene, a new
  // stage) ends the rest.
  std::string CheckRest() {
    constexpr int kStillFrames = 3;
    const int state = game.shell.gameState;
    if (state != STATE_STAGE_PLAY && state != STATE_STAGE_PLAY_MODE) {
      idleFrames_ = 0;
      return {};
    }
    if (talkBefore_ || game.eventPlayer || game.storyScene) {
      idleFrames_ = 0;
      return {};
    }
    if (pausedBefore_) return {};
    const bool standsFree = mission_test::Standing() && player.walkCounter == 0 && player.action == player_action::kFree &&
                            !mission_test::FloorMovesOnItsOwn(StoodOnKind());
    const int x = mission_test::PlayerWorldX(), y = mission_test::PlayerWorldY();
    if (moveKeysHeld_ || !standsFree || game.shell.screenEntered == 0) {
      idleFrames_ = 0;
      return {};
    }
    if (idleFrames_ == 0 || player.life != restLife_) {
      idleFrames_ = stillFrames_ = 0;
      resting_ = false;
      restX_ = x, restY_ = y, restLife_ = player.life;
    }
    ++idleFrames_;
    if (x != restX_ || y != restY_) {
      if (resting_) {
        return "a player resting with no key held moved from world (" + std::to_string(restX_) + ", " + std::to_string(restY_) +
               ") to (" + std::to_string(x) + ", " + std::to_string(y) + ") (" + Describe() + ")";
      }
      restX_ = x, restY_ = y, stillFrames_ = 0;
    } else {
      ++stillFrames_;
    }
    if (!resting_) {
      if (stillFrames_ >= kStillFrames) {
        resting_ = true;
      } else {
        if (idleFrames_ > mission_test::kSettleFrames) {
          return "a player standing free with no key held has not come to rest in " + std::to_string(idleFrames_ - 1) +
                 " frames (" + Describe() + ")";
        }
        return {};
      }
    }
    const mission_test::FigurePlace figure = mission_test::DrawnFigure();
    if (figure.drawn && (std::abs(figure.x - player.x) > mission_test::kFigureSlackX ||
                         std::abs(figure.feet - (player.y + mission_test::kFigureFeetBelowCentre)) > mission_test::kFigureSlackFeet)) {
      return "a player resting with no key held is drawn " + std::to_string(figure.x - player.x) + " pixels across and " +
             std::to_string(figure.feet - (player.y + mission_test::kFigureFeetBelowCentre)) +
             " down from where it stands (" + Describe() + ")";
    }
    return {};
  }

  std::string CheckFiles(Play* play) {
    const std::map<std::string, std::string> now = UserFiles(folder_);
    for (const auto& [path, bytes] : files_) {
      if (now.count(path) == 0) return "the user file " + path + " disappeared (" + Describe() + ")";
    }
    for (const auto& [path, bytes] : now) {
      const auto was = files_.find(path);
      if (was != files_.end() && was->second == bytes) continue;
      const std::string write = path + " in state " + StateName(game.shell.gameState);
      if (std::find(play->fileWrites.begin(), play->fileWrites.end(), write) == play->fileWrites.end()) {
        play->fileWrites.push_back(write);
      }
      if (unreadableAtStart_.count(path) != 0 && !agreed_) {
        return "the unreadable " + path + " was replaced without the player's agreement (" + Describe() + ")";
      }
      if (const std::string why = UnreadableWhy(path, bytes); !why.empty()) {
        return "the game wrote " + why + " to " + path + " (" + Describe() + ")";
      }
    }
    files_ = now;
    return {};
  }

  int still() const { return still_; }
  int errorFrames() const { return errorFrames_; }

 private:
  std::string folder_;
  bool fullScreen_;
  bool errorExpected_;
  int errorFrames_ = 0;
  std::map<std::string, std::string> files_;
  std::set<std::string> unreadableAtStart_;
  bool questionBefore_ = false, confirmHeld_ = false, agreed_ = false;
  bool moveKeysHeld_ = false, pausedBefore_ = false, talkBefore_ = false;
  bool resting_ = false;
  int idleFrames_ = 0, stillFrames_ = 0;
  int restX_ = 0, restY_ = 0, restLife_ = 0;
  int lastState_ = -1, lastCursor_ = -1, lastScreen_ = 0;
  uint32_t lastProgress_ = 0;
  bool lastQuestion_ = false;
  int still_ = 0;
  int titleVisits_ = 0, titleStateBefore_ = -1;
  Counts titleBase_;
};

// Puts the frame's input on the doubles: the keys, the pointer on the middle of the platform
// pixels that show the game's point (the picture fills the window's client area, or the full
// screen at the largest scale that fits, centred between black bars; a pointer cannot leave a
// full screen), the buttons and the wheel.
void Apply(testing_support::HeadlessRuntime& rt, const FrameInput& in, bool fullScreen) {
  rt.input().ReleaseAllKeys();
  for (int code : mission_test::PlayerScanCodes(in.keys)) rt.input().SetKey(code, true);
  if (in.escape) rt.input().SetKey(key::kEscape, true);
  int x = in.mouseX, y = in.mouseY;
  if (const platform::FakeWindow* w = rt.windows().window(); w != nullptr && w->client.Width() > 0 && w->client.Height() > 0) {
    const platform::Rect& c = w->client;
    const double scale = std::min(double(c.Width()) / kScreenWidth, double(c.Height()) / kScreenHeight);
    x = static_cast<int>(std::floor(c.left + (c.Width() - kScreenWidth * scale) / 2 + (in.mouseX + 0.5) * scale));
    y = static_cast<int>(std::floor(c.top + (c.Height() - kScreenHeight * scale) / 2 + (in.mouseY + 0.5) * scale));
    if (fullScreen) {
      x = std::clamp(x, c.left, c.right - 1);
      y = std::clamp(y, c.top, c.bottom - 1);
    }
  }
  rt.windows().SetCursor(x, y);
  rt.input().SetMouseButtons(in.buttons);
  if (in.wheel != 0) rt.windows().Queue(platform::WindowEventType::kWheel, in.wheel);
}

// Runs a play: the user files made, the game started, frames whose input comes from `next`
// (nothing: the random part is over) with the checks, then Escape held.
template <typename NextInput>
Play Run(const Start& start, uint32_t seed, NextInput next, const std::string& dataSet,
         const std::function<void(int)>& afterFrame) {
  Play play;
  play.start = start.name;
  play.seed = seed;
  // The runtime works in a folder of its own.
  const std::string archives = fs::absolute(dataSet).string();
  // The game's sound output when no device opens, in place of the recording double: pulled
  // after every frame by the virtual clock, as the game pulls its own. Made before the runtime
  // so that it outlives the runtime's end.
  platform::SilentAudioSink output;
  testing_support::HeadlessRuntime rt;
  platform::SetAudioSinkOverride(&output);
  if (start.desktopWidth > 0) {
    rt.windows().desktop = {start.desktopWidth, start.desktopHeight, 32};
    rt.windows().screenModesOffered = false;
  }
  mission_test::ResetGameGlobals();
  mission_test::CopyDataSet(archives, rt.dir().path(), true);
  // A fresh user data folder, as start-up would find it under a data home of its own.
  const std::string folder = rt.dir().File("home/") + kUserFolderName;
  fs::create_directories(folder);
  SetUserDataFolder(folder.c_str());
  if (start.make) {
    // An earlier run of the game leaves the files: started as the game starts, the files
    // made, ended as the game ends.
    if (StartGame() != 0) {
      play.failureFrame = 1;
      play.failure = "the game did not start to make the start's files";
      return play;
    }
    start.make();
    EndGame();
    mission_test::ResetGameGlobals();
    SetUserDataFolder(folder.c_str());
  }
  if (!start.missingArchive.empty()) fs::remove(fs::path(rt.dir().path()) / start.missingArchive);
  Checker checker(folder, start.fullScreen, !start.missingArchive.empty());
  if (StartGame() != 0) {
    play.failureFrame = 1;
    play.failure = "the game did not start";
    return play;
  }
  rt::SeedRandom(seed);

  auto frame = [&](const FrameInput& in) {
    checker.Before(in);
    Apply(rt, in, start.fullScreen);
    play.inputs.push_back(in);
    ++play.frames;
    const bool going = RunFrame();
    output.Advance();
    return going;
  };
  while (const std::optional<FrameInput> in = next(checker.still())) {
    if (!frame(*in)) {
      play.ending = in->escape ? "escape on " + StateName(game.shell.gameState)
                  : game.shell.quitRequested != 0 ? "quit by the title menu"
                                                   : "the frame loop ended";
      if (!in->escape && game.shell.quitRequested == 0) {
        play.failureFrame = play.frames;
        play.failure = "the frame loop ended without Escape or a quit (" + Describe() + ")";
      }
      break;
    }
    std::string why = checker.After(play.frames, rt, &play);
    if (afterFrame) afterFrame(play.frames);
    if (!why.empty()) {
      play.failureFrame = play.frames;
      play.failure = why;
      break;
    }
    if (checker.errorFrames() >= kErrorScreenFrames) break;
  }
  if (play.ending.empty() && !play.failed()) {
    // An Escape hold quits from every screen: at once.
    const int state = game.shell.gameState;
    FrameInput escape;
    escape.escape = true;
    if (frame(escape)) {
      play.failureFrame = play.frames;
      play.failure = "Escape held did not quit on " + StateName(state) + " (" + Describe() + ")";
    } else {
      play.ending = "escape on " + StateName(state);
    }
  }
  if (!play.failed()) {
    if (std::string why = checker.CheckFiles(&play); !why.empty()) {
      play.failureFrame = play.frames;
      play.failure = why;
    }
  }
  EndGame();
  mission_test::ResetGameGlobals();
  return play;
}

}  // namespace

const std::vector<Start>& Starts() { return kStarts; }

const Start* StartNamed(const std::string& name) {
  for (const Start& s : kStarts) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

std::string StateName(int state) {
  static const std::map<int, const char*> kNames = {
      {STATE_BOOT, "boot"},
      {STATE_LOGO, "logo"},
      {STATE_TITLE, "title"},
      {STATE_NEW_GAME_SETUP, "new game setup"},
      {STATE_STAGE_LOAD, "stage load"},
      {STATE_SAVE_SELECT, "save select"},
      {STATE_STAGE_PLAY, "mission"},
      {STATE_GAME_OVER_MENU, "game over menu"},
      {STATE_BRIEFING_MAP, "briefing map"},
      {STATE_MISSION_BRIEFING, "mission briefing"},
      {STATE_STILL_PICTURE, "still picture"},
      {STATE_TRIAL_BONUS, "trial bonus"},
      {STATE_EVENT_ONLY, "scene or talk"},
      {STATE_OPTIONS, "options"},
      {STATE_KEY_CONFIG, "key configuration"},
      {STATE_ENDING_PICTURE, "ending picture"},
      {STATE_EDIT_SLOT_SELECT, "editor slot list"},
      {STATE_EDITOR, "editor"},
      {STATE_STAGE_PLAY_MODE, "VR or test play"},
      {STATE_EDIT_RETEST, "editor test play restart"},
      {STATE_EDIT_LOAD_SLOT, "editor load slot"},
      {STATE_EDIT_RETURN, "editor return"},
      {STATE_ENDING_START, "ending start"},
      {STATE_UNLOCK_NOTICE, "unlock notice"},
      {STATE_VR_MENU, "VR menu"},
      {STATE_FILE_ERROR, "file error"},
      {STATE_VERSION_ERROR, "version error"},
      {kQuestionState, "unreadable-file question"},
  };
  const auto it = kNames.find(state);
  return it != kNames.end() ? it->second : "state " + std::to_string(state);
}

std::string Describe() {
  std::ostringstream out;
  out << StateName(game.shell.gameState) << ", cursor " << game.shell.menuCursor << ", entered "
      << int(game.shell.screenEntered);
  if (UserFileQuestionOpen()) out << ", the unreadable-file question open";
  if (game.storyScene) out << ", scene " << game.storyScene->scene() << " step " << game.storyScene->step();
  if (game.eventPlayer) out << ", talk " << game.eventPlayer->scriptNumber() << " line " << game.eventPlayer->currentLine();
  if (game.shell.gameState == STATE_STAGE_PLAY || game.shell.gameState == STATE_STAGE_PLAY_MODE) {
    out << ", " << mission_test::DescribePlay();
  }
  return out.str();
}

std::string Play::Report() const {
  std::ostringstream out;
  out << start << ", seed " << seed;
  if (failed()) {
    out << ", frame " << failureFrame << ": " << failure;
  } else {
    out << ": " << frames << " frames, " << ending << ", " << framesInState.size() << " states";
  }
  return out.str();
}

Play PlayRandomly(const Start& start, uint32_t seed, int frames, const std::string& dataSet) {
  uint32_t startHash = 2166136261u;
  for (char c : start.name) startHash = (startHash ^ static_cast<uint8_t>(c)) * 16777619u;
  Hand hand(seed ^ startHash, start.titleRows);
  int played = 0;
  return Run(
      start, seed,
      [&](int still) -> std::optional<FrameInput> {
        if (played++ >= frames) return std::nullopt;
        return hand.Next(still);
      },
      dataSet, nullptr);
}

Play Replay(const Start& start, uint32_t seed, const std::vector<FrameInput>& inputs, const std::string& dataSet,
            const std::function<void(int)>& afterFrame) {
  size_t at = 0;
  return Run(
      start, seed,
      [&](int) -> std::optional<FrameInput> {
        if (at == inputs.size()) return std::nullopt;
        return inputs[at++];
      },
      dataSet, afterFrame);
}

std::string FormatReplay(const Play& play) {
  std::ostringstream out;
  if (play.failed()) out << "# " << play.Report() << "\n";
  out << "start " << play.start << "\nseed " << play.seed << "\n";
  for (size_t i = 0; i < play.inputs.size();) {
    const FrameInput& in = play.inputs[i];
    size_t run = 1;
    while (i + run < play.inputs.size() && play.inputs[i + run] == in) ++run;
    std::string letters = mission_test::KeyLetters(in.keys);
    if (in.escape) letters = (in.keys != 0 ? letters : "") + "E";
    out << run << " " << letters << " " << in.mouseX << " " << in.mouseY << " " << int(in.buttons) << " "
        << int(in.wheel) << "\n";
    i += run;
  }
  return out.str();
}

bool ParseReplay(const std::string& text, StoredReplay* out) {
  std::map<std::string, std::string> headers = {{"start", ""}, {"seed", ""}};
  const bool read = mission_test::ReadReplayLines(text, &headers, [&](std::istringstream& fields) {
    int frames = 0, x = 0, y = 0, buttons = 0, wheel = 0;
    std::string letters;
    FrameInput f;
    if (!(fields >> frames >> letters >> x >> y >> buttons >> wheel) || frames <= 0 ||
        !mission_test::KeysFromLetters(letters, &f.keys, "E")) {
      return false;
    }
    f.escape = letters.find('E') != std::string::npos;
    f.mouseX = static_cast<int16_t>(x);
    f.mouseY = static_cast<int16_t>(y);
    f.buttons = static_cast<uint8_t>(buttons);
    f.wheel = static_cast<int8_t>(wheel);
    out->inputs.insert(out->inputs.end(), frames, f);
    return true;
  });
  if (!read || headers["start"].empty() || headers["seed"].empty()) return false;
  out->start = headers["start"];
  out->seed = static_cast<uint32_t>(std::stoul(headers["seed"]));
  return true;
}

std::string ReplayFolder() { return std::string(SOURCE_DIR) + "/tests/game/shell/whole_game_replays"; }

std::string WriteReplay(const Play& play, const std::string& folder) {
  return mission_test::WriteReplayFile(folder, play.start + ".seed" + std::to_string(play.seed), FormatReplay(play));
}

}  // namespace whole_game
