// A recorded run of the first stage, kept in the tree beside this file (replay_trace.txt): the
// stage as it was when the run was recorded, the keys of a walk along its route, and what each
// display showed of it. The stored keys must give the same positions and the same frames every
// time, and the stored ones: a change of behaviour shows as a changed trace in the commit that
// makes it.
//
// When a change of behaviour is meant, the traces are written again by the test itself:
//   REPLAY_TRACE_REWRITE=1 build/opt/tests/game/test_game_mission --gtest_filter='Replay.*'
// which keeps the stored stage and keys and records what the displays show now. With the file
// removed it records a new run: the data set's first stage as it is now, walked afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <vector>

#include "game/mission/enemies.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "platform/display/display_device_recording.h"
#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/mission/route_walker.h"
#include "tests/support/temp_dir.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace {

using mission_test::MissionHarness;
namespace key = platform::key;

constexpr char kTracePath[] = SOURCE_DIR "/tests/game/mission/replay_trace.txt";
constexpr char kRewriteVariable[] = "REPLAY_TRACE_REWRITE";
// Where the harness puts the record of the story's first stage.
constexpr char kStagePath[] = "bin/1-1";
constexpr uint32_t kSeed = 7;
constexpr int kSampleEvery = 20;

// The displays a run is shown on: the software display, and the display device (its recording
// double, drawing through its 2D surfaces).
enum class Display { kSoftware, kDevice };
constexpr Display kDisplays[] = {Display::kSoftware, Display::kDevice};
const char* DisplayName(Display d) { return d == Display::kSoftware ? "software" : "device"; }

// The data set's first stage, "bin/1-1", without the talks its story triggers start.
std::string FirstStage() {
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.path == "bin/1-1") return mission_test::WithoutStoryTriggers(dataset::StageRecord(s));
  }
  return {};
}

// The route from the start to a door of the stage (the one whose route climbs most). The
// guards are taken out: this run is about moving, climbing and scrolling the same way every
// time; the guards are met by the enemy replays.
std::vector<stage_route::Move> Route(const std::string& record) {
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  std::vector<stage_route::Move> best;
  int bestClimbs = -1;
  for (int door : stage_route::DoorCodes(map)) {
    const std::vector<stage_route::Move> plan = stage_route::PlanFromStart(map, stage_route::Target::Door(door));
    const int climbs = static_cast<int>(std::count_if(plan.begin(), plan.end(), [](const stage_route::Move& m) {
      return m.kind == stage_route::MoveKind::kClimbUp || m.kind == stage_route::MoveKind::kClimbDown;
    }));
    if (!plan.empty() && climbs > bestClimbs) {
      best = plan;
      bestClimbs = climbs;
    }
  }
  return best;
}

// A new replay: the data set's first stage walked along its route by the walker, the keys of
// every frame kept as a key log, with the stage as the file the run starts from.
platform::KeyLog WalkFirstStage() {
  platform::KeyLog log;
  const std::string record = FirstStage();
  log.files.push_back({kStagePath, true, record});
  log.seedKnown = true;
  log.seed = kSeed;
  MissionHarness h(kSeed);
  EXPECT_TRUE(h.LoadStage(record));
  ResetEnemies();
  std::vector<std::vector<int>> keys;
  h.LogKeys(&keys);
  mission_test::Walker walker(h);
  for (const stage_route::Move& m : Route(record)) {
    std::string why;
    EXPECT_TRUE(walker.Play(m, why)) << stage_route::Describe(m) << ": " << why;
  }
  h.LogKeys(nullptr);
  for (std::vector<int>& frame : keys) {
    std::sort(frame.begin(), frame.end());
    platform::KeyLogFrame f;
    f.keys = frame;
    if (!log.runs.empty() && log.runs.back().second == f) {
      ++log.runs.back().first;
    } else {
      log.runs.emplace_back(1, f);
    }
  }
  return log;
}

// What a display showed every kSampleEvery frames: the player's place, the scroll and a
// checksum of the frame shown.
struct Sample {
  int frame = 0;
  int x = 0, y = 0, scrollX = 0, scrollY = 0;
  uint32_t checksum = 0;
  bool operator==(const Sample&) const = default;
};

std::string Line(const Sample& s) {
  char line[96];
  std::snprintf(line, sizeof line, "at %d %d %d %d %d %08" PRIx32, s.frame, s.x, s.y, s.scrollX, s.scrollY, s.checksum);
  return line;
}

struct Trace {
  std::vector<Sample> samples;
  // What the run is said to cover.
  bool climbed = false;
  int highestWorldY = 0, lowestWorldY = 0;
  bool throughTheDoor = false;
};

// The stored replay: the key log of the run and the trace of each display.
struct StoredReplay {
  platform::KeyLog log;
  std::vector<Sample> traces[std::size(kDisplays)];
};

