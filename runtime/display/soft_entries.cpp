/*
 * Each entry returns -1 while the draw target's drawDisabled flag is set. Otherwise it passes its
 * arguments unchanged to the current draw path's matching method and returns that method's result.
 */
#include "runtime/display/soft_entries.h"

#include "runtime/display/draw_path.h"
#include "runtime/image/display_state.h"

namespace rt {

int G_SOFT_DrawPixel(int x, int y, uint32_t color) {
  if (GetDrawTarget().drawDisabled) return -1;
  return CurrentDrawPath().DrawPixel(x, y, color);
}

int G_SOFT_DrawFillBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (GetDrawTarget().drawDisabled) return -1;
  return CurrentDrawPath().DrawFillBox(x1, y1, x2, y2, color);
}

int G_SOFT_DrawLine(int x1, int y1, int x2, int y2, uint32_t color) {
  if (GetDrawTarget().drawDisabled) return -1;
  return CurrentDrawPath().DrawLine(x1, y1, x2, y2, color);
}

int G_SOFT_DrawCircle(int x, int y, int radius, uint32_t color, int fillFlag) {
  if (GetDrawTarget().drawDisabled) return -1;
  return CurrentDrawPath().DrawCircle(x, y, radius, color, fillFlag);
}

}  // namespace rt
