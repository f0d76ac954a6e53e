// The route finder on small stages drawn in the test: what the movement can and cannot
// reach (walks, running jumps, falls, ladders, doors), and that every move of a plan, played
// again frame by frame, lands where the plan says.
#include "tools/dataset/stage_route.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/dataset/drawn_stage.h"

namespace {

using stage_route::Move;
using stage_route::MoveGraph;
using stage_route::MoveKind;
using stage_route::Routes;
using stage_route::Spot;
using stage_route::StageMap;
using stage_route::Target;

using drawn_stage::kAir;
using drawn_stage::kCeiling;
using drawn_stage::kFloor;
using drawn_stage::kRun;
using drawn_stage::Record;
using drawn_stage::Room;
using drawn_stage::Shape;

// Builds a map on the record only for the length of the call and asks for a plan to the target
// from the stage's start tile, so a test can go straight from drawn rows to moves. An empty result
// means no plan was found.
std::vector<Move> PlanFromStart(const std::vector<uint8_t>& record, Target target) {
  const StageMap map(record.data());
  return stage_route::PlanFromStart(map, target);
}

// One whole screen drawn row by row and handed to Record unchanged (not through Room), with
// whether the goal should be reachable from the start tile.
struct ReachCase {
  const char* name;
  std::vector<std::string> rows;
  bool reachable;
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

// An empty plan stands for "unreachable", so reachability is checked as whether the plan is
// non-empty. A plan that is found must end on the move that touches the goal, not merely near it.
TEST_P(ReachTest, GoalIsReachedOnlyWhereTheMovementAllows) {
  const ReachCase& c = GetParam();
  const std::vector<Move> plan = PlanFromStart(Record(c.rows), Target::Goal());
  // Compares both ways round: a plan where none was expected fails as surely as a missing one.
  EXPECT_EQ(!plan.empty(), c.reachable);
  if (!plan.empty()) {
    EXPECT_EQ(plan.back().kind, MoveKind::kTouchGoal);
  }
}

// Rows 0..14 of a 20-column screen; the floor is row 14.
INSTANTIATE_TEST_SUITE_P(
    Movement, ReachTest,
    ::testing::Values(
        ReachCase{"walk",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#.S.............G..#", "####################"},
                  true},
        ReachCase{"one-block crate is jumped",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#.S......#......G..#", "####################"},
                  true},
        ReachCase{"two-block wall is jumped",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#........#.........#", "#.S......#......G..#", "####################"},
                  true},
        ReachCase{"three-block wall is climbed at the top of a full jump",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#........#.........#",
                   "#........#.........#", "#.S......#......G..#", "####################"},
                  true},
        ReachCase{"six-block wall is too high even to hang from",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#........#.........#", "#........#.........#", "#........#.........#", "#........#.........#",
                   "#........#.........#", "#.S......#......G..#", "####################"},
                  false},
        ReachCase{"crate under a low ceiling cannot be jumped",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "####################",
                   "#..................#", "#.S......#......G..#", "####################"},
                  false},
        ReachCase{"gap of one cell is jumped",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#.S..............G.#", "#########.##########"},
                  true},
        ReachCase{"gap of six cells swallows the player",
                  {"####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#.S..............G.#", "#######......#######"},
                  false},
        ReachCase{"ladder up to the next floor",
                  {"####################", "#..................#", "#..................#", "#..............G...#",
                   "###H################", "#..H...............#", "#..H...............#", "#..H...............#",
                   "#..H...............#", "#..H...............#", "#..H...............#", "#..H...............#",
                   "#..H...............#", "#.SH...............#", "####################"},
                  true},
        ReachCase{"upper floor without a ladder is out of reach",
                  {"####################", "#..................#", "#..................#", "#..............G...#",
                   "####################", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#..................#", "#..................#", "#..................#",
                   "#..................#", "#.S................#", "####################"},
                  false},
        ReachCase{"ladder down and a drop through a hole",
                  {"####################", "#..................#", "#.S................#", "#..................#",
                   "####H######.########", "#...H..............#", "#...H..............#", "#...H..............#",
                   "#...H..............#", "#...H..............#", "#...H..............#", "#...H..............#",
                   "#...H..............#", "#...H.......G......#", "####################"},
                  true}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return drawn_stage::TestName(info.param.name); });

