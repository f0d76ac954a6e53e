// One press of up means one thing: no terminal, hiding place or ladder shares a place of the
// player's with a door, and no terminal or hiding place with a ladder's climb. First on drawn
// cells, then as a table over every built-in stage.
#include "tools/dataset/stage_maps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/data/stage_format.h"
#include "tests/tools/dataset/map_record.h"

namespace {

struct DoorwayCase {
  const char* name;
  int code, column, row;  // the thing beside door 2 at column 6, row 8, or the ladder
  int with;               // what it shares its place with: the door's code, a ladder, nothing
};

TEST(StageDoorwaysTest, AThingTheUpKeyStartsSharesAPlaceWhereTheirTestsMeet) {
  const DoorwayCase cases[] = {
      // A terminal one column left and a row down: the player at x 231-249 is in front of both.
      {"terminal below and beside the door", tile::kTerminal, 5, 9, 2},
      {"terminal two columns off the door", tile::kTerminal, 4, 9, 0},
      {"terminal two rows under the door", tile::kTerminal, 6, 10, 0},
      {"hiding place beside the door", tile::kHidingPlace, 7, 8, 2},
      {"hiding place two columns off the door", tile::kHidingPlace, 8, 8, 0},
      // A ladder's test takes only its own column, from a row over it to two under it.
      {"ladder under the door", tile::kLadder, 6, 9, 2},
      {"ladder two rows over the door", tile::kLadder, 6, 6, 2},
      {"ladder three rows over the door", tile::kLadder, 6, 5, 0},
      {"ladder beside the door", tile::kLadder, 7, 8, 0},
      // The ladder in column 20, rows 9 to 11: a climb passes from under its foot to over its
      // top, where a terminal would be used on the way up.
      {"terminal over the ladder's top", tile::kTerminal, 20, 8, tile::kLadder},
      {"terminal two rows over the ladder's top", tile::kTerminal, 20, 7, 0},
      {"terminal beside the ladder", tile::kTerminal, 21, 10, 0},
      {"hiding place at the ladder's foot", tile::kHidingPlace, 20, 12, tile::kLadder},
      {"hiding place two rows under the ladder", tile::kHidingPlace, 20, 14, 0},
      {"ladder over the ladder", tile::kLadder, 20, 8, 0},
  };
  for (const DoorwayCase& c : cases) {
    std::string record(stage_record::kBytes, '\0');
    record[8 * stage_record::kColumns + 6] = 2;
    for (int r = 9; r <= 11; ++r) record[static_cast<size_t>(r * stage_record::kColumns + 20)] = static_cast<char>(tile::kLadder);
    record[static_cast<size_t>(c.row * stage_record::kColumns + c.column)] = static_cast<char>(c.code);
    EXPECT_EQ(dataset::UpReachSharedWith(record, c.code, c.column, c.row), c.with) << c.name;
    const std::vector<dataset::UpFeatureClash> found = dataset::UpFeatureClashes(record);
    ASSERT_EQ(found.size(), c.with != 0 ? 1u : 0u) << c.name;
    if (c.with != 0) {
      EXPECT_EQ(found[0].with, c.with) << c.name;
    }
  }
}

// The table: per stage, the doors and the things the up key starts, and those sharing a place
// with a door or a ladder's climb; none.
TEST(StageDoorwaysTest, NoStageLetsOnePressOfUpStartTwoThings) {
  std::ostringstream table;
  table << "stage: doors, things up starts / sharing a place (code at column,row: door or ladder)\n";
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
    const std::vector<dataset::UpFeatureClash> found = dataset::UpFeatureClashes(record);
    if (found.empty()) continue;
    table << stage.path << ": " << d << ", " << f << " /";
    for (const dataset::UpFeatureClash& u : found) table << " " << u.code << " at " << u.column << "," << u.row << ": " << u.with;
    table << "\n";
    near += static_cast<int>(found.size());
  }
  table << "all stages: " << doors << " doors, " << features << " things up starts\n";
  EXPECT_EQ(near, 0) << table.str();
  // The stages on the story's road where a terminal stood against a door, and then, moved,
  // over a ladder's top.
  for (const char* path : {"bin/1-2", "bin/1-4"}) {
    for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
      if (stage.path == path) {
        EXPECT_TRUE(dataset::UpFeatureClashes(dataset::StageRecord(stage)).empty()) << path;
      }
    }
  }
  EXPECT_GT(doors, 150);
  EXPECT_GT(features, 1000);
}

}  // namespace
