// A player who comes into a built-in stage and stands still there for three seconds, with
// every enemy of the stage in place: the stage as the data set builds it, loaded as its mode
// loads it, entered by its start, a landing or a door. Where the player then stands on the
// screen, the HUD's panels leave it in sight.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/data/game_data.h"
#include "game/data/player_actions.h"
#include "tests/game/mission/mission_harness.h"
#include "tools/dataset/stage_maps.h"

namespace mission_test {

constexpr int kArrivalFrames = 180;

inline std::string ArrivalName(const dataset::StageInfo& stage, const dataset::Arrival& a) {
  const std::string way = a.door != 0 ? "door " + std::to_string(a.door) : a.landing >= 0 ? "landing" : "start";
  return stage.path + " " + way + " (" + std::to_string(a.column) + ", " + std::to_string(a.row) + ")";
}

// Loads the stage in its own mode and character and puts the player at the way in; the
// stage's record is `record`, or when empty the data set's without the story's triggers (the
// talks they start would pause the enemies; the arrival is met without).
inline bool EnterStage(MissionHarness& h, const dataset::StageInfo& stage, const dataset::Arrival& a,
                       std::string record = {}) {
  if (record.empty()) record = WithoutStoryTriggers(dataset::StageRecord(stage));
  const std::string path = stage.path;
  h.WriteData(path, record);
  game.shell.area = static_cast<uint8_t>(stage.area);
  game.shell.subStage = static_cast<uint8_t>(stage.index);
  switch (stage.family) {
    case dataset::StageFamily::kFirstStory:
    case dataset::StageFamily::kSecondStory:
      game.shell.gameMode = kModeStory;
      game.shell.character = stage.family == dataset::StageFamily::kFirstStory ? 0 : 1;
      break;
    case dataset::StageFamily::kThirdStory:
      game.shell.gameMode = kModeThirdStory;
      game.shell.character = 2;
      game.shell.missionNumber = static_cast<uint8_t>(stage.index + 1);
      break;
    case dataset::StageFamily::kVr:
      game.shell.gameMode = kModeVr;
      game.shell.vrCategory = static_cast<uint16_t>(stage.area + 1);  // counted from 1, as the menu sets it
      game.shell.vrMission = static_cast<uint16_t>(stage.index);
      break;
  }
  player.entryDoor = static_cast<int16_t>(a.door);
  if (!h.LoadCurrentStage()) return false;
  if (a.landing >= 0) {
    // The story scene drops the player into the stage and hands it over where it lands: on
    // the floor under the drop, on the stage's first screen.
    player.x = a.column * 40 + 20 - game.mission.scrollX;
    player.y = (a.row + 1) * 40 - 38 + game.mission.scrollY;
  }
  return true;
}

// Enters the stage by its first way in with no enemies about, for the tests of the geometry
// alone (where a goal takes the player, where an idle player rests), and runs the mission's
// first frames until the player is free (the third agent shows its start pose first). A test
// of a road or a campaign enters by EnterStage and meets the enemies as a player does.
inline void EnterWithoutEnemies(MissionHarness& h, const dataset::StageInfo& stage, const std::string& record) {
  const std::vector<dataset::Arrival> arrivals = dataset::ArrivalsIn(record, dataset::NeedsOf(stage));
  ASSERT_FALSE(arrivals.empty()) << stage.path;
  ASSERT_TRUE(EnterStage(h, stage, arrivals.front(), record)) << stage.path;
  ResetEnemies();  // the geometry alone: the player's own moves, with nobody about
  h.Frame({});
  for (int f = 0; f < 200 && player.action != player_action::kFree; ++f) h.Frame({});
}

// Three seconds of standing still: nobody notices the player, nothing hurts or catches it,
// and the HUD leaves it in sight.
inline void StandStillAtArrival(const dataset::StageInfo& stage, const dataset::Arrival& a) {
  const std::string name = ArrivalName(stage, a);
  MissionHarness h;
  ASSERT_TRUE(EnterStage(h, stage, a)) << name << ": the stage did not load";
  const int life = player.life;
  for (int f = 0; f < kArrivalFrames; ++f) {
    h.Frame({});
    std::string what;
    if (player.wasCaught != 0) what = "caught";
    if (player.life < life) what = "hit";
    if (game.shell.detections != 0 || game.mission.alertCountdown != 0 || game.mission.vrDiscoveries != 0)
      what = "seen, an alert";
    for (const Enemy& e : enemies) {
      if (e.state == kEnemyActive && (e.kind == 1 || e.kind == 2) && (e.mode == 2 || e.mode == 3)) what = "noticed by a soldier";
    }
    if (!what.empty()) {
      // The enemies near enough to have done it, by kind and cell.
      std::string near;
      const int x = player.x + game.mission.scrollX, y = player.y - game.mission.scrollY;
      for (const Enemy& e : enemies) {
        if (e.state != kEnemyActive || std::abs(e.x - x) > 800 || std::abs(e.y - y) > 400) continue;
        near += " kind " + std::to_string(e.kind) + " at (" + std::to_string(e.x / 40) + ", " + std::to_string(e.y / 40) + ")";
      }
      ADD_FAILURE() << name << ": " << what << " at frame " << f + 1 << "; near:" << near;
      return;
    }
  }
  // Where the mission frame's camera shows the player, no panel of the HUD covers it (a scene
  // that drops the player in places the camera itself).
  if (a.landing < 0) {
    EXPECT_FALSE(dataset::UnderHud(player.x, player.y)) << name << ": at (" << player.x << ", " << player.y << ") on the screen, under the HUD";
  }
}

}  // namespace mission_test
