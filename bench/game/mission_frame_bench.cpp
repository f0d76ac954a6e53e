// The game's own frame loop on the built data set (skipped without it).
//
// Headless (BM_MissionFrame): the game thread's processor time from a frame's start to its
// flip, on a runtime without a window (the test doubles), on the first character's stages:
// standing idle, walking to and fro, and with the shot and effect pools kept full. The
// stage's first frames (which decode its pictures) are run before the timing starts. "fps"
// is frames per second of that time, that is per core; the time column is the same per
// frame. BM_FirstCharacterStages runs every first-character stage idle and reports the
// slowest.
//
// In a window (BM_FirstStageInWindow): a virtual X server's (DISPLAY set; skipped without
// one), standing at the first stage's start while the stage runs, on the software display
// and through the OpenGL device, after a warm-up of the same first frames.
//
// "shown_fps" counts the frames the game presented per second of real time: the loop keeps
// 17 ms frames (58.8 a second when every frame is shown) and leaves out the present of a
// frame that took 20 ms or more. "work_ms" is the game thread's processor time per shown
// frame up to the end of its present (the loop's wait for the frame's end left out), and
// "cpu_ms" the whole process's over the same span (the GL's own threads included);
// "vs_software" (whole process) and "work_vs_software" (game thread) the GL device's figures
// over the software display's, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "bench/display_cost.h"
#include "game/mission/effects.h"
#include "game/mission/player.h"
#include "game/mission/shots.h"
#include "game/shell/briefing_tables.h"
#include "game/shell/game_data.h"
#include "game/shell/game_main.h"
#include "platform/input.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/core/startup.h"
#include "runtime/core/window.h"
#include "runtime/display/display_state.h"
#include "runtime/display/screen_flip.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/temp_dir.h"

namespace {

using bench_support::CpuSeconds;

// Frames run after a stage starts and before any timing: the first play frame decodes the
// stage's pictures, and the next ones settle the stage's opening (the player lands, the
// enemies take their first steps).
constexpr int kWarmUpFrames = 30;

// Copies the data set's archives into dir; false when it was not built.
bool CopyDataSet(const std::string& dir) {
  bool archives = false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(DATASET_RUN_DIR, error)) {
    if (entry.path().extension() != ".akn") continue;
    std::filesystem::copy_file(entry.path(), dir + "/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing, error);
    archives = true;
  }
  return archives;
}

// Runs boot (the common graphs and sounds) when it has not run yet, then starts the first
// character's story stage; false when it did not start.
bool EnterStage(int area, int subStage) {
  for (int i = 0; i < 10 && game.gameState == STATE_BOOT; ++i) RunFrame();
  game.gameMode = kModeStory;
  game.character = 0;
  game.area = static_cast<uint8_t>(area);
  game.subStage = static_cast<uint8_t>(subStage);
  game.gameState = STATE_STAGE_LOAD;
  game.screenEntered = 0;
  for (int i = 0; i < 30 && game.gameState == STATE_STAGE_LOAD; ++i) RunFrame();
  return game.gameState == STATE_STAGE_PLAY;
}

// The system clock, which also notes the processor time a frame took up to its present: the
// game thread's first reading of the clock after the flip count moved ends the frame's work.
class FrameClock final : public platform::Clock {
 public:
  uint32_t Milliseconds() override {
    Mark();
    return system_.Milliseconds();
  }
  uint64_t Microseconds() override {
    Mark();
    return system_.Microseconds();
  }
  void Sleep(uint32_t ms) override { system_.Sleep(ms); }

  void BeginFrame() {
    flips_ = rt::GetScreenFlipCount();
    threadStart_ = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    processStart_ = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    open_ = true;
  }

  int shown = 0;
  double work = 0.0;
  double process = 0.0;

 private:
  void Mark() {
    if (!open_ || platform::CurrentThreadId() != thread_ || rt::GetScreenFlipCount() == flips_) return;
    open_ = false;
    ++shown;
    work += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart_;
    process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart_;
  }

