// The random player's brief run: every way into every stage of a family (and the editor's
// stages) played from fixed seeds, every invariant checked frame by frame; the sanitizer
// build plays a share of the ways. The stored replays of what it found play again. The long
// run with new seeds is `make stuck-hunt`.
#include "tests/game/mission/random_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/stage_fixture.h"

namespace mission_test {
namespace {

#ifdef RANDOM_PLAYER_SANITIZED
// Every few stages, briefly: a frame costs many times more under the sanitizers.
constexpr int kStageStride = 9, kFrames = 600;
#else
constexpr int kStageStride = 1, kFrames = 2400;
#endif
constexpr uint32_t kSeeds[] = {1};

std::string FailureFolder() { return (std::filesystem::current_path() / "random_player_failures").string(); }

// Plays every way into the family's stages (and the editor's stages); a failure names the
// way, seed and frame, and writes its replay beside the test.
void PlayWays(dataset::StageFamily family, bool withEditor = false) {
  // Only the stages played are made: making a stage costs more than playing it.
  std::vector<RandomWay> ways;
  int index = 0;
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.family != family || index++ % kStageStride != 0) continue;
    for (RandomWay& w : RandomWaysInto(s)) ways.push_back(std::move(w));
  }
  if (withEditor) {
    for (RandomWay& w : EditorWays()) ways.push_back(std::move(w));
  }
  for (const RandomWay& way : ways) {
    for (uint32_t seed : kSeeds) {
      const RandomPlay play = PlayRandomly(way, seed, kFrames);
      if (play.failed()) ADD_FAILURE() << play.Report() << "\n  replay: " << WriteRandomReplay(play, FailureFolder());
    }
  }
  EXPECT_FALSE(ways.empty());
}

TEST(RandomPlayerFirstStory, EveryWayIn) { PlayWays(dataset::StageFamily::kFirstStory); }
TEST(RandomPlayerSecondStory, EveryWayIn) { PlayWays(dataset::StageFamily::kSecondStory); }
TEST(RandomPlayerThirdStory, EveryWayIn) { PlayWays(dataset::StageFamily::kThirdStory); }
TEST(RandomPlayerVr, EveryMissionAndTheEditorsStages) { PlayWays(dataset::StageFamily::kVr, true); }

// The faults the random player found, each kept as the replay of the play that found it: the
// same frames with the same checks. A replay whose fault awaits its mend says so on an
// "awaiting" note line and is set aside while it still fails. A replay recorded on another
// form of its stage proves nothing about this one: it fails, to be recorded again.
TEST(RandomPlayerReplays, EachFoundFaultStaysMended) {
  const std::filesystem::path folder = RandomReplayFolder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::ostringstream awaiting;
  int replays = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".replay") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    RandomReplay replay;
    ASSERT_TRUE(ParseRandomReplay(text.str(), &replay)) << entry.path();
    const std::optional<RandomWay> way = RandomWayNamed(replay.way);
    ASSERT_TRUE(way) << entry.path() << ": no way named " << replay.way;
    if (replay.stageHash != StageHash(way->stage)) {
      ADD_FAILURE() << entry.path().filename().string() << ": the stage " << replay.way
                    << " changed since the replay was recorded; record it again";
      continue;
    }
    const RandomPlay play = ReplayRandomPlay(*way, replay.seed, replay.keys);
    ++replays;
    const std::string note = text.str();
    const size_t at = note.find("# awaiting ");
    if (play.failed() && at != std::string::npos) {
      awaiting << "\n  " << entry.path().filename().string() << ": " << play.Report();
      continue;
    }
    EXPECT_FALSE(play.failed()) << entry.path().filename().string() << ": " << play.Report();
  }
  EXPECT_GT(replays, 0);
  if (!awaiting.str().empty()) GTEST_SKIP() << "replays set aside:" << awaiting.str();
}

