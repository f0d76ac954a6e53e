/*
 * Runs one frame of mission play for the stage states. On the first frame after screenEntered is
 * cleared, EnterStagePlay frees the other screen objects, loads graphics and map chips, zeroes the
 * clocks and counters and places the camera. Every frame then draws the background for the current
 * area or mission, updates the player, objects, enemies, shots and effects in a fixed order, and
 * draws the HUD panels. When the player leaves through a door, a fade to black records the clear
 * and moves to the briefing map, or for the third character to the mission briefing. All state is
 * shared through game.shell, game.mission and the global player.
 */
#include "game/shell/mission_frame.h"

#include "game/editor/stage_editor.h"
#include "game/editor/vr_result.h"
#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/mission/hud.h"
#include "game/mission/map_objects.h"
#include "game/mission/mission_pools.h"
#include "game/mission/player_movement.h"
#include "game/mission/player_sprite.h"
#include "game/mission/shots.h"
#include "game/shell/briefing_screen.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/hud_layout.h"
#include "game/data/save_layout.h"
#include "game/data/game_data.h"
#include "game/data/screen_metrics.h"
#include "game/data/user_files.h"
#include "game/shell/pause_menu.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

// Background layers are graph slots counted from 180, so L(n) reads slot 180 + n.
constexpr int kLayerSlot = 180;
// The graphicsLevel value at which the darkening overlay of unlit stages is skipped.
constexpr int kLowGraphics = 2;
// The stage-exit fade adds 5 alpha a frame and finishes on reaching 250, so it lasts 50 frames.
constexpr int kMissionFadeStep = 5, kMissionFadeEnd = 250;

// Story stages (area × 100 + sub-stage, both from 1) opened by clearing a mission in each
// room of the ship map.
constexpr int kRoomUnlocks[8][10][4] = {
    {{101, 102}, {102, 103}, {103, 104}, {104, 201}, {105, 103}},
    {{201, 202, 203, 204}, {204, 205}, {202, 206}, {205, 206, 207, 208}, {207, 209}, {209, 210}, {210, 301}, {211}},
    {{301, 302}, {302, 303}, {303, 304}, {305, 306, 307, 304}, {306, 308}, {304, 401}, {307, 309}},
    {{401, 402}, {402, 403}, {401, 404}, {404, 405}, {405, 406}, {403, 501}, {406, 407}, {404, 407}, {402, 601}, {402, 701}},
    {{501, 503}, {503, 505}, {502, 504}, {504, 505}, {505, 506}, {105, 506}},
    {{601, 602}, {601, 603, 604}, {603, 606}, {604, 605}, {604, 607}, {208, 607}},
    {{701, 702, 703, 704}, {704, 705, 706}, {707}, {801}, {708}},
    {{802}, {803}, {804}, {805}, {806}, {807}, {808}},
};

int L(int n) { return game.shell.graphs[kLayerSlot + n]; }

// Draws a rectangle of layer n taken from (sx, sy), full screen by default; keyed picks the
// transparent draw, and mirror is passed through to flip the image.
void Layer(int n, int x, int y, bool keyed, int w = kScreenWidth, int h = kScreenHeight, int sx = 0, int sy = 0, int mirror = 0) {
  DrawRectGraph(x, y, sx, sy, w, h, L(n), keyed ? 1 : 0, mirror);
}
// Two copies one screen width apart, so a layer shifted left by up to a screen width still fills
// the screen.
void Pair(int n, int x, int y, bool keyed) {
  Layer(n, x, y, keyed);
  Layer(n, x + kScreenWidth, y, keyed);
}
// A two-by-two block of copies: the pair, then the same pair one screen height lower.
void Quad(int n, int x, int y, bool keyed) {
  Pair(n, x, y, keyed);
  Pair(n, x, y + kScreenHeight, keyed);
}
// Two plain copies, then two mirrored beside them.
void MirroredColumns(int n, int x, int y) {
  Layer(n, x, y, true);
  Layer(n, x, y + kScreenHeight, true);
  Layer(n, x + kScreenWidth, y, true, kScreenWidth, kScreenHeight, 0, 0, 1);
  Layer(n, x + kScreenWidth, y + kScreenHeight, true, kScreenWidth, kScreenHeight, 0, 0, 1);
}

