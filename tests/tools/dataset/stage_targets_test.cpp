// A goal that waits for its targets opens only for a player who breaks every one of them, and
// only some rounds break a target: those the mission hands out and those lying where the
// player can walk from the start must be enough. In the target practice each target is broken
// from a stand where nothing watches, the walks between the stands pass no watcher, and
// nothing the player needs lies under the HUD when the mission starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/loadouts.h"
#include "game/data/enemy_kinds.h"
#include "game/data/stage_format.h"
#include "tools/dataset/stage_maps.h"
#include "tests/tools/dataset/drawn_stage.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"

namespace {

// The rounds that break a target in the loadout the mission starts with.
int LoadoutRounds(const dataset::StageInfo& stage) {
  int rounds = 0;
  const auto add = [&rounds](int weapon, int count) {
    if (weapon >= 0 && loadout::BreaksTargets(weapon)) rounds += count;
  };
  if (stage.family == dataset::StageFamily::kThirdStory) {
    for (const loadout::MissionLoadout& l : loadout::kMissionLoadouts) {
      if (l.mission != stage.index + 1) continue;
      for (const auto& w : l.weapons) add(w[0], w[1]);
    }
  } else if (stage.family == dataset::StageFamily::kVr) {
    for (const auto& w : loadout::VrLoadoutOf(stage.area + 1, stage.index).weapons) add(w[0], w[1]);
  }
  return rounds;
}

TEST(StageTargetsTest, EveryWaitingGoalHasTheRoundsItsTargetsNeedWithinReach) {
  int stages = 0;
  std::ostringstream failures;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (!dataset::NeedsOf(stage).waitingGoal) continue;
    ++stages;
    const std::string record = dataset::StageRecord(stage);
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    const std::optional<stage_route::Spot> start = stage_route::StartSpot(map);
    ASSERT_TRUE(start) << stage.path;
    stage_route::MoveGraph graph(map);
    const stage_route::Routes routes(graph, *start);
    int lying = 0;
    for (int row = 0; row < stage_record::kRows; ++row) {
      for (int column = 0; column < stage_record::kColumns; ++column) {
        const int code = static_cast<uint8_t>(record[static_cast<size_t>(row * stage_record::kColumns + column)]);
        if (code < tile::kRoundsFirst || code > tile::kRoundsLast) continue;
        const int weapon = code - tile::kRoundsFirst;
        if (loadout::BreaksTargets(weapon) && routes.Visits({column, row})) lying += loadout::kPickupRounds[weapon];
      }
    }
    const int given = LoadoutRounds(stage);
    EXPECT_GT(map.TargetCount(), 0) << stage.path;
    if (given + lying < map.TargetCount()) {
      failures << stage.path << ": " << map.TargetCount() << " targets, " << given << " rounds handed out, " << lying
               << " lying within reach\n";
    }
  }
  EXPECT_TRUE(failures.str().empty()) << failures.str();
  // The third story's four target missions and the ten of the VR target practice.
  EXPECT_EQ(stages, 14);
}

// A room with a target by its right wall and a guard (enemy record 0) at column 4 of the
// floor the player shoots from; whether the target has a stand where nothing watches.
bool QuietStand(bool guard, int facing, int initial) {
  std::vector<std::string> rows = drawn_stage::Room({"#..................#", "#.S..............T.#", "#.................W#",
                                                     "####################"});
  std::vector<uint8_t> record = drawn_stage::Record(rows);
  if (guard) {
    record[13 * stage_record::kColumns + 4] = static_cast<uint8_t>(tile::kEnemyFirst);
    const uint8_t soldier[10] = {1, 0, 0, static_cast<uint8_t>(facing), 0, 0, static_cast<uint8_t>(initial), 0, 0, 0};
    std::copy(std::begin(soldier), std::end(soldier), record.begin() + stage_record::kEnemyRecords);
  }
  std::vector<bool> stands(static_cast<size_t>(stage_record::kColumns * stage_record::kRows), false);
  for (int c = 1; c <= 18; ++c) stands[static_cast<size_t>(13 * stage_record::kColumns + c)] = true;
  const std::vector<std::vector<stage_route::TargetStand>> all =
      stage_route::TargetStands(std::string(record.begin(), record.end()), stands);
  EXPECT_EQ(all.size(), 1u);
  if (all.size() != 1 || all[0].empty()) return false;
  return std::any_of(all[0].begin(), all[0].end(), [](const stage_route::TargetStand& s) { return s.watchers.empty(); });
}

