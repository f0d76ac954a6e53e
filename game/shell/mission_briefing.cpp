/*
 * Runs the third story's mission-select briefing: the chosen mission's number, name, stored result
 * marks, start loadout and type, with two buttons, the first starting the mission and the second
 * opening a dialog back to the title. UpdateMissionBriefing steps through phases held in
 * game.shell.screenTimer: choosing, the title dialog, a fade into the mission's briefing scene or
 * toward the stage, the event script, then StartStage, which hands over to STATE_STAGE_LOAD. Other
 * game.shell fields serve as screen state: screenFade is the selected button, menuCursor the
 * dialog's cursor, screenCounter the blink counter and gameOverFade the fade level.
 */
#include "game/shell/mission_briefing.h"

#include <cstdio>

#include "game/mission/shots.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/equipment_names.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "game/story/event_script.h"
#include "runtime/api.h"

namespace {

namespace ph = mission_briefing_phase;

constexpr int kSelectSheet = 84;

// A mission's type only picks which line and colour the briefing shows.
enum MissionType { kNormal, kSneaking, kTarget };
struct MissionInfo {
  const char* name;
  MissionType type;
};
constexpr MissionInfo kMissions[kThirdStoryMissions] = {
    {"謎のタンカー船尾甲板　その１", kNormal}, {"謎のタンカー船尾甲板　その２", kNormal},
    {"謎のタンカー船尾甲板　その３", kTarget}, {"一般区画 エントランス", kNormal},
    {"一般区画 船倉-１", kNormal},              {"一般区画 船倉-２", kNormal},
    {"連絡橋", kSneaking},                      {"兵器製造室", kNormal},
    {"閉ざされた操舵室", kTarget},              {"ダクト", kNormal},
    {"危険物格納庫", kNormal},                  {"居住スペースへの空間", kNormal},
    {"貨物区画 兵器格納庫", kTarget},           {"廃棄物処理区画", kNormal},
    {"巨大倉庫", kNormal},                      {"厳重警戒通路", kSneaking},
    {"エネルギー 研究室", kTarget},             {"コア", kNormal},
    {"機械室 通路", kNormal},                   {"サウンドルーム", kSneaking},
    {"Ｖ８エンジンルーム", kSneaking},          {"マシンルーム", kNormal},
    {"ハードルーム", kNormal},                  {"謎のタンカー船首甲板", kSneaking},
};

// A nonzero stored result also lets the next mission be chosen.
int StoredResult(int mission) { return game.files.saveRecord[save_layout::MissionResult(mission)]; }

void Enter() {
  game.shell.screenEntered = 1;
  game.shell.screenTimer = ph::kChoose;
  game.shell.menuCursor = 0;
  game.shell.screenFade = 0;
  game.shell.screenCounter = 0;
  LoadScreenGraphics();
  char path[32];
  // The save record goes to the current slot's file on every entry, before the mission number is
  // checked.
  std::snprintf(path, sizeof path, kSavePathFormat, game.shell.saveSlot);
  WriteSaveRecord(path, 1);
  PlayBgm("bzx/briefing.ogg", kPlayLoop);
  if (game.shell.missionNumber < 1 || game.shell.missionNumber > kThirdStoryMissions) game.shell.missionNumber = 1;
  // After the save has kept the last mission's counters: the loadout clears them.
  GiveMissionStartLoadout(0);
}

// Tiers by result: 100 and above draws two marks, 80, 60, 40, 20 and 10 each draw one mark from a
// lower sheet row, below 10 draws none. A result ending in 5 adds a mark from source x 89 on its
// tier's row: 65 draws the row-382 mark at x 364 and the extra one at x 381.
void DrawResultMarks(int result) {
  auto mark = [](int x, int sy, int sx = 2) { DrawRectGraph(x, 115, sx, sy, 28, 28, Graph(graph_slot::kResultSheet), 1, 0); };
  if (result >= 100) {
    mark(358, 353);
    mark(370, 353);
  } else if (result >= 80) {
    mark(364, 353);
  } else if (result >= 60) {
    mark(364, 382);
  } else if (result >= 40) {
    mark(364, 412);
  } else if (result >= 20) {
    mark(364, 442);
  } else if (result >= 10) {
    mark(364, 472);
  }
  if (result >= 10 && result % 10 == 5) {
    const int sy = result >= 80 ? 353 : result >= 60 ? 382 : result >= 40 ? 412 : result >= 20 ? 442 : 472;
    mark(result >= 100 ? 384 : 381, sy, 89);
  }
}

void DrawList(int fade) {
  DrawGraph(0, 0, Graph(graph_slot::kScreenBack), 1);
  // Everything after the background uses alpha 255 - fade, so the list fades out as fade grows.
  SetDrawBlendMode(kBlendAlpha, 255 - fade);
  const int m = game.shell.missionNumber;
  DrawRectGraph(58, 65, 0, 0, 367, 87, Graph(kSelectSheet), 1, 0);
  DrawString(94, 74, "ステージ", MenuText(), 0);
  // Numbers from 10 take two 9-pixel digit cells placed around where a single digit goes.
  if (m >= 10) {
    DrawRectGraph(163, 74, 9 * (m / 10), 33, 9, 11, Graph(graph_slot::kDigits), 1, 0);
    DrawRectGraph(173, 74, 9 * (m % 10), 33, 9, 11, Graph(graph_slot::kDigits), 1, 0);
  } else {
    DrawRectGraph(168, 74, 9 * m, 33, 9, 11, Graph(graph_slot::kDigits), 1, 0);
  }
  // The arrows blink, shown 10 of every 20 frames, and follow StepMission's rules: left above
  // mission 1, right only when this mission has a result and is not the last.
  if (game.shell.screenCounter % 20 < 10) {
    if (m > 1) DrawRectGraph(148, 71, 100, 482, 17, 16, Graph(kSelectSheet), 1, 0);
    if (StoredResult(m) != 0 && m < kThirdStoryMissions) DrawRectGraph(181, 71, 120, 482, 17, 16, Graph(kSelectSheet), 1, 0);
  }
  ++game.shell.screenCounter;
  DrawString(100, 120, MissionName(m), MenuText(), 0);
  DrawResultMarks(StoredResult(m));

  DrawRectGraph(120, 200, 269, 0, 243, 154, Graph(graph_slot::kButtons), 1, 0);
  DrawString(140, 220, "[ 初期装備 ]", MenuText(), 0);
  // Every item the loadout gives, one a line: no mission gives more than the three lines
  // above the mission's heading hold.
  int line = 0;
  // Owned items with a nonzero count each take a 15-pixel line; with none, one placeholder line is
  // drawn instead.
  for (int w = 0; w < loadout::kWeapons; ++w) {
    if (player.weapons[w] == kNotOwned || player.weapons[w] == 0) continue;
    DrawFormatString(180, 240 + 15 * line++, GetColor(255, 128, 128), "%s : %d発", equipment_names::kWeapons[w],
                     player.weapons[w]);
  }
  for (int g = gadget::kRation; g < gadget::kCount; ++g) {
    if (player.gadgets[g] == kNotOwned || player.gadgets[g] == 0) continue;
    DrawFormatString(180, 240 + 15 * line++, GetColor(255, 128, 128), "%s : %d個", equipment_names::kGadgets[g],
                     player.gadgets[g]);
  }
  if (line == 0) DrawString(180, 240, "無し", GetColor(255, 128, 128), 0);
  DrawString(140, 290, "[ ミッション ]", MenuText(), 0);
  const MissionType type = kMissions[m - 1].type;
  if (type == kNormal) DrawString(180, 310, "Normal Mission", GetColor(148, 148, 255), 0);
  if (type == kSneaking) DrawString(180, 310, "Sneaking Mission", GetColor(255, 128, 128), 0);
  if (type == kTarget) DrawString(180, 310, "Target Mission", GetColor(212, 212, 128), 0);

  // The buttons show only in phases before the fade into the scene; the glow pass restores the
  // fade's alpha instead of turning blending off.
  if (game.shell.screenTimer < ph::kFadeToScene) {
    const char* labels[2] = {"ミッションスタート", "タイトルへ戻る"};
    for (int k = 0; k < 2; ++k) {
      const bool selected = game.shell.screenFade == k;
      DrawRectGraph(114, 400 + 50 * k, 0, selected ? 77 : 0, 266, 43, Graph(graph_slot::kButtons), 1, 0);
      if (selected) DrawNoiseBand(115, 399 + 50 * k);
      DrawString(174, 410 + 50 * k, labels[k], MenuText(), 0);
      if (selected) {
        SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
        DrawString(174, 410 + 50 * k, labels[k], MenuText(), 0);
        SetDrawBlendMode(kBlendAlpha, 255 - fade);
      }
    }
  }
  SetDrawBlendMode(kBlendNone, 0);
}

// Left stops at mission 1; right needs a stored result on the current mission; a step that cannot
// move plays nothing. Each move redoes the start loadout so the list shows the new mission's
// items.
void StepMission(int step) {
  const int m = game.shell.missionNumber;
  if (step < 0 && m > 1) {
    --game.shell.missionNumber;
  } else if (step > 0 && m < kThirdStoryMissions && StoredResult(m) != 0) {
    ++game.shell.missionNumber;
  } else {
    return;
  }
  PlaySoundEffect(kSoundCursor);
  GiveMissionStartLoadout(0);
}

void InputChoose(int pad) {
  const bool sideways = (pad & (kPadLeft | kPadRight)) != 0;
  const bool upright = (pad & (kPadUp | kPadDown)) != 0;
  const bool confirm = game.shell.action[kActionConfirm] != 0;
  if (!sideways && !upright && !confirm) {
    game.shell.keyLatch = 0;
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
    return;
  }
  if (sideways) {
    // Left or right bypasses the latch and repeats: the first held frame steps, the next frames
    // only count, and once holdFrames reaches kMenuRepeatDelay every frame steps. Left wins when
    // both are held.
    const bool act = game.shell.holdFrames == 0 || game.shell.holdFrames >= kMenuRepeatDelay;
    if (game.shell.holdFrames < kMenuRepeatDelay) ++game.shell.holdFrames;
    if (act) StepMission((pad & kPadLeft) != 0 ? -1 : 1);
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  if (upright) {
    PlaySoundEffect(kSoundCursor);
    game.shell.screenFade ^= 1;
    return;
  }
  PlaySoundEffect(kSoundConfirm);
  // The second button opens the title dialog on its first choice; the first fades toward the
  // briefing scene from 0 when the mission has one, else toward the stage from 255.
  if (game.shell.screenFade == 1) {
    game.shell.screenTimer = ph::kTitleDialog;
    game.shell.menuCursor = 0;
  } else {
    game.shell.screenTimer = MissionHasBriefingScene(game.shell.missionNumber) ? ph::kFadeToScene : ph::kFadeToStage;
    game.shell.screenCounter = 0;
    game.shell.gameOverFade = MissionHasBriefingScene(game.shell.missionNumber) ? 0 : 255;
  }
}

void TitleDialog(int pad) {
  SetDrawBlendMode(kBlendAlpha, 128);
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
  DrawRectGraph(150, 480, 270, 0, 241, 50, Graph(graph_slot::kButtons), 1, 0);
  DrawRectGraph(150, 530, 270, 100, 241, 50, Graph(graph_slot::kButtons), 1, 0);
  SetDrawBlendMode(kBlendAlpha, 96);
  DrawBox(200 + 70 * game.shell.menuCursor, 530, 260 + 70 * game.shell.menuCursor, 550, GetColor(255, 255, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
  DrawString(205, 505, "タイトルに戻ります", GetColor(255, 255, 255), 0);
  DrawString(218, 535, "  OK  ", MenuText(), 0);
  DrawString(285, 535, "Cancel", MenuText(), 0);
  const bool sideways = (pad & (kPadLeft | kPadRight)) != 0;
  const bool confirm = game.shell.action[kActionConfirm] != 0;
  if (!sideways && !confirm) {
    game.shell.keyLatch = 0;
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  if (sideways) {
    PlaySoundEffect(kSoundCursor);
    game.shell.menuCursor ^= 1;
  } else if (game.shell.menuCursor == 0) {
    PlaySoundEffect(kSoundConfirm);
    game.shell.gameState = STATE_TITLE;
    game.shell.screenEntered = 0;
  } else {
    PlaySoundEffect(kSoundCancel);
    game.shell.screenTimer = ph::kChoose;
  }
}

// Gives the mission's full start loadout, sets the area and hands over to STATE_STAGE_LOAD,
// drawing black with the loading picture for this frame.
void StartStage() {
  GiveMissionStartLoadout(1);
  game.shell.area = static_cast<uint8_t>(AreaOfMission(game.shell.missionNumber));
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.screenCounter = 0;
  game.shell.screenFade = 0;
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(520, 420, Graph(graph_slot::kLoading), 1);
  StopMusic();
}

}  // namespace

// Three missions an area up to mission 21, then area 7: mission 13 gives (13 - 1) / 3 = 4.
int AreaOfMission(int mission) { return mission <= 21 ? (mission - 1) / 3 : 7; }

bool MissionHasBriefingScene(int mission) {
  for (int m : {2, 3, 4, 7, 13, 16, 21, 24}) {
    if (m == mission) return true;
  }
  return false;
}

const char* MissionName(int mission) {
  return mission >= 1 && mission <= kThirdStoryMissions ? kMissions[mission - 1].name : "";
}

// The fade of the screen is kept in the game-over fade field, which nothing else uses
// while this screen runs.
void UpdateMissionBriefing(int pad) {
  if (game.shell.screenEntered == 0) Enter();
  int& fade = game.shell.gameOverFade;
  switch (game.shell.screenTimer) {
    case ph::kChoose:
      DrawList(0);
      InputChoose(pad);
      break;
    case ph::kTitleDialog:
      DrawList(0);
      TitleDialog(pad);
      break;
    case ph::kFadeToScene:
      DrawList(fade);
      // Ten steps a frame from 0: fade first passes 250 on the 26th frame.
      fade += 10;
      if (fade > 250) game.shell.screenTimer = ph::kStartScene;
      break;
    case ph::kStartScene:
      // The briefing scene's end moves the screen on to the fade into the stage.
      game.shell.screenTimer = ph::kSceneRuns;
      // The script number is the mission plus 70, mission 7 giving 77; when none is created the
      // stage starts directly.
      if (game.eventPlayer.Create(game.shell.missionNumber + 70, kEndModeBriefing) == nullptr) {
        game.shell.screenTimer = ph::kStartStage;
      }
      break;
    case ph::kSceneRuns:
      break;
    case ph::kFadeToStage:
      // Counting down from 255 for a mission without a scene, the black overlay's alpha 255 - fade
      // grows until fade drops to 5 on the 25th frame.
      fade -= 10;
      DrawList(0);
      SetDrawBlendMode(kBlendAlpha, 255 - fade);
      DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
      SetDrawBlendMode(kBlendNone, 0);
      if (fade < 10) game.shell.screenTimer = ph::kStartStage;
      break;
    case ph::kStartStage:
      StartStage();
      break;
    default:
      break;
  }
}
