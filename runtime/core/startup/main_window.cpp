#include "runtime/core/startup/main_window.h"

#include <system_error>

#include "platform/input/input_record.h"
#include "platform/system/clock.h"
#include "platform/system/system_info.h"
#include "platform/system/thread.h"
#include "platform/text/codepage.h"
#include "runtime/core/library_lock.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/random.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/window_mode.h"
#include "runtime/core/time.h"
#include "runtime/input/key_input.h"

namespace rt {
namespace {

constexpr double kBytesPerMegabyte = 1048576.0;
// The millisecond clock's step; this platform has no coarser timer period to report.
constexpr int kTimerPeriodMs = 1;

void LogMemoryStatus() {
  platform::MemoryTotals memory;
  if (!platform::QueryMemoryTotals(&memory)) return;
  LogAddFormat("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ", memory.totalBytes / kBytesPerMegabyte,
               memory.freeBytes / kBytesPerMegabyte);
}

// Compares how often the millisecond clock and the microsecond counter change, pumping
// meanwhile, and keeps the counter when it is at least as fine.
void CheckTimerResolution() {
  RuntimeState& runtime = GetRuntimeState();
  runtime.perfFrequency = kPerfCounterFrequency;
  runtime.perfCounter = 1;
  LogAdd("タイマーの精度を検査します\n");
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.Milliseconds();
  uint32_t lastMs = start;
  uint64_t lastUs = clock.Microseconds();
  int msChanges = 0;
  int usChanges = 0;
  while (clock.Milliseconds() - start < kTimerCheckMs && msChanges < kTimerCheckChanges &&
         usChanges < kTimerCheckChanges) {
    uint32_t ms = clock.Milliseconds();
    uint64_t us = clock.Microseconds();
    if (ms != lastMs) ++msChanges;
    if (us != lastUs) ++usChanges;
    lastMs = ms;
    lastUs = us;
    if (ProcessMessageImpl() != 0) break;
  }
  LogAddFormat("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", msChanges,
               usChanges);
  if (msChanges <= usChanges) {
    LogAddFormat("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ",
                 runtime.perfFrequency * 0.001);
  } else {
    LogAddFormat("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ", kTimerPeriodMs);
    runtime.perfCounter = 0;
  }
}

platform::WindowParams CreationParams() {
  const WindowSettings& settings = GetWindowState().settings;
  const WindowSession& s = GetWindowState().session;
  platform::WindowParams params;
  params.titleUtf8 = platform::ShiftJisToUtf8(settings.text);
  // The software display asked for at the start draws without OpenGL for the whole run.
  params.openGl = IsDirectDrawUsed() != 0;
  if (settings.windowMode) {
    LogAdd("ウインドウモード起動用のウインドウを作成します\n");
    params.width = ScaledClientWidth();
    params.height = ScaledClientHeight();
    params.x = (s.desktop.width - params.width) / 2;
    params.y = (s.desktop.height - params.height) / 2;
  } else {
    LogAdd("フルスクリーンモード用のウインドウを作成します\n");
    params.fullScreen = true;
    params.width = ScreenWidth();
    params.height = ScreenHeight();
  }
  return params;
}

void PumpFor(uint32_t ms) {
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.Milliseconds();
  while (clock.Milliseconds() - start < ms) {
    if (ProcessMessageImpl() != 0) break;
    clock.Sleep(1);
  }
}

void StartMessageThread() {
  try {
    GetWindowState().messageThread = std::thread(MessageThreadProc);
  } catch (const std::system_error&) {
    GetWindowState().messageThreadEnded = 1;
    LogAdd("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n");
  }
}

void EndMessageThread() {
  if (!GetWindowState().messageThread.joinable()) return;
  // A queued message thread gives up its wait for the lock once it sees the end flag.
  WakeLibraryLockWaiters();
  if (GetWindowState().messageThread.get_id() == std::this_thread::get_id()) {
    GetWindowState().messageThread.detach();  // a fatal end on the message thread itself
  } else {
    GetWindowState().messageThread.join();
  }
}

}  // namespace

int CreateMainWindow() {
  WindowSettings& settings = GetWindowState().settings;
  WindowSession& s = GetWindowState().session;
  platform::WindowSystem& system = platform::GetWindowSystem();

  s = WindowSession{};
  GetWindowState().windowEnded = 0;
  GetWindowState().messageThreadEnded = 0;
  if (settings.className.empty()) {
    settings.className = settings.text.empty() ? kDefaultClassName : settings.text;
  }
  s.mainThreadId = platform::CurrentThreadId();
  LogMemoryStatus();
  system.QueryDesktop(&s.desktop);
  CheckTimerResolution();
  const uint32_t seed = ReadTimeMs();
  SeedRandom(seed);
  // A key log replays the play only from the same seed.
  platform::NoteKeyLogSeed(seed);

  LogAdd("ソフトの二重起動検査... ");
  if (!system.AcquireInstanceLock(settings.className)) {
    LogAdd("二重起動されています、ソフトを終了します\n");
    GetWindowState().windowEnded = 1;
    return -1;
  }
  s.instanceLocked = 1;
  LogAdd("二重起動はされていませんでした\n");

  s.creating = 1;
  if (settings.text.empty()) settings.text = kDefaultWindowText;
  s.window = system.CreateWindow(CreationParams());
  if (!s.window) {
    GetWindowState().windowEnded = 1;
    s.creating = 0;
    system.ReleaseInstanceLock();
    s.instanceLocked = 0;
    return LogAdd("ウインドウの作成に失敗しました\n");
  }
  s.windowMade = 1;
  s.everMade = 1;
  s.window->Show();
  LoadWindowIcon();
  // SDL keeps the screen-saver setting per video session, so it is switched off only now.
  system.SetScreenSaverEnabled(false);

  s.closing = 0;
  s.destroyed = 0;
  s.active = 1;
  if (!settings.windowMode) {
    LogAdd("カーソルを不可視にしました\n");
    system.SetCursorVisible(false);
  }
  LogAdd("ＩＭＥを無効にしました\n");
  // input: switching the input method off for the window joins here
  if (settings.windowMode) s.clientRect = s.window->ClientRect();
  s.fontCharSet = 1;

  SetMouseVisibleImpl(settings.windowMode ? 1 : 0);
  GetRuntimeState().ending = 0;
  s.window->BringToFront(false);
  PumpFor(kCreationPumpMs);
  FitWindowToClientSize();
  s.creating = 0;

  StartMessageThread();
  return 0;
}

int EndMainWindow() {
  WindowSession& s = GetWindowState().session;
  if (!s.windowMade) return 0;
  platform::WindowSystem& system = platform::GetWindowSystem();
  system.SetScreenSaverEnabled(true);
  // input: switching the input method back on joins here
  system.SetCursorVisible(true);
  s.mouseVisible = 1;
  if (!s.closing) {
    s.closing = 1;
    platform::WindowEvent close;
    close.type = platform::WindowEventType::kClose;
    system.PostEvent(close);
  }
  // Messages reach only the thread that made the window; anywhere else the pump would
  // wait for ever.
  if (platform::CurrentThreadId() == s.mainThreadId) {
    while (ProcessMessageImpl() == 0) {
    }
  }
  GetWindowState().windowEnded = 1;
  system.ReleaseInstanceLock();
  s.instanceLocked = 0;
  DeleteAllKeyInputs();
  FreeDroppedFiles();
  EndMessageThread();
  // A quit request from the system ends the pump before the window is closed.
  if (s.window) {
    system.DestroyWindow(s.window);
    s.window = nullptr;
  }
  s.windowMade = 0;
  return 0;
}

}  // namespace rt
