#include "game/shell/game_states.h"

#include <array>
#include <cstddef>

#include "game/editor/stage_editor.h"
#include "game/editor/vr_menu.h"
#include "game/shell/briefing_screen.h"
#include "game/data/action_mapping.h"
#include "game/data/game_data.h"
#include "game/shell/game_over.h"
#include "game/shell/mission_briefing.h"
#include "game/shell/mission_frame.h"
#include "game/shell/new_game_setup.h"
#include "game/shell/notice_screens.h"
#include "game/shell/save_select.h"
#include "game/shell/screens.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"

namespace {

// States run by a screen object do nothing while its slot is empty.
void RunNewGameSetup(int pad) { game.newGameSetup.Update(pad); }
void RunSaveSelect(int pad) { game.saveSelect.Update(pad); }
void RunBriefingMap(int pad) { game.briefing.Update(pad); }
void RunVrMenu(int pad) { game.vrMenu.Update(pad); }
void RunEditSlotSelect(int pad) {
  if (game.editor) game.editor->UpdateSlotSelect(pad);
}
void RunEditor(int pad) { game.editor.Update(pad); }
void RunEditRetest(int) {
  if (game.editor) game.editor->RestartTestPlay();
}
void RunEditLoadSlot(int) {
  if (game.editor) game.editor->LoadSlotAndEdit();
}
void RunEditReturn(int) {
  if (game.editor) game.editor->RestoreAfterTestPlay();
}

// State 20 runs only the story-scene and event-script players. Entered with neither running
// (a caller that set the state without its scene), it starts the character's opening scene,
// so the state never stands empty.
void RunEventOnly(int) {
  if (game.storyScene || game.eventPlayer) return;
  static constexpr int kOpeningScenes[3] = {1, 5, 101};
  game.storyScene.Create(kOpeningScenes[game.shell.character < 3 ? game.shell.character : 0]);
}

// Every state's row. The switch over GameStateId has no default and a missing case is an
// error here: a state declared without its row does not compile, nor does one that shares
// another's number (a second case of one value) or lies outside the table.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#define STATE_ROW(id, handler)                                                       \
  case id:                                                                           \
    static_assert((id) >= 0 && (id) < kStateCount, #id " lies outside the table"); \
    return StateRow{id, handler, #id}
constexpr StateRow RowOf(GameStateId state) {
  switch (state) {
    STATE_ROW(STATE_BOOT, UpdateBootLoading);
    STATE_ROW(STATE_LOGO, UpdateLogo);
    STATE_ROW(STATE_TITLE, UpdateTitle);
    STATE_ROW(STATE_NEW_GAME_SETUP, RunNewGameSetup);
    STATE_ROW(STATE_STAGE_LOAD, UpdateStageLoad);
    STATE_ROW(STATE_SAVE_SELECT, RunSaveSelect);
    STATE_ROW(STATE_STAGE_PLAY, UpdateStagePlay);
    STATE_ROW(STATE_STAGE_PLAY_MODE, UpdateStagePlay);
    STATE_ROW(STATE_EVENT_ONLY, RunEventOnly);
    STATE_ROW(STATE_GAME_OVER_MENU, UpdateGameOverMenu);
    STATE_ROW(STATE_BRIEFING_MAP, RunBriefingMap);
    STATE_ROW(STATE_MISSION_BRIEFING, UpdateMissionBriefing);
    STATE_ROW(STATE_STILL_PICTURE, UpdateStillPicture);
    STATE_ROW(STATE_TRIAL_BONUS, UpdateTrialBonusNotice);
    STATE_ROW(STATE_OPTIONS, UpdateOptions);
    STATE_ROW(STATE_KEY_CONFIG, UpdateKeyConfig);
    STATE_ROW(STATE_ENDING_PICTURE, UpdateEndingPicture);
    STATE_ROW(STATE_ENDING_START, UpdateEndingStart);
    STATE_ROW(STATE_UNLOCK_NOTICE, UpdateUnlockNotice);
    STATE_ROW(STATE_VR_MENU, RunVrMenu);
    STATE_ROW(STATE_EDIT_SLOT_SELECT, RunEditSlotSelect);
    STATE_ROW(STATE_EDITOR, RunEditor);
    STATE_ROW(STATE_EDIT_RETEST, RunEditRetest);
    STATE_ROW(STATE_EDIT_LOAD_SLOT, RunEditLoadSlot);
    STATE_ROW(STATE_EDIT_RETURN, RunEditReturn);
    STATE_ROW(STATE_FILE_ERROR, UpdateFileError);
    STATE_ROW(STATE_VERSION_ERROR, UpdateVersionError);
  }
  return StateRow{};
}
#undef STATE_ROW
#pragma GCC diagnostic pop

constexpr std::array<StateRow, kStateCount> MakeTable() {
  std::array<StateRow, kStateCount> table{};
  for (int n = 0; n < kStateCount; ++n) table[static_cast<std::size_t>(n)] = RowOf(static_cast<GameStateId>(n));
  return table;
}

constexpr std::array<StateRow, kStateCount> kStateTable = MakeTable();

constexpr std::size_t CountStates() {
  std::size_t count = 0;
  for (const StateRow& row : kStateTable) count += row.name != nullptr;
  return count;
}

// The states' rows alone, in number order.
constexpr std::array<StateRow, CountStates()> MakeRows() {
  std::array<StateRow, CountStates()> rows{};
  std::size_t i = 0;
  for (const StateRow& row : kStateTable) {
    if (row.name != nullptr) rows[i++] = row;
  }
  return rows;
}

constexpr std::array<StateRow, CountStates()> kStateRows = MakeRows();

}  // namespace

StateHandler GetStateHandler(int state) {
  if (state < 0 || state >= kStateCount) return nullptr;
  return kStateTable[static_cast<std::size_t>(state)].handler;
}

void RunGameState(int state, int pad) {
  const StateHandler handler = GetStateHandler(state);
  if (handler != nullptr) handler(pad);
}

std::span<const StateRow> StateRows() { return kStateRows; }
