/*
 * Sets up the headless test runtime. The constructor points the platform's clock, window, input,
 * audio and presenter hooks at the fixture's fakes, wipes the runtime's global state and sets the
 * game's screen mode. The destructor undoes this in reverse.
 */
#include "tests/support/headless_runtime.h"

#include <thread>

#include "platform/system/thread.h"
#include "platform/window/window.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/image/display_state.h"

namespace testing_support {
namespace {

// Each clock read moves time on 50 microseconds, so code spinning on the clock ends after a
// bounded number of reads.
constexpr uint64_t kClockStepUs = 50;
constexpr uint64_t kStartUs = 5000000;
constexpr int kGameScreenWidth = 800;
constexpr int kGameScreenHeight = 600;
constexpr int kGameScreenBits = 32;
constexpr int kGameRefreshRate = 60;

// Defaults for log, runtime, window settings and display state, so one test's leftovers cannot
// reach the next.
void ResetRuntimeState() {
  rt::GetLogState() = rt::LogState{};
  rt::GetRuntimeState() = rt::RuntimeState{};
  rt::GetWindowState().settings = rt::WindowSettings{};
  rt::ResetDisplayState();
}

}  // namespace

void SteppingClock::Sleep(uint32_t ms) {
  us_ += uint64_t{ms} * 1000;
  std::this_thread::yield();
}

HeadlessRuntime::HeadlessRuntime() : windows_(dir_.path()), clock_(kStartUs, kClockStepUs) {
  platform::SetClock(&clock_);
  platform::SetWindowSystem(&windows_);
  platform::SetInputBackend(&input_);
  platform::SetAudioSinkOverride(&audio_);
  platform::SetPresenterOverride(&presenter_);
  // Like SDL: only the thread that makes the window takes its messages.
  windows_.SetTakingThread(platform::CurrentThreadId());
  ResetRuntimeState();
  SetScreenMode(kGameScreenWidth, kGameScreenHeight, kGameScreenBits, kGameRefreshRate);
}

// The library ends first, while the fakes it calls are still installed.
HeadlessRuntime::~HeadlessRuntime() {
  EndLibrary();
  platform::SetWindowSystem(nullptr);
  platform::SetInputBackend(nullptr);
  platform::SetAudioSinkOverride(nullptr);
  platform::SetPresenterOverride(nullptr);
  platform::SetClock(nullptr);
  ResetRuntimeState();
}

std::string HeadlessRuntime::Log() const { return ReadFileBytes(dir_.File("Log.txt")); }

// Returns the last needle's position. Each search starts one past the previous match, so matches
// may overlap: "abcd" with {"b","c"} gives 2, with {"c","b"} gives -1. An empty list gives -1.
int FindInOrder(const std::string& haystack, std::initializer_list<const char*> needles) {
  size_t from = 0;
  int last = -1;
  for (const char* needle : needles) {
    size_t at = haystack.find(needle, from);
    if (at == std::string::npos) return -1;
    last = static_cast<int>(at);
    from = at + 1;
  }
  return last;
}

}  // namespace testing_support
