// The ship map of the briefing screen: a cut-away of the ship across two screens, stern on
// the left, with every story area drawn as its own tinted block and named. The game places
// its stage boxes and doors at fixed map points, so the blocks are laid out around them.
// Every stage's place (a faint outline with its number) and every door between stages are
// drawn into the map itself, so a player sees the way to a stage not visited yet; the game
// draws the visited stages and doors over them.
#pragma once
#include "tools/dataset/canvas.h"

namespace dataset {

constexpr int kShipMapAreas = 8;
constexpr int kShipMapWidth = 1600;  // the two 800-pixel halves side by side

// gsx/briefing01.png (half 0, map x 0..799) and gsx/briefing02.png (half 1, 800..1599).
void PaintShipMap(Canvas& c, int half);

// The area whose block holds the map point, or -1 outside every block.
int ShipMapAreaAt(int x, int y);
// The block's fill, the colour its inside shows away from its edge and its name.
Rgb ShipMapAreaFill(int area);
// Where the area's name is written, in map coordinates.
Rect ShipMapLabelBox(int area);

// A door panel of the given kind (the map's panel kinds 0..7) with its top-left corner at
// (x, y): the passage it stands for, a bar or a bent corridor, black (see-through) around it.
void PaintDoorShape(Canvas& c, int kind, int x, int y, Rgb fill, Rgb edge);

}  // namespace dataset
