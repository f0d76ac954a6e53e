// The headless play of the game's frame loop on the built data set that the mission-frame
// benches share: the runtime's test doubles, a clock that times each frame's work up to its
// flip, and the plays (standing idle, walking, the shot and effect pools kept full). The
// player's life is kept full in every play, so that the timed frames stay frames of the
// stage's play: on a few stages a player standing in sight is shot down after a thousand
// frames or so, and the game-over sequence would take over.
#pragma once
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "bench/display_cost.h"
#include "game/mission/effects.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/user_files.h"
#include "game/shell/game_main.h"
#include "game/shell/game_over.h"
#include "platform/system/clock.h"
#include "platform/input/input.h"
#include "platform/system/thread.h"
#include "runtime/display/screen_flip.h"
#include "tests/support/headless_runtime.h"

namespace mission_bench {

using bench_support::CpuSeconds;

// Frames run after a stage starts and before any timing: the first play frame decodes the
// stage's pictures, and the next ones settle the stage's opening (the player lands, the
// enemies take their first steps).
constexpr int kWarmUpFrames = 30;
// The timed frames of a play: ten seconds of the game, the same frames in every run.
constexpr int kTimedFrames = 600;

// Copies the data set's archives into dir; false when it was not built.
inline bool CopyDataSet(const std::string& dir) {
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
inline bool EnterStage(int area, int subStage) {
  for (int i = 0; i < 10 && game.shell.gameState == STATE_BOOT; ++i) RunFrame();
  game.shell.gameMode = kModeStory;
  game.shell.character = 0;
  game.shell.area = static_cast<uint8_t>(area);
  game.shell.subStage = static_cast<uint8_t>(subStage);
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.screenEntered = 0;
  for (int i = 0; i < 30 && game.shell.gameState == STATE_STAGE_LOAD; ++i) RunFrame();
  return game.shell.gameState == STATE_STAGE_PLAY;
}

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
inline void FillPools() {
  static constexpr int kShotKinds[] = {0, 2, 8, 10, 12, 21, 23, 27, 28, 29, 30, 32, 36, 37};
  static constexpr int kEffectKinds[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15};
  const int cx = player.x + game.mission.scrollX, cy = player.y + game.mission.scrollY;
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
inline void PlayFrame(testing_support::HeadlessRuntime& rt, Play play, int64_t frame) {
  rt.input().ReleaseAllKeys();
  player.life = player.lifeMax;
  if (play == Play::kWalking) {
    rt.input().SetKey((frame / 120) % 2 == 0 ? platform::key::kRight : platform::key::kLeft, true);
  }
  if (play == Play::kPoolsFull) {
    FillPools();
    // A jammer's shock wave ends the alert two frames after it dies out, and the end of an
    // alert starts the stage's music again, decoding its first four seconds: once a jammer
    // use in play, but with the pool kept full of waves, every few frames and most of the
    // frame's time. The alert's last frames are cleared, so the music plays on.
    if (game.mission.alertCountdown > 0 && game.mission.alertCountdown <= 2) game.mission.alertCountdown = 0;
  }
  RunFrame();
}

// Whether the stage's play has ended (the game-over sequence runs, or the game left the
// stage): the frames that follow are not the stage's.
inline bool PlayEnded() { return GameOverSequenceRuns() || game.shell.gameState != STATE_STAGE_PLAY; }

// Starts the game headless on the stage and runs its first frames; false (the bench
// skipped) when the data set is missing or the stage did not start.
inline bool StartHeadless(benchmark::State& state, testing_support::HeadlessRuntime& rt, int area, int subStage) {
  if (!CopyDataSet(rt.dir().path())) {
    state.SkipWithError("no data set (build the dataset target)");
    return false;
  }
  // The user files stay in the bench's own temporary folder.
  SetUserDataFolder("");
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

}  // namespace mission_bench
