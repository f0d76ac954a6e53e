/*
 * Installs the software image fill into the graph table's device hooks.
 */
#include "runtime/softrender/lent_calls.h"

#include "runtime/image/graph_table.h"
#include "runtime/softrender/memimg_fill.h"

namespace rt {

void LendSoftrenderCalls() { GetGraphDeviceHooks().fillImage = FillMemImg; }

}  // namespace rt
