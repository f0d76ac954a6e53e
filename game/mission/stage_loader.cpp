#include "game/mission/stage_loader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/stage_format.h"
#include "game/data/story_people.h"
#include "runtime/api.h"

namespace {

using stage_record::kCellSize;
constexpr int kFirstSplitSubStage = 14;
constexpr int kMissionRuleStealth = 1;
constexpr uint8_t kZeroRuleReads = 99;
// Third-character missions whose table byte 1 makes them stealth missions.
constexpr uint8_t kThirdStoryStealth[25] = {0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0, 2, 0, 0, 1, 2, 0, 0, 1, 1, 0, 0, 1};
constexpr int kSneakingVrCategory = 1;

int Cell(int column, int row) { return column * kMapRows + row; }

// A scene whose seen-flag would lie past the save record (a damaged table) counts as seen.
bool SceneSeen(int area, int subStage, int which) {
  const int flag = save_byte::kScenesSeen + game.shell.cinemaTable[area][subStage][which];
  return flag >= kSaveRecordBytes || game.files.checkpoint[flag] != 0;
}

bool AtStage(int area, int subStage) { return game.shell.area == area && game.shell.subStage == subStage; }

// Story objects 130..139 stand only until their scene has been seen, and some only in the
// stage whose scene they belong to.
bool StoryObjectWanted(int code) {
  for (const story_people::StoryPerson& p : story_people::kStoryPeople) {
    if (p.character != game.shell.character || code < p.firstKind || code > p.lastKind) continue;
    if (SceneSeen(p.area, p.subStage, p.which)) continue;
    if (!p.onlyThere || AtStage(p.area, p.subStage)) return true;
  }
  return false;
}

bool IsStartCell(int code) { return code >= tile::kStartFirst && code <= tile::kStartLast; }

// Each start cell moves the player there, so the last one scanned wins; in test play its
// code also names the character.
void PlaceAtStart(int code, int column, int row) {
  player.x = column * kCellSize + kCellSize / 2;
  player.y = row * kCellSize;
  if (game.shell.gameMode == kModeEditorTestPlay) game.shell.character = static_cast<uint8_t>(code - tile::kStartFirst);
}

void SpawnFromCell(int code, int column, int row) {
  if (code >= tile::kEnemyFirst) {
    // Codes past the twentieth record name no record: such cells are left empty.
    if (code > tile::kEnemyLast) return;
    const uint16_t* r = game.mission.stageEnemyRecords[code - tile::kEnemyFirst];
    SpawnEnemy(r[0], column, row, r[1], r[2], static_cast<int16_t>(r[3]), static_cast<int16_t>(r[4]),
               static_cast<int16_t>(r[5]), r[6], r[7], r[8], r[9]);
    return;
  }
  if (code <= tile::kLastDoor) {
    SpawnMapObject(code, column, row, 0);
    return;
  }
  if (code >= tile::kDecorFirst) {
    SpawnDecorObject(code, column, row, 0);
    return;
  }
  if (code == tile::kTarget) ++game.mission.targetCount;
  if (code >= tile::kOneTimePickupFirst && code <= tile::kOneTimePickupLast) {
    if (game.files.saveRecord[save_byte::kCollection + code - tile::kOneTimePickupFirst] == 0)
      SpawnMapObject(code, column, row, 0);
  } else if (code == tile::kStoryPickup) {
    if (game.files.checkpoint[save_byte::kStoryPickupHeld] == 0) SpawnMapObject(code, column, row, 0);
  } else if (code == tile::kStoryPickupAlt) {
    if (SceneSeen(5, 0, 1)) return;
    const bool asFirst = game.shell.character == 1 && game.files.checkpoint[save_byte::kStoryPickupAltCount] != 0;
    SpawnMapObject(asFirst ? tile::kStoryPickup : tile::kStoryPickupAlt, column, row, 0);
  } else if (code >= tile::kStoryObjectFirst && code <= tile::kStoryObjectLast) {
    if (StoryObjectWanted(code)) SpawnMapObject(code, column, row, 0);
  } else {
    SpawnMapObject(code, column, row, 0);
  }
}

// Reads the whole record or nothing: a missing or short file must not leave a stage of stale
// bytes, and a longer one is read only as far as the record goes.
int ReadStageFile(const char* path) {
  const int64_t size = FileGetSizeByPath(path);
  if (size < kStageRecordBytes) return -1;
  const FileHandle file = FileOpen(path, 0);
  if (file == 0) return -1;
  uint8_t record[kStageRecordBytes] = {};
  // The read counts records on plain files and bytes in archives: only 0 means nothing came.
  const size_t got = FileRead(record, sizeof record, file);
  FileClose(file);
  if (got == 0) return -1;
  std::memcpy(game.mission.stageBuffer, record, sizeof record);
  return 0;
}

void CopyGridAndEnemyRecords() {
  const uint8_t* b = game.mission.stageBuffer;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column)
      game.mission.mapGrid[Cell(column, row)] = b[row * kMapColumns + column];
  }
  for (auto& record : game.mission.stageEnemyRecords) record[0] = 0;
  for (int i = 0; i < kStageEnemyRecords; ++i) {
    for (int j = 0; j < kEnemyRecordBytes; ++j) {
      game.mission.stageEnemyRecords[i][j] = b[stage_record::kEnemyRecords + i * kEnemyRecordBytes + j];
    }
  }
}