// Plays every move of a plan again from the start, the route's state carried along: each must
// end where the plan says, and none on a floor that gives way.
void ExpectPlanReplays(const StageMap& map, const std::vector<Move>& plan) {
  // The replay starts where the planner starts. ASSERT in a void helper only leaves the helper, so
  // the calling test carries on after a failure here.
  std::optional<Spot> at = stage_route::StartSpot(map);
  ASSERT_TRUE(at.has_value());
  // One state is shared by all moves in plan order, so a move that relies on what an earlier move
  // changed is simulated with that change in place.
  stage_route::RouteState state;
  for (const Move& m : plan) {
    // Simulate gives no spot when the move cannot be played from `at`; the first such move stops
    // the replay, since later moves would start from nowhere.
    const std::optional<Spot> to = stage_route::Simulate(map, *at, m, &state);
    ASSERT_TRUE(to.has_value()) << stage_route::Describe(m);
    EXPECT_EQ(*to, m.to) << stage_route::Describe(m);
    // Rows grow downward (the floor is the last row), so row + 1 is the cell the player stands on
    // after the move.
    const int floor = map.Code(to->column, to->row + 1);
    // Tile codes 59 to 62 inclusive are the ones this check treats as a floor that gives way; a
    // move may cross them but must not end standing on one.
    EXPECT_FALSE(floor >= 59 && floor <= 62) << "rests on a floor that gives way: " << stage_route::Describe(m);
    // The next move starts from where this one really ended, so a wrong landing is reported once
    // and the rest of the plan is still tried from that spot.
    at = to;
  }
}

// A case for a Room whose lowest rows are drawn here. An empty shape skips the comparison of the
// plan's moves and checks only reachability and replay.
struct MechanicCase {
  const char* name;
  std::vector<std::string> lowest;  // the room's lowest rows (Room)
  bool reachable;
  const char* shape;  // the plan's moves (Shape), "" unchecked
};

void PrintTo(const MechanicCase& c, std::ostream* os) { *os << c.name; }

class MechanicTest : public ::testing::TestWithParam<MechanicCase> {};

// Reachability is asserted first because the shape and replay checks have nothing to look at when
// no plan exists.
TEST_P(MechanicTest, GoalIsReachedOnlyAsTheMapObjectsAllow) {
  const MechanicCase& c = GetParam();
  const std::vector<uint8_t> record = Record(Room(c.lowest));
  const StageMap map(record.data());
  const std::vector<Move> plan = stage_route::PlanFromStart(map, Target::Goal());
  ASSERT_EQ(!plan.empty(), c.reachable);
  if (plan.empty()) return;
  // Tests the first character, so only a non-empty shape string is compared.
  if (*c.shape != '\0') {
    EXPECT_EQ(Shape(plan), c.shape);
  }
  ExpectPlanReplays(map, plan);
}

// A pit of six spikes, too wide to jump, under a pipe from the last floor cell before it to
// the first one after it.
const std::vector<std::string> kPipeOverSpikes = {"#..{------}........#", kAir, kAir, kRun, "####^^^^^^##########"};

// A wall of `blocks` cells between the start and the goal.
std::vector<std::string> kWall(int blocks) {
  // blocks − 1 rows carry the wall cell at column 9 above the start row, which carries one more,
  // so kWall(4) gives a wall four cells high; with the floor row the result has blocks + 1 rows.
  std::vector<std::string> rows(static_cast<size_t>(blocks - 1), "#........#.........#");
  rows.push_back("#.S......#......G..#");
  rows.push_back(kFloor);
  return rows;
}

// A floor six cells above the start, out of a jump's reach, and a strong jump pad.
const std::vector<std::string> kPadShaft = {"#...........G......#", "#.........##########", kAir, kAir, kAir, kAir,
                                            "#.S................#", "#####I.#############"};
// The same shaft as kPadShaft with a plain floor in place of the pad row, so the two cases differ
// only by the pad.
const std::vector<std::string> kNoPad = {"#...........G......#", "#.........##########", kAir, kAir, kAir, kAir,
                                         "#.S................#", kFloor};

