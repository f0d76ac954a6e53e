// The mission snapshot puts back every part of the game record that a play can change, the
// mission's world whole among them.
#include <gtest/gtest.h>

#include "game/editor/vr_result.h"
#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "tests/game/mission/mission_harness.h"

namespace {

// Each case writes into a different part of the game record through a pair of function pointers.
// All parts are set to 1, the snapshot is taken, all are set to 2, and the snapshot is restored.
// Every part must then read 1 again, and the message names any part that did not.
TEST(MissionSnapshotTest, RestorePutsBackEveryPartOfTheRecord) {
  mission_test::MissionHarness h(1);
  struct Case {
    const char* part;
    void (*set)(int);
    int (*get)();
  };
  // The parts run from the save image and the shell through the mission's pools, shots, effects
  // and debris to the VR result panel and the stage editor, so a Restore that put back only some
  // of the record fails a case.
  const Case cases[] = {
      {"save image", [](int v) { game.files.saveRecord[300] = static_cast<uint8_t>(v); },
       [] { return int{game.files.saveRecord[300]}; }},
      {"shell", [](int v) { game.shell.missionRules[3] = static_cast<uint8_t>(v); },
       [] { return int{game.shell.missionRules[3]}; }},
      {"campaign screens", [](int v) { campaign.routeRow = v; }, [] { return int{campaign.routeRow}; }},
      {"mission fields", [](int v) { game.mission.alertCountdown = static_cast<uint16_t>(v); },
       [] { return int{game.mission.alertCountdown}; }},
      {"player", [](int v) { player.life = v; }, [] { return int{player.life}; }},
      {"map objects", [](int v) { pools.mapObjects[5].stepCounter = v; },
       [] { return int{pools.mapObjects[5].stepCounter}; }},
      {"enemies", [](int v) { enemies[7].param2 = v; }, [] { return int{enemies[7].param2}; }},
      {"shots", [](int v) { shots[3].value1 = v; }, [] { return int{shots[3].value1}; }},
      {"aim probe", [](int v) { aimProbe.endX = v; }, [] { return int{aimProbe.endX}; }},
      {"effects", [](int v) { effects[2].counter = v; }, [] { return int{effects[2].counter}; }},
      {"debris", [](int v) { debrisBursts[4].pieces[9].alpha = v; },
       [] { return int{debrisBursts[4].pieces[9].alpha}; }},
      {"VR result", [](int v) { vrResultPanel.place = static_cast<uint8_t>(v); },
       [] { return int{vrResultPanel.place}; }},
      {"stage editor", [](int v) { game.edit.editSkin = static_cast<uint8_t>(v); },
       [] { return int{game.edit.editSkin}; }},
  };
  // The values 1 and 2 differ, so a part that Restore left untouched still reads 2 and shows.
  for (const Case& c : cases) c.set(1);
  mission_test::MissionSnapshot snapshot;
  snapshot.Take();
  for (const Case& c : cases) c.set(2);
  snapshot.Restore();
  for (const Case& c : cases) EXPECT_EQ(c.get(), 1) << c.part;
}

}  // namespace
