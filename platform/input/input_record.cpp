/*
 * Converts key logs between text and KeyLog, and records one while the game runs. A log is a
 * header, the recorded files, a seed, the highest opened pad slot, then runs of identical frames.
 * KeyLogRecorder wraps another backend: BeginFrame samples the keyboard and the open pads once per
 * frame. Until the next BeginFrame the runtime reads those samples, so it sees exactly what is
 * logged. A run's line is appended when a differing frame ends it. ProgramInputBackend decides
 * once, from the environment, whether the program's backend is wrapped by a recorder writing to a
 * file.
 */
#include "platform/input/input_record.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr char kHeader[] = "key log 1";

// A resting pad has zero axes and buttons, but centred point-of-view hats, which are not zero.
PadState RestingPad() {
  PadState s{};
  for (uint32_t& p : s.pov) p = kPovCentred;
  return s;
}

// A byte comparison, so two states match only when every field does.
bool SamePad(const PadState& a, const PadState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Lowercase, two digits per byte, high nibble first: byte 0xA5 becomes "a5".
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// An odd length or a pair that does not parse as two hex digits fails. An empty string gives no
// bytes and succeeds.
bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    *bytes += static_cast<char>(v);
  }
  return true;
}

// The slot and eight axes are written in decimal, then the four hats in hex (a centred hat reads
// ffffffff). Last comes a hex mask with bit i set for each pressed button i. The stream is left in
// decimal.
void AppendPad(std::ostringstream& out, int slot, const PadState& s) {
  out << " pad " << slot << std::dec;
  for (int32_t v : {s.x, s.y, s.z, s.rx, s.ry, s.rz, s.sliders[0], s.sliders[1]}) out << ' ' << v;
  out << std::hex;
  for (uint32_t p : s.pov) out << ' ' << p;
  uint32_t buttons = 0;
  for (int i = 0; i < kPadButtonCount; ++i) {
    if (s.buttons[i] & kPressed) buttons |= 1u << i;
  }
  out << ' ' << buttons << std::dec;
}

// Held key codes are written in hex, in ascending order, and the keys word appears only when some
// key is held.
std::string RunLine(int count, const KeyLogFrame& frame) {
  std::ostringstream out;
  out << "frames " << count;
  if (!frame.keys.empty()) {
    out << " keys" << std::hex;
    for (int k : frame.keys) out << ' ' << k;
    out << std::dec;
  }
  for (const auto& [slot, state] : frame.pads) AppendPad(out, slot, state);
  return out.str();
}

// Reads a "frames" line's words after the count into *frame.
bool ParseRun(std::istringstream& in, KeyLogFrame* frame) {
  std::string word;
  // A bare word is a key code only after "keys" and before the first pad; anywhere else it fails
  // the line.
  bool inKeys = false;
  while (in >> word) {
    if (word == "keys") {
      inKeys = true;
      continue;
    }
    if (word == "pad") {
      inKeys = false;
      int slot = -1;
      PadState s{};
      in >> std::dec >> slot;
      for (int32_t* v : {&s.x, &s.y, &s.z, &s.rx, &s.ry, &s.rz, &s.sliders[0], &s.sliders[1]}) in >> *v;
      in >> std::hex;
      for (uint32_t& p : s.pov) in >> p;
      uint32_t buttons = 0;
      in >> buttons >> std::dec;
      // A failed read in any of the pad's fields sets the stream's fail state, caught here with
      // the slot's 0..7 range.
      if (!in || slot < 0 || slot >= 8) return false;
      for (int i = 0; i < kPadButtonCount; ++i) s.buttons[i] = (buttons >> i) & 1 ? kPressed : 0;
      frame->pads.emplace_back(slot, s);
      continue;
    }
    if (!inKeys) return false;
    char* end = nullptr;
    const long code = std::strtol(word.c_str(), &end, 16);
    // Codes 0 and 256 or above are refused, as is any trailing character.
    if (*end != '\0' || code <= 0 || code >= kKeyCount) return false;
    frame->keys.push_back(static_cast<int>(code));
  }
  return true;
}

}  // namespace

