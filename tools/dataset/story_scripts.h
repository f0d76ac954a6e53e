// The story's talk scenes: one "evx/%d.txt" script per number that a caller can start, in
// Shift-JIS with CR LF line ends, and the start-up tables that name the scripts and story
// scenes of each area and sub-stage.
#pragma once
#include <string>
#include <vector>

namespace dataset {

struct StoryScript {
  int number = 0;
  std::string text;  // the whole file
};

// Every script of the story, in number order.
const std::vector<StoryScript>& StoryScripts();

// The bits of the characters who play a table entry.
constexpr int kStoryFirstCharacter = 1;
constexpr int kStorySecondCharacter = 2;
constexpr int kStoryThirdCharacter = 4;

// One non-zero byte of "bin/Event.tbl" (scene false) or "bin/Cinema.tbl" (scene true) and the
// characters whose maps of that area and sub-stage must hold its trigger (the third
// character's missions play with sub-stage 0 of their area).
struct StoryTableEntry {
  int area = 0;
  int subStage = 0;
  int byte = 0;
  bool scene = false;
  int number = 0;
  int characters = 0;
};
const std::vector<StoryTableEntry>& StoryTableEntries();

// What the words of the talks and briefings say a stage's map holds. Each claim is made once,
// beside the words that make it (the counts the words name come from it), and the data-set
// check holds every map to its claims.
enum class Named {
  kGuards,              // soldiers, plain or reinforced
  kReinforcedSoldiers,
  kCameras,             // cameras of every kind
  kFixedCameras,        // plain cameras that keep their angle
  kSweepingCameras,     // plain cameras that turn
  kGunCameras,          // cameras with a gun, fixed or turning
  kGunDrones,           // drones with a gun, flying along or up and down
  kVerticalDrones,      // drones flying up and down, with a gun or not
  kTurrets,
  kBombSoldiers,
  kFlowers,
  kLasers,
  kDischarges,          // discharge tubes, on the floor or under the ceiling
  kFloorDischarges,
  kCeilingDischarges,
  kSlimes,
  kTargets,
  kTerminals,
  kDoors,
  kNumberedShutters,    // the shutters a collected item opens
  kConveyors,
  kBurnableCrates,
  kLamps,
  kDarkness,            // 1: the stage's lights are out
  kGoalBelowStart,      // 1: the goal stands on a lower floor than the start
  kGoalAcross,          // 1: the goal stands a screen's width or more aside from the start
  kReinforcements,      // 1: an alert calls soldiers in
};
// A count that is one or more.
constexpr int kSome = -1;

struct StageClaim {
  const char* stage;  // the record's path, "bin/..."
  Named what;
  int count;  // exactly, or kSome
};
const std::vector<StageClaim>& StageClaims();

// "bin/Event.tbl" and "bin/Cinema.tbl": two bytes per sub-stage, area by area.
std::string StoryEventTable();
std::string StoryCinemaTable();

}  // namespace dataset
