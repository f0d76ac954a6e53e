// The calls the display lends the graphs, which lie below it: the display's state, the
// surfaces of a new graph and its transfers, the draw screen and its captures, the 3D
// device's scene and batch, the output screens and their colours; and the draw path, which lies
// below the rest of the display, the device path and the restore of the graphs' surfaces.
#pragma once

namespace rt {

// Fills the graph table's entries the display answers (GetGraphDeviceHooks, every entry but
// the software renderer's fill and the movies'), and the draw path's calls up into the rest
// of the display (GetDrawPathHooks, draw_path.h).
void LendDisplayCalls();

}  // namespace rt