// Keys and pads compare in order as well as value. BeginFrame builds both in ascending order, so
// equal input gives equal frames.
bool operator==(const KeyLogFrame& a, const KeyLogFrame& b) {
  if (a.keys != b.keys || a.pads.size() != b.pads.size()) return false;
  for (size_t i = 0; i < a.pads.size(); ++i) {
    if (a.pads[i].first != b.pads[i].first || !SamePad(a.pads[i].second, b.pads[i].second)) return false;
  }
  return true;
}

int KeyLog::FrameCount() const {
  int n = 0;
  for (const auto& run : runs) n += run.first;
  return n;
}

// Each run is expanded into count copies of its frame.
std::vector<KeyLogFrame> KeyLog::Frames() const {
  std::vector<KeyLogFrame> out;
  out.reserve(static_cast<size_t>(FrameCount()));
  for (const auto& [count, frame] : runs) out.insert(out.end(), static_cast<size_t>(count), frame);
  return out;
}

bool ParseKeyLog(const std::string& text, KeyLog* log, std::string* error) {
  *log = KeyLog{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const char* what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // A trailing carriage return is dropped, so logs with CRLF line ends read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != kHeader) return fail("not a key log");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "frames") {
      int count = 0;
      KeyLogFrame frame;
      if (!(in >> count) || count <= 0) return fail("a run needs a frame count");
      if (!ParseRun(in, &frame)) return fail("unreadable keys or pad");
      log->runs.emplace_back(count, std::move(frame));
    } else if (word == "seed") {
      if (!(in >> log->seed)) return fail("no seed");
      log->seedKnown = true;
    } else if (word == "opened") {
      int slot = -1;
      if (!(in >> word >> slot) || word != "pad" || slot < 0 || slot >= 8) return fail("no pad slot");
      // pads becomes the highest opened slot plus one, so opening only slot 2 gives 3.
      if (slot + 1 > log->pads) log->pads = slot + 1;
    } else if (word == "file") {
      KeyLogFile f;
      size_t size = 0;
      std::string hex;
      if (!(in >> f.path >> size)) return fail("a file needs its path and size");
      in >> hex;
      if (!FromHex(hex, &f.bytes) || f.bytes.size() != size) return fail("the file's bytes do not match its size");
      f.present = true;
      log->files.push_back(std::move(f));
    } else if (word == "absent") {
      KeyLogFile f;
      if (!(in >> f.path)) return fail("no path");
      log->files.push_back(std::move(f));
    } else {
      return fail("unknown line");
    }
  }
  if (number == 0) return fail("empty");
  return true;
}

// Files, seed, opened pads, then runs, in this order: the text ParseKeyLog reads back.
std::string FormatKeyLog(const KeyLog& log) {
  std::ostringstream out;
  out << kHeader << "\n";
  for (const KeyLogFile& f : log.files) {
    if (f.present) {
      out << "file " << f.path << ' ' << f.bytes.size() << ' ' << Hex(f.bytes) << "\n";
    } else {
      out << "absent " << f.path << "\n";
    }
  }
  if (log.seedKnown) out << "seed " << log.seed << "\n";
  for (int slot = 0; slot < log.pads; ++slot) out << "opened pad " << slot << "\n";
  for (const auto& [count, frame] : log.runs) out << RunLine(count, frame) << "\n";
  return out.str();
}

KeyLogRecorder::KeyLogRecorder(InputBackend* inner, std::FILE* out) : inner_(inner), out_(out) {
  for (PadState& p : pads_) p = RestingPad();
}

KeyLogRecorder::~KeyLogRecorder() { Close(); }

