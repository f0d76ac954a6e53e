// Ways into a stage are safe to stand at: no beam, blinking or not, and no awake soldier's
// view reaches a player who has just come in, and nothing else gets to it in three seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"

namespace {

// A one-screen corridor along row 9 (floor row 10) with the start at column 2, and enemy
// record 0 at (column, row).
std::string Corridor(int enemyColumn, int enemyRow, const std::vector<int>& enemy) {
  std::string r(stage_record::kBytes, '\0');
  r[stage_record::kScreensX] = 1;
  r[stage_record::kScreensY] = 1;
  for (int c = 0; c < 20; ++c) r[10 * stage_record::kColumns + c] = static_cast<char>(tile::kBlock);
  r[9 * stage_record::kColumns + 2] = static_cast<char>(tile::kStartFirst);
  r[enemyRow * stage_record::kColumns + enemyColumn] = static_cast<char>(tile::kEnemyFirst);
  for (size_t i = 0; i < enemy.size(); ++i) r[stage_record::kEnemyRecords + i] = static_cast<char>(enemy[i]);
  return r;
}

TEST(StageArrivalTest, ThreatsToAPlayerStandingAtTheStart) {
  struct Case {
    const char* name;
    int column, row;
    std::vector<int> enemy;  // kind, byte 1, equipment, facing, param 1, param 2, initial
    bool wall;               // a wall two cells high at column 5 between them
    bool threat;
  };
  const std::vector<Case> cases = {
      {"a laser along the floor, always on", 10, 9, {14, 0, 0, 1, 180, 0}, false, true},
      {"the same laser blinking", 10, 9, {14, 0, 0, 1, 180, 120}, false, true},
      {"the blinking laser behind a wall", 10, 9, {14, 0, 0, 1, 180, 120}, true, false},
      {"the laser pointing away", 10, 9, {14, 0, 0, 0, 0, 120}, false, false},
      {"a soldier facing the start", 8, 9, {1, 0, 0, 1, 0, 0, 0}, false, true},
      {"a soldier standing with his back to it", 8, 9, {1, 0, 0, 0, 0, 0, 0}, false, false},
      {"a soldier looking round", 8, 9, {1, 0, 0, 0, 0, 0, 1}, false, true},
      {"a soldier asleep", 8, 9, {1, 0, 0, 1, 0, 0, 4}, false, false},
      {"a soldier who walks up from beyond his sight", 17, 9, {2, 0, 0, 1, 0, 0, 2}, false, true},
      {"a soldier facing it behind a wall", 8, 9, {1, 0, 0, 1, 0, 0, 0}, true, false},
      {"a camera looking down on it", 2, 1, {3, 0, 0, 0, 90, 100}, false, true},
      {"the camera a cell aside", 4, 1, {3, 0, 0, 0, 90, 100}, false, false},
      {"a slime on its floor", 12, 9, {17}, false, true},
      {"a slime behind a wall is met all the same", 12, 9, {17}, true, true},
  };
  for (const Case& c : cases) {
    std::string record = Corridor(c.column, c.row, c.enemy);
    if (c.wall) {
      for (int r = 7; r <= 9; ++r) record[r * stage_record::kColumns + 5] = static_cast<char>(tile::kBlock);
    }
    EXPECT_EQ(!stage_route::ArrivalThreats(record, 2, 9).empty(), c.threat) << c.name;
  }
}

// Along a road the corridor's floor, columns 2 to 17: what leaves a careful player no way
// past, and the cycle a machine needs for a gap long enough to cross what it covers (0: none
// is long enough; -1: not a machine's cycle). Some corridors hold a target standing on the
// floor and a goal at the far end, open or waiting for the target.
TEST(StageArrivalTest, ThreatsAlongARoad) {
  struct Case {
    const char* name;
    int column, row;
    std::vector<int> enemy;  // kind, byte 1, equipment, facing, param 1, param 2, initial, later
    bool threat;
    int cycle;
    int targetColumn = 0;  // 0: no target
    int goal = 0;          // the goal's tile at the road's end; 0: none
  };
  const std::vector<Case> cases = {
      {"a soldier looking round on the road", 10, 9, {1, 0, 0, 1, 0, 0, 1}, true, -1},
      {"the soldier asleep", 10, 9, {1, 0, 0, 1, 0, 0, 4}, false, -1},
      {"a soldier smoking with his back to the road's end", 17, 9, {1, 0, 0, 0, 0, 0, 5}, false, -1},
      {"a camera over two cells, off long enough", 10, 1, {3, 0, 0, 0, 90, 100}, false, -1},
      {"a laser along the whole floor", 18, 9, {14, 0, 0, 1, 180, 120}, true, 0},
      {"an unblinking camera over a cell of it", 10, 1, {3, 0, 0, 0, 90, 0}, true, 60},
      {"a discharge tube beside the road resting 60 frames", 10, 8, {15, 0, 0, 0, 1, 60}, true, -1},
      {"the tube resting long enough", 10, 8, {15, 0, 0, 0, 1, 110}, false, -1},
      {"a turret on the road's floor", 15, 9, {11, 0, 0, 1, 120}, true, -1},
      {"a slime on the road", 12, 9, {17}, true, -1},
      {"a drone flying over the road", 10, 6, {9, 0, 0, 0, 80}, true, -1},
      {"a drone flying under the road's floor", 10, 13, {9, 0, 0, 0, 80}, false, -1},
      {"a sleeper who hears every shot at the target the goal waits for", 12, 9, {1, 0, 0, 1, 0, 0, 4}, true, -1, 10,
       tile::kWaitingGoal},
      {"the sleeper where the goal is open", 12, 9, {1, 0, 0, 1, 0, 0, 4}, false, -1, 10, tile::kGoal},
      {"a sleeper out of earshot of a shot from the spot furthest from him", 17, 9, {1, 0, 0, 1, 0, 0, 4}, false, -1, 2,
       tile::kWaitingGoal},
      // A soldier awake who hears the shot turns to it and later walks his floor.
      {"a smoker, back to the road, stirred by every shot at the target", 17, 9, {1, 0, 0, 0, 0, 0, 5, 2}, true, -1, 14,
       tile::kWaitingGoal},
      {"the smoker where the goal is open", 17, 9, {1, 0, 0, 0, 0, 0, 5, 2}, false, -1, 14, tile::kGoal},
      {"a soldier at his music, who hears no shot", 17, 9, {1, 0, 0, 0, 0, 0, 6, 2}, false, -1, 14, tile::kWaitingGoal},
  };
  std::vector<stage_route::Spot> road;
  for (int c = 2; c <= 17; ++c) road.push_back({c, 9});
  for (const Case& c : cases) {
    std::string record = Corridor(c.column, c.row, c.enemy);
    if (c.targetColumn != 0) record[8 * stage_record::kColumns + c.targetColumn] = static_cast<char>(tile::kTarget);
    if (c.goal != 0) record[9 * stage_record::kColumns + 18] = static_cast<char>(c.goal);
    const std::vector<stage_route::Threat> threats = stage_route::RoadThreats(record, road);
    EXPECT_EQ(!threats.empty(), c.threat) << c.name;
    if (!threats.empty() && c.cycle >= 0) {
      EXPECT_EQ(threats.front().cycle, c.cycle) << c.name;
    }
  }
}

// The table over every way into every built-in stage: the start, each landing, each door.
TEST(StageArrivalTest, EveryWayIntoEveryStageIsSafeToStandAt) {
  int ways = 0;
  std::ostringstream failures;
  int failing = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    const std::vector<dataset::Arrival> arrivals = dataset::ArrivalsOf(stage);
    EXPECT_FALSE(arrivals.empty()) << stage.path;
    for (const dataset::Arrival& a : arrivals) {
      ++ways;
      const std::vector<stage_route::Threat> threats = stage_route::ArrivalThreats(record, a.column, a.row);
      if (threats.empty()) continue;
      ++failing;
      failures << stage.path << (a.door != 0 ? " door " + std::to_string(a.door) : a.landing >= 0 ? " landing" : " start")
               << " (" << a.column << ", " << a.row << "): " << threats.front().why << " from (" << threats.front().column
               << ", " << threats.front().row << ")\n";
    }
  }
  RecordProperty("ways_in", ways);
  EXPECT_EQ(failing, 0) << failing << " of " << ways << " ways in:\n" << failures.str();
  // Starts and doors of the 176 stages, and the two landings.
  EXPECT_GT(ways, 400);
}

