/*
 * Implements the scripted window system. FakeWindow records each call in public fields that tests
 * read. FakeWindowSystem owns at most one FakeWindow at a time, hands out messages from a
 * mutex-guarded queue filled by Queue or PostEvent, and reports the desktop and pointer the test
 * set. A second CreateWindow fails until DestroyWindow drops the live window, and creating a
 * window empties the queue.
 */
#include "platform/window/window_fake.h"

#include "platform/system/thread.h"

namespace platform {

void FakeWindow::SetTitle(const std::string& utf8) { title = utf8; }

bool FakeWindow::SetIconFromFile(const std::string& path) {
  iconPath = path;
  return iconLoads;
}

void FakeWindow::SetWindowed(int x, int y, int width, int height) {
  fullScreen = false;
  topmost = false;
  client = {x, y, x + width, y + height};
}

void FakeWindow::SetFullScreen(int width, int height) {
  fullScreen = true;
  // A window that has a system which offers no screen modes covers the desktop at its own size,
  // such as the default 1920x1080. Otherwise the window takes the requested size.
  if (system && !system->screenModesOffered) {
    client = {0, 0, system->desktop.width, system->desktop.height};
  } else {
    client = {0, 0, width, height};
  }
}

void FakeWindow::SetClientSize(int width, int height) {
  client.right = client.left + width;
  client.bottom = client.top + height;
}

Rect FakeWindow::ClientRect() { return client; }
void FakeWindow::Show() { shown = true; }
// Topmost only ever turns on here; only SetWindowed clears it.
void FakeWindow::BringToFront(bool top) { topmost = topmost || top; }
void FakeWindow::FillBlack() { ++blackFills; }

FakeWindowSystem::FakeWindowSystem(std::string lockDirectory)
    : lockDirectory_(std::move(lockDirectory)) {}

bool FakeWindowSystem::QueryDesktop(DesktopInfo* out) {
  if (!desktopAvailable) return false;
  *out = desktop;
  return true;
}

Window* FakeWindowSystem::CreateWindow(const WindowParams& params) {
  // lastParams changes only for a window that is actually made.
  if (failCreate || window_) return nullptr;
  lastParams = params;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.clear();  // a new window starts with no messages, as on SDL
  }
  window_ = std::make_unique<FakeWindow>();
  // The system is set before SetFullScreen, which reads its desktop and screenModesOffered.
  window_->system = this;
  window_->title = params.titleUtf8;
  if (params.fullScreen) {
    window_->SetFullScreen(params.width, params.height);
  } else {
    window_->SetWindowed(params.x, params.y, params.width, params.height);
  }
  ++windowsCreated;
  return window_.get();
}

void FakeWindowSystem::DestroyWindow(Window* window) {
  // A pointer this system did not hand out is ignored.
  if (window && window == window_.get()) window_.reset();
}

bool FakeWindowSystem::TakeEvent(WindowEvent* out) {
  std::lock_guard<std::mutex> guard(mutex_);
  // When a taking thread is set, a call from any other thread finds nothing and leaves the message
  // queued for that thread.
  if (takingThread_ != 0 && CurrentThreadId() != takingThread_) return false;
  if (queue_.empty()) return false;
  *out = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void FakeWindowSystem::PostEvent(const WindowEvent& event) { Queue(event); }

void FakeWindowSystem::SetCursorVisible(bool visible) { cursorVisible = visible; }

void FakeWindowSystem::GetCursorPosition(int* x, int* y) {
  *x = cursorX_;
  *y = cursorY_;
}

// No test holds a key through the window system: keys reach the runtime as events.
bool FakeWindowSystem::IsKeyHeld(int) { return false; }

void FakeWindowSystem::SetScreenSaverEnabled(bool enabled) { screenSaverEnabled = enabled; }

bool FakeWindowSystem::AcquireInstanceLock(const std::string& name) {
  // The name is recorded even when the lock is refused.
  instanceName = name;
  return lock_.Acquire(lockDirectory_, name);
}

void FakeWindowSystem::ReleaseInstanceLock() { lock_.Release(); }

void FakeWindowSystem::Queue(const WindowEvent& event) {
  std::lock_guard<std::mutex> guard(mutex_);
  queue_.push_back(event);
}

void FakeWindowSystem::Queue(WindowEventType type, int a, int b, int c) {
  WindowEvent e;
  e.type = type;
  e.a = a;
  e.b = b;
  e.c = c;
  Queue(e);
}

size_t FakeWindowSystem::QueuedCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return queue_.size();
}

void FakeWindowSystem::SetTakingThread(uint32_t threadId) {
  std::lock_guard<std::mutex> guard(mutex_);
  takingThread_ = threadId;
}


void FakeWindowSystem::SetCursor(int x, int y) {
  cursorX_ = x;
  cursorY_ = y;
}

FakeWindow* FakeWindowSystem::window() { return window_.get(); }

}  // namespace platform
