// The calls the subsystems make up into start-up (runtime/core/startup/), which lies above
// them all: the message pump, the wait while the application is inactive, the window
// procedure, the window's style, the on-screen log and the shut-down of a fatal end. Start-up
// lends its functions as it begins (core/startup/lent_calls.cpp); without them (before
// start-up, or a program that never starts the runtime, so never has a window) each entry
// does what it would do with no window.
#pragma once

namespace platform {
struct WindowEvent;
}

namespace rt {

struct StartupHooks {
  int (*processMessage)() = nullptr;
  void (*waitWhileInactive)() = nullptr;
  void (*windowProc)(const platform::WindowEvent& event) = nullptr;
  int (*applyWindowStyle)() = nullptr;
  int (*initScreenLog)() = nullptr;
  int (*drawScreenLog)() = nullptr;
  int (*endLibrary)() = nullptr;  // FatalExit's shut-down
};

StartupHooks& GetStartupHooks();

// The pump: 0 while the window lives, -1 once it ended.
int ProcessMessageImpl();
// Blocks while the application is inactive (drawing calls this before touching the screen).
void WaitWhileInactive();
// The window procedure: one message.
void WindowProc(const platform::WindowEvent& event);
// Gives the window the style of the current mode (window or full screen).
int ApplyWindowStyle();
// The on-screen log: made again (0, or -1 while graphics or the main window are missing), and
// drawn over the screen.
int InitScreenLog();
int DrawScreenLog();

}  // namespace rt