TEST(StageTargetsTest, ATargetIsBrokenAtLeisureOnlyWhereNoGuardSeesOrHearsTheShot) {
  struct Case {
    const char* name;
    bool guard;
    int facing, initial;
    bool quiet;
  };
  const std::vector<Case> cases = {
      {"no guard", false, 0, 0, true},
      {"a guard standing still, facing the stands", true, 0, 0, false},
      {"a guard facing away, who turns to the shot", true, 1, 0, false},
      {"a sleeper the shot wakes", true, 1, 4, false},
      {"a guard facing away with his music on", true, 1, 6, true},
  };
  for (const Case& c : cases) EXPECT_EQ(QuietStand(c.guard, c.facing, c.initial), c.quiet) << c.name;
}

// A hall two screens wide: the start at column 10, a target by the right wall over the
// waiting goal, and a soldier (enemy record 0) on the floor at `column`. The walk through the
// quiet stands to the goal and what watches it.
struct WalkWatch {
  std::vector<stage_route::Spot> tour;
  std::vector<stage_route::Threat> threats;
};
WalkWatch WalkThroughQuietStands(int column, int facing, int initial) {
  const std::string wall(1, '#');
  std::vector<std::string> rows(12, wall + std::string(38, '.') + wall);
  rows.front() = std::string(40, '#');
  rows.push_back("#.....................................T#");
  rows.push_back("#.........S...........................W#");
  rows.push_back(std::string(40, '#'));
  std::vector<uint8_t> record = drawn_stage::Record(rows, 2);
  record[13 * stage_record::kColumns + column] = static_cast<uint8_t>(tile::kEnemyFirst);
  const uint8_t soldier[10] = {1, 0, 0, static_cast<uint8_t>(facing), 0, 0, static_cast<uint8_t>(initial), 0, 0, 0};
  std::copy(std::begin(soldier), std::end(soldier), record.begin() + stage_record::kEnemyRecords);
  const std::string bytes(record.begin(), record.end());
  dataset::StageNeeds needs;
  needs.waitingGoal = true;
  const dataset::QuietWalk walk = dataset::QuietTourIn(bytes, needs, 0, {});
  WalkWatch w;
  w.tour = walk.road;
  if (!w.tour.empty()) w.threats = stage_route::RoadThreats(bytes, w.tour, walk.stands);
  return w;
}

TEST(StageTargetsTest, TheWalkThroughTheQuietStandsShowsWhoWatchesItOnTheWay) {
  struct Case {
    const char* name;
    int column, facing, initial;
    bool tour;     // a quiet stand for the target, and a route through it to the goal
    bool watched;  // the soldier sees the walk to the stand
  };
  const std::vector<Case> cases = {
      {"a guard behind the start facing the walk", 6, 0, 0, true, true},
      {"a guard behind the start facing away", 6, 1, 0, true, false},
      {"a sleeper far from the shot", 6, 0, enemy_record::kAsleep, true, false},
      {"a guard by the stands, who turns to the shot", 28, 1, 0, false, false},
  };
  for (const Case& c : cases) {
    const WalkWatch w = WalkThroughQuietStands(c.column, c.facing, c.initial);
    EXPECT_EQ(!w.tour.empty(), c.tour) << c.name;
    if (w.tour.empty()) continue;
    EXPECT_EQ(w.tour.front(), (stage_route::Spot{10, 13})) << c.name;
    // The round reaches the target from columns 31 to 35; the goal is touched beside it.
    EXPECT_TRUE(std::any_of(w.tour.begin(), w.tour.end(), [](stage_route::Spot s) { return s.row == 13 && s.column >= 31 && s.column <= 35; }))
        << c.name;
    EXPECT_GE(w.tour.back().column, 36) << c.name;
    const bool watched = std::any_of(w.threats.begin(), w.threats.end(), [&](const stage_route::Threat& t) {
      return t.column == c.column && t.row == 13;
    });
    EXPECT_EQ(watched, c.watched) << c.name;
  }
}

