// Every way a player reaches a goal of a built-in stage, played through the real frame loop:
// standing on the goal's floor either side of it, and arriving there down or up a ladder or by
// a drop; from each, every step toward the goal (held for 1, 2, 3, ... frames, running,
// sneaking and crouched, then let go). Wherever the player comes to rest over the goal's lit
// picture the stage ends, and the goal takes no player standing anywhere else: what is drawn
// says where the goal takes the player.
//
// The stage is played with its story's triggers, shutters and enemies out of the way and its
// goal open (a goal that waits for targets opens where it stands): this is about the goal and
// the ground around it. The lit stretch is measured from the goal's picture as the data set
// paints it (tests/tools/dataset/goal_picture.h).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/mission/player_modes.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/player_actions.h"
#include "game/data/stage_format.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/mission/route_walker.h"
#include "tests/game/mission/stage_arrival.h"
#include "tests/game/mission/stage_places.h"
#include "tests/tools/dataset/goal_picture.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace mission_test {

// How a player comes to stand beside a goal.
struct GoalApproach {
  stage_route::Spot goal;  // the goal's cell
  std::string how;         // "standing on its floor", "down a ladder", "up a ladder", "by a drop"
  stage_route::Spot from;  // where the last move starts (standing on its floor: the spot itself)
  std::optional<stage_route::Move> move;
  stage_route::Spot at;  // where the player comes to rest beside the goal
};

// How many cells either side of its picture a player stands, or arrives, to count as beside
// a goal.
constexpr int kBesideGoalCells = 3;

// The record as these plays take it: no story triggers, no shutters, every goal open.
inline std::string GoalGroundOf(const dataset::StageInfo& stage) {
  std::string record = WithoutStoryTriggers(dataset::StageRecord(stage));
  for (size_t i = 0; i < static_cast<size_t>(stage_route::kColumns * stage_route::kRows); ++i) {
    const int code = static_cast<uint8_t>(record[i]);
    if (code == tile::kWaitingGoal) record[i] = static_cast<char>(tile::kGoal);
    if (tile::IsShutter(code)) record[i] = 0;
  }
  return record;
}

inline std::vector<GoalApproach> GoalApproaches(const dataset::StageInfo& stage, const std::string& record) {
  namespace sr = stage_route;
  const dataset::StageNeeds needs = dataset::NeedsOf(stage);
  const int character = dataset::RouteCharacterOf(stage.family);
  std::vector<sr::Spot> goals;
  for (int i = 0; i < sr::kColumns * sr::kRows; ++i) {
    if (static_cast<uint8_t>(record[static_cast<size_t>(i)]) == tile::kGoal) goals.push_back({i % sr::kColumns, i / sr::kColumns});
  }
  std::vector<GoalApproach> out;
  if (goals.empty()) return out;
  auto beside = [](const sr::Spot& g, const sr::Spot& s) {
    return s.row == g.row && s.column >= g.column - kBesideGoalCells && s.column <= g.column + 1 + kBesideGoalCells &&
           !goal::Takes(s.WorldX(), s.WorldY(), g.column * sr::kCellSize, g.row * sr::kCellSize);
  };
  const sr::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  sr::MoveGraph graph(map);
  graph.Allow(dataset::AbilitiesOf(needs));
  for (const sr::Spot& s : StandingSpots(record, needs, character)) {
    for (const sr::Spot& g : goals) {
      if (beside(g, s)) out.push_back({g, "standing on its floor", s, std::nullopt, s});
    }
    for (const sr::Move& m : graph.MovesFrom(s)) {
      const bool ladder = m.kind == sr::MoveKind::kClimbDown || m.kind == sr::MoveKind::kClimbUp;
      const bool drop = (m.kind == sr::MoveKind::kWalk || m.kind == sr::MoveKind::kSink) && m.to.row > s.row;
      if (!ladder && !drop) continue;
      for (const sr::Spot& g : goals) {
        if (!beside(g, m.to)) continue;
        const std::string how = ladder ? (m.kind == sr::MoveKind::kClimbDown ? "down a ladder" : "up a ladder") : "by a drop";
        const bool known = std::any_of(out.begin(), out.end(), [&](const GoalApproach& a) {
          return a.goal == g && a.how == how && a.at == m.to;
        });
        if (!known) out.push_back({g, how, s, m, m.to});
      }
    }
  }
  return out;
}

inline bool GoalTookThePlayer() {
  const int a = player.action;
  return a == player_action::kGoal || (a >= player_action::kResultFade && a <= player_action::kResultLast);
}

// Whether the player at world (x, y) stands over the lit stretch of the goal at `g`: the
// player's point, widened as the goal's test widens it, over the stretch, on the goal's floor.
inline bool OverLitGoal(int x, int y, const stage_route::Spot& g) {
  static const dataset_test::LitStretch lit = dataset_test::GoalLitStretch(tile::kGoal);
  const int left = g.column * stage_route::kCellSize, top = g.row * stage_route::kCellSize;
  return x + goal::kReachX > left + lit.from && x - goal::kReachX < left + lit.to && y + goal::kReachY > top &&
         y - goal::kReachY < top + goal::kPictureHeight;
}

