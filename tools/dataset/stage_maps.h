// The built-in stage maps: every "bin/..." stage record the stage loader names, generated
// from a few room and corridor pieces, and the door table that the briefing map's route
// reads, so that each door of a stage leads to the map node whose route names that stage.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/data/stage_format.h"
#include "tools/dataset/stage_roads.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_shapes.h"

namespace dataset {

constexpr int kStageRecordBytes = stage_record::kBytes;

// The four families of stage maps, by the file names the loader builds.
enum class StageFamily {
  kFirstStory,   // "bin/%d-%d": the first character's story, area and sub-stage from 1
  kSecondStory,  // "bin/m_%d-%d": the second character's story, the same stages
  kThirdStory,   // "bin/k_1-%d": the third character's missions 1..24
  kVr,           // "bin/vr_%d-%d": VR category 1..4 and mission from 1
};

struct StageInfo {
  std::string path;
  StageFamily family = StageFamily::kFirstStory;
  int area = 0;   // story area 0..7, or the VR category 0..3 (the third story: the mission's area)
  int index = 0;  // sub-stage, mission − 1, or VR mission, from 0
  int screensX = 1;
  int screensY = 1;
  bool hasGoal = false;  // the stage ends at a goal; story stages end through their doors
};

// A place where a story scene hands the player over to the stage: world pixels, y above the
// stage where the player drops in.
struct Landing {
  int x = 0;
  int y = 0;
};

// What the story asks of a stage's map, whatever its layout: the generator honours it and the
// data-set checks verify it.
struct StageNeeds {
  // Tile codes 15..19 that must lie on the road from every way in to every way out.
  std::vector<int> triggers;
  // Where the player drops in instead of starting at the start tile; the column above it
  // stays open and the drop ends on a floor inside the stage.
  std::vector<Landing> landings;
  // The goal waits (98) until every target is broken, then opens (99).
  bool waitingGoal = false;
  // The story's shortest road to its ending crosses the stage (`onRoad`) from `roadFrom` (the
  // door the player comes in by; 0: the start, or the landing where there is one) to the door
  // `roadTo` (0: the ending's own stage, left by its scene), and shows the player on the way
  // what `roadMechanics` names (stage_route Met bits; a terminal counts with a camera on its
  // screen; 0: no such need).
  bool onRoad = false;
  int roadFrom = 0;
  int roadTo = 0;
  uint32_t roadMechanics = 0;
  // Mechanisms (stage_route::MechanismBit) that some road of the stage, from a way in to a way
  // out, cannot be finished without. The story's stages off its roads to the endings take
  // them in turn, so that every area has roads that need each one.
  uint32_t mechanisms = 0;
};

// How far the story's people (game/data/story_people.h) stand from the spot where the scene
// that meets them starts, in cells along that floor: one pair by every cell of its trigger.
constexpr int kStoryPeopleReach = 4;

// What the route checks let a player do on a stage's roads: a stage whose roads are to need
// mechanisms is played with every ability (waiting for a floor to give way, switching the
// machines off at a terminal); the others without those two, as their layouts, and the key
// plans searched on them, were proven.
stage_route::Abilities AbilitiesOf(const StageNeeds& needs);
// The character the route checks play a family's stages with (StageMap's `character`).
int RouteCharacterOf(StageFamily family);

// A stage of a story's shortest road to its ending, as the briefing map joins the stages:
// the door the player comes in by (0: the story's first stage, from its start or landing)
// and the door it leaves by (0: the ending's own stage).
struct RoadStage {
  int area = 0;
  int subStage = 0;
  int entryDoor = 0;
  int exitDoor = 0;
};
std::vector<RoadStage> ShortestStoryRoad(StageFamily family);

// The story's road through the stage (StageNeeds' roadFrom and roadTo), planned from its way
// in to its door out on the stage's record (enemies ignored), and the Met bits of what it
// meets, a terminal counting only with a camera on its screen; nothing for a stage without
// such a road.
uint32_t MechanicsOnRoad(const StageInfo& stage, const std::string& record);

// A way into a stage: the start, a landing from a story scene or a door, and the cell where
// the player comes to rest there.
struct Arrival {
  int door = 0;      // the door's code; 0 for the start or a landing
  int landing = -1;  // the landing's index in StageNeeds::landings; -1 none
  int column = 0, row = 0;
};
// Every way into the record: the start, each landing, each door, in that order; a way whose
// player finds no floor is left out.
std::vector<Arrival> ArrivalsIn(const std::string& record, const StageNeeds& needs);
std::vector<Arrival> ArrivalsOf(const StageInfo& stage);

// Every road through a stage: from each way in (the start, each landing and door, where the
// player comes to rest with the watched cells closed: stage_route::RoadFinder::Map) to each
// door and the goal, but from a door to itself.
std::vector<stage_route::Road> RoadsThrough(const StageInfo& stage);
// Each road through a built stage and the mechanisms (stage_route::MechanismBit) it cannot be
// finished without, played with every ability.
struct RoadNeeds {
  stage_route::Road road;
  uint32_t mechanisms = 0;
};
std::vector<RoadNeeds> MechanismsOnRoads(const StageInfo& stage);

// What a stage holds for its player to get to: the items lying about (codes 141..189), the
// hiding places (64) and the targets (20).
bool IsThingToReach(int code);

// A thing to reach that the player never gets to: an item its body never passes over (as it
// passes over one to pick it up), a hiding place it never stands in front of, a target never
// in the line of a level round fired from where it stands. The player comes in by every way
// in (the start, the landings, the doors) and moves as the route check moves it (keys and
// shutters included); the blocks of `opened` (codes 82, 89, 90, 92) count once as they stand
// and once broken, as the rounds the player carries break them.
struct Unreached {
  int column = 0, row = 0;
  int code = 0;
};
std::vector<Unreached> OutOfReachIn(const std::string& record, const StageNeeds& needs, int character,
                                    const std::vector<int>& opened);
// The same for a built-in stage's record, with the blocks opened that rounds its player is
// sure to hold break (BlocksOpenedIn).
std::vector<Unreached> OutOfReach(const StageInfo& stage, const std::string& record);
// The breakable blocks (82, 89, 90, 92) that the rounds handed out when a stage starts break:
// the third story's mission loadouts, the VR missions'. None for a story stage, whose
// character's weapons come once, at a new game.
std::vector<int> BlocksOpenedOnArrival(const StageInfo& stage);
// Those of `opened` and the ones that the rounds lying in the record break where the player
// gets to them with nothing broken (a pickup of weapon w's rounds, code 141 + w, brings the
// weapon too).
std::vector<int> BlocksOpenedIn(const std::string& record, const StageNeeds& needs, int character, std::vector<int> opened);

// The targets a player breaks only where something watches: no stand the player gets to
// (coming in by every way in, with the blocks of `opened` broken) lets it break the target
// at leisure (stage_route::TargetStands).
std::vector<Unreached> WatchedTargetsIn(const std::string& record, const StageNeeds& needs, int character,
                                        const std::vector<int>& opened);
std::vector<Unreached> WatchedTargets(const StageInfo& stage, const std::string& record);

// The walk a careful player takes through a stage whose goal waits for its targets: from the
// way in to a stand of each target where nothing watches (stage_route::TargetStands, the
// cheapest to get to first, breaking there every target it breaks at leisure) and from the
// last on to the goal, each leg by the cheapest route, with the blocks of `opened` broken.
// `road`: the spots in order, with the cells between two that a move joins (RoadSpotsIn);
// empty when a target has no such stand or a leg no route. `stands`: every stand a target is
// broken from at leisure, as a player may pick any of them. Nothing awake may watch the road,
// whichever stands the shots come from (stage_route::RoadThreats with `stands` as the shots),
// for the walk to be made at leisure as well.
struct QuietWalk {
  std::vector<stage_route::Spot> road;
  std::vector<stage_route::Spot> stands;
};
QuietWalk QuietTourIn(const std::string& record, const StageNeeds& needs, int character, const std::vector<int>& opened);
QuietWalk QuietTour(const StageInfo& stage, const std::string& record);

// The things a player needs to see (IsThingToReach, the doors, the goal, ladders, terminals)
// that lie under the HUD's panels (the life gauge, the weapon panel, the VR clock) on the
// screen the camera shows when the stage starts from its start tile.
std::vector<Unreached> UnderTheHudAtStart(const std::string& record);

// The places a player can be left at with no way out any more (stage_route::StuckPlaces),
// coming in by every way in (the start, the landings, the doors) and leaving by a door or the
// goal, or at a story's ending stage by its ending scene's trigger.
std::vector<stage_route::StuckPlace> StuckPlacesIn(const std::string& record, const StageNeeds& needs, int character,
                                                   bool hasGoal);
std::vector<stage_route::StuckPlace> StuckPlaces(const StageInfo& stage, const std::string& record);

// Whether a player at point (x, y) of the screen lies under the HUD's weapon panel or life bar.
bool UnderHud(int x, int y);
// The ways into the record (the start and the doors; a scene that drops the player in places
// the camera itself) at which the player, come to rest with the camera where the mission frame
// puts it, stands under the HUD's weapon panel or life bar, at that point of the screen.
struct HiddenArrival {
  Arrival arrival;
  int x = 0, y = 0;
};
std::vector<HiddenArrival> ArrivalsUnderHud(const std::string& record, const StageNeeds& needs);

// The things besides a door that the up key starts: a terminal, a hiding place, a ladder.
bool StartedByUp(int code);
// What a thing the up key starts, lying at (column, row) of the record, shares a place of the
// player's with, so that one press of up would start both: a door (its code, first), or for a
// terminal or a hiding place a ladder's climb (tile::kLadder); 0 none.
int UpReachSharedWith(const std::string& record, int code, int column, int row);
// Every such thing of the record, with what it shares its place with.
struct UpFeatureClash {
  int with = 0;
  int code = 0, column = 0, row = 0;
};
std::vector<UpFeatureClash> UpFeatureClashes(const std::string& record);

// A place where a player comes to rest as it arrives on a goal's floor (by a way in, at the foot
// or the top of a ladder, or where a drop lands it: a walk off an edge or through a floor that
// gives way, let go), less than a short step from the goal's picture without the goal taking
// it: the widened player (goal::kReachX) kGoalShortStep pixels or less from the picture, a cell,
// what a tap of a direction moves the player. The tap toward the goal would leave the player on
// the picture's margin.
constexpr int kGoalShortStep = 40;
struct GoalArrival {
  int goalColumn = 0, goalRow = 0;
  int column = 0, row = 0;  // the spot arrived at
  enum Way { kWayIn, kLadder, kDrop } way = kWayIn;
  const char* WayName() const;
};
// Every such place of the record, each once a goal, the player moving as the route check
// moves it from every way in.
std::vector<GoalArrival> ArrivalsBesideGoals(const std::string& record, const StageNeeds& needs, int character);

// The spots of the road a player takes through the stage, in order: the story's road from its
// way in to its door out (at the ending's stage, to the scene's trigger), or from the start
// to the goal; empty for a story stage off the roads to the endings.
std::vector<stage_route::Spot> RoadOf(const StageInfo& stage);
// The pits a cell wide between a step (a block a cell high) and a block higher than the step
// that a road crosses (RoadOf's spots: on the pit's floor or up to two rows over it), each
// once, by the pit's cell. The pit is no wider than the player: a landing meant for it ends on
// the step's top in most timings, and a jump from the floor over both on the higher block's.
std::vector<stage_route::Spot> NarrowPitsOn(const std::string& record, const std::vector<stage_route::Spot>& road);
// At a story's ending stage the road ends where the ending's scene starts (its trigger, tile 17
// or 18): those cells become a door of the first code the record does not use, and that code
// is returned; 0 when the record has no such trigger (or no code is left).
int EndingSceneAsDoor(std::string* record);
// Every built-in stage, in a fixed order.
const std::vector<StageInfo>& BuiltInStages();

StageNeeds NeedsOf(const StageInfo& stage);

// The stages in the order a player meets them: each story's road to its ending, the third
// story's missions, and each VR category's missions (paths).
std::vector<std::vector<std::string>> PlayOrders();
// The shape the generator draws a stage in: no two stages in a row share one.
ShapeFamily DrawnShape(const StageInfo& stage);

// The 3000-byte record of a stage; the same bytes on every build.
std::string StageRecord(const StageInfo& stage);

// The stages shared between programs: the builder writes every built-in stage as made (its
// record, rooms and their places) into one file, and the test programs, each of which asks for
// many stages, take them from it instead of making each again. MadeStagesBytes makes the
// stages not made yet. TakeMadeStagesFrom names the file the stages asked for afterwards are
// taken from; it is read at the first one asked for, and a stage it lacks, or a file that is
// missing or not whole, is made as before. StageRecordMadeAgain makes a stage's record again
// whatever was made or taken before.
std::string MadeStagesBytes();
void TakeMadeStagesFrom(const std::string& path);
std::string StageRecordMadeAgain(const StageInfo& stage);

// The designed rooms (tools/dataset/room_designs.h) the stage is built from, by name, in the
// order they were laid.
std::vector<std::string> StageRooms(const StageInfo& stage);
// The same rooms with the cells each covers (its floor row included), in the order laid.
struct PlacedRoom {
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;
  bool sideRoom = false;
};

// Whether the machine at a cell of a record (a camera, drone, turret or laser pointer) can
// find a player who stands on a floor: its beam, at some angle or point of its path, reaches
// the player's box before a block stops it. A moving machine also needs its path clear.
bool MachineReachesStandingPlayer(const std::string& record, int column, int row);

// Route nodes of the briefing map: per area, the nodes (doors between stages) with their
// branch type and destination codes d0..d5 (-1 none).
struct RouteNode {
  int branchType = 0;
  int destinations[6] = {-1, -1, -1, -1, -1, -1};
};

// One way out of a route node: the briefing's door-table byte it uses and the stage it starts.
struct RouteBranch {
  int doorByte = 0;  // 0..4
  int area = 0;
  int subStage = 0;
};
std::vector<RouteBranch> BranchesOf(int area, int node);

// A door of a story stage: its tile code and the map node it leads to.
struct StageDoor {
  int code = 0;
  int nodeArea = 0;
  int nodeIndex = 0;
};
std::vector<StageDoor> DoorsOf(int area, int subStage);

// The roads to a story's ending stage along the briefing map: each door of a stage leads to
// a map node, and each branch of a node starts a stage. Of equal roads the first door and
// the first branch win.
class StoryRoads {
 public:
  StoryRoads(int endingArea, int endingSubStage) : ending_{endingArea, endingSubStage} {}

  // Stages still to play from (area, subStage) to the ending, itself included; kNever when
  // the ending cannot be reached.
  static constexpr int kNever = 1 << 20;
  int StagesToEnding(int area, int subStage);
  // The branch of a map node on the shortest road (false: no branch reaches the ending).
  bool BestBranch(int nodeArea, int nodeIndex, RouteBranch* best);
  // The door out of a stage on the shortest road (false at the ending's own stage, or where
  // no road is left).
  bool BestExit(int area, int subStage, StageDoor* best);

 private:
  std::pair<int, int> ending_;
  std::map<std::pair<int, int>, int> memo_;
};

// "bin/Door.tbl": five bytes per map node (5, 8, 7, 10, 6, 6, 5 and 7 per area): the door
// code at which each branch's stage is entered; 0 where no branch uses the byte.
std::string RouteDoorTable();

}  // namespace dataset
