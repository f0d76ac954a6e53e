#include "runtime/display/screen_present.h"

#include <algorithm>
#include <cstring>

#include "platform/system/clock.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/image/display_state.h"

namespace rt {

int WaitVSyncImpl(int count) {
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
  ScreenState& s = GetScreenStateRecord();
  platform::Clock& clock = platform::GetClock();
  if (s.path.Device()) {
    const int32_t elapsed = static_cast<int32_t>(clock.Milliseconds() - s.lastVSyncTime);
    // A wait right after the last one would catch the same blank again.
    while (s.vsyncSpacingMs >= 0 && elapsed < s.vsyncSpacingMs &&
           static_cast<int32_t>(clock.Milliseconds() - s.lastVSyncTime) < s.vsyncSpacingMs) {
      clock.Sleep(1);
    }
    s.path.Device()->WaitForVerticalBlank();
  }
  s.lastVSyncTime = clock.Milliseconds();
  return s.lastVSyncTime;
}

int CopySurfaceRect(platform::DeviceSurface* dest, platform::DeviceSurface* source, int x, int y, const RECT* rect,
                    int method) {
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  if (!device || !dest || !source || !rect) return -1;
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
  if (to.format.bits == from.format.bits && to.pixels && from.pixels) {
    const int bytes = to.format.bits / 8;
    // The columns that lie inside both surfaces.
    const int left = std::max({r.left, 0, r.left - x});
    const int right = std::min({r.right, from.width, r.left - x + to.width});
    for (int row = std::max(r.top, 0); row < std::min(r.bottom, from.height) && right > left; ++row) {
      const int dy = y + row - r.top;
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

}  // namespace rt
