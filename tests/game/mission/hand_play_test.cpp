// The key log under the hand plays: the recorder holds one reading of the keys and pads for a
// whole frame and writes the frames as runs a replay reads back; frames start at the game's
// message pump and not at the runtime's waits; a frame's share of sound adds up to the rate.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "platform/input/input_script.h"
#include "runtime/api.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/temp_dir.h"

namespace {

namespace key = platform::key;
using platform::KeyLog;
using platform::KeyLogFrame;
using platform::KeyLogRecorder;
using platform::ScriptedInput;

bool Held(platform::InputBackend& backend, int code) {
  uint8_t keys[platform::kKeyCount] = {};
  backend.ReadKeyboard(keys);
  return (keys[code] & platform::kPressed) != 0;
}

TEST(KeyLogRecorder, HoldsTheFramesReadingUntilTheNextFrame) {
  testing_support::ScopedTempDir dir;
  ScriptedInput inner;
  KeyLogRecorder recorder(&inner, std::fopen(dir.File("log").c_str(), "w"));
  inner.SetKey(key::kRight, true);
  recorder.BeginFrame();
  EXPECT_TRUE(recorder.KeyboardChanged());
  EXPECT_TRUE(Held(recorder, key::kRight));
  EXPECT_FALSE(recorder.KeyboardChanged());

  // A key that comes down while the frame runs waits for the next one.
  inner.SetKey(key::kZ, true);
  EXPECT_FALSE(recorder.KeyboardChanged());
  EXPECT_FALSE(Held(recorder, key::kZ));
  recorder.BeginFrame();
  EXPECT_TRUE(recorder.KeyboardChanged());
  EXPECT_TRUE(Held(recorder, key::kZ));

  // The same for a pad: it rests from its opening until a frame reads it.
  const int device = inner.AddPad();
  ASSERT_TRUE(recorder.OpenDeviceLayer());
  ASSERT_TRUE(recorder.OpenPad(device, 0, nullptr));
  inner.SetPadAxes(device, -1000, 0);
  platform::PadState state{};
  ASSERT_TRUE(recorder.ReadPad(0, &state));
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.pov[0], platform::kPovCentred);
  recorder.BeginFrame();
  EXPECT_TRUE(recorder.PadChanged(0));
  ASSERT_TRUE(recorder.ReadPad(0, &state));
  EXPECT_EQ(state.x, -1000);
  EXPECT_FALSE(recorder.PadChanged(0));
  EXPECT_FALSE(recorder.ReadPad(1, &state)) << "a slot never opened";
}

// Frames fed through the recorder: the keys (ascending, as a log lists them) and the pad of each.
struct FedFrame {
  std::vector<int> keys;
  int padX;
};