// The two sky copies scroll on their own, independent of the camera; layers 2 and 1 are drawn
// fixed on top of them.
void DrawSky() {
  Layer(0, game.mission.skyLayerX[0], 0, false);
  Layer(0, game.mission.skyLayerX[1], 0, false);
  Layer(2, 0, 0, true);
  Layer(1, 20, 0, true);
  // While paused the sky is still drawn but does not drift.
  if (game.mission.paused != 0) return;
  // The tick toggles every frame, so the sky moves one pixel every second frame. A copy that
  // reaches -kScreenWidth wraps to +kScreenWidth, which keeps the two copies one screen apart.
  if (game.mission.skyLayerTick == 0) {
    for (int32_t& x : game.mission.skyLayerX) {
      --x;
      if (x <= -kScreenWidth) x = kScreenWidth;
    }
    game.mission.skyLayerTick = 1;
  } else {
    game.mission.skyLayerTick = 0;
  }
}

// Writes only into the checkpoint buffer, which StoreCheckpoint then stores.
void RecordClear() {
  uint8_t* c = game.files.checkpoint;
  // The area is clamped to the last saved area, so an out-of-range area still indexes a valid
  // best-targets byte.
  const int area = game.shell.area < save_layout::kAreas ? game.shell.area : save_layout::kAreas - 1;
  uint8_t& best = c[save_layout::BestTargets(area, game.shell.subStage)];
  // Only the low byte of the count is kept, and the stored best only ever rises.
  const uint8_t destroyed = static_cast<uint8_t>(game.mission.stageTargetsDestroyed & 0xFF);
  if (destroyed > best) best = destroyed;
  // Both indices are checked against the save layout's tables before they index kRoomUnlocks.
  if (game.mission.mapArea < save_layout::kAreas &&
      game.mission.mapRoom < save_layout::kRoomsPerArea[game.mission.mapArea]) {
    for (int code : kRoomUnlocks[game.mission.mapArea][game.mission.mapRoom]) {
      // Zero marks the unused slots of each fixed four-wide row.
      if (code == 0) continue;
      // A code is area × 100 + stage, both counted from 1; for example, 204 opens area index 1,
      // stage index 3.
      const int a = code / 100 - 1, s = code % 100 - 1;
      c[save_layout::StageState(a, s)] = 1;
    }
    c[save_layout::RoomFound(game.mission.mapArea, game.mission.mapRoom)] = 1;
  }
}

// Runs every frame while the player's action is kDoorExit. The alpha climbs 0, 5, 10 and so on,
// and the state switches once it reaches 250.
void StageClearFade() {
  SetDrawBlendMode(kBlendAlpha, game.mission.stageFade);
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
  game.mission.stageFade += kMissionFadeStep;
  if (game.mission.stageFade < kMissionFadeEnd) return;
  // The third character skips the ship map, so no room unlocks are recorded for her.
  if (game.shell.character == 2) {
    StoreCheckpoint();
    game.shell.gameState = STATE_MISSION_BRIEFING;
  } else {
    // The door left by is the node the map shows the player at.
    game.mission.mapArea = game.shell.nextArea;
    game.mission.mapRoom = game.shell.nextSubStage;
    RecordClear();
    StoreCheckpoint();
    game.briefing.Create();
    game.shell.gameState = STATE_BRIEFING_MAP;
  }
  // These resets are common to both paths; a cleared screenEntered makes the next state's handler
  // run its entry step.
  ResetStageState();
  game.shell.screenEntered = 0;
  game.mission.stageFade = 0;
}

}  // namespace

// StartCamera works out the scroll from the player's world position and the first two stage flags.
// The player is then moved into screen co-ordinates, with scrollX subtracted from x and scrollY
// added to y.
void PlaceCameraAtStart() {
  const hud_layout::Camera camera =
      hud_layout::StartCamera(player.x, player.y, game.mission.stageFlags[0], game.mission.stageFlags[1]);
  game.mission.scrollX = camera.scrollX;
  game.mission.scrollY = camera.scrollY;
  player.x -= camera.scrollX;
  player.y += camera.scrollY;
  game.mission.stageEventTriggered = 0;
}

