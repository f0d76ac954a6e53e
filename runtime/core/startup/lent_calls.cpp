/*
 * Fills the core's start-up hook table with start-up's pump, wait, window procedure, window style,
 * screen-log and shut-down calls, so lower subsystems reach them through the table.
 * InitLibraryImpl runs it before any subsystem starts.
 */
#include "runtime/core/startup/lent_calls.h"

#include "runtime/core/startup/main_window.h"
#include "runtime/core/startup/screen_log.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/window_mode.h"
#include "runtime/core/startup_hooks.h"

namespace rt {

void LendStartupCalls() {
  StartupHooks& hooks = GetStartupHooks();
  hooks.processMessage = PumpWindowMessages;
  hooks.waitWhileInactive = WaitForActivation;
  hooks.windowProc = HandleWindowEvent;
  hooks.applyWindowStyle = ApplyWindowStyleToWindow;
  hooks.initScreenLog = CreateScreenLog;
  hooks.drawScreenLog = DrawScreenLogLines;
  hooks.endLibrary = EndLibraryImpl;
}

}  // namespace rt
