// The stage record (3000 bytes: the tile grid, door destinations, twenty enemy records,
// size, atmosphere, rules, name and equipment counts) and the loader that turns it into a
// running stage.
#pragma once
#include <cstddef>

#include "game/data/stage_format.h"

// The map file of the current mode, character, area and sub-stage ("" in test play).
void StageFilePath(char* out, std::size_t size);
// Loads the current stage: 0, or -1 when its record is missing or shorter than a stage
// record (the pools then hold nothing of it).
int LoadStage(int missionNumber);
// Fills the grid, enemy records, objects, start and stage settings from stageBuffer, as
// LoadStage does after reading the file.
void BuildStageFromBuffer();
