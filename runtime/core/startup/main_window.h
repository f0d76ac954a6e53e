// The runtime's main window: creation with the check against a second running instance,
// the window procedure, the message pump with its message thread, and the window's end.
// Its state record is runtime/core/window.h; start-up installs the pump, the wait and the
// window procedure as the entries the subsystems below call (runtime/core/startup_hooks.h).
#pragma once
#include <cstdint>

#include "platform/window/window.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/core/window.h"

namespace rt {

constexpr int kMaxDroppedFiles = 1000;
// Messages one pass of the pump handles; the message thread makes one pass per call.
constexpr int kMessagesPerPass = 5;
// The message thread pumps this often.
constexpr uint32_t kMessageThreadPeriodMs = 17;
// How long window creation pumps before fitting the window.
constexpr uint32_t kCreationPumpMs = 200;
// The timer check at window creation: at most this long, or until a clock changed this often.
constexpr uint32_t kTimerCheckMs = 1000;
constexpr int kTimerCheckChanges = 60;

constexpr char kDefaultWindowText[] = "RtLib";
constexpr char kDefaultClassName[] = "RTWNDCLS";

// Creation and end.
int CreateMainWindow();
int EndMainWindow();

// The pump behind ProcessMessageImpl. 0 while the window lives, -1 once it ended.
int PumpWindowMessages();
// The wait behind WaitWhileInactive.
void WaitForActivation();
// Waits ms milliseconds while pumping; runs outside the library lock.
int WaitTimeImpl(int ms);
void MessageThreadProc();

// The window procedure behind WindowProc: one message.
void HandleWindowEvent(const platform::WindowEvent& event);
void OnWindowMove(int x, int y);
// The character code a key-down pushes into the character-code buffer, -1 for none.
int CharCodeOfKeyDown(int virtualKey);
// The character code a typed character pushes, -1 for none.
int CharCodeOfChar(int ch);

}  // namespace rt
