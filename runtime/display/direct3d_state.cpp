// The 3D device's state cache. Every render state and texture stage state the device is
// given is kept in the device record, and a setter sends a value only when it differs from the
// cached one (or always while the record re-sends everything, after the device was made
// again). A draw describes what it needs as a small logical state (texture, blend mode, alpha
// use, bright colour, Z); that is turned into blend factors, alpha test and the stages'
// operations and arguments only when something in it changed.
#include <algorithm>

#include "runtime/display/direct3d.h"
#include "runtime/display/direct3d_internal.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"

namespace rt {

using platform::RenderState;
using platform::StageState;

namespace {

// Marks a blend factor or stage value that is not to be sent: ApplyDeviceState skips a factor
// holding it and SendStage skips a stage value holding it, so the device keeps whatever it had.
constexpr int kUnchanged = -1;

// Source and destination factors by blend mode; -1 leaves the factor as it is.
constexpr int32_t kBlendFactors[10][2] = {
    {kUnchanged, kUnchanged},
    {platform::kBlendSrcAlpha, platform::kBlendInvSrcAlpha},
    {platform::kBlendSrcAlpha, platform::kBlendOne},
    {platform::kBlendInvDestColor, platform::kBlendZero},
    {platform::kBlendZero, platform::kBlendSrcColor},
    {platform::kBlendSrcAlpha, platform::kBlendOne},
    {kUnchanged, kUnchanged},
    {kUnchanged, kUnchanged},
    {platform::kBlendZero, platform::kBlendOne},
    {platform::kBlendInvDestColor, platform::kBlendZero},
};

// Operations and arguments, shortened for the stage table.
constexpr int32_t DIS = platform::kOpDisable, SEL1 = platform::kOpSelectArg1, SEL2 = platform::kOpSelectArg2,
                  MOD = platform::kOpModulate, ADD = platform::kOpAdd;
constexpr int32_t TEX = platform::kArgTexture, DIF = platform::kArgDiffuse, CUR = platform::kArgCurrent,
                  TFA = platform::kArgTextureFactor, SPE = platform::kArgSpecular;

// An argument modifier: the argument's alpha in every channel.
constexpr int32_t kArgAlphaReplicate = 0x20;

// A stage set-up for one draw kind; G_D3D_ApplyDeviceState disables the stage right after the ones
// it uses.
struct StageEntry {
  // How many of the four stages the set-up uses; only that many entries of stage are read.
  int count;
  StageSetup stage[4];
};

// {alphaArg1, alphaArg2, alphaOp, colorArg1, colorArg2, colorOp}
constexpr StageSetup S(int32_t cop, int32_t ca1, int32_t ca2, int32_t aop, int32_t aa1, int32_t aa2) {
  // Takes the colour part first but stores it in StageSetup's alpha-first order shown above, so
  // the table rows read colour op, arg1, arg2, then alpha op, arg1, arg2.
  return StageSetup{aa1, aa2, aop, ca1, ca2, cop};
}
// Stage 0 of every blend-graph set-up, where the blend graph texture is bound: colour passes the
// diffuse through, and alpha is the graph texel's alpha plus the texture factor's alpha, which
// G_D3D_ApplyDeviceState sets from the blend graph parameter (and may switch to subtract).
constexpr StageSetup kBlendStage0 = S(SEL2, TEX, DIF, ADD, TEX, TFA);

// Indexed by [blend graph][bright][diffuse alpha][texture alpha: none, channel, test only].
constexpr StageEntry kStageTable[2][2][2][3] = {
    {  // no blend graph
        {  // no bright
            {{1, {S(SEL1, TEX, DIF, SEL2, TEX, DIF)}},
             {1, {S(SEL1, TEX, DIF, SEL1, TEX, DIF)}},
             {1, {S(SEL1, TEX, DIF, SEL1, TEX, DIF)}}},
            {{1, {S(SEL1, TEX, DIF, SEL2, TEX, DIF)}},
             {1, {S(SEL1, TEX, DIF, MOD, TEX, DIF)}},
             {1, {S(SEL1, TEX, DIF, MOD, TEX, DIF)}}},
        },
        {  // bright
            {{1, {S(MOD, TEX, DIF, SEL2, TEX, DIF)}},
             {1, {S(MOD, TEX, DIF, SEL1, TEX, DIF)}},
             {1, {S(MOD, TEX, DIF, SEL1, TEX, DIF)}}},
            {{1, {S(MOD, TEX, DIF, SEL2, TEX, DIF)}},
             {1, {S(MOD, TEX, DIF, MOD, TEX, DIF)}},
             {1, {S(MOD, TEX, DIF, MOD, TEX, DIF)}}},
        },
    },
    {  // blend graph
        {  // no bright
            {{2, {kBlendStage0, S(SEL1, TEX, DIF, SEL1, CUR, DIF)}},
             {3, {kBlendStage0, S(SEL1, CUR, DIF, MOD, SPE, CUR), S(SEL1, TEX, DIF, MOD, TEX, CUR)}},
             {2, {kBlendStage0, S(SEL1, TEX, DIF, MOD, TEX, CUR)}}},
            {{2, {kBlendStage0, S(SEL1, TEX, DIF, MOD, DIF, CUR)}},
             {4, {kBlendStage0, S(SEL1, CUR, DIF, MOD, SPE, CUR), S(SEL1, TEX, DIF, MOD, TEX, CUR),
                  S(SEL1, CUR, DIF, MOD, DIF, CUR)}},
             {3, {kBlendStage0, S(SEL1, TEX, DIF, MOD, TEX, CUR), S(SEL1, CUR, DIF, MOD, DIF, CUR)}}},
        },
        {  // bright
            {{2, {kBlendStage0, S(MOD, TEX, DIF, SEL1, CUR, DIF)}},
             {3, {kBlendStage0, S(SEL1, CUR, DIF, MOD, SPE, CUR), S(MOD, TEX, DIF, MOD, TEX, CUR)}},
             {2, {kBlendStage0, S(MOD, TEX, DIF, MOD, TEX, CUR)}}},
            {{2, {kBlendStage0, S(MOD, TEX, DIF, MOD, DIF, CUR)}},
             {4, {kBlendStage0, S(SEL1, CUR, DIF, MOD, SPE, CUR), S(MOD, TEX, DIF, MOD, TEX, CUR),
                  S(SEL1, CUR, DIF, MOD, DIF, CUR)}},
             {3, {kBlendStage0, S(MOD, TEX, DIF, MOD, TEX, CUR), S(SEL1, CUR, DIF, MOD, DIF, CUR)}}},
        },
    },
};

// Untextured draws: the diffuse colour and alpha as they are.
constexpr StageEntry kUntexturedEntry = {1, {S(SEL1, DIF, DIF, SEL2, DIF, DIF)}};

// A cached value is sent again when it changes, or always while the record re-sends.
bool Changes(D3DDeviceRecord* r, int32_t cached, int32_t value) { return r->resend || cached != value; }

}  // namespace

// Sends all six cached operations and arguments of every stage without comparing, leaving the
// record as it is; textures and filters are not sent here.
void D3DSendStageCache(const D3DDeviceRecord& r) {
  for (int stage = 0; stage < 4; ++stage) {
    const D3DDeviceRecord::Stage& c = r.stage[stage];
    D3DDev()->SetTextureStageState(stage, StageState::kAlphaArg1, static_cast<uint32_t>(c.alphaArg1));
    D3DDev()->SetTextureStageState(stage, StageState::kAlphaArg2, static_cast<uint32_t>(c.alphaArg2));
    D3DDev()->SetTextureStageState(stage, StageState::kAlphaOp, static_cast<uint32_t>(c.alphaOp));
    D3DDev()->SetTextureStageState(stage, StageState::kColorArg1, static_cast<uint32_t>(c.colorArg1));
    D3DDev()->SetTextureStageState(stage, StageState::kColorArg2, static_cast<uint32_t>(c.colorArg2));
    D3DDev()->SetTextureStageState(stage, StageState::kColorOp, static_cast<uint32_t>(c.colorOp));
  }
}

// ---- Colour ----

int UpdateDrawDiffuseColor() {
  const DrawState& ds = GetDrawState();
  // Alpha is the low byte of the blend parameter while a blend mode is set, else opaque; e.g.
  // blendParam 128 and bright colour 0xFF8040 give 0x80FF8040.
  const uint32_t alpha = ds.blendMode != 0 ? static_cast<uint32_t>(ds.blendParam & 255) : 255u;
  g_d3d.diffuseColor = alpha << 24 | (ds.brightColor & 0xFFFFFF);
  return 0;
}

// ---- Cached setters ----

int G_D3D_SetDeviceTextureFilter(int device, int mode) {
  D3DDeviceRecord* r = D3DRecord(device);
  // Only 0 (point) and 1 (linear) are accepted.
  if (!r || (mode != 0 && mode != 1)) return -1;
  if (!Changes(r, r->filterMode, mode)) return 0;
  // Queued vertices are drawn first so they keep the filter they were queued under.
  G_D3D_FlushVertexBuffer(device);
  const uint32_t f = mode == 1 ? platform::kFilterLinear : platform::kFilterPoint;
  // Only stages in use get the filter; G_D3D_ApplyDeviceState sets it on every used stage when the
  // count of used stages changes.
  for (int stage = 0; stage < r->stagesInUse; ++stage) {
    D3DDev()->SetTextureStageState(stage, StageState::kMagFilter, f);
    D3DDev()->SetTextureStageState(stage, StageState::kMinFilter, f);
  }
  r->filterMode = mode;
  return 0;
}

int G_D3D_SetTextureFilter(int mode) { return G_D3D_SetDeviceTextureFilter(g_d3d.currentDevice, mode); }

int G_D3D_SetTexturePerspective(int device, int flag) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!Changes(r, r->perspective, flag)) return 0;
  // Any non-zero flag is sent as 1; the flag is cached as given, and only when the send succeeds.
  if (D3DSendRender(RenderState::kTexturePerspective, flag ? 1 : 0) != 0) return -1;
  r->perspective = flag;
  return 0;
}

