// The slot screen of user stages, the editor object's life, and test play with its roads
// back.
#include <cstring>

#include "game/editor/stage_editor.h"
#include "game/editor/stage_file.h"
#include "game/mission/stage_loader.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/enemy_kinds.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

constexpr char kPointerPath[] = "gsx/98.png";
constexpr char kEraserPath[] = "gsx/99.png";
constexpr char kPanelPath[] = "patch/edit1.png";
constexpr char kCharPath[] = "patch/edit_char.png";
constexpr char kCursorSoundPath[] = "efx/edit01_cursor_01.wav";
constexpr int kCursorSoundBuffers = 3;
constexpr int kNoStreamOption = -1;

constexpr int kNoBulletKinds = 13;  // kinds 0..12 can be selected

// Slot-chosen buttons.
constexpr int kEditId = 0, kNewId = 1, kPlayId = 2;

}  // namespace

// slotNumber comes from game.edit.editSlot, which RunSlotList sets, so an editor built again after
// test play keeps the chosen slot.
StageEditor::StageEditor() : slotNumber(game.edit.editSlot) {
  buttons.reserve(64);
  player.selectedGadget = gadget::kNone;
  game.shell.costume = 0;
  cursorSound = LoadSound(kCursorSoundPath, kCursorSoundBuffers, kNoStreamOption);
  SetSoundVolume(game.files.seVolume, cursorSound);
  pointerGraph = LoadGraph(kPointerPath, 0);
  eraserGraph = LoadGraph(kEraserPath, 0);
  panelGraph = LoadGraph(kPanelPath, 0);
  charGraph = LoadGraph(kCharPath, 0);
}

StageEditor::~StageEditor() {
  ClearButtons();
  // A dialog still open when the object goes would hold its key-input slot for ever.
  if (keyInput >= 0) DeleteKeyInput(keyInput);
  for (int graph : {pointerGraph, eraserGraph, panelGraph, charGraph}) {
    if (graph > 0) DeleteGraph(graph, 0);
  }
  if (cursorSound >= 0) DeleteSound(cursorSound, 0);
}

void StageEditor::ClearButtons() { buttons.clear(); }

void StageEditor::UpdateSlotSelect(int) {
  // screenEntered is zero on the screen's first frame. The graphics load once, the slot list is
  // shown, and lastMode 99, which no mode uses, forces the buttons to be built.
  if (game.shell.screenEntered == 0) {
    LoadScreenGraphics();
    mode = edit_mode::kSlotList;
    game.shell.screenEntered = 1;
    lastMode = 99;
    clickHeld = 0;
  }
  Mouse m = ReadMouse();
  // Cleared before the hit test, so only a button under the pointer this frame can be acted on.
  hoveredId = kNoButton;
  if (lastMode != mode || rebuildButtons != 0) BuildButtons();
  lastMode = mode;
  HitTestAndDrawButtons(m);
  DrawTitlePanel();
  DrawPointer(m);
  // The wheel only keeps the click latch from clearing while it turns.
  m.wheel = GetMouseWheel();
  if (mode == edit_mode::kSlotList) {
    RunSlotList(m);
  } else if (mode == edit_mode::kSlotChosen) {
    RunSlotChosen(m);
  }
}

void StageEditor::RunSlotList(const Mouse& m) {
  if (m.left && game.edit.mouseLatch == 0 && hoveredId != kNoButton) {
    PlaySoundEffect(kSoundConfirm);
    game.edit.mouseLatch = 1;
    mode = edit_mode::kSlotChosen;
    // Button ids count from 0 and slots from 1, so id 0 picks slot 1; editSlot keeps it for the
    // next editor object.
    slotNumber = hoveredId + 1;
    game.edit.editSlot = slotNumber;
  } else if ((m.right && game.edit.mouseLatch == 0) || game.shell.action[kActionCancel] != 0) {
    PlaySoundEffect(kSoundCancel);
    game.shell.menuCursor = 0;
    game.shell.screenEntered = 0;
    game.shell.gameState = STATE_TITLE;
  } else if (m.wheel == 0) {
    // The latch clears only on a frame that takes neither branch and where the wheel is still.
    game.edit.mouseLatch = 0;
  }
}

void StageEditor::RunSlotChosen(const Mouse& m) {
  if (m.left && game.edit.mouseLatch == 0 && hoveredId != kNoButton) {
    switch (hoveredId) {
      case kEditId:
        game.edit.mouseLatch = 1;
        PlaySoundEffect(kSoundConfirm);
        // A file that cannot be read leaves the mode on this screen, because ReadStageFile changes
        // nothing then.
        ReadStageFile();
        break;
      case kNewId:
        PlaySoundEffect(kSoundConfirm);
        game.edit.mouseLatch = 1;
        StartNewStage();
        break;
      case kPlayId:
        PlaySoundEffect(kSoundConfirm);
        // This flag makes ReturnFromTestPlay send the player back to the slot screen instead of
        // the editor.
        game.shell.playedFromSlotList = 1;
        game.edit.mouseLatch = 1;
        // Test play starts only from a stage that was read whole.
        if (ReadStageFile() == 0) StartTestPlay();
        break;
      default:
        break;
    }
  } else if (m.right && game.edit.mouseLatch == 0) {
    PlayCursorSound();
    game.edit.mouseLatch = 1;
    mode = edit_mode::kSlotList;
  } else if (m.wheel == 0) {
    game.edit.mouseLatch = 0;
  }
}

