// The whole-game random player's long run (`make game-hunt`): every starting point, round after
// round with new seeds, printing each play as it ends, the frames spent in each game state so
// far, and a summary; each failure's replay goes into the output folder.
//   whole_game_hunt --data DIR [--seed S] [--rounds N] [--frames F] [--shard I/N] [--out DIR]
//                   [--start NAME] [--minutes M] [--replay FILE [--trace 1]]
// Round r plays with seed S + r; shard I of N plays the rounds r with r % N == I; with
// --minutes no play starts once M minutes have passed. A replay
// with --trace prints the frames on which what the game shows changed.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/game/mission/hunt_options.h"
#include "tests/game/shell/whole_game_player.h"

namespace {

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void PrintStates(const std::map<int, long>& frames) {
  std::string line;
  for (const auto& [state, n] : frames) {
    line += ' ';
    line += whole_game::StateName(state);
    line += ' ';
    line += std::to_string(n);
    line += ';';
  }
  std::printf("  frames by state:%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace whole_game;
  HuntOptions o;
  o.frames = 20000;
  o.out = "game-hunt";
  if (!ParseHuntOptions(argc, argv, {"--data", "--start", "--minutes"}, &o)) return 2;
  const uint32_t seed = o.seed;
  const int rounds = o.rounds, frames = o.frames, shard = o.shard, shards = o.shards;
  const double minutes = o.extra.count("--minutes") ? std::stod(o.extra["--minutes"]) : 0;
  const std::string out = o.out, data = o.extra["--data"], onlyStart = o.extra["--start"], replayFile = o.replayFile;
  const bool trace = o.trace;
  if (data.empty()) return std::fprintf(stderr, "--data names the built data set's folder\n"), 2;
  if (!replayFile.empty()) {
    std::ifstream in(replayFile);
    std::stringstream text;
    text << in.rdbuf();
    StoredReplay replay;
    if (!ParseReplay(text.str(), &replay)) return std::fprintf(stderr, "%s: not a replay\n", replayFile.c_str()), 2;
    const Start* start = StartNamed(replay.start);
    if (start == nullptr) return std::fprintf(stderr, "no start named %s\n", replay.start.c_str()), 2;
    std::string shown;
    const Play play = Replay(*start, replay.seed, replay.inputs, data, [&](int frame) {
      if (!trace || Describe() == shown) return;
      shown = Describe();
      std::printf("%d: %s\n", frame, shown.c_str());
    });
    std::printf("%s\n", play.Report().c_str());
    return play.failed() ? 1 : 0;
  }

  int played = 0, failures = 0;
  long framesPlayed = 0;
  std::map<int, long> framesInState;
  std::map<std::string, int> writes;
  const std::time_t begun = std::time(nullptr);
  auto timeUp = [&] { return minutes > 0 && std::difftime(std::time(nullptr), begun) >= minutes * 60; };
  for (int round = shard; round < rounds && !timeUp(); round += shards) {
    for (const Start& start : Starts()) {
      if (!onlyStart.empty() && start.name != onlyStart) continue;
      if (timeUp()) break;
      const Play play = PlayRandomly(start, seed + static_cast<uint32_t>(round), frames, data);
      ++played;
      framesPlayed += play.frames;
      for (const auto& [state, n] : play.framesInState) framesInState[state] += n;
      for (const std::string& w : play.fileWrites) ++writes[w];
      std::printf("[shard %d, play %d] %s%s; peak graphs %d, sounds %d, fonts %d\n", shard, played,
                  play.failed() ? "FAILED " : "",
                  play.Report().c_str(), play.peakGraphs, play.peakSounds, play.peakFonts);
      if (play.failed()) {
        ++failures;
        std::printf("  replay: %s\n", WriteReplay(play, out).c_str());
      }
      PrintStates(framesInState);
      std::fflush(stdout);
    }
  }
  std::printf("user files written (file in state: plays):\n");
  for (const auto& [w, n] : writes) std::printf("  %s: %d\n", w.c_str(), n);
  PrintStates(framesInState);
  std::printf("shard %d/%d, seeds from %u, %d rounds: %d plays, %ld frames, %d failed; %.1f CPU-minutes, %.1f minutes\n",
              shard, shards, seed, rounds, played, framesPlayed, failures, CpuSeconds() / 60,
              std::difftime(std::time(nullptr), begun) / 60);
  return failures == 0 ? 0 : 1;
}
