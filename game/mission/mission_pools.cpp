#include "game/mission/mission_pools.h"

#include <cstring>

#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"

void ResetMissionPools() {
  ResetMapObjectPools();
  ResetEnemies();
  ResetShots();
  ResetEffects();
}

void ResetStageState() {
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  game.mission.paused = 0;
  game.mission.alertCountdown = 0;
  game.mission.alertHold = 0;
  game.mission.mapObjectCount = 0;
  game.shell.gameOverFade = 0;
  game.shell.missionRules[kRuleKeyItem] = 0;
  game.mission.reinforcementsCalled = 0;

  // Only the inventory, the life, the door the stage is entered by and the control lock
  // outlive a stage; every other field of the record is per stage.
  const Player kept = player;
  player = Player{};
  player.locked = kept.locked;
  player.lifeMax = kept.lifeMax;
  player.life = kept.life;
  player.entryDoor = kept.entryDoor;
  player.selectedWeapon = kept.selectedWeapon;
  player.selectedGadget = kept.selectedGadget;
  player.storedGadget = kept.storedGadget;
  std::memcpy(player.weapons, kept.weapons, sizeof player.weapons);
  std::memcpy(player.items, kept.items, sizeof player.items);
  std::memcpy(player.gadgets, kept.gadgets, sizeof player.gadgets);
  player.standOn = kNoObject;

  ResetMissionPools();
  game.mission.stageTargetsDestroyed = 0;
  game.mission.stageEventTriggered = 0;
  game.mission.stageFade = 0;
  std::memset(game.mission.doorDestinations, 0, sizeof game.mission.doorDestinations);
}
