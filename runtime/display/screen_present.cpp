/*
 * Carries out the device-side steps of showing a frame, sharing all state through the screen state
 * record, the output surfaces and the draw state. Vertical-blank waits are either counted or
 * spaced from the last one by lastVSyncTime and vsyncSpacingMs. Surface copies go by BltFast or by
 * locking both device contexts. The software back image is moved onto the back surface and blitted
 * to the primary at the place BackScreenPlacement gives. The software front image is written to,
 * or read back from, the device's front surface.
 */
#include "runtime/display/screen_present.h"

#include <algorithm>
#include <cstring>

#include "platform/system/clock.h"
#include "runtime/core/log.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/core/window.h"
#include "runtime/display/screen_format.h"
#include "runtime/image/convert_blt.h"
#include "runtime/image/display_state.h"
#include "runtime/image/memimg.h"

namespace rt {

int WaitVSyncImpl(int count) {
  // A count of zero or below still waits for one blank, through std::max(count, 1); with drawing
  // suppressed it returns 0 without waiting.
  ScreenState& s = GetScreenStateRecord();
  if (!s.path.Device()) return -1;
  if (GetDrawState().drawSuppressed) return 0;
  WaitWhileInactive();
  for (int i = 0; i < std::max(count, 1); ++i) {
    if (ProcessMessageImpl() < 0) return -1;
    s.path.Device()->WaitForVerticalBlank();
  }
  return 0;
}

uint32_t WaitVSyncSpaced() {
  // vsyncSpacingMs of -1, set for the software display, turns the spacing off; otherwise, with
  // frameTimeMs 16, the mode change sets spacing (32 - 4) / 3 = 9, so a wait 5 ms after the last
  // one sleeps about 4 ms in 1 ms steps.
  ScreenState& s = GetScreenStateRecord();
  platform::Clock& clock = platform::GetClock();
  if (s.path.Device()) {
    // The unsigned difference cast to int32_t keeps a wrapped millisecond counter from looking
    // like a huge gap.
    const int32_t elapsed = static_cast<int32_t>(clock.Milliseconds() - s.lastVSyncTime);
    // A wait right after the last one would catch the same blank again.
    while (s.vsyncSpacingMs >= 0 && elapsed < s.vsyncSpacingMs &&
           static_cast<int32_t>(clock.Milliseconds() - s.lastVSyncTime) < s.vsyncSpacingMs) {
      clock.Sleep(1);
    }
    s.path.Device()->WaitForVerticalBlank();
  }
  // Stamped after the blank, so the next spacing counts from it; without a device only the time is
  // recorded.
  s.lastVSyncTime = clock.Milliseconds();
  return s.lastVSyncTime;
}

int CopySurfaceRect(platform::DeviceSurface* dest, platform::DeviceSurface* source, int x, int y, const RECT* rect,
                    int method) {
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  if (!device || !dest || !source || !rect) return -1;
  // -1 takes useBitBltCopy, which ChooseCopyMethod sets by timing both methods.
  if (method == -1) method = GetScreenStateRecord().useBitBltCopy;
  const platform::Rect r = ToRect(*rect);
  if (method == 0) return device->BltFast(dest, x, y, source, &r, false) == 0 ? 0 : -1;
  // Through the two surfaces' device contexts: a plain copy of the overlapping part.
  platform::LockedPixels to;
  platform::LockedPixels from;
  if (device->GetDC(dest, &to) != 0) return -1;
  if (device->GetDC(source, &from) != 0) {
    device->ReleaseDC(dest);
    return -1;
  }
  int result = -1;
  // Surfaces of different depths are not copied: result stays -1, but both device contexts are
  // still released.
  if (to.format.bits == from.format.bits && to.pixels && from.pixels) {
    const int bytes = to.format.bits / 8;
    // The columns that lie inside both surfaces.
    const int left = std::max({r.left, 0, r.left - x});
    const int right = std::min({r.right, from.width, r.left - x + to.width});
    for (int row = std::max(r.top, 0); row < std::min(r.bottom, from.height) && right > left; ++row) {
      const int dy = y + row - r.top;
      // Rows landing above or below the destination are skipped one by one.
      if (dy < 0 || dy >= to.height) continue;
      std::memcpy(to.pixels + static_cast<ptrdiff_t>(dy) * to.pitch + static_cast<ptrdiff_t>(x + left - r.left) * bytes,
                  from.pixels + static_cast<ptrdiff_t>(row) * from.pitch + static_cast<ptrdiff_t>(left) * bytes,
                  static_cast<size_t>(right - left) * bytes);
    }
    result = 0;
  }
  device->ReleaseDC(source);
  device->ReleaseDC(dest);
  return result;
}

void DrawScreenLogIfShown() {
  // The log is drawn over the whole screen with no blend and white brightness, and the caller's
  // area, blend and brightness are put back afterwards.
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
  // The image points into the locked memory without copying it, so it is usable only until the
  // surface is unlocked.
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
  // In window mode the destination is the client rectangle at the scaled client size, so the Blt
  // stretches the screen to it.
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
  // Here backImage's pixels are the locked surface memory, which unlocking invalidates; after the
  // Blt the surface is locked again and backImage rebuilt over it as 565 for 16-bit screens, XRGB
  // otherwise.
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
  // Otherwise backImage is separate memory and is converted into the surface's colour format
  // before the Blt.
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

int GetFrontScreenRect(RECT* out) {
  int width = 0;
  int height = 0;
  GetScreenSize(&width, &height);
  RECT r{0, 0, width, height};
  const ScreenState& s = GetScreenStateRecord();
  // The client-area offset applies only with a device, in window mode, without a temporary primary
  // and when the window does not show the screens itself; out may be null.
  if (s.path.Device() && !s.path.WindowShowsScreens() && !s.useTempPrimary && GetWindowModeFlag()) {
    const platform::Rect& client = GetWindowState().session.clientRect;
    r = RECT{client.left, client.top, client.left + width, client.top + height};
  }
  if (out) *out = r;
  return 0;
}

int PresentFrontScreenRectOnDevice(const RECT& r) {
  const ScreenState& s = GetScreenStateRecord();
  OutputSurfaces& out = GetOutputSurfaces();
  platform::DeviceSurface* surface = out.tempPrimarySurface ? out.tempPrimarySurface : out.primarySurface;
  if (!s.path.Device() || !surface || !out.frontImage.pixels) return -1;
  // r is in screen coordinates and is read from the front image at those coordinates; only the
  // place written on the primary moves to the client area.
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
  // The whole locked area is converted from the screen's colour format into the front image's own
  // format; frontScreenStale is cleared only once this has succeeded.
  ConvertColorFormatBlt(out.frontImage.pixels, out.frontImage.pitch, out.frontImage.format, locked.pixels,
                        locked.pitch, &out.screenColorFormat, nullptr, 0, nullptr, 0, 0, &whole, ConvertBltOptions{});
  s.path.Device()->Unlock(surface);
  s.frontScreenStale = 0;
  return 0;
}

}  // namespace rt
