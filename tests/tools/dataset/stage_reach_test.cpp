// Everything a stage holds for its player lies within reach: every item (the body passes over
// it), every hiding place (the player stands in front of it) and every target (a round fired
// from where the player stands breaks it), by the route check's moves from the stage's ways in,
// with the breakable blocks opened that rounds the player is sure to hold break: those the
// mission hands out when it starts and those lying within reach. First on small stages drawn
// here, then as a table over every built-in stage.
#include "tools/dataset/stage_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/data/stage_format.h"
#include "tests/tools/dataset/drawn_stage.h"

namespace {

using drawn_stage::Room;

// What lies out of reach in a drawn stage entered at its start, with the blocks of `opened`
// broken, as "code at column,row" lines.
std::string OutOfReach(const std::vector<std::string>& rows, const std::vector<int>& opened = {}) {
  const std::vector<uint8_t> bytes = drawn_stage::Record(rows);
  const std::string record(bytes.begin(), bytes.end());
  std::string out;
  for (const dataset::Unreached& u : dataset::OutOfReachIn(record, dataset::StageNeeds{}, 0, opened)) {
    out += std::to_string(u.code) + " at " + std::to_string(u.column) + "," + std::to_string(u.row) + "\n";
  }
  return out;
}

TEST(StageReachTest, AnItemIsReachedWhereTheBodyPassesOverIt) {
  // On the floor, and one row over it, where the player standing under it touches it.
  EXPECT_EQ(OutOfReach(Room({"#.........r........#",
                             "#.S.............r..#",
                             "####################"})),
            "");
  // In a gap one row high, where the player never fits.
  EXPECT_EQ(OutOfReach(Room({"#.........##########",
                             "#...........r......#",
                             "#.........##########",
                             "#.S................#",
                             "####################"})),
            "143 at 12,11\n");
}

TEST(StageReachTest, ABreakableBlockCountsAsOpenOnlyWhereItsRoundsAreCarried) {
  std::vector<std::string> rows = Room({"#........B.........#",
                                        "#.S.............r..#",
                                        "####################"});
  for (int r = 1; r < 12; ++r) rows[static_cast<size_t>(r)][9] = '#';
  EXPECT_EQ(OutOfReach(rows), "143 at 16,13\n");
  EXPECT_EQ(OutOfReach(rows, {89}), "");
}

TEST(StageReachTest, RoundsLyingWithinReachOpenTheBlocksTheyBreak) {
  const auto opened = [](const std::vector<std::string>& rows, std::vector<int> onArrival) {
    const std::vector<uint8_t> bytes = drawn_stage::Record(rows);
    return dataset::BlocksOpenedIn(std::string(bytes.begin(), bytes.end()), dataset::StageNeeds{}, 0, std::move(onArrival));
  };
  // The second weapon's rounds (143) on the floor: glass and the plain breakable block.
  std::vector<std::string> rows = Room({"#........B.........#",
                                        "#.S..r..........r..#",
                                        "####################"});
  for (int r = 1; r < 12; ++r) rows[static_cast<size_t>(r)][9] = '#';
  EXPECT_EQ(opened(rows, {}), (std::vector<int>{82, 89}));
  // Rounds only behind the block they break open nothing; the mission's own add theirs.
  rows[13][5] = '.';
  EXPECT_EQ(opened(rows, {}), (std::vector<int>{}));
  EXPECT_EQ(opened(rows, {82}), (std::vector<int>{82}));
}

TEST(StageReachTest, AHidingPlaceIsReachedWhereThePlayerStandsInFrontOfIt) {
  EXPECT_EQ(OutOfReach(Room({"#.........L........#",
                             "#.S................#",
                             "####################"})),
            "");
  // Over a crumbling floor, which a route crosses but never stops on.
  EXPECT_EQ(OutOfReach(Room({"#.........L........#",
                             "#.S................#",
                             "#########CCC########"})),
            "64 at 10,12\n");
}

TEST(StageReachTest, ATargetIsReachedWhereARoundFiredFromAStandBreaksIt) {
  EXPECT_EQ(OutOfReach(Room({"#.........T........#",
                             "#.S................#",
                             "####################"})),
            "");
  // Walled in too close: a round fired from three cells or nearer passes it by.
  std::vector<std::string> rows = Room({"#......#..T.#......#",
                                        "#......#S...#......#",
                                        "####################"});
  for (int r = 1; r < 12; ++r) rows[static_cast<size_t>(r)][7] = rows[static_cast<size_t>(r)][12] = '#';
  EXPECT_EQ(OutOfReach(rows), "20 at 10,12\n");
}

TEST(StageReachTest, TheRoundsAMissionHandsOutOpenTheBlocksTheyBreak) {
  const auto opened = [](dataset::StageFamily family, int area, int index) {
    for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
      if (s.family == family && s.area == area && s.index == index) return dataset::BlocksOpenedOnArrival(s);
    }
    return std::vector<int>{-1};
  };
  // The stories hand their weapons out once, at a new game: a player may come to any of
  // their stages with those rounds spent.
  EXPECT_EQ(opened(dataset::StageFamily::kFirstStory, 0, 0), (std::vector<int>{}));
  EXPECT_EQ(opened(dataset::StageFamily::kSecondStory, 7, 1), (std::vector<int>{}));
  // The third story's first mission: the second weapon's round and the blaze.
  EXPECT_EQ(opened(dataset::StageFamily::kThirdStory, 0, 0), (std::vector<int>{82, 89, 92}));
  // The VR sneaking missions hand out no rounds; the weapons mission with the third weapon's.
  EXPECT_EQ(opened(dataset::StageFamily::kVr, 0, 0), (std::vector<int>{}));
  EXPECT_EQ(opened(dataset::StageFamily::kVr, 1, 3), (std::vector<int>{82, 89, 90, 92}));
}