namespace {

// Shared by the plain render-state setters: flushes queued vertices, sends the converted value and
// caches the caller's value, so later comparisons use the value given, not the one sent.
int CachedRender(int device, int32_t* cached, int32_t value, RenderState state, uint32_t sent) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!Changes(r, *cached, value)) return 0;
  G_D3D_FlushVertexBuffer(device);
  D3DSendRender(state, sent);
  *cached = value;
  return 0;
}

}  // namespace

int G_D3D_SetColorKeyEnable(int device, int flag) {
  D3DDeviceRecord* r = D3DRecord(device);
  return r ? CachedRender(device, &r->colorKeyEnable, flag, RenderState::kColorKeyEnable, flag ? 1 : 0) : -1;
}

int G_D3D_SetZEnable(int device, int value) {
  D3DDeviceRecord* r = D3DRecord(device);
  // Only 1 enables the Z buffer; any other value sends 0 but is cached as given.
  return r ? CachedRender(device, &r->zEnable, value, RenderState::kZEnable, value == 1 ? 1 : 0) : -1;
}

int G_D3D_SetZWriteEnable(int device, int value) {
  D3DDeviceRecord* r = D3DRecord(device);
  return r ? CachedRender(device, &r->zWrite, value, RenderState::kZWriteEnable, static_cast<uint32_t>(value)) : -1;
}