// The file: notes ('#'), the key log of the run (its file bin/1-1 the stage), then for each
// display a line "display <name>" and its samples, "at <frame> <x> <y> <scroll x> <scroll y>
// <checksum>". False with the line and what is wrong in *error.
bool ParseReplay(const std::string& text, StoredReplay* out, std::string* error) {
  std::istringstream in(text);
  std::string line, keyLogText;
  std::vector<Sample>* trace = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "display") {
      std::string name;
      words >> name;
      trace = nullptr;
      for (size_t d = 0; d < std::size(kDisplays); ++d) {
        if (name == DisplayName(kDisplays[d])) trace = &out->traces[d];
      }
      if (trace == nullptr) {
        *error = "line " + std::to_string(number) + ": no display " + name;
        return false;
      }
    } else if (word == "at") {
      Sample s;
      if (trace == nullptr || !(words >> s.frame >> s.x >> s.y >> s.scrollX >> s.scrollY >> std::hex >> s.checksum)) {
        *error = "line " + std::to_string(number) + ": unreadable sample";
        return false;
      }
      trace->push_back(s);
    } else if (word != "" && word[0] != '#') {
      keyLogText += line + "\n";
    }
  }
  if (!platform::ParseKeyLog(keyLogText, &out->log, error)) return false;
  if (!out->log.seedKnown || out->log.files.size() != 1 || out->log.files[0].path != kStagePath) {
    *error = std::string("the key log needs its seed and its one file, ") + kStagePath;
    return false;
  }
  return true;
}

std::string FormatReplay(const StoredReplay& replay) {
  std::string text =
      "# The replay test's stored run (tests/game/mission/replay_test.cpp): the key log of a walk\n"
      "# through the first stage (the stage's record as it was is the log's file bin/1-1), and what\n"
      "# each display showed every " + std::to_string(kSampleEvery) + " frames: \"at <frame> <x> <y> <scroll x> <scroll y>\n"
      "# <checksum of the frame>\". Written by the test with " + kRewriteVariable + "=1 set, only when\n"
      "# a change of behaviour is meant.\n";
  text += platform::FormatKeyLog(replay.log);
  for (size_t d = 0; d < std::size(kDisplays); ++d) {
    text += std::string("display ") + DisplayName(kDisplays[d]) + "\n";
    for (const Sample& s : replay.traces[d]) text += Line(s) + "\n";
  }
  return text;
}

// The display device the run draws through; none for the software display. Installed for
// the life of the object, which outlives the harness it is made before.
class DisplayFor {
 public:
  explicit DisplayFor(Display d) : used_(d == Display::kDevice) {
    if (used_) platform::SetDisplayDeviceOverride(&device_);
  }
  ~DisplayFor() { platform::SetDisplayDeviceOverride(nullptr); }
  DisplayFor(const DisplayFor&) = delete;
  DisplayFor& operator=(const DisplayFor&) = delete;

  // The checksum of the frame last shown: the device's frame is handed to the harness's
  // recording presenter, whose checksum the software display's frames have.
  uint32_t Checksum(MissionHarness& h) {
    if (used_) {
      std::vector<uint32_t> xrgb;
      int width = 0, height = 0;
      if (!device_.ReadShownFrame(&xrgb, &width, &height)) return 0;
      platform::FrameView frame;
      frame.pixels = reinterpret_cast<const uint8_t*>(xrgb.data());
      frame.width = width;
      frame.height = height;
      frame.pitch = width * 4;
      h.runtime().presenter().Present(frame);
    }
    return h.LastFrameChecksum();
  }

 private:
  platform::RecordingDisplayDevice device_;
  const bool used_;
};

Trace Record(const platform::KeyLog& log, Display display) {
  DisplayFor shown(display);
  MissionHarness h(log.seed);
  const std::string& record = log.files.at(0).bytes;  // the stage (kStagePath)
  EXPECT_EQ(record.size(), 3000u);
  EXPECT_TRUE(h.LoadStage(record));
  ResetEnemies();
  Trace t;
  t.highestWorldY = t.lowestWorldY = player.y - game.mission.scrollY;
  const std::vector<platform::KeyLogFrame> frames = log.Frames();
  for (size_t f = 0; f < frames.size(); ++f) {
    h.Frame(frames[f].keys);
    t.climbed = t.climbed || player.climbing != 0;
    t.highestWorldY = std::min(t.highestWorldY, player.y - game.mission.scrollY);
    t.lowestWorldY = std::max(t.lowestWorldY, player.y - game.mission.scrollY);
    t.throughTheDoor = t.throughTheDoor || player.action == player_action::kDoorExit;
    if (f % kSampleEvery == 0 || f + 1 == frames.size()) {
      t.samples.push_back(
          {static_cast<int>(f), player.x, player.y, game.mission.scrollX, game.mission.scrollY, shown.Checksum(h)});
    }
  }
  return t;
}

// Where two traces part: the first sample that differs, both ways, or the lengths.
std::string FirstDifference(const std::vector<Sample>& stored, const std::vector<Sample>& run) {
  for (size_t i = 0; i < std::min(stored.size(), run.size()); ++i) {
    if (!(stored[i] == run[i])) return "stored \"" + Line(stored[i]) + "\", run \"" + Line(run[i]) + "\"";
  }
  if (stored.size() != run.size()) {
    return std::to_string(stored.size()) + " samples stored, " + std::to_string(run.size()) + " in the run";
  }
  return "none";
}

