// The places of a stage that its enemies watch. First, what an enemy watches at all times:
// the view of a guard who stands still facing one way and the beam of a fixed camera or laser
// pointer that never switches off. Turning, sweeping, blinking, walking, sleeping and smoking
// watchers leave a moment to pass and are not counted. The route check blocks these cells and
// asks again whether every way out can be reached: then a route exists that no stationary
// watcher covers at all times. Second, the ways into a stage, where nothing may meet a player
// who has just come in: there blinking beams and turning guards count as well.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace stage_route {

// An enemy that may find, catch, shoot or bite a player who stands still at a place for the
// first three seconds of a stage, whatever its beams' cycles: its cell and why.
struct Threat {
  int column = 0, row = 0;
  int kind = 0;  // its record's kind
  const char* why = "";
};
// The threats to a player standing at the spot (the start, a door, a landing) with every enemy
// of the record in place. The model errs on the side of the player: sight and beams pass
// everything but solid blocks, soldiers that walk or look round are met facing either way,
// machines that sweep or fly at any angle.
std::vector<Threat> ArrivalThreats(const std::string& record, int column, int row);

// (column, row) cells, each once, in no particular order.
std::vector<std::pair<int, int>> AlwaysWatchedCells(const std::string& record);
// The record with those cells filled with plain blocks, so that no route crosses them.
std::string BlockWatchedCells(const std::string& record);

}  // namespace stage_route
