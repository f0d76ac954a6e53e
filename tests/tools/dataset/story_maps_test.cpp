// What the story asks of the generated maps: every event and scene of the start-up tables,
// and every fixed mission script, has its trigger on the roads of the maps its characters
// play; the story's people stand where the scene that meets them plays; what the talks and
// briefings say of a stage holds in its map; every hand-over from a scene puts the player on
// a floor inside the stage; goals that wait for targets are used where the target rule opens
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/data/save_layout.h"
#include "game/data/story_people.h"
#include "tests/tools/dataset/map_record.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/start_tables.h"
#include "tools/dataset/story_scripts.h"

namespace {

using dataset::StageFamily;
using dataset::StageInfo;
using stage_route::Spot;
using stage_route::StageMap;
using stage_route::Target;

using save_layout::kStagesPerArea;

using map_record::Code;

std::set<int> CodesIn(const std::string& record) {
  std::set<int> codes;
  for (int i = 0; i < 2700; ++i) codes.insert(static_cast<uint8_t>(record[i]));
  return codes;
}

int TableByte(const std::string& table, int area, int subStage, int byte) {
  int offset = 0;
  for (int a = 0; a < area; ++a) offset += kStagesPerArea[a] * 2;
  return static_cast<uint8_t>(table[offset + subStage * 2 + byte]);
}

// The maps a character plays at a table entry's area and sub-stage: the story stage of the
// first two, or the third character's missions of that area (she keeps sub-stage 0).
std::vector<StageInfo> MapsAt(int character, int area, int subStage) {
  std::vector<StageInfo> maps;
  for (const StageInfo& s : dataset::BuiltInStages()) {
    const bool match = (character == dataset::kStoryFirstCharacter && s.family == StageFamily::kFirstStory) ||
                       (character == dataset::kStorySecondCharacter && s.family == StageFamily::kSecondStory)
                           ? s.area == area && s.index == subStage
                           : character == dataset::kStoryThirdCharacter && s.family == StageFamily::kThirdStory &&
                                 s.area == area && subStage == 0;
    if (match) maps.push_back(s);
  }
  return maps;
}

// Every way in (the start, each door, the given drops) to every way out passes a cell holding
// the trigger where the player stands or just above.
void ExpectOnEveryRoad(const StageInfo& stage, const std::string& record, int trigger,
                       const std::vector<dataset::Landing>& landings) {
  const StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  stage_route::MoveGraph graph(map);
  graph.Allow(dataset::AbilitiesOf(dataset::NeedsOf(stage)));
  std::vector<std::pair<Spot, int>> ways;
  if (auto start = stage_route::StartSpot(map)) ways.push_back({*start, 0});
  for (const dataset::Landing& l : landings) {
    if (auto spot = stage_route::LandingSpot(map, l.x, l.y)) ways.push_back({*spot, 0});
  }
  const std::vector<int> doors = stage_route::DoorCodes(map);
  for (int door : doors) {
    if (auto spot = stage_route::EntrySpot(map, door)) ways.push_back({*spot, door});
  }
  std::vector<Target> exits;
  for (int door : doors) exits.push_back(Target::Door(door));
  if (stage.hasGoal) exits.push_back(Target::Goal());
  for (const auto& [from, door] : ways) {
    const stage_route::Routes routes(graph, from);
    for (const Target& exit : exits) {
      if (exit.door != 0 && exit.door == door) continue;
      const std::vector<stage_route::Move> plan = routes.PlanTo(exit);
      ASSERT_FALSE(plan.empty()) << "no road from " << from.column << ", " << from.row << " to door " << exit.door;
      bool passes = false;
      std::vector<Spot> spots = {from};
      for (const stage_route::Move& m : plan) spots.push_back(m.to);
      for (const Spot& s : spots) passes = passes || Code(record, s.column, s.row) == trigger || Code(record, s.column, s.row - 1) == trigger;
      EXPECT_TRUE(passes) << "trigger " << trigger << " is not on the road from " << from.column << ", " << from.row
                          << " to " << (exit.door != 0 ? "door " + std::to_string(exit.door) : std::string("the goal"));
    }
  }
}

TEST(StoryMapsTest, EveryTableEntryHasItsTriggerOnTheRoadsOfItsCharactersMaps) {
  const std::string events = dataset::EventTable(), scenes = dataset::CinemaTable();
  int nonZero = 0;
  for (int area = 0; area < 8; ++area) {
    for (int sub = 0; sub < kStagesPerArea[area]; ++sub) {
      for (int byte = 0; byte < 2; ++byte) nonZero += (TableByte(events, area, sub, byte) != 0) + (TableByte(scenes, area, sub, byte) != 0);
    }
  }
  int listed = 0;
  for (const dataset::StoryTableEntry& e : dataset::StoryTableEntries()) {
    SCOPED_TRACE((e.scene ? "scene " : "event ") + std::to_string(e.number));
    ASSERT_EQ(TableByte(e.scene ? scenes : events, e.area, e.subStage, e.byte), e.number);
    ASSERT_NE(e.characters, 0) << "nobody plays it";
    ++listed;
    const int trigger = (e.scene ? 17 : 15) + e.byte;
    for (int character : {dataset::kStoryFirstCharacter, dataset::kStorySecondCharacter, dataset::kStoryThirdCharacter}) {
      if ((e.characters & character) == 0) continue;
      const std::vector<StageInfo> maps = MapsAt(character, e.area, e.subStage);
      ASSERT_FALSE(maps.empty()) << "character bit " << character << " has no map there";
      for (const StageInfo& s : maps) {
        SCOPED_TRACE(s.path);
        ExpectOnEveryRoad(s, dataset::StageRecord(s), trigger, dataset::NeedsOf(s).landings);
      }
    }
  }
  EXPECT_EQ(listed, nonZero) << "a table byte that no entry names";
}

// Each event's and scene's seen-flag (and, for a sub-stage's first event, the scripted
// trigger's gate four events on) lands in the save record's range for such flags, never on a
// byte another range owns (a scene 30 would mark mission 1's result).
TEST(StoryMapsTest, EverySeenFlagLiesInTheSaveRecordsRangeForIt) {
  const auto rangeOf = [](int byte) {
    for (const save_layout::Range& r : save_layout::kRanges) {
      if (byte >= r.first && byte < r.first + r.bytes) return r.first;
    }
    return -1;
  };
  for (const dataset::StoryTableEntry& e : dataset::StoryTableEntries()) {
    SCOPED_TRACE((e.scene ? "scene " : "event ") + std::to_string(e.number));
    if (e.scene) {
      const int flag = save_byte::kScenesSeen + e.number;
      EXPECT_TRUE(rangeOf(flag) == save_byte::kScenesSeen || flag == save_byte::kLateSceneSeen) << "byte " << flag;
    } else {
      EXPECT_EQ(rangeOf(save_byte::kEventsSeen + e.number), save_byte::kEventsSeen);
      if (e.byte == 0) {
        EXPECT_EQ(rangeOf(save_byte::kEventsSeen + e.number + 4), save_byte::kEventsSeen);
      }
    }
  }
}

// A map holds only the triggers its character plays: the second character's last stage must
// not start the first one's ending, and no story map starts a fixed mission script.
TEST(StoryMapsTest, MapsHoldNoTriggerOfAnotherCharacter) {
  for (const StageInfo& s : dataset::BuiltInStages()) {
    SCOPED_TRACE(s.path);
    const std::set<int> codes = CodesIn(dataset::StageRecord(s));
    std::set<int> expected;
    for (int t : dataset::NeedsOf(s).triggers) expected.insert(t);
    for (int t = 15; t <= 19; ++t) EXPECT_EQ(codes.count(t), expected.count(t)) << "trigger " << t;
  }
  const auto triggersOf = [](const char* path) {
    for (const StageInfo& s : dataset::BuiltInStages()) {
      if (s.path == path) return dataset::NeedsOf(s).triggers;
    }
    return std::vector<int>{};
  };
  EXPECT_EQ(triggersOf("bin/8-8"), std::vector<int>{17});    // scene 15
  EXPECT_EQ(triggersOf("bin/m_8-8"), std::vector<int>{18});  // scene 16
}

TEST(StoryMapsTest, TheFixedScriptMissionsHoldTheScriptedTriggerOnTheirRoads) {
  std::set<int> missions;
  for (const StageInfo& s : dataset::BuiltInStages()) {
    if (s.family != StageFamily::kThirdStory) continue;
    const std::string record = dataset::StageRecord(s);
    if (CodesIn(record).count(19) == 0) continue;
    missions.insert(s.index + 1);
    SCOPED_TRACE(s.path);
    ExpectOnEveryRoad(s, record, 19, {});
  }
  EXPECT_EQ(missions, (std::set<int>{1, 8, 10, 20, 21, 24}));
}

// The story's people stand only in these maps, met there by the scene named, and leave by the
// rules the game shows them by: the scene takes them away at its dip, and its seen-flag is the
// one the loader reads for them, so they are gone when the stage is played again.
TEST(StoryMapsTest, StoryPeopleStandWhereTheSceneThatMeetsThemPlaysAndLeaveByItsFlag) {
  struct People {
    const char* path;
    int firstKind, lastKind;
    int scene;
  };
  const People kPeople[] = {{"bin/6-1", 132, 133, 7}, {"bin/m_6-1", 134, 135, 13}};
  const std::string scenes = dataset::CinemaTable();
  size_t found = 0;
  for (const StageInfo& s : dataset::BuiltInStages()) {
    SCOPED_TRACE(s.path);
    const std::string record = dataset::StageRecord(s);
    const People* expected = nullptr;
    for (const People& p : kPeople) {
      if (s.path == p.path) expected = &p;
    }
    std::vector<Spot> people;  // the cell each figure's head is in
    for (int row = 0; row < 45; ++row) {
      for (int column = 0; column < 60; ++column) {
        const int code = Code(record, column, row);
        if (code < 130 || code > 139) continue;
        ASSERT_NE(expected, nullptr) << "a story person at " << column << ", " << row << " that no scene here meets";
        EXPECT_GE(code, expected->firstKind);
        EXPECT_LE(code, expected->lastKind);
        people.push_back({column, row});
      }
    }
    if (expected == nullptr) continue;
    ++found;
    const bool first = s.family == StageFamily::kFirstStory;
    const int character = first ? 0 : 1;
    const int bit = first ? dataset::kStoryFirstCharacter : dataset::kStorySecondCharacter;
    // The stage's scene, for its character, is the one that meets them.
    int trigger = 0;
    for (const dataset::StoryTableEntry& e : dataset::StoryTableEntries()) {
      if (e.scene && e.number == expected->scene && (e.characters & bit) != 0 && e.area == s.area && e.subStage == s.index) {
        trigger = 17 + e.byte;
      }
    }
    ASSERT_NE(trigger, 0) << "scene " << expected->scene << " does not play here";
    bool meets = false;
    for (const story_people::SceneMeeting& m : story_people::kSceneMeetings) {
      meets = meets || (m.scene == expected->scene && m.firstKind == expected->firstKind && m.lastKind == expected->lastKind);
    }
    EXPECT_TRUE(meets) << "scene " << expected->scene << " does not take them away";
    // The loader shows them here while the flag of the scene at their slot is clear: that
    // slot must name this very scene.
    bool shown = false;
    for (const story_people::StoryPerson& p : story_people::kStoryPeople) {
      if (p.character != character || p.firstKind != expected->firstKind || p.lastKind != expected->lastKind) continue;
      if (p.onlyThere && (p.area != s.area || p.subStage != s.index)) continue;
      shown = true;
      EXPECT_EQ(TableByte(scenes, p.area, p.subStage, p.which), expected->scene)
          << "they would stay after the scene, or leave before it";
    }
    EXPECT_TRUE(shown) << "the game never shows them here";
    // By every cell of the trigger both stand on its floor within reach, in no wall.
    const StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    int triggers = 0;
    for (int row = 0; row < 45; ++row) {
      for (int column = 0; column < 60; ++column) {
        if (Code(record, column, row) != trigger) continue;
        ++triggers;
        for (int kind = expected->firstKind; kind <= expected->lastKind; ++kind) {
          bool beside = false;
          for (const Spot& p : people) {
            const int feet = p.row + 1;
            const bool onFloor = !map.SolidOverlaps(p.column * 40 + 5, p.row * 40, p.column * 40 + 35, (feet + 1) * 40) &&
                                 map.SolidOverlaps(p.column * 40 + 10, (feet + 1) * 40, p.column * 40 + 30, (feet + 1) * 40 + 4);
            const bool near = std::abs(p.column - column) <= dataset::kStoryPeopleReach && (feet == row || feet == row + 1);
            beside = beside || (Code(record, p.column, p.row) == kind && onFloor && near);
          }
          EXPECT_TRUE(beside) << "no " << kind << " standing beside the trigger at " << column << ", " << row;
        }
      }
    }
    EXPECT_GT(triggers, 0);
  }
  EXPECT_EQ(found, std::size(kPeople));
}

// How much of `what` a stage record holds, as a player meets it: enemies and objects by the
// cells that make them, facts as 1 or 0.
int CountIn(const std::string& record, dataset::Named what) {
  using dataset::Named;
  auto enemies = [&](std::initializer_list<int> kinds) {
    int n = 0;
    for (int i = 0; i < 60 * 45; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      if (code < 201 || code > 220) continue;
      const int kind = static_cast<uint8_t>(record[static_cast<size_t>(2720 + 10 * (code - 201))]);
      n += std::count(kinds.begin(), kinds.end(), kind) != 0;
    }
    return n;
  };
  auto tiles = [&](int first, int last) {
    int n = 0;
    for (int i = 0; i < 60 * 45; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      n += code >= first && code <= last;
    }
    return n;
  };
  auto where = [&](int first, int last) {
    for (int i = 0; i < 60 * 45; ++i) {
      const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
      if (code >= first && code <= last) return std::optional<Spot>(Spot{i % 60, i / 60});
    }
    return std::optional<Spot>();
  };
  switch (what) {
    case Named::kGuards: return enemies({1, 2});
    case Named::kReinforcedSoldiers: return enemies({2});
    case Named::kCameras: return enemies({3, 4, 5, 6});
    case Named::kFixedCameras: return enemies({3});
    case Named::kSweepingCameras: return enemies({4});
    case Named::kGunCameras: return enemies({5, 6});
    case Named::kGunDrones: return enemies({9, 10});
    case Named::kVerticalDrones: return enemies({8, 10});
    case Named::kTurrets: return enemies({11});
    case Named::kBombSoldiers: return enemies({12});
    case Named::kFlowers: return enemies({13});
    case Named::kLasers: return enemies({14});
    case Named::kDischarges: return enemies({15, 16});
    case Named::kFloorDischarges: return enemies({15});
    case Named::kCeilingDischarges: return enemies({16});
    case Named::kSlimes: return enemies({17});
    case Named::kTargets: return tiles(20, 20);
    case Named::kTerminals: return tiles(11, 11);
    case Named::kDoors: return tiles(1, 9);
    case Named::kNumberedShutters: return tiles(66, 74);
    case Named::kConveyors: return tiles(75, 76);
    case Named::kBurnableCrates: return tiles(92, 92);
    case Named::kLamps: return tiles(190, 191);
    case Named::kDarkness: return record[2925] == 0 ? 1 : 0;
    case Named::kReinforcements: return record[2926] != 0 ? 1 : 0;
    case Named::kGoalBelowStart:
    case Named::kGoalAcross: {
      const std::optional<Spot> start = where(95, 97), goal = where(98, 99);
      if (!start || !goal) return 0;
      if (what == Named::kGoalBelowStart) return goal->row > start->row ? 1 : 0;
      return std::abs(goal->column - start->column) >= 20 ? 1 : 0;
    }
  }
  return 0;
}

// What the talks and briefings say of a stage holds in its map: the counts they name, the
// things they warn of, the ways they point.
TEST(StoryMapsTest, WhatTheWordsSayOfAStageItsMapHolds) {
  std::set<std::string> paths;
  for (const StageInfo& s : dataset::BuiltInStages()) paths.insert(s.path);
  ASSERT_FALSE(dataset::StageClaims().empty());
  for (const dataset::StageClaim& c : dataset::StageClaims()) {
    SCOPED_TRACE(std::string(c.stage) + ", claim " + std::to_string(static_cast<int>(c.what)));
    ASSERT_TRUE(paths.count(c.stage)) << "no such stage";
    const StageInfo* stage = nullptr;
    for (const StageInfo& s : dataset::BuiltInStages()) {
      if (s.path == c.stage) stage = &s;
    }
    const int held = CountIn(dataset::StageRecord(*stage), c.what);
    if (c.count == dataset::kSome) {
      EXPECT_GT(held, 0) << "the words name what the map does not hold";
    } else {
      EXPECT_EQ(held, c.count) << "the words name another count than the map holds";
    }
  }
}

// The hand-overs from a scene to a stage: the two openings drop the player in from above, the
// third character's and every stage's start tile and every door put the player down directly.
struct HandOver {
  const char* path;
  int x, y;  // world pixels where the scene lets the player go
};

TEST(StoryMapsTest, EveryHandOverLandsOnAFloorInsideTheStage) {
  const HandOver kDrops[] = {{"bin/1-1", 240, -100}, {"bin/m_3-5", 100, -250}};
  for (const HandOver& h : kDrops) {
    SCOPED_TRACE(h.path);
    const StageInfo* stage = nullptr;
    for (const StageInfo& s : dataset::BuiltInStages()) {
      if (s.path == h.path) stage = &s;
    }
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(dataset::NeedsOf(*stage).landings.size(), 1u);
    EXPECT_EQ(dataset::NeedsOf(*stage).landings[0].x, h.x);
    const std::string record = dataset::StageRecord(*stage);
    const StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    const std::optional<Spot> spot = stage_route::LandingSpot(map, h.x, h.y);
    ASSERT_TRUE(spot.has_value()) << "falls out of the stage";
    EXPECT_EQ(spot->column, h.x / 40) << "pushed aside on the way down";
    EXPECT_GE(spot->row, 1) << "lands on the roof";
    EXPECT_FALSE(map.SolidOverlaps(h.x - 15, 0, h.x + 15, (spot->row + 1) * 40)) << "the shaft is closed";
    EXPECT_TRUE(map.SolidOverlaps(h.x - 15, (spot->row + 1) * 40, h.x + 15, (spot->row + 2) * 40)) << "no floor";
  }
  for (const StageInfo& s : dataset::BuiltInStages()) {
    SCOPED_TRACE(s.path);
    const std::string record = dataset::StageRecord(s);
    const StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    std::vector<std::optional<Spot>> spots = {stage_route::StartSpot(map)};
    for (int door : stage_route::DoorCodes(map)) spots.push_back(stage_route::EntrySpot(map, door));
    for (const std::optional<Spot>& spot : spots) {
      ASSERT_TRUE(spot.has_value()) << "a way in without a floor";
      const int x = spot->WorldX();
      EXPECT_GE(spot->row, 1);
      EXPECT_LT(spot->row, 15 * s.screensY - 1) << "below the stage";
      // The player's body and the cell above the head are free.
      EXPECT_FALSE(map.SolidOverlaps(x - 15, (spot->row - 1) * 40, x + 15, (spot->row + 1) * 40))
          << "in a wall at " << spot->column << ", " << spot->row;
    }
  }
}

// The target rule opens a goal of kind 98 in the VR training and the third story: every such
// stage with targets waits, every stage without has its goal open.
TEST(StoryMapsTest, GoalsWaitForTargetsWhereTheTargetRuleOpensThem) {
  int waiting = 0;
  for (const StageInfo& s : dataset::BuiltInStages()) {
    SCOPED_TRACE(s.path);
    const std::set<int> codes = CodesIn(dataset::StageRecord(s));
    const bool targets = codes.count(20) != 0;
    const bool ruled = s.family == StageFamily::kThirdStory || s.family == StageFamily::kVr;
    if (!s.hasGoal) continue;
    EXPECT_EQ(codes.count(98), ruled && targets ? 1u : 0u);
    EXPECT_EQ(codes.count(99), ruled && targets ? 0u : 1u);
    waiting += codes.count(98) != 0;
  }
  EXPECT_GT(waiting, 0);
}

}  // namespace

