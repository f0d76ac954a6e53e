/*
 * Moves the edited stage between the editor's fields, the game object's map grid and enemy list,
 * and a flat stage record, and reads and writes that record as the slot's user stage file.
 * StoreEditedStage fills the record that WriteStageFile writes and that test play leaves in
 * stageBuffer. LoadEditedStage takes it back, both from a file ReadStageFile read whole and from
 * stageBuffer after test play. Both walk the same offsets, so a field added to one must be added
 * to the other.
 */
#include "game/editor/stage_file.h"

#include <cstdio>
#include <cstring>

#include "game/editor/editor_tables.h"
#include "game/editor/stage_editor.h"
#include "game/mission/stage_loader.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "runtime/api.h"

bool IsReadableStageName(const uint8_t* name, int size) {
  // The loop ends at the first zero byte, so a name whose first byte is 0 is readable. A two-byte
  // character takes its trail at i + 1, so a lead byte in the last place, say index 49 of 50,
  // fails the i + 1 >= size test.
  for (int i = 0; i < size && name[i] != 0; ++i) {
    const uint8_t b = name[i];
    if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!IsShiftJisLead(b) || i + 1 >= size) return false;
    const uint8_t t = name[++i];
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  return true;
}

void StoreEditedStage(const StageEditor& editor, uint8_t* record) {
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      // The record keeps the grid row by row, while mapGrid is column-major through GridIndex;
      // LoadEditedStage reverses the same mapping.
      record[stage_record::kGrid + row * kMapColumns + column] =
          static_cast<uint8_t>(game.mission.mapGrid[GridIndex(column, row)] & 0xFF);
    }
  }
  for (int i = 0; i < kStageEnemyRecords; ++i) {
    const EditEnemy& e = game.edit.editEnemies[i];
    uint8_t* r = record + stage_record::kEnemyRecords + i * kEnemyRecordBytes;
    r[0] = static_cast<uint8_t>(e.type);
    // Byte 1 is always written as 0 and never read back.
    r[1] = 0;
    r[2] = e.equipment;
    r[3] = static_cast<uint8_t>(e.facing);
    r[4] = static_cast<uint8_t>(e.param1);
    r[5] = static_cast<uint8_t>(e.param2);
    r[6] = e.initialBehaviour;
    r[7] = e.normalBehaviour;
    r[8] = e.attackBehaviour;
    r[9] = e.alertBehaviour;
  }
  record[stage_record::kScreensX] = game.edit.editScreensX;
  record[stage_record::kScreensY] = game.edit.editScreensY;
  record[stage_record::kAtmosphere] = editor.atmosphere;
  record[stage_record::kStealth] = editor.stealthMission;
  // The record stores lights on and the editor stores darkness. Darkness 0 becomes 1 and any other
  // darkness becomes 0, and a load turns a stored 0 into darkness 1, so the round trip keeps only
  // off or on.
  record[stage_record::kLightsOn] = editor.darkness == 0 ? 1 : 0;
  std::memcpy(record + stage_record::kName, editor.stageName, kStageNameBytes);
  for (int k = 0; k < kEquipCounts; ++k) {
    record[stage_record::kEquipment + k] = static_cast<uint8_t>(editor.equipCounts[k]);
  }
}

void LoadEditedStage(StageEditor& editor, const uint8_t* record) {
  std::memcpy(editor.stageName, record + stage_record::kName, kStageNameBytes);
  // The record's name field has no terminator of its own; the byte after the 50 copied ones closes
  // the string.
  editor.stageName[kStageNameBytes] = '\0';
  for (int k = 0; k < kEquipCounts; ++k) editor.equipCounts[k] = record[stage_record::kEquipment + k];
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      game.mission.mapGrid[GridIndex(column, row)] = record[stage_record::kGrid + row * kMapColumns + column];
    }
  }
  for (int i = 0; i < kStageEnemyRecords; ++i) {
    const uint8_t* r = record + stage_record::kEnemyRecords + i * kEnemyRecordBytes;
    EditEnemy& e = game.edit.editEnemies[i];
    // Reset first, so a dropped slot holds the default EditEnemy and not what an earlier stage
    // left there.
    e = EditEnemy{};
    // A type the editor does not offer is dropped: it could neither show nor change it.
    if (r[0] != enemy_kind::kEmptyRecord && EnemyTypeEntry(r[0]) == nullptr) continue;
    e.type = r[0];
    e.equipment = r[2];
    e.facing = r[3];
    e.param1 = r[4];
    e.param2 = r[5];
    e.initialBehaviour = r[6];
    e.normalBehaviour = r[7];
    e.attackBehaviour = r[8];
    e.alertBehaviour = r[9];
  }
  game.edit.editScreensX = record[stage_record::kScreensX];
  game.edit.editScreensY = record[stage_record::kScreensY];
  editor.atmosphere = record[stage_record::kAtmosphere];
  editor.stealthMission = record[stage_record::kStealth];
  editor.darkness = record[stage_record::kLightsOn] == 0 ? 1 : 0;
}

void StageEditor::WriteStageFile() {
  StoreEditedStage(*this, game.mission.stageBuffer);
  char path[32];
  UserStageFilePath(slotNumber, path, sizeof path);
  // The writer makes "stage/" when it is missing and replaces the old file only once the
  // new one is complete.
  if (WriteUserFile(path, game.mission.stageBuffer, kStageRecordBytes)) WaitTime(kUserFileWriteWaitMs);
}

int StageEditor::ReadStageFile() {
  char path[32];
  UserStageFilePath(slotNumber, path, sizeof path);
  // A file the game cannot take whole is no stage to edit: it is held, and only a save the
  // player agrees to replaces it.
  uint8_t record[kStageRecordBytes];
  if (ReadUserRecord(path, record, kStageRecordBytes) != UserFileRead::kRead) return -1;
  // The mode and state change only after the whole record was read; on failure the caller gets -1.
  mode = edit_mode::kMap;
  game.shell.gameState = STATE_EDITOR;
  game.shell.screenEntered = 0;
  LoadEditedStage(*this, record);
  return 0;
}
