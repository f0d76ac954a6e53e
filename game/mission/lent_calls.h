// The call mission play lends the asset lists, which lie below it: the kinds of the stage's
// enemies, by which the mission screens' sheets are loaded.
#pragma once

// Fills g_stageEnemyKinds (data/upward_calls.h).
void LendMissionCalls();
