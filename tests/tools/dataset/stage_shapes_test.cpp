// The shapes of the stage maps: the families read from the cells, and how the built-in
// stages share them out over the areas and along the roads a player takes.
#include "tools/dataset/stage_shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/dataset/drawn_stage.h"
#include "tools/dataset/stage_maps.h"

namespace dataset {
// gtest finds this PrintTo through the enum's namespace, so a failed EXPECT_EQ on ShapeFamily
// prints the family's name rather than its raw bytes.
void PrintTo(ShapeFamily family, std::ostream* os) { *os << ShapeName(family); }
}  // namespace dataset

namespace {

using dataset::ShapeFamily;
using dataset::StageFamily;
using dataset::StageInfo;

// Draws the rows into a stage record and copies its bytes into a string, the form ClassifyShape
// takes.
std::string RecordOf(const std::vector<std::string>& rows) {
  const std::vector<uint8_t> bytes = drawn_stage::Record(rows);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ShapeClassifierTest, ReadsTheFamilyFromTheFloors) {
  const std::string wall = "#..................#";
  const std::string full = "####################";
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    ShapeFamily family;
  };
  // The drawings differ only in their floor rows, so each expected family rests on whether an
  // opening crosses one floor or two, how many rows lie between floors, and whether a floor steps.
  const std::vector<Case> cases = {
      {"three corridors, a ladder through each floor and a pitfall's hole",
       {full, wall, wall, wall, "####H#######P.######", wall, wall, wall, wall, "#########H##########", wall, wall, wall,
        wall, full},
       ShapeFamily::kStacked},
      {"an opening two cells wide through two floors",
       {full, wall, wall, wall, "#####H..############", wall, wall, wall, wall, "#####H..############", wall, wall, wall,
        wall, full},
       ShapeFamily::kShaft},
      {"an opening through one floor only leaves the corridors stacked",
       {full, wall, wall, wall, "#####H..############", wall, wall, wall, wall, "#########H##########", wall, wall, wall,
        wall, full},
       ShapeFamily::kStacked},
      {"a floor stepped down halfway across: split levels",
       {full, wall, wall, wall, "#########H.........#", wall, "#.........#########", wall, wall, "#########H##########",
        wall, wall, wall, wall, full},
       ShapeFamily::kIrregular},
      {"nine rows between floors, a catwalk halfway",
       {full, wall, wall, wall, "####H#######H#######", wall, wall, wall, wall, "#...H====...H====..#", wall, wall, wall,
        wall, full},
       ShapeFamily::kHall},
      {"six rows of room is taller than a corridor but no hall",
       {full, wall, wall, wall, wall, wall, wall, "#########H##########", wall, wall, wall, wall, wall, wall, full},
       ShapeFamily::kIrregular},
  };
  // The case's description is streamed after the check, so a failure names which drawing was
  // misread.
  for (const Case& c : cases) EXPECT_EQ(dataset::ClassifyShape(RecordOf(c.rows)), c.family) << c.what;
}

// Story areas 0..7 for the three stories; the VR categories stand apart.
int StoryArea(const StageInfo& s) { return s.family == StageFamily::kVr ? -1 : s.area; }

TEST(StageShapesTest, TheStagesShareTheFamiliesOverTheAreasAndAlongTheRoads) {
  // Every path in a play order is looked up here with at(), so a path not among the built-in
  // stages throws instead of comparing a default family.
  std::map<std::string, ShapeFamily> shapes;
  // StoryArea gives the VR stages -1, which byArea skips, so its size counts story areas only;
  // countsByArea keeps VR for the printed table.
  std::map<int, std::set<ShapeFamily>> byArea;
  std::map<int, std::map<ShapeFamily, int>> countsByArea;  // the VR categories as area -1
  int counts[dataset::kShapeFamilies] = {};
  for (const StageInfo& s : dataset::BuiltInStages()) {
    const ShapeFamily f = dataset::ClassifyShape(dataset::StageRecord(s));
    shapes[s.path] = f;
    ++counts[static_cast<int>(f)];
    if (StoryArea(s) >= 0) byArea[StoryArea(s)].insert(f);
    ++countsByArea[StoryArea(s)][f];
  }
  const int total = static_cast<int>(shapes.size());
  // The printed tables are for reading only; no check depends on them.
  for (int f = 0; f < dataset::kShapeFamilies; ++f) {
    std::printf("%-18s %3d of %d\n", dataset::ShapeName(static_cast<ShapeFamily>(f)), counts[f], total);
  }
  for (const auto& [area, families] : countsByArea) {
    // The VR format has no %d, so its extra argument goes unused; story area 0 prints as "area 1".
    std::printf(area < 0 ? "VR     " : "area %d ", area + 1);
    for (const auto& [family, count] : families) std::printf("  %s %d", dataset::ShapeName(family), count);
    std::printf("\n");
  }
  // Integer form of "at most 40% stacked": with 80 stages, 32 stacked gives 3200 <= 3200 and
  // passes, 33 gives 3300 and fails.
  EXPECT_LE(counts[static_cast<int>(ShapeFamily::kStacked)] * 100, total * 40);
  // ASSERT stops the test here, so the per-area check below never runs on a wrong set of areas.
  ASSERT_EQ(byArea.size(), 8u);
  for (const auto& [area, families] : byArea) EXPECT_GE(families.size(), 3u) << "area " << area + 1;
  for (const std::vector<std::string>& order : dataset::PlayOrders()) {
    ASSERT_FALSE(order.empty());
    for (size_t i = 1; i < order.size(); ++i) {
      // Two stages played one after the other must not share a family.
      EXPECT_NE(shapes.at(order[i - 1]), shapes.at(order[i])) << order[i - 1] << " then " << order[i];
    }
  }
}

}  // namespace
