/*
 * Tests the game's start-up and frame loop against the fixture's fake runtime. Start builds the
 * window and the user files. Frame runs one pass of the loop and returns false once the loop
 * should end. Shows counts presented frames, so a test compares it before and after a frame.
 * CountingClock stands in for the global clock to count the game thread's reads and sleeps. The
 * clock tests at the end use the plain shell fixture and step the counter directly, without
 * starting a game.
 */
#include "game/shell/game_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system/clock.h"
#include "game/data/upward_calls.h"
#include "platform/system/thread.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

TEST_F(GameRunTest, StartConfiguresTheRuntimeAndMakesTheUserFiles) {
  WriteBootData();
  // The three globals are nulled first, so the checks below prove that Start set them and not an
  // earlier test.
  g_startEventScript = nullptr;
  g_startStoryScene = nullptr;
  g_stageEnemyKinds = nullptr;
  Start();
  EXPECT_NE(g_startEventScript, nullptr) << "the calls up the game's floors are lent at start";
  EXPECT_NE(g_startStoryScene, nullptr);
  EXPECT_NE(g_stageEnemyKinds, nullptr);
  platform::FakeWindow* window = rt_.windows().window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->title, reinterpret_cast<const char*>(u8"サイレントデッキ CODE:K  ver2.0.6"));
  EXPECT_FALSE(window->fullScreen);
  EXPECT_FALSE(rt_.windows().cursorVisible);
  EXPECT_FALSE(testing_support::FileExists(File("Log.txt"))) << "the game writes no log";
  // The settings file Start leaves is 50 bytes long, the same length WindowSettingsTest writes by
  // hand.
  EXPECT_EQ(testing_support::ReadFileBytes(File("pre.dat")).size(), 50u);
  EXPECT_TRUE(std::filesystem::is_directory(File("data")));
  EXPECT_TRUE(std::filesystem::is_directory(File("stage")));
  EXPECT_EQ(game.shell.gameState, STATE_BOOT);
  EXPECT_EQ(game.shell.timeFileMarks[0], 2);
  EXPECT_EQ(game.shell.timeFileMarks[2], 6);
  EXPECT_EQ(game.files.autoSave, 1);
  EXPECT_EQ(game.files.keyAssign[8], 8);
  EXPECT_EQ(game.shell.missionRules[0], 2) << "the run is reset";
  EXPECT_EQ(player.standOn, kNoObject) << "the stage is reset";
}

// The two bytes written at offsets 40 and 41 of the settings file, and the window they should
// give; clientWidth is checked only when fullScreen is false.
struct WindowCase {
  int fullScreenByte, scaleByte;
  bool fullScreen;
  int clientWidth;
};

// Each case starts a fresh runtime: the window settings outlive a run of the runtime.
class WindowSettingsTest : public GameRunTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowSettingsTest, SettingsChooseScreenModeAndWindowScale) {
  const WindowCase& c = GetParam();
  // Buttons 1 to 8 keep their own numbers so the key bytes stay valid and only the two window
  // bytes vary.
  std::string prefs(50, '\0');
  for (int i = 1; i <= 8; ++i) prefs[static_cast<size_t>(i)] = static_cast<char>(i);
  prefs[40] = static_cast<char>(c.fullScreenByte);
  prefs[41] = static_cast<char>(c.scaleByte);
  testing_support::WriteFileBytes(File("pre.dat"), prefs);
  Start();
  platform::FakeWindow* window = rt_.windows().window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->fullScreen, c.fullScreen);
  if (!c.fullScreen) {
    EXPECT_EQ(window->client.Width(), c.clientWidth);
  }
}

// Scale bytes 0 and 3 both expect an 800-wide client area, 1 expects 640 and 2 expects 400;
// full-screen byte 1 expects full screen, where the width is not checked.
INSTANTIATE_TEST_SUITE_P(Settings, WindowSettingsTest,
                         ::testing::Values(WindowCase{0, 0, false, 800}, WindowCase{0, 1, false, 640},
                                           WindowCase{0, 2, false, 400}, WindowCase{0, 3, false, 800},
                                           WindowCase{1, 0, true, 800}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           const WindowCase& c = info.param;
                           // Builds a readable, unique test name: WindowCase{0, 2, false, 400}
                           // becomes FullScreenByte0_ScaleByte2_Window400Wide.
                           return "FullScreenByte" + std::to_string(c.fullScreenByte) + "_ScaleByte" +
                                  std::to_string(c.scaleByte) +
                                  (c.fullScreen ? std::string("_FullScreen")
                                                : "_Window" + std::to_string(c.clientWidth) + "Wide");
                         });

TEST_F(GameRunTest, EscapeEndsTheLoopBeforeAnyWorkOfTheFrame) {
  WriteBootData();
  Start();
  const int shows = Shows();
  // Escape makes Frame return false while the state, the sound slot checked below and the show
  // count stay as they were, so the key is read before any handler, loading or present.
  EXPECT_FALSE(Frame({key::kEscape}));
  EXPECT_EQ(game.shell.gameState, STATE_BOOT) << "no handler ran";
  EXPECT_EQ(game.shell.sounds[17], 0);
  EXPECT_EQ(Shows(), shows);
}