int G_D3D_SetZFunc(int device, int value) {
  D3DDeviceRecord* r = D3DRecord(device);
  return r ? CachedRender(device, &r->zFunc, value, RenderState::kZFunc, static_cast<uint32_t>(value)) : -1;
}

int G_D3D_SetCullMode(int device, int flag) {
  D3DDeviceRecord* r = D3DRecord(device);
  // Non-zero culls counter-clockwise triangles; zero turns culling off.
  return r ? CachedRender(device, &r->cullFlag, flag, RenderState::kCullMode,
                          flag ? platform::kCullCounterClockwise : platform::kCullNone)
           : -1;
}

int G_D3D_SetShadeMode(int device, int mode) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!Changes(r, r->shadeMode, mode)) return 0;
  r->shadeMode = mode;
  G_D3D_FlushVertexBuffer(device);
  return D3DSendRender(RenderState::kShadeMode, static_cast<uint32_t>(mode)) == 0 ? 0 : -1;
}

// Only records the values and marks the logical state dirty; blend factors, alpha test and stages
// are sent later by G_D3D_ApplyDeviceState.
int G_D3D_SetBlendState(int device, int blendMode, int alphaChannel, int alphaTest) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!r->resend && r->blendMode == blendMode && r->alphaChannel == alphaChannel && r->alphaTest == alphaTest) return 0;
  G_D3D_FlushVertexBuffer(device);
  r->blendMode = blendMode;
  r->alphaChannel = alphaChannel;
  r->alphaTest = alphaTest;
  r->stateDirty = 1;
  return 0;
}

