// Facade rows of start-up and the main window.
#include "platform/input/input_record.h"
#include "runtime/api.h"
#include "runtime/core/library_lock.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/window_mode.h"

int InitLibrary() {
  return rt::WithLibraryLock([] { return rt::InitLibraryImpl(); });
}

int EndLibrary() {
  const int result = rt::WithLibraryLock([] { return rt::EndLibraryImpl(); });
  rt::TearDownLibraryLock();
  return result;
}

// The game pumps messages here once at the top of every frame (the runtime's own waits call
// the Impl): a key log's frames start here.
int ProcessMessage() {
  return rt::WithLibraryLock([] {
    const int result = rt::ProcessMessageImpl();
    platform::BeginKeyLogFrame();
    return result;
  });
}

int ChangeWindowMode(int flag) {
  return rt::WithLibraryLock([&] { return rt::ChangeWindowModeImpl(flag); });
}

int SetMainWindowText(const char* text) {
  return rt::WithLibraryLock([&] { return rt::SetMainWindowTextImpl(text); });
}

int SetWindowIcon(int id) {
  return rt::WithLibraryLock([&] { return rt::SetWindowIconImpl(id); });
}

int SetWindowScale(double scale) {
  return rt::WithLibraryLock([&] { return rt::SetWindowScaleImpl(scale); });
}

int SetMouseVisible(int flag) {
  return rt::WithLibraryLock([&] { return rt::SetMouseVisibleImpl(flag); });
}

int GetMousePosition(int* x, int* y) {
  return rt::WithLibraryLock([&] { return rt::GetMousePositionImpl(x, y); });
}

int GetMouseWheel() {
  return rt::WithLibraryLock([] { return rt::GetMouseWheelImpl(); });
}

// Without the lock: it calls ProcessMessage, which takes it, in a loop.
int WaitTime(int ms) { return rt::WaitTimeImpl(ms); }