bool Rewriting() {
  const char* value = std::getenv(kRewriteVariable);
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

TEST(Replay, TheStoredKeysGiveTheStoredRunOnEveryDisplay) {
  StoredReplay stored;
  const std::string text = testing_support::ReadFileBytes(kTracePath);
  std::string error;
  if (!text.empty()) {
    ASSERT_TRUE(ParseReplay(text, &stored, &error)) << kTracePath << ": " << error;
  } else if (Rewriting()) {
    stored.log = WalkFirstStage();
  }
  ASSERT_FALSE(stored.log.files.empty()) << "no stored replay in " << kTracePath;
  ASSERT_GT(stored.log.FrameCount(), 100);

  // The software display plays the run twice in one process: a difference between the two is
  // nondeterminism (or state left over from a run), a difference from the stored trace a change.
  const Trace first = Record(stored.log, Display::kSoftware);
  const Trace again = Record(stored.log, Display::kSoftware);
  EXPECT_EQ(FirstDifference(first.samples, again.samples), "none") << "the same keys played twice";
  const Trace device = Record(stored.log, Display::kDevice);
  const Trace* runs[] = {&first, &device};
  static_assert(std::size(runs) == std::size(kDisplays));

  // A run that covers less than it is said to fails here, whether stored or recorded anew.
  EXPECT_TRUE(first.climbed) << "a ladder was climbed";
  EXPECT_GE(first.lowestWorldY - first.highestWorldY, 160) << "from one floor to another";
  EXPECT_TRUE(first.throughTheDoor) << "the door was reached and opened";
  // The player moves the same way on every display.
  for (size_t i = 0; i < std::min(first.samples.size(), device.samples.size()); ++i) {
    const Sample& s = first.samples[i];
    const Sample& d = device.samples[i];
    EXPECT_TRUE(s.x == d.x && s.y == d.y && s.scrollX == d.scrollX && s.scrollY == d.scrollY)
        << "software \"" << Line(s) << "\", device \"" << Line(d) << "\"";
  }

  if (Rewriting()) {
    ASSERT_FALSE(HasFailure()) << "nothing written to " << kTracePath;
    for (size_t d = 0; d < std::size(kDisplays); ++d) stored.traces[d] = runs[d]->samples;
    testing_support::WriteFileBytes(kTracePath, FormatReplay(stored));
    std::printf("wrote %s\n", kTracePath);
    return;
  }
  for (size_t d = 0; d < std::size(kDisplays); ++d) {
    EXPECT_EQ(FirstDifference(stored.traces[d], runs[d]->samples), "none")
        << "on the " << DisplayName(kDisplays[d]) << " display the run differs from the stored one in " << kTracePath
        << " (if the change is meant, write it again: " << kRewriteVariable << "=1, see replay_test.cpp)";
  }
}

// The same stage with a round fired, the radar taken out and put away again, and a second
// round: both runs must match, frame for frame.
std::vector<int> ArmedKeys(int f) {
  if (f >= 20 && f < 26) return {key::kZ};
  if (f >= 40 && f < 43) return {key::kQ};
  if (f >= 70 && f < 74) return {key::kZ, key::kUp};
  if (f >= 100 && f < 102) return {key::kQ};
  if (f >= 120 && f < 180) return {key::kRight};
  return {};
}

struct ArmedTrace {
  std::vector<uint32_t> checksums;
  int roundsLeft = 0;
  int gadgetAfterFirstToggle = -1;
  int shotsSeen = 0;
};

ArmedTrace RecordArmed() {
  MissionHarness h(11);
  EXPECT_TRUE(h.LoadStage(FirstStage()));
  player.weapons[2] = 5;
  player.selectedWeapon = 2;
  player.gadgets[2] = 1;
  player.storedGadget = 2;
  ArmedTrace t;
  for (int f = 0; f < 200; ++f) {
    h.Frame(ArmedKeys(f));
    if (f == 50) t.gadgetAfterFirstToggle = player.selectedGadget;
    for (const Shot& s : shots) t.shotsSeen += s.active != 0 && s.kind == 2 ? 1 : 0;
    if (f % 10 == 0) t.checksums.push_back(h.LastFrameChecksum());
  }
  t.roundsLeft = player.weapons[2];
  return t;
}

TEST(Replay, ShootingAndAGadgetReplayTheSame) {
  const ArmedTrace a = RecordArmed();
  const ArmedTrace b = RecordArmed();
  EXPECT_EQ(a.checksums, b.checksums);
  EXPECT_EQ(a.roundsLeft, 3) << "two rounds fired";
  EXPECT_GT(a.shotsSeen, 0);
  EXPECT_EQ(a.gadgetAfterFirstToggle, 2) << "the radar taken out";
  EXPECT_EQ(b.roundsLeft, a.roundsLeft);
}

}  // namespace
