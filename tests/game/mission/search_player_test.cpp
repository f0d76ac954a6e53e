// The searching player's ground: a restored snapshot plays the same frames again, the key
// plans keep their keys through the text form and their shape when jittered, and the shortest
// stored plan finishes its stage with the enemies in place, its key changes moved or not.
#include "tests/game/mission/search_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/data/game_data.h"
#include "game/data/player_actions.h"
#include "runtime/core/random.h"
#include "tests/tools/dataset/drawn_stage.h"
#include "tools/dataset/stage_watch.h"

namespace {

using mission_test::KeyPlan;
using mission_test::MissionHarness;
using mission_test::MissionSnapshot;
using mission_test::StageWay;

// What a frame shows of the mission: the player, every enemy, the alert and the generator.
std::vector<int> TraceFrame() {
  std::vector<int> t = {player.x,
                        player.y,
                        player.action,
                        player.life,
                        game.mission.scrollX,
                        game.mission.scrollY,
                        game.mission.alertCountdown};
  for (const Enemy& e : enemies) {
    t.insert(t.end(), {e.state, e.x, e.y, e.facing, e.mode, e.timer, static_cast<int>(e.viewAngle)});
  }
  t.push_back(static_cast<int>(rt::NextRandomWord() & 0x7fffffff));
  return t;
}

std::vector<std::vector<int>> PlayAndTrace(MissionHarness& h, const KeyPlan& plan) {
  std::vector<std::vector<int>> trace;
  for (const mission_test::KeyRun& r : plan.runs) {
    for (int f = 0; f < r.frames; ++f) {
      h.Frame(mission_test::ScanCodes(r.keys));
      // Reading the generator moves it on; the trace reads a copy.
      const rt::RandomState kept = rt::GetRandomState();
      trace.push_back(TraceFrame());
      rt::GetRandomState() = kept;
    }
  }
  return trace;
}

TEST(MissionSnapshotTest, ARestoreAndTheSameKeysPlayTheSameFrames) {
  const std::vector<StageWay> ways = mission_test::RoadAndVrWays();
  ASSERT_FALSE(ways.empty());
  MissionHarness h(3);
  ASSERT_TRUE(mission_test::LoadWay(h, ways.front()));
  h.Hold(40);
  MissionSnapshot snapshot;
  snapshot.Take();
  KeyPlan plan;
  plan.Append(mission_test::kKeyRight, 50);
  plan.Append(mission_test::kKeyRight | mission_test::kKeySneak, 30);
  plan.Append(mission_test::kKeyDown, 20);
  plan.Append(0, 150);
  const auto first = PlayAndTrace(h, plan);
  // Something else played in between: the restore undoes it.
  snapshot.Restore();
  KeyPlan other;
  other.Append(mission_test::kKeyLeft, 120);
  other.Append(mission_test::kKeyFire, 15);
  PlayAndTrace(h, other);
  snapshot.Restore();
  const auto second = PlayAndTrace(h, plan);
  ASSERT_EQ(first.size(), second.size());
  for (size_t f = 0; f < first.size(); ++f) ASSERT_EQ(first[f], second[f]) << "frame " << f;
  // The enemies did something the trace can see.
  bool enemiesMoved = false;
  for (size_t f = 1; f < first.size(); ++f) enemiesMoved = enemiesMoved || first[f] != first[0];
  EXPECT_TRUE(enemiesMoved);
}

TEST(KeyPlanTest, TextKeepsTheKeysAndJitterMovesEachChangeByThreeFramesAtMost) {
  mission_test::StoredPlan p;
  p.stage = "bin/2-3";
  p.entryDoor = 4;
  p.exitDoor = 2;
  p.hash = 0xdeadbeef;
  p.use = {1, 2, 3};
  p.margin = 2;
  p.draws = 15;
  p.plan.Append(0, 10);
  p.plan.Append(mission_test::kKeyRight | mission_test::kKeySneak, 2);
  p.plan.Append(mission_test::kKeyUp, 1);
  p.plan.Append(mission_test::kKeyJump | mission_test::kKeyInteract | mission_test::kKeyLeft, 7);
  p.plan.Append(mission_test::kKeyFire | mission_test::kKeyDown, 40);
  p.plan.Append(mission_test::kKeyWeapon | mission_test::kKeyUp, 8);
  mission_test::StoredPlan back;
  ASSERT_TRUE(mission_test::ParsePlan(mission_test::FormatPlan(p), &back));
  EXPECT_EQ(back.stage, p.stage);
  EXPECT_EQ(back.entryDoor, 4);
  EXPECT_EQ(back.exitDoor, 2);
  EXPECT_EQ(back.hash, p.hash);
  EXPECT_EQ(back.use.darts, 2);
  EXPECT_EQ(back.margin, 2);
  EXPECT_EQ(back.draws, 15);
  ASSERT_EQ(back.plan.runs.size(), p.plan.runs.size());
  for (size_t i = 0; i < p.plan.runs.size(); ++i) {
    EXPECT_EQ(back.plan.runs[i].frames, p.plan.runs[i].frames);
    EXPECT_EQ(back.plan.runs[i].keys, p.plan.runs[i].keys);
  }
  EXPECT_FALSE(mission_test::ParsePlan("stage bin/1-1 from 0 to 1\nhash 00000001\nused hides 0 darts 0 waits 0\n3 Q\n", &back));

  // Runs of 7 frames or more: every change moves by −3..+3 frames, the keys and the length stay.
  KeyPlan longRuns;
  for (int keys : {0, 2, 4, 6, 8}) longRuns.Append(static_cast<uint8_t>(keys), 7 + keys);
  std::set<int> shifts;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    const KeyPlan j = longRuns.Jittered(seed);
    ASSERT_EQ(j.runs.size(), longRuns.runs.size());
    EXPECT_EQ(j.Frames(), longRuns.Frames());
    int end = 0, jitteredEnd = 0;
    for (size_t i = 0; i + 1 < j.runs.size(); ++i) {
      EXPECT_EQ(j.runs[i].keys, longRuns.runs[i].keys);
      end += longRuns.runs[i].frames;
      jitteredEnd += j.runs[i].frames;
      EXPECT_LE(std::abs(jitteredEnd - end), 3) << "seed " << seed;
      shifts.insert(jitteredEnd - end);
    }
  }
  EXPECT_EQ(shifts.size(), 7u) << "every shift from -3 to 3 is drawn";
  // A run of one frame is never lost, however its neighbours move.
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    for (const mission_test::KeyRun& r : p.plan.Jittered(seed).runs) EXPECT_GE(r.frames, 1);
  }
}

