// The game's own frame loop on the built data set (skipped without it).
//
// Headless (BM_MissionFrame): the game thread's processor time from a frame's start to its
// flip, on a runtime without a window (the test doubles), on the first character's stages:
// standing idle, walking to and fro, and with the shot and effect pools kept full. The
// stage's first frames (which decode its pictures) are run before the timing starts, and
// every run times the same frames after them. "fps" is frames per second of that time, that
// is per core; the time column is the same per frame; "ended" counts timed frames after the
// stage's play ended (0 unless a change to the game lets the play end). Besides the first
// stage and the largest (1-3), 3-8, 4-3 and 8-4, the slowest idle. (bench_game_stages runs every
// first-character stage idle.)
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

#include <cstdint>

#include "bench/display_cost.h"
#include "bench/game/mission_play.h"
#include "bench/marking_clock.h"
#include "game/data/game_data.h"
#include "game/shell/game_main.h"
#include "platform/system/clock.h"
#include "platform/system/thread.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/image/display_state.h"
#include "runtime/display/screen_flip.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/temp_dir.h"

namespace {

using bench_support::CpuSeconds;
using mission_bench::CopyDataSet;
using mission_bench::EnterStage;
using mission_bench::HeadlessFrameClock;
using mission_bench::kTimedFrames;
using mission_bench::kWarmUpFrames;
using mission_bench::Play;
using mission_bench::PlayEnded;
using mission_bench::PlayFrame;
using mission_bench::StartHeadless;

// The system clock, which also notes the processor time a frame took up to its present: the
// game thread's first reading of the clock after the flip count moved ends the frame's work.
class FrameClock final : public bench_support::MarkingClock {
 public:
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
  void Mark() override {
    if (!open_ || platform::CurrentThreadId() != thread_ || rt::GetScreenFlipCount() == flips_) return;
    open_ = false;
    ++shown;
    work += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart_;
    process += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart_;
  }

  uint32_t thread_ = platform::CurrentThreadId();
  uint64_t flips_ = 0;
  double threadStart_ = 0.0;
  double processStart_ = 0.0;
  bool open_ = false;
};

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
    int ended = 0;
    for (auto _ : state) {
      clock.BeginFrame();
      PlayFrame(rt, play, frame++);
      state.SetIterationTime(clock.lastWork);
      if (PlayEnded()) ++ended;
    }
    EndGame();
    state.counters["fps"] = clock.work > 0.0 ? clock.shown / clock.work : 0.0;
    state.counters["shown"] = static_cast<double>(clock.shown);
    state.counters["ended"] = static_cast<double>(ended);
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
    ->Args({2, 7, static_cast<int>(Play::kIdle)})
    ->Args({3, 2, static_cast<int>(Play::kIdle)})
    ->Args({7, 3, static_cast<int>(Play::kIdle)})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
  SetUserDataFolder("");
  if (StartGame() != 0 || software != (rt::GetScreenStateRecord().path.Device() == nullptr)) {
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
