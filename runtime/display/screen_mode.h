// The display device and the screen mode: display start-up and end, screen-mode changes on
// the device (the DirectDraw object), and the software display, which draws into software
// images and presents them in the window. Without a device the software display takes over.
// The screen's size and depth, which the floors under the mode change read, are
// screen_format.h's.
#pragma once
#include <cstdint>

#include "runtime/display/screen_format.h"
#include "runtime/image/color_format.h"

namespace rt {

int InitDirectDraw();
int EndDirectDraw();
int CreateDirectDrawObjectCore();
int ReleaseDirectDrawObject();
int CreateDirectDrawObject();
int CreateDirectDrawClipper();
int ReleaseDirectDrawClipper();
// Lets the device go (its display mode restored first).
void DropDirectDrawObject();
int ScreenModeChange(int desktopWidth, int desktopHeight, int width, int height, int bits, int* outBits,
                     int windowMode, int* changed);
int ApplyScreenMode();
int RestoreScreenMode();
int LeaveFullScreenMode();
// 0; -2 after falling back to 640 x 480 x 16; -1.
int ChangeScreenMode(int width, int height, int bits, int force, int refreshRate);
int SetScreenModeImpl(int width, int height, int bits, int refreshRate);
// A switch between window and full screen after start-up: the window system changes the
// display, the screens stay as they are (a mode change would delete every graph).
int SwitchScreenWindowMode();
int SetUseHardwareRender(int flag);

int SetWaitVSyncFlag(int flag);
int GetWaitVSyncFlag();
int SetSoftwareRenderRequest(int flag);
int GetSoftwareRenderRequest();
int SetUseTempPrimaryFlag(int flag);
int SetGDIDisplayFlag(int flag);
int GetGDIDisplayFlag();
void* GetDirectDrawObject();
int IsDirectDrawUsed();
int IsDisplayModeChanged();
const DDPixelFormat* GetOverlayPixelFormat();

}  // namespace rt