// The shortest stored plan of a story stage, replayed with the stage's enemies in place, as
// stored and with its key changes moved by a few frames.
TEST(StoredPlanTest, TheShortestStoryPlanFinishesItsStage) {
  // Shortest first; a stage's record (for its hash) is made only for the plans looked at.
  std::vector<std::pair<StageWay, mission_test::StoredPlan>> stored;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    if (w.stage.family == dataset::StageFamily::kVr) continue;
    if (const auto p = mission_test::ReadStoredPlan(w)) stored.emplace_back(w, *p);
  }
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.second.plan.Frames() < b.second.plan.Frames(); });
  std::optional<StageWay> shortest;
  std::optional<mission_test::StoredPlan> plan;
  for (const auto& [w, p] : stored) {
    if (p.hash != mission_test::StageHash(w.stage)) continue;
    shortest = w, plan = p;
    break;
  }
  ASSERT_TRUE(plan) << "no stored plan of a story stage matches the data set: search the plans again (make plans)";
  std::string why;
  {
    MissionHarness h;
    ASSERT_TRUE(mission_test::LoadWay(h, *shortest));
    EXPECT_EQ(mission_test::PlayPlan(h, *shortest, plan->plan, &why), mission_test::PlayWatch::kFinished)
        << shortest->Name() << ": " << why;
  }
  // A harness of its own: a stage loaded again after a play keeps some of that play.
  MissionHarness h;
  ASSERT_TRUE(mission_test::LoadWay(h, *shortest));
  EXPECT_TRUE(mission_test::FinishesMoved(h, *shortest, plan->plan, &why)) << shortest->Name() << ", moved: " << why;
}

