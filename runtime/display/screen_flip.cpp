#include "runtime/display/screen_flip.h"

#include <algorithm>
#include <cstring>

#include "platform/system/clock.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/window.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/image/convert_blt.h"
#include "runtime/display/graph_manager.h"
#include "runtime/display/direct3d.h"
#include "runtime/image/display_state.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/screen_mode.h"
#include "runtime/core/log.h"
#include "runtime/core/startup_hooks.h"

namespace rt {

// A present that found the device's surfaces lost brings them back through the restore
// path, which also refills the graphs that lost their pixels.
void RestoreIfLost(int result) {
  if (result == platform::kSurfaceLost) RestoreAllGraphSurfaces();
}

void DrawScreenLogIfShown() {
  if (!GetScreenLogFlag()) return;
  DrawState& state = GetDrawState();
  const RECT area = state.drawArea;
  const int mode = state.blendMode;
  const int param = state.blendParam;
  const uint32_t bright = state.brightColor;
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  state.drawArea = RECT{0, 0, width, height};
  state.blendMode = 0;
  state.blendParam = 0;
  state.brightColor = 0xFFFFFF;
  DrawScreenLog();
  state.drawArea = area;
  state.blendMode = mode;
  state.blendParam = param;
  state.brightColor = bright;
}

GraphImage ScreenFormatImage(const platform::LockedPixels& locked) {
  GraphImage image{};
  image.format = GetOutputSurfaces().screenColorFormat;
  image.width = locked.width;
  image.height = locked.height;
  image.pitch = locked.pitch;
  image.pixels = locked.pixels;
  return image;
}

bool BackScreenPlacement(RECT* source, RECT* dest) {
  const ScreenState& s = GetScreenStateRecord();
  const OutputSurfaces& out = GetOutputSurfaces();
  if (!s.path.Device() || !out.primarySurface || !out.backSurface) return false;
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  *source = RECT{0, 0, width, height};
  *dest = *source;
  if (GetWindowModeFlag()) {
    const platform::Rect& client = GetWindowState().session.clientRect;
    *dest = RECT{client.left, client.top, client.left + ScaledClientWidth(), client.top + ScaledClientHeight()};
  }
  return true;
}

// The back image over the locked back surface is copied out with the surface unlocked, and
// laid over it again afterwards.
int PresentSoftwareBackOnDevice(const RECT& source, const RECT& dest) {
  ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DisplayDevice* device = s.path.Device();
  if (out.backImageInSurface) {
    device->Unlock(out.backSurface);
    if (s.waitVSync) WaitVSyncSpaced();
    const platform::Rect d = ToRect(dest);
    const platform::Rect r = ToRect(source);
    const int result = device->Blt(out.primarySurface, &d, out.backSurface, &r);
    platform::LockedPixels locked;
    if (device->Lock(out.backSurface, nullptr, &locked) != 0) FatalExit("バックサーフェスのロックに失敗しました");
    out.backImage = MEMIMG{};
    out.backImage.pixels = locked.pixels;
    InitMemImg(&out.backImage, locked.width, locked.height, locked.pitch, 0,
               s.path.ScreenBits() == 16 ? kMemImgKind565 : kMemImgKindXRGB, 0, 0, 0);
    return result;
  }
  platform::LockedPixels locked;
  if (device->Lock(out.backSurface, nullptr, &locked) != 0) FatalExit("バックサーフェスのロックに失敗しました");
  GraphImage target = ScreenFormatImage(locked);
  BltMemImgToGraphImage(&target, &out.backImage, 0, 0, out.backImage.width, out.backImage.height, 0, 0, 0, 0);
  device->Unlock(out.backSurface);
  if (s.waitVSync) WaitVSyncSpaced();
  const platform::Rect d = ToRect(dest);
  const platform::Rect r = ToRect(source);
  return device->Blt(out.primarySurface, &d, out.backSurface, &r);
}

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

int GetFrontScreenRect(RECT* out) {
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  RECT r{0, 0, width, height};
  const ScreenState& s = GetScreenStateRecord();
  if (s.path.Device() && !s.path.WindowShowsScreens() && !s.useTempPrimary && GetWindowModeFlag()) {
    const platform::Rect& client = GetWindowState().session.clientRect;
    r = RECT{client.left, client.top, client.left + width, client.top + height};
  }
  if (out) *out = r;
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

int PresentFrontScreenRectOnDevice(const RECT& r) {
  const ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DeviceSurface* surface = out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface;
  if (!s.path.Device() || !surface || !out.frontImage.pixels) return -1;
  RECT at = r;
  if (GetWindowModeFlag() && !out.tempPrimarySurface) {
    const platform::Rect& client = GetWindowState().session.clientRect;
    at = RECT{r.left + client.left, r.top + client.top, r.right + client.left, r.bottom + client.top};
  }
  const platform::Rect area = ToRect(at);
  platform::LockedPixels locked;
  if (s.path.Device()->Lock(surface, &area, &locked) != 0) return -1;
  GraphImage target = ScreenFormatImage(locked);
  BltMemImgToGraphImage(&target, &out.frontImage, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0);
  s.path.Device()->Unlock(surface);
  return 0;
}

int FetchFrontScreenFromWindow() { return CurrentDrawPath().FetchFrontScreen(); }

int FetchFrontScreenFromDevice() {
  ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DeviceSurface* surface = out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface;
  if (!s.path.Device() || !surface || !out.frontImage.pixels) return -1;
  RECT rect{0, 0, 0, 0};
  GetFrontScreenRect(&rect);
  const platform::Rect area = ToRect(rect);
  platform::LockedPixels locked;
  if (s.path.Device()->Lock(surface, &area, &locked) != 0) return -1;
  const RECT whole{0, 0, locked.width, locked.height};
  ConvertColorFormatBlt(out.frontImage.pixels, out.frontImage.pitch, out.frontImage.format, locked.pixels,
                        locked.pitch, &out.screenColorFormat, nullptr, 0, nullptr, 0, 0, &whole, ConvertBltOptions{});
  s.path.Device()->Unlock(surface);
  s.frontScreenStale = 0;
  return 0;
}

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
