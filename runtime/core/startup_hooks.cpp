/*
 * Holds the single table of calls that start-up lends and forwards each entry to it when set. With
 * an entry unset, the pump gives -1 once the window's end flag is up and 0 before; InitScreenLog
 * gives -1, and the others do nothing and give 0.
 */
#include "runtime/core/startup_hooks.h"

#include "runtime/core/window.h"

namespace rt {
namespace {

StartupHooks g_hooks;

}  // namespace

StartupHooks& GetStartupHooks() { return g_hooks; }

int ProcessMessageImpl() {
  if (g_hooks.processMessage) return g_hooks.processMessage();
  return GetWindowEndFlag() ? -1 : 0;
}

void WaitWhileInactive() {
  if (g_hooks.waitWhileInactive) g_hooks.waitWhileInactive();
}

void WindowProc(const platform::WindowEvent& event) {
  if (g_hooks.windowProc) g_hooks.windowProc(event);
}

int ApplyWindowStyle() { return g_hooks.applyWindowStyle ? g_hooks.applyWindowStyle() : 0; }

int InitScreenLog() { return g_hooks.initScreenLog ? g_hooks.initScreenLog() : -1; }

int DrawScreenLog() { return g_hooks.drawScreenLog ? g_hooks.drawScreenLog() : 0; }

}  // namespace rt