// The watch judges a way left by a door by the door the game took: the one the player touched
// when the frame began. A step on the frame the up key goes down can take the player off the
// door's edge, and the touch left after that frame is none. Here the player comes in by door 1
// and sneaks off it, pressing up after one frame more each time; the way out is door 1 too.
TEST(PlayWatchTest, ADoorTakenFromItsEdgeIsTheDoorTaken) {
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  using mission_test::kKeyUp;
  const std::optional<StageWay> in = mission_test::WayNamed("2-8.from1.plan");
  ASSERT_TRUE(in);
  const StageWay way{in->stage, 1, 1};
  MissionHarness h;
  ASSERT_TRUE(mission_test::LoadWay(h, way));
  MissionSnapshot start;
  start.Take();
  const uint8_t* door = game.mission.doorDestinations[0];
  int taken = 0, offTheEdge = 0;
  for (int before = 0; before < 40; ++before) {
    start.Restore();
    mission_test::PlayWatch watch(way);
    watch.Start();
    mission_test::PlayWatch::Outcome o = mission_test::PlayWatch::kGoing;
    for (int f = 0; f < before + 20 && o == mission_test::PlayWatch::kGoing; ++f) {
      h.Frame(mission_test::ScanCodes(kKeyRight | kKeySneak | (f >= before ? kKeyUp : 0)));
      o = watch.Check();
    }
    if (player.action != player_action::kDoorExit) continue;
    ASSERT_EQ(game.shell.nextArea, door[0] - 1);
    ASSERT_EQ(game.shell.nextSubStage, door[1] - 1);
    ++taken;
    offTheEdge += player.touchingDoor == 0 ? 1 : 0;
    EXPECT_EQ(o, mission_test::PlayWatch::kFinished) << "up pressed after " << before << " frames: " << watch.why();
  }
  EXPECT_GT(taken, 0);
  EXPECT_GT(offTheEdge, 0) << "no press came on the frame that stepped off the door";
}

// The frames at which the plan presses the fire key, and of those and of the weapon list's
// presses the ones that come less than a finger's lateness (kFingerLag) after the last frame
// a direction key was held: the fire after a turn, the list after any direction (one still
// held in the list moves its cursor).
struct Shots {
  int fired = 0;
  std::vector<std::string> hasty;
};
Shots ShotsOf(const KeyPlan& plan) {
  using mission_test::kKeyDown;
  using mission_test::kKeyFire;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeyUp;
  using mission_test::kKeyWeapon;
  Shots shots;
  int at = 0, lastTurn = -1 << 20, lastDirection = -1 << 20;
  uint16_t held = 0;
  for (const mission_test::KeyRun& r : plan.runs) {
    const uint16_t pressed = r.keys & ~held;
    if ((pressed & kKeyFire) != 0) {
      ++shots.fired;
      if (at - lastTurn < mission_test::kFingerLag) shots.hasty.push_back("the shot at frame " + std::to_string(at));
    }
    if ((pressed & kKeyWeapon) != 0 && at - lastDirection < mission_test::kFingerLag) {
      shots.hasty.push_back("the weapon list at frame " + std::to_string(at));
    }
    held = r.keys;
    at += r.frames;
    if ((r.keys & (kKeyLeft | kKeyRight)) != 0) lastTurn = at;
    // The list's own taps are no direction held before it.
    if ((r.keys & (kKeyLeft | kKeyRight | kKeyUp | kKeyDown)) != 0 && (r.keys & kKeyWeapon) == 0) lastDirection = at;
  }
  return shots;
}

// The keys of a plan other than the sneak key, as runs of the same keys, rests left out.
std::vector<uint16_t> KeysBesidesSneak(const KeyPlan& plan) {
  std::vector<uint16_t> keys;
  for (const mission_test::KeyRun& r : plan.runs) {
    const uint16_t k = r.keys & ~mission_test::kKeySneak;
    if (k != 0 && (keys.empty() || keys.back() != k)) keys.push_back(k);
  }
  return keys;
}

