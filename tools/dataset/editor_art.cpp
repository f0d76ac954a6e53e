#include "tools/dataset/editor_art.h"

#include <string>

#include "game/data/characters.h"
#include "tools/dataset/art_common.h"
#include "tools/dataset/player_art.h"
#include "tools/dataset/text_painter.h"

namespace dataset {
namespace {

constexpr Rgb kFrameFill{12, 26, 52};
constexpr Rgb kGlowFill{30, 80, 140};

// A setting frame: the value sits in its right part, left of it a notch.
void DrawSettingFrame(Canvas& c, const Rect& r, Rgb fill, Rgb edge) {
  c.FillChamfered(r, 8, fill);
  c.FrameChamfered(r, 8, 2, edge);
  c.FillRect({r.x + 10, r.y + r.h / 2 - 2, 4, 4}, edge);
}

// A setting's value frame. The screen draws it 187 pixels right of its button's corner, over
// the end of the button's plate, while only the button's 260 pixels answer a click: the frame
// is a flat, sunken readout, not another button, joined to the plate by an arrow across the
// part of it a click still reaches, so the value reads as the button's, not as a box of its
// own to click.
void DrawValueFrame(Canvas& c, const Rect& r, Rgb arrow, Rgb well, Rgb rim) {
  constexpr int kPlateEnd = 14;  // the button's plate ends under the frame's first columns
  constexpr int kWellStart = 80;
  const int mid = r.y + r.h / 2;
  c.FillRect({r.x + kPlateEnd, mid - 1, kWellStart - kPlateEnd - 8, 3}, arrow);
  c.FillTriangle(r.x + kWellStart - 10, mid - 6, r.x + kWellStart - 10, mid + 6, r.x + kWellStart - 3, mid, arrow);
  const Rect inside{r.x + kWellStart, r.y + 4, r.w - kWellStart - 2, r.h - 8};
  c.FillRect(inside, well);
  c.FillRect({inside.x, inside.Bottom() - 1, inside.w, 1}, rim);
  c.FillRect({inside.Right() - 1, inside.y, 1, inside.h}, rim);
}

}  // namespace

void PaintEditorPointer(Canvas& c) {
  // An arrow with its tip on the top-left pixel, the point the mouse names.
  c.FillTriangle(0, 0, 0, 22, 15, 15, kInk);
  c.FillTriangle(1, 2, 1, 19, 12, 14, kWhite);
  c.Line(5, 14, 10, 24, 4, kInk);
  c.Line(5, 14, 10, 23, 2, kWhite);
}

void PaintEditorEraser(Canvas& c) {
  // A pink rubber block tilted on a blue sleeve, centred on the 30 x 30 picture.
  c.FillTriangle(2, 16, 14, 4, 20, 10, Rgb{60, 110, 220});
  c.FillTriangle(2, 16, 8, 22, 20, 10, Rgb{60, 110, 220});
  c.FillTriangle(8, 22, 20, 10, 28, 18, Rgb{255, 150, 170});
  c.FillTriangle(8, 22, 16, 30, 28, 18, Rgb{255, 150, 170});
  c.Line(8, 22, 20, 10, 1, kWhite);
}

void PaintEditorPanels(Canvas& c) {
  // Name dialog, 350 x 70 at (0, 0); its lower 41 rows (from y 25) are also the title plate.
  const Rect dialog{0, 0, 350, 70};
  DrawPanel(c, dialog, Rgb{10, 24, 48}, kPlateEdge);
  c.Gradient({2, 2, 346, 20}, Rgb{40, 90, 150}, Rgb{12, 34, 70});
  DrawText(c, 12, 5, "STAGE NAME", Style(12, kWhite, 700));
  c.FillRect({16, 34, 318, 26}, Rgb{4, 10, 22});
  c.FrameRect({16, 34, 318, 26}, 1, Rgb{96, 96, 255});
  // Help bar, 743 x 35 at (4, 79).
  const Rect help{4, 79, 743, 35};
  c.FillRect(help, Rgb{8, 18, 36});
  c.FrameRect(help, 2, kPlateEdge);
  c.FillRect({help.x + 4, help.y + 4, 4, help.h - 8}, kMenuText);
  // Setting frame 269 x 36 at (0, 118) and its glow at (0, 168).
  DrawValueFrame(c, {0, 118, 269, 36}, kPlateEdge, Rgb{4, 10, 22}, kPlateEdge);
  DrawValueFrame(c, {0, 168, 269, 36}, kLitEdge, Rgb{16, 44, 80}, kLitEdge);
  // Count frame at (0, 216): cut 250 or 170 wide, glowing 269 wide with the piece at (0, 266).
  DrawSettingFrame(c, {0, 216, 269, 36}, kFrameFill, kPlateEdge);
  c.FrameRect({168, 220, 2, 28}, 1, kPlateEdge);
  c.FrameRect({248, 220, 2, 28}, 1, kPlateEdge);
  DrawSettingFrame(c, {0, 266, 269, 36}, kGlowFill, kLitEdge);
}

void PaintStartMarkers(Canvas& c) {
  // One 120 x 108 cell per character: the agent standing as the player's sprite shows her in
  // play (the sprite's feet are where the start cell's floor is), in her own look, under the
  // name of the character that a test play starts with from it.
  for (int i = 0; i < kCharacterCount; ++i) {
    Canvas cell(120, 108);
    PaintPlayerCell(cell, 0, 0, i, 0, 1, 0, 0);
    c.Paste(cell, i * 120, 0);
    DrawTextIn(c, {i * 120, 0, 120, 16}, std::string("START ") + kCharacterNames[i], Style(12, kWhite, 700));
  }
}

}  // namespace dataset
