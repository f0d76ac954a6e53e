// What showing a frame on the display device is made of, below the draw paths that take
// these steps and the flip that chooses between them: the waits for the vertical blank, the
// copy between two device surfaces, where the back screen goes and its software image copied
// there, the software front screen shown on the device and read back from it and the on-screen
// log.
#pragma once
#include <cstdint>

#include "platform/display/display_device.h"
#include "runtime/image/graph_image.h"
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

// Locked device memory described as an image in the screen's colour format.
GraphImage ScreenFormatImage(const platform::LockedPixels& locked);
// The flip's parts on the device: where the back screen goes (false without the device's
// screens), the software back screen copied there, and the on-screen log drawn over the back
// screen.
bool BackScreenPlacement(RECT* source, RECT* dest);
int PresentSoftwareBackOnDevice(const RECT& source, const RECT& dest);
void DrawScreenLogIfShown();
// The front screen's rectangle on the device: the screen, or in window mode without a
// temporary primary its place in the window's client area on the primary.
int GetFrontScreenRect(RECT* out);
// A rectangle of the software front screen (clipped to the screen) copied onto the device's
// front (the temporary primary, or the primary at the window's place); the whole front screen
// read back from it.
int PresentFrontScreenRectOnDevice(const RECT& clipped);
int FetchFrontScreenFromDevice();

}  // namespace rt
