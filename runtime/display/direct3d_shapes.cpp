// The 3D device's untextured shapes (filled box, line, box outline, pixel) as pre-transformed
// vertices in the batch, and the public shape draws that run through them.
#include <algorithm>
#include <utility>

#include "runtime/display/direct3d.h"
#include "runtime/display/direct3d_internal.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/rect.h"

namespace rt {

using platform::PrimitiveKind;

// ---- Untextured draws ----

namespace {

uint32_t ShapeColor(uint32_t color) {
  int r = 0, g = 0, b = 0;
  GetColorComponents(color, &r, &g, &b);
  const uint32_t bright = GetDrawState().brightColor;
  const uint32_t R = (bright >> 16) & 255, G = (bright >> 8) & 255, B = bright & 255;
  return (g_d3d.diffuseColor & 0xFF000000u) | ((R * static_cast<uint32_t>(r) / 255) << 16) |
         ((G * static_cast<uint32_t>(g) / 255) << 8) | (B * static_cast<uint32_t>(b) / 255);
}

// The common start of an untextured draw: the scene, no texture, the untextured state.
bool BeginShape() {
  if (!g_d3d.direct3D || !D3DRecord(g_d3d.currentDevice)) return false;
  G_D3D_BeginScene();
  G_D3D_SetDrawTexture(g_d3d.currentDevice, nullptr);
  G_D3D_PrepareDrawState(nullptr, 0, 0, GetDrawState().zBufferEnable > 0 ? 4 : 0);
  D3DDeviceRecord* r = D3DRecord(g_d3d.currentDevice);
  if (r->stateDirty || r->textureDirty) G_D3D_ApplyDeviceState(g_d3d.currentDevice);
  return true;
}

void EndShape() {
  if (g_d3d.d3dFrontScreenTarget) G_D3D_EndScene();
}

// A coordinate moved by the front screen's offset, as the vertices take it: worked out in
// double, where no coordinate and offset overflow.
float At(int coordinate, double offset) { return static_cast<float>(coordinate + offset); }

void Put(Vertex2D* v, float x, float y, uint32_t color) {
  v->x = x;
  v->y = y;
  v->z = GetDrawState().drawZ;
  v->rhw = 1.0f;
  v->color = color;
}

}  // namespace

int G_D3D_DrawFillBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (!g_d3d.direct3D) return -1;
  RECT rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  ClipRectImpl(&rect, &GetDrawState().drawArea);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  if (!BeginShape()) return -1;
  const uint32_t c = ShapeColor(color);
  const RECT& o = GetDrawState().frontClientRect;
  const float X1 = At(rect.left, o.left), Y1 = At(rect.top, o.top);
  const float X2 = At(rect.right, o.left), Y2 = At(rect.bottom, o.top);
  auto* v = static_cast<Vertex2D*>(G_D3D_ReserveVertices(PrimitiveKind::kTriangleList, 6));
  if (!v) return -1;
  // With flat shading a triangle takes its first vertex's colour.
  Put(v + 0, X1, Y1, c);
  Put(v + 1, X2, Y1, 0);
  Put(v + 2, X1, Y2, 0);
  Put(v + 3, X2, Y2, c);
  Put(v + 4, X1, Y2, 0);
  Put(v + 5, X2, Y1, 0);
  EndShape();
  return 0;
}

int G_D3D_DrawLine(int x1, int y1, int x2, int y2, uint32_t color) {
  if (!g_d3d.direct3D) return -1;
  if (x1 == x2 && y1 == y2) return 0;
  if (!BeginShape()) return -1;
  const uint32_t c = ShapeColor(color);
  const RECT& o = GetDrawState().frontClientRect;
  float ex = At(x2, o.left), ey = At(y2, o.top);
  // The last pixel is left out.
  if (x1 == x2) ey += y2 > y1 ? -0.1f : 0.1f;
  if (y1 == y2) ex += x2 > x1 ? -0.1f : 0.1f;
  auto* v = static_cast<Vertex2D*>(G_D3D_ReserveVertices(PrimitiveKind::kLineList, 2));
  if (!v) return -1;
  Put(v + 0, At(x1, o.left), At(y1, o.top), c);
  Put(v + 1, ex, ey, c);
  EndShape();
  return 0;
}