void EnterStagePlay() {
  // This is set first, so every later frame of the state skips the entry step.
  game.shell.screenEntered = 1;
  player.fireHeld = 1;
  game.briefing.Delete();
  game.editor.Delete();
  game.vrMenu.Delete();
  LoadScreenGraphics();
  game.shell.clockHours = game.shell.clockMinutes = game.shell.clockSeconds = game.shell.clockHundredths = 0;
  game.shell.clockFrames = 0;
  game.mission.clockBlink = 0;
  game.mission.stageTargetsDestroyed = 0;
  LoadMapChips();
  game.mission.vrHitsTaken = 0;
  game.mission.vrDiscoveries = 0;
  PlaceCameraAtStart();

  // With an opening scene pending, the first two characters get story scene 11 or 12 and a camera
  // at the origin with the player at (200, 0). The briefing target (area 1, stage 0) is written
  // into both the save record and the checkpoint. Without a pending scene, the stage music starts
  // instead.
  if (game.mission.openingScenePending != 0) {
    if (game.shell.character <= 1) game.storyScene.Create(game.shell.character == 0 ? 11 : 12);
    if (game.shell.character <= 1) {
      game.mission.scrollX = 0;
      game.mission.scrollY = 0;
      player.x = 200;
      player.y = 0;
    }
    for (uint8_t* record : {game.files.saveRecord, game.files.checkpoint}) {
      record[save_byte::kBriefingTargetArea] = 1;
      record[save_byte::kBriefingTargetStage] = 0;
    }
  } else {
    PlayStageBgm();
  }

  // Here a is the area counted from 1. The sky is reset in exactly the cases where
  // DrawBackgroundLayers calls DrawSky: area 1, or area 8 sub-stage 5, for the first two
  // characters, and missions 1–3 or 24 for the third.
  const int a = game.shell.area + 1, s = game.shell.subStage, m = game.shell.missionNumber;
  const bool firstTwo = game.shell.character <= 1;
  if ((firstTwo && (a == 1 || (a == 8 && s == 5))) || (game.shell.character == 2 && ((m >= 1 && m <= 3) || m == 24))) {
    game.mission.skyLayerX[0] = 0;
    game.mission.skyLayerX[1] = kScreenWidth;
    game.mission.skyLayerTick = 0;
  }
  // Third-story missions start in the start pose, and the mission pieces are cleared from the
  // checkpoint.
  if (game.shell.character == 2 && game.shell.gameMode == kModeThirdStory) {
    player.action = player_action::kStartPose;
    save_layout::ClearMissionPieces(game.files.checkpoint);
  }
}

// Layers scroll at fractions of the camera (a fifth, a third, half) for parallax; with scrollX
// 500, a -sx/5 layer sits at -100 and a -sx/2 layer at -250. The branch is chosen by VR mode
// first, then by the area counted from 1 for the first two characters, or by mission ranges (1–3,
// 4–6, 7–9, 10–12, 13–15, 22–24) for the third. Anything else gets the plain fallback.
void DrawBackgroundLayers() {
  const int sx = game.mission.scrollX, sy = game.mission.scrollY;
  const bool third = game.shell.character == 2;
  const int a = game.shell.area + 1, s = game.shell.subStage, m = game.shell.missionNumber;
  if (game.shell.gameMode == kModeVr) {
    Pair(0, -sx / 5, 0, false);
  } else if (third ? m <= 3 : a == 1) {
    DrawSky();
  } else if (third ? m <= 6 : (a == 2 && s != 10)) {
    Pair(0, -sx / 5, 0, false);
    MirroredColumns(1, -sx / 2, sy / 2);
  } else if (third ? m <= 9 : a == 3) {
    if (third ? m == 7 : (s == 1 || s == 2)) {
      Pair(0, -sx / 5, 0, false);
      Layer(1, -sx / 5 + 100, 241, true, 256, 256);
      Layer(2, -sx / 5 + 100, 405, true, 256, 256);
    } else {
      Pair(0, -sx / 5, -240, false);
      Layer(1, -sx / 5 + 100, 1, true, 256, 256);
      Layer(2, -sx / 5 + 100, 165, true, 256, 256);
      MirroredColumns(3, -sx / 2, sy / 2);
    }
  } else if (third ? m <= 12 : a == 4) {
    if (third ? m == 10 : s <= 1) {
      Layer(0, 0, 0, false);
      // The second sky copy sits one screen lower and scrolls at a quarter of the vertical camera.
      Layer(0, 0, sy / 4 + kScreenHeight, false);
      Layer(1, sx, sy / 2, true);
      Layer(1, sx, sy / 2 + 573, true);
    } else {
      Pair(2, -sx / 5, 0, false);
      Pair(3, -sx / 3, 0, true);
    }
  } else if (third ? m <= 15 : a == 5) {
    Layer(2, 0, 0, false);
    Quad(0, -sx / 5, sy / 4, true);
    Pair(1, -sx / 3, 0, true);
  } else if (third ? (m >= 22 && m <= 24) : a == 8) {
    // The third character also gets four cut-outs of layer 3, placed at fixed map positions that
    // move with the full camera scroll.
    if (third ? m == 24 : s == 5) {
      DrawSky();
      if (third) {
        Layer(3, 1600 - sx, sy + 430, true, 442, 177, 0, 0);
        Layer(3, 1480 - sx, sy + 420, true, 512, 31, 0, 184);
        Layer(3, 1960 - sx, sy + 460, true, 90, 90, 300, 424);
        Layer(3, 1960 - sx, sy + 460, true, 90, 90, 400, 424);
      }
    } else {
      Pair(0, -sx / 5, 0, false);
      Pair(3, -sx / 4, sy / 5, true);
      Quad(1, -sx / 3, sy / 5, true);
      Quad(2, -sx / 2, sy / 4, true);
    }
  } else {
    Pair(0, -sx / 5, 0, false);
  }
}

