#include "tests/game/mission/random_player.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "game/editor/stage_editor.h"
#include "game/editor/stage_file.h"
#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"

namespace mission_test {

namespace {

namespace act = player_action;

// Letters of the replays, bit by bit: the search's nine, then the pause and gadget keys.
constexpr char kLetters[] = "LRUDZXCAWSG";
constexpr int kLetterCount = 11;

// Frames without anything a player sees moving on before the play counts as stuck.
constexpr int kStuckFrames = 600;
// Frames a door's exit fade (50 frames) may take to reach the screen after the stage.
constexpr int kExitFadeFrames = 120;
// Frames a restart may take from the menu to mission play again.
constexpr int kRestartFrames = 10;
// After the random keys, frames to come to a place where the pause menu opens.
constexpr int kClosingFrames = 1500;

bool InPlay() { return game.shell.gameState == STATE_STAGE_PLAY || game.shell.gameState == STATE_STAGE_PLAY_MODE; }
bool EndingRuns() {
  return game.storyScene && (game.storyScene->scene() == 15 || game.storyScene->scene() == 16 || game.storyScene->scene() == 140);
}

// Where the pause key must open the pause menu: in play, unpaused, free to act, and the
// shared one-press latch free.
bool PauseAllowed() {
  return InPlay() && game.mission.paused == 0 && player.locked == 0 && player.action < act::kDoorExit && !game.eventPlayer &&
         !game.storyScene && game.shell.keyLatch == 0 && player.gadgetKeyFrames == 0;
}

// What a player sees move on. Timers that run by themselves whatever happens (the idle
// pose, the sky) are left out: a frozen game still runs them.
struct Progress {
  int state, x, y, action, facing, crouching, climbing, hanging, crawling, straddling, inHideSpot, hiding, weapon, gadget,
      aim, life, paused, page, cursor, stageFade, gameOverFade, alert, talkLine, talkWindow, talkText0, talkText1, scene,
      sceneStep, sceneTimer, timedAction;
  bool operator==(const Progress&) const = default;
  static Progress Now() {
    const Player& p = player;
    const EventScript* talk = game.eventPlayer.get();
    const StoryScene* scene = game.storyScene.get();
    return {game.shell.gameState,
            p.x + game.mission.scrollX,
            p.y - game.mission.scrollY,
            p.action,
            p.facing,
            p.crouching,
            p.climbing,
            p.hanging,
            p.crawling,
            p.straddling,
            p.inHideSpot,
            p.hiding,
            p.selectedWeapon,
            p.selectedGadget,
            p.aimAngle,
            p.life,
            game.mission.paused,
            game.mission.pauseMenuPage,
            game.shell.menuCursor,
            game.mission.stageFade,
            game.shell.gameOverFade,
            game.mission.alertCountdown,
            talk ? talk->currentLine() : -1,
            talk ? talk->windowAlpha() : -1,
            talk ? talk->textAlpha(0) : -1,
            talk ? talk->textAlpha(1) : -1,
            scene ? scene->scene() : -1,
            scene ? scene->step() : -1,
            scene ? scene->timer() : -1,
            // The timed poses of a way out (door, goal, results, down) play out by themselves.
            p.action >= act::kDoorExit ? p.actionTimer : -1};
  }
};

std::string Describe() {
  std::ostringstream out;
  out << "state " << game.shell.gameState << ", player at world (" << player.x + game.mission.scrollX << ", " << player.y - game.mission.scrollY
      << "), action " << player.action << ", locked " << int(player.locked) << ", paused " << int(game.mission.paused) << " (page "
      << int(game.mission.pauseMenuPage) << ")";
  const Player& p = player;
  out << ", crouching " << int(p.crouching) << ", climbing " << int(p.climbing) << ", hanging " << int(p.hanging)
      << ", crawling " << int(p.crawling) << ", in a hiding place " << int(p.inHideSpot) << ", key latch "
      << int(game.shell.keyLatch) << ", gadget key " << int(p.gadgetKeyFrames);
  if (game.storyScene) out << ", scene " << game.storyScene->scene() << " step " << game.storyScene->step();
  if (game.eventPlayer) out << ", talk " << game.eventPlayer->scriptNumber() << " line " << game.eventPlayer->currentLine();
  if (game.mission.alertCountdown != 0) out << ", alert " << game.mission.alertCountdown;
  return out.str();
}

// The screens the way back of the pause or game-over menu leads to, by mode.
bool BackScreen(int state) {
  switch (game.shell.gameMode) {
    case kModeVr: return state == STATE_VR_MENU;
    case kModeEditorTestPlay: return state == STATE_EDIT_RETURN || state == STATE_EDIT_SLOT_SELECT;
    default: return state == STATE_TITLE;
  }
}

bool IndexFits(int index, int count) { return index == kNoObject || index == -1 || (index >= 0 && index < std::max(count, 1)); }

// The invariants, checked after every frame; the first that fails is kept.
class Checker {
 public:
  explicit Checker(const RandomWay& way) : width_(way.stage.screensX * 800), height_(way.stage.screensY * 600) {
    last_ = Progress::Now();
  }

