// Shared by the 3D device's own files (the device, its state cache, its transforms, its
// shapes and its draws) and by nothing else: the record of the 3D side and the few helpers every one of
// them calls on it.
#pragma once
#include <cstdint>
#include <iterator>

#include "platform/display/display_device.h"
#include "runtime/display/direct3d.h"

namespace rt {

// The 3D side's record (defined with it, runtime/image/device_3d_state.cpp); GetD3DGlobals()
// hands it to the rest of the runtime.
extern D3DGlobals g_d3d;

// The record of a device number while it is in use and the 3D side has a device; else null.
inline D3DDeviceRecord* D3DRecord(int device) {
  if (!g_d3d.direct3D || static_cast<unsigned>(device) >= std::size(g_d3d.devices)) return nullptr;
  D3DDeviceRecord* r = g_d3d.devices + device;
  return r->inUse ? r : nullptr;
}

inline platform::DisplayDevice* D3DDev() { return g_d3d.direct3D; }

inline int D3DSendRender(platform::RenderState state, uint32_t value) {
  return D3DDev()->SetRenderState(state, value);
}

// Every stage's operations and arguments as the record's cache holds them.
void D3DSendStageCache(const D3DDeviceRecord& r);

}  // namespace rt