void StageEditor::StartNewStage() {
  // A new stage starts one screen across and one down, with an empty name and map.
  mode = edit_mode::kMap;
  game.shell.screenEntered = 0;
  game.shell.gameState = STATE_EDITOR;
  std::memset(game.mission.stageBuffer, 0, sizeof game.mission.stageBuffer);
  std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
  std::memset(stageName, 0, sizeof stageName);
  game.edit.editScreensX = 1;
  game.edit.editScreensY = 1;
  darkness = 1;
  stealthMission = 0;
  atmosphere = 0;
}

void StageEditor::StartTestPlay() {
  game.shell.screenEntered = 0;
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.gameMode = kModeEditorTestPlay;
  player.life = 100;
  // Of the run's counters only the detections: the result panel scores no other.
  game.shell.detections = 0;
  player.x = 0;
  player.y = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;

  // Only filled slots are copied, as 16-bit words in the file record's order.
  for (int i = 0; i < kStageEnemyRecords; ++i) {
    const EditEnemy& e = game.edit.editEnemies[i];
    if (e.type == enemy_kind::kEmptyRecord) continue;
    uint16_t* r = game.mission.stageEnemyRecords[i];
    r[0] = static_cast<uint16_t>(e.type);
    r[1] = 0;
    r[2] = e.equipment;
    r[3] = static_cast<uint16_t>(e.facing);
    r[4] = static_cast<uint16_t>(e.param1);
    r[5] = static_cast<uint16_t>(e.param2);
    r[6] = e.initialBehaviour;
    r[7] = e.normalBehaviour;
    r[8] = e.attackBehaviour;
    r[9] = e.alertBehaviour;
  }
  // stageBuffer keeps the stage through mission play; RestoreAfterTestPlay reads it back into the
  // next editor object.
  StoreEditedStage(*this, game.mission.stageBuffer);

  game.shell.area = atmosphere;
  if (atmosphere == 3) game.shell.subStage = 4;
  // The mission number follows the atmosphere: 0 gives 1, 1 gives 4, 2 gives 7 and then 9, and 3
  // gives 10 and then 12.
  int mission = atmosphere * 3 + 1;
  if (mission >= 7 && mission <= 9) mission = 9;
  if (mission == 10 || mission == 11) mission = 12;
  game.shell.missionNumber = static_cast<uint8_t>(mission);

  for (int k = 0; k < kEquipCounts; ++k) {
    player.weapons[k] = equipCounts[k];
    // Slot 0 always keeps its count, even 0; every other empty slot becomes not owned.
    if (k >= 1 && equipCounts[k] == 0) player.weapons[k] = kNotOwned;
  }
  player.gadgets[0] = 0;
  for (int g = 1; g < kGadgetCount; ++g) player.gadgets[g] = kNotOwned;
  player.selectedWeapon = 0;
  // The first of the first 13 kinds with a count is selected. For example, counts of 0 in kinds 0
  // to 2 and 5 in kind 3 select 3; with no count at all, 0 stays.
  for (int k = 0; k < kNoBulletKinds; ++k) {
    if (equipCounts[k] > 0) {
      player.selectedWeapon = static_cast<int16_t>(k);
      break;
    }
  }
  player.storedGadget = gadget::kNone;
  game.shell.missionRules[kRuleKeyItem] = 0;
  save_layout::ClearMissionPieces(game.files.saveRecord);
  save_layout::ClearMissionPieces(game.files.checkpoint);
}

void StageEditor::RestoreAfterTestPlay() {
  LoadEditedStage(*this, game.mission.stageBuffer);
  game.shell.gameState = STATE_EDITOR;
}

void StageEditor::RestartTestPlay() {
  // The fresh object made by ReturnFromTestPlay takes the stage from stageBuffer before test play
  // is set up again.
  RestoreAfterTestPlay();
  StartTestPlay();
}

void StageEditor::LoadSlotAndEdit() {
  // The read's result is not checked: the editor state is entered either way, with the object's
  // fields unchanged when the file cannot be read.
  ReadStageFile();
  game.shell.gameState = STATE_EDITOR;
}

void ReturnFromTestPlay(bool restart) {
  game.editor.Create();
  game.shell.screenEntered = 0;
  if (restart) {
    game.shell.gameState = STATE_EDIT_RETEST;
  } else {
    // playedFromSlotList decides the road; it is set when Play was chosen on the slot screen.
    game.shell.gameState = game.shell.playedFromSlotList != 0 ? STATE_EDIT_SLOT_SELECT : STATE_EDIT_RETURN;
  }
}
