// The call the software renderer lends the graphs, which lie below it.
#pragma once

namespace rt {

// Fills the graph table's fill of an image (GetGraphDeviceHooks().fillImage).
void LendSoftrenderCalls();

}  // namespace rt