// A talk's trigger and a scene's trigger touched in the same frame (as in the fourth area's
// first stage): the talk pauses the mission, the scene takes the player and starts a talk of
// its own in the first one's place, and once the scene is over the pause the first talk held
// must end too. The player walks into both, reads the talks, then tries the pause key and
// the arrows.
TEST(RandomPlayerFoundFaults, ATalkAndASceneTouchedTogetherLeaveThePlayerFree) {
  testing_support::StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Column(0, 0, 9, 25).Column(19, 0, 9, 25).Tile(2, 9, 95).Tile(6, 9, 15).Tile(6, 8, 17);
  RandomWay way;
  way.stage.path = "bin/4-1";
  way.stage.family = dataset::StageFamily::kFirstStory;
  way.stage.area = 3;  // the stage whose tables start the talk and the scene
  way.record = b.bytes();
  KeyPlan keys;
  keys.Append(kKeyRight, 60);
  for (int i = 0; i < 400; ++i) keys.Append(i % 2 == 0 ? kKeyFire : 0);
  for (int i = 0; i < 200; ++i) {
    const uint16_t k[] = {kKeyPause, 0, kKeyLeft, kKeyLeft, 0, kKeyRight, kKeyRight, 0};
    keys.Append(k[i % 8], 4);
  }
  const RandomPlay play = ReplayRandomPlay(way, 1, keys);
  EXPECT_TRUE(play.talks.contains(35) && play.scenes.contains(14)) << "the talk and the scene did not both start";
  EXPECT_FALSE(play.failed()) << play.Report();
}

// Interact pressed in a hiding place (as the random player pressed it in a VR mission): the
// player comes out of the hiding place's pose but stays hidden, untouchable and unable to
// open the weapon list, and no hiding place takes it again.
TEST(RandomPlayerFoundFaults, InteractInAHidingPlaceLeavesNoHiddenWalker) {
  testing_support::StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Column(0, 0, 9, 25).Column(19, 0, 9, 25).Tile(3, 9, 95).Tile(5, 8, 64);
  RandomWay way;
  way.stage.path = "bin/1-1";
  way.record = b.bytes();
  KeyPlan keys;
  keys.Append(0, 10);
  keys.Append(kKeyRight, 20);
  keys.Append(0, 10);
  keys.Append(kKeyUp, 1);
  keys.Append(0, 60);
  keys.Append(kKeyInteract, 1);
  keys.Append(0, 10);
  keys.Append(kKeyLeft, 30);
  const RandomPlay play = ReplayRandomPlay(way, 1, keys);
  EXPECT_FALSE(play.failed()) << play.Report();
}

// The replay text keeps every key of every frame, and reads back as it was written.
TEST(RandomPlayerReplays, TextReadsBackAsWritten) {
  RandomPlay play;
  play.way = "bin/1-2 door 2";
  play.seed = 42;
  play.keys.Append(0, 3);
  play.keys.Append(kKeyRight | kKeyJump, 40);
  play.keys.Append(kKeyPause | kKeyGadget | kKeyWeapon | kKeySneak | kKeyInteract | kKeyFire, 1);
  play.keys.Append(kKeyLeft | kKeyUp | kKeyDown, 7);
  RandomReplay back;
  ASSERT_TRUE(ParseRandomReplay(FormatRandomReplay(play), &back));
  EXPECT_EQ(back.way, play.way);
  EXPECT_EQ(back.seed, play.seed);
  ASSERT_EQ(back.keys.runs.size(), play.keys.runs.size());
  for (size_t i = 0; i < back.keys.runs.size(); ++i) {
    EXPECT_EQ(back.keys.runs[i].frames, play.keys.runs[i].frames);
    EXPECT_EQ(back.keys.runs[i].keys, play.keys.runs[i].keys);
  }
  EXPECT_FALSE(ParseRandomReplay("way x\nseed 1\n3 RK\n", &back)) << "an unknown key letter";
  EXPECT_FALSE(ParseRandomReplay("seed 1\n3 R\n", &back)) << "no way";
}

}  // namespace
}  // namespace mission_test
