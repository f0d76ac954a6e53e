// Shared set-up of the shell's tests: a headless runtime (doubles, stepping clock, a fresh
// working directory) and the game's globals back to their state at program start; and a
// game run on it, started as the entry function starts it and driven frame by frame with
// keys held on the scripted keyboard.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <set>
#include <string>

#include "game/data/game_data.h"
#include "game/data/save_layout.h"
#include "game/data/user_files.h"
#include "game/shell/game_main.h"
#include "platform/input/input.h"
#include "runtime/api.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/headless_runtime.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_fixture.h"

namespace shell_test {

using mission_test::ResetGameGlobals;

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() { ResetGameGlobals(); }
  ~ShellTest() override { ResetGameGlobals(); }

  std::string File(const std::string& name) const { return rt_.dir().File(name); }

  // Writes a data file as a plain file under the working directory.
  void WriteData(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(File(path)).parent_path());
    testing_support::WriteFileBytes(File(path), bytes);
  }

  // A PNG of one opaque colour.
  static std::string SolidPng(int width, int height, testing_support::Rgba colour) {
    testing_support::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, colour);
    return testing_support::MakePng(picture);
  }

  testing_support::HeadlessRuntime rt_;
};

// The runtime started as the game starts it, for the tests of the screens' graph lists: a slot
// that a list tried to fill holds -1 for a missing file and a graph for a present one, a slot it
// did not touch stays 0.
class StartedShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ChangeWindowMode(1);
    InstallGameUpwardCalls();
    ASSERT_EQ(InitLibrary(), 0);
  }

  // The tried slots from first to last, both included.
  static std::set<int> TriedSlots(int first = 0, int last = kGraphSlots - 1) {
    std::set<int> tried;
    for (int slot = first; slot <= last; ++slot) {
      if (game.shell.graphs[slot] != 0) tried.insert(slot);
    }
    return tried;
  }
};

// A save file in use with every byte the save and the load both own set to 1, a value every
// such field keeps (a character, a costume, a stage, a count); all else is zero.
inline std::string SaveFileWithTheLoadedRangesSet() {
  std::string file(kSaveRecordBytes, '\0');
  file[save_byte::kInUse] = 1;
  for (const save_layout::Range& r : save_layout::kRanges) {
    if (r.writer == save_layout::Writer::kSaveAndLoad) file.replace(r.first, r.bytes, r.bytes, '\1');
  }
  return file;
}

// Keys of the default assignment: Z is button 1, the confirm action.
namespace key = platform::key;

class GameRunTest : public ShellTest {
 protected:
 public:
  static constexpr testing_support::Rgba kLogoColour{200, 30, 40, 255};

 protected:

  // What boot and the logo need: the version marker, the logo sheet and the menu sounds;
  // and the title's music (a wave file: the music player reads it by its content).
  void WriteBootData() {
    testing_support::Picture marker;
    marker.width = 4;
    marker.height = 4;
    marker.pixels.assign(16, testing_support::Rgba{10, 20, 30, 255});
    WriteData("patch/patch206.bmp", testing_support::MakeBmp(marker));
    WriteData("gsx/ef_01.png", SolidPng(640, 100, kLogoColour));
    const std::string tone =
        testing_support::PcmWav(testing_support::SineTone(1, 22050, 1.0, 440.0), 1, 22050);
    for (const char* sound : {"efx/17_cursor_01.wav", "efx/18_cursor_02.wav", "efx/19_cursor_03.wav"}) {
      WriteData(sound, tone);
    }
    WriteData("bzx/title.ogg", tone);
  }

  void Start() { ASSERT_EQ(StartGame(), 0); }

  // One pass of the frame loop with exactly these keys held; false once the loop ended.
  bool Frame(std::initializer_list<int> keys = {}) {
    rt_.input().ReleaseAllKeys();
    for (int scanCode : keys) rt_.input().SetKey(scanCode, true);
    return RunFrame();
  }

  // A press: one frame held, one released.
  void Press(int scanCode) {
    Frame({scanCode});
    Frame();
  }

  // Runs frames until the state changes; the number of frames run.
  int FramesWhileIn(int state, int limit = 2000) {
    int frames = 0;
    while (game.shell.gameState == state && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  // Starts the game, runs boot and enters the title as the logo's end does (the logo's
  // own tests run it through).
  void StartToTitle() {
    WriteBootData();
    Start();
    FramesWhileIn(STATE_BOOT);
    ASSERT_EQ(game.shell.gameState, STATE_LOGO);
    game.shell.gameState = STATE_TITLE;
    game.shell.screenEntered = 0;
    game.shell.menuCursor = 0;
    Frame();
  }

  int Shows() { return rt_.presenter().showCount; }
  uint32_t ShownPixel(int x, int y) { return rt_.presenter().Last().Pixel(x, y) & 0xFFFFFF; }

  using ShownFrame = platform::RecordingPresenter::Frame;
  ShownFrame LastShown() { return rt_.presenter().Last(); }

  // Whether the frame holds the text at (x, y) as the text alone drawn there in that colour
  // over black shows it: every pixel of one line's height, along the text's width and on past
  // it as far as a longer text would go, within 2 of it in each channel. (The text is drawn
  // alone in a frame of its own: a test keeps the screen's frame before it asks.)
  ::testing::AssertionResult ShowsText(const ShownFrame& shown, int x, int y, unsigned colour, const char* text) {
    constexpr int kLineHeight = 15;  // the closest pitch the screens set lines at
    constexpr int kPast = 40;        // a longer text's next few characters
    SetDrawBlendMode(kBlendNone, 0);
    SetDrawBright(255, 255, 255);
    ClearDrawScreen();
    DrawString(x, y, text, colour, 0);
    FlipScreen();
    const platform::RecordingPresenter::Frame& alone = rt_.presenter().Last();
    if (shown.width != alone.width || shown.height != alone.height) {
      return ::testing::AssertionFailure() << "no frame of the screen's size was shown";
    }
    const int right = std::min(x + GetDrawStringWidth(text, -1) + kPast, shown.width);
    int differ = 0, firstX = 0, firstY = 0;
    for (int py = y; py < y + kLineHeight && py < shown.height; ++py) {
      for (int px = x; px < right; ++px) {
        const uint32_t a = shown.Pixel(px, py), b = alone.Pixel(px, py);
        bool same = true;
        for (int shift : {0, 8, 16}) {
          same = same && std::abs(static_cast<int>(a >> shift & 255) - static_cast<int>(b >> shift & 255)) <= 2;
        }
        if (same) continue;
        if (differ++ == 0) firstX = px, firstY = py;
      }
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels of the line at (" << x << ", " << y
                                         << ") differ from the text drawn alone, the first at (" << firstX << ", "
                                         << firstY << ")";
  }
};

constexpr uint32_t Xrgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

}  // namespace shell_test
