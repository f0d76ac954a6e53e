// The roads through a stage record, as the data set's checks play them: from every way in to
// every way out, past the enemies that watch at all times (stage_watch.h), and the mechanisms
// a road cannot be finished without.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/dataset/stage_route.h"

namespace stage_route {

// A way into a stage: where the player comes to rest, and the door it came in by (0: the
// start or a landing).
struct WayIn {
  Spot spot;
  int door = 0;
};

// From a way in to a way out.
struct Road {
  WayIn from;
  Target to;
};

// Every road from the ways in to the ways out, but those from a door to itself.
std::vector<Road> RoadsBetween(const std::vector<WayIn>& in, const std::vector<Target>& out);

// The mechanisms a road may need, as the checks take them away one at a time.
enum class Mechanism {
  kShutter,          // shutter 58 and its key 177
  kNumberedShutter,  // shutters 66-74 and their items 181-189
  kJumpPad,          // 83-85
  kGivingFloor,      // crumbling blocks 59/60 and pitfalls 61/62
  kLedgeHang,        // the grab of a wall's top (kLedgeClimb)
  kPipe,             // 86-88
  kTerminal,         // control terminal 11
};
constexpr int kMechanismCount = 7;
constexpr uint32_t MechanismBit(Mechanism m) { return 1u << static_cast<int>(m); }
const char* MechanismName(Mechanism m);

// The roads through a record past its enemies: the cells that a standing guard or an
// unblinking beam watches at all times are closed (BlockWatchedCells). With the terminal
// ability, a player who stands within reach of a control terminal switches off every machine
// (kinds 3 to 11) and goes on with only the guards and the other beams watching.
class RoadFinder {
 public:
  // `limit`: the spots and states each of its move graphs may work out (MoveGraph).
  RoadFinder(const std::string& record, int character, const Abilities& abilities, size_t limit = SIZE_MAX);
  ~RoadFinder();
  RoadFinder(const RoadFinder&) = delete;
  RoadFinder& operator=(const RoadFinder&) = delete;

  struct Plan {
    std::vector<Move> moves;   // the road's moves; empty: it cannot be finished
    bool switchedOff = false;  // only with the machines switched off at a terminal on the way
  };
  Plan PlanRoad(const Road& road);
  bool Finishable(const Road& road) { return !PlanRoad(road).moves.empty(); }
  // The routes from a spot with every machine watching.
  const Routes& From(Spot spot);
  // The stage with its watched cells closed.
  const StageMap& Map() const;
  // A move graph had more to work out than its limit: there may be roads it did not find.
  bool Exceeded() const;
  // For each road, those of the mechanisms `which` (MechanismBit) without which it cannot be
  // finished though it can with them all.
  std::vector<uint32_t> MechanismsNeeded(const std::vector<Road>& roads, uint32_t which = ~0u);

 private:
  struct Layer;
  Layer& SwitchedOff();

  std::string record_;
  int character_;
  Abilities abilities_;
  size_t limit_;
  std::unique_ptr<Layer> watched_;
  std::unique_ptr<Layer> switchedOff_;  // made when a road first needs it
};


// The record with a mechanism no longer helping the player: a shutter stays shut and its keys
// are gone; a jump pad is a plain block of its size; crumbling blocks and pitfalls are floor
// that holds; a pipe or a terminal is gone, the machines the terminal would switch off still
// watching. A ledge stays where it is: the hang is taken from the player (Abilities::hang).
std::string WithoutMechanism(const std::string& record, Mechanism m);

// For each road, the mechanisms (MechanismBit) without which it cannot be finished though it
// can with them all, the roads played with `abilities` (RoadFinder::MechanismsNeeded).
std::vector<uint32_t> MechanismsNeeded(const std::string& record, int character, const Abilities& abilities,
                                       const std::vector<Road>& roads);

}  // namespace stage_route