  // Before the frame: what the keys must do.
  void Before(uint16_t keys) {
    pauseDue_ = (keys & kKeyPause) != 0 && PauseAllowed();
    menuRow_ = -1;
    if (InPlay() && game.mission.paused != 0 && game.mission.pauseMenuPage == 0 && game.shell.keyLatch == 0 &&
        (keys & kKeyFire) != 0) {
      menuRow_ = game.shell.menuCursor;
    }
    actionBefore_ = player.action;
    stateBefore_ = game.shell.gameState;
    if (InPlay() && player.action >= act::kGoal && player.action <= act::kResultLast) goal_ = true;
  }

  // After the frame: the first broken invariant, or empty.
  std::string After() {
    const int state = game.shell.gameState;
    if (state == STATE_FILE_ERROR || state == STATE_VERSION_ERROR) return "the game stopped on a file error";

    if (pauseDue_ && actionBefore_ < act::kDoorExit && player.action < act::kDoorExit && game.mission.paused == 0) {
      return "the pause key did not open the pause menu (" + Describe() + ")";
    }
    if (menuRow_ == 0 && (game.mission.paused != 0 || !InPlay()))
      return "\"Cancel\" did not close the pause menu (" + Describe() + ")";
    if (menuRow_ == 1) {
      if (state != STATE_STAGE_LOAD && state != STATE_EDIT_RETEST) return "\"ReStart\" did not restart the stage (" + Describe() + ")";
      ++restarts_;
    }
    if (menuRow_ == 2 && !BackScreen(state)) return "the pause menu's way back led to state " + std::to_string(state);
    if (stateBefore_ == STATE_GAME_OVER_MENU && state != STATE_GAME_OVER_MENU) {
      if (state == STATE_STAGE_LOAD || state == STATE_EDIT_RETEST) {
        ++restarts_;
      } else if (!BackScreen(state)) {
        return "the game-over menu led to state " + std::to_string(state);
      }
    }

    // A restart reaches mission play again within a few frames.
    if (state == STATE_STAGE_LOAD || state == STATE_EDIT_RETEST) {
      if (++loading_ > kRestartFrames) return "the stage did not load again after a restart (state " + std::to_string(state) + ")";
    } else if (loading_ != 0) {
      if (!InPlay()) return "a restart led to state " + std::to_string(state) + " instead of the stage";
      loading_ = 0;
      exitFade_ = 0;
    }

    // A door's exit fade reaches the screen after the stage.
    if (InPlay() && player.action == act::kDoorExit) {
      if (exitFade_ == 0) exitDoor_ = player.touchingDoor;
      if (++exitFade_ > kExitFadeFrames) return "the exit fade did not end (" + Describe() + ")";
    } else if (exitFade_ != 0 && !InPlay() && loading_ == 0) {
      if (state != STATE_BRIEFING_MAP && state != STATE_MISSION_BRIEFING) {
        return "the exit fade led to state " + std::to_string(state) + " instead of the briefing";
      }
      ending_ = "door " + std::to_string(exitDoor_);
    }

    if (InPlay()) {
      if (std::string why = CheckPlay(); !why.empty()) return why;
    }

    // Never stuck.
    const Progress now = Progress::Now();
    if (now == last_) {
      if (++still_ >= kStuckFrames) return "nothing moved on for " + std::to_string(kStuckFrames) + " frames (" + Describe() + ")";
    } else {
      still_ = 0;
      last_ = now;
    }
    if (EndingRuns()) ending_ = "ending";
    if (ending_.empty() && !InPlay() && loading_ == 0 && state != STATE_GAME_OVER_MENU) {
      if (BackScreen(state)) {
        ending_ = "back";
      } else if (goal_) {
        ending_ = "goal";
      } else {
        ending_ = "state " + std::to_string(state);
      }
    }
    return {};
  }

