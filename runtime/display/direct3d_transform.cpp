// Where the 3D device's vertices land: the viewport on the draw area (placed by the window's
// offset on the front surface) and the world, view and projection transforms.
#include "runtime/core/log.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/direct3d_internal.h"
#include "runtime/image/display_state.h"

namespace rt {

// ---- Viewport ----

int G_D3D_SetDeviceViewport(int device, const platform::Viewport3D& vp) {
  D3DDeviceRecord* r = D3DRecord(device);
  // A record whose device has not been made has no viewport to set.
  if (!r || !r->hasDevice) return -1;
  if (!r->resend && vp.x == r->viewport.x && vp.y == r->viewport.y && vp.width == r->viewport.width &&
      vp.height == r->viewport.height) {
    return 0;
  }
  // Queued vertices are drawn and the scene is ended before the viewport changes.
  G_D3D_FlushVertexBuffer(device);
  G_D3D_EndDeviceScene(device);
  const int result = D3DDev()->SetViewport(vp);
  if (result != 0) {
    LogAddFormat("ビューポートのセットに失敗しました ErrorCode %x\n", static_cast<unsigned>(result));
    return -1;
  }
  // Cached only after the device accepted it.
  r->viewport = vp;
  return 0;
}

int G_D3D_SetViewport(const RECT& rect) {
  if (!g_d3d.direct3D) return -1;
  // An unusable target reports success without setting anything.
  if (g_d3d.d3dTargetUnusable) return 0;
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return -1;
  const RECT& offset = GetDrawState().frontClientRect;
  // The rectangle is placed by the front surface's client offset: rect {10, 20, 330, 260} with
  // offset left 100, top 50 gives x 110, y 70, 320 by 240, depth 0 to 1.
  platform::Viewport3D vp{rect.left + offset.left, rect.top + offset.top, rect.right - rect.left,
                          rect.bottom - rect.top, 0.0f, 1.0f};
  return G_D3D_SetDeviceViewport(g_d3d.currentDevice, vp);
}

// ---- Transforms ----

namespace {

int SetCurrentTransform(platform::TransformKind kind, const float matrix[16]) {
  // Needs a record for the current device and a matrix; succeeds only when the device returns
  // kDeviceOk.
  if (!D3DRecord(g_d3d.currentDevice) || !matrix) return -1;
  return D3DDev()->SetTransform(kind, matrix) == platform::kDeviceOk ? 0 : -1;
}

}  // namespace

int G_D3D_SetWorldTransform(const float matrix[16]) {
  return SetCurrentTransform(platform::TransformKind::kWorld, matrix);
}

int G_D3D_SetViewTransform(const float matrix[16]) {
  return SetCurrentTransform(platform::TransformKind::kView, matrix);
}

int G_D3D_SetProjectionTransform(const float matrix[16]) {
  return SetCurrentTransform(platform::TransformKind::kProjection, matrix);
}

}  // namespace rt
