// Key logs: what the keyboard and the pads held on every frame of a play in a real window,
// with what a headless replay needs to play it again exactly (the random generator's seed and
// the user files as they were at the start). The game's input is sampled once a frame while a
// log is written, so every read within a frame sees the same keys whatever the event pump
// brings in meanwhile; a replay then gives each frame its logged keys and nothing else.
//
// The log is text, one line per run of equal frames:
//   key log 1
//   file pre.dat 50 0a0b...           (path, byte count, the bytes in hex)
//   absent data/save1.dat
//   seed 1234567
//   frames 120
//   opened pad 0                      (the runtime opened a pad into slot 0)
//   frames 14 keys c8 2c pad 0 -1000 0 0 0 0 0 0 0 ffffffff ffffffff ffffffff ffffffff 00000001
// Keys are scan codes in hex; a pad is its slot, six axes, two sliders, four points of view in
// hex and its held buttons as a hex mask. Lines starting with '#' are notes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"

namespace platform {

// The game's frames a second. While a log is written the sound is mixed by frames, a 60th of a
// second at the start of each, so what the game hears of its sounds' progress is the same in
// the window and in a replay (which mixes the same way).
constexpr int kKeyLogFramesPerSecond = 60;

// The environment variable that names the log file: set, the program writes a key log.
constexpr char kKeyLogVariable[] = "STEALTH_KEY_LOG";
// Paths (relative to the working directory, separated by ':') of the files whose state at the
// start goes into the log: present with their bytes, or absent.
constexpr char kKeyLogFilesVariable[] = "STEALTH_KEY_LOG_FILES";

// The input of one frame: the keys held (ascending scan codes) and the state of each opened pad.
struct KeyLogFrame {
  std::vector<int> keys;
  std::vector<std::pair<int, PadState>> pads;  // slot, state
};
bool operator==(const KeyLogFrame& a, const KeyLogFrame& b);

struct KeyLogFile {
  std::string path;
  bool present = false;
  std::string bytes;
};

struct KeyLog {
  bool seedKnown = false;
  uint32_t seed = 0;
  int pads = 0;  // pad slots the program opened (0 .. pads - 1)
  std::vector<KeyLogFile> files;
  std::vector<std::pair<int, KeyLogFrame>> runs;  // frame count, input

  int FrameCount() const;
  // The frames one after another.
  std::vector<KeyLogFrame> Frames() const;
};

// Parses a log; false with the line and what is wrong in *error.
bool ParseKeyLog(const std::string& text, KeyLog* log, std::string* error);
// The log's text (the format above).
std::string FormatKeyLog(const KeyLog& log);

// Wraps another backend (the program's SDL one) and writes the log as the play goes. Each
// line is appended and flushed when a run of frames ends, so a game that is killed leaves
// its log complete up to the last change of keys; the run still open is written on Close.
class KeyLogRecorder final : public InputBackend {
 public:
  KeyLogRecorder(InputBackend* inner, std::FILE* out);
  ~KeyLogRecorder() override;
  KeyLogRecorder(const KeyLogRecorder&) = delete;
  KeyLogRecorder& operator=(const KeyLogRecorder&) = delete;

  // Writes the header: the files' state as they are now.
  void WriteHeader(const std::vector<std::string>& filePaths);
  void NoteSeed(uint32_t seed);
  // A new frame: the inner backend's keys and pads are read once and held for the frame.
  void BeginFrame();
  // Writes the open run and closes the file.
  void Close();

  bool OpenDeviceLayer() override;
  void CloseDeviceLayer() override;
  bool OpenKeyboard() override;
  void CloseKeyboard() override;
  bool OpenMouse() override;
  void CloseMouse() override;
  bool ReadKeyboard(uint8_t keys[kKeyCount]) override;
  bool KeyboardChanged() override;
  bool ReadMouseButtons(uint8_t buttons[kMouseButtonCount]) override;
  int CountPadDevices() override;
  bool OpenPad(int device, int slot, PadInfo* info) override;
  void ClosePad(int slot) override;
  bool ReadPad(int slot, PadState* state) override;
  bool PadChanged(int slot) override;
  bool SetPadEffect(int slot, PadEffect effect, bool on) override;
  bool ReadRawPadCaps(int number, RawPadCaps* caps) override;
  bool ReadRawPad(int number, RawPadState* state) override;

 private:
  static constexpr int kSlots = 8;
  void WriteLine(const std::string& line);
  void EndRun();

  InputBackend* inner_;
  std::FILE* out_;
  KeyLogFrame run_;
  int runFrames_ = 0;
  int padsOpened_ = 0;
  uint8_t keys_[kKeyCount] = {};
  bool keysChanged_ = false;
  bool slotOpen_[kSlots] = {};
  PadState pads_[kSlots] = {};
  bool padChanged_[kSlots] = {};
};

// The program's backend: the recorder around `sdl` when kKeyLogVariable names a file that can
// be written, else `sdl` itself. The first call decides.
InputBackend* ProgramInputBackend(InputBackend* sdl);
// True when the program writes a key log.
bool KeyLogWritten();
// Passed on to the program's recorder, if one writes: the random generator's seed, and the
// start of a frame (the game's once-a-frame message pump), which also runs the frame hook.
void NoteKeyLogSeed(uint32_t seed);
void BeginKeyLogFrame();
// Run at the start of every frame (empty: nothing): the sound output mixes a logged play's
// frame here, and a replay's output the same.
void SetKeyLogFrameHook(std::function<void()> hook);
// The sound frames to mix at the start of the next game frame at this rate; *remainder carries
// what a frame's share leaves over (rates that 60 does not divide).
int KeyLogSoundFrames(uint32_t rate, uint32_t* remainder);

}  // namespace platform