struct GoalGait {
  const char* name;
  std::vector<int> keys;  // held with the direction
};

// Plays every approach to every goal of the stage and every step from it; a failure for each
// place where the player rests over the lit goal and the stage goes on, or the goal takes a
// player standing off it.
inline void StepOntoEveryGoal(const dataset::StageInfo& stage) {
  namespace sr = stage_route;
  namespace key = platform::key;
  const std::string record = GoalGroundOf(stage);
  const std::vector<GoalApproach> approaches = GoalApproaches(stage, record);
  // Every goal stands on a floor the player walks onto it by.
  ASSERT_FALSE(approaches.empty()) << stage.path << ": no way to its goal";
  MissionHarness h;
  EnterWithoutEnemies(h, stage, record);
  if (::testing::Test::HasFatalFailure()) return;
  MissionSnapshot loaded;
  loaded.Take();
  const GoalGait gaits[] = {{"running", {}}, {"sneaking", {key::kA}}, {"crouched", {key::kDown}}};
  int failures = 0;
  constexpr int kMaxFailures = 8;
  auto fail = [&](const std::string& what) {
    if (++failures <= kMaxFailures) ADD_FAILURE() << what;
  };
  for (const GoalApproach& a : approaches) {
    const int left = a.goal.column * sr::kCellSize;
    const std::string name = stage.path + ", the goal at column " + std::to_string(a.goal.column) + " row " +
                             std::to_string(a.goal.row) + ", " + a.how + " to column " + std::to_string(a.at.column);
    loaded.Restore();
    PutPlayerAt(a.from.WorldX(), a.from.WorldY());
    for (int f = 0; f < 30 && !(Standing() && player.walkCounter == 0); ++f) h.Frame({});
    if (a.move) {
      std::string why;
      Walker walker(h);
      if (!walker.Play(*a.move, why)) {
        fail(name + ": the move did not play: " + why);
        continue;
      }
    }
    // At rest where it arrived.
    if (!GoalTookThePlayer() && OverLitGoal(PlayerWorldX(), PlayerWorldY(), a.goal)) {
      fail(name + ": the player arrives at rest at world x " + std::to_string(PlayerWorldX()) + " over the lit goal, and the stage goes on");
    }
    if (GoalTookThePlayer()) continue;
    MissionSnapshot arrived;
    arrived.Take();
    const int toward = left + goal::kPictureWidth / 2 > PlayerWorldX() ? key::kRight : key::kLeft;
    const bool rightward = toward == key::kRight;
    for (const GoalGait& gait : gaits) {
      arrived.Restore();
      std::vector<int> keys = gait.keys;
      keys.push_back(toward);
      int still = 0;
      for (int n = 1; n <= 400; ++n) {
        const int before = PlayerWorldX();
        h.Frame(keys);
        still = PlayerWorldX() == before ? still + 1 : 0;
        const std::string step = name + ", " + std::to_string(n) + " frame" + (n == 1 ? "" : "s") + " " + gait.name + " " +
                                 (rightward ? "right" : "left");
        if (GoalTookThePlayer()) {
          if (!OverLitGoal(PlayerWorldX(), PlayerWorldY(), a.goal)) {
            fail(step + ": the goal takes the player at world x " + std::to_string(PlayerWorldX()) + ", off its lit stretch");
          }
          break;
        }
        MissionSnapshot held;
        held.Take();
        // Let go and stand still.
        for (int f = 0; f < 3; ++f) h.Frame({});
        const int x = PlayerWorldX(), y = PlayerWorldY();
        h.Frame({});
        const bool atRest = Standing() && player.walkCounter == 0 && PlayerWorldX() == x && PlayerWorldY() == y;
        if (atRest && !GoalTookThePlayer() && OverLitGoal(x, y, a.goal)) {
          fail(step + ", let go: the player rests at world x " + std::to_string(x) + " over the lit goal, and the stage goes on");
        } else if (GoalTookThePlayer() && !OverLitGoal(PlayerWorldX(), PlayerWorldY(), a.goal)) {
          fail(step + ", let go: the goal takes the player at world x " + std::to_string(PlayerWorldX()) + ", off its lit stretch");
        }
        held.Restore();
        const bool past = rightward ? PlayerWorldX() - goal::kReachX >= left + goal::kPictureWidth
                                    : PlayerWorldX() + goal::kReachX <= left;
        if (past || still >= 3) break;
      }
    }
  }
  EXPECT_LE(failures, kMaxFailures) << stage.path << ": " << failures << " failures in all";
}

}  // namespace mission_test