int G_D3D_SetDrawTexture(int device, platform::DeviceSurface* texture) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!r->resend && r->texture == texture) return 0;
  G_D3D_FlushVertexBuffer(device);
  // Switching between textured and untextured changes the stage set-up, so the whole state is
  // marked dirty; replacing one texture with another only sets textureDirty, which
  // G_D3D_ApplyDeviceState handles by rebinding a single stage.
  if ((r->texture == nullptr) != (texture == nullptr)) r->stateDirty = 1;
  r->texture = texture;
  r->textureDirty = 1;
  return 0;
}

int G_D3D_SetBlendGraphState(int device, platform::DeviceSurface* texture, int param, int range) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  // With a texture, -1 for param or range means keep the cached value and is not a change;
  // clearing the texture counts as a change only when one was set.
  const bool changed = texture ? (texture != r->blendGraphTexture || (param != -1 && param != r->blendGraphParam) ||
                                  (range != -1 && range != r->blendGraphRange))
                               : r->blendGraphTexture != nullptr;
  if (!changed && !r->resend) return 0;
  G_D3D_FlushVertexBuffer(device);
  r->blendGraphTexture = texture;
  if (param != -1) r->blendGraphParam = param;
  if (range != -1) r->blendGraphRange = range;
  r->stateDirty = 1;
  return 0;
}

// Uses the graph's first piece, which must be a 3D piece whose surface has a positive size; a null
// graph clears the blend graph.
int G_D3D_SetBlendGraphTexture(const GraphRecord* graph, int param, int range) {
  const int device = g_d3d.currentDevice;
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!graph) {
    if (!r->blendGraphTexture && !r->resend) return 0;
    G_D3D_FlushVertexBuffer(device);
    r->blendGraphTexture = nullptr;
    if (param != -1) r->blendGraphParam = param;
    if (range != -1) r->blendGraphRange = range;
    r->stateDirty = 1;
    return 0;
  }
  const Surface3DData* piece =
      graph->create.use3D && graph->surfaceCount > 0 ? GetSurface3DData(static_cast<int>(graph->surfaceHandles[0]))
                                                     : nullptr;
  const SurfaceData* store = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  if (!store || !store->surface || store->width <= 0 || store->height <= 0) return -1;
  G_D3D_SetBlendGraphState(device, store->surface, param, range);
  // The size and its reciprocals are stored even when the blend state itself did not change; a
  // surface 256 wide gives 256.0 and 0.00390625.
  g_d3d.blendTextureWidth = static_cast<float>(store->width);
  g_d3d.blendTextureHeight = static_cast<float>(store->height);
  g_d3d.blendTextureInvWidth = 1.0f / g_d3d.blendTextureWidth;
  g_d3d.blendTextureInvHeight = 1.0f / g_d3d.blendTextureHeight;
  return 0;
}

int G_D3D_SetUseDiffuseAlpha(int device, int flag) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!Changes(r, r->useDiffuseAlpha, flag)) return 0;
  G_D3D_FlushVertexBuffer(device);
  r->useDiffuseAlpha = flag;
  // Diffuse alpha selects a row of the stage table, so the stages must be rebuilt.
  r->stateDirty = 1;
  return 0;
}

int G_D3D_SetUseBright(int device, int flag) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  if (!Changes(r, r->useBright, flag)) return 0;
  G_D3D_FlushVertexBuffer(device);
  r->useBright = flag;
  // The bright flag selects a row of the stage table, so the stages must be rebuilt.
  r->stateDirty = 1;
  return 0;
}

// ---- The logical state ----