// The shutter cases pair up: the same shutter is passable or not depending only on whether the
// matching key or item lies before it on the start's side. The downward-spike pair shows spikes
// two cells above the floor block the way while three cells above do not.
INSTANTIATE_TEST_SUITE_P(
    MapObjects, MechanicTest,
    ::testing::Values(
        MechanicCase{"shutter without its key", {kCeiling, "#.......K..........#", kRun, kFloor}, false, ""},
        MechanicCase{"shutter with its key on the way", {kCeiling, "#.......K..........#", "#.Sk............G..#", kFloor}, true, "wwg"},
        MechanicCase{"shutter with its key behind it", {kCeiling, "#.......K..........#", "#.S.........k...G..#", kFloor}, false, ""},
        MechanicCase{"numbered shutter with its item", {kCeiling, "#.......M..........#", "#.Sm............G..#", kFloor}, true, "wwg"},
        MechanicCase{"numbered shutter with another item", {kCeiling, "#.......M..........#", "#.Sn............G..#", kFloor}, false, ""},
        MechanicCase{"spikes in the floor are jumped", {kAir, kRun, "#########^##########"}, true, "wjwg"},
        MechanicCase{"a pit of spikes too wide to jump", {kAir, kRun, "######^^^^^^########"}, false, ""},
        MechanicCase{"downward spikes two cells above the floor", {"#####vvvvvv#########", kAir, kRun, kFloor}, false, ""},
        MechanicCase{"downward spikes three cells above the floor", {"#####vvvvvv#########", kAir, kAir, kRun, kFloor}, true, "wg"},
        MechanicCase{"an electric floor cell is jumped", {kAir, kRun, "#########E##########"}, true, "wjwg"},
        MechanicCase{"a crumbling bridge is crossed in one walk", {kAir, kRun, "####CCCCCC##########"}, true, "wg"},
        MechanicCase{"a pitfall is crossed in one walk", {kAir, kRun, "#######P.###########"}, true, "wg"},
        MechanicCase{"a goal over crumbling blocks only", {kAir, kRun, "################CC##"}, false, ""},
        MechanicCase{"a bridge of vanishing blocks", {kAir, kRun, "####VVVVVV##########"}, false, ""},
        MechanicCase{"a vanishing wall", {kCeiling, "#.......V..........#", "#.S.....V.......G..#", kFloor}, false, ""},
        MechanicCase{"a breakable wall", {kCeiling, "#.......B..........#", "#.S.....B.......G..#", kFloor}, false, ""},
        MechanicCase{"a conveyor carrying the route's way", {kAir, kRun, "#########>.>.#######"}, true, "wg"},
        MechanicCase{"a conveyor carrying against the route", {kAir, kRun, "#########<.<.#######"}, true, "wg"},
        MechanicCase{"a conveyor carrying into a pit of spikes", {kAir, "#.S................#", "####>.^^^^^^^^^^G###"}, false, ""},
        MechanicCase{"a jump pad in the floor throws the player on", {kAir, kRun, "#########J.#########"}, true, "wg"},
        MechanicCase{"a jump pad throws the player up to a high floor", kPadShaft, true, ""},
        MechanicCase{"a high floor without the jump pad", kNoPad, false, ""},
        MechanicCase{"a waiting goal with its target ahead of the start", {kAir, "#.......T..........#", "#.S.............W..#", kFloor}, true, "swg"},
        MechanicCase{"a waiting goal with its target behind the start", {kAir, "#.T................#", "#.....S.........W..#", kFloor}, true, "swg"},
        MechanicCase{"a target too near the start is shot from a few steps off", {kAir, "#...T..............#", "##S.............W..#", kFloor}, true, "wswg"},
        MechanicCase{"a waiting goal with its target out of reach",
                     {"#.......T..........#", kAir, kAir, kAir, kAir, kAir, "#.S.............W..#", kFloor}, false, ""},
        MechanicCase{"a pipe over a pit of spikes is crawled", kPipeOverSpikes, true, "cwg"},
        MechanicCase{"a pipe out of a jump's reach", {"#..{------}........#", kAir, kAir, kAir, kAir, kRun, "####^^^^^^##########"}, false, ""},
        MechanicCase{"a pipe that ends over the spikes", {"#..{---}...........#", kAir, kAir, kRun, "####^^^^^^##########"}, false, ""},
        MechanicCase{"a four-block wall is climbed from a hanging grab", kWall(4), true, "wlwwg"},
        MechanicCase{"a five-block wall is climbed from a hanging grab", kWall(5), true, "wlwwg"},
        MechanicCase{"a wall with no room over its top", {kCeiling, kAir, "#........#.........#", "#........#.........#", "#........#.........#",
                                                          "#.S......#......G..#", kFloor}, false, ""}),
    [](const ::testing::TestParamInfo<MechanicCase>& info) { return drawn_stage::TestName(info.param.name); });

