// The calls the display makes up into the fonts (runtime/font/), which stand on it: the font
// system started and ended with the graph manager, the fonts made again after the display
// lost them, and the default font kept across a mode change. The fonts lend their functions as
// start-up begins (font/lent_calls.cpp); without them each call does nothing, and there is
// no default font to keep.
#pragma once

namespace rt {

// The bytes of a font face name, with its terminating zero.
constexpr int kFontFaceNameSize = 256;

struct DisplayFontHooks {
  void (*startFonts)() = nullptr;  // the default settings back, and the font system started
  void (*endFonts)() = nullptr;    // the font system started again and the default font deleted
  void (*recreateAllFonts)() = nullptr;
  // The default font's face (kFontFaceNameSize bytes), size and thickness: 0, or -1 for none.
  int (*defaultFontState)(char* faceName, int* size, int* thickness) = nullptr;
  void (*setDefaultFontState)(const char* faceName, int size, int thickness) = nullptr;
};

DisplayFontHooks& GetDisplayFontHooks();

// The default font as a mode change keeps it.
struct KeptFont {
  bool kept = false;
  char faceName[kFontFaceNameSize] = "";
  int size = 0;
  int thickness = 0;
};

void StartFonts();
void EndFonts();
void RecreateFonts();
KeptFont KeepDefaultFont();
// Gives the default font the kept face, size and thickness, if one was kept.
void RestoreDefaultFont(const KeptFont& font);

}  // namespace rt
