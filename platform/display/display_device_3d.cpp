// The 3D side's common part: enumeration, the state a draw is made under, the checks of every
// call. The platform draws (Render3D).
#include <algorithm>
#include <cstring>

#include "platform/display/display_device.h"
#include "platform/display/display_surface.h"

namespace platform {

// Returns the bytes per vertex, or 0 for a layout the draws refuse. Only layouts whose 0x00E bits
// equal kVertexXyzRhw pass, and they start at 16 bytes. Diffuse and specular add 4 bytes each, and
// each texture set adds 8, up to 8 sets. For example, diffuse plus one set gives 16 + 4 + 8 = 28.
int VertexSize(uint32_t layout) {
  if ((layout & 0x00E) != kVertexXyzRhw) return 0;
  int size = 16;
  if (layout & kVertexDiffuse) size += 4;
  if (layout & kVertexSpecular) size += 4;
  const int sets = static_cast<int>((layout >> kVertexTexCountShift) & 0xF);
  if (sets > 8) return 0;
  return size + sets * 8;
}

// The standard set: a single hardware device that draws at 16 or 32 bits, with power-of-two
// textures from 1 to 2048 per side.
std::vector<Device3DInfo> DisplayDevice::Devices3D() const {
  Device3DInfo hardware;
  hardware.hardware = true;
  hardware.transformAndLight = true;
  hardware.renderBitDepths = {16, 32};
  hardware.minTextureWidth = hardware.minTextureHeight = 1;
  hardware.maxTextureWidth = hardware.maxTextureHeight = 2048;
  hardware.texturePow2 = true;
  hardware.textureSquareOnly = false;
  hardware.maxTextureBlendStages = 8;
  hardware.maxSimultaneousTextures = 4;
  return {hardware};
}

// The formats in the order the header lists them: 5:6:5, X8:8:8, 4:4:4:4, 1:5:5:5 and 8:8:8:8, as
// their masks show.
std::vector<DevicePixelFormat> DisplayDevice::TextureFormats3D() const {
  return {
      Rgb565Format(),
      Xrgb8888Format(),
      DevicePixelFormat{16, 0x0F00, 0x00F0, 0x000F, 0xF000, false},
      DevicePixelFormat{16, 0x7C00, 0x03E0, 0x001F, 0x8000, false},
      DevicePixelFormat{32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, false},
  };
}

std::vector<Device3DInfo> DisplayDevice::Enumerate3DDevices() {
  // Check's result is ignored here, so a refused enumeration is still recorded and still answers.
  Check("Enumerate3DDevices", {});
  return Devices3D();
}

std::vector<DevicePixelFormat> DisplayDevice::EnumerateTextureFormats() {
  Check("EnumerateTextureFormats", {});
  return TextureFormats3D();
}

std::vector<DevicePixelFormat> DisplayDevice::EnumerateZBufferFormats() {
  Check("EnumerateZBufferFormats", {});
  return {Depth16Format()};
}

// An empty area does nothing. Fetching comes first so memory holds the newest pixels; a write then
// marks the platform's copy as behind and bumps the surface's generation.
void DisplayDevice::Touch(DeviceSurface* surface, const Rect& area, bool write) {
  if (!surface || area.right <= area.left || area.bottom <= area.top) return;
  FetchPixels(surface, area);
  if (write) {
    MemoryWritten(surface, area);
    ++surface->generation;
  }
}

void DisplayDevice::TouchAll(DeviceSurface* surface, bool write) {
  if (surface) Touch(surface, Rect{0, 0, surface->width, surface->height}, write);
}

namespace {

// A target for 3D must exist, must not be a Z buffer, must be 16- or 32-bit, and must not be lost.
bool Drawable(const DeviceSurface* s) {
  return s && s->kind != SurfaceKind::kZBuffer && (s->format.bits == 16 || s->format.bits == 32) && !s->lost;
}

// The states a device starts with.
void DefaultStates(Device3DState* st) {
  // Every state is zeroed first, and then each transform's entries 0, 5, 10 and 15 make it the
  // identity in row-by-row order.
  std::memset(st->render, 0, sizeof st->render);
  std::memset(st->stage, 0, sizeof st->stage);
  std::memset(st->transform, 0, sizeof st->transform);
  for (auto& m : st->transform) m[0] = m[5] = m[10] = m[15] = 1.0f;
  auto r = [&](RenderState s, uint32_t v) { st->render[static_cast<int>(s)] = v; };
  r(RenderState::kZEnable, 0);
  r(RenderState::kZWriteEnable, 1);
  r(RenderState::kZFunc, kCmpLessEqual);
  r(RenderState::kShadeMode, kShadeGouraud);
  r(RenderState::kCullMode, kCullCounterClockwise);
  r(RenderState::kSrcBlend, kBlendOne);
  r(RenderState::kDestBlend, kBlendZero);
  r(RenderState::kAlphaFunc, kCmpAlways);
  r(RenderState::kTextureFactor, 0xFFFFFFFFu);
  r(RenderState::kLighting, 1);
  r(RenderState::kTexturePerspective, 1);
  r(RenderState::kDitherEnable, 0);
  for (int i = 0; i < kTextureStages; ++i) {
    auto t = [&](StageState s, uint32_t v) { st->stage[i][static_cast<int>(s)] = v; };
    // Only stage 0 is active at the start; later stages are disabled until set.
    t(StageState::kColorOp, i == 0 ? kOpModulate : kOpDisable);
    t(StageState::kColorArg1, kArgTexture);
    t(StageState::kColorArg2, kArgCurrent);
    t(StageState::kAlphaOp, i == 0 ? kOpSelectArg1 : kOpDisable);
    t(StageState::kAlphaArg1, kArgTexture);
    t(StageState::kAlphaArg2, kArgCurrent);
    // Each stage starts reading its own texture-coordinate set.
    t(StageState::kTexCoordIndex, static_cast<uint32_t>(i));
    t(StageState::kAddress, kAddressWrap);
    t(StageState::kMagFilter, kFilterPoint);
    t(StageState::kMinFilter, kFilterPoint);
    st->texture[i] = nullptr;
  }
}

}  // namespace

int DisplayDevice::Create3D(DeviceSurface* target) {
  DeviceSurface* t = Find(target);
  // Check runs first, so refused calls are still recorded. Find gives null for a pointer that is
  // not a live surface, and Drawable then fails.
  if (!Check("Create3D", {}) || open3D_ || !Drawable(t)) return kDeviceFailed;
  // When the platform cannot open, open3D_ stays false and the old state is kept.
  if (!Open3D()) return kDeviceFailed;
  open3D_ = true;
  // Earlier states are never carried over: the defaults come back, with a whole-target viewport
  // and depth from 0 to 1.
  state3D_ = Device3DState{};
  DefaultStates(&state3D_);
  state3D_.target = t;
  state3D_.viewport = Viewport3D{0, 0, t->width, t->height, 0.0f, 1.0f};
  return kDeviceOk;
}

void DisplayDevice::Release3D() {
  Check("Release3D", {});
  if (!open3D_) return;
  Close3D();
  open3D_ = false;
  state3D_ = Device3DState{};
}

int DisplayDevice::SetRenderTarget(DeviceSurface* target) {
  DeviceSurface* t = Find(target);
  if (!Check("SetRenderTarget", {}) || !open3D_ || !Drawable(t)) return kDeviceFailed;
  state3D_.target = t;
  // Changing the target resets the viewport to the whole new target.
  state3D_.viewport = Viewport3D{0, 0, t->width, t->height, 0.0f, 1.0f};
  return kDeviceOk;
}

// A windowed primary is addressed in desktop coordinates, as by the 2D calls: the part of the
// viewport over the client area is kept, in the surface's own pixels (none: nothing is drawn).
int DisplayDevice::SetViewport(const Viewport3D& v) {
  if (!Check("SetViewport", {v.x, v.y, v.width, v.height}) || !open3D_ || !state3D_.target) return kDeviceFailed;
  DeviceSurface* t = state3D_.target;
  if (v.width <= 0 || v.height <= 0) return kDeviceFailed;
  Rect r{v.x, v.y, v.x + v.width, v.y + v.height};
  if (t->windowed) {
    // The primary's size is brought up to date before the desktop rectangle is mapped. For
    // example, if ToSurface moves desktop (0,0) to (-100,-50) on a 640x480 client area, the
    // desktop box (0,0)-(200,200) keeps (0,0)-(100,150). A viewport beside the client area becomes
    // empty, and that is still accepted.
    SyncPrimarySize(t);
    r = Intersection(ToSurface(t, r), Rect{0, 0, t->width, t->height});
  } else if (!Contains(Rect{0, 0, t->width, t->height}, r)) {
    return kDeviceFailed;
  }
  state3D_.viewport = Viewport3D{r.left, r.top, r.Width(), r.Height(), v.minZ, v.maxZ};
  return kDeviceOk;
}

int DisplayDevice::SetRenderState(RenderState state, uint32_t value) {
  const int index = static_cast<int>(state);
  // The index is range-checked only after Check, so out-of-range calls are recorded too.
  if (!Check("SetRenderState", {index, value}) || !open3D_ || index < 0 || index >= kRenderStateCount) {
    return kDeviceFailed;
  }
  state3D_.render[index] = value;
  return kDeviceOk;
}

int DisplayDevice::SetTextureStageState(int stage, StageState state, uint32_t value) {
  const int index = static_cast<int>(state);
  if (!Check("SetTextureStageState", {stage, index, value}) || !open3D_ || stage < 0 || stage >= kTextureStages ||
      index < 0 || index >= kStageStateCount) {
    return kDeviceFailed;
  }
  state3D_.stage[stage][index] = value;
  return kDeviceOk;
}

int DisplayDevice::SetTexture(int stage, DeviceSurface* texture) {
  DeviceSurface* t = texture ? Find(texture) : nullptr;
  if (!Check("SetTexture", {stage, texture ? 1 : 0}) || !open3D_ || stage < 0 || stage >= kTextureStages ||
      (texture && !t)) {
    return kDeviceFailed;
  }
  state3D_.texture[stage] = t;
  return kDeviceOk;
}

int DisplayDevice::SetTransform(TransformKind kind, const float matrix[16]) {
  // TransformKind values start at 1, so kind 1 goes to slot 0; anything below 1 or beyond
  // kTransformKinds fails.
  const int index = static_cast<int>(kind) - 1;
  if (!Check("SetTransform", {static_cast<int>(kind)}) || !open3D_ || index < 0 || index >= kTransformKinds ||
      !matrix) {
    return kDeviceFailed;
  }
  std::copy(matrix, matrix + 16, state3D_.transform[index]);
  return kDeviceOk;
}

int DisplayDevice::BeginScene() {
  // Scenes do not nest: a second BeginScene before EndScene fails.
  if (!Check("BeginScene", {}) || !open3D_ || state3D_.inScene) return kDeviceFailed;
  state3D_.inScene = true;
  return kDeviceOk;
}

int DisplayDevice::EndScene() {
  if (!Check("EndScene", {}) || !open3D_ || !state3D_.inScene) return kDeviceFailed;
  state3D_.inScene = false;
  // Once the scene is closed, the target is passed to ShowPrimary without waiting for the blank.
  if (state3D_.target) ShowPrimary(state3D_.target, false);
  return kDeviceOk;
}

namespace {

// Checks that the count makes whole primitives: a triangle list takes 6 but not 7, while strips
// take any count from their minimum up.
bool WholePrimitives(PrimitiveKind kind, int count) {
  switch (kind) {
    case PrimitiveKind::kPointList: return count >= 1;
    case PrimitiveKind::kLineList: return count >= 2 && count % 2 == 0;
    case PrimitiveKind::kLineStrip: return count >= 2;
    case PrimitiveKind::kTriangleList: return count >= 3 && count % 3 == 0;
    case PrimitiveKind::kTriangleStrip: return count >= 3;
  }
  // Reached for a kind value outside the enum.
  return false;
}

}  // namespace

int DisplayDevice::DrawPrimitive(PrimitiveKind kind, uint32_t layout, const void* vertices, int count) {
  // A lost target answers kSurfaceLost rather than kDeviceFailed, so the caller can tell it apart
  // and restore.
  if (!Check("DrawPrimitive", {static_cast<int>(kind), layout, count}) || !open3D_ || !state3D_.inScene ||
      !vertices || VertexSize(layout) == 0 || !WholePrimitives(kind, count)) {
    return kDeviceFailed;
  }
  DeviceSurface* t = state3D_.target;
  if (!t || t->lost) return kSurfaceLost;
  // A target or texture that the processor holds (locked or handed out as a DC) fails the draw, as
  // do lost textures.
  if (t->locked || t->inDC) return kDeviceFailed;
  for (DeviceSurface* tex : state3D_.texture) {
    if (tex && (tex->lost || tex->locked)) return kDeviceFailed;
  }
  const Viewport3D& v = state3D_.viewport;
  // A viewport clipped to nothing counts as a successful draw that draws nothing.
  if (v.width <= 0 || v.height <= 0) return kDeviceOk;  // a viewport beside the window's client area
  // The vertices of a draw on a windowed primary are in desktop coordinates: the platform
  // draws them in the surface's own pixels.
  const Rect origin = ToSurface(t, Rect{0, 0, 0, 0});
  if (origin.left == 0 && origin.top == 0) {
    return Render3D(state3D_, kind, layout, vertices, count) ? kDeviceOk : kDeviceFailed;
  }
  const int size = VertexSize(layout);
  const auto* from = static_cast<const uint8_t*>(vertices);
  // The vertices are copied so the caller's buffer is left unchanged. Only the first two floats of
  // each vertex move: with origin (-100,-50), x 150 becomes 50.
  std::vector<uint8_t> moved(from, from + static_cast<size_t>(count) * size);
  for (int i = 0; i < count; ++i) {
    float xy[2];
    uint8_t* at = moved.data() + static_cast<size_t>(i) * size;
    std::memcpy(xy, at, sizeof xy);
    xy[0] += static_cast<float>(origin.left);
    xy[1] += static_cast<float>(origin.top);
    std::memcpy(at, xy, sizeof xy);
  }
  return Render3D(state3D_, kind, layout, moved.data(), count) ? kDeviceOk : kDeviceFailed;
}

int DisplayDevice::DrawIndexedPrimitive(PrimitiveKind kind, uint32_t layout, const void* vertices, int vertexCount,
                                        const uint16_t* indices, int indexCount) {
  // The indices are expanded into a plain vertex list, and DrawPrimitive then makes every other
  // check (scene, kind, count), so any kind is accepted here. An index at or past vertexCount
  // fails before anything is drawn or recorded. A non-positive indexCount leaves the list empty,
  // and DrawPrimitive refuses it.
  const int size = VertexSize(layout);
  if (!indices || size == 0 || vertexCount <= 0) return kDeviceFailed;
  std::vector<uint8_t> expanded(static_cast<size_t>(indexCount > 0 ? indexCount : 0) * size);
  for (int i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) return kDeviceFailed;
    std::memcpy(expanded.data() + static_cast<size_t>(i) * size,
                static_cast<const uint8_t*>(vertices) + static_cast<size_t>(indices[i]) * size, static_cast<size_t>(size));
  }
  return DrawPrimitive(kind, layout, expanded.data(), indexCount);
}

}  // namespace platform
