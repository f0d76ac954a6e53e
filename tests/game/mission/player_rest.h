// With no key held the player comes to rest within a few frames wherever it stands: put at a
// place of a built-in stage where it stands (stage_places.h), with nothing held, it keeps its
// place from the kSettleFrames-th frame on, and the figure drawn for it stands over its point
// (player_figure.h); a pause opened and closed there leaves it so. Left out are a place on a
// goal, which ends the stage there, and one whose floor carries the player on by itself (a
// conveyor belt) or gives way under it (a crumbling block, a pitfall, a vanishing block): the
// player rests there until the floor moves.
//
// The player is put down by hand: at a ladder's foot, whose cell its feet overlap, the ladder
// carries it onto that cell on the first frame (the map objects have not yet told it that it
// touches the ladder, as they have told a player who walked or climbed there) and it falls back
// within ten frames. The settling frames cover that; no way into a stage of the data set lies at
// a ladder's foot.
//
// The stage is played with its story's triggers and its enemies out of the way: this is about
// the player and the ground it stands on.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/mission/player_modes.h"
#include "game/data/game_data.h"
#include "game/data/stage_format.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/mission/player_figure.h"
#include "tests/game/mission/route_walker.h"
#include "tests/game/mission/stage_arrival.h"
#include "tests/game/mission/stage_places.h"
#include "tools/dataset/stage_maps.h"
#include "platform/input/input.h"
#include "tools/dataset/stage_route.h"

namespace mission_test {

constexpr int kSettleFrames = 20;
constexpr int kRestFrames = 50;

inline bool FloorMovesOnItsOwn(int kind) {
  return kind == tile::kConveyorRight || kind == tile::kConveyorLeft || kind == tile::kReturningCrumble ||
         kind == tile::kCrumble || kind == tile::kPitfallFirst || kind == tile::kPitfallLast ||
         (kind >= tile::kVanishingFirst && kind <= tile::kVanishingLast);
}

// What the player put at world (x, y) with no key held does that is no rest; empty when it
// comes to rest, or stands on a floor that moves on its own.
inline std::string RestAt(MissionHarness& h, int x, int y) {
  PutPlayerAt(x, y);
  for (int f = 0; f < kSettleFrames; ++f) h.Frame({});
  // Standing on a goal ends the stage there: nothing to rest for.
  if (FloorMovesOnItsOwn(StoodOnKind()) || player.action >= player_action::kGoal) return {};
  const int restX = PlayerWorldX(), restY = PlayerWorldY();
  for (int f = kSettleFrames + 1; f <= kSettleFrames + kRestFrames; ++f) {
    // Halfway, a pause opened and closed again with the pause key.
    const int opens = kSettleFrames + kRestFrames / 2, closes = opens + 6;
    h.Frame(f == opens || f == closes ? std::vector<int>{platform::key::kS} : std::vector<int>{});
    const std::string at = "frame " + std::to_string(f) + ": ";
    if ((f == opens && game.mission.paused == 0) || (f == closes && game.mission.paused != 0)) {
      return at + "the pause key did not " + (f == opens ? "open" : "close") + " the pause";
    }
    if (PlayerWorldX() != restX || PlayerWorldY() != restY) {
      return at + "moved from world (" + std::to_string(restX) + ", " + std::to_string(restY) + ") to (" +
             std::to_string(PlayerWorldX()) + ", " + std::to_string(PlayerWorldY()) + ")";
    }
    const FigurePlace figure = DrawnFigure();
    if (!figure.drawn) return at + "no figure drawn";
    if (std::abs(figure.x - player.x) > kFigureSlackX || std::abs(figure.feet - (player.y + kFigureFeetBelowCentre)) > kFigureSlackFeet) {
      return at + "the figure drawn " + std::to_string(figure.x - player.x) + " pixels across and " +
             std::to_string(figure.feet - (player.y + kFigureFeetBelowCentre)) + " down from where the player stands";
    }
  }
  return {};
}

// What the player's movement meets of a place: the solid blocks, ladders and the things it
// acts on within two cells either way (empty cells, scenery, items and enemies alike count
// as nothing). Two places alike in it rest alike.
inline std::string Neighbourhood(const std::string& record, const stage_route::Spot& s) {
  std::string n;
  for (int r = s.row - 2; r <= s.row + 2; ++r) {
    for (int c = s.column - 2; c <= s.column + 2; ++c) {
      const int code = c < 0 || r < 0 || c >= stage_route::kColumns || r >= stage_route::kRows
                           ? tile::kBlock
                           : static_cast<uint8_t>(record[static_cast<size_t>(r * stage_route::kColumns + c)]);
      const bool nothing = code == 0 || (code >= tile::kTalkTriggerFirst && code <= tile::kScriptedTrigger) ||
                           (code >= tile::kStartFirst && code <= tile::kStartLast) || code >= tile::kSceneryFirst;
      const bool block = code >= tile::kBlock && code <= tile::kBlockLast;
      n += nothing ? '.' : block ? '#' : static_cast<char>(code);
    }
  }
  return n;
}

// Plays the rest at each of `spots` of the stage; a failure for each place where the player
// does not come to rest. `seen`, when given, holds the neighbourhoods already played (each is
// played once) and receives this stage's.
inline void RestEverywhere(const dataset::StageInfo& stage, std::set<std::string>* seen = nullptr) {
  const std::string record = WithoutStoryTriggers(dataset::StageRecord(stage));
  const std::vector<stage_route::Spot> all =
      StandingSpots(record, dataset::NeedsOf(stage), dataset::RouteCharacterOf(stage.family));
  std::vector<stage_route::Spot> spots;
  for (const stage_route::Spot& s : all) {
    if (seen == nullptr || seen->insert(Neighbourhood(record, s)).second) spots.push_back(s);
  }
  if (spots.empty()) return;
  MissionHarness h;
  EnterWithoutEnemies(h, stage, record);
  if (::testing::Test::HasFatalFailure()) return;
  MissionSnapshot loaded;
  loaded.Take();
  int failures = 0;
  for (const stage_route::Spot& s : spots) {
    loaded.Restore();
    const std::string why = RestAt(h, s.WorldX(), s.WorldY());
    if (!why.empty() && ++failures <= 8) {
      ADD_FAILURE() << stage.path << ": the player put at column " << s.column << ", row " << s.row << " with no key held: " << why;
    }
  }
  EXPECT_EQ(failures, 0) << stage.path << ": " << failures << " of " << spots.size() << " places";
}

}  // namespace mission_test