int G_D3D_DrawLineBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (!g_d3d.direct3D) return -1;
  // Each coordinate pair is ordered on its own, as the software box does; swapping both
  // pairs when only one was reversed turned the box inside out.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!BeginShape()) return -1;
  const uint32_t c = ShapeColor(color);
  const RECT& o = GetDrawState().frontClientRect;
  const float X1 = At(x1, o.left), Y1 = At(y1, o.top);
  const float X2 = At(x2, o.left - 1.0), Y2 = At(y2, o.top - 1.0);
  if (X1 == X2 || Y1 == Y2) {
    // A box one pixel high or wide is one line: four edges would light its pixels twice,
    // and the left edge of a one-pixel box would run back above it.
    auto* v = static_cast<Vertex2D*>(G_D3D_ReserveVertices(PrimitiveKind::kLineList, 2));
    if (!v) return -1;
    Put(v + 0, X1, Y1, c);
    if (Y1 == Y2) {
      Put(v + 1, X2 + 0.9f, Y1, c);
    } else {
      Put(v + 1, X1, Y2 + 0.9f, c);
    }
    EndShape();
    return 0;
  }
  auto* v = static_cast<Vertex2D*>(G_D3D_ReserveVertices(PrimitiveKind::kLineList, 8));
  if (!v) return -1;
  Put(v + 0, X1, Y1, c);
  Put(v + 1, X2 - 0.1f, Y1, c);
  Put(v + 2, X2, Y1, c);
  Put(v + 3, X2, Y2 - 0.1f, c);
  Put(v + 4, X1, Y2, c);
  Put(v + 5, X2 + 0.9f, Y2, c);
  Put(v + 6, X1, Y1 + 1.0f, c);
  Put(v + 7, X1, Y2 - 0.1f, c);
  EndShape();
  return 0;
}

int G_D3D_DrawPixel(int x, int y, uint32_t color) {
  if (!g_d3d.direct3D) return -1;
  if (!BeginShape()) return -1;
  uint32_t c;
  if (g_d3d.diffuseColor == 0xFFFFFFFF) {
    int r = 0, g = 0, b = 0;
    GetColorComponents(color, &r, &g, &b);
    c = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
  } else {
    c = ShapeColor(color);
  }
  const RECT& o = GetDrawState().frontClientRect;
  auto* v = static_cast<Vertex2D*>(G_D3D_ReserveVertices(PrimitiveKind::kPointList, 1));
  if (!v) return -1;
  Put(v, At(x, o.left), At(y, o.top), c);
  EndShape();
  return 0;
}

// ---- The public shapes ----

namespace {

int DrawOne(D3DShape shape, int x1, int y1, int x2, int y2, uint32_t color) {
  switch (shape) {
    case D3DShape::kFillBox: return G_D3D_DrawFillBox(x1, y1, x2, y2, color);
    case D3DShape::kLine: return G_D3D_DrawLine(x1, y1, x2, y2, color);
    case D3DShape::kLineBox: return G_D3D_DrawLineBox(x1, y1, x2, y2, color);
    case D3DShape::kPixel: return G_D3D_DrawPixel(x1, y1, color);
  }
  return -1;
}

}  // namespace

int D3DDrawShape(D3DShape shape, int x1, int y1, int x2, int y2, uint32_t color) {
  // The device follows the draw target, which may have changed without it.
  if (!D3DSyncDrawTarget(GetDrawState().drawArea)) return -1;
  DrawState& ds = GetDrawState();
  if (ds.blendMode != 3) {
    UpdateDrawDiffuseColor();
    return DrawOne(shape, x1, y1, x2, y2, color);
  }
  const int32_t mode = ds.blendMode;
  const uint32_t bright = ds.brightColor;
  const uint32_t white = GetColorImpl(255, 255, 255);
  auto pass = [&](int32_t passMode, uint32_t passBright, uint32_t passColor) {
    ds.blendMode = passMode;
    ds.brightColor = passBright;
    UpdateDrawDiffuseColor();
    return DrawOne(shape, x1, y1, x2, y2, passColor);
  };
  int result = pass(3, 0xFFFFFF, white);
  if (result == 0) result = pass(5, bright, color);
  if (result == 0) result = pass(3, 0xFFFFFF, white);
  ds.blendMode = mode;
  ds.brightColor = bright;
  UpdateDrawDiffuseColor();
  return result;
}

}  // namespace rt
