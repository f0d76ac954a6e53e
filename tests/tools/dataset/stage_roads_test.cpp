// The mechanisms a road cannot be finished without: on small drawn stages, a mechanism taken
// away breaks the only road through it but not a road with a way round it; over the built-in
// stages, every story area has roads that need each mechanism. And the pits as wide as the
// player that a road crosses, on drawn stages.
#include "tools/dataset/stage_roads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"
#include "tests/tools/dataset/drawn_stage.h"
#include "tools/dataset/stage_maps.h"

namespace {

using drawn_stage::kAir;
using drawn_stage::kCeiling;
using drawn_stage::kFloor;
using drawn_stage::kRun;
using stage_route::Mechanism;
using stage_route::MechanismBit;

struct WatchingCamera {
  int column = 0, row = 0;
  int cycle = -1;  // its beam's on-off cycle (0: never off); -1: no camera
};

struct NeedCase {
  const char* name;
  std::vector<std::string> lowest;  // the room's lowest rows (drawn_stage::Room)
  uint32_t needed;                  // MechanismBit of those the road from the start to the goal needs
  WatchingCamera camera = {};
};

void PrintTo(const NeedCase& c, std::ostream* os) { *os << c.name; }

class MechanismsNeededTest : public ::testing::TestWithParam<NeedCase> {};

TEST_P(MechanismsNeededTest, ARoadNeedsAMechanismOnlyWhereNoOtherWayLeadsOn) {
  const NeedCase& c = GetParam();
  const std::vector<uint8_t> bytes = drawn_stage::Record(drawn_stage::Room(c.lowest));
  std::string record(bytes.begin(), bytes.end());
  if (c.camera.cycle >= 0) {
    // A fixed camera (enemy record 0) looking straight down.
    record[static_cast<size_t>(c.camera.row * stage_record::kColumns + c.camera.column)] = static_cast<char>(tile::kEnemyFirst);
    record[stage_record::kEnemyRecords + enemy_record::kKind] = 3;
    record[stage_record::kEnemyRecords + enemy_record::kParam1] = 90;
    record[stage_record::kEnemyRecords + enemy_record::kParam2] = static_cast<char>(c.camera.cycle);
  }
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  const std::optional<stage_route::Spot> start = stage_route::StartSpot(map);
  ASSERT_TRUE(start.has_value());
  stage_route::Abilities every;
  every.sink = every.terminal = true;
  const std::vector<stage_route::Road> roads = {{{*start, 0}, stage_route::Target::Goal()}};
  stage_route::RoadFinder finder(record, 0, every);
  ASSERT_TRUE(finder.Finishable(roads.front())) << "the road cannot be finished at all";
  EXPECT_EQ(finder.MechanismsNeeded(roads).front(), c.needed);
}

// A free-standing shutter two cells high, which a jump clears.
const std::vector<std::string> kShutterToJump = {kAir, "#.......K..........#", "#.Sk............G..#", kFloor};
// A floor six cells above the start, out of a jump's reach, and a strong jump pad.
const std::vector<std::string> kPadToTheGoalsFloor = {"#...........G......#", "#.........##########", kAir, kAir, kAir, kAir,
                                            "#.S................#", "#####I.#############"};
// The start on a floor over the goal's, joined by one cell of a floor that gives way.
std::vector<std::string> OneWayDown(const std::string& floor) {
  return {"#.S................#", floor, kAir, "#..............G...#", kFloor};
}

INSTANTIATE_TEST_SUITE_P(
    DrawnStages, MechanismsNeededTest,
    ::testing::Values(
        NeedCase{"a shutter across the only way", {kCeiling, "#.......K..........#", "#.Sk............G..#", kFloor},
                 MechanismBit(Mechanism::kShutter)},
        NeedCase{"a shutter the road can jump", kShutterToJump, 0},
        NeedCase{"a numbered shutter across the only way", {kCeiling, "#.......M..........#", "#.Sm............G..#", kFloor},
                 MechanismBit(Mechanism::kNumberedShutter)},
        NeedCase{"a jump pad up to the only floor with the goal", kPadToTheGoalsFloor, MechanismBit(Mechanism::kJumpPad)},
        NeedCase{"a jump pad on a floor the road walks on", {kAir, kRun, "#########J.#########"}, 0},
        NeedCase{"a crumbling block the only way down", OneWayDown("#######C############"),
                 MechanismBit(Mechanism::kGivingFloor)},
        NeedCase{"a pitfall the only way down", OneWayDown("#######P.###########"), MechanismBit(Mechanism::kGivingFloor)},
        NeedCase{"a crumbling bridge the road walks across", {kAir, kRun, "####CCCCCC##########"}, 0},
        NeedCase{"a wall climbed from a hanging grab",
                 {"#........#.........#", "#........#.........#", "#........#.........#", "#.S......#......G..#", kFloor},
                 MechanismBit(Mechanism::kLedgeHang)},
        NeedCase{"a pipe over a pit of spikes too wide to jump",
                 {"#..{------}........#", kAir, kAir, kRun, "####^^^^^^##########"}, MechanismBit(Mechanism::kPipe)},
        NeedCase{"an unblinking camera over the only way, a terminal before it",
                 {kCeiling, kAir, kAir, "#.S...Y.........G..#", kFloor}, MechanismBit(Mechanism::kTerminal), WatchingCamera{9, 11, 0}},
        NeedCase{"the camera blinking", {kCeiling, kAir, kAir, "#.S...Y.........G..#", kFloor}, 0, WatchingCamera{9, 11, 100}}),
    [](const ::testing::TestParamInfo<NeedCase>& info) { return drawn_stage::TestName(info.param.name); });

// A pit a cell wide between a step and a higher block, on the floor of row 13; the road runs
// along row `roadRow` from the left wall to column `roadEnd`.
struct PitCase {
  const char* name;
  const char* upper;  // rows 12 and 13, over the floor (drawn_stage::Room)
  const char* lower;
  int roadRow, roadEnd;
  std::vector<stage_route::Spot> pits;
};

TEST(NarrowPitsTest, ARoadCrossesAPitBetweenAStepAndAHigherBlock) {
  const PitCase cases[] = {
      {"the step right of the pit", "#.......#..........#", "#.......#.#........#", 13, 18, {{9, 13}}},
      {"the step left of the pit", "#.........#........#", "#.......#.#........#", 13, 18, {{9, 13}}},
      {"the road over the step's top", "#.......#..........#", "#.......#.#........#", 12, 18, {{9, 13}}},
      {"the road two rows over the pit", "#.......#..........#", "#.......#.#........#", 11, 18, {{9, 13}}},
      {"the road ending before the pit", "#.......#..........#", "#.......#.#........#", 13, 8, {}},
      {"the road three rows over the pit", "#.......#..........#", "#.......#.#........#", 10, 18, {}},
      {"two cells between the step and the block", "#.......#..........#", "#.......#..#.......#", 13, 18, {}},
      {"two steps a cell apart", "#..................#", "#.......#.#........#", 13, 18, {}},
      {"two higher blocks a cell apart", "#.......#.#........#", "#.......#.#........#", 13, 18, {}},
      {"a step beside a pit with a ceiling over it", "#........#.........#", "#.......#.#........#", 13, 18, {}},
  };
  for (const PitCase& c : cases) {
    const std::vector<uint8_t> bytes = drawn_stage::Record(drawn_stage::Room({c.upper, c.lower, kFloor}));
    std::vector<stage_route::Spot> road;
    for (int column = 1; column <= c.roadEnd; ++column) road.push_back({column, c.roadRow});
    EXPECT_EQ(dataset::NarrowPitsOn(std::string(bytes.begin(), bytes.end()), road), c.pits) << c.name;
  }
}

// The table over the built-in stages: for each mechanism and story area, the roads (from a
// way in to a way out) that cannot be finished without it, over the area's stages of the first
// and second story and the third story's missions there. Every area has some for each, and
// every stage laid out for its roads to need a mechanism has one that does.
TEST(StageMechanismsTest, EveryStoryAreaHasRoadsThatNeedEachMechanism) {
  constexpr int kAreas = 8;
  int table[stage_route::kMechanismCount][kAreas] = {};
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.family == dataset::StageFamily::kVr) continue;
    uint32_t needed = 0;
    for (const dataset::RoadNeeds& r : dataset::MechanismsOnRoads(s)) {
      needed |= r.mechanisms;
      for (int m = 0; m < stage_route::kMechanismCount; ++m) table[m][s.area] += (r.mechanisms >> m) & 1;
    }
    const uint32_t laidOut = dataset::NeedsOf(s).mechanisms;
    EXPECT_EQ(needed & laidOut, laidOut) << s.path << ": no road needs some of the mechanisms it was laid out for";
  }
  std::ostringstream text;
  text << "roads needing each mechanism, areas 1 to 8:\n";
  for (int m = 0; m < stage_route::kMechanismCount; ++m) {
    char row[128];
    std::snprintf(row, sizeof row, "%-26s", stage_route::MechanismName(static_cast<Mechanism>(m)));
    text << row;
    for (int a = 0; a < kAreas; ++a) {
      std::snprintf(row, sizeof row, "%4d", table[m][a]);
      text << row;
    }
    text << '\n';
  }
  std::printf("%s", text.str().c_str());
  for (int m = 0; m < stage_route::kMechanismCount; ++m) {
    for (int a = 0; a < kAreas; ++a) {
      EXPECT_GT(table[m][a], 0) << stage_route::MechanismName(static_cast<Mechanism>(m)) << " in area " << a + 1 << "\n"
                                << text.str();
    }
  }
}

}  // namespace