// A camera over a free-standing ladder at column 10 (rows 5-9, on the floor of row 10), looking
// straight down with a long gap in its cycle: the story's road passes it in the gap, whether
// it walks by the ladder's foot or climbs; the target practice's walk may not climb through it.
TEST(StageTargetsTest, TheTargetPracticeWalkClimbsThroughNoBeam) {
  struct Case {
    const char* name;
    int cameraColumn;
    bool climbs;
    bool storyThreat, practiceThreat;
  };
  const std::vector<Case> cases = {
      {"walking by the ladder's foot under the beam", 10, false, false, false},
      {"climbing the ladder through the beam", 10, true, false, true},
      {"climbing beside a camera looking down elsewhere", 16, true, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows(5, std::string(20, '.'));
    std::string ladder(20, '.');
    ladder[10] = 'H';
    for (int r = 0; r < 5; ++r) rows.push_back(ladder);
    rows.push_back(std::string(20, '#'));
    std::vector<uint8_t> record = drawn_stage::Record(rows);
    record[1 * stage_record::kColumns + c.cameraColumn] = static_cast<uint8_t>(tile::kEnemyFirst);
    const uint8_t camera[10] = {enemy_kind::kFixedCamera, 0, 0, 0, 90, 200, 0, 0, 0, 0};
    std::copy(std::begin(camera), std::end(camera), record.begin() + stage_record::kEnemyRecords);
    const std::string bytes(record.begin(), record.end());
    std::vector<stage_route::Spot> road;
    for (int col = 4; col <= (c.climbs ? 10 : 16); ++col) road.push_back({col, 9});
    if (c.climbs) {
      for (int row = 8; row >= 5; --row) road.push_back({10, row});
    }
    const std::vector<stage_route::Spot> stands = {road.back()};
    EXPECT_EQ(!stage_route::RoadThreats(bytes, road).empty(), c.storyThreat) << c.name;
    const std::vector<stage_route::Threat> practice = stage_route::RoadThreats(bytes, road, stands);
    EXPECT_EQ(!practice.empty(), c.practiceThreat) << c.name;
    // Taken away, not made to blink longer.
    if (!practice.empty()) {
      EXPECT_EQ(practice.front().cycle, 0) << c.name;
    }
  }
}

TEST(StageTargetsTest, TheTargetPracticeIsWalkedAndBrokenQuietlyWithNothingUnderTheHud) {
  std::ostringstream failures;
  int missions = 0;
  for (const dataset::StageInfo& stage : dataset::BuiltInStages()) {
    if (stage.family != dataset::StageFamily::kVr || stage.area != 1) continue;
    ++missions;
    const std::string record = dataset::StageRecord(stage);
    for (const dataset::Unreached& t : dataset::WatchedTargets(stage, record)) {
      failures << stage.path << ": the target at " << t.column << "," << t.row << " is watched from every stand\n";
    }
    for (const dataset::Unreached& u : dataset::UnderTheHudAtStart(record)) {
      failures << stage.path << ": tile " << u.code << " at " << u.column << "," << u.row << " lies under the HUD\n";
    }
    // The walks from the start to the stands, between them and on to the goal, as well.
    const dataset::QuietWalk walk = dataset::QuietTour(stage, record);
    if (walk.road.empty()) failures << stage.path << ": no walk through the quiet stands\n";
    for (const stage_route::Threat& t : stage_route::RoadThreats(record, walk.road, walk.stands)) {
      failures << stage.path << ": " << t.why << " (enemy at " << t.column << "," << t.row << ")\n";
    }
  }
  EXPECT_EQ(missions, 10);
  EXPECT_TRUE(failures.str().empty()) << failures.str();
}

}  // namespace
