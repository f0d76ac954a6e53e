// What the HUD hides of a stage's first screen, with the camera where play puts it at the start.
#include <gtest/gtest.h>

#include <vector>

#include "game/data/stage_format.h"
#include "tests/support/stage_fixture.h"
#include "tools/dataset/stage_maps.h"

namespace {

using testing_support::StageRecordBuilder;

struct StartCase {
  const char* name;
  int screensX, screensY;
  std::vector<std::pair<int, int>> starts;  // start tiles (column, row), in the grid's order
  int thingColumn, thingRow;                // a ladder cell
  bool hidden;
};

TEST(StageHudViewTest, ThingsUnderThePanelsOnTheFirstScreen) {
  // Cell (18, 13) of the screen lies under the weapon panel.
  const StartCase cases[] = {
      {"one screen", 1, 1, {{5, 5}}, 18, 13, true},
      {"a wide stage started near its end: the camera at the stage's right end", 2, 1, {{30, 5}}, 38, 13, true},
      {"the same stage's first screen is not the one shown", 2, 1, {{30, 5}}, 18, 13, false},
      {"a tall stage started low: the camera 540 pixels down", 1, 2, {{5, 21}}, 18, 27, true},
      {"the tall stage's top screen is not the one shown", 1, 2, {{5, 21}}, 18, 13, false},
      {"two start tiles: the loader keeps the last", 2, 1, {{5, 5}, {30, 5}}, 38, 13, true},
      {"a record claiming four screens: no camera, as in play", 4, 1, {{30, 5}}, 18, 13, true},
  };
  for (const StartCase& c : cases) {
    StageRecordBuilder b;
    b.Size(c.screensX, c.screensY).Tile(c.thingColumn, c.thingRow, tile::kLadder);
    for (const auto& [column, row] : c.starts) b.Tile(column, row, tile::kStartFirst);
    const std::vector<dataset::Unreached> hidden = dataset::UnderTheHudAtStart(b.bytes());
    EXPECT_EQ(hidden.size(), c.hidden ? 1u : 0u) << c.name;
    if (c.hidden && hidden.size() == 1) {
      EXPECT_EQ(hidden[0].column, c.thingColumn) << c.name;
      EXPECT_EQ(hidden[0].row, c.thingRow) << c.name;
    }
  }
}

}  // namespace