void G_D3D_PrepareDrawState(platform::DeviceSurface* texture, int alphaChannelFlag, int alphaTestFlag, int flags) {
  const int device = g_d3d.currentDevice;
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return;
  const DrawState& ds = GetDrawState();
  int colorKey = 0, alphaChannel = 0, alphaTest = 0;
  // Flag 1 lets a texture use transparency: with neither alpha flag a colour key is used; a blend
  // mode other than 0 or 8, or draw mode 1 without flag 2, forces the alpha channel; otherwise the
  // caller's flags are kept.
  if (texture && (flags & 1)) {
    if (!alphaChannelFlag && !alphaTestFlag) {
      colorKey = 1;
    } else if ((ds.blendMode != 0 && ds.blendMode != 8) || (!(flags & 2) && ds.drawMode == 1)) {
      alphaChannel = 1;
    } else {
      alphaChannel = alphaChannelFlag;
      alphaTest = alphaTestFlag;
    }
  }
  // Flag 16 turns on perspective, flag 8 picks Gouraud shading and flag 4 below uses the draw
  // state's Z settings.
  G_D3D_SetTexturePerspective(device, (flags & 16) ? 1 : 0);
  // Bright is used whenever the bright colour is not white: 0xFFFFFF leaves it off, 0xFF8080 turns
  // it on.
  G_D3D_SetUseBright(device, (ds.brightColor & 0xFFFFFF) != 0xFFFFFF ? 1 : 0);
  G_D3D_SetUseDiffuseAlpha(device, ds.blendMode != 0 ? 1 : 0);
  G_D3D_SetDrawTexture(device, texture);
  G_D3D_SetShadeMode(device, (flags & 8) ? platform::kShadeGouraud : platform::kShadeFlat);
  G_D3D_SetCullMode(device, ds.cullEnable);
  G_D3D_SetBlendState(device, ds.blendMode, alphaChannel, alphaTest);
  // The setters above only mark the record dirty; the stage and blend set-up is worked out once
  // here, and only when something changed, since G_D3D_ApplyDeviceState returns -1 when there is
  // nothing to do.
  if (r->stateDirty || r->textureDirty) G_D3D_ApplyDeviceState(device);
  G_D3D_SetColorKeyEnable(device, colorKey);
  // Without flag 4 only Z enable is turned off, sent directly so the cached Z write and compare
  // function stay as they were.
  if (flags & 4) {
    G_D3D_SetZEnable(device, ds.zBufferEnable);
    G_D3D_SetZWriteEnable(device, ds.zWriteEnable);
    G_D3D_SetZFunc(device, ds.zCompareFunc);
  } else if (r->zEnable || r->resend) {
    G_D3D_FlushVertexBuffer(device);
    D3DSendRender(RenderState::kZEnable, 0);
    r->zEnable = 0;
  }
}

namespace {

// The stage holding the draw texture, matching the textures array in G_D3D_ApplyDeviceState: stage
// 0 without a blend graph; otherwise stage 0 holds the blend graph and the texture sits in 2 with
// an alpha channel, 1 without.
int TextureStageFor(const D3DDeviceRecord& r) {
  if (!r.blendGraphTexture) return 0;
  return r.alphaChannel ? 2 : 1;
}

// Binds the texture and sends each operation and argument only when it differs from the stage
// cache (or while resending); kUnchanged values are skipped and keep their cached value.
void SendStage(D3DDeviceRecord* r, int i, const StageSetup& s, platform::DeviceSurface* texture) {
  D3DDeviceRecord::Stage& c = r->stage[i];
  if (r->resend || c.texture != texture) {
    D3DDev()->SetTexture(i, texture);
    c.texture = texture;
  }
  auto send = [&](int32_t value, int32_t* cached, StageState state) {
    if (value == kUnchanged) return;
    if (!r->resend && *cached == value) return;
    D3DDev()->SetTextureStageState(i, state, static_cast<uint32_t>(value));
    *cached = value;
  };
  send(s.alphaOp, &c.alphaOp, StageState::kAlphaOp);
  send(s.alphaArg1, &c.alphaArg1, StageState::kAlphaArg1);
  send(s.alphaArg2, &c.alphaArg2, StageState::kAlphaArg2);
  send(s.colorOp, &c.colorOp, StageState::kColorOp);
  send(s.colorArg1, &c.colorArg1, StageState::kColorArg1);
  send(s.colorArg2, &c.colorArg2, StageState::kColorArg2);
}

}  // namespace

