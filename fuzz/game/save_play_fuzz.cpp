// A save file loaded as the save-slot screen loads it, then a few frames of the stage it
// names, played through the frame loop: the save's bytes reach every table they pick rows
// of. The input is the save (512 bytes), eight bytes of keys held frame by frame, and the
// stage record, written where the save's stage is looked for (zeros past the input's end).
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/game/game_fuzz.h"
#include "game/mission/effects.h"
#include "game/mission/mission_pools.h"
#include "game/mission/stage_loader.h"
#include "game/data/user_files.h"
#include "game/shell/game_main.h"
#include "platform/input/input.h"
#include "platform/system/filesystem.h"

namespace {

constexpr char kSavePath[] = "data/save1.dat";
constexpr size_t kKeyBytes = 8;
// The stage's load and first frames: each frame fills and shows the whole screen, so a few
// frames leave more inputs to a minute (four reached clearly less of the game in a minute).
constexpr int kFrames = 8;
// Arrow keys, fire, jump, action and sneak: one bit of a key byte each.
constexpr int kKeys[8] = {platform::key::kLeft, platform::key::kRight, platform::key::kUp, platform::key::kDown,
                          platform::key::kZ,    platform::key::kX,     platform::key::kC,  platform::key::kA};

// The working folder holds only what the harness writes there (the save's and the stage's
// folders); the data set is not there. The stage's load and first frame look for every
// graphic, sound and archive the stage names, each missing one by several status calls
// (an archive beside each folder on its path, the name in another case). Here what the
// working folder does not hold is answered as missing at once, as the system would
// answer it; the rest goes to the system.
class InputFolderFiles final : public platform::PosixFileSystem {
 public:
  InputFolderFiles() : root_(platform::CurrentDirectory()) {}

  // Notes the first folder of a path the harness is about to write: a new one changes the
  // working folder, which is then looked at afresh.
  void Hold(std::string_view path) {
    const std::string_view name = path.substr(0, path.find('/'));
    if (std::find(held_.begin(), held_.end(), name) != held_.end()) return;
    held_.emplace_back(name);
    rootKnown_ = false;
  }

  int OpenForReading(const std::string& path, uint64_t* size) override {
    if (Place(path) == kNotHeld) {
      errno = ENOENT;
      return -1;
    }
    return PosixFileSystem::OpenForReading(path, size);
  }
  platform::FileStatus Status(const std::string& path) override {
    switch (Place(path)) {
      case kNotHeld:
        return platform::FileStatus{};
      case kRoot:
        // Only the harness changes the working folder (by Hold's new names).
        if (!rootKnown_) {
          rootStatus_ = PosixFileSystem::Status(root_);
          rootKnown_ = true;
        }
        return rootStatus_;
      case kSystem:
        break;
    }
    return PosixFileSystem::Status(path);
  }
  // The working folder lists what the harness wrote there: the look-ups of names missing
  // in it would otherwise read it afresh until its stamp is a second old.
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override {
    if (Place(path) != kRoot) return PosixFileSystem::ListFolder(path, names);
    names->insert(names->end(), {".", ".."});
    names->insert(names->end(), held_.begin(), held_.end());
    return true;
  }

 private:
  enum PathPlace { kSystem, kRoot, kNotHeld };

  // The working folder itself, something in it under a name the harness never wrote, or
  // what the system answers for (paths outside it, and under the harness's names).
  PathPlace Place(std::string_view path) const {
    if (!path.empty() && path[0] == '/') {
      if (path.size() < root_.size() || path.compare(0, root_.size(), root_) != 0 ||
          (path.size() > root_.size() && path[root_.size()] != '/')) {
        return kSystem;
      }
      path.remove_prefix(std::min(path.size(), root_.size() + 1));
    }
    while (path.size() >= 2 && path.compare(0, 2, "./") == 0) path.remove_prefix(2);
    if (path.empty() || path == "." || path == "./") return kRoot;
    const std::string_view name = path.substr(0, path.find('/'));
    if (name == "." || name == "..") return kSystem;
    return std::find(held_.begin(), held_.end(), name) == held_.end() ? kNotHeld : kSystem;
  }

  std::string root_;
  // A few names (the save's and the stage's first folders): a list is looked through fastest.
  std::vector<std::string> held_;
  bool rootKnown_ = false;
  platform::FileStatus rootStatus_;
};

InputFolderFiles& Files() {
  static InputFolderFiles* files = [] {
    auto* made = new InputFolderFiles;
    platform::SetFileSystem(made);
    return made;
  }();
  return *files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSaveRecordBytes + kKeyBytes) return 0;
  // Every frame is shown whole, the same copy whatever the save holds (a tenth of an
  // input's time): the frames are drawn but not shown.
  game_fuzz::Start(/*showFrames=*/false);
  Files().Hold(kSavePath);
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
    Files().Hold(path);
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
