// Where a world position is drawn, by the stage's scroll.
#pragma once
#include "game/data/game_data.h"

inline int ScreenX(int worldX) { return worldX - game.mission.scrollX; }
inline int ScreenY(int worldY) { return worldY + game.mission.scrollY; }
