/*
 * Keeps the on-screen log in one static record. Creation resets the line store and makes the font,
 * registering the font's deleted flag with the font system. Each draw remakes the font while that
 * flag is set, then draws the lines that fit.
 */
#include "runtime/core/startup/screen_log.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/window.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/font/font.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_2d.h"

namespace rt {
namespace {

ScreenLogState g_screenLog;

constexpr int kScreenLogFontThickness = 4;
constexpr int kScreenLogFontType = kFontTypeEdge;
constexpr int kUnsetScreenHeight = 480;

}  // namespace

ScreenLogState& GetScreenLogState() { return g_screenLog; }

int CreateScreenLog() {
  if (!IsGraphicsStarted() || !GetMainWindowHandle()) return -1;
  ScreenLogState& s = g_screenLog;
  // Made again after a screen change: the old font goes first.
  DeleteScreenLogFont();
  s.created = 1;
  s.lineHeight = kScreenLogLineHeight;
  s.font = -1;
  s.fontDeleted = 1;
  CreateScreenLogFont();
  std::memset(s.lines, 0, sizeof s.lines);
  s.lineCount = 0;
  s.lineTop = 0;
  return 0;
}

int CreateScreenLogFont() {
  ScreenLogState& s = g_screenLog;
  if (!s.fontDeleted) return 0;
  // If making the font fails, the handle stays -1 and the flag stays set, so the next draw tries
  // again.
  s.font = CreateFontToHandle(nullptr, s.lineHeight, kScreenLogFontThickness, kScreenLogFontType, -1, -1, 0, -1, -1);
  if (s.font != -1) SetFontDeleteFlag(s.font, &s.fontDeleted);
  return 0;
}

int DrawScreenLogLines() {
  ScreenLogState& s = g_screenLog;
  if (!s.created) return 0;
  CreateScreenLogFont();
  // For example, a 480-dot screen with 16-dot lines shows 30 lines. A height of zero counts as
  // 480.
  const int screenHeight = GetScreenStateRecord().screenHeight ? GetScreenStateRecord().screenHeight : kUnsetScreenHeight;
  const int lines = std::min(screenHeight / s.lineHeight, kScreenLogLines);
  const uint32_t white = GetColorImpl(255, 255, 255);
  const uint32_t black = GetColorImpl(0, 0, 0);
  for (int i = 0; i < lines; ++i) {
    char line[kScreenLogLineBytes + 1];
    // Stored lines are fixed 255-byte rows with no room for a terminator, so each row is copied
    // and terminated before drawing.
    std::memcpy(line, s.lines[i], kScreenLogLineBytes);
    line[kScreenLogLineBytes] = '\0';
    DrawStringToHandle(0, s.lineHeight * i, line, white, s.font, black, 0);
  }
  return 0;
}

int DeleteScreenLogFont() {
  ScreenLogState& s = g_screenLog;
  if (s.font != -1 && !s.fontDeleted) DeleteFontToHandle(s.font);
  s.font = -1;
  s.fontDeleted = 1;
  return 0;
}

}  // namespace rt
