// The roads through the stages as a table: it plans every road and looks at every enemy
// along it, so it runs with the long tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_shapes.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"

namespace {

// The road through every stage a story's road, the third story or the VR training plays: no
// enemy on it leaves a careful player no way past, and no floor that rings underfoot lies
// within a sleeping guard's hearing.
TEST(StageRoadLongTest, EveryRoadLeavesAWayPastItsEnemies) {
  int roads = 0;
  std::ostringstream failures;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const dataset::StageNeeds needs = dataset::NeedsOf(stage);
    const std::vector<stage_route::Spot> road = dataset::RoadOf(stage);
    if (!needs.onRoad && !stage.hasGoal) {
      EXPECT_TRUE(road.empty()) << stage.path;
      continue;
    }
    ++roads;
    EXPECT_GT(road.size(), 1u) << stage.path << ": no road";
    const std::string record = dataset::StageRecord(stage);
    for (const stage_route::Threat& t : stage_route::RoadThreats(record, road)) {
      failures << stage.path << ": " << t.why << " (kind " << t.kind << " at " << t.column << ", " << t.row << ")\n";
    }
    for (int i = 0; i < stage_record::kColumns * stage_record::kRows; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      if (code < tile::kEnemyFirst || code > tile::kEnemyLast) continue;
      const size_t e = static_cast<size_t>(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
      if ((record[e] != 1 && record[e] != 2) || record[e + enemy_record::kInitial] != enemy_record::kAsleep) continue;
      const int column = i % stage_record::kColumns, row = i / stage_record::kColumns;
      for (int j = 0; j < stage_record::kColumns * stage_record::kRows; ++j) {
        const int dc = j % stage_record::kColumns - column, dr = j / stage_record::kColumns - row;
        if (static_cast<uint8_t>(record[static_cast<size_t>(j)]) == 91 && dc * dc + dr * dr <= 6 * 6) {
          failures << stage.path << ": a noisy floor at " << j % stage_record::kColumns << ", " << j / stage_record::kColumns
                   << " beside the sleeper at " << column << ", " << row << "\n";
        }
      }
    }
  }
  EXPECT_EQ(failures.str(), "");
  // The two stories' roads, the third story's 24 missions and the 30 VR missions.
  EXPECT_GT(roads, 90);
}

// No story's road crosses a pit a cell wide between a step and a higher block (NarrowPitsOn),
// where a landing meant for the pit ends on the step's top: the generator widens the step over
// it.
TEST(StageRoadLongTest, NoStoryRoadCrossesAPitAPlayerWide) {
  std::ostringstream failures;
  int roads = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (stage.family == dataset::StageFamily::kVr) continue;
    const std::vector<stage_route::Spot> road = dataset::RoadOf(stage);
    if (road.empty()) continue;
    ++roads;
    for (const stage_route::Spot& p : dataset::NarrowPitsOn(dataset::StageRecord(stage), road)) {
      failures << stage.path << ": the road crosses the pit at " << p.column << ", " << p.row << "\n";
    }
  }
  EXPECT_EQ(failures.str(), "");
  // The two stories' roads and the third story's 24 missions.
  EXPECT_GT(roads, 60);
}

// No road jumps across a shaft's opening: under a corridor's ceiling that jump lands only from
// a take-off a few pixels wide. Along a road's spots, a jump is a run of cells on one row over
// floor that is not there; a fall down the shaft turns down its column instead.
TEST(StageRoadLongTest, NoRoadJumpsAcrossAShaft) {
  std::ostringstream failures;
  int shaftStages = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    if (dataset::ClassifyShape(record) != dataset::ShapeFamily::kShaft) continue;
    ++shaftStages;
    const auto code = [&](int c, int r) {
      if (c < 0 || c >= stage_record::kColumns || r < 0 || r >= stage_record::kRows) return -1;
      return static_cast<int>(static_cast<uint8_t>(record[static_cast<size_t>(r * stage_record::kColumns + c)]));
    };
    // The shaft's cut through a floor: its ladder, which passes through the floor (a ladder
    // between two floors ends at its top), and the open cells beside it.
    const auto through = [&](int c, int r) {
      return code(c, r - 1) == tile::kLadder && code(c, r) == tile::kLadder && code(c, r + 1) == tile::kLadder;
    };
    const auto opening = [&](int c, int r) {
      if (through(c, r)) return true;
      if (code(c, r) != 0) return false;
      for (int d : {-2, -1, 1, 2}) {
        if (through(c + d, r)) return true;
      }
      return false;
    };
    const std::vector<stage_route::Spot> road = dataset::RoadOf(stage);
    for (size_t i = 1; i + 1 < road.size(); ++i) {
      const stage_route::Spot& a = road[i - 1];
      const stage_route::Spot& b = road[i];
      const stage_route::Spot& n = road[i + 1];
      if (a.row == b.row && n.row == b.row && opening(b.column, b.row + 1)) {
        failures << stage.path << ": the road jumps across the shaft over " << b.column << ", " << b.row + 1 << "\n";
      }
    }
  }
  EXPECT_EQ(failures.str(), "");
  EXPECT_GT(shaftStages, 10);
}

}  // namespace
