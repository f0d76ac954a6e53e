// Where the player's figure shows on the screen: the cell the sprite routine chooses
// (ChoosePlayerCell), painted as the data set paints the character's sheet, and placed as the
// routine draws it. What a player sees of the player at rest is the figure, not its point.
#pragma once
#include <map>
#include <tuple>

#include "game/mission/player_sprite.h"
#include "game/data/game_data.h"
#include "tools/dataset/canvas.h"
#include "tools/dataset/player_art.h"

namespace mission_test {

// The figure of a drawn cell: the middle of its body across (the mean x of its pixels) and
// the bottom of its feet, in screen pixels.
struct FigurePlace {
  bool drawn = false;
  int x = 0;
  int feet = 0;
};

// The painted figure of a cell, measured in the cell (from its top-left corner), unmirrored.
inline FigurePlace FigureInCell(int character, int sheet, int row, int column) {
  static std::map<std::tuple<int, int, int, int>, FigurePlace> measured;
  const auto key = std::make_tuple(character, sheet, row, column);
  if (const auto it = measured.find(key); it != measured.end()) return it->second;
  constexpr int kW = 120, kH = 108;
  dataset::Canvas c(kW, kH);
  dataset::PaintPlayerCell(c, 0, 0, character, 0, sheet, row, column);
  long sum = 0, count = 0;
  int bottom = -1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (c.At(x, y) == dataset::kTransparent) continue;
      sum += x;
      ++count;
      bottom = y;
    }
  }
  FigurePlace f;
  if (count > 0) f = {true, static_cast<int>(sum / count), bottom + 1};
  measured[key] = f;
  return f;
}

// Where the figure the sprite routine would draw now shows on the screen.
inline FigurePlace DrawnFigure() {
  const PlayerCell cell = ChoosePlayerCell();
  if (!cell.drawn) return {};
  FigurePlace f = FigureInCell(game.shell.character, cell.sheet, cell.row, cell.column);
  if (!f.drawn) return f;
  constexpr int kW = 120;
  f.x = cell.x + (cell.mirrored ? kW - 1 - f.x : f.x);
  f.feet += cell.y;
  return f;
}

// How far the middle of a figure standing at rest may lie from the player's point across (the
// pack on its back and the visor in front weigh it a little either way). Its feet stand on the
// line 39 pixels below the point (movement::kFeetBelowCentre + 1), the soles and the light edge
// round them a few pixels lower: the bottom of the figure lies kFigureFeetBelowCentre below the
// point, give or take kFigureSlackFeet.
constexpr int kFigureSlackX = 6;
constexpr int kFigureFeetBelowCentre = 42;
constexpr int kFigureSlackFeet = 3;

}  // namespace mission_test
