// A stage record as the stage loader reads it (a map file, in the story or in a VR mission,
// where a start cell loads the player's sheets), or as the editor reads a user stage slot:
// its name into the slot list, its fields into the editor. The first byte picks the reader;
// the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/game/game_fuzz.h"
#include "fuzz/time_limit.h"
#include "game/editor/stage_editor.h"
#include "game/mission/mission_pools.h"
#include "game/mission/stage_loader.h"

namespace {

// One input loads a stage in milliseconds; one that takes seconds does work in proportion to
// what its cells hold, which any 3000 bytes must not make unbounded.
constexpr int kSecondsPerInput = 5;

// The first of the player's sheets, as large as the game's own: a load of it costs what a
// load costs in the game, so that loading it again for each cell shows in the time.
void WriteFirstPlayerSheet() {
  constexpr int kWidth = 960, kHeight = 972, kRowBytes = kWidth * 3;
  constexpr uint32_t kPixelBytes = kRowBytes * kHeight, kHeaderBytes = 54;
  std::string bmp(kHeaderBytes + kPixelBytes, '\0');
  auto put32 = [&bmp](int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[static_cast<size_t>(at + i)] = static_cast<char>(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, kHeaderBytes + kPixelBytes);
  put32(10, kHeaderBytes);
  put32(14, 40);
  put32(18, kWidth);
  put32(22, kHeight);
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits per pixel
  put32(34, kPixelBytes);
  game_fuzz::WriteInput("gsx/oruha1.png", reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::DefaultTimeLimit(argc, argv, kSecondsPerInput);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  game_fuzz::Start();
  static const bool sheetWritten = (WriteFirstPlayerSheet(), true);
  (void)sheetWritten;
  if (data[0] & 1) {
    game_fuzz::WriteInput("stage/01.stg", data + 1, size - 1);
    {
      StageEditor editor;
      editor.mode = edit_mode::kSlotList;
      editor.BuildButtons();
      editor.slotNumber = 1;
      editor.ReadStageFile();
      editor.mode = edit_mode::kSlotChosen;
      editor.BuildButtons();
    }
    game_fuzz::RemoveInput("stage/01.stg");
  } else {
    const bool vr = (data[0] & 2) != 0;
    const char* path = vr ? "bin/vr_1-1" : "bin/1-1";
    game_fuzz::WriteInput(path, data + 1, size - 1);
    game.shell.gameMode = vr ? kModeVr : kModeStory;
    game.shell.character = 0;
    game.shell.area = 0;
    game.shell.subStage = 0;
    ResetStageState();
    LoadStage(0);
    game_fuzz::RemoveInput(path);
  }
  game_fuzz::ResetGame();
  return 0;
}
