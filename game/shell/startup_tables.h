// The three tables read once at start-up: door data, the event scripts and the story
// scenes that each area's sub-stages start.
#pragma once
#include <cstdint>

#include "game/data/save_layout.h"

constexpr char kDoorTablePath[] = "bin/Door.tbl";
constexpr char kEventTablePath[] = "bin/Event.tbl";
constexpr char kCinemaTablePath[] = "bin/Cinema.tbl";

// The files hold a record for each stage of an area (events, scenes) or each room (doors):
// save_layout::kStagesPerArea and kRoomsPerArea.

void ReadDoorTable();
void ReadEventTable();
void ReadCinemaTable();
