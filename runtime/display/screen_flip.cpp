#include "runtime/display/screen_flip.h"

#include <algorithm>
#include <cstring>

#include "platform/system/clock.h"
#include "runtime/core/log.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/core/window.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/screen_format.h"
#include "runtime/image/display_state.h"

namespace rt {

// Where the device flips its chain the draw path does (full screen); otherwise the back
// screen is shown the common way.
int FlipScreenImpl() {
  DrawPath& path = CurrentDrawPath();
  if (!path.HasScreens()) return -1;
  WaitWhileInactive();
  const int flipped = path.FlipDeviceChain();
  return flipped == DrawPath::kChainNotFlipped ? G_DD_FlipScreen() : flipped;
}

// The draw path shows the back screen: the window's presenter scales the software back
// screen to the client area without waiting for the vertical blank; on the device the back
// surface is copied onto the window's part of the primary, scaled to it.
int G_DD_FlipScreen() {
  ScreenState& s = GetScreenStateRecord();
  DrawPath& path = CurrentDrawPath();
  if (!path.HasScreens()) return -1;
  DrawScreenLogIfShown();
  if (GetDrawState().drawScreen == kFrontScreen) {
    ++s.flipCount;
    return WaitVSyncImpl(1);
  }
  if (path.PresentBackScreen() != 0) return -1;
  ++s.flipCount;
  return 0;
}

uint64_t GetScreenFlipCount() { return GetScreenStateRecord().flipCount; }

namespace {

// Copies between the temporary primary (of the screen's size) and the primary: into it the
// screen rectangle at the window's client origin, or back onto the client area, scaled to it.
int CopyTempPrimary(bool present) {
  const ScreenState& s = GetScreenStateRecord();
  const OutputSurfaces& out = GetOutputSurfaces();
  if (!s.path.Device() || !out.primarySurface || !out.tempPrimarySurface) return 0;
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  const platform::Rect screen{0, 0, width, height};
  const platform::Rect client = GetWindowState().session.clientRect;
  if (present) {
    RestoreIfLost(s.path.Device()->Blt(out.primarySurface, &client, out.tempPrimarySurface, &screen));
  } else {
    const platform::Rect window{client.left, client.top, client.left + width, client.top + height};
    s.path.Device()->Blt(out.tempPrimarySurface, &screen, out.primarySurface, &window);
  }
  return 0;
}

}  // namespace

int CopyWindowToTempPrimary() { return CopyTempPrimary(false); }
int PresentTempPrimary() { return CopyTempPrimary(true); }

void StartTempPrimaryTimer() {
  ScreenState& s = GetScreenStateRecord();
  s.tempPrimaryTimerArmed = 1;
  s.tempPrimaryTimerDue = platform::GetClock().Milliseconds() + kTempPrimaryTimerMs;
}

void KillTempPrimaryTimer() { GetScreenStateRecord().tempPrimaryTimerArmed = 0; }

void TempPrimaryTimerProc() {
  KillTempPrimaryTimer();
  if (!GetOutputSurfaces().primarySurface) return;
  PresentTempPrimary();
  StartTempPrimaryTimer();
}

void RunDueWindowTimers() {
  const ScreenState& s = GetScreenStateRecord();
  if (!s.tempPrimaryTimerArmed) return;
  if (static_cast<int32_t>(platform::GetClock().Milliseconds() - s.tempPrimaryTimerDue) >= 0) TempPrimaryTimerProc();
}

int PresentFrontScreenRect(const RECT* rect) {
  if (!rect) return 0;
  RECT r = *rect;
  RECT screen{0, 0, 0, 0};
  GetScreenSize(&screen.right, &screen.bottom);
  ClipRectImpl(&r, &screen);
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  return CurrentDrawPath().ShowFrontScreenRect(r);
}

int FetchFrontScreenFromWindow() { return CurrentDrawPath().FetchFrontScreen(); }

int RepaintWindow() {
  OutputSurfaces& out = GetOutputSurfaces();
  ScreenState& s = GetScreenStateRecord();
  if (!out.presenter && s.path.Device() && out.primarySurface) {
    if (GetRuntimeState().initialised && GetDrawState().drawScreen == kBackScreen) {
      const int keptWait = s.waitVSync;
      s.waitVSync = 0;
      G_DD_FlipScreen();
      s.waitVSync = keptWait;
    } else {
      s.path.Device()->Refresh();
    }
    return 1;
  }
  if (!out.presenter) return 0;
  if (GetRuntimeState().initialised && GetDrawState().drawScreen == kBackScreen) {
    const int keptWait = s.waitVSync;
    s.waitVSync = 0;
    G_DD_FlipScreen();
    s.waitVSync = keptWait;
  } else {
    out.presenter->Refresh();
  }
  return 1;
}

}  // namespace rt
