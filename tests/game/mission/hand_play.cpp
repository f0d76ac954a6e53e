/*
 * Replays a parsed key log headless and reports what it came to. ReplayKeyLog puts the data set
 * and the log's user files into the runtime's folder, hooks a frame's share of sound mixing onto
 * each frame start, opens the logged number of pads, starts the game, reseeds from the log and
 * then feeds one logged frame per RunFrame until the frames run out or the game quits. While it
 * runs it follows the game and player globals to build the road of stages entered and how each was
 * left, then copies the final globals, and optionally the last shown frame as a PNG, into a
 * HandPlayOutcome. UnmetExpectations matches that outcome's lines by name against a stored
 * expectation text.
 */
#include "tests/game/mission/hand_play.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "game/mission/player_movement.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/shell/game_main.h"
#include "game/shell/game_over.h"
#include "runtime/core/random.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_dir.h"

namespace mission_test {
namespace {

namespace fs = std::filesystem;

// Only regular files with this extension count as archives in CopyDataSet; other files in the data
// set folder are not copied.
constexpr char kArchiveExtension[] = ".akn";

// Both states count as stage play for the road; any other state closes the current road entry.
bool InStagePlay() { return game.shell.gameState == STATE_STAGE_PLAY || game.shell.gameState == STATE_STAGE_PLAY_MODE; }

// area and subStage are counted from 0, so area 0, subStage 1 reads "1-2".
std::string StageName(int area, int subStage) { return std::to_string(area + 1) + "-" + std::to_string(subStage + 1); }

// How the stage play that just ended was left, by the player's last action in it.
std::string HowLeft(int action, int door) {
  // The door is the one touched in the last frame still in play, so door 2 gives "door2"; any
  // action not listed below reads "left".
  if (action == player_action::kDoorExit) return "door" + std::to_string(door);
  if (action == player_action::kGoal || action == player_action::kResultShown || action == player_action::kResultFade) return "goal";
  if (action == player_action::kCaught) return "caught";
  if (action == player_action::kDown || action == player_action::kGameOverFade) return "down";
  return "left";
}

}  // namespace

void CopyDataSet(const std::string& from, const std::string& to, bool link) {
  // An ASSERT inside a void helper returns only from this function, so callers must check
  // HasFatalFailure themselves, as ReplayKeyLog does.
  ASSERT_TRUE(fs::is_directory(from)) << "no data set at " << from << " (build the dataset target)";
  int archives = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const fs::path target = fs::path(to) / e.path().filename();
    if (e.is_regular_file() && e.path().extension() == kArchiveExtension) {
      if (link) {
        // The link points at an absolute path so it resolves from the game folder whatever the
        // working directory is.
        fs::create_symlink(fs::absolute(e.path()), target);
      } else {
        fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
      }
      ++archives;
    } else if (e.is_directory() && e.path().filename() == "icon") {
      // The icon folder is always copied, even when the archives are linked.
      fs::copy(e.path(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
  }
  ASSERT_GT(archives, 0) << "no archives in " << from << " (build the dataset target)";
}

std::vector<std::string> HandPlayOutcome::Lines() const {
  std::ostringstream roadText;
  // Entries are joined by single spaces: {"1-1:door2", "1-2:goal"} gives "road 1-1:door2
  // 1-2:goal"; an empty road leaves "road " with its trailing space.
  for (size_t i = 0; i < road.size(); ++i) roadText << (i ? " " : "") << road[i];
  return {
      "frames " + std::to_string(frames),
      std::string("quit ") + (quit ? "yes" : "no"),
      "state " + std::to_string(gameState),
      "stage " + StageName(area, subStage),
      "road " + roadText.str(),
      "life " + std::to_string(life),
      "detections " + std::to_string(detections),
      "alert " + std::to_string(alertCountdown),
      "player " + std::to_string(worldX) + " " + std::to_string(worldY),
  };
}

HandPlayOutcome ReplayKeyLog(const platform::KeyLog& log, const std::string& dataSetDir, std::string* lastFramePng) {
  HandPlayOutcome out;
  testing_support::HeadlessRuntime rt;
  // Game globals are reset before and after the play, so a replay does not inherit state from an
  // earlier one in the same process.
  ResetGameGlobals();
  CopyDataSet(dataSetDir, rt.dir().path());
  // CopyDataSet's ASSERTs returned only from it; stopping here hands back an outcome with every
  // field at its default.
  if (::testing::Test::HasFatalFailure()) return out;
  for (const platform::KeyLogFile& f : log.files) {
    const fs::path path = fs::path(rt.dir().path()) / f.path;
    // A file the logged play did not have is removed, so the folder matches what that play started
    // with; the others are written with their logged bytes, parent folders first for paths such as
    // data/save1.dat.
    if (!f.present) {
      fs::remove(path);
      continue;
    }
    fs::create_directories(path.parent_path());
    testing_support::WriteFileBytes(path.string(), f.bytes);
  }
  // The sound is mixed a frame's share at the start of each frame, as the logged play mixed it,
  // by an output offering what the program's does.
  rt.audio().SetCaps(platform::EveryFormatCaps(platform::kFrequencyMax));
  uint32_t soundRemainder = 0;
  // soundRemainder carries the leftover fraction of a sample from frame to frame, so a second's
  // shares add up to the rate. The hook holds rt and soundRemainder by reference, so it must be
  // cleared before they go out of scope.
  platform::SetKeyLogFrameHook([&rt, &soundRemainder] {
    if (!rt.audio().Started()) return;
    rt.audio().Render(platform::KeyLogSoundFrames(rt.audio().Format().samplesPerSec, &soundRemainder));
    // The rendered samples are dropped after each frame rather than kept.
    rt.audio().ClearRecording();
  });
  // The runtime opens the pads it finds into slots in the order it finds them.
  for (int slot = 0; slot < log.pads; ++slot) rt.input().AddPad();
  // Until the logged frames are loaded below, the input holds an empty script while the game
  // starts.
  rt.input().LoadScript({});

  EXPECT_EQ(StartGame(), 0) << "the game did not start";
  // The window's creation seeded the generator from the clock, as in the logged play; nothing
  // draws a number before the first frame, so seeding again here gives the logged sequence.
  if (log.seedKnown) rt::SeedRandom(log.seed);

  std::vector<platform::ScriptedInput::Frame> script;
  for (const platform::KeyLogFrame& f : log.Frames()) {
    platform::ScriptedInput::Frame s;
    s.keys = f.keys;
    s.pads = f.pads;  // a slot is the device of the same number
    script.push_back(std::move(s));
  }
  rt.input().LoadScript(std::move(script));

  bool playing = false;
  int lastAction = 0, lastDoor = 0;
  // The loop ends when the script has no frame left or RunFrame reports the game quit; the
  // quitting frame is still counted.
  while (rt.input().NextFrame()) {
    ++out.frames;
    if (!RunFrame()) {
      out.quit = true;
      break;
    }
    // Entering play pushes the stage, such as "1-1"; leaving appends how, from the action of the
    // last frame still in play, giving "1-1:door2". back() is only reached after a push, since
    // playing was true.
    if (InStagePlay() && !playing) out.road.push_back(StageName(game.shell.area, game.shell.subStage));
    if (!InStagePlay() && playing) out.road.back() += ":" + HowLeft(lastAction, lastDoor);
    playing = InStagePlay();
    if (playing) lastAction = player.action, lastDoor = player.touchingDoor;
  }
  // A log that ends mid-stage marks the open entry as still playing.
  if (playing) out.road.back() += ":playing";
  out.gameState = game.shell.gameState;
  out.area = game.shell.area;
  out.subStage = game.shell.subStage;
  out.life = player.life;
  out.detections = game.shell.detections;
  out.alertCountdown = game.mission.alertCountdown;
  // The screen position plus the scroll gives the world position; the vertical scroll is
  // subtracted, so scrollY counts the other way.
  out.worldX = player.x + game.mission.scrollX;
  out.worldY = player.y - game.mission.scrollY;
  if (lastFramePng) {
    const platform::RecordingPresenter::Frame& shown = rt.presenter().Last();
    testing_support::Picture picture;
    picture.width = shown.width;
    picture.height = shown.height;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        const uint32_t p = shown.Pixel(x, y);
        // Each pixel is read as 0xRRGGBB in its low 24 bits: 0x00FF8000 gives red 255, green 128,
        // blue 0, fully opaque.
        picture.pixels.push_back({uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255});
      }
    }
    *lastFramePng = testing_support::MakePng(picture);
  }
  EndGame();
  // The hook refers to rt and soundRemainder, which end with this call, so it is cleared here.
  platform::SetKeyLogFrameHook(nullptr);
  ResetGameGlobals();
  return out;
}

std::vector<std::string> UnmetExpectations(const HandPlayOutcome& outcome, const std::string& expected) {
  std::map<std::string, std::string> actual;
  // Each outcome line is keyed by its first word; a line with no space is keyed whole.
  for (const std::string& line : outcome.Lines()) actual[line.substr(0, line.find(' '))] = line;
  std::vector<std::string> unmet;
  std::istringstream in(expected);
  std::string line;
  while (std::getline(in, line)) {
    // A trailing carriage return is dropped so expectation files with CRLF endings still compare
    // equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // A name the outcome lacks finds an empty line through operator[] and is reported against "".
    // Expecting "stage 1-2" when the replay ended on 1-1 yields: expected "stage 1-2", the replay
    // gives "stage 1-1".
    const std::string& have = actual[line.substr(0, line.find(' '))];
    if (have != line) unmet.push_back("expected \"" + line + "\", the replay gives \"" + have + "\"");
  }
  return unmet;
}

}  // namespace mission_test
