// The start and end of the graphics side: graphics start-up with its fall-back to the
// software display, the re-creation of the display after a display change, and start-up's
// warm-up of the drawing path.
#pragma once

namespace platform {
class Window;
}

namespace rt {

int InitGraphics(platform::Window* window);
int EndGraphics();
int RecreateGraphicsDevice();
// Start-up's warm-up of the graphics path: a draw-valid graph, blended and stretched draws
// of black graphs. No graph remains; the draw screen ends as the front screen.
void WarmUpGraphics();

}  // namespace rt