int G_D3D_ApplyDeviceState(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  // Returns -1 when nothing is dirty and the record is not resending; callers treat that as no
  // work.
  if (!r || (!r->resend && !r->stateDirty && !r->textureDirty)) return -1;
  // Only the texture changed: the set-up stays and the new texture is bound on the stage that
  // holds it.
  if (!r->resend && !r->stateDirty) {
    const int stage = TextureStageFor(*r);
    if (r->stage[stage].texture != r->texture) {
      D3DDev()->SetTexture(stage, r->texture);
      r->stage[stage].texture = r->texture;
    }
    r->textureDirty = 0;
    return 0;
  }
  r->stateDirty = 0;
  r->textureDirty = 0;
  // Blend modes outside 0 to 9 are treated as 0.
  const int mode = (r->blendMode >= 0 && r->blendMode <= 9) ? r->blendMode : 0;
  int32_t src = kBlendFactors[mode][0], dest = kBlendFactors[mode][1];
  // Modes 0 and 6 do not blend; modes 0, 6 and 7 leave the blend factors as cached unless a branch
  // below sets them.
  const bool alphaBlend = mode != 0 && mode != 6;
  // The texture factor defaults to opaque white unless a branch below sets it.
  uint32_t factor = 0xFFFFFFFF;
  // Alpha test values start from the cache, so a branch that leaves them alone sends nothing.
  int32_t testEnable = r->alphaTestEnable, ref = r->alphaRef, func = r->alphaFunc;
  int32_t blendEnable = alphaBlend ? 1 : 0;
  platform::DeviceSurface* textures[4] = {};
  StageEntry entry{};
  int kind = 0;
  // An untextured draw sets the stages it needs: the textured set-up of an earlier draw
  // would read a texture that is no longer bound.
  if (!r->texture) {
    r->drawHidden = 0;
    kind = 0;
    entry = kUntexturedEntry;
    testEnable = 0;
    // The cached factor is reused, so untextured draws send no factor.
    factor = r->textureFactor;
  } else if (!r->blendGraphTexture) {
    r->drawHidden = 0;
    kind = 1;
    // The alpha channel wins over the alpha test when both are set.
    const int alphaKind = r->alphaChannel ? 1 : r->alphaTest ? 2 : 0;
    entry = kStageTable[0][r->useBright ? 1 : 0][r->useDiffuseAlpha ? 1 : 0][alphaKind];
    if (r->alphaTest) {
      testEnable = 1;
      // With only the alpha test, texels of alpha 16 or less are dropped.
      ref = 16;
      func = platform::kCmpGreater;
    } else if (r->zEnable || r->alphaChannel) {
      // Texels of alpha 0 are left out, as the software draws leave them: in the blend modes
      // whose factors do not read the alpha (multiply, invert) they would show.
      testEnable = 1;
      ref = 0;
      func = platform::kCmpGreater;
    } else {
      testEnable = 0;
    }
    // A texture with an alpha channel is blended by its alpha even in the modes that do not blend.
    if (r->alphaChannel && !alphaBlend) {
      src = platform::kBlendSrcAlpha;
      dest = platform::kBlendInvSrcAlpha;
    }
    if (mode == 4 && r->alphaChannel) {
      // Multiplying ignores the source alpha in its factors; the software draw weighs the
      // colour by it, so the colour is taken times its own alpha (then the bright colour).
      entry.stage[0].colorOp = platform::kOpModulate;
      entry.stage[0].colorArg1 = TEX;
      entry.stage[0].colorArg2 = TEX | kArgAlphaReplicate;
      if (r->useBright) {
        // The bright colour moves to a second stage that multiplies the result by the diffuse
        // colour, since stage 0's colour no longer reads it.
        entry.count = 2;
        entry.stage[1] = S(MOD, CUR, DIF, SEL1, CUR, DIF);
      }
    }
    textures[0] = r->texture;
    blendEnable = (r->alphaChannel || alphaBlend) ? 1 : 0;
  } else {
    kind = 2;
    const int alphaKind = r->alphaChannel ? 1 : r->alphaTest ? 2 : 0;
    entry = kStageTable[1][r->useBright ? 1 : 0][r->useDiffuseAlpha ? 1 : 0][alphaKind];
    if (!alphaBlend) {
      src = platform::kBlendSrcAlpha;
      dest = platform::kBlendInvSrcAlpha;
    }
    // drawHidden is 1 exactly when the blend graph parameter is 255.
    r->drawHidden = r->blendGraphParam == 255 ? 1 : 0;
    textures[0] = r->blendGraphTexture;
    // The draw texture goes to the stage TextureStageFor names, after the blend graph in stage 0.
    textures[r->alphaChannel ? 2 : 1] = r->texture;
    const int p = r->blendGraphParam, range = r->blendGraphRange;
    // With a range below 2 the blend graph is a hard threshold: the factor's alpha is 0, so stage
    // 0's alpha is the graph texel's alpha and the test keeps texels where it is at least p; with
    // p 0 and texture alpha in use, the reference becomes 1 so fully transparent texels are still
    // dropped.
    if (range < 2) {
      testEnable = 1;
      ref = (p == 0 && (r->alphaChannel || r->alphaTest)) ? 1 : p;
      func = platform::kCmpGreaterEqual;
      blendEnable = 0;
      factor = 0x00FFFFFF;
    } else {
      testEnable = 0;
      blendEnable = 1;
      int k, shift, m;
      int32_t op1;
      // The range picks the scale k, the shift and the strength of stage 1's alpha modulate; wider
      // ranges use a weaker modulate.
      if (range <= 64) {
        k = 1280, shift = 10, m = 64, op1 = platform::kOpModulate4x;
      } else if (range <= 128) {
        k = 768, shift = 9, m = 128, op1 = platform::kOpModulate2x;
      } else {
        k = 512, shift = 8, m = 255, op1 = platform::kOpModulate;
      }
      // E.g. range 64 and p 128: t = -642 and s = 638, at most 1023, so a = 255 - (638*255 >> 10)
      // = 97 and stage 0 subtracts 97 from the graph alpha; p 0 gives s = 1280, over 1023, so a =
      // 256*64/256 = 64 and stage 0 adds it.
      const int t = -(p * k / 255);
      const int s = t + k;
      int a;
      if (s > (1 << shift) - 1) {
        a = ((t + 256) * m) / 256;
        entry.stage[0].alphaOp = platform::kOpAdd;
      } else {
        a = 255 - ((s * 255) >> shift);
        entry.stage[0].alphaOp = platform::kOpSubtract;
      }
      // Only the factor's alpha byte carries a; its colour stays white.
      factor = static_cast<uint32_t>(a & 255) << 24 | 0xFFFFFF;
      entry.stage[1].alphaOp = op1;
    }
  }
  // The draw kind is recorded as 0 untextured, 1 textured or 2 blend graph, and the vertex count
  // starts again from 0.
  r->vertexKind = kind;
  r->vertexCount = 0;
  // Filters are sent only when the count of used stages changes, since
  // G_D3D_SetDeviceTextureFilter covers just the stages in use.
  if (entry.count != r->stagesInUse) {
    r->stagesInUse = entry.count;
    const uint32_t f = r->filterMode == 1 ? platform::kFilterLinear : platform::kFilterPoint;
    for (int stage = 0; stage < r->stagesInUse; ++stage) {
      D3DDev()->SetTextureStageState(stage, StageState::kMagFilter, f);
      D3DDev()->SetTextureStageState(stage, StageState::kMinFilter, f);
    }
  }
  // One stage past the set-up is also sent, disabled, to end the chain; there are at most four
  // stages.
  const int n = std::min(entry.count + 1, 4);
  auto render = [&](int32_t value, int32_t* cached, RenderState state) {
    if (!r->resend && *cached == value) return;
    D3DSendRender(state, static_cast<uint32_t>(value));
    *cached = value;
  };
  render(func, &r->alphaFunc, RenderState::kAlphaFunc);
  render(ref, &r->alphaRef, RenderState::kAlphaRef);
  render(testEnable, &r->alphaTestEnable, RenderState::kAlphaTestEnable);
  render(blendEnable, &r->alphaBlendEnable, RenderState::kAlphaBlendEnable);
  if (r->resend || r->textureFactor != factor) {
    D3DSendRender(RenderState::kTextureFactor, factor);
    r->textureFactor = factor;
  }
  // Unsent factors keep the device's current blend factors, as the table's -1 entries intend.
  if (src != kUnchanged) render(src, &r->srcBlend, RenderState::kSrcBlend);
  if (dest != kUnchanged) render(dest, &r->destBlend, RenderState::kDestBlend);
  for (int i = 0; i < n; ++i) {
    if (i >= 2 && r->stage[i - 1].alphaOp == platform::kOpDisable) break;
    // A stage past the set-up disables both operations, keeps its cached arguments and gets a null
    // texture.
    const StageSetup s = i < entry.count ? entry.stage[i] : StageSetup{kUnchanged, kUnchanged, DIS, kUnchanged,
                                                                       kUnchanged, DIS};
    SendStage(r, i, s, textures[i]);
  }
  return 0;
}