TEST_F(GameRunTest, QuitRequestAndTheWindowsEndEndTheLoop) {
  WriteBootData();
  Start();
  // A quit request ends the loop without running the boot handler. Clearing it lets frames go on
  // again, and a queued window quit then ends every later frame as well.
  game.shell.quitRequested = 1;
  EXPECT_FALSE(Frame());
  EXPECT_EQ(game.shell.gameState, STATE_BOOT);

  game.shell.quitRequested = 0;
  EXPECT_TRUE(Frame());
  rt_.windows().Queue(platform::WindowEventType::kQuit);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame()) << "a window once gone stays gone";
}

TEST_F(GameRunTest, WithoutTheVersionMarkerTheFirstFrameIsTheVersionError) {
  WriteBootData();
  // Without this file Start goes straight to the version error. A frame there loads no sounds or
  // graph, yet the frame is still presented and Escape still ends the loop.
  std::filesystem::remove(File("patch/patch206.bmp"));
  Start();
  EXPECT_EQ(game.shell.gameState, STATE_VERSION_ERROR);
  const int shows = Shows();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(game.shell.gameState, STATE_VERSION_ERROR);
  for (int handle : game.shell.sounds) EXPECT_EQ(handle, 0) << "no boot loading";
  EXPECT_EQ(game.shell.graphs[2], 0);
  EXPECT_EQ(Shows(), shows + 1) << "the frame is still cleared and shown";
  EXPECT_FALSE(Frame({key::kEscape}));
}

// Stands in for the fixture's clock while it lives, counting the game thread's reads and
// sleeps; its sleeps wake lateMs later than asked, as a loaded system's may.
class CountingClock final : public platform::Clock {
 public:
  // Installs itself as the global clock and puts the inner clock back when destroyed, so each
  // instance must live inside one scope. The thread that builds it counts as the game thread.
  explicit CountingClock(platform::Clock& inner, uint32_t lateMs = 0) : inner_(inner), lateMs_(lateMs) {
    platform::SetClock(this);
  }
  ~CountingClock() override { platform::SetClock(&inner_); }
  uint32_t Milliseconds() override {
    Count();
    return inner_.Milliseconds();
  }
  uint64_t Microseconds() override {
    Count();
    return inner_.Microseconds();
  }
  // Sleeps from other threads pass straight through, with no lateness added. A game-thread sleep
  // is recorded at the length asked but lasts lateMs_ longer: with lateMs_ set to kFrameSpinMs, a
  // 10 ms sleep records 10 and sleeps 10 + kFrameSpinMs.
  void Sleep(uint32_t ms) override {
    if (platform::CurrentThreadId() != thread_) return inner_.Sleep(ms);
    sleptMs += ms;
    inner_.Sleep(ms + lateMs_);
  }

  // Public running totals; the test reads them before and after each Frame and compares the two.
  long reads = 0;
  long sleptMs = 0;

 private:
  void Count() {
    if (platform::CurrentThreadId() == thread_) ++reads;
  }

  platform::Clock& inner_;
  const uint32_t lateMs_;
  const uint32_t thread_ = platform::CurrentThreadId();
};

// Spinning through the whole wait read the fixture's clock (50 us a read) over 300 times a
// frame; the last millisecond's spin takes 20 reads.
constexpr long kMostClockReadsPerFrame = 40;

TEST_F(GameRunTest, FramesLastAtLeastTheirTimeSleepingMostOfItAndSlowFramesAreNotShown) {
  WriteBootData();
  Start();
  // A sleep that wakes a millisecond late ends in the spin, not a millisecond past the frame.
  const struct {
    const char* name;
    uint32_t lateMs;
  } clocks[] = {{"sleeps as asked", 0}, {"wakes a millisecond late", kFrameSpinMs}};
  constexpr unsigned kFrames = 5;
  for (const auto& c : clocks) {
    SCOPED_TRACE(c.name);
    // Built inside the loop, so each pass starts from zeroed counts and the fixture's clock is
    // back in place when the pass ends.
    CountingClock clock(rt_.clock(), c.lateMs);
    const unsigned first = static_cast<unsigned>(GetTimeMs());
    unsigned frameEnd = first;
    for (unsigned i = 0; i < kFrames; ++i) {
      const int shows = Shows();
      const long reads = clock.reads, slept = clock.sleptMs;
      ASSERT_TRUE(Frame());
      const unsigned end = static_cast<unsigned>(GetTimeMs());
      // Unsigned subtraction keeps the difference right even if the millisecond count wraps
      // between two reads.
      EXPECT_GE(end - frameEnd, kFrameMs) << "frame " << i;
      frameEnd = end;
      EXPECT_EQ(Shows(), shows + 1) << "frame " << i;
      // At most two spin periods plus one millisecond of each frame may go without sleeping; the
      // rest must be spent asleep, not spinning on the clock.
      EXPECT_GE(clock.sleptMs - slept, long{kFrameMs - 2 * kFrameSpinMs - 1}) << "frame " << i;
      EXPECT_LE(clock.reads - reads, kMostClockReadsPerFrame) << "frame " << i;
    }
    // A frame's millisecond count starts at a whole millisecond, so one frame may read 18;
    // together they keep the frame time.
    EXPECT_LT(frameEnd - first, kFrames * (kFrameMs + 1)) << "frames of 18 ms";
  }

  // The key configuration's entry waits half a second inside its first frame.
  game.shell.gameState = STATE_KEY_CONFIG;
  // Clearing screenEntered makes the next frame run the key configuration's entry. Its half-second
  // wait overruns the frame, so that frame is not presented, while the frame after is shown and
  // still lasts kFrameMs.
  game.shell.screenEntered = 0;
  int shows = Shows();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(game.shell.screenEntered, 1);
  EXPECT_EQ(Shows(), shows) << "a frame of 20 ms or more is not presented";
  shows = Shows();
  const unsigned frameEnd = static_cast<unsigned>(GetTimeMs());
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Shows(), shows + 1);
  EXPECT_GE(static_cast<unsigned>(GetTimeMs()) - frameEnd, kFrameMs);
}

