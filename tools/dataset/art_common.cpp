/*
 * Draws the pieces that the data set's pictures share: chamfered menu plates in three styles,
 * framed panels with bright corner brackets, labels shrunk to fit a box, a tinted grid screen
 * background, and the grade and bonus marks of the result sheets. Each function paints straight
 * onto the canvas it is given, in call order, so later strokes cover earlier ones. Only
 * DrawScreenBackground uses randomness, from a stream seeded by its caller, so the same seed
 * always gives the same picture.
 */
#include "tools/dataset/art_common.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dataset {
namespace {
// This is the floor of DrawFittedText's size search. Text that still overflows at this size is
// drawn at it anyway.
constexpr int kSmallestText = 8;
}

void DrawPlate(Canvas& canvas, const Rect& r, PlateStyle style) {
  // The chamfer is a third of the height, capped at 10. A 38-high plate gets 10 and a 19-high
  // plate gets 6.
  const int cut = std::min(r.h / 3, 10);
  switch (style) {
    case PlateStyle::kPlain:
      canvas.FillChamfered(r, cut, kPlateFill);
      // The sheen covers the top half between the chamfers, 2 pixels below the top edge. It is
      // drawn before the frame so that the frame stays on top.
      canvas.Gradient({r.x + cut, r.y + 2, r.w - 2 * cut, r.h / 2 - 2}, Mix(kPlateFill, kPlateEdge, 60), kPlateFill);
      canvas.FrameChamfered(r, cut, 2, kPlateEdge);
      break;
    case PlateStyle::kLit:
      canvas.FillChamfered(r, cut, kLitFill);
      canvas.Gradient({r.x + cut, r.y + 2, r.w - 2 * cut, r.h / 2 - 2}, Mix(kLitFill, kLitEdge, 45), kLitFill);
      canvas.FrameChamfered(r, cut, 2, kLitEdge);
      // Two 3 x 6 ticks, centred on the height and 4 pixels in from each side, set the lit plate
      // apart from the plain one.
      canvas.FillRect({r.x + 4, r.y + r.h / 2 - 3, 3, 6}, kLitEdge);
      canvas.FillRect({r.Right() - 7, r.y + r.h / 2 - 3, 3, 6}, kLitEdge);
      break;
    case PlateStyle::kFlash:
      canvas.FillChamfered(r, cut, Rgb{170, 225, 255});
      canvas.FrameChamfered(r, cut, 2, kWhite);
      break;
  }
}

void DrawPanel(Canvas& canvas, const Rect& r, Rgb fill, Rgb edge) {
  canvas.FillRect(r, fill);
  canvas.FrameRect(r, 2, edge);
  canvas.FrameRect({r.x + 4, r.y + 4, r.w - 8, r.h - 8}, 1, Mix(fill, edge, 90));
  // The bracket length is at most 12 and never more than a quarter of the width or height, so the
  // brackets of a small panel cannot meet. A 40 x 30 panel gets 7.
  const int mark = std::min({12, r.w / 4, r.h / 4});
  const Rgb bright = Mix(edge, kWhite, 120);
  // Even corners are on the left and corners 0 and 1 are on the top. Each corner gets a 3-thick
  // horizontal bar and a 3-thick vertical bar, both mark long.
  for (int corner = 0; corner < 4; ++corner) {
    const int x = corner % 2 == 0 ? r.x : r.Right() - mark;
    const int y = corner < 2 ? r.y : r.Bottom() - 3;
    canvas.FillRect({x, y, mark, 3}, bright);
    const int vx = corner % 2 == 0 ? r.x : r.Right() - 3;
    const int vy = corner < 2 ? r.y : r.Bottom() - mark;
    canvas.FillRect({vx, vy, 3, mark}, bright);
  }
}

void DrawFittedText(Canvas& canvas, const Rect& box, const std::string& text, int maxSize, Rgb color, Align align,
                    int weight) {
  TextStyle style;
  style.color = color;
  style.weight = weight;
  // The search counts down from maxSize and stops at the first size whose width fits the box less
  // 2 pixels a side and whose size fits the box height. If maxSize is 8 or less, the loop body
  // never runs and maxSize is used as given.
  for (style.size = maxSize; style.size > kSmallestText; --style.size) {
    if (TextWidth(text, style) <= box.w - 4 && style.size <= box.h) break;
  }
  DrawTextIn(canvas, box, text, style, align);
}

void DrawScreenBackground(Canvas& canvas, Rgb tint, uint32_t seed) {
  const int w = canvas.width(), h = canvas.height();
  canvas.Gradient({0, 0, w, h}, Mix(kNight, tint, 40), Rgb{4, 6, 12});
  const Rgb grid = Mix(kNight, tint, 70);
  for (int x = 0; x < w; x += 40) canvas.FillRect({x, 0, 1, h}, grid);
  for (int y = 0; y < h; y += 40) canvas.FillRect({0, y, w, 1}, grid);
  // Fine scan lines and a few brighter grid crossings.
  for (int y = 2; y < h; y += 4) {
    for (int x = 0; x < w; ++x) canvas.Set(x, y, Scale(canvas.At(x, y), 85));
  }
  Random random(seed);
  for (int i = 0; i < 30; ++i) {
    // Both coordinates are whole multiples of 40, so each bright 5 x 5 square is centred on a grid
    // crossing.
    const int x = random.Below(w / 40) * 40, y = random.Below(h / 40) * 40;
    canvas.FillRect({x - 2, y - 2, 5, 5}, Mix(grid, tint, 160));
  }
  // The top 70 rows are repainted as a header band over the grid and scan lines, closed by a
  // 2-pixel rule at y 70.
  canvas.Gradient({0, 0, w, 70}, Mix(kNight, tint, 90), Mix(kNight, tint, 30));
  canvas.FillRect({0, 70, w, 2}, Mix(kNight, tint, 170));
}

void DrawGradeMark(Canvas& canvas, int x, int y, int grade) {
  static const Rgb kColours[] = {{255, 210, 60}, {210, 220, 235}, {220, 140, 70},
                                 {90, 170, 255}, {150, 150, 160}, {110, 110, 120}};
  static const char* const kLetters[] = {"S", "A", "B", "C", "D", "E"};
  // Grades are clamped to 0..5, so out-of-range values draw as S or E. Index 0 is S.
  const Rgb c = kColours[std::clamp(grade, 0, 5)];
  // The badge fills a 28 x 28 box at (x, y): a circle of radius 13 around (x + 14, y + 14), and
  // the letter centred in the same box.
  canvas.FillCircle(x + 14, y + 14, 13, Scale(c, 45));
  canvas.Ring(x + 14, y + 14, 13, 2, c);
  TextStyle style;
  style.size = 18;
  style.weight = 700;
  style.color = c;
  DrawTextIn(canvas, {x, y, 28, 28}, kLetters[std::clamp(grade, 0, 5)], style);
}

void DrawBonusMark(Canvas& canvas, int x, int y) {
  const Rgb c{255, 120, 160};
  // Two overlapping 6-wide bars form a plus sign centred in a 28 x 28 cell, inside a 1-pixel frame
  // inset by 2.
  canvas.FillRect({x + 11, y + 5, 6, 18}, c);
  canvas.FillRect({x + 5, y + 11, 18, 6}, c);
  canvas.FrameRect({x + 2, y + 2, 24, 24}, 1, Scale(c, 60));
}

}  // namespace dataset
