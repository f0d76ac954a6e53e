// The screen's size and depth as the display's records hold them, with the defaults while
// none is set, and what a colour value of the screen holds: what the draws, the flip and the
// draw path read of the screen mode, which sets them (screen_mode.h).
#pragma once
#include <cstdint>

namespace rt {

// The screen size and depth while none is set.
constexpr int kDefaultScreenWidth = 640;
constexpr int kDefaultScreenHeight = 480;
constexpr int kDefaultScreenBits = 16;

int GetScreenSize(int* width, int* height);
// The screen size the window is made for (window mode: times the scale).
int ScreenWidth();
int ScreenHeight();
// The client size of window mode: the screen size times the window's scale, truncated.
int ScaledClientWidth();
int ScaledClientHeight();
int GetScreenColorBitDepth();
// The kind of the software screens' images: 32-bit unless a 16-bit screen was asked for.
int ScreenImageKind();
// The red, green and blue (0..255) of a colour value of the screen; each pointer may be null.
int GetColorComponents(uint32_t color, int* r, int* g, int* b);

}  // namespace rt