  const std::string& ending() const { return ending_; }
  int restarts() const { return restarts_; }
  int still() const { return still_; }

 private:
  std::string CheckPlay() const {
    if (player.locked != 0 && player.action != act::kDoorExit && !game.eventPlayer && !game.storyScene) {
      return "the player is locked with no door fade, talk or scene under way (" + Describe() + ")";
    }
    if (game.mission.scrollX < 0 || game.mission.scrollX > MaxScrollX() || game.mission.scrollY > 0 ||
        game.mission.scrollY < MinScrollY()) {
      return "the camera left the stage (scroll " + std::to_string(game.mission.scrollX) + ", " +
             std::to_string(game.mission.scrollY) + ")";
    }
    const int px = player.x + game.mission.scrollX, py = player.y - game.mission.scrollY;
    // Scenes carry the player above the stage (a drop) and out of it (a walk-off).
    if (!game.storyScene && (px < -40 || px > width_ + 40 || py > height_ + 200 || py < -600)) {
      return "the player left the stage (" + Describe() + ")";
    }
    if (game.mission.mapObjectCount < 0 || game.mission.mapObjectCount > kMapObjectSlots) {
      return "map object count " + std::to_string(game.mission.mapObjectCount);
    }
    const int n = game.mission.mapObjectCount;
    const struct {
      const char* name;
      int value;
    } kIndexes[] = {{"standOn", player.standOn},         {"ladderObject", player.ladderObject},
                    {"ledgeObject", player.ledgeObject}, {"objectContact", player.objectContact},
                    {"wireAnchor", player.wireAnchor},   {"groundObject", player.groundObject}};
    for (const auto& i : kIndexes) {
      if (!IndexFits(i.value, n)) return std::string("player.") + i.name + " " + std::to_string(i.value) + " of " + std::to_string(n) + " map objects";
    }
    if (player.selectedWeapon < 0 || player.selectedWeapon > 12 || player.selectedGadget > 9 || player.storedGadget > 9) {
      return "weapon " + std::to_string(player.selectedWeapon) + ", gadget " + std::to_string(player.selectedGadget) + "/" +
             std::to_string(player.storedGadget) + " out of the loadout tables";
    }
    // The hiding place is a pose of its own: a player free to walk is out of it, and seen.
    if (player.inHideSpot != 0 && player.action != act::kEnteringHideSpot && player.action < act::kDoorExit) {
      return "hidden while out of the hiding place's pose (" + Describe() + ")";
    }
    if (player.touchingDoor < 0 || player.touchingDoor > 9) return "door code " + std::to_string(player.touchingDoor);
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      if (e.state == 0) continue;
      if (e.kind < 1 || e.kind > 21) return "enemy " + std::to_string(i) + " of kind " + std::to_string(e.kind);
      if (e.state == kEnemyActive && (e.x < -200 || e.x > width_ + 200 || e.y < -600 || e.y > height_ + 400)) {
        return "enemy " + std::to_string(i) + " (kind " + std::to_string(e.kind) + ") left the stage at (" + std::to_string(e.x) +
               ", " + std::to_string(e.y) + ")";
      }
    }
    constexpr int kRoundClimb = 2000;
    // A cartridge case goes by its age, wherever it is: from its 100th frame it fades by 10 a
    // frame from full, and it is gone by its 125th. One thrown over a pit falls on until then,
    // some 3,500 px below where it was thrown.
    constexpr int kCaseFrames = 100 + 255 / 10;
    for (int i = 0; i < kShotSlots; ++i) {
      const Shot& s = shots[i];
      if (s.active == 0) continue;
      if (s.kind == shot_kind::kCase || s.kind == shot_kind::kHeavyCase) {
        if (s.age <= kCaseFrames) continue;
        return "shot " + std::to_string(i) + " (kind " + std::to_string(s.kind) + ") still there at its frame " +
               std::to_string(s.age) + ", at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
      }
      // A round goes only when it leaves the screen sideways, so one fired steeply climbs well
      // above the stage first (about 17 px a frame for up to 90 frames at the steepest aim).
      if (s.x < -1000 || s.x > width_ + 1000 || s.y < -kRoundClimb || s.y > height_ + kRoundClimb) {
        return "shot " + std::to_string(i) + " (kind " + std::to_string(s.kind) + ") left the stage at (" + std::to_string(s.x) +
               ", " + std::to_string(s.y) + ")";
      }
    }
    return {};
  }