int G_D3D_ResendTextureStates(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return -1;
  G_D3D_FlushVertexBuffer(device);
  // Stages 1 and 2 read texture coordinate set 1; stages 0 and 3 read set 0.
  const uint32_t coordIndex[4] = {0, 1, 1, 0};
  for (int stage = 0; stage < 4; ++stage) {
    // Every value here is sent without comparing to the cache.
    D3DDev()->SetTextureStageState(stage, StageState::kAddress, static_cast<uint32_t>(r->addressMode));
    D3DDev()->SetTextureStageState(stage, StageState::kTexCoordIndex, coordIndex[stage]);
  }
  D3DSendRender(RenderState::kTexturePerspective, static_cast<uint32_t>(r->perspective));
  D3DSendRender(RenderState::kShadeMode, static_cast<uint32_t>(r->shadeMode));
  D3DSendRender(RenderState::kColorKeyEnable, static_cast<uint32_t>(r->colorKeyEnable));
  D3DSendRender(RenderState::kLighting, static_cast<uint32_t>(r->lighting));
  // Cull is sent as none here; G_D3D_ResendDeviceStates sends the cached cull mode afterwards
  // through G_D3D_SetCullMode.
  D3DSendRender(RenderState::kCullMode, platform::kCullNone);
  D3DSendRender(RenderState::kDitherEnable, 0);
  return 0;
}