// A level round's line: the targets on it, ahead within reach and with no block between.
TEST(TargetsInLineTest, ARoundMeetsTheTargetsOnItsLineUpToAWall) {
  // Targets at (2, 10) (bit 10), (2, 12) (bit 11) and (13, 12) (bit 12); a block at (8, 12).
  const std::vector<uint8_t> record = Record(Room({"#.T................#", kAir, "#.T.....#....T.....#", kAir, kFloor}));
  // Rows 10 to 14: the two targets at column 2 are on rows 10 and 12, the one at column 13 and the
  // block at column 8 on row 12, and the player stands on row 13.
  const StageMap map(record.data());
  // Direction is −1 for left and +1 for right; bits is the mask of targets the round breaks.
  struct Case {
    int column, row, direction;
    uint64_t bits;
    const char* what;
  } const cases[] = {
      {6, 13, -1, 1u << 11, "the target on the player's level, four cells ahead"},
      {6, 13, 1, 0, "a block between"},
      {9, 13, 1, 1u << 12, "four cells ahead, past the block behind"},
      {9, 13, -1, 0, "the block right behind"},
      {4, 13, -1, 0, "two cells ahead: the round starts past it"},
      {5, 13, -1, 0, "three cells ahead: a player standing a little nearer is passed by"},
      {6, 11, -1, 1u << 10, "a floor higher: the target of that floor only"},
      {9, 11, -1, 1u << 10, "seven cells ahead, within the round's reach"},
      {10, 11, -1, 0, "eight cells ahead, past its reach"},
  };
  // Taken together the cases bound the round's reach: from (6, 13) firing left the target at
  // column 2 is four cells ahead and is hit, from (5, 13) it is three and is missed, and from row
  // 11 a target seven cells ahead is hit while eight is not.
  for (const Case& c : cases) {
    const Spot s{c.column, c.row};
    // TargetsInLine takes world coordinates, not cells, so each spot is turned into its world
    // position first.
    EXPECT_EQ(map.TargetsInLine(s.WorldX(), s.WorldY(), c.direction), c.bits) << c.what;
  }
  // From (9, 13) the result matches the two rows for that spot above: bit 12 to the right, nothing
  // to the left past the block at column 8.
  EXPECT_EQ(map.TargetsShotFrom(Spot{9, 13}), uint64_t{1} << 12);

  // Kept quiet round a sleeper at column 4: no round from within earshot, the same as before
  // from further off.
  StageMap quiet(record.data());
  // A separate, non-const map is changed here so the `map` used above keeps firing from
  // everywhere.
  const Spot sleeper{4, 13};
  // The quiet radius is three cells about the sleeper's world position; (6, 13) lies two cells off
  // and so fires nothing, though the same spot broke bit 11 above, while (9, 13) lies five cells
  // off and keeps its bit 12.
  quiet.FireOnlyAwayFrom({{sleeper.WorldX(), sleeper.WorldY()}}, 3 * stage_route::kCellSize);
  EXPECT_EQ(quiet.TargetsShotFrom(Spot{6, 13}), 0u) << "two cells from the sleeper";
  EXPECT_EQ(quiet.TargetsShotFrom(Spot{9, 13}), uint64_t{1} << 12) << "five cells from him";
}

// Asked for slack, a round counts only from where a player stopped a little short or long
// still breaks the same target from the same floor.
TEST(TargetsInLineTest, WithSlackOnlyFromLevelFloorWhereDriftKeepsTheLine) {
  // Targets at (2, 12) (bit 10) and (17, 12) (bit 11); a step at (10, 13), a wall two blocks
  // high at column 11, and a hole in the floor at column 7.
  const std::vector<uint8_t> record =
      Record(Room({kAir, "#.T........#.....T.#", "#.........##.......#", "#######.############"}));
  // Rows 11 to 14 are drawn; the targets are on row 12, the step and wall blocks on rows 12 and
  // 13, and the floor on row 14 with its hole at column 7.
  const StageMap plain(record.data());
  StageMap slack(record.data());
  // Slack is in the same world units as the offsets below, so each case's drift of up to 16 either
  // way is tested against the line and the floor.
  constexpr int kSlack = 16;
  slack.FireOnlyWithSlack(kSlack);
  constexpr uint64_t kLeft = uint64_t{1} << 10, kRight = uint64_t{1} << 11;
  struct Case {
    int column, offset, direction;
    uint64_t plainBits, slackBits;
    // The third check is made apart from the bits, so the wall cases show the floor level (true)
    // while the slack round is still refused: there the line, not the floor, rules it out.
    bool level;  // the floor level the slack either way, with no step up on it
    const char* what;
  } const cases[] = {
      {6, 0, -1, kLeft, kLeft, true, "level floor, the same line either way"},
      {8, 0, -1, kLeft, kLeft, true, "level floor, the step out of reach"},
      {8, -12, -1, kLeft, 0, false, "a hole in the floor within reach"},
      {9, 8, -1, kLeft, 0, false, "a step beside the spot: one who drifts onto it fires over the target"},
      {12, 0, 1, kRight, kRight, true, "a wall beside the spot only stops the player"},
      // Level, for the wall is no step; the round from the drifted point meets the wall.
      {12, -8, 1, kRight, 0, true, "a wall two high within the slack"},
      {14, -10, 1, kRight, 0, true, "a few pixels nearer the round starts past the target"},
      {5, 4, -1, kLeft, 0, true, "a few pixels nearer on the left, the same"},
  };
  // Every case is fired at row 13 with the player's x moved by `offset`, the same x going to the
  // plain map and the slack map so the two results differ only by slack.
  for (const Case& c : cases) {
    const Spot s{c.column, 13};
    // Offsets shift the world x. With the target at column 2, (5, 13) at offset 0 was a miss in
    // the test above, yet at offset +4 the plain round hits here; the slack map then refuses it
    // because a drift back toward column 5 would start the round past the target.
    const int x = s.WorldX() + c.offset;
    EXPECT_EQ(plain.TargetsInLine(x, s.WorldY(), c.direction), c.plainBits) << c.what;
    EXPECT_EQ(slack.TargetsInLine(x, s.WorldY(), c.direction), c.slackBits) << c.what;
    // LevelAround is called with the same slack the map was given, so it looks at the same span of
    // floor the slack round allows for.
    EXPECT_EQ(slack.LevelAround(x, s.WorldY(), kSlack), c.level) << c.what;
  }
}

