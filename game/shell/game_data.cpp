/*
 * Defines the global game and player records and the resets of a run: ResetGameData at program
 * start, ResetStageState before each stage, ResetNewGame when a run begins, and the deletion of
 * every screen slot. ResetStageState keeps the inventory and life across stages, while everything
 * else in the player record returns to its default.
 */
#include "game/shell/game_data.h"

#include <cstring>

#include "game/mission/mission_pools.h"
#include "game/shell/data/gadgets.h"

GameData game;
Player player;

namespace {

constexpr int kStartingLife = 100;
// Rule 0 of every run starts at this value until a stage file sets the rules.
constexpr uint8_t kFirstRuleAtStart = 2;
// Save-record byte that marks a run of the second character.
constexpr int kSecondCharacterMark = 67;

void ClearInventory() {
  for (uint16_t& count : player.weapons) count = kNotOwned;
  for (uint16_t& count : player.items) count = kNotOwned;
  for (uint16_t& count : player.gadgets) count = kNotOwned;
  player.gadgets[0] = 1;
  player.gadgets[gadget::kRation] = 1;
}

void ClearRunProgress() {
  game.screenEntered = 0;
  game.missionNumber = 1;
  game.area = 0;
  game.subStage = 0;
  game.nextArea = 0;
  game.nextSubStage = 0;
  game.detections = 0;
  game.incapacitations = 0;
  game.targetsDestroyed = 0;
}

}  // namespace

void ResetGameData() {
  game.missionRules[0] = kFirstRuleAtStart;
  game.missionRules[kRuleKeyItem] = 0;
  game.playedFromSlotList = 0;

  player.lifeMax = kStartingLife;
  player.life = player.lifeMax;
  player.selectedGadget = gadget::kNone;
  ClearInventory();

  ClearRunProgress();
  std::memset(game.clearRecords, 0, sizeof game.clearRecords);
  std::memset(game.visitRecords, 0, sizeof game.visitRecords);

  game.saveSlot = 1;
  game.character = 0;
  game.costume = 0;
}

// Called at program start after ResetGameData and after each cleared story mission. The next stage
// therefore starts with the camera at the origin, no alert and no map objects.
void ResetStageState() {
  game.scrollX = 0;
  game.scrollY = 0;
  game.paused = 0;
  game.alertCountdown = 0;
  game.alertHold = 0;
  game.mapObjectCount = 0;
  game.gameOverFade = 0;
  game.missionRules[kRuleKeyItem] = 0;
  game.reinforcementsCalled = 0;

  // Only the inventory, the life, the door the stage is entered by and the control lock
  // outlive a stage; every other field of the record is per stage.
  const Player kept = player;
  // The whole record is copied and then rebuilt from its default, so any field added to Player is
  // per stage unless it is copied back below.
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
  // Set after the rebuild so that the player begins a stage standing on no object.
  player.standOn = kNoObject;

  // The stage's own counters and the door destinations it loads are cleared along with the pools,
  // so nothing of the last stage carries into the next.
  ResetMissionPools();
  game.stageTargetsDestroyed = 0;
  game.stageEventTriggered = 0;
  game.stageFade = 0;
  std::memset(game.doorDestinations, 0, sizeof game.doorDestinations);
}

void GiveStartingLoadout() {
  player.lifeMax = kStartingLife;
  player.life = kStartingLife;
  switch (game.character) {
    case 0:
      player.selectedWeapon = 0;
      player.weapons[0] = 8;
      player.weapons[2] = 8;
      break;
    case 1:
      player.selectedWeapon = 2;
      player.weapons[1] = 4;
      player.weapons[2] = 12;
      player.weapons[8] = 8;
      // ResetNewGame clears the save record before calling here, so this mark survives.
      game.saveRecord[kSecondCharacterMark] = 1;
      break;
    case 2:
      player.selectedWeapon = 12;
      player.weapons[12] = 10;
      break;
    default:
      break;
  }
}

void ResetNewGame() {
  game.playedFromSlotList = 0;
  game.scrollX = 0;
  game.scrollY = 0;
  player.lifeMax = kStartingLife;
  player.life = kStartingLife;
  ClearRunProgress();
  std::memset(game.saveRecord, 0, sizeof game.saveRecord);
  std::memset(game.checkpoint, 0, sizeof game.checkpoint);
  player.selectedGadget = gadget::kNone;
  game.missionRules[kRuleKeyItem] = 0;
  ClearInventory();
  // This runs last so the loadout lands on the inventory that ClearInventory has just emptied.
  GiveStartingLoadout();
}

void DeleteAllScreenObjects() {
  game.editor.Delete();
  game.briefing.Delete();
  game.eventPlayer.Delete();
  game.storyScene.Delete();
  game.newGameSetup.Delete();
  game.saveSelect.Delete();
  game.vrMenu.Delete();
  // Retired objects are destroyed too, leaving every slot empty.
  DeleteRetiredScreenObjects();
}

// RunFrame calls this at the end of each frame, once no retired screen's code can still be
// running.
void DeleteRetiredScreenObjects() {
  game.editor.DeleteRetired();
  game.briefing.DeleteRetired();
  game.eventPlayer.DeleteRetired();
  game.storyScene.DeleteRetired();
  game.newGameSetup.DeleteRetired();
  game.saveSelect.DeleteRetired();
  game.vrMenu.DeleteRetired();
}