void G_D3D_ResendDeviceStates(int device) {
  D3DDeviceRecord* r = D3DRecord(device);
  if (!r) return;
  // While resend is set, every cached setter and G_D3D_ApplyDeviceState send regardless of the
  // cache; it is cleared at the end so later calls compare again.
  r->resend = 1;
  G_D3D_SetDeviceViewport(device, r->viewport);
  const int key = r->colorKeyEnable;
  G_D3D_SetColorKeyEnable(device, key);
  G_D3D_SetColorKeyEnable(device, 0);
  G_D3D_ResendTextureStates(device);
  G_D3D_SetDeviceTextureFilter(device, r->filterMode);
  // Rebuilds blend, alpha test and stages with every value sent, even when nothing is dirty.
  G_D3D_ApplyDeviceState(device);
  G_D3D_SetZEnable(device, r->zEnable);
  G_D3D_SetZWriteEnable(device, r->zWrite);
  G_D3D_SetZFunc(device, r->zFunc);
  G_D3D_SetCullMode(device, r->cullFlag);
  G_D3D_SetTexturePerspective(device, r->perspective);
  G_D3D_SetShadeMode(device, r->shadeMode);
  r->resend = 0;
}

int G_D3D_CopyDeviceDrawState(int from, int to) {
  const D3DDeviceRecord* source = D3DRecord(from);
  if (!source || !D3DRecord(to)) return -1;
  // Only the blend state, filter and texture are copied; bright, diffuse alpha and the blend graph
  // stay as they were on the target.
  G_D3D_SetBlendState(to, source->blendMode, source->alphaChannel, source->alphaTest);
  G_D3D_SetDeviceTextureFilter(to, source->filterMode);
  G_D3D_SetDrawTexture(to, source->texture);
  // Returns -1 when nothing changed, which is not passed on.
  G_D3D_ApplyDeviceState(to);
  return 0;
}

}  // namespace rt
