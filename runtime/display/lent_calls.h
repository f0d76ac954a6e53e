// The calls the display lends the graphs, which lie below it: the display's state, the
// surfaces of a new graph and its transfers, the draw screen and its captures, the 3D
// device's scene and batch, the output screens and their colours.
#pragma once

namespace rt {

// Fills the graph table's entries the display answers (GetGraphDeviceHooks, every entry but
// the software renderer's fill and the movies').
void LendDisplayCalls();

}  // namespace rt
