// The display's 3D device: start and end on the display device, the texture formats and size
// limits it reports, and the device record that mirrors the device's state (the records live
// on the graphs' floor, image/device_3d_state.h, where the graphs' textures read them). Draws
// describe what they need (texture, blend mode, alpha use, bright colour, Z) as a small
// logical state that is turned into render and stage states only when something changed;
// their vertices go into a batch that is sent with one draw call when the primitive, the
// vertex kind or any state changes, when it is full, or when another path needs the surfaces.
#pragma once
#include <cstdint>

#include "platform/display/display_device.h"
#include "runtime/image/device_3d_state.h"
#include "runtime/image/display_state.h"
#include "runtime/image/rect.h"

namespace rt {

class DrawPath;
struct GraphRecord;
struct VertexTriple;

// The device the current device record draws through; null while there is none (no 3D side,
// or its device let go around a rebuild of the display device).
platform::DisplayDevice* G_D3D_GetDeviceInterface();
// Sends the current device's batched vertices.
void G_D3D_FlushCurrentVertexBuffer();
// Ends the current device's scene (the batch is sent first); -1 without a device.
int G_D3D_EndScene();

struct Vertex2D {  // kind 0
  float x, y, z, rhw;
  uint32_t color;
};
struct VertexTex {  // kind 1
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
struct VertexBlend {  // kind 2
  float x, y, z, rhw;
  uint32_t color, specular;
  float u1, v1, u2, v2;
};

// One record per texture stage: the six values a stage table entry gives; -1 leaves a value.
struct StageSetup {
  int32_t alphaArg1, alphaArg2, alphaOp, colorArg1, colorArg2, colorOp;
};

// The draw path of a device with its 3D side: the surfaces path with the 3D side's overrides
// (direct3d_draw_path.cpp), lent to the path (DrawPathHooks).
DrawPath& DeviceDrawPath();

// ---- The device (direct3d_device.cpp) ----
// Starts the 3D side on the display device with the surface as the front (0 / -1).
int G_D3D_Initialize(platform::DisplayDevice* device, platform::DeviceSurface* front, int screenBits);
int G_D3D_Terminate();
int G_D3D_CreateDevice(platform::DeviceSurface* surface);
// The output surfaces were made again (a window-mode switch): the device draws onto the new
// front surface, keeping its states and the textures.
int G_D3D_FollowFrontSurface(platform::DeviceSurface* front);
int G_D3D_DeleteAllDevices();
// Around a rebuild of the display device: the 3D side lets go of the device (its textures'
// surfaces with it, the records and the state cache kept), and takes the new device again,
// re-making the textures (empty: the graph restore fills them) and re-sending every state.
int G_D3D_ReleaseDirect3DObject();
int G_D3D_GetDirect3DObject(platform::DisplayDevice* device, platform::DeviceSurface* front,
                            platform::DeviceSurface* target);
int G_D3D_RecreateDeviceInterface(int device);
int G_D3D_ReleaseDevice(int device);
// The texture pixel format for a graph with these attributes (16-bit colour unless bits32).
const platform::DevicePixelFormat* G_D3D_SelectTextureFormat(int alphaChannel, int alphaTest, int bits32,
                                                             int drawTarget);
// The 3D side of a draw-screen change: the device draws into the front or back surface or
// into the texture of a graph of one piece; -1 for a graph it cannot draw into (one cut into
// several pieces among them). *surface: the new target.
int G_D3D_SetDrawScreen(int newScreen, int oldScreen, platform::DeviceSurface** surface);
int G_D3D_SetDeviceRenderTarget(int device, platform::DeviceSurface* surface);
// The current device draws into the mask's work surface (maskFlag 1) or into the draw
// target's surface (0), with the viewport on the draw area. -1 without a device, or when the
// chosen target has no device surface.
int G_D3D_SetRenderTarget(int maskFlag);
// The batch and the scene.
int G_D3D_FlushVertexBuffer(int device);
void G_D3D_BeginScene();
int G_D3D_EndDeviceScene(int device);
// Room for n vertices of the primitive in the current device's batch (sent first when the
// primitive changes or the batch is full); the caller writes them.
void* G_D3D_ReserveVertices(platform::PrimitiveKind kind, int n);
int G_D3D_DrawIndexedGrid(int device, int columns, int rows, const VertexTex* vertices);

// ---- The state cache (direct3d_state.cpp) ----
int UpdateDrawDiffuseColor();
int G_D3D_SetTextureFilter(int mode);
int G_D3D_SetDeviceTextureFilter(int device, int mode);
int G_D3D_SetTexturePerspective(int device, int flag);
int G_D3D_SetColorKeyEnable(int device, int flag);
int G_D3D_SetBlendState(int device, int blendMode, int alphaChannel, int alphaTest);
int G_D3D_SetZEnable(int device, int value);
int G_D3D_SetZWriteEnable(int device, int value);
int G_D3D_SetZFunc(int device, int value);
int G_D3D_SetDrawTexture(int device, platform::DeviceSurface* texture);
int G_D3D_SetBlendGraphState(int device, platform::DeviceSurface* texture, int param, int range);
// Binds the first texture of the graph as the current device's blend graph, or drops it (null
// graph); param and range -1 keep the stored values. -1 when the graph is not made of textures.
int G_D3D_SetBlendGraphTexture(const GraphRecord* graph, int param, int range);
int G_D3D_SetUseDiffuseAlpha(int device, int flag);
int G_D3D_SetUseBright(int device, int flag);
int G_D3D_SetCullMode(int device, int flag);
int G_D3D_SetShadeMode(int device, int mode);
// The logical state of one draw. texture: the piece's texture or null; alphaChannel and
// alphaTest: its store's flags. flags: 1 transparent, 2 whole-pixel coordinates, 4 use the
// Z settings, 8 Gouraud shading, 16 perspective correction.
void G_D3D_PrepareDrawState(platform::DeviceSurface* texture, int alphaChannelFlag, int alphaTestFlag, int flags);
int G_D3D_ApplyDeviceState(int device);
int G_D3D_ResendTextureStates(int device);
void G_D3D_ResendDeviceStates(int device);
// Gives the second record the blend state, texture filter and texture of the first, and
// applies them; -1 when either record is free.
int G_D3D_CopyDeviceDrawState(int from, int to);

// ---- Viewport and transforms (direct3d_transform.cpp) ----
int G_D3D_SetDeviceViewport(int device, const platform::Viewport3D& viewport);
int G_D3D_SetViewport(const RECT& rect);
// The current device's world, view and projection transforms (16 values row by row).
int G_D3D_SetWorldTransform(const float matrix[16]);
int G_D3D_SetViewTransform(const float matrix[16]);
int G_D3D_SetProjectionTransform(const float matrix[16]);

// ---- Untextured draws (direct3d_shapes.cpp) ----
int G_D3D_DrawFillBox(int x1, int y1, int x2, int y2, uint32_t color);
int G_D3D_DrawLine(int x1, int y1, int x2, int y2, uint32_t color);
int G_D3D_DrawLineBox(int x1, int y1, int x2, int y2, uint32_t color);
int G_D3D_DrawPixel(int x, int y, uint32_t color);

// ---- The public shapes on the 3D device (direct3d_shapes.cpp) ----
enum class D3DShape { kFillBox, kLine, kLineBox, kPixel };
// Draws the shape on the current draw target with the draw state's blend mode and bright
// colour. The device has no subtracting blend, so a subtraction is drawn as an inversion of
// the target, an addition and a second inversion.
int D3DDrawShape(D3DShape shape, int x1, int y1, int x2, int y2, uint32_t color);

// ---- Textured draws: graphs as their texture pieces (direct3d_draw.cpp) ----
// intFlag 1: the coordinates are whole pixels. Graph draws return 0 and draw nothing while
// the draw target cannot be drawn into by the device.
int G_D3D_DrawGraph(float x, float y, const GraphRecord* graph, int transparent, int intFlag);
int G_D3D_DrawGraphStretched(float x1, float y1, float x2, float y2, const GraphRecord* graph, int transparent,
                             int intFlag);
int G_D3D_DrawGraphRotated(float x, float y, double scale, double angle, const GraphRecord* graph, int transparent,
                           int turn);
// Corners top left, top right, bottom left, bottom right.
int G_D3D_DrawGraphQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        const GraphRecord* graph, int transparent);
// The corners as whole pixels: an axis-aligned rectangle is drawn stretched; another quad is
// drawn as G_D3D_DrawGraphQuad draws it or, with a blend graph, each piece as two triangles
// placed by the affine map of the quad's half it lies in.
int G_D3D_DrawGraphQuadInt(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const GraphRecord* graph,
                           int transparent);
void G_D3D_DrawQuadPiece(int pieceHandle, const float x[4], const float y[4]);
int G_D3D_DrawPolygon(const VertexTriple* triangles, int count, const GraphRecord* graph, int transparent,
                      int quadFlag, int extraFlags);
int G_D3D_DrawCircle(int x, int y, int radius, uint32_t color, int fillFlag);
// Clears a draw-target graph made of textures to the background colour with alpha 0, its Z
// buffer to the far end; the screens and 2D-surface graphs are left to G_DD_ClearDrawScreen.
// -1 without a device, or for a texture graph without its first piece.
int G_D3D_ClearDrawScreen();
// Blend mode 3 on the device: the rectangle is inverted before the draw (which is then made
// additive) and after it.
void BeginSubtractBlend(const RECT& rect);
void EndSubtractBlend(const RECT& rect);
// Brings the device to the current draw target, with the viewport on `area` (the draw area
// outside any narrowing for one draw); false when the target is not a device surface.
bool D3DSyncDrawTarget(const RECT& area);
// While a draw runs with a narrowed draw area, the viewport stays on the outer area (null:
// none held).
void D3DHoldViewportArea(const RECT* area);

// A draw through the 3D device: the device follows the draw target first, and blend mode 3,
// which the device cannot subtract with, inverts the draw's rectangle (dirty) before and
// after an additive draw.
template <class Draw>
int D3DDrawOnTarget(const RECT& dirty, Draw draw) {
  if (!D3DSyncDrawTarget(GetDrawState().drawArea) || GetDrawState().blendMode != 3) return draw();
  BeginSubtractBlend(dirty);
  const int result = draw();
  EndSubtractBlend(dirty);
  return result;
}

}  // namespace rt

