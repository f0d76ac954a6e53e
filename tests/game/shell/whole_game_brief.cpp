// The whole-game random player's brief run: every starting point played from fixed seeds over
// the built data set, every invariant checked frame by frame (the sanitizer build plays fewer
// and shorter plays); and the stored replays of what it found play again. The long run with
// new seeds is `make game-hunt`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/data/game_data.h"
#include "tests/game/shell/whole_game_player.h"

namespace whole_game {
namespace {

#ifdef WHOLE_GAME_SANITIZED
constexpr int kFrames = 3000;
constexpr uint32_t kSeeds[] = {11};
#else
constexpr int kFrames = 5000;
constexpr uint32_t kSeeds[] = {1, 2};
#endif

std::string FailureFolder() { return (std::filesystem::current_path() / "whole_game_failures").string(); }

class WholeGameBrief : public ::testing::TestWithParam<int> {};

TEST_P(WholeGameBrief, PlaysWithoutAFault) {
  const Start& start = Starts()[static_cast<size_t>(GetParam())];
  for (uint32_t seed : kSeeds) {
    const Play play = PlayRandomly(start, seed, kFrames, DATA_SET_DIR);
    if (play.failed()) ADD_FAILURE() << play.Report() << "\n  replay: " << WriteReplay(play, FailureFolder());
    if (start.missingArchive.empty()) {
      EXPECT_GT(play.framesInState.size(), 1u) << play.Report();
    } else {
      EXPECT_EQ(play.framesInState.count(STATE_FILE_ERROR) + play.framesInState.count(STATE_VERSION_ERROR), 1u)
          << play.Report();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, WholeGameBrief, ::testing::Range(0, static_cast<int>(Starts().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Starts()[static_cast<size_t>(info.param)].name;
                           for (char& c : name) {
                             if (c == ' ') c = '_';
                           }
                           return name;
                         });

// A play's replay, written and read back, plays the same frames: the states visited for as
// long, the same files written and the same end.
TEST(WholeGameReplays, AReplayPlaysTheSameFramesAgain) {
  const Start* start = StartNamed("editor stages");
  ASSERT_NE(start, nullptr);
  const Play play = PlayRandomly(*start, 5, 1500, DATA_SET_DIR);
  ASSERT_FALSE(play.failed()) << play.Report();
  StoredReplay replay;
  ASSERT_TRUE(ParseReplay(FormatReplay(play), &replay));
  EXPECT_EQ(replay.start, play.start);
  EXPECT_EQ(replay.seed, play.seed);
  ASSERT_EQ(replay.inputs, play.inputs);
  const Play again = Replay(*start, replay.seed, replay.inputs, DATA_SET_DIR);
  EXPECT_EQ(again.frames, play.frames);
  EXPECT_EQ(again.framesInState, play.framesInState);
  EXPECT_EQ(again.fileWrites, play.fileWrites);
  EXPECT_EQ(again.ending, play.ending);
}

// The faults the player found, each kept as the replay of the play that found it: the same
// frames with the same checks.
TEST(WholeGameReplays, EachFoundFaultStaysMended) {
  const std::filesystem::path folder = ReplayFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".replay") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    StoredReplay replay;
    ASSERT_TRUE(ParseReplay(text.str(), &replay)) << entry.path();
    const Start* start = StartNamed(replay.start);
    ASSERT_NE(start, nullptr) << entry.path() << ": no start named " << replay.start;
    const Play play = Replay(*start, replay.seed, replay.inputs, DATA_SET_DIR);
    EXPECT_FALSE(play.failed()) << entry.path().filename().string() << ": " << play.Report();
  }
}

}  // namespace
}  // namespace whole_game
