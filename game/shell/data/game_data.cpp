/*
 * Defines the global game, player and campaign records and resets them: ResetGameData at program
 * start and ResetNewGame when a run begins, both through shared helpers that clear the inventory
 * and the run's progress. The screen-object deletions empty every screen slot, deleting held
 * objects before retired ones.
 */
#include "game/shell/data/game_data.h"

#include <cstring>

#include "game/shell/data/campaign_state.h"
#include "game/shell/data/gadgets.h"

GameData game;
Player player;
CampaignState campaign;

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
  // After every slot is marked unowned, gadget 0 and the ration start with one each.
  player.gadgets[0] = 1;
  player.gadgets[gadget::kRation] = 1;
}

void ClearRunProgress() {
  // A zero screenEntered lets the next screen run its entry first.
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

// Relies on ClearInventory having run first, so only the listed weapons become owned; a character
// past 2 gets none.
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
      // ResetNewGame clears the save record before this runs, so the mark outlasts the reset.
      game.files.saveRecord[kSecondCharacterMark] = 1;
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
  std::memset(game.files.saveRecord, 0, sizeof game.files.saveRecord);
  std::memset(game.files.checkpoint, 0, sizeof game.files.checkpoint);
  player.selectedGadget = gadget::kNone;
  game.missionRules[kRuleKeyItem] = 0;
  ClearInventory();
  // This comes last because the loadout and the second character's mark must follow the memsets
  // and the inventory clear.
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
  // Retired objects go too, so nothing of any screen outlives the call.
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
