// The per-stage reset of every mission pool (map objects and decor, enemies, shots, effects
// and debris) and of the stage's fields of the game data and the player record.
#pragma once

void ResetMissionPools();
// Per-stage reset, at start-up and before every stage load: the pools, the scroll, the alert
// and the player's per-stage fields.
void ResetStageState();
