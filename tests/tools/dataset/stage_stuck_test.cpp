// Places a player can be left at with no way out any more: on drawn stages first (a crumbling
// floor over a pillar, the block coming back over the head of a player who fell onto it),
// then as a table over every built-in stage, the places earlier layouts left such a trap at
// among its cases.
#include "tools/dataset/stage_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/dataset/drawn_stage.h"
#include "tools/dataset/stage_route.h"

namespace {

// The stuck places of a drawn stage entered at its start and left at its goals, as
// "column,row" words.
std::string StuckIn(const std::vector<std::string>& rows) {
  const std::vector<uint8_t> record = drawn_stage::Record(rows);
  const stage_route::StageMap map(record.data());
  stage_route::MoveGraph graph(map);
  stage_route::Abilities abilities;
  abilities.sink = true;
  graph.Allow(abilities);
  const std::optional<stage_route::Spot> start = stage_route::StartSpot(map);
  if (!start) return "no start";
  std::string out;
  for (const stage_route::StuckPlace& p : stage_route::StuckPlaces(graph, {*start}, {stage_route::Target::Goal()})) {
    out += (out.empty() ? "" : " ") + std::to_string(p.spot.column) + "," + std::to_string(p.spot.row);
  }
  return out;
}

// An upper floor with a crumbling block in it, over a room with a goal of its own.
std::vector<std::string> OverARoom(const std::string& row10to13) {
  std::vector<std::string> rows = {"####################", "#..................#", "#..................#",
                                   "#..................#", "#..................#", "#..................#",
                                   "#..................#", "#.S..........G.....#", "#####C##############",
                                   "#..................#"};
  for (int r = 10; r <= 12; ++r) rows.push_back(row10to13);
  std::string floor = row10to13;
  floor[15] = 'G';
  rows.push_back(floor);
  rows.push_back("####################");
  return rows;
}

TEST(StageStuckTest, AFloorThatComesBackOverThePlayersHeadLeavesItStuck) {
  // Fallen onto a pillar two rows down, the player stands in the block's cell when it comes
  // back: it can neither jump nor walk.
  EXPECT_EQ(StuckIn(OverARoom("#....#.............#")), "5,9");
  // Fallen to the floor, it walks on to the goal; a pillar beside the hole is no trap.
  EXPECT_EQ(StuckIn(OverARoom("#..................#")), "");
  EXPECT_EQ(StuckIn(OverARoom("#...#..............#")), "");
}

// A pit seven rows deep beside the way to the goal, and the same pit with a ladder out.
std::vector<std::string> Pit(char wall) {
  std::vector<std::string> rows = {"#.S.........G......#"};
  for (int r = 0; r < 7; ++r) rows.push_back(std::string("#####..") + wall + "############");
  rows.push_back("####################");
  return drawn_stage::Room(rows);
}

TEST(StageStuckTest, APitWithNoWayBackUpIsAPlaceWithNoWayOut) {
  EXPECT_EQ(StuckIn(Pit('.')), "5,13 6,13 7,13");
  EXPECT_EQ(StuckIn(Pit('H')), "");
}

// The table: per stage, the places a player can be left at with no way out; none. The
// places where a crumbling bridge's first block lay over a spiked column, before the
// generator looked for such places, are its first cases.
TEST(StageStuckTest, NoStageLeavesAPlayerWhereNoWayOutCanBeReached) {
  const std::vector<std::string> known = {"bin/4-7", "bin/m_7-4", "bin/m_7-6", "bin/m_8-1", "bin/m_8-5", "bin/m_8-7"};
  std::ostringstream table;
  table << "stage: places with no way out (column,row, and the way in they are reached from)\n";
  int stuck = 0;
  size_t knownSeen = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::vector<stage_route::StuckPlace> places = dataset::StuckPlaces(stage, dataset::StageRecord(stage));
    knownSeen += std::count(known.begin(), known.end(), stage.path);
    if (places.empty()) continue;
    table << stage.path << ":";
    for (const stage_route::StuckPlace& p : places) {
      table << " " << p.spot.column << "," << p.spot.row << " (from " << p.wayIn.column << "," << p.wayIn.row << ")";
    }
    table << "\n";
    stuck += static_cast<int>(places.size());
  }
  EXPECT_EQ(knownSeen, known.size());
  EXPECT_EQ(stuck, 0) << table.str();
}

}  // namespace