void PlaceAtEntryDoor() {
  if (game.shell.gameMode != kModeStory || player.entryDoor == 0) return;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      if (game.mission.mapGrid[Cell(column, row)] != player.entryDoor) continue;
      player.x = column * kCellSize + kCellSize / 2;
      player.y = row * kCellSize + kCellSize;
    }
  }
}

void ReadStageSettings() {
  const uint8_t* b = game.mission.stageBuffer;
  game.mission.stageScreensX = b[stage_record::kScreensX];
  game.mission.stageScreensY = b[stage_record::kScreensY];
  game.mission.stageFlags[0] = game.mission.stageScreensX;
  game.mission.stageFlags[1] = game.mission.stageScreensY;

  uint8_t stealth = 0;
  if (game.shell.gameMode == kModeThirdStory) {
    stealth = game.shell.missionNumber < sizeof kThirdStoryStealth && kThirdStoryStealth[game.shell.missionNumber] == 1;
  } else if (game.shell.gameMode == kModeVr) {
    stealth = game.shell.vrCategory == kSneakingVrCategory;
  } else {
    stealth = b[stage_record::kStealth] == 1;
  }
  game.shell.missionRules[kMissionRuleStealth] = stealth;

  game.mission.stageFlags[2] = b[stage_record::kLightsOn] != 0 ? 1 : 0;
  game.mission.reinforcementType = b[stage_record::kReinforcement];
  game.shell.missionRules[0] = b[stage_record::kRule0];
  for (int i = 0; i < 5; ++i) {
    const uint8_t rule = b[stage_record::kRules2To6 + i];
    game.shell.missionRules[2 + i] = rule == 0 ? kZeroRuleReads : rule;
  }
}

}  // namespace

void StageFilePath(char* out, std::size_t size) {
  const int area = game.shell.area + 1;
  const int sub = game.shell.subStage + 1;
  out[0] = '\0';
  if (game.shell.gameMode == kModeEditorTestPlay) return;
  if (game.shell.gameMode == kModeVr) {
    std::snprintf(out, size, "bin/vr_%d-%d", area, sub);
    return;
  }
  if (game.shell.character == 2) {
    std::snprintf(out, size, "bin/k_1-%d", game.shell.missionNumber);
    return;
  }
  const char* format = game.shell.character == 0 ? "bin/%d-%d" : "bin/m_%d-%d";
  if (game.shell.subStage < kFirstSplitSubStage) {
    std::snprintf(out, size, format, area, sub);
  } else {
    std::snprintf(out, size, format, game.shell.subStage / 10, game.shell.subStage % 10 + 1);
  }
}

void BuildStageFromBuffer() {
  if (game.shell.gameMode != kModeEditorTestPlay) CopyGridAndEnemyRecords();
  game.mission.targetCount = 0;
  bool started = false;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      const int code = game.mission.mapGrid[Cell(column, row)];
      if (IsStartCell(code)) {
        PlaceAtStart(code, column, row);
        started = true;
      } else if (code != 0) {
        SpawnFromCell(code, column, row);
      }
    }
  }
  // The sheets of the start that won, once: a stage may hold a start in every cell, and one
  // load of the sheets costs more than all the rest of the stage.
  if (started && game.shell.gameMode != kModeStory) LoadPlayerSprites();
  std::memcpy(game.mission.doorDestinations, game.mission.stageBuffer + stage_record::kDoorPairs,
              sizeof game.mission.doorDestinations);
  PlaceAtEntryDoor();
  ReadStageSettings();
}

int LoadStage(int) {
  player.x = 0;
  player.y = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  if (game.shell.gameMode != kModeEditorTestPlay) {
    char path[64];
    StageFilePath(path, sizeof path);
    if (ReadStageFile(path) != 0) return -1;
  }
  BuildStageFromBuffer();
  return 0;
}
