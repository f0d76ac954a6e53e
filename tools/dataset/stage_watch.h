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

#include "tools/dataset/stage_route.h"

namespace stage_route {

// An enemy that may find, catch, shoot or bite a player who stands still at a place for the
// first three seconds of a stage, whatever its beams' cycles: its cell and why.
struct Threat {
  int column = 0, row = 0;
  int kind = 0;  // its record's kind
  const char* why = "";
  // For a machine on a road: the on-off cycle (its record's second parameter) that leaves a
  // gap long enough to cross what its beam covers of the road, or 0 when none does.
  int cycle = 0;
  // A soldier who finds the player only once a shot has woken or stirred him.
  bool byTheShot = false;
};
// The threats to a player standing at the spot (the start, a door, a landing) with every enemy
// of the record in place. The model errs on the side of the player: sight and beams pass
// everything but solid blocks, soldiers that walk or look round are met facing either way,
// machines that sweep or fly at any angle.
std::vector<Threat> ArrivalThreats(const std::string& record, int column, int row);

// The enemies that leave a player no moment to pass along a road (the spots a player stands
// on from a way in to a way out, in order): a guard awake who sees a spot of it from his post
// or his walk, a beam that never switches off across it, a turret that shoots along its
// floor, a discharge tube beside it that rests too briefly to walk past, a creature on its
// floor, a camera or laser whose beam stays on longer than it takes to cross what it covers;
// where the goal waits for the targets, a sleeper who hears every shot from the road that
// breaks one of them, and a guard awake who hears it and, stirred, then sees the road.
std::vector<Threat> RoadThreats(const std::string& record, const std::vector<Spot>& road);
// The same where the targets may be broken from any of `shots` (the stands a player may pick,
// whichever the road passes): every soldier within earshot of one of them, but those listening
// to their music, is taken as woken or stirred; and a beam across a ladder the road climbs is
// one however it blinks.
std::vector<Threat> RoadThreats(const std::string& record, const std::vector<Spot>& road, const std::vector<Spot>& shots);
// A laser pointer's on-off cycle where it blinks.
constexpr int kLaserCycle = 120;
// A discharge tube rests this many frames between its discharges at least beside a road.
constexpr int kTubeRestOnRoad = 110;

// A stand to break a target from at leisure: a level round fired from anywhere within
// kAimSlack pixels either side of the stand's point meets the target (StageMap::TargetsInLine),
// so that a player who stops a few frames early or late still breaks it. What watches the
// stand: the enemies that find a player standing there three seconds (ArrivalThreats), and
// the soldiers who hear the shot (a sleeper woken, or one awake who turns to it: those
// listening to their music hear nothing) and then see the stand, facing either way.
constexpr int kAimSlack = 4 * 4;  // four frames of a walk
struct TargetStand {
  Spot stand;
  std::vector<Threat> watchers;
};
// For each target of the record (StageMap::Targets' order), its stands among `stands` (cells
// the player stands at, [row * kColumns + column]), each with what watches it.
std::vector<std::vector<TargetStand>> TargetStands(const std::string& record, const std::vector<bool>& stands);

// (column, row) cells, each once, in no particular order.
std::vector<std::pair<int, int>> AlwaysWatchedCells(const std::string& record);
// The record with those cells filled with plain blocks, so that no route crosses them.
std::string BlockWatchedCells(const std::string& record);

}  // namespace stage_route