TEST_F(GameRunTest, StatesWithoutHandlersRunNothingButTheFrameGoesOn) {
  WriteBootData();
  Start();
  // The list holds states with no handler, among them a negative value and large ones. Each still
  // gets one presented frame and keeps its state unchanged.
  for (int state : {1, 2, 21, 49, 50, 90, 99 + 1, 1000, -5}) {
    game.shell.gameState = state;
    const int shows = Shows();
    EXPECT_TRUE(Frame()) << state;
    EXPECT_EQ(game.shell.gameState, state);
    EXPECT_EQ(Shows(), shows + 1) << state;
  }
}

TEST_F(GameRunTest, EntryFunctionRunsToEscapeAndFailsWithoutARuntime) {
  WriteBootData();
  rt_.input().SetKey(key::kEscape, true);
  // With Escape held, the whole program returns 0 after its first frame and shuts the runtime
  // down. After the globals are reset, a window that cannot be made gives -1.
  EXPECT_EQ(GameMain(0, nullptr), 0);
  EXPECT_EQ(rt_.windows().window(), nullptr) << "the runtime was shut down";

  shell_test::ResetGameGlobals();
  rt_.windows().failCreate = true;
  EXPECT_EQ(GameMain(0, nullptr), -1);
}

class VrClockTest : public shell_test::ShellTest {
 protected:
  // The clock steps only in VR mode, so each test starts in it.
  VrClockTest() { game.shell.gameMode = kModeVr; }
};

// The expected values equal clockFrames × 100 / 60 rounded down, using the count from before the
// step. For example, the second step shows 1 × 100 / 60 = 1, and the 60th shows 59 × 100 / 60 = 98
// as the frames wrap to 0 and a second is added.
TEST_F(VrClockTest, HundredthsShowTheFrameBeforeTheStep) {
  std::string shown;
  for (int frame = 0; frame < 8; ++frame) {
    StepVrClock();
    shown += std::to_string(game.shell.clockHundredths) + " ";
  }
  EXPECT_EQ(shown, "0 1 3 5 6 8 10 11 ");
  for (int frame = 8; frame < 60; ++frame) StepVrClock();
  EXPECT_EQ(game.shell.clockHundredths, 98);
  EXPECT_EQ(game.shell.clockFrames, 0);
  EXPECT_EQ(game.shell.clockSeconds, 1);
}

TEST_F(VrClockTest, SecondsMinutesAndHoursCarry) {
  // Starting at 7:59:59 on frame 59, one step carries through every field to 8:00:00 on frame 0.
  game.shell.clockFrames = 59;
  game.shell.clockSeconds = 59;
  game.shell.clockMinutes = 59;
  game.shell.clockHours = 7;
  StepVrClock();
  EXPECT_EQ(game.shell.clockFrames, 0);
  EXPECT_EQ(game.shell.clockSeconds, 0);
  EXPECT_EQ(game.shell.clockMinutes, 0);
  EXPECT_EQ(game.shell.clockHours, 8);
}

TEST_F(VrClockTest, StandsStillOutsideVrPausedOrOnceThePlayerIsDone) {
  struct Case {
    const char* name;
    uint8_t mode, paused;
    int action;
    bool steps;
  };
  // Player action 29 still steps, but 30 and 51 stop the clock. Every case sets the mode, pause
  // and action fields itself and resets clockFrames to 10, so no case depends on the one before it
  // and each checks a single step.
  const Case cases[] = {{"running", kModeVr, 0, 29, true},
                        {"story mode", kModeStory, 0, 0, false},
                        {"paused", kModeVr, 1, 0, false},
                        {"cleared", kModeVr, 0, 30, false},
                        {"down", kModeVr, 0, 51, false}};
  for (const Case& c : cases) {
    game.shell.gameMode = c.mode;
    game.mission.paused = c.paused;
    player.action = c.action;
    game.shell.clockFrames = 10;
    StepVrClock();
    EXPECT_EQ(game.shell.clockFrames, c.steps ? 11 : 10) << c.name;
  }
}

}  // namespace
