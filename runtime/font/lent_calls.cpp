/*
 * Fills the display's font hooks with lambdas that only forward to the font system, then sets the
 * input's key-input canvas.
 */
#include "runtime/font/lent_calls.h"

#include "runtime/display/font_hooks.h"
#include "runtime/font/font.h"
#include "runtime/font/key_input_canvas.h"
#include "runtime/input/key_input_draw.h"

namespace rt {

void LendFontCalls() {
  DisplayFontHooks& h = GetDisplayFontHooks();
  h.startFonts = [] {
    ResetDefaultFontSettings();
    InitFontSystem();
  };
  h.endFonts = [] {
    InitFontSystem();
    DeleteFontToHandle(GetDefaultFontHandle());
  };
  h.recreateAllFonts = [] { RecreateAllFonts(); };
  h.defaultFontState = [](char* faceName, int* size, int* thickness) {
    return GetFontStateToHandle(faceName, size, thickness, GetDefaultFontHandle());
  };
  h.setDefaultFontState = [](const char* faceName, int size, int thickness) {
    SetDefaultFontState(faceName, size, thickness);
  };
  // The canvas is a file-scope object of key_input_canvas.cpp, so this pointer stays valid after
  // the call.
  SetKeyInputCanvas(GetFontKeyInputCanvas());
}

}  // namespace rt