  int width_, height_;
  bool pauseDue_ = false;
  int menuRow_ = -1;
  int actionBefore_ = 0, stateBefore_ = 0;
  int loading_ = 0;
  int exitFade_ = 0, exitDoor_ = 0;
  bool goal_ = false;
  Progress last_;
  int still_ = 0;
  int restarts_ = 0;
  std::string ending_;
};

}  // namespace

KeyHand::KeyHand(uint32_t seed) : rng_(seed * 2654435761u + 12345u) {}

uint16_t KeyHand::Next(int still) {
  if (still >= kStuckFrames / 2) {
    const int step = still - kStuckFrames / 2;
    left_ = 0;
    keys_ = 0;
    return step % 12 < 8 ? static_cast<uint16_t>(1u << (step / 12 % kLetterCount)) : uint16_t{0};
  }
  if (left_ <= 0) Draw();
  --left_;
  return keys_;
}

int KeyHand::Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
bool KeyHand::Chance(int percent) { return Uniform(0, 99) < percent; }

void KeyHand::Draw() {
  // A short gap between presses, as fingers leave the keys.
  if (keys_ != 0 && Chance(60)) {
    keys_ = 0;
    left_ = Uniform(1, 12);
    return;
  }
  if (game.shell.gameState == STATE_GAME_OVER_MENU ||
      (InPlay() && game.mission.paused != 0 && game.mission.pauseMenuPage == 0)) {
    Menu();
  } else if (game.eventPlayer || !InPlay() || player.action >= act::kGoal) {
    // Talks, result panels and the screens between: confirm mostly, now and then another key.
    const uint16_t pick[] = {kKeyFire, kKeyFire, kKeyFire, kKeyJump, kKeyUp, kKeyDown, 0};
    keys_ = pick[Uniform(0, 6)];
    left_ = Uniform(1, 4);
  } else {
    Play();
  }
}

// The pause and game-over menus: the cursor moved, the menu closed or a row taken. The rows
// that leave the stage are taken seldom, so that a play lasts.
void KeyHand::Menu() {
  const bool gameOver = game.shell.gameState == STATE_GAME_OVER_MENU;
  const int roll = Uniform(0, 99);
  left_ = Uniform(1, 4);
  if (!gameOver && roll < 45) {
    keys_ = kKeyPause;
  } else if (roll < 75) {
    keys_ = Chance(50) ? kKeyUp : kKeyDown;
  } else {
    const int row = game.shell.menuCursor;
    const bool leaves = gameOver ? row == 1 : row == 2;
    const bool restarts = gameOver ? row == 0 : row == 1;
    keys_ = (leaves && !Chance(5)) || (restarts && !Chance(30)) ? kKeyUp : kKeyFire;
  }
}

