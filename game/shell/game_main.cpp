#include "game/shell/game_main.h"

#include <cstdint>
#include <cstring>

#include "game/editor/vr_digits.h"
#include "game/mission/lent_calls.h"
#include "game/mission/mission_pools.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/action_mapping.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/game_over.h"
#include "game/shell/game_states.h"
#include "game/shell/startup_tables.h"
#include "game/story/lent_calls.h"
#include "runtime/api.h"

namespace {

constexpr char kWindowTitle[] = "サイレントデッキ CODE:K  ver2.0.6";
constexpr uint8_t kTimeFileMarks[3] = {2, 0, 6};
constexpr int kScreenModeWidth = 800, kScreenModeHeight = 600, kScreenModeBits = 32, kRefreshRate = 60;
constexpr int kWindowIconId = 101;
constexpr char kSoftwareDisplayOption[] = "--software-display";
constexpr double kWindowScaleSmall = 0.8;
constexpr double kWindowScaleSmaller = 0.5;
constexpr char kArchiveExtension[] = "akn";
constexpr char kArchiveKeyString[] = "pela_vix";
// Its absence means the data set is older than the program.
constexpr char kVersionMarkerPath[] = "patch/patch206.bmp";
constexpr int kDefaultFontSize = 12;
constexpr int kDefaultFontThickness = 2;
constexpr int kEscapeScanCode = 1;
constexpr int kFramesPerSecond = 60;
constexpr int kClockMaxSeconds = 60;
constexpr int kClockMaxMinutes = 60;
// Player action states from which the VR clock stands still (cleared, down, results).
constexpr int kClockStopAction = 30;

}  // namespace

void InstallGameUpwardCalls() {
  LendMissionCalls();  // into the asset lists
  LendStoryCalls();    // into mission play
}

int StartGame() {
  InstallGameUpwardCalls();
  game.shell.quitRequested = 0;
  game.files.autoSave = 1;
  game.files.fullScreen = 0;
  for (int i = 1; i <= kActionCount; ++i) game.files.keyAssign[i] = i;
  game.files.bgmVolume = 100;
  game.files.seVolume = 100;
  game.files.graphicsLevel = 0;

  OpenUserDataFolder();
  ReadSettingsFile();
  EnsureUserDirectories();
  if (game.files.fullScreen == 0) ChangeWindowMode(1);
  SetMainWindowText(kWindowTitle);
  for (int i = 0; i < 3; ++i) game.shell.timeFileMarks[i] = kTimeFileMarks[i];
  SetLogOutput(0);
  SetScreenMode(kScreenModeWidth, kScreenModeHeight, kScreenModeBits, kRefreshRate);
  SetWindowIcon(kWindowIconId);
  if (game.files.windowScale == 1) {
    SetWindowScale(kWindowScaleSmall);
  } else if (game.files.windowScale != 0) {
    SetWindowScale(kWindowScaleSmaller);
  }
  if (InitLibrary() == -1) return -1;

  SetUseArchive(1);
  SetArchiveExtension(kArchiveExtension);
  SetArchiveKeyString(kArchiveKeyString);
  SetMouseVisible(0);
  const int versionMarker = LoadGraph(kVersionMarkerPath, 0);
  ReadDoorTable();
  ReadEventTable();
  ReadCinemaTable();
  SetDrawScreen(kDrawScreenBack);
  ResetGameData();
  ResetStageState();
  game.shell.gameState = versionMarker == -1 ? STATE_VERSION_ERROR : STATE_BOOT;
  SetFontSize(kDefaultFontSize);
  SetFontThickness(kDefaultFontThickness);
  return 0;
}

bool RunFrame() {
  if (ProcessMessage() != 0) return false;
  // Escape ends the game before any of the frame's work, which acts on the one pad read below.
  if (CheckKeyDown(kEscapeScanCode) != 0) return false;
  if (game.shell.quitRequested != 0) return false;

  ClearDrawScreen();
  // The millisecond counter wraps: unsigned differences stay right across the wrap.
  const uint32_t frameStart = static_cast<uint32_t>(GetTimeMs());
  const int pad = GetPadInput(kPadOneWithKeyboard);
  MapPadToActions(pad);
  // While the player is asked whether to replace a file that could not be read, the game waits.
  if (UserFileQuestionOpen()) {
    UpdateUserFileQuestion();
  } else {
    RunGameState(game.shell.gameState, pad);
    game.storyScene.Update(pad);
    game.eventPlayer.Update(pad);
    if (GameOverSequenceRuns()) UpdateGameOverSequence(pad);
  }
  DrawVrTimer();
  DrawUserFileNotice();

  auto elapsed = [frameStart] { return static_cast<uint32_t>(GetTimeMs()) - frameStart; };
  // A slow frame is not shown, so the game keeps its speed when drawing falls behind.
  if (elapsed() < kPresentLimitMs) FlipScreen();
  // Sleeping gives the processor back; the wait pumps no messages.
  for (uint32_t spent = elapsed(); spent < kFrameMs; spent = elapsed()) {
    if (kFrameMs - spent > kFrameSpinMs) SleepTime(static_cast<int>(kFrameMs - spent - kFrameSpinMs));
  }
  StepVrClock();
  DeleteRetiredScreenObjects();
  return true;
}

void StepVrClock() {
  if (game.shell.gameMode != kModeVr || player.action >= kClockStopAction || game.mission.paused != 0) return;
  game.shell.clockHundredths = static_cast<uint16_t>(game.shell.clockFrames * 100 / kFramesPerSecond);
  if (++game.shell.clockFrames < kFramesPerSecond) return;
  game.shell.clockFrames = 0;
  if (++game.shell.clockSeconds < kClockMaxSeconds) return;
  game.shell.clockSeconds = 0;
  if (++game.shell.clockMinutes < kClockMaxMinutes) return;
  game.shell.clockMinutes = 0;
  ++game.shell.clockHours;
}

void EndGame() {
  DeleteAllScreenObjects();
  EndLibrary();
}

int GameMain(int argc, char** argv) {
  // The player may keep the game off the graphics hardware (a driver that draws wrongly).
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kSoftwareDisplayOption) == 0) SetSoftwareRenderRequest(1);
  }
  if (StartGame() == -1) return -1;
  while (RunFrame()) {
  }
  EndGame();
  return 0;
}
