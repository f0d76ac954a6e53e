/*
 * Keeps every display record in one file-local object reached through getters, and resets them all
 * for a new run. DrawPathState changes one input at a time on a copy and then picks the draw path
 * again from the flags and the display device, so the path stored with the flags always matches
 * them.
 */
#include "runtime/image/display_state.h"

namespace rt {
namespace {

struct DisplayGlobals {
  DrawState drawState;
  DrawTarget drawTarget;
  SoftDrawState softDraw;
  ScreenState screen;
  OutputSurfaces output;
  MEMIMG maskScreen{};
};

DisplayGlobals g_display;

}  // namespace

DrawState& GetDrawState() { return g_display.drawState; }
DrawTarget& GetDrawTarget() { return g_display.drawTarget; }
SoftDrawState& GetSoftDrawState() { return g_display.softDraw; }
ScreenState& GetScreenStateRecord() { return g_display.screen; }
OutputSurfaces& GetOutputSurfaces() { return g_display.output; }
MEMIMG* GetMaskMemImg() { return &g_display.maskScreen; }

DrawPathState DrawPathState::With(ScreenFlag flag, int32_t value) const {
  // Each input change works on a copy, and Chosen runs on that copy, so the caller's state is
  // never left with a stale kind.
  DrawPathState next = *this;
  switch (flag) {
    case ScreenFlag::kSoftwareRender: next.softwareRender_ = value; break;
    case ScreenFlag::kPureSoftware: next.pureSoftware_ = value; break;
    case ScreenFlag::kDeviceReady: next.deviceReady_ = value; break;
    case ScreenFlag::kScreenBits: next.screenBits_ = value; break;
    case ScreenFlag::kSoftwareRenderRequest: next.softwareRenderRequest_ = value; break;
    case ScreenFlag::kDevice3D: next.device3D_ = value; break;
  }
  return next.Chosen();
}

DrawPathState DrawPathState::WithDevice(platform::DisplayDevice* device) const {
  DrawPathState next = *this;
  next.device_ = device;
  return next.Chosen();
}

DrawPathState DrawPathState::Chosen() const {
  DrawPathState next = *this;
  // Software screen images need the software renderer on a screen deeper than 8 bits; with
  // softwareRender_ 1 and screenBits_ 8 this is false and the path falls through to kSurfaces.
  const bool softwareScreens = softwareRender_ == 1 && !PaletteScreen();
  // Example: no device and pureSoftware_ 0 gives kNoScreen whatever the other flags are.
  if (!CanMakeScreens()) {
    next.kind_ = DrawPathKind::kNoScreen;
  } else if (softwareScreens) {
    next.kind_ = PureSoftware() ? DrawPathKind::kWindowSoftware : DrawPathKind::kDeviceSoftware;
  } else if (!PureSoftware() && !SoftwareRendererSet() && device3D_ != 0) {
    next.kind_ = DrawPathKind::kDevice;
  } else {
    // The software renderer on the device's surfaces, or a device without a usable 3D side.
    next.kind_ = DrawPathKind::kSurfaces;
  }
  return next;
}

void ResetDisplayState() {
  OutputSurfaces& out = g_display.output;
  // The images are released before the record is overwritten, since assigning a fresh
  // OutputSurfaces would drop their pointers without freeing them.
  ReleaseMemImg(&out.frontImage);
  ReleaseMemImg(&out.backImage);
  ReleaseMemImg(&out.zImage);
  // The presenter is destroyed before the device, in a fixed order rather than through the
  // assignment below.
  out.ownedPresenter.reset();
  out.ownedDevice.reset();
  out = OutputSurfaces{};
  g_display.drawState = DrawState{};
  g_display.drawTarget = DrawTarget{};
  g_display.softDraw = SoftDrawState{};
  g_display.screen = ScreenState{};
}

}  // namespace rt