void KeyHand::Play() {
  // The length: a tap, a hold of 0.2 to 2 seconds, or a wait.
  const int kind = Uniform(0, 99);
  if (kind < 35) {
    left_ = Uniform(1, 6);
  } else if (kind < 90) {
    left_ = Uniform(12, 120);
  } else {
    keys_ = 0;
    left_ = Uniform(10, 90);
    return;
  }
  uint16_t keys = 0;
  const uint16_t directions[] = {0, kKeyLeft, kKeyRight, kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyLeft | kKeyUp,
                                 kKeyRight | kKeyUp, kKeyLeft | kKeyDown, kKeyRight | kKeyDown};
  keys |= directions[Uniform(0, 10)];
  // Each with its own chance: jump, fire, interact, sneak, weapon, gadget, pause.
  const struct {
    uint16_t key;
    int percent;
  } kButtons[] = {{kKeyJump, 25}, {kKeyFire, 15}, {kKeyInteract, 15}, {kKeySneak, 20},
                  {kKeyWeapon, 4}, {kKeyGadget, 4}, {kKeyPause, 4}};
  for (const auto& b : kButtons) {
    if (Chance(b.percent)) keys |= b.key;
  }
  // The menu keys are let go soon: a long hold of them is a list held open.
  if ((keys & (kKeyWeapon | kKeyPause)) != 0 && Chance(50)) left_ = std::min(left_, 4);
  keys_ = keys;
  }

namespace {

// The closing keys: to a place where the pause menu opens, then "ReStart", then the way
// back. Each call gives the next frame's keys; nothing more once the way back is taken.
class Closing {
 public:
  explicit Closing(KeyHand& hand) : hand_(hand) {}

  std::optional<uint16_t> Next(int still) {
    ++frames_;
    if (step_ == kDone || frames_ > kClosingFrames) return std::nullopt;
    if (!InPlay() && game.shell.gameState != STATE_GAME_OVER_MENU) return uint16_t{0};
    if (game.eventPlayer || (InPlay() && player.action >= act::kGoal) || game.shell.gameState == STATE_GAME_OVER_MENU) {
      // Talks and result panels are read through; the game-over menu restarts.
      if (held_ != 0) return Press(0);
      if (game.shell.gameState == STATE_GAME_OVER_MENU && game.shell.menuCursor != 0) return Press(kKeyUp);
      return Press(kKeyFire);
    }
    if (game.mission.paused != 0 && game.mission.pauseMenuPage == 0) {
      // Every press is let go for a frame before the next: the menu takes one key a press.
      if (held_ != 0) return Press(0);
      const int want = step_ == kRestart ? 1 : 2;
      if (game.shell.menuCursor != want) return Press(kKeyDown);
      step_ = static_cast<Step>(step_ + 1);
      return Press(kKeyFire);
    }
    if (PauseAllowed()) return Press(kKeyPause);
    // Not free to pause here (in the air, on a ladder, in a duct with the gadget key's count
    // running): play on at random.
    if (InPlay() && !game.storyScene && game.mission.paused == 0) return Press(hand_.Next(still));
    return Press(0);
  }