// The briefing map joins the story stages: each door of a stage opens onto a map node, and
// each branch of a node starts a stage. From every story stage a road leads on to the stage
// where both endings play, so no choice on the map strands a player short of it.
TEST(StoryMapsTest, FromEveryStoryStageARoadLeadsToTheEndingsStage) {
  const std::pair<int, int> ending{7, 7};
  std::vector<std::pair<int, int>> stranded;
  for (int area = 0; area < 8; ++area) {
    for (int stage = 0; stage < kStagesPerArea[area]; ++stage) {
      std::set<std::pair<int, int>> seen{{area, stage}};
      std::vector<std::pair<int, int>> queue{{area, stage}};
      for (size_t i = 0; i < queue.size() && !seen.count(ending); ++i) {
        for (const dataset::StageDoor& d : dataset::DoorsOf(queue[i].first, queue[i].second)) {
          for (const dataset::RouteBranch& b : dataset::BranchesOf(d.nodeArea, d.nodeIndex)) {
            if (seen.insert({b.area, b.subStage}).second) queue.push_back({b.area, b.subStage});
          }
        }
      }
      if (!seen.count(ending)) stranded.push_back({area, stage});
    }
  }
  for (const auto& [area, stage] : stranded) ADD_FAILURE() << "no road from stage " << area << "-" << stage;
}

// The README sends a player who is stuck in the third story's third mission to crawl: its map
// holds a passage one block high (open cells on a floor, under a ceiling, two or more side by
// side), which only a crouching agent gets through.
TEST(StoryMapsTest, TheThirdStorysThirdMissionHasAPassageOnlyACrawlGetsThrough) {
  for (const StageInfo& s : dataset::BuiltInStages()) {
    if (s.path != "bin/k_1-3") continue;
    const std::string record = dataset::StageRecord(s);
    const StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    int longest = 0;
    for (int row = 1; row + 1 < stage_record::kRows; ++row) {
      int run = 0;
      for (int column = 0; column < stage_record::kColumns; ++column) {
        const int x = column * 40, y = row * 40;
        const bool low = !map.SolidOverlaps(x, y, x + 40, y + 40) && map.SolidOverlaps(x, y + 40, x + 40, y + 41) &&
                         map.SolidOverlaps(x, y - 1, x + 40, y);
        run = low ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    EXPECT_GE(longest, 2) << "the longest passage one block high, in blocks";
    return;
  }
  ADD_FAILURE() << "bin/k_1-3 is not among the built-in stages";
}
