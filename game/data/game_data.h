// The game's one global object, in parts by owner: the settings and save images; the shell's
// run, screen state, graph and sound tables, start-up tables and campaign screens; the
// mission's world; the stage editor's fields; and the seven screen-object slots.
#pragma once
#include <cstdint>

#include "game/data/campaign_state.h"
#include "game/data/edit_records.h"
#include "game/data/mission_world.h"
#include "game/data/save_layout.h"
#include "game/data/screen_slot.h"
#include "game/data/stage_format.h"

// The game states; each is dispatched to its handler once per frame.
enum GameStateId : int32_t {
  STATE_BOOT = 0,
  STATE_LOGO = 3,
  STATE_TITLE = 5,
  STATE_NEW_GAME_SETUP = 7,
  STATE_STAGE_LOAD = 8,
  STATE_SAVE_SELECT = 9,
  STATE_STAGE_PLAY = 10,
  STATE_GAME_OVER_MENU = 11,
  STATE_BRIEFING_MAP = 12,
  STATE_MISSION_BRIEFING = 13,
  STATE_STILL_PICTURE = 14,
  STATE_TRIAL_BONUS = 15,
  STATE_EVENT_ONLY = 20,
  STATE_OPTIONS = 30,
  STATE_KEY_CONFIG = 31,
  STATE_ENDING_PICTURE = 38,
  STATE_EDIT_SLOT_SELECT = 49,
  STATE_EDITOR = 50,
  STATE_STAGE_PLAY_MODE = 51,
  STATE_EDIT_RETEST = 52,
  STATE_EDIT_LOAD_SLOT = 53,
  STATE_EDIT_RETURN = 54,
  STATE_ENDING_START = 60,
  STATE_UNLOCK_NOTICE = 61,
  STATE_VR_MENU = 70,
  STATE_FILE_ERROR = 98,
  STATE_VERSION_ERROR = 99,
};

// Game modes.
constexpr uint8_t kModeStory = 0;
constexpr uint8_t kModeEditorTestPlay = 1;
constexpr uint8_t kModeVr = 2;
constexpr uint8_t kModeThirdStory = 3;

// The campaign's difficulty (`game.shell.difficulty`, save byte 12): hard takes 1.3 times the
// damage and keeps the life a mission ended with.
namespace difficulty {
constexpr uint8_t kNormal = 0;
constexpr uint8_t kHard = 1;
}  // namespace difficulty

constexpr int kSettingsBytes = 50;
constexpr int kGraphSlots = 190;
constexpr int kSoundSlots = 40;
constexpr int kActionCount = 8;
constexpr int kAreaCount = save_layout::kAreas;
constexpr int kSubStageSlots = 11;
constexpr int kDoorRecordBytes = 5;
constexpr int kEventRecordBytes = 2;
constexpr int kStageSlots = 100;
constexpr int kMissionRuleCount = 10;
// The mission rule that holds the shutter key (item 177); a new mission clears it with the
// mission's pieces of the collection (save_layout.h).
constexpr int kRuleKeyItem = 7;

// Screen-object classes, defined by the parts of the game that own them.
class StageEditor;
class BriefingScreen;
class EventScript;
class StoryScene;
class NewGameSetup;
class SaveSelect;
class VrMenu;

// The images of the settings file and the save records, and the settings read from them;
// their byte layouts are the user files' (user_files.h, save_layout.h), not this record's.
struct SettingsAndSaves {
  uint8_t prefsFile[kSettingsBytes] = {};
  uint8_t saveRecord[kSaveRecordBytes] = {};
  uint8_t checkpoint[kSaveRecordBytes] = {};
  int32_t keyAssign[kActionCount + 1] = {};
  int32_t bgmVolume = 0, seVolume = 0;
  uint8_t graphicsLevel = 0;
  uint8_t autoSave = 0;
  int32_t fullScreen = 0;
  uint8_t windowScale = 0;
  uint8_t fixedStageBgm = 0;
};

// The stage editor's stage and input (its grid and stage record are the mission's `mapGrid`
// and `stageBuffer`, which a test play loads).
struct EditorRecord {
  uint8_t mouseLatch = 0;
  uint8_t editScreensX = 1, editScreensY = 1;
  uint8_t editEdgeHover[4] = {};  // right, left, top, bottom scroll strips
  uint8_t editBlockCode = 25;
  uint8_t editSkin = 0;
  EditEnemy editEnemies[kStageEnemyRecords];
  int32_t lastMouseX = 0, lastMouseY = 0;
  // The slot of the stage being edited, kept here as the editor object is not kept across a
  // test play.
  int32_t editSlot = 1;
};