 private:
  enum Step { kRestart, kBack, kDone };
  uint16_t Press(uint16_t keys) {
    held_ = keys;
    return keys;
  }
  KeyHand& hand_;
  Step step_ = kRestart;
  int frames_ = 0;
  uint16_t held_ = 0;
};

// The editor's stages: a VR mission of each kind handed to the editor and played from there.
const char* const kEditorStages[] = {"bin/vr_1-1", "bin/vr_2-1", "bin/vr_3-1", "bin/vr_4-1"};

bool EnterWay(MissionHarness& h, const RandomWay& way) {
  const std::string record = way.record.empty() ? dataset::StageRecord(way.stage) : way.record;
  if (way.editor) {
    // As the editor's menu starts a test play: the stage in the editor, the editor's loadout.
    game.editor.Create();
    std::memcpy(game.mission.stageBuffer, record.data(), std::min(record.size(), sizeof game.mission.stageBuffer));
    LoadEditedStage(*game.editor.get(), game.mission.stageBuffer);
    game.editor->StartTestPlay();
    for (int f = 0; f < 5 && game.shell.gameState != STATE_STAGE_PLAY_MODE; ++f) h.Frame({});
    return game.shell.gameState == STATE_STAGE_PLAY_MODE;
  }
  SetUpStageMode(h, way.stage);
  // What the briefing keeps before a stage: a restart starts from it.
  StoreCheckpoint();
  player.entryDoor = static_cast<int16_t>(way.arrival.door);
  h.WriteData(way.stage.path, record);
  if (!h.LoadCurrentStage()) return false;
  if (way.arrival.landing >= 0) {
    // The story scene drops the player into the stage and hands it over where it lands.
    player.x = way.arrival.column * 40 + 20 - game.mission.scrollX;
    player.y = (way.arrival.row + 1) * 40 - 38 + game.mission.scrollY;
  }
  return true;
}

// Plays frames whose keys come from `next` (nothing: the play is over) with the checks.
template <typename NextKeys>
RandomPlay Play(const RandomWay& way, uint32_t seed, NextKeys next, const std::function<void(int)>& afterFrame = nullptr) {
  RandomPlay r;
  r.way = way.Name();
  r.seed = seed;
  if (way.record.empty()) r.stageHash = StageHash(way.stage);
  MissionHarness h(seed);
  if (!EnterWay(h, way)) {
    r.failureFrame = 1;
    r.failure = "the stage did not load";
    return r;
  }
  Checker checker(way);
  while (const std::optional<uint16_t> keys = next(checker.still())) {
    checker.Before(*keys);
    h.Frame(PlayerScanCodes(*keys));
    r.keys.Append(*keys);
    ++r.frames;
    if (game.eventPlayer) r.talks.insert(game.eventPlayer->scriptNumber());
    if (game.storyScene) r.scenes.insert(game.storyScene->scene());
    const std::string why = checker.After();
    if (afterFrame) afterFrame(r.frames);
    if (!why.empty()) {
      r.failureFrame = r.frames;
      r.failure = why;
      break;
    }
    if (!checker.ending().empty()) break;
  }
  // A play whose closing found no place to pause says where it stopped.
  r.ending = checker.ending().empty() ? "played out (" + Describe() + ")" : checker.ending();
  r.restarts = checker.restarts();
  return r;
}

}  // namespace

std::vector<int> PlayerScanCodes(uint16_t keys) {
  std::vector<int> codes = ScanCodes(keys & 0x1FF);
  if (keys & kKeyPause) codes.push_back(platform::key::kS);
  if (keys & kKeyGadget) codes.push_back(platform::key::kQ);
  return codes;
}

std::string RandomWay::Name() const {
  if (editor) return "editor " + stage.path;
  if (arrival.door != 0) return stage.path + " door " + std::to_string(arrival.door);
  if (arrival.landing >= 0) return stage.path + " landing " + std::to_string(arrival.landing);
  return stage.path + " start";
}

std::vector<RandomWay> RandomWaysInto(const dataset::StageInfo& stage) {
  std::vector<RandomWay> out;
  for (const dataset::Arrival& a : dataset::ArrivalsOf(stage)) out.push_back({stage, a, false, {}});
  return out;
}

std::vector<RandomWay> EditorWays() {
  std::vector<RandomWay> out;
  for (const char* path : kEditorStages) {
    for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
      if (s.path == path) out.push_back({s, dataset::Arrival{}, true, {}});
    }
  }
  return out;
}

const std::vector<RandomWay>& AllRandomWays() {
  static const std::vector<RandomWay> ways = [] {
    std::vector<RandomWay> out;
    for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
      for (RandomWay& w : RandomWaysInto(s)) out.push_back(std::move(w));
    }
    for (RandomWay& w : EditorWays()) out.push_back(std::move(w));
    return out;
  }();
  return ways;
}

std::optional<RandomWay> RandomWayNamed(const std::string& name) {
  // Only the named stage's ways are made: making every stage's costs seconds.
  const bool editor = name.rfind("editor ", 0) == 0;
  const std::string rest = editor ? name.substr(7) : name;
  const std::string path = rest.substr(0, rest.find(' '));
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.path != path) continue;
    for (const RandomWay& w : editor ? EditorWays() : RandomWaysInto(s)) {
      if (w.Name() == name) return w;
    }
  }
  return std::nullopt;
}

std::string RandomPlay::Report() const {
  std::ostringstream out;
  out << way << ", seed " << seed;
  if (failed()) {
    out << ", frame " << failureFrame << ": " << failure;
  } else {
    out << ": " << frames << " frames, " << ending << (restarts ? ", restarted " + std::to_string(restarts) + "x" : "");
  }
  return out.str();
}

