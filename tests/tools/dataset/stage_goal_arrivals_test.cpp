// No goal stands a short step from where a player comes to rest as it arrives on the goal's
// floor (a way in, a ladder's foot or top, a drop's landing): a tap toward the goal from there
// would leave the player on the margin of the goal's picture. First on drawn cells, then as a
// table over every built-in stage.
#include "tools/dataset/stage_maps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"

namespace {

constexpr int kColumns = stage_record::kColumns;

void Put(std::string& record, int column, int row, int code) {
  record[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(code);
}

// A one-screen room: walls at columns 0 and 19, a lower floor under row 13 with the goal at
// columns 2-3 of row 13 (its picture over x 80-160, taking a player at x 91-149), an upper
// floor at row 10 from column 1 to 18 and the start on it at column 12.
std::string Room() {
  std::string record(stage_record::kBytes, '\0');
  for (int r = 0; r < 15; ++r) {
    Put(record, 0, r, tile::kBlock);
    Put(record, 19, r, tile::kBlock);
  }
  for (int c = 1; c < 19; ++c) {
    Put(record, c, 14, tile::kBlock);
    Put(record, c, 10, tile::kBlock);
  }
  Put(record, 2, 13, tile::kGoal);
  Put(record, 12, 9, tile::kStartFirst);
  return record;
}

void Ladder(std::string& record, int column) {
  for (int r = 10; r <= 13; ++r) Put(record, column, r, tile::kLadder);
}

TEST(StageGoalArrivalsTest, APlaceArrivedAtAStepFromTheGoalsPictureIsFound) {
  struct Case {
    const char* name;
    void (*lay)(std::string&);
    int column;  // the place arrived at beside the goal, -1 none
    dataset::GoalArrival::Way way;
  };
  const Case cases[] = {
      // The last mission's layout a new player met: down the ladder, 20 pixels right of the
      // picture.
      {"a ladder's foot two columns right of the goal", [](std::string& r) { Ladder(r, 4); }, 4, dataset::GoalArrival::kLadder},
      {"a ladder's foot three columns right of the goal", [](std::string& r) { Ladder(r, 5); }, -1, dataset::GoalArrival::kLadder},
      {"a ladder's foot left of the goal", [](std::string& r) { Ladder(r, 1); }, 1, dataset::GoalArrival::kLadder},
      // A hole in the upper floor: a player who walks into it lands below it.
      {"a drop two columns right of the goal",
       [](std::string& r) {
         Ladder(r, 8);
         Put(r, 4, 10, 0);
       },
       4, dataset::GoalArrival::kDrop},
      {"a drop three columns right of the goal",
       [](std::string& r) {
         Ladder(r, 8);
         Put(r, 5, 10, 0);
       },
       -1, dataset::GoalArrival::kDrop},
      {"the start two columns right of the goal",
       [](std::string& r) {
         Ladder(r, 8);
         Put(r, 12, 9, 0);
         Put(r, 4, 13, tile::kStartFirst);
       },
       4, dataset::GoalArrival::kWayIn},
      // Arriving where the goal takes the player ends the stage there and then.
      {"a ladder's foot on the goal", [](std::string& r) { Ladder(r, 3); }, -1, dataset::GoalArrival::kLadder},
  };
  for (const Case& c : cases) {
    std::string record = Room();
    c.lay(record);
    const std::vector<dataset::GoalArrival> found = dataset::ArrivalsBesideGoals(record, dataset::StageNeeds{}, 0);
    if (c.column < 0) {
      EXPECT_TRUE(found.empty()) << c.name << ": found at column " << found.front().column << ", " << found.front().WayName();
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0].column, c.column) << c.name;
    EXPECT_EQ(found[0].row, 13) << c.name;
    EXPECT_EQ(found[0].way, c.way) << c.name << ": " << found[0].WayName();
    EXPECT_EQ(found[0].goalColumn, 2) << c.name;
  }
}

TEST(StageGoalArrivalsTest, NoStageHasAPlaceArrivedAtAStepFromItsGoal) {
  std::ostringstream table;
  int goals = 0, beside = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    for (int i = 0; i < kColumns * stage_record::kRows; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      goals += code == tile::kGoal || code == tile::kWaitingGoal ? 1 : 0;
    }
    for (const dataset::GoalArrival& a :
         dataset::ArrivalsBesideGoals(record, dataset::NeedsOf(stage), dataset::RouteCharacterOf(stage.family))) {
      table << stage.path << ": the goal at " << a.goalColumn << "," << a.goalRow << ", " << a.WayName() << " at "
            << a.column << "," << a.row << "\n";
      ++beside;
    }
  }
  EXPECT_EQ(beside, 0) << table.str();
  EXPECT_GE(goals, 50);
}

}  // namespace
