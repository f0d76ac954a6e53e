// One press of up in front of a door means only the door: no terminal, hiding place or
// ladder shares a place of the player's with a door. First on drawn cells, then as a table
// over every built-in stage.
#include "tools/dataset/stage_maps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/stage_format.h"
#include "tests/tools/dataset/map_record.h"

namespace {

struct DoorwayCase {
  const char* name;
  int code, column, row;  // the thing beside door 2 at column 6, row 8
  bool withinReach;
};

TEST(StageDoorwaysTest, AThingTheUpKeyStartsIsWithinADoorsReachWhereTheirTestsMeet) {
  const DoorwayCase cases[] = {
      // A terminal one column left and a row down: the player at x 231-249 is in front of both.
      {"terminal below and beside", tile::kTerminal, 5, 9, true},
      {"terminal two columns off", tile::kTerminal, 4, 9, false},
      {"terminal two rows down", tile::kTerminal, 6, 10, false},
      {"hiding place beside", tile::kHidingPlace, 7, 8, true},
      {"hiding place two columns off", tile::kHidingPlace, 8, 8, false},
      // A ladder's test takes only its own column, from a row over it to two under it.
      {"ladder under the door", tile::kLadder, 6, 9, true},
      {"ladder two rows over", tile::kLadder, 6, 6, true},
      {"ladder three rows over", tile::kLadder, 6, 5, false},
      {"ladder beside", tile::kLadder, 7, 8, false},
  };
  for (const DoorwayCase& c : cases) {
    std::string record(stage_record::kBytes, '\0');
    record[8 * stage_record::kColumns + 6] = 2;
    record[static_cast<size_t>(c.row * stage_record::kColumns + c.column)] = static_cast<char>(c.code);
    EXPECT_EQ(dataset::DoorWithinUpReach(record, c.code, c.column, c.row), c.withinReach ? 2 : 0) << c.name;
    EXPECT_EQ(dataset::UpFeaturesAtDoors(record).size(), c.withinReach ? 1u : 0u) << c.name;
  }
}

// The table: per stage, the doors and the things the up key starts, and those within a door's
// reach; none.
TEST(StageDoorwaysTest, NoStagePutsAThingTheUpKeyStartsWithinADoorsReach) {
  std::ostringstream table;
  table << "stage: doors, things up starts / within a door's reach (code at column,row: door)\n";
  int doors = 0, features = 0, near = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    int d = 0, f = 0;
    for (int i = 0; i < stage_record::kColumns * stage_record::kRows; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      d += code >= 1 && code <= tile::kLastDoor ? 1 : 0;
      f += dataset::StartedByUp(code) ? 1 : 0;
    }
    doors += d, features += f;
    const std::vector<dataset::UpFeatureAtDoor> found = dataset::UpFeaturesAtDoors(record);
    if (found.empty()) continue;
    table << stage.path << ": " << d << ", " << f << " /";
    for (const dataset::UpFeatureAtDoor& u : found) table << " " << u.code << " at " << u.column << "," << u.row << ": " << u.door;
    table << "\n";
    near += static_cast<int>(found.size());
  }
  table << "all stages: " << doors << " doors, " << features << " things up starts\n";
  EXPECT_EQ(near, 0) << table.str();
  // The stages on the story's road where a terminal stood against a door.
  for (const char* path : {"bin/1-2", "bin/1-4"}) {
    for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
      if (stage.path == path) EXPECT_TRUE(dataset::UpFeaturesAtDoors(dataset::StageRecord(stage)).empty()) << path;
    }
  }
  EXPECT_GT(doors, 150);
  EXPECT_GT(features, 1000);
}

}  // namespace
