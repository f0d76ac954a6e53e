// The start and end of the graphics side: graphics start-up with its fall-back to the
// software display, the entries of the floors above the graphs that the graphs call, the
// re-creation of the display after a display change, and start-up's warm-up of the drawing
// path.
#pragma once

namespace platform {
class Window;
}

namespace rt {

// Installs the entries of the display, the software renderer and the movies into the graph
// table (GetGraphDeviceHooks).
void InstallGraphDeviceHooks();
// Installs the fonts' entries into the display (GetDisplayFontHooks).
void InstallDisplayFontHooks();

int InitGraphics(platform::Window* window);
int EndGraphics();
int RecreateGraphicsDevice();
// Start-up's warm-up of the graphics path: a draw-valid graph, blended and stretched draws
// of black graphs. No graph remains; the draw screen ends as the front screen.
void WarmUpGraphics();

}  // namespace rt