// A drawn room and the mask of stage_route::kMet* flags MetOnPlan should report for the plan to
// its goal; 0 means the plan meets none of them.
struct MetCase {
  const char* name;
  std::vector<std::string> lowest;  // the room's lowest rows (Room)
  uint32_t met;
};

void PrintTo(const MetCase& c, std::ostream* os) { *os << c.name; }

class MetTest : public ::testing::TestWithParam<MetCase> {};

// Every room here must have a plan, so an empty one fails before the flags are read.
TEST_P(MetTest, ThePlanNotesWhatItsMovesMeet) {
  const MetCase& c = GetParam();
  const std::vector<uint8_t> record = Record(Room(c.lowest));
  const StageMap map(record.data());
  const std::vector<Move> plan = stage_route::PlanFromStart(map, Target::Goal());
  ASSERT_FALSE(plan.empty());
  EXPECT_EQ(stage_route::MetOnPlan(plan), c.met) << c.name;
}

// The glass pair shows glass one cell above the walking row is counted and two cells above is not.
// The terminal pair shows a terminal counts only when the plan passes it, not when it lies behind
// the start.
INSTANTIATE_TEST_SUITE_P(
    Mechanics, MetTest,
    ::testing::Values(
        MetCase{"a plain floor", {kAir, kRun, kFloor}, 0},
        MetCase{"a shutter", {kCeiling, "#.......K..........#", "#.Sk............G..#", kFloor}, stage_route::kMetShutter},
        MetCase{"conveyors", {kAir, kRun, "#########<.<.#######"}, stage_route::kMetConveyor},
        MetCase{"a jump pad", {kAir, kRun, "#########J.#########"}, stage_route::kMetJumpPad},
        MetCase{"a crumbling bridge", {kAir, kRun, "####CCCCCC##########"}, stage_route::kMetCrumbling},
        MetCase{"a pitfall", {kAir, kRun, "#######P.###########"}, stage_route::kMetPitfall},
        MetCase{"a pipe", kPipeOverSpikes, stage_route::kMetPipe},
        MetCase{"a wall to hang from", kWall(4), stage_route::kMetLedge},
        MetCase{"glass over the head", {kCeiling, "#.......g..........#", kAir, kAir, kRun, kFloor}, stage_route::kMetGlass},
        MetCase{"glass two cells over the head", {kCeiling, "#.......g..........#", kAir, kAir, kAir, kRun, kFloor}, 0},
        MetCase{"a breakable block jumped", {kAir, "#.S.....B.......G..#", kFloor}, stage_route::kMetBreakable},
        MetCase{"a terminal passed", {kAir, "#.S....Y........G..#", kFloor}, stage_route::kMetTerminal},
        MetCase{"a terminal behind the start", {kAir, "#Y.S............G..#", kFloor}, 0}),
    [](const ::testing::TestParamInfo<MetCase>& info) { return drawn_stage::TestName(info.param.name); });

// On the interact key a pipe within reach comes before a ledge: under a pipe by a wall the
// jump toward the wall crawls instead of hanging.
// A player who stops on a floor that gives way and stands still falls through it where the
// route may sink; elsewhere such a floor only carries a walk across it.
TEST(StageRouteTest, AFloorThatGivesWayIsWaitedThroughOnlyWhereTheRouteMaySink) {
  // Only `sink` is set; the first call below passes no abilities, and without `sink` the same room
  // has no plan at all.
  stage_route::Abilities sink;
  sink.sink = true;
  // A crumbling block and a pitfall cell each form the only link from the start's floor down to
  // the goal's floor.
  for (const char* floor : {"#######C############", "#######P.###########"}) {
    SCOPED_TRACE(floor);
    // Rows 10 to 14: the start on row 10, the floor that gives way on row 11 under the start's
    // row, and the goal on the floor below.
    const std::vector<uint8_t> record = Record(Room({"#.S................#", floor, kAir, "#..............G...#", kFloor}));
    const StageMap map(record.data());
    EXPECT_TRUE(stage_route::PlanFromStart(map, Target::Goal()).empty());
    const std::vector<Move> plan = stage_route::PlanFromStart(map, Target::Goal(), sink);
    // The replay after this also holds that no move ends standing on the giving cell, so the fall
    // through it is part of a move rather than a stop on it.
    EXPECT_EQ(Shape(plan), "wfwg");
    ExpectPlanReplays(map, plan);
  }
}