  platform::SystemClock system_;
  uint32_t thread_ = platform::CurrentThreadId();
  uint64_t flips_ = 0;
  double threadStart_ = 0.0;
  double processStart_ = 0.0;
  bool open_ = false;
};

// Virtual time for the headless frames. Outside the timed frames it moves on by a fixed
// step at every reading (as the tests' clock does, so that code spinning on it ends). In a
// timed frame it moves by a microsecond a reading, so the frame is always shown, and on by
// a whole frame once the frame has flipped, so the frame loop's wait for the frame's end
// returns at once. The game thread's processor time from the frame's start to its first
// reading of the clock after the flip is the frame's work.
class HeadlessFrameClock final : public platform::Clock {
 public:
  uint32_t Milliseconds() override { return static_cast<uint32_t>(Microseconds() / 1000); }
  uint64_t Microseconds() override {
    if (open_ && platform::CurrentThreadId() == thread_ && rt::GetScreenFlipCount() != flips_) {
      open_ = false;
      ++shown;
      lastWork = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart_;
      work += lastWork;
      now_ += kFrameUs;
    }
    now_ += open_ ? 1 : kStepUs;
    return now_;
  }
  void Sleep(uint32_t ms) override { now_ += uint64_t{ms} * 1000; }

  void BeginFrame() {
    flips_ = rt::GetScreenFlipCount();
    lastWork = 0.0;
    open_ = true;
    threadStart_ = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  }

  int shown = 0;
  double work = 0.0;
  double lastWork = 0.0;

