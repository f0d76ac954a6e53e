// A save file loaded as the save-slot screen loads it, then a few frames of the stage it
// names, played through the frame loop: the save's bytes reach every table they pick rows
// of. The input is the save (512 bytes), eight bytes of keys held frame by frame, and the
// stage record, written where the save's stage is looked for (zeros past the input's end).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/game/game_fuzz.h"
#include "game/mission/effects.h"
#include "game/mission/mission_pools.h"
#include "game/mission/stage_loader.h"
#include "game/shell/data/user_files.h"
#include "game/shell/game_main.h"
#include "platform/input/input.h"

namespace {

constexpr char kSavePath[] = "data/save1.dat";
constexpr size_t kKeyBytes = 8;
// The stage's load and first frames: each frame fills and shows the whole screen, so a few
// frames leave more inputs to a minute.
constexpr int kFrames = 8;
// Arrow keys, fire, jump, action and sneak: one bit of a key byte each.
constexpr int kKeys[8] = {platform::key::kLeft, platform::key::kRight, platform::key::kUp, platform::key::kDown,
                          platform::key::kZ,    platform::key::kX,     platform::key::kC,  platform::key::kA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSaveRecordBytes + kKeyBytes) return 0;
  game_fuzz::Start();
  ResetMissionPools();
  for (DebrisBurst& b : debrisBursts) b = DebrisBurst{};
  game_fuzz::WriteInput(kSavePath, data, kSaveRecordBytes);
  if (ReadSaveRecord(kSavePath)) {
    const uint8_t* keys = data + kSaveRecordBytes;
    uint8_t stage[kStageRecordBytes] = {};
    const size_t stageBytes = size - kSaveRecordBytes - kKeyBytes;
    std::memcpy(stage, keys + kKeyBytes, stageBytes < sizeof stage ? stageBytes : sizeof stage);
    game.shell.gameMode = game.shell.character == 2 ? kModeThirdStory : kModeStory;
    char path[64];
    StageFilePath(path, sizeof path);
    game_fuzz::WriteInput(path, stage, sizeof stage);
    game.shell.gameState = STATE_STAGE_LOAD;
    game.shell.screenEntered = 0;
    platform::ScriptedInput& input = game_fuzz::Runtime()->input();
    for (int frame = 0; frame < kFrames && game.shell.gameState != STATE_FILE_ERROR; ++frame) {
      input.ReleaseAllKeys();
      for (int k = 0; k < 8; ++k) {
        if ((keys[frame % kKeyBytes] >> k) & 1) input.SetKey(kKeys[k], true);
      }
      if (!RunFrame()) break;
    }
    input.ReleaseAllKeys();
    game_fuzz::RemoveInput(path);
  }
  game_fuzz::RemoveInput(kSavePath);
  game_fuzz::ResetGame();
  return 0;
}