// Rows 10 to 14: a pipe at columns 6 to 8 of row 10 and a wall at column 9 four cells high, from
// row 10 down to the start's row 13.
TEST(StageRouteTest, AJumpThatReachesAPipeAndALedgeTakesThePipe) {
  const std::vector<uint8_t> record = Record(Room({"#.....{-}#.........#", "#........#.........#", "#........#.........#",
                                                   "#.S......#......G..#", kFloor}));
  const StageMap map(record.data());
  // For both a short and a long hold, a ledge climb played from beside the wall finds no spot,
  // since the jump takes the pipe rather than the wall.
  for (int hold : {6, 12}) {
    Move climb;
    climb.kind = MoveKind::kLedgeClimb;
    climb.direction = 1;
    climb.jumpFrames = hold;
    EXPECT_FALSE(stage_route::Simulate(map, Spot{8, 13}, climb).has_value()) << "hold " << hold;
  }
  // Without the pipe the same jump hangs from the wall and climbs it.
  std::vector<uint8_t> bare = record;
  // The record is row-major, tiles first: row × kColumns + column. This sets the three pipe cells
  // of row 10 to code 0, leaving the wall alone.
  for (int c = 6; c <= 8; ++c) bare[10 * stage_route::kColumns + c] = 0;
  const StageMap wall(bare.data());
  Move climb;
  climb.kind = MoveKind::kLedgeClimb;
  climb.direction = 1;
  climb.jumpFrames = 12;
  // The wall's top is row 10, so the climb ends standing on it at row 9, one column over, in the
  // wall's column.
  EXPECT_EQ(stage_route::Simulate(wall, Spot{8, 13}, climb), (Spot{9, 9}));
}

// A jump played by fingers that press the direction and the jump key apart: a run-up before the
// jump carries the player further, a direction that comes after the jump key less far. From
// the edge of a hole over a room whose floor has a hole under it, the jump lands on that floor
// beyond it, over the hole on the floor it left, or falls through both.
TEST(StageRouteTest, AJumpsDirectionPressedBeforeOrAfterItsKeyMovesWhereItLands) {
  // Rows 9 to 14: the start floor is row 10 with a hole at columns 7 and 8, the lower floor is row
  // 14 with a hole at the same columns, so (12, 9) is on the upper floor beyond the hole and (12,
  // 13) on the lower.
  const std::vector<uint8_t> record = Record(Room({"#.S................#", "#######..###########", kAir, kAir, kAir,
                                                   "#######..###########"}));
  const StageMap map(record.data());
  // `hold` is the jump's frames, `lead` how many frames the direction comes before the jump key
  // (positive) or after it (negative), and `to` the expected landing spot.
  const struct {
    int hold, lead;
    Spot to;
  } cases[] = {
      {1, 0, {12, 13}},  // a hop that drops through the hole it meets
      {1, 2, {12, 9}},   // with a run-up it clears it
      {1, -4, {12, 13}},
      {4, 0, {12, 9}},   // a higher jump clears it
      {4, -3, {12, 9}},
      {4, -4, {12, 13}},  // unless its steps start too late
  };
  // Hold 1 clears the hole only with a run-up (lead 2); hold 4 clears it with no lead or a lead of
  // −3, but at −4 it falls to the lower floor.
  for (const auto& c : cases) {
    Move jump;
    jump.kind = MoveKind::kJump;
    jump.direction = 1;
    jump.jumpFrames = c.hold;
    // The same column × 40 + 20 form the planner gives a walk's targetX (6 × 40 + 20 for the
    // ladder at column 6 in the door plan test).
    jump.targetX = 12 * 40 + 20;
    jump.directionLead = c.lead;
    EXPECT_EQ(stage_route::Simulate(map, Spot{6, 9}, jump), std::optional<Spot>(c.to)) << "hold " << c.hold << ", lead " << c.lead;
  }
}

