// The random player's long run (`make stuck-hunt`): every way into every stage and the
// editor's stages, round after round with new seeds, printing each play as it ends and a
// summary; each failure's replay goes into the output folder.
//   random_player_hunt [--seed S] [--rounds N] [--frames F] [--shard I/N] [--out DIR]
//                      [--way NAME] [--replay FILE [--trace 1]]
// Round r plays with seed S + r; shard I of N plays every N-th way from the I-th; the plays
// of a way named with --way leave their replays whether they fail or not. A replay
// with --trace prints the frames on which what the play shows changed.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/mission/hunt_options.h"
#include "tests/game/mission/random_player.h"

namespace {

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  using namespace mission_test;
  HuntOptions o;
  o.frames = 3000;
  o.out = "random-hunt";
  if (!ParseHuntOptions(argc, argv, {"--way"}, &o)) return 2;
  const uint32_t seed = o.seed;
  const int rounds = o.rounds, frames = o.frames, shard = o.shard, shards = o.shards;
  const std::string out = o.out, onlyWay = o.extra["--way"], replayFile = o.replayFile;
  const bool trace = o.trace;
  if (!replayFile.empty()) {
    std::ifstream in(replayFile);
    std::stringstream text;
    text << in.rdbuf();
    RandomReplay replay;
    if (!ParseRandomReplay(text.str(), &replay)) return std::fprintf(stderr, "%s: not a replay\n", replayFile.c_str()), 2;
    const std::optional<RandomWay> way = RandomWayNamed(replay.way);
    if (!way) return std::fprintf(stderr, "no way named %s\n", replay.way.c_str()), 2;
    std::string shown;
    const RandomPlay play = ReplayRandomPlay(*way, replay.seed, replay.keys, [&](int frame) {
      if (!trace || DescribePlay() == shown) return;
      shown = DescribePlay();
      std::printf("%d: %s\n", frame, shown.c_str());
    });
    std::printf("%s\n", play.Report().c_str());
    return play.failed() ? 1 : 0;
  }

  const std::vector<RandomWay>& all = AllRandomWays();
  std::vector<const RandomWay*> ways;
  for (size_t i = 0; i < all.size(); ++i) {
    if (!onlyWay.empty() ? all[i].Name() == onlyWay : static_cast<int>(i % shards) == shard) ways.push_back(&all[i]);
  }
  const int total = rounds * static_cast<int>(ways.size());
  int played = 0, failures = 0;
  long framesPlayed = 0;
  const std::time_t start = std::time(nullptr);
  for (int round = 0; round < rounds; ++round) {
    for (const RandomWay* way : ways) {
      const RandomPlay play = PlayRandomly(*way, seed + static_cast<uint32_t>(round), frames);
      ++played;
      framesPlayed += play.frames;
      std::printf("[%d/%d] %s%s\n", played, total, play.failed() ? "FAILED " : "", play.Report().c_str());
      if (play.failed() || !onlyWay.empty()) {
        failures += play.failed() ? 1 : 0;
        std::printf("  replay: %s\n", WriteRandomReplay(play, out).c_str());
      }
      std::fflush(stdout);
    }
  }
  const double wall = std::difftime(std::time(nullptr), start);
  std::printf("shard %d/%d, seeds %u..%u: %d plays, %ld frames, %d failed; %.1f CPU-minutes, %.1f minutes\n", shard, shards,
              seed, seed + static_cast<uint32_t>(rounds) - 1, played, framesPlayed, failures, CpuSeconds() / 60, wall / 60);
  return failures == 0 ? 0 : 1;
}
