/*
 * Holds the one 3D-device record set; forgetting a surface clears it from each record's stage,
 * texture and blend-graph slots, marking state dirty for the latter two.
 */
#include "runtime/image/device_3d_state.h"

namespace rt {

D3DGlobals g_d3d;

D3DGlobals& GetD3DGlobals() { return g_d3d; }

void G_D3D_ForgetSurface(const platform::DeviceSurface* surface) {
  if (!surface) return;
  for (D3DDeviceRecord& r : g_d3d.devices) {
    for (auto& stage : r.stage) {
      if (stage.texture == surface) stage.texture = nullptr;
    }
    if (r.texture == surface) {
      r.texture = nullptr;
      r.stateDirty = 1;
    }
    if (r.blendGraphTexture == surface) {
      r.blendGraphTexture = nullptr;
      r.stateDirty = 1;
    }
  }
}

}  // namespace rt