// Character is the map's second constructor argument; only character 1 is expected to be left
// without a plan.
TEST(StageRouteTest, TheSecondCharacterNeverTakesItem187SoItsShutterStaysShut) {
  // Numbered shutter 72 waits for item 187, laid before it.
  std::vector<uint8_t> record = Record(Room({kCeiling, "#.......M..........#", "#.Sm............G..#", kFloor}));
  // Overwrites the drawn M and m tiles with codes 72 and 187, using the same row-major tile
  // indexing.
  record[12 * stage_route::kColumns + 8] = 72;
  record[13 * stage_route::kColumns + 3] = 187;
  for (int character : {0, 1, 2}) {
    const StageMap map(record.data(), character);
    EXPECT_EQ(stage_route::PlanFromStart(map, Target::Goal()).empty(), character == 1) << "character " << character;
  }
}

// Each case is also checked to have a full plan, so a false here means holding one direction fails
// where the planner still succeeds.
TEST(StageRouteTest, StraightWalkFindsOnlyWhatHoldingOneDirectionReaches) {
  struct Case {
    const char* name;
    std::vector<std::string> lowest;
    bool straight;
  };
  const std::vector<Case> cases = {
      {"goal on the start floor", {kAir, kRun, kFloor}, true},
      {"goal to the left of the start", {kAir, "#.G.............S..#", kFloor}, true},
      {"goal below a drop", {kAir, "#.S................#", "#######.........G..#", kFloor}, true},
      {"goal behind a crate", {kAir, "#.S......#......G..#", kFloor}, false},
      {"goal up a ladder", {"#...............G..#", "####H###############", "#...H..............#", "#...H..............#",
                            "#...H..............#", "#...H..............#", "#.S.H..............#", kFloor}, false},
      {"shutter opened by a key on the way", {kCeiling, "#.......K..........#", "#.Sk............G..#", kFloor}, true},
      // Walking never breaks a target; only a round does.
      {"waiting goal with its target on the way", {kAir, "#.......T..........#", "#.S.............W..#", kFloor}, false},
  };
  // The straight-walk answer is compared first; the second check keeps a false from being passed
  // off by a stage that simply has no way through.
  for (const Case& c : cases) {
    const std::vector<uint8_t> record = Record(Room(c.lowest));
    const StageMap map(record.data());
    EXPECT_EQ(stage_route::ReachableInStraightWalk(map, Target::Goal()), c.straight) << c.name;
    EXPECT_FALSE(stage_route::PlanFromStart(map, Target::Goal()).empty()) << c.name << ": the goal is reachable";
  }
  // Doors count when the walk passes in front of them.
  const std::vector<uint8_t> doors = Record(Room({kAir, "#.S......3.#....4..#", kFloor}));
  const StageMap map(doors.data());
  EXPECT_TRUE(stage_route::ReachableInStraightWalk(map, Target::Door(3)));
  EXPECT_FALSE(stage_route::ReachableInStraightWalk(map, Target::Door(4)));
}

// The start is at (2, 13) on the lower floor, a ladder at column 6 runs from row 4 to row 13 up
// through the upper floor (row 4), door 1 is at (15, 2) upstairs and door 2 at (14, 12)
// downstairs.
const std::vector<std::string> kTwoFloors = {
    "####################", "#..................#", "#..L...........1...#", "#..................#",
    "######H#############", "#.....H............#", "#.....H............#", "#.....H............#",
    "#.....H............#", "#.....H............#", "#.....H............#", "#.....H............#",
    "#.....H.......2....#", "#.S...H............#", "####################"};

// This replay passes no route state, since none of these moves depends on an earlier one.
TEST(StageRouteTest, PlanToADoorWalksClimbsAndEntersAndEveryMoveReplays) {
  const std::vector<uint8_t> record = Record(kTwoFloors);
  const StageMap map(record.data());
  const std::optional<Spot> start = stage_route::StartSpot(map);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(*start, (Spot{2, 13}));

  MoveGraph graph(map);
  const std::vector<Move> plan = Routes(graph, *start).PlanTo(Target::Door(1));
  std::vector<MoveKind> kinds;
  for (const Move& m : plan) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<MoveKind>{MoveKind::kWalk, MoveKind::kClimbUp, MoveKind::kWalk, MoveKind::kEnterDoor}));
  // The first walk ends at the ladder's column, the climb at (6, 3) standing on the upper floor,
  // and entering door 1 leaves the player at (15, 3), the row under the door tile.
  EXPECT_EQ(plan[0].targetX, 6 * 40 + 20);
  EXPECT_EQ(plan[1].to, (Spot{6, 3}));
  EXPECT_EQ(plan.back().door, 1);
  EXPECT_EQ(plan.back().to, (Spot{15, 3}));

  Spot at = *start;
  for (const Move& m : plan) {
    const std::optional<Spot> to = stage_route::Simulate(map, at, m);
    ASSERT_TRUE(to.has_value()) << stage_route::Describe(m);
    EXPECT_EQ(*to, m.to) << stage_route::Describe(m);
    at = *to;
  }
}

