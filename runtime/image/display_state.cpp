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
  DrawPathState next = *this;
  switch (flag) {
    case ScreenFlag::kSoftwareRender: next.softwareRender_ = value; break;
    case ScreenFlag::kPureSoftware: next.pureSoftware_ = value; break;
    case ScreenFlag::kDeviceRunning: next.deviceRunning_ = value; break;
    case ScreenFlag::kDeviceReady: next.deviceReady_ = value; break;
    case ScreenFlag::kScreenBits: next.screenBits_ = value; break;
  }
  const bool softwareScreens = next.softwareRender_ == 1 && !next.PaletteScreen();
  if (!next.CanMakeScreens()) {
    next.kind_ = DrawPathKind::kNoScreen;
  } else if (softwareScreens) {
    next.kind_ = next.PureSoftware() ? DrawPathKind::kWindowSoftware : DrawPathKind::kDeviceSoftware;
  } else if (!next.PureSoftware() && !next.SoftwareRendererSet()) {
    next.kind_ = DrawPathKind::kDevice;
  } else {
    next.kind_ = DrawPathKind::kSurfaces;
  }
  return next;
}

void ResetDisplayState() {
  OutputSurfaces& out = g_display.output;
  ReleaseMemImg(&out.frontImage);
  ReleaseMemImg(&out.backImage);
  ReleaseMemImg(&out.zImage);
  out.ownedPresenter.reset();
  out.ownedDevice.reset();
  out = OutputSurfaces{};
  g_display.drawState = DrawState{};
  g_display.drawTarget = DrawTarget{};
  g_display.softDraw = SoftDrawState{};
  g_display.screen = ScreenState{};
}

}  // namespace rt
