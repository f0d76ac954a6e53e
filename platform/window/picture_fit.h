// Where the screen's picture shows in the window, and which of its pixels lies under a point
// of the window. The picture is shown as large as the client area allows with its aspect
// kept, centred, with black bars where the shapes differ. The display device, the presenter
// and the mouse all place it through these two functions.
#pragma once
#include "platform/window/window.h"

namespace platform {

// The picture's rectangle within an area of the given size (relative to the area's top-left).
// An empty area or picture fills the area.
Rect FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight);

// The picture's pixel under the point (x, y) of the area (relative to its top-left), for the
// picture placed at `fitted`. A point over a bar or beyond the area falls outside the picture:
// below 0, or at its width or height or beyond. A null output skips its value.
void AreaPointToPicture(const Rect& fitted, int pictureWidth, int pictureHeight, int x, int y, int* pictureX,
                        int* pictureY);

}  // namespace platform