// Door 1 is given a second tile at (16, 12), on the lower floor beside door 2.
TEST(StageRouteTest, EntryDoorPlacesThePlayerStandingUnderItAndDoorCodesAreListedOnce) {
  std::vector<std::string> rows = kTwoFloors;
  rows[12][16] = '1';  // a second tile of door 1: the loader's last match wins
  const std::vector<uint8_t> record = Record(rows);
  const StageMap map(record.data());
  // Door 1 has two tiles but appears once.
  EXPECT_EQ(stage_route::DoorCodes(map), (std::vector<int>{1, 2}));
  EXPECT_EQ(stage_route::EntrySpot(map, 2), (Spot{14, 13}));
  // The tile at row 12 comes after the one at row 2 in reading order, so door 1's entry is under
  // the later tile, at (16, 13).
  EXPECT_EQ(stage_route::EntrySpot(map, 1), (Spot{16, 13}));
  // A code with no door tile on the map gives no entry spot.
  EXPECT_FALSE(stage_route::EntrySpot(map, 3).has_value());

  // Coming in by door 2, the player stands at it; the first tile of door 1 is upstairs.
  MoveGraph graph(map);
  // One Routes object built from door 2's entry answers both plans below.
  const Routes routes(graph, Spot{14, 13});
  const std::vector<Move> back = routes.PlanTo(Target::Door(2));
  // Standing under door 2, its plan is just the one move entering it.
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].kind, MoveKind::kEnterDoor);
  const std::vector<Move> onward = routes.PlanTo(Target::Door(1));
  ASSERT_FALSE(onward.empty());
  // Door 1's tile at (16, 12) is one column away on this floor, so the plan ends there instead of
  // going up the ladder to (15, 2).
  EXPECT_EQ(onward.back().to.row, 13) << "the nearer tile of door 1 is on this floor";
}

// Uses the ladder at column 6 of kTwoFloors, whose top stand is (6, 3) and bottom (6, 13).
TEST(StageRouteTest, ClimbingDownAndUpTheSameLadderReturnsToTheTop) {
  const std::vector<uint8_t> record = Record(kTwoFloors);
  const StageMap map(record.data());
  Move down;
  down.kind = MoveKind::kClimbDown;
  EXPECT_EQ(stage_route::Simulate(map, Spot{6, 3}, down), (Spot{6, 13}));
  Move up;
  up.kind = MoveKind::kClimbUp;
  EXPECT_EQ(stage_route::Simulate(map, Spot{6, 13}, up), (Spot{6, 3}));
  // Away from the ladder neither works.
  EXPECT_FALSE(stage_route::Simulate(map, Spot{8, 13}, up).has_value());
  EXPECT_FALSE(stage_route::Simulate(map, Spot{8, 3}, down).has_value());
}

// A wall two cells high (rows 12 and 13) stands at column 6 on the floor of row 14.
TEST(StageRouteTest, WalkIntoAWallIsRefusedAndAFloatingSpotIsNoStart) {
  const std::vector<uint8_t> record = Record({"####################", "#..................#", "#..................#",
                                              "#..................#", "#..................#", "#..................#",
                                              "#..................#", "#..................#", "#..................#",
                                              "#..................#", "#..................#", "#..................#",
                                              "#.....#............#", "#.S...#............#", "####################"});
  const StageMap map(record.data());
  Move walk;
  walk.kind = MoveKind::kWalk;
  walk.direction = 1;
  walk.targetX = 6 * 40 + 20;
  // A walk whose target is inside the wall's column gives no spot, while a walk that stops one
  // column short succeeds.
  EXPECT_FALSE(stage_route::Simulate(map, Spot{5, 13}, walk).has_value());
  walk.targetX = 5 * 40 + 20;
  EXPECT_EQ(stage_route::Simulate(map, Spot{4, 13}, walk), (Spot{5, 13}));
  // A spot in mid air is not somewhere the player rests.
  EXPECT_FALSE(stage_route::Simulate(map, Spot{4, 10}, walk).has_value());
}

// A three-row record with a goal but no start tile: StartSpot finds none, and the planner returns
// an empty plan instead of failing.
TEST(StageRouteTest, StageWithoutStartTileHasNoPlan) {
  const std::vector<uint8_t> record = Record({"####", "#.G#", "####"});
  const StageMap map(record.data());
  EXPECT_FALSE(stage_route::StartSpot(map).has_value());
  EXPECT_TRUE(stage_route::PlanFromStart(map, Target::Goal()).empty());
}

}  // namespace
