/*
 * Forwards the display's font calls through one static record of function pointers, and each call
 * does nothing while its pointer is null.
 */
#include "runtime/display/font_hooks.h"

namespace rt {
namespace {

DisplayFontHooks g_fontHooks;

}  // namespace

DisplayFontHooks& GetDisplayFontHooks() { return g_fontHooks; }

void StartFonts() {
  if (g_fontHooks.startFonts) g_fontHooks.startFonts();
}

void EndFonts() {
  if (g_fontHooks.endFonts) g_fontHooks.endFonts();
}

void RecreateFonts() {
  if (g_fontHooks.recreateAllFonts) g_fontHooks.recreateAllFonts();
}

KeptFont KeepDefaultFont() {
  KeptFont font;
  // kept is true only when the query function exists and returns 0, so RestoreDefaultFont does
  // nothing after a missing or failed query.
  font.kept = g_fontHooks.defaultFontState &&
              g_fontHooks.defaultFontState(font.faceName, &font.size, &font.thickness) == 0;
  return font;
}

void RestoreDefaultFont(const KeptFont& font) {
  if (font.kept && g_fontHooks.setDefaultFontState) {
    g_fontHooks.setDefaultFontState(font.faceName, font.size, font.thickness);
  }
}

}  // namespace rt
