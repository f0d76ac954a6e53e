/*
 * Holds the one WindowState the runtime shares; the getters read it without a lock, the end flag
 * as an atomic load and the rest as plain reads.
 */
#include "runtime/core/window.h"

namespace rt {
namespace {

WindowState g_window;

}  // namespace

WindowState& GetWindowState() { return g_window; }

int GetWindowEndFlag() { return g_window.windowEnded.load(); }
platform::Window* GetMainWindowHandle() { return g_window.session.window; }
int GetWindowModeFlag() { return g_window.settings.windowMode; }

// Any out pointer may be null and is then skipped; the answer is always 0.
int GetDesktopInfo(int* width, int* height, int* colorBits) {
  const platform::DesktopInfo& d = g_window.session.desktop;
  if (width) *width = d.width;
  if (height) *height = d.height;
  if (colorBits) *colorBits = d.colorBits;
  return 0;
}

int GetWindowActiveFlag() { return g_window.session.active; }
int GetWindowClosingFlag() { return g_window.session.closing; }

double GetWindowScale() {
  if (!g_window.settings.windowMode) return 1.0;
  return g_window.settings.scale > 0.0 ? g_window.settings.scale : 1.0;
}

}  // namespace rt
