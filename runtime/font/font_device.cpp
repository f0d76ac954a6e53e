/*
 * Reads screen and draw state for the font code, with fall-backs for an unset screen, wraps the
 * screen's colour packing, makes and deletes the font's drawing screen and cache graphs, and
 * brackets a string draw. BeginStringDraw and EndStringDraw go in pairs with the same rectangle
 * and flag. The mask rectangle begun by the first is ended by the second. A software front screen
 * is fetched from the window before the text and presented over textRect after it.
 */
#include "runtime/font/font_device.h"

#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_flip.h"
#include "runtime/font/font.h"
#include "runtime/image/color_format.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/surface_2d.h"

namespace rt::font_device {
namespace {

constexpr int kUnsetScreenWidth = 640;
constexpr int kUnsetScreenHeight = 480;
// Only CreateDrawScreen falls back to this depth; ScreenColorBits still reports 0 for an unknown
// depth.
constexpr int kUnsetScreenBits = 16;

}  // namespace

bool DirectDrawObjectMissing() { return !IsGraphicsStarted(); }

int ScreenColorBits() { return GetScreenStateRecord().path.ScreenBits(); }

void ScreenSize(int* width, int* height) {
  const ScreenState& screen = GetScreenStateRecord();
  *width = screen.screenWidth ? screen.screenWidth : kUnsetScreenWidth;
  *height = screen.screenHeight ? screen.screenHeight : kUnsetScreenHeight;
}

bool DrawSuppressed() { return GetDrawState().drawSuppressed != 0; }
bool DrawAreaEmpty() { return GetDrawState().drawAreaEmpty != 0; }
RECT DrawArea() { return GetDrawState().drawArea; }
uint32_t BrightColor() { return GetDrawState().brightColor; }

int SplitScreenColor(uint32_t color, int* r, int* g, int* b) { return GetColorComponents(color, r, g, b); }

uint32_t PackScreenColor(int r, int g, int b) { return GetColorImpl(r, g, b); }

// The surface is a non-3D, non-drawable system-memory image at the screen's size and depth, so an
// unset 0 x 0 screen of depth 0 yields 640 x 480 at 16 bits. deletedFlag is registered only when a
// surface was made; on -1 it is left untouched.
int CreateDrawScreen(int alphaChannel, int* deletedFlag) {
  int width = 0, height = 0;
  ScreenSize(&width, &height);
  const int bits = ScreenColorBits();
  GraphCreateBytes create{};
  create.use3D = 0;
  create.alphaChannel = static_cast<uint8_t>(alphaChannel);
  create.drawValid = 0;
  create.systemMemoryImage = 1;
  create.alphaTest = 0;
  create.colorBitDepth = static_cast<uint8_t>(bits ? bits : kUnsetScreenBits);
  create.reserved = 0;
  create.palette = 0;
  const int surface = AddSurface2D(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 0, -1, nullptr, 0,
                                   0, create);
  if (surface != -1) SetSurface2DDeleteFlag(surface, deletedFlag);
  return surface;
}

void DeleteDrawScreen(int surface) { DeleteSurface2D(surface); }

void DeleteCacheGraph(int graph) { DeleteGraphImpl(graph, 0); }

namespace {

bool OnSoftwareFrontScreen() {
  return CurrentDrawPath().ShowsFrontScreenDraws() && GetDrawState().drawScreen == kFrontScreen;
}

}  // namespace

void BeginStringDraw(const RECT& textRect, bool memoryCacheFont) {
  if (OnSoftwareFrontScreen()) FetchFrontScreenFromWindow();
  if (GetDrawState().maskDrawActive && memoryCacheFont) {
    BeginMaskDrawRect(textRect.left, textRect.top, textRect.right, textRect.bottom);
  }
}

void EndStringDraw(const RECT& textRect, bool memoryCacheFont) {
  if (GetDrawState().maskDrawActive && memoryCacheFont) {
    EndMaskDrawRect(textRect.left, textRect.top, textRect.right, textRect.bottom);
  }
  if (OnSoftwareFrontScreen()) PresentFrontScreenRect(&textRect);
}

}  // namespace rt::font_device