 private:
  static constexpr uint64_t kFrameUs = 17000;
  static constexpr uint64_t kStepUs = 50;
  std::atomic<uint64_t> now_ = 5000000;
  uint32_t thread_ = platform::CurrentThreadId();
  uint64_t flips_ = 0;
  double threadStart_ = 0.0;
  std::atomic<bool> open_ = false;
};

enum class Play { kIdle, kWalking, kPoolsFull };

// Keeps every free shot and effect slot taken, round the player on the screen, with kinds
// in turn: the player's rounds (the laser and blaze drawn turned, standing still at spread
// angles), cartridge cases, noise and sleep marks, notes, smoke, spinners, gas clouds and
// labels; flashes, sparks, explosions, specks, shock waves, gas puffs, trails and fire.
void FillPools() {
  static constexpr int kShotKinds[] = {0, 2, 8, 10, 12, 21, 23, 27, 28, 29, 30, 32, 36, 37};
  static constexpr int kEffectKinds[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15};
  const int cx = player.x + game.scrollX, cy = player.y + game.scrollY;
  for (int i = 0; i < kShotSlots; ++i) {
    if (shots[i].active != 0) continue;
    const int kind = kShotKinds[i % std::size(kShotKinds)];
    SpawnShot(kind, cx - 300 + (i * 53) % 600, cy - 200 + (i * 37) % 300, i & 1, 0.0f, 0.0f, 0);
    if (shots[i].active != 0) shots[i].angle = i * 0.37;
  }
  for (int i = 0; i < kEffectSlots; ++i) {
    if (effects[i].active != 0) continue;
    SpawnEffect(kEffectKinds[i % std::size(kEffectKinds)], i & 1, cx - 320 + (i * 71) % 640,
                cy - 220 + (i * 43) % 320, 0, 0);
  }
}

// One frame of the play, with the keys it holds.
void PlayFrame(testing_support::HeadlessRuntime& rt, Play play, int64_t frame) {
  rt.input().ReleaseAllKeys();
  if (play == Play::kWalking) {
    rt.input().SetKey((frame / 120) % 2 == 0 ? platform::key::kRight : platform::key::kLeft, true);
  }
  if (play == Play::kPoolsFull) FillPools();
  RunFrame();
}

// Starts the game headless on the stage and runs its first frames; false (the bench
// skipped) when the data set is missing or the stage did not start.
bool StartHeadless(benchmark::State& state, testing_support::HeadlessRuntime& rt, int area, int subStage) {
  if (!CopyDataSet(rt.dir().path())) {
    state.SkipWithError("no data set (build the dataset target)");
    return false;
  }
  // The frames are not kept: the runtime's own present is what is measured.
  rt.presenter().historyLimit = 0;
  if (StartGame() != 0) {
    state.SkipWithError("the game did not start");
    return false;
  }
  if (!EnterStage(area, subStage)) {
    EndGame();
    state.SkipWithError("the stage did not start");
    return false;
  }
  return true;
}

void BM_MissionFrame(benchmark::State& state) {
  const int area = static_cast<int>(state.range(0)), subStage = static_cast<int>(state.range(1));
  const Play play = static_cast<Play>(state.range(2));
  testing_support::HeadlessRuntime rt;
  HeadlessFrameClock clock;
  platform::SetClock(&clock);
  if (StartHeadless(state, rt, area, subStage)) {
    int64_t frame = 0;
    for (; frame < kWarmUpFrames; ++frame) PlayFrame(rt, play, frame);
    clock.shown = 0;
    clock.work = 0.0;
    for (auto _ : state) {
      clock.BeginFrame();
      PlayFrame(rt, play, frame++);
      state.SetIterationTime(clock.lastWork);
    }
    EndGame();
    state.counters["fps"] = clock.work > 0.0 ? clock.shown / clock.work : 0.0;
    state.counters["shown"] = static_cast<double>(clock.shown);
  }
  platform::SetClock(&rt.clock());
}
BENCHMARK(BM_MissionFrame)
    ->ArgNames({"area", "sub", "play"})
    ->Args({0, 0, static_cast<int>(Play::kIdle)})
    ->Args({0, 0, static_cast<int>(Play::kWalking)})
    ->Args({0, 0, static_cast<int>(Play::kPoolsFull)})
    ->Args({0, 2, static_cast<int>(Play::kIdle)})
    ->Args({0, 2, static_cast<int>(Play::kWalking)})
    ->Args({0, 2, static_cast<int>(Play::kPoolsFull)})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Every first-character stage idle, a few timed frames each after the first ones: the
// slowest stage's frames per second ("min_fps", stage "min_area"-"min_sub" counted from 1)
// and the median of the stages' ("median_fps").
void BM_FirstCharacterStages(benchmark::State& state) {
  constexpr int kTimedFrames = 60;
  for (auto _ : state) {
    std::vector<double> rates;
    double least = 0.0;
    int leastArea = 0, leastSub = 0;
    for (int area = 0; area < kMapAreas; ++area) {
      for (int sub = 0; sub < kStagesPerArea[area]; ++sub) {
        testing_support::HeadlessRuntime rt;
        HeadlessFrameClock clock;
        platform::SetClock(&clock);
        if (!StartHeadless(state, rt, area, sub)) {
          platform::SetClock(&rt.clock());
          return;
        }
        for (int frame = 0; frame < kWarmUpFrames; ++frame) PlayFrame(rt, Play::kIdle, frame);
        clock.shown = 0;
        clock.work = 0.0;
        for (int frame = 0; frame < kTimedFrames; ++frame) {
          clock.BeginFrame();
          PlayFrame(rt, Play::kIdle, frame);
        }
        EndGame();
        platform::SetClock(&rt.clock());
        const double rate = clock.work > 0.0 ? clock.shown / clock.work : 0.0;
        rates.push_back(rate);
        if (least == 0.0 || rate < least) {
          least = rate;
          leastArea = area + 1;
          leastSub = sub + 1;
        }
      }
    }
    std::sort(rates.begin(), rates.end());
    state.counters["min_fps"] = least;
    state.counters["min_area"] = leastArea;
    state.counters["min_sub"] = leastSub;
    state.counters["median_fps"] = rates.empty() ? 0.0 : rates[rates.size() / 2];
    state.counters["stages"] = static_cast<double>(rates.size());
  }
}
BENCHMARK(BM_FirstCharacterStages)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstStageInWindow(benchmark::State& state) {
  const bool software = state.range(0) == 0;
  if (bench_support::SkippedWithoutXDisplay(state)) return;
  testing_support::ScopedTempDir dir;
  if (!CopyDataSet(dir.path())) {
    state.SkipWithError("no data set (build the dataset target)");
    return;
  }
  rt::GetLogState() = rt::LogState{};
  rt::GetRuntimeState() = rt::RuntimeState{};
  rt::GetWindowState().settings = rt::WindowSettings{};
  rt::ResetDisplayState();
  SetSoftwareRenderRequest(software ? 1 : 0);
  if (StartGame() != 0 || software != (rt::GetScreenStateRecord().device == nullptr)) {
    EndGame();
    state.SkipWithError(software ? "the software display did not start" : "no OpenGL device");
    return;
  }
  if (!EnterStage(0, 0)) {
    EndGame();
    state.SkipWithError("the first stage did not start");
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) RunFrame();
  FrameClock clock;
  platform::SetClock(&clock);
  int64_t frames = 0;
  for (auto _ : state) {
    clock.BeginFrame();
    if (!RunFrame()) break;
    ++frames;
  }
  platform::SetClock(nullptr);
  EndGame();
  rt::ResetDisplayState();
  const double work = clock.shown ? clock.work / clock.shown : 0.0;
  const double cpu = clock.shown ? clock.process / clock.shown : 0.0;
  state.counters["shown_fps"] = benchmark::Counter(static_cast<double>(clock.shown), benchmark::Counter::kIsRate);
  state.counters["frames"] = static_cast<double>(frames);
  bench_support::ReportDisplayCost(state, software, cpu, work);
}
BENCHMARK(BM_FirstStageInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
