// Shows a known 800 x 600 picture in full screen, as the game starts with full screen set, for
// full_screen_test.sh to find on the captured screen. Holding W switches to window mode (the
// picture goes on being drawn there); Escape ends the program.
//
// usage: full_screen_probe [--software-display]
// Standard output: "full screen" once the first frames were shown in full screen, "window"
// once they were shown again after the switch.
#include <cstdio>
#include <cstring>

#include "runtime/api.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kMarker = 100;
constexpr int kEscapeScanCode = 1, kWScanCode = 0x11;
constexpr int kBackScreen = -2;
// Frames drawn in a mode before it is reported: the first ones may still be on their way to
// the screen.
constexpr int kFramesBeforeReport = 3;

// Grey, a coloured square in each corner (red top left, green top right, blue bottom left,
// yellow bottom right) and a white square in the middle.
void DrawPicture() {
  DrawBox(0, 0, kWidth, kHeight, GetColor(128, 128, 128), 1);
  DrawBox(0, 0, kMarker, kMarker, GetColor(255, 0, 0), 1);
  DrawBox(kWidth - kMarker, 0, kWidth, kMarker, GetColor(0, 255, 0), 1);
  DrawBox(0, kHeight - kMarker, kMarker, kHeight, GetColor(0, 0, 255), 1);
  DrawBox(kWidth - kMarker, kHeight - kMarker, kWidth, kHeight, GetColor(255, 255, 0), 1);
  DrawBox(kWidth / 2 - kMarker / 2, kHeight / 2 - kMarker / 2, kWidth / 2 + kMarker / 2, kHeight / 2 + kMarker / 2,
          GetColor(255, 255, 255), 1);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--software-display") == 0) SetSoftwareRenderRequest(1);
  }
  SetLogOutput(0);
  SetMainWindowText("full screen probe");
  SetScreenMode(kWidth, kHeight, 32, 60);
  if (InitLibrary() == -1) return 1;
  SetMouseVisible(0);
  SetDrawScreen(kBackScreen);
  bool windowed = false;
  int framesInMode = 0;
  while (ProcessMessage() == 0 && CheckKeyDown(kEscapeScanCode) == 0) {
    if (!windowed && CheckKeyDown(kWScanCode) != 0) {
      ChangeWindowMode(1);
      SetDrawScreen(kBackScreen);
      windowed = true;
      framesInMode = 0;
    }
    ClearDrawScreen();
    DrawPicture();
    FlipScreen();
    if (++framesInMode == kFramesBeforeReport) {
      std::printf("%s\n", windowed ? "window" : "full screen");
      std::fflush(stdout);
    }
    WaitTime(17);
  }
  EndLibrary();
  return 0;
}
