// What the game's fuzz targets share: the runtime started once per process on the test
// doubles (fake window, stepping clock, scripted input, recording audio) in a working
// directory of its own, the game's globals fresh for every input, and the input written
// where the reader looks for its file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/game_main.h"
#include "platform/text/glyph_source_fake.h"
#include "runtime/api.h"
#include "runtime/font/font.h"
#include "tests/support/headless_runtime.h"

namespace game_fuzz {

constexpr int kGlyphCacheCells = 64;

// The glyphs of the fonts the game makes: the fake source's boxes. The game's readers are
// what is fuzzed here; a real font file opened at every font the game makes (the talk
// player alone makes four an input) took most of each input's time.
inline platform::FakeGlyphSource& Glyphs() {
  static platform::FakeGlyphSource* source = new platform::FakeGlyphSource;
  return *source;
}

inline void ResetGame() {
  Glyphs().requests.clear();
  DeleteAllScreenObjects();
  game.~GameData();
  new (&game) GameData();
  ResetUserFiles();
}

// The runtime on the doubles, once Start made it.
inline testing_support::HeadlessRuntime*& Runtime() {
  static testing_support::HeadlessRuntime* runtime = nullptr;
  return runtime;
}

// Starts the runtime at the first call; it lives as long as the process. Without
// showFrames the window has no presenter: a frame flipped is not copied out to be shown.
inline void Start(bool showFrames = true) {
  static bool started = [showFrames] {
    Runtime() = new testing_support::HeadlessRuntime();
    if (!showFrames) platform::SetPresenterOverride(nullptr);
    // The game runs with its log off, and so does the harness: no line is made, and none
    // appended to a file that would grow by every input.
    SetLogOutput(0);
    platform::SetGlyphSource(&Glyphs());
    ChangeWindowMode(1);
    InstallGameUpwardCalls();
    if (InitLibrary() != 0) __builtin_trap();
    // The game draws on the back screen and shows it once a frame, as its start-up sets:
    // on the library's default (the front screen) every draw would be shown on its own.
    SetDrawScreen(kDrawScreenBack);
    // Small glyph caches: a font's cache of the size chosen from its cells is a large
    // allocation, made afresh at every font the game makes (the talk player makes four an
    // input), whose fresh pages every input pays for again.
    rt::GetFontState().cacheSizeSetting = kGlyphCacheCells;
    // The library's threads are joined before the process ends, or their objects' exit
    // handlers abort it.
    std::atexit([] { EndLibrary(); });
    return true;
  }();
  (void)started;
  ResetGame();
}

// The input as the file at path (relative to the working directory), replacing any
// earlier one. Its folders are made when the file cannot be (only the first input makes
// them; inputs are removed, their folders stay), and the bytes go out in one write.
inline void WriteInput(const char* path, const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    out = std::fopen(path, "wb");
    if (!out) return;
  }
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::fwrite(data, 1, size, out);
  std::fclose(out);
}

inline void RemoveInput(const char* path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace game_fuzz