// A laser pointer shows only through the goggles: wherever one stands, it blinks, so that a
// player without them meets an alarm that comes and goes and can learn its rhythm.
TEST(StageArrivalTest, EveryLaserPointerBlinks) {
  int lasers = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    for (int i = 0; i < stage_record::kColumns * stage_record::kRows; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      if (code < tile::kEnemyFirst || code > tile::kEnemyLast) continue;
      const size_t e = static_cast<size_t>(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes);
      if (record[e + enemy_record::kKind] != 14) continue;
      ++lasers;
      EXPECT_NE(record[e + enemy_record::kParam2], 0) << stage.path << " laser at " << i % stage_record::kColumns << ", "
                                                      << i / stage_record::kColumns;
    }
  }
  EXPECT_GT(lasers, 0);
}

// The stories' first area teaches: no soldier awake at his post sees either end of a ladder
// (its foot, or the floor above its top where a player steps on), and darts lie beside every
// way in, before the first guard.
TEST(StageArrivalTest, TheStoriesFirstAreaTeaches) {
  int stages = 0, ladderEnds = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const bool story = stage.family == dataset::StageFamily::kFirstStory || stage.family == dataset::StageFamily::kSecondStory;
    if (!story || stage.area != 0) continue;
    ++stages;
    const std::string record = dataset::StageRecord(stage);
    const auto code = [&](int c, int r) {
      return c < 0 || r < 0 || c >= stage_record::kColumns || r >= stage_record::kRows
                 ? 0
                 : static_cast<uint8_t>(record[static_cast<size_t>(r * stage_record::kColumns + c)]);
    };
    for (int r = 1; r + 1 < stage_record::kRows; ++r) {
      for (int c = 1; c + 1 < stage_record::kColumns; ++c) {
        if (code(c, r) != tile::kLadder) continue;
        std::vector<std::pair<int, int>> ends;
        if (code(c, r + 1) != tile::kLadder) ends.push_back({c, r});
        if (code(c, r - 1) == 0) ends.push_back({c, r - 1});
        for (const auto& [column, row] : ends) {
          ++ladderEnds;
          for (const stage_route::Threat& t : stage_route::ArrivalThreats(record, column, row)) {
            EXPECT_TRUE(t.kind != 1 && t.kind != 2)
                << stage.path << " ladder end (" << column << ", " << row << "): " << t.why << " from (" << t.column << ", "
                << t.row << ")";
          }
        }
      }
    }
    for (const dataset::Arrival& a : dataset::ArrivalsOf(stage)) {
      EXPECT_TRUE(code(a.column - 1, a.row) == tile::kDarts || code(a.column + 1, a.row) == tile::kDarts)
          << stage.path << (a.door != 0 ? " door " + std::to_string(a.door) : " start or landing") << " (" << a.column
          << ", " << a.row << ") has no darts beside it";
    }
  }
  EXPECT_GT(stages, 0);
  EXPECT_GT(ladderEnds, 0);
}

}  // namespace
