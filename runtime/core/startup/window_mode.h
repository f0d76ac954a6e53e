// Window or full-screen mode and the window's settings: text, icon, scale, cursor, pointer
// position and wheel. Made before start-up they are stored for window creation; later they
// act on the window at once.
#pragma once
#include <cstdint>

#include "runtime/display/screen_mode.h"

namespace rt {

// A mode switch after start-up waits at most this long for the display change to arrive.
constexpr uint32_t kModeChangeWaitLimitMs = 1000;
// Full screen: the pointer within this many pixels of the top counts as over the menu band.
constexpr int kMenuBandHeight = 60;
// Where the icon of an icon resource id lies in the data set.
constexpr char kIconPathFormat[] = "icon/%d.bmp";

int ChangeWindowModeImpl(int flag);
int SetWindowModeFlag(int flag);
// The window style of the current mode, behind ApplyWindowStyle (startup_hooks.h).
int ApplyWindowStyleToWindow();
int FitWindowToClientSize();
int SetWindowScaleImpl(double scale);
int SetMainWindowTextImpl(const char* text);
int SetWindowIconImpl(int id);
int SetMouseVisibleImpl(int flag);
// The pointer in the screen's pixels, mapped back through the placement of the picture in the
// client area; outside the screen (below 0, or at its size or beyond) over a black bar or
// beyond the window.
int GetMousePositionImpl(int* x, int* y);
// Whether the pointer is over the picture: a wheel turned elsewhere is not the game's.
bool PointerOverScreen();
int GetMouseWheelImpl();
// The window's menu: the platform's window has none, so enabling it changes nothing and no
// menu is ever shown.
int SetMenuEnabled(int flag);
int IsMenuShown();
int RefreshFullScreenMenu();

// Applies the stored icon to the window; the system's default icon stays when the icon's
// file is missing.
void LoadWindowIcon();

}  // namespace rt
