// What showing a frame on the display device is made of, below the draw paths that take
// these steps and the flip that chooses between them: the waits for the vertical blank and
// the copy between two device surfaces.
#pragma once
#include <cstdint>

#include "platform/display/display_device.h"
#include "runtime/image/rect.h"

namespace rt {

// The runtime's rectangle as the display device takes it.
inline platform::Rect ToRect(const RECT& r) { return platform::Rect{r.left, r.top, r.right, r.bottom}; }

// count vertical blanks waited for (at least one), the window's messages pumped before
// each; -1 without a device or when the pump says the program ends.
int WaitVSyncImpl(int count);
// Blocks until the next vertical blank unless the last wait was too recent for a new one.
uint32_t WaitVSyncSpaced();
// Copies the rectangle of one device surface to (x, y) of another; method -1 the one chosen
// at the mode change, 0 BltFast, 1 through device contexts.
int CopySurfaceRect(platform::DeviceSurface* dest, platform::DeviceSurface* source, int x, int y, const RECT* rect,
                    int method);

}  // namespace rt