RandomPlay PlayRandomly(const RandomWay& way, uint32_t seed, int frames) {
  // Each way draws its own keys from the seed.
  uint32_t wayHash = 2166136261u;
  for (char c : way.Name()) wayHash = (wayHash ^ static_cast<uint8_t>(c)) * 16777619u;
  KeyHand hand(seed ^ wayHash);
  Closing closing(hand);
  int played = 0;
  return Play(way, seed, [&](int still) -> std::optional<uint16_t> {
    if (played++ < frames) return hand.Next(still);
    return closing.Next(still);
  });
}

RandomPlay ReplayRandomPlay(const RandomWay& way, uint32_t seed, const KeyPlan& keys, const std::function<void(int)>& afterFrame) {
  size_t run = 0;
  int inRun = 0;
  return Play(way, seed, [&](int) -> std::optional<uint16_t> {
    while (run < keys.runs.size() && inRun >= keys.runs[run].frames) ++run, inRun = 0;
    if (run == keys.runs.size()) return std::nullopt;
    ++inRun;
    return keys.runs[run].keys;
  }, afterFrame);
}

std::string DescribePlay() { return Describe(); }

std::string KeyLetters(uint16_t keys) {
  std::string letters;
  for (int b = 0; b < kLetterCount; ++b) {
    if (keys & (1u << b)) letters += kLetters[b];
  }
  return letters.empty() ? "-" : letters;
}

bool KeysFromLetters(const std::string& letters, uint16_t* keys, const std::string& more) {
  *keys = 0;
  for (char c : letters) {
    if (c == '-' || more.find(c) != std::string::npos) continue;
    const char* at = std::strchr(kLetters, c);
    if (at == nullptr || c == '\0') return false;
    *keys |= static_cast<uint16_t>(1u << (at - kLetters));
  }
  return true;
}

bool ReadReplayLines(const std::string& text, std::map<std::string, std::string>* headers,
                     const std::function<bool(std::istringstream&)>& run) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string name = line.substr(0, line.find(' '));
    if (headers->count(name) != 0) {
      (*headers)[name] = line.size() > name.size() ? line.substr(name.size() + 1) : "";
      continue;
    }
    std::istringstream fields(line);
    if (!run(fields)) return false;
  }
  return true;
}

std::string WriteReplayFile(const std::string& folder, std::string name, const std::string& text) {
  std::filesystem::create_directories(folder);
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  const std::string path = folder + "/" + name + ".replay";
  std::ofstream(path) << text;
  return path;
}

std::string FormatRandomReplay(const RandomPlay& play) {
  std::ostringstream out;
  if (play.failed()) out << "# " << play.Report() << "\n";
  out << "way " << play.way << "\nseed " << play.seed << "\nstage " << play.stageHash << "\n";
  for (const KeyRun& r : play.keys.runs) out << r.frames << " " << KeyLetters(r.keys) << "\n";
  return out.str();
}

bool ParseRandomReplay(const std::string& text, RandomReplay* out) {
  std::map<std::string, std::string> headers = {{"way", ""}, {"seed", ""}, {"stage", ""}};
  const bool read = ReadReplayLines(text, &headers, [&](std::istringstream& fields) {
    int frames = 0;
    std::string letters;
    uint16_t keys = 0;
    if (!(fields >> frames >> letters) || frames <= 0 || !KeysFromLetters(letters, &keys)) return false;
    out->keys.Append(keys, frames);
    return true;
  });
  if (!read || headers["way"].empty() || headers["seed"].empty()) return false;
  out->way = headers["way"];
  out->seed = static_cast<uint32_t>(std::stoul(headers["seed"]));
  if (!headers["stage"].empty()) out->stageHash = static_cast<uint32_t>(std::stoul(headers["stage"]));
  return true;
}

std::string RandomReplayFolder() { return std::string(SOURCE_DIR) + "/tests/game/mission/random_replays"; }

std::string WriteRandomReplay(const RandomPlay& play, const std::string& folder) {
  return WriteReplayFile(folder, play.way + ".seed" + std::to_string(play.seed), FormatRandomReplay(play));
}

}  // namespace mission_test
