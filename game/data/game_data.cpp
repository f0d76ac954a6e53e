/*
 * Holds the one global game object and the resets that start a run or a new game. ResetGameData
 * clears rules, life, inventory, run progress and stage records, then picks save slot 1 and
 * character 0. ResetNewGame instead wipes the save and checkpoint images and ends by handing out
 * the current character's loadout. The screen-object slots are torn down in a fixed order, with
 * retired objects last.
 */
#include "game/data/game_data.h"

#include <cstring>

#include "game/data/campaign_state.h"
#include "game/data/gadgets.h"

GameData game;

namespace {

constexpr int kStartingLife = 100;
// Rule 0 of every run starts at this value until a stage file sets the rules.
constexpr uint8_t kFirstRuleAtStart = 2;

void ClearInventory() {
  for (uint16_t& count : player.weapons) count = kNotOwned;
  for (uint16_t& count : player.items) count = kNotOwned;
  for (uint16_t& count : player.gadgets) count = kNotOwned;
  // Gadget 0 and the ration start owned with one each; every other count is kNotOwned.
  player.gadgets[0] = 1;
  player.gadgets[gadget::kRation] = 1;
}

void ClearRunProgress() {
  game.shell.screenEntered = 0;
  game.shell.missionNumber = 1;
  game.shell.area = 0;
  game.shell.subStage = 0;
  game.shell.nextArea = 0;
  game.shell.nextSubStage = 0;
  ClearRunCounters();
}

}  // namespace

void ClearRunCounters() {
  game.shell.detections = 0;
  game.shell.incapacitations = 0;
  game.shell.targetsDestroyed = 0;
}

void ResetGameData() {
  game.shell.missionRules[0] = kFirstRuleAtStart;
  game.shell.missionRules[kRuleKeyItem] = 0;
  game.shell.playedFromSlotList = 0;

  player.lifeMax = kStartingLife;
  player.life = player.lifeMax;
  player.selectedGadget = gadget::kNone;
  ClearInventory();

  ClearRunProgress();
  std::memset(game.shell.clearRecords, 0, sizeof game.shell.clearRecords);
  std::memset(game.shell.visitRecords, 0, sizeof game.shell.visitRecords);

  game.shell.saveSlot = 1;
  game.shell.character = 0;
  game.shell.costume = 0;
}

void GiveStartingLoadout() {
  player.lifeMax = kStartingLife;
  player.life = kStartingLife;
  // Only characters 0 to 2 get weapons; any other value leaves the counts and the selected weapon
  // as they were. Counts are written, not added, onto the inventory the caller cleared.
  switch (game.shell.character) {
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
      // This goes into the save image, so it must come after ResetNewGame clears that image.
      game.files.saveRecord[save_byte::kStoryPickupHeld] = 1;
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
  game.shell.playedFromSlotList = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  player.lifeMax = kStartingLife;
  player.life = kStartingLife;
  ClearRunProgress();
  std::memset(game.files.saveRecord, 0, sizeof game.files.saveRecord);
  std::memset(game.files.checkpoint, 0, sizeof game.files.checkpoint);
  player.selectedGadget = gadget::kNone;
  game.shell.missionRules[kRuleKeyItem] = 0;
  ClearInventory();
  // This comes last because the loadout sets only its own weapon counts and a save byte, so the
  // inventory and save image must already be cleared.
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
  DeleteRetiredScreenObjects();
}

void DeleteRetiredScreenObjects() {
  game.editor.DeleteRetired();
  game.briefing.DeleteRetired();
  game.eventPlayer.DeleteRetired();
  game.storyScene.DeleteRetired();
  game.newGameSetup.DeleteRetired();
  game.saveSelect.DeleteRetired();
  game.vrMenu.DeleteRetired();
}