// Handler of one frame of stage play; the entry step runs on the first frame only.
void UpdateStagePlay(int pad) {
  if (game.shell.screenEntered == 0) EnterStagePlay();
  DrawBackgroundLayers();

  UpdatePlayer(pad);
  // The contact fields are cleared after UpdatePlayer and before the object passes, so any value
  // UpdatePlayer reads comes from the previous frame's passes.
  player.touchingDoor = 0;
  player.hideSpotReach = 0;
  player.objectContact = kNoObject;
  UpdateMapObjects();
  UpdateEnemies();
  UpdateDebris();

  // isLit is cleared before the decor objects run, and stage flag 2 forces it on. Unlit stages get
  // a half-strength grey subtractive darkening unless graphics are low.
  player.isLit = 0;
  UpdateDecorObjects();
  if (game.mission.stageFlags[2] != 0) player.isLit = 1;
  if (game.mission.stageFlags[2] == 0 && game.files.graphicsLevel != kLowGraphics) {
    SetDrawBlendMode(kBlendSubtract, 128);
    DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(80, 80, 80), 1);
    SetDrawBlendMode(kBlendNone, 0);
  }

  // Goggles tint the player green through the draw brightness, which is restored right after. A
  // green additive wash then covers the scene, with a faint extra layer on about one frame in four
  // as flicker.
  const bool goggles = player.selectedGadget == gadget::kGoggles;
  if (goggles) SetDrawBright(32, 255, 32);
  DrawPlayer();
  if (goggles) SetDrawBright(255, 255, 255);

  UpdateShots();
  UpdateEffects();
  DrawStageOverlay();
  if (goggles) {
    SetDrawBlendMode(kBlendAdd, 64);
    DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(128, 255, 128), 1);
    SetDrawBlendMode(kBlendNone, 0);
    if (GetRandom(4) == 0) {
      SetDrawBlendMode(kBlendAdd, 8);
      DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(128, 255, 128), 1);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
  DrawWeaponPanel();
  DrawGadgetPanel();
  DrawLifeBar();
  if (player.selectedGadget == gadget::kRadar) DrawRadar();
  UpdateAlertGauge();

  // For these action values the result panel runs: the VR result in VR mode, or the clear panel in
  // any mode other than story. Story mode shows neither.
  if (player.action == player_action::kDoorExit) StageClearFade();
  const int a = player.action;
  if (a == 52 || a == 54 || a == 55 || a == 56) {
    if (game.shell.gameMode == kModeVr) UpdateVrClearResult();
    else if (game.shell.gameMode != kModeStory) UpdateClearResultPanel();
  }
  // The pause dim and menu come last, so they cover the whole frame.
  if (game.mission.paused != 0) {
    SetDrawBlendMode(kBlendAlpha, 128);
    DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(kBlendNone, 0);
    UpdatePauseMenu(pad);
  }
}