TEST(KeyLogRecorder, WritesWhatAReplayReadsBack) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFileBytes(dir.File("pre.dat"), std::string("\x01\x00\xff", 3));
  const std::vector<FedFrame> fed = {
      {{}, 0}, {{}, 0}, {{key::kRight}, 0}, {{key::kZ, key::kRight}, 0}, {{key::kZ, key::kRight}, 0},
      {{key::kZ}, 1000}, {{key::kZ}, 1000}, {{}, 0}, {{key::kUp}, 0},
  };
  ScriptedInput inner;
  const int device = inner.AddPad();
  KeyLogRecorder recorder(&inner, std::fopen(dir.File("log").c_str(), "w"));
  recorder.WriteHeader({"pre.dat", "data/save1.dat"});
  recorder.NoteSeed(4357);
  recorder.OpenDeviceLayer();
  recorder.OpenPad(device, 0, nullptr);
  for (const FedFrame& f : fed) {
    inner.ReleaseAllKeys();
    for (int k : f.keys) inner.SetKey(k, true);
    inner.SetPadAxes(device, f.padX, 0);
    recorder.BeginFrame();
  }

  // Each run is on disk once the next one starts: a killed game has lost only the last.
  KeyLog killed;
  std::string error;
  ASSERT_TRUE(platform::ParseKeyLog(testing_support::ReadFileBytes(dir.File("log")), &killed, &error)) << error;
  EXPECT_EQ(killed.FrameCount(), static_cast<int>(fed.size()) - 1);

  recorder.Close();
  KeyLog log;
  ASSERT_TRUE(platform::ParseKeyLog(testing_support::ReadFileBytes(dir.File("log")), &log, &error)) << error;
  EXPECT_TRUE(log.seedKnown);
  EXPECT_EQ(log.seed, 4357u);
  EXPECT_EQ(log.pads, 1);
  ASSERT_EQ(log.files.size(), 2u);
  EXPECT_EQ(log.files[0].path, "pre.dat");
  EXPECT_TRUE(log.files[0].present);
  EXPECT_EQ(log.files[0].bytes, std::string("\x01\x00\xff", 3));
  EXPECT_EQ(log.files[1].path, "data/save1.dat");
  EXPECT_FALSE(log.files[1].present);
  EXPECT_EQ(log.runs.size(), 6u) << "equal frames in a row make one run";

  const std::vector<KeyLogFrame> frames = log.Frames();
  ASSERT_EQ(frames.size(), fed.size());
  for (size_t i = 0; i < fed.size(); ++i) {
    EXPECT_EQ(frames[i].keys, fed[i].keys) << "frame " << i;
    ASSERT_EQ(frames[i].pads.size(), 1u) << "frame " << i;
    EXPECT_EQ(frames[i].pads[0].first, 0);
    EXPECT_EQ(frames[i].pads[0].second.x, fed[i].padX) << "frame " << i;
  }
  // The text is the log's own: formatted again, it reads back the same.
  KeyLog again;
  ASSERT_TRUE(platform::ParseKeyLog(platform::FormatKeyLog(log), &again, &error)) << error;
  EXPECT_EQ(again.Frames(), frames);
}

TEST(KeyLog, RefusesWhatIsNoLog) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 0: empty"},
      {"keys 1\n", "line 1: not a key log"},
      {"key log 1\nframes 0\n", "line 2: a run needs a frame count"},
      {"key log 1\nframes 3 keys 1c zz\n", "line 2: unreadable keys or pad"},
      {"key log 1\nframes 3 keys 100\n", "line 2: unreadable keys or pad"},
      {"key log 1\nframes 3 pad 9 0 0 0 0 0 0 0 0 ffffffff ffffffff ffffffff ffffffff 0\n", "line 2: unreadable keys or pad"},
      {"key log 1\nfile pre.dat 3 0102\n", "line 2: the file's bytes do not match its size"},
      {"key log 1\n# a note\nseed\n", "line 3: no seed"},
      {"key log 1\nopened pad 8\n", "line 2: no pad slot"},
      {"key log 1\nframes 2\nmouse 1\n", "line 3: unknown line"},
  };
  for (const Case& c : cases) {
    KeyLog log;
    std::string error;
    EXPECT_FALSE(platform::ParseKeyLog(c.text, &log, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(KeyLog, FramesStartAtTheGamesPumpAndNotInAWait) {
  testing_support::HeadlessRuntime rt;
  int frames = 0;
  platform::SetKeyLogFrameHook([&frames] { ++frames; });
  ProcessMessage();
  WaitTime(20);
  ProcessMessage();
  platform::SetKeyLogFrameHook(nullptr);
  EXPECT_EQ(frames, 2);
}

TEST(KeyLog, AFramesShareOfSoundAddsUpToTheRate) {
  for (const uint32_t rate : {22050u, 44100u, 48000u, 11025u}) {
    uint32_t remainder = 0;
    int second = 0, least = 1 << 30, most = 0;
    for (int f = 0; f < platform::kKeyLogFramesPerSecond; ++f) {
      const int n = platform::KeyLogSoundFrames(rate, &remainder);
      second += n;
      least = std::min(least, n);
      most = std::max(most, n);
    }
    EXPECT_EQ(second, static_cast<int>(rate)) << rate;
    EXPECT_LE(most - least, 1) << rate;
  }
}

}  // namespace
