// A player who comes into a stage stands clear of the HUD's weapon panel and life bar: first on
// drawn stages (the camera where the mission frame puts it at the start), then as a table over
// every built-in stage's ways in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"
#include "tools/dataset/stage_maps.h"

namespace {

struct WayInCase {
  const char* name;
  int screensX, screensY;
  int door;         // 0: the start tile
  int column, row;  // the cell the feet stand in, over a floor all along the next row
  bool hidden;
};

TEST(StageHudTest, AWayInIsHiddenWhereThePlayerRestsUnderThePanels) {
  const WayInCase cases[] = {
      {"start at the bottom right corner, under the weapon panel", 1, 1, 0, 18, 13, true},
      {"a column in, the panel still over the back", 1, 1, 0, 17, 13, true},
      {"two columns in", 1, 1, 0, 16, 13, false},
      {"start high on the left, against the life bar", 1, 1, 0, 1, 4, true},
      {"a column in from the life bar", 1, 1, 0, 2, 4, false},
      // Only the gadget panel is there, and only while a gadget is out.
      {"start at the bottom left corner", 1, 1, 0, 1, 13, false},
      {"a door at the foot of a stage three screens high", 1, 3, 1, 18, 43, true},
      {"the same door on its top screen", 1, 3, 1, 18, 13, false},
      // The camera starts 300 pixels left of the player on a stage two screens wide, so only the
      // stage's own right end is left at the screen's edge.
      {"start at the first screen's right corner of a wide stage", 2, 1, 0, 18, 13, false},
      {"start at a wide stage's right end", 2, 1, 0, 38, 13, true},
  };
  for (const WayInCase& c : cases) {
    std::string record(stage_record::kBytes, '\0');
    record[stage_record::kScreensX] = static_cast<char>(c.screensX);
    record[stage_record::kScreensY] = static_cast<char>(c.screensY);
    for (int col = 0; col < stage_record::kColumns; ++col) {
      record[static_cast<size_t>((c.row + 1) * stage_record::kColumns + col)] = static_cast<char>(tile::kBlock);
    }
    const int at = c.door != 0 ? (c.row - 1) * stage_record::kColumns + c.column : c.row * stage_record::kColumns + c.column;
    record[static_cast<size_t>(at)] = static_cast<char>(c.door != 0 ? c.door : tile::kStartFirst);
    const std::vector<dataset::HiddenArrival> hidden = dataset::ArrivalsUnderHud(record, dataset::StageNeeds{});
    ASSERT_EQ(hidden.size(), c.hidden ? 1u : 0u) << c.name;
    if (c.hidden) {
      EXPECT_EQ(hidden[0].arrival.door, c.door) << c.name;
    }
  }
}

// The table: every way in whose player rests under the weapon panel or the life bar; none.
TEST(StageHudTest, NoStageStartsItsPlayerUnderThePanels) {
  std::ostringstream table;
  table << "stage (screens): way in at column,row: on screen x,y\n";
  int ways = 0, hidden = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    const dataset::StageNeeds needs = dataset::NeedsOf(stage);
    ways += static_cast<int>(dataset::ArrivalsIn(record, needs).size());
    for (const dataset::HiddenArrival& h : dataset::ArrivalsUnderHud(record, needs)) {
      table << stage.path << " (" << stage.screensX << "x" << stage.screensY << "): "
            << (h.arrival.door == 0 ? std::string("start") : "door " + std::to_string(h.arrival.door)) << " at "
            << h.arrival.column << "," << h.arrival.row << ": " << h.x << "," << h.y << "\n";
      ++hidden;
    }
  }
  EXPECT_EQ(hidden, 0) << table.str();
  EXPECT_GT(ways, 400);
}

}  // namespace