// A plan found before the searching player left a finger's lateness round its shots and weapon
// changes, retimed: its shots turn and fire as FireLevel does and its list opens after the keys
// before it, the rule the stored plans are held to below; nothing else of it changes.
TEST(StoredPlanTest, APlanRetimedLeavesAFingersLagRoundItsShotsAndWeaponChanges) {
  using mission_test::kKeyDown;
  using mission_test::kKeyFire;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  using mission_test::kKeyUp;
  using mission_test::kKeyWeapon;
  // A walk left, a shot turning right, a climb down, the list, and a shot turning left at once.
  const mission_test::KeyRun runs[] = {{40, kKeyLeft | kKeySneak}, {4, 0},  {2, kKeyRight | kKeySneak},
                                       {12, kKeyFire},              {33, 0}, {30, kKeyDown},
                                       {3, 0},                      {10, kKeyWeapon}, {8, kKeyWeapon | kKeyUp},
                                       {8, kKeyWeapon},             {40, 0}, {2, kKeyLeft | kKeySneak},
                                       {12, kKeyFire},              {30, 0}};
  KeyPlan old;
  for (const mission_test::KeyRun& r : runs) old.Append(r.keys, r.frames);
  ASSERT_EQ(ShotsOf(old).hasty.size(), 3u) << "both shots and the list";
  const KeyPlan retimed = mission_test::WithFingersLag(old);
  const Shots shots = ShotsOf(retimed);
  EXPECT_EQ(shots.fired, 2);
  for (const std::string& press : shots.hasty) ADD_FAILURE() << press;
  EXPECT_EQ(KeysBesidesSneak(retimed), KeysBesidesSneak(old));
  // A plan that keeps the rule already stays as it is.
  EXPECT_EQ(mission_test::FormatPlan({"", 0, 0, 0, {}, 0, 0, mission_test::WithFingersLag(retimed)}),
            mission_test::FormatPlan({"", 0, 0, 0, {}, 0, 0, retimed}));
}

// A sneaked walk that stops keeps the sneak key down a finger's lateness past the direction in
// the plans retimed, as WalkTo does: a finger on the sneak key that let go first would run the
// last steps. Frames are added only where the rest is shorter and the keys after it do not sneak.
TEST(StoredPlanTest, ARetimedWalkStopsSneaking) {
  using mission_test::kFingerLag;
  using mission_test::kKeyJump;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  using mission_test::kKeyUp;
  using Runs = std::vector<mission_test::KeyRun>;
  constexpr uint16_t kWalk = kKeyRight | kKeySneak;
  const struct {
    const char* what;
    Runs old, retimed;
  } cases[] = {
      {"a long rest", {{20, kWalk}, {12, 0}, {7, kKeyRight | kKeyJump}},
       {{20, kWalk}, {kFingerLag, kKeySneak}, {12 - kFingerLag, 0}, {7, kKeyRight | kKeyJump}}},
      {"a short rest before a sneaked crossing", {{20, kWalk}, {4, 0}, {18, kWalk | kKeyUp}},
       {{20, kWalk}, {4, kKeySneak}, {18, kWalk | kKeyUp}}},
      {"a short rest before a jump", {{20, kWalk}, {4, 0}, {7, kKeyRight | kKeyJump}},
       {{20, kWalk}, {kFingerLag, kKeySneak}, {7, kKeyRight | kKeyJump}}},
      {"the plan's end", {{20, kWalk}, {2, 0}}, {{20, kWalk}, {kFingerLag, kKeySneak}}},
      {"a run", {{20, kKeyRight}, {4, 0}, {7, kKeyRight | kKeyJump}}, {{20, kKeyRight}, {4, 0}, {7, kKeyRight | kKeyJump}}},
      {"a turn", {{20, kWalk}, {30, kKeyLeft | kKeySneak}}, {{20, kWalk}, {30, kKeyLeft | kKeySneak}}},
  };
  for (const auto& c : cases) {
    KeyPlan old, expected;
    for (const mission_test::KeyRun& r : c.old) old.Append(r.keys, r.frames);
    for (const mission_test::KeyRun& r : c.retimed) expected.Append(r.keys, r.frames);
    auto text = [](const KeyPlan& p) { return mission_test::FormatPlan({"", 0, 0, 0, {}, 0, 0, p}); };
    const KeyPlan retimed = mission_test::WithFingersLag(old);
    EXPECT_EQ(text(retimed), text(expected)) << c.what;
    EXPECT_EQ(text(mission_test::WithFingersLag(retimed)), text(retimed)) << c.what << ", retimed twice";
  }
}