// The run, the screens and what the shell loads: everything the shell owns but the screen
// objects.
struct ShellRecord {
  // Run and identity.
  uint8_t timeFileMarks[3] = {};
  uint8_t character = 0;
  uint8_t costume = 0;
  uint8_t saveSlot = 0;
  uint8_t difficulty = 0;
  uint8_t gameMode = 0;
  uint8_t missionNumber = 0;
  uint8_t area = 0, subStage = 0;
  uint8_t nextArea = 0, nextSubStage = 0;
  uint16_t detections = 0, incapacitations = 0, targetsDestroyed = 0;
  uint8_t clearRecords[kStageSlots][2] = {};
  uint8_t visitRecords[kStageSlots] = {};
  uint8_t missionRules[kMissionRuleCount] = {};
  int32_t clockFrames = 0;
  uint16_t clockHours = 0, clockMinutes = 0, clockSeconds = 0, clockHundredths = 0;
  uint16_t vrCategory = 0, vrMission = 0;
  uint8_t vrResultPending = 0;
  // The VR result handed from the clear panel to the VR menu: the mission's three best
  // times (minutes, seconds, hundredths) with the new one placed, and its mark byte.
  uint16_t vrResultTimes[3][3] = {};
  uint8_t vrResultMark = 0x40;
  uint8_t nextMissionNumber = 0;

  // The key-configuration screen's copy of the assignment, and this frame's actions.
  int32_t keyAssignWork[kActionCount + 1] = {};
  uint8_t action[kActionCount + 1] = {};
  uint8_t keyLatch = 0;

  // Screen state.
  int32_t gameState = STATE_BOOT;
  int32_t screenEntered = 0;
  int32_t menuCursor = 0;
  int32_t screenTimer = 0;
  int32_t screenCounter = 0, screenFade = 0;
  int32_t holdFrames = 0;
  uint16_t holdStep = 0;
  int32_t gameOverFade = 0;
  uint8_t quitRequested = 0;
  uint8_t playedFromSlotList = 0;
  int32_t graphs[kGraphSlots] = {};
  int32_t sounds[kSoundSlots] = {};

  // Start-up tables.
  uint8_t doorTable[kAreaCount][kSubStageSlots][kDoorRecordBytes] = {};
  uint8_t eventTable[kAreaCount][kSubStageSlots][kEventRecordBytes] = {};
  uint8_t cinemaTable[kAreaCount][kSubStageSlots][kEventRecordBytes] = {};

  // The campaign screens' state between missions.
  CampaignState campaign;
};

// The game record by owner: everything in `game` but the screen objects, so that it can be
// copied as a whole.
struct GameRecord {
  SettingsAndSaves files;
  ShellRecord shell;
  MissionWorld mission;
  EditorRecord edit;
};

struct GameData : GameRecord {
  // Screen objects.
  ScreenSlot<StageEditor> editor;
  ScreenSlot<BriefingScreen> briefing;
  ScreenSlot<EventScript> eventPlayer;
  ScreenSlot<StoryScene> storyScene;
  ScreenSlot<NewGameSetup> newGameSetup;
  ScreenSlot<SaveSelect> saveSelect;
  ScreenSlot<VrMenu> vrMenu;
};

extern GameData game;

// The campaign screens' state and the player record under their own names.
inline CampaignState& campaign = game.shell.campaign;
inline Player& player = game.mission.player;

// The picture a graph slot holds.
inline int Graph(int slot) { return game.shell.graphs[slot]; }

// Mission play stands still while the pause menu is open.
inline bool GamePaused() { return game.mission.paused != 0; }

// The run's counters (detections, incapacitations, targets destroyed), cleared together by a
// new run (ResetGameData, ResetNewGame) and by each start of a mission of the third
// character's story (GiveMissionStartLoadout), whose result is that mission's alone. A counter
// added to the run joins them here. An editor test play clears only the detections, the one
// counter its result panel scores.
void ClearRunCounters();
// Start-of-run reset, before the first frame.
void ResetGameData();
// The starting life and weapons of the current character.
void GiveStartingLoadout();
// A new game from the new-game setup or the trial bonus.
void ResetNewGame();

// Deletes the objects of all seven slots, in the order the program's end uses.
void DeleteAllScreenObjects();
// Deletes objects that Create replaced during the frame.
void DeleteRetiredScreenObjects();
