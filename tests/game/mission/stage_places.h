// The places a player stands at in a built-in stage, as the data-set builder's route check
// finds them, and a player put at one of them for the tests that ask what happens there.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "game/data/player_actions.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace mission_test {

// The spots a player stands at in the record, coming in by every way in and moving as the
// route check moves it, with no shutter opened on the way (one opened by hand would leave the
// player standing in the shutter's place), each once, in the order first reached.
inline std::vector<stage_route::Spot> StandingSpots(const std::string& record, const dataset::StageNeeds& needs,
                                                     int character) {
  namespace sr = stage_route;
  const sr::StageMap map(reinterpret_cast<const uint8_t*>(record.data()), character);
  sr::MoveGraph graph(map);
  graph.Allow(dataset::AbilitiesOf(needs));
  std::vector<bool> seen(static_cast<size_t>(sr::kColumns * sr::kRows), false);
  std::vector<sr::Spot> spots;
  for (const dataset::Arrival& a : dataset::ArrivalsIn(record, needs)) {
    if (seen[static_cast<size_t>(a.row * sr::kColumns + a.column)]) continue;
    const sr::Routes routes(graph, sr::Spot{a.column, a.row});
    for (const sr::Routes::Place& p : routes.Places()) {
      const size_t i = static_cast<size_t>(p.spot.row * sr::kColumns + p.spot.column);
      if (p.state.open != 0 || seen[i]) continue;
      seen[i] = true;
      spots.push_back(p.spot);
    }
  }
  return spots;
}

// Puts the player at world (x, y), free and standing (its feet on what is under it, if
// anything), nothing held or under way, with the camera where it follows a player there.
inline void PutPlayerAt(int x, int y) {
  Player& p = player;
  game.mission.scrollX = std::clamp(x - 390, 0, MaxScrollX());
  game.mission.scrollY = std::clamp(300 - y, MinScrollY(), 0);
  p.x = x - game.mission.scrollX;
  p.y = y + game.mission.scrollY;
  p.action = player_action::kFree;
  p.actionTimer = 0;
  p.flight = Flight::kNone;
  p.fallFrames = p.fallStep = p.jumpPower = 0;
  p.rising = p.headBump = 0;
  p.climbing = p.hanging = p.straddling = p.crawling = p.crouching = p.sliding = 0;
  p.walkCounter = 0;
}

inline int PlayerWorldX() { return player.x + game.mission.scrollX; }
inline int PlayerWorldY() { return player.y - game.mission.scrollY; }

}  // namespace mission_test