// Each line is flushed at once, so a killed process keeps what was recorded.
void KeyLogRecorder::WriteLine(const std::string& line) {
  if (!out_) return;
  std::fputs(line.c_str(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

// A file that cannot be opened is written as an absent line.
void KeyLogRecorder::WriteHeader(const std::vector<std::string>& filePaths) {
  WriteLine(kHeader);
  for (const std::string& path : filePaths) {
    std::ifstream in(path, std::ios::binary);
    KeyLogFile f{path, bool(in), {}};
    if (in) f.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    KeyLog one;
    one.files.push_back(std::move(f));
    // The file's line alone: the header line is already out.
    std::string text = FormatKeyLog(one);
    // sizeof counts the terminating NUL, so this removes the header text and its newline. The
    // trailing newline removed next is added back by WriteLine.
    text.erase(0, sizeof kHeader);
    text.pop_back();
    WriteLine(text);
  }
}

void KeyLogRecorder::NoteSeed(uint32_t seed) { WriteLine("seed " + std::to_string(seed)); }

// Only a run with frames is written. A zero count makes the next BeginFrame start a fresh run.
void KeyLogRecorder::EndRun() {
  if (runFrames_ > 0) WriteLine(RunLine(runFrames_, run_));
  runFrames_ = 0;
}

void KeyLogRecorder::BeginFrame() {
  KeyLogFrame frame;
  uint8_t keys[kKeyCount] = {};
  // A failed read keeps the previous keys, so no change is noted for it.
  if (!inner_->ReadKeyboard(keys)) std::memcpy(keys, keys_, sizeof keys);
  // The flag stays set until the runtime reads through ReadKeyboard.
  if (std::memcmp(keys, keys_, sizeof keys) != 0) keysChanged_ = true;
  std::memcpy(keys_, keys, sizeof keys);
  for (int k = 0; k < kKeyCount; ++k) {
    if (keys_[k] & kPressed) frame.keys.push_back(k);
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!slotOpen_[slot]) continue;
    PadState s;
    // A pad whose read fails keeps its last state, which is still logged.
    if (inner_->ReadPad(slot, &s)) {
      if (!SamePad(s, pads_[slot])) padChanged_[slot] = true;
      pads_[slot] = s;
    }
    frame.pads.emplace_back(slot, pads_[slot]);
  }
  // A frame that differs ends the run. With the same keys held for three frames and a change on
  // the fourth, that BeginFrame writes "frames 3" and starts a new run.
  if (runFrames_ > 0 && !(frame == run_)) EndRun();
  if (runFrames_ == 0) run_ = std::move(frame);
  ++runFrames_;
}

// A second call does nothing: the run count is zero and the file pointer null.
void KeyLogRecorder::Close() {
  EndRun();
  if (out_) std::fclose(out_);
  out_ = nullptr;
}

bool KeyLogRecorder::OpenDeviceLayer() { return inner_->OpenDeviceLayer(); }

void KeyLogRecorder::CloseDeviceLayer() {
  inner_->CloseDeviceLayer();
  // Closed slots are no longer sampled or logged.
  for (bool& open : slotOpen_) open = false;
}

bool KeyLogRecorder::OpenKeyboard() { return inner_->OpenKeyboard(); }
void KeyLogRecorder::CloseKeyboard() { inner_->CloseKeyboard(); }
bool KeyLogRecorder::OpenMouse() { return inner_->OpenMouse(); }
void KeyLogRecorder::CloseMouse() { inner_->CloseMouse(); }

bool KeyLogRecorder::ReadKeyboard(uint8_t keys[kKeyCount]) {
  // The frame's sample, not the live keyboard, so the game reads what was logged.
  std::memcpy(keys, keys_, kKeyCount);
  keysChanged_ = false;
  return true;
}

bool KeyLogRecorder::KeyboardChanged() { return keysChanged_; }

// The mouse serves the stage editor only; the log leaves it out.
bool KeyLogRecorder::ReadMouseButtons(uint8_t buttons[kMouseButtonCount]) { return inner_->ReadMouseButtons(buttons); }

int KeyLogRecorder::CountPadDevices() { return inner_->CountPadDevices(); }

// An "opened pad" line is written only for a slot above the highest so far, the rule ParseKeyLog
// applies. Reopening a slot writes nothing, and an out-of-range slot is passed on without being
// logged.
bool KeyLogRecorder::OpenPad(int device, int slot, PadInfo* info) {
  if (!inner_->OpenPad(device, slot, info)) return false;
  if (slot >= 0 && slot < kSlots) {
    // Until the next frame reads it, the pad rests, as a replay's pads do.
    slotOpen_[slot] = true;
    pads_[slot] = RestingPad();
    padChanged_[slot] = true;
    if (slot + 1 > padsOpened_) {
      padsOpened_ = slot + 1;
      WriteLine("opened pad " + std::to_string(slot));
    }
  }
  return true;
}

void KeyLogRecorder::ClosePad(int slot) {
  inner_->ClosePad(slot);
  if (slot >= 0 && slot < kSlots) slotOpen_[slot] = false;
}

bool KeyLogRecorder::ReadPad(int slot, PadState* state) {
  if (slot < 0 || slot >= kSlots || !slotOpen_[slot]) return false;
  *state = pads_[slot];
  padChanged_[slot] = false;
  return true;
}

bool KeyLogRecorder::PadChanged(int slot) { return slot >= 0 && slot < kSlots && slotOpen_[slot] && padChanged_[slot]; }

// Effects and the fall-back joystick functions pass through unrecorded.
bool KeyLogRecorder::SetPadEffect(int slot, PadEffect effect, bool on) { return inner_->SetPadEffect(slot, effect, on); }
bool KeyLogRecorder::ReadRawPadCaps(int number, RawPadCaps* caps) { return inner_->ReadRawPadCaps(number, caps); }
bool KeyLogRecorder::ReadRawPad(int number, RawPadState* state) { return inner_->ReadRawPad(number, state); }

namespace {

// Guards the recorder pointer, the one-time decision and the frame hook.
std::mutex g_programMutex;
KeyLogRecorder* g_programRecorder = nullptr;
bool g_programDecided = false;
std::function<void()> g_frameHook;

// Colon-separated; empty items are skipped, and a null list gives none.
std::vector<std::string> SplitPaths(const char* list) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(list ? list : "");
  while (std::getline(in, item, ':')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

// The first call decides. The recorder wraps the sdl backend given then, and later calls return it
// whatever they pass. Without a log, each call returns its own sdl.
InputBackend* ProgramInputBackend(InputBackend* sdl) {
  std::lock_guard<std::mutex> lock(g_programMutex);
  if (!g_programDecided) {
    g_programDecided = true;
    const char* path = std::getenv(kKeyLogVariable);
    if (path && *path) {
      // A log is appended to as the play goes rather than written whole and renamed: a game
      // that is killed keeps what it recorded.
      if (std::FILE* out = std::fopen(path, "w")) {
        // Closed, its last run written, when the program ends.
        static KeyLogRecorder recorder(sdl, out);
        recorder.WriteHeader(SplitPaths(std::getenv(kKeyLogFilesVariable)));
        g_programRecorder = &recorder;
      } else {
        std::fprintf(stderr, "%s: cannot write the key log %s\n", kKeyLogVariable, path);
      }
    }
  }
  if (g_programRecorder) return g_programRecorder;
  return sdl;
}

void NoteKeyLogSeed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(g_programMutex);
  if (g_programRecorder) g_programRecorder->NoteSeed(seed);
}

bool KeyLogWritten() {
  std::lock_guard<std::mutex> lock(g_programMutex);
  return g_programRecorder != nullptr;
}

// The hook runs under the lock on every frame, even without a recorder. It must not call these
// functions, since std::mutex is not recursive.
void BeginKeyLogFrame() {
  std::lock_guard<std::mutex> lock(g_programMutex);
  if (g_programRecorder) g_programRecorder->BeginFrame();
  if (g_frameHook) g_frameHook();
}

void SetKeyLogFrameHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_programMutex);
  g_frameHook = std::move(hook);
}

// The remainder carries the fraction between calls. With rate R and F log frames per second, each
// call returns (remainder + R) / F and keeps the rest, so F calls return exactly R sound frames.
int KeyLogSoundFrames(uint32_t rate, uint32_t* remainder) {
  *remainder += rate;
  const int frames = static_cast<int>(*remainder / kKeyLogFramesPerSecond);
  *remainder %= kKeyLogFramesPerSecond;
  return frames;
}

}  // namespace platform