// The table: per stage, the things it holds and those out of reach; every stage's last three
// columns are zero.
TEST(StageReachTest, EveryItemHidingPlaceAndTargetOfEveryStageIsWithinReach) {
  struct Count {
    int items = 0, hidingPlaces = 0, targets = 0;
    void Add(int code) {
      if (code == tile::kHidingPlace) {
        ++hidingPlaces;
      } else if (code == tile::kTarget) {
        ++targets;
      } else {
        ++items;
      }
    }
  };
  Count all, out;
  std::ostringstream table;
  table << "stage: items, hiding places, targets / out of reach: items, hiding places, targets (where)\n";
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    const std::string record = dataset::StageRecord(stage);
    Count held, lost;
    for (int i = 0; i < stage_record::kColumns * stage_record::kRows; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      if (dataset::IsThingToReach(code)) held.Add(code);
    }
    std::string where;
    for (const dataset::Unreached& u : dataset::OutOfReach(stage, record)) {
      lost.Add(u.code);
      where += " " + std::to_string(u.code) + "@" + std::to_string(u.column) + "," + std::to_string(u.row);
    }
    if (lost.items + lost.hidingPlaces + lost.targets > 0) {
      table << stage.path << ": " << held.items << ", " << held.hidingPlaces << ", " << held.targets << " / " << lost.items
            << ", " << lost.hidingPlaces << ", " << lost.targets << " (" << where.substr(1) << ")\n";
    }
    all.items += held.items, all.hidingPlaces += held.hidingPlaces, all.targets += held.targets;
    out.items += lost.items, out.hidingPlaces += lost.hidingPlaces, out.targets += lost.targets;
  }
  table << "all " << dataset::BuiltInStages().size() << " stages: " << all.items << ", " << all.hidingPlaces << ", "
        << all.targets << " / " << out.items << ", " << out.hidingPlaces << ", " << out.targets << "\n";
  EXPECT_EQ(out.items, 0) << table.str();
  EXPECT_EQ(out.hidingPlaces, 0) << table.str();
  EXPECT_EQ(out.targets, 0) << table.str();
  // The stages hold plenty of each.
  EXPECT_GT(all.items, 700);
  EXPECT_GT(all.hidingPlaces, 500);
  EXPECT_GT(all.targets, 200);
}

}  // namespace
