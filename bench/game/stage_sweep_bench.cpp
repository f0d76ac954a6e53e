// Every first-character story stage in turn, headless, standing idle (see mission_play.h):
// after each stage's first frames, the same timed frames as BM_MissionFrame's. Reports the
// slowest stage's frames per second of the game thread's processor time up to the flip
// ("min_fps", at stage "min_area"-"min_sub" counted from 1) and the median of the stages'
// ("median_fps"); each stage's figure goes to the standard error as it is measured, and
// "ended" counts the stages whose play ended among the timed frames (0 unless a change to
// the game lets it end). Not among the brief runs of the tests: the 61 stages take most of a
// minute.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/game/mission_play.h"
#include "game/data/briefing_tables.h"
#include "game/shell/game_main.h"
#include "platform/system/clock.h"
#include "tests/support/headless_runtime.h"

namespace {

using mission_bench::HeadlessFrameClock;
using mission_bench::kTimedFrames;
using mission_bench::kWarmUpFrames;
using mission_bench::Play;
using mission_bench::PlayEnded;
using mission_bench::PlayFrame;
using mission_bench::StartHeadless;

void BM_FirstCharacterStages(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> rates;
    double least = 0.0;
    int leastArea = 0, leastSub = 0, ended = 0;
    for (int area = 0; area < kMapAreas; ++area) {
      for (int sub = 0; sub < kStagesPerArea[area]; ++sub) {
        testing_support::HeadlessRuntime rt;
        HeadlessFrameClock clock;
        platform::SetClock(&clock);
        if (!StartHeadless(state, rt, area, sub)) {
          platform::SetClock(&rt.clock());
          return;
        }
        int frame = 0;
        for (; frame < kWarmUpFrames; ++frame) PlayFrame(rt, Play::kIdle, frame);
        clock.shown = 0;
        clock.work = 0.0;
        bool playEnded = false;
        for (int timed = 0; timed < kTimedFrames; ++timed) {
          clock.BeginFrame();
          PlayFrame(rt, Play::kIdle, frame++);
          playEnded = playEnded || PlayEnded();
        }
        EndGame();
        platform::SetClock(&rt.clock());
        const double rate = clock.work > 0.0 ? clock.shown / clock.work : 0.0;
        rates.push_back(rate);
        if (playEnded) ++ended;
        std::fprintf(stderr, "stage %d-%d: %.0f fps%s\n", area + 1, sub + 1, rate, playEnded ? " (the play ended)" : "");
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
    state.counters["ended"] = static_cast<double>(ended);
  }
}
BENCHMARK(BM_FirstCharacterStages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