// Every stored plan keeps the sneak key down past each sneaked walk's stop, as the searching
// player walks now and as a retimed plan does: none is changed by the retime's walk rule.
TEST(StoredPlanTest, EveryWalkStopsSneaking) {
  int plans = 0;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    const std::optional<mission_test::StoredPlan> p = mission_test::ReadStoredPlan(w);
    if (!p) continue;
    ++plans;
    auto text = [](const KeyPlan& plan) { return mission_test::FormatPlan({"", 0, 0, 0, {}, 0, 0, plan}); };
    EXPECT_EQ(text(mission_test::WithFingersLag(p->plan)), text(p->plan)) << w.Name() << ": a walk stops without the sneak key held on";
  }
  EXPECT_GT(plans, 0);
}

// The searching player fires only where those who stopped as far off as its draws drifted
// break the same target; a player who drifts is stopped by a step or wall and is not on the
// floor past a hole in it, so such a place beside the spot leaves the shot to it.
TEST(TargetsFromDriftedTest, DriftReachesAlongTheLevelFloorOnly) {
  // Targets at (2, 12) and (17, 12); a hole in the floor at column 5, a step at (10, 13).
  const std::vector<uint8_t> record =
      drawn_stage::Record(drawn_stage::Room({"#.T..............T.#", "#.........#........#", "#####.##############"}));
  stage_route::StageMap map(record.data());
  map.FireOnlyWithSlack(stage_route::kAimSlack);
  struct Case {
    int column, offset, direction, reach;
    bool breaks;
    const char* what;
  } const cases[] = {
      {8, 0, -1, 0, true, "no drift"},
      {8, 0, -1, 24, true, "level floor either way"},
      {14, -10, 1, 24, false, "three cells and a little ahead: one who stopped nearer is passed by"},
      {6, 0, -1, 24, true, "the hole beside the spot: no one drifts over it and stands"},
      {11, 0, 1, 24, true, "the step beside the spot: it stops one who drifts"},
      {11, 0, 1, 40, true, "a drift longer than the way to the step: the same"},
      {6, -10, -1, 24, false, "the spot's own slack reaches over the hole"},
  };
  for (const Case& c : cases) {
    const stage_route::Spot s{c.column, 13};
    EXPECT_EQ(mission_test::TargetsFromDrifted(map, s.WorldX() + c.offset, s.WorldY(), c.direction, c.reach) != 0, c.breaks)
        << c.what;
  }
}

// The floor ahead of a shot's turn step: a hole within the reach ends it, a wall before the
// hole stops the step, and what lies behind or beyond the reach does not count.
TEST(FloorEndsWithinTest, AHoleWithinTheStepAheadOnly) {
  // Holes at columns 5 and 12, a wall at (10, 13) between them.
  const std::vector<uint8_t> record =
      drawn_stage::Record(drawn_stage::Room({"#.........#........#", "#####.######.#######"}));
  const stage_route::StageMap map(record.data());
  struct Case {
    int column, offset, direction, reach;
    bool ends;
    const char* what;
  } const cases[] = {
      {6, 0, -1, 24, true, "the hole's edge 20 pixels ahead"},
      {6, 0, -1, 16, false, "the hole beyond the reach"},
      {6, 0, 1, 60, false, "the hole behind"},
      {7, 0, -1, 80, true, "the hole within a longer reach"},
      {9, 0, 1, 200, false, "a wall before the hole beyond it"},
      {4, 0, 1, 24, true, "the hole ahead to the right"},
  };
  for (const Case& c : cases) {
    const stage_route::Spot s{c.column, 13};
    EXPECT_EQ(mission_test::FloorEndsWithin(map, s.WorldX() + c.offset, s.WorldY(), c.direction, c.reach), c.ends) << c.what;
  }
}

// A person turns, sees the way the player faces, then fires, and opens the weapon list with
// the keys before it let go: in every stored plan each press of the fire key comes a finger's
// lateness or more after the last frame a direction key was held, and each press of the weapon
// list's key as long after any direction, so that late fingers cannot turn the player after
// the aim or move the list's cursor.
TEST(StoredPlanTest, EveryShotTurnsAFingersLagBeforeItsFire) {
  int fired = 0;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    const std::optional<mission_test::StoredPlan> p = mission_test::ReadStoredPlan(w);
    if (!p) continue;
    const Shots shots = ShotsOf(p->plan);
    fired += shots.fired;
    for (const std::string& press : shots.hasty) ADD_FAILURE() << w.Name() << ": " << press;
  }
  EXPECT_GT(fired, 0) << "no plan of the rule shoots";
}

}  // namespace
