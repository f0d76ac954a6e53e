// The record of the display's 3D side: the device records with their state caches and vertex
// batches, the texture formats and size limits the device reports, and which device draws.
// The display's 3D device (runtime/display/direct3d*) owns and fills it; it lives here, on the
// graphs' floor, because the graphs' textures read the formats and limits, and drop a
// released texture from the records.
#pragma once
#include <cstdint>

#include "platform/display/display_device.h"

namespace rt {

// Vertex kinds: 0 untextured, 1 textured, 2 textured with a blend graph.
constexpr int kVertexKinds = 3;
constexpr uint32_t kVertexLayout[kVertexKinds] = {0x44, 0x144, 0x2C4};
constexpr int kVertexBytes[kVertexKinds] = {20, 28, 40};
constexpr int kVertexBufferBytes[kVertexKinds] = {64512, 65536, 65536};
constexpr int VertexCapacity(int kind) { return kVertexBufferBytes[kind] / kVertexBytes[kind]; }

struct D3DDeviceRecord {
  int32_t inUse = 0;
  int32_t hasDevice = 0;  // the platform device's 3D side is open for this record
  platform::DeviceSurface* creationSurface = nullptr;
  platform::DeviceSurface* renderTarget = nullptr;  // null: the creation surface
  platform::DeviceSurface* texture = nullptr;
  platform::DeviceSurface* blendGraphTexture = nullptr;
  int32_t useBright = 0;
  int32_t useDiffuseAlpha = 0;
  int32_t blendMode = 0;
  int32_t blendGraphParam = -1;
  int32_t blendGraphRange = 0;
  int32_t alphaChannel = 0;
  int32_t alphaTest = 0;
  int32_t stateDirty = 1;
  int32_t textureDirty = 0;
  int32_t drawHidden = 0;
  int32_t resend = 0;
  int32_t alphaTestEnable = 0, alphaRef = 0, alphaFunc = 0, alphaBlendEnable = 0;
  uint32_t textureFactor = 0;
  int32_t srcBlend = 0, destBlend = 0;
  int32_t stagesInUse = 0;
  struct Stage {
    platform::DeviceSurface* texture = nullptr;
    int32_t alphaArg1 = 2, alphaArg2 = 0, alphaOp = 1, colorArg1 = 2, colorArg2 = 0, colorOp = 1;
  } stage[4];
  int32_t inScene = 0;
  int32_t filterMode = 0;
  int32_t zEnable = 1, zWrite = 0, zFunc = 4;
  int32_t shadeMode = 1;
  int32_t cullFlag = 0;
  int32_t addressMode = 3;
  int32_t perspective = 0;
  int32_t lighting = 0;
  int32_t colorKeyEnable = 0;
  int32_t vertexCount = 0;
  int32_t vertexKind = 1;
  int32_t primitiveType = 0;
  platform::Viewport3D viewport{0, 0, 0, 0, 0.0f, 0.0f};
  alignas(8) uint8_t buffer[kVertexKinds][65536] = {};
};

// One texture-format record: the device's pixel format for one kind of graph.
struct TextureFormatRecord {
  platform::DevicePixelFormat format{};
  bool filled = false;
};
constexpr int kTextureFormatCount = 9;
// Record numbers (the choice among them by a store's creation bytes).
constexpr int kTexPlain16 = 0, kTexPlain32 = 1, kTexAlpha16 = 2, kTexAlpha32 = 3, kTexAlphaTest16 = 4,
              kTexAlphaTest32 = 5, kTexTarget16 = 6, kTexTarget32 = 7, kTexAlphaTarget = 8;

struct D3DGlobals {
  platform::DisplayDevice* direct3D = nullptr;  // the device whose 3D side is in use; null: none
  int32_t currentDevice = 0;
  platform::Device3DInfo deviceDesc{};
  uint32_t minTextureSize = 0, maxTextureSize = 0;
  uint32_t diffuseColor = 0xFFFFFFFF;
  TextureFormatRecord textureFormats[kTextureFormatCount];
  int32_t d3dFrontScreenTarget = 0;
  int32_t d3dTargetUnusable = 0;
  platform::DevicePixelFormat zBufferFormat{};
  int32_t captureMethod = -1, captureMethodAlpha = -1;
  int32_t d3dInitialized = 0;
  // The blend graph's texture size and its reciprocals: a vertex's blend coordinates are its
  // place in the drawn graph times the reciprocals.
  float blendTextureWidth = 0.0f, blendTextureHeight = 0.0f;
  float blendTextureInvWidth = 0.0f, blendTextureInvHeight = 0.0f;
  D3DDeviceRecord devices[4];
};

D3DGlobals& GetD3DGlobals();

// Drops the surface from every device record's texture and stage cache before it is
// released: a new surface made at its address must still be bound when drawn with.
void G_D3D_ForgetSurface(const platform::DeviceSurface* surface);

}  // namespace rt
