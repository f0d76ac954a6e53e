/*
 * Runs the stage's map objects and its lights each frame. Objects live in two fixed pools.
 * SpawnMapObject and SpawnDecorObject fill the first free slot, and game.mission.mapObjectCount
 * bounds every loop over the map pool. UpdateMapObjects calls UpdateMapObject for each used slot;
 * it draws the object and then, unless the mission is paused, runs its kind's behaviour.
 * Behaviours set the player's contact flags, damage the player, start scripts and scenes, and move
 * the object through its active and solid states and its timers. Items go through DrawItem, which
 * draws, bobs and picks them up. Lights mark the player as lit and, once shot out, spark until a
 * timer relights them.
 */
#include "game/mission/map_objects.h"

#include <cstring>
#include <iterator>

#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/data/loadouts.h"
#include "game/mission/map_chips.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/items.h"
#include "game/data/movement_rules.h"
#include "game/data/player_actions.h"
#include "game/data/screen_metrics.h"
#include "game/data/save_layout.h"
#include "game/data/stage_format.h"
#include "game/data/upward_calls.h"
#include "runtime/api.h"

namespace {

// Pixels per cell: object positions are cell coordinates times this.
constexpr int kCell = stage_record::kCellSize;
// Game state in which objects are only previewed: scroll counts in cells, no pooled object is
// used, and no behaviour runs.
constexpr int kStateEditor = 50;
// Player actions from the door exit upward count as busy: most behaviours leave the player alone
// then.
constexpr int kActionFreeLimit = player_action::kDoorExit;
// How strongly an idle returning crumbling block shows in the dim half of its blink.
constexpr int kCrumblingBlinkAlpha = 160;

// Sound effects.
constexpr int kSoundTarget = 9;
constexpr int kSoundItem = 21;
constexpr int kSoundVrComplete = 38;

// On the ground means neither jumping nor falling.
bool PlayerOnGround() { return !player.JumpingOrFalling(); }

// The standard test: the player's point, widened by 10 and 20, against a 40-pixel cell whose
// lower edge may be moved.
bool StandardTest(int left, int top, int height = kCell) {
  // Example: with the player at x 100 and a cell at left 95, 110 > 95 and 90 < 135, so the columns
  // overlap.
  return player.x + 10 > left && player.x - 10 < left + kCell && player.y + 20 > top && player.y - 20 < top + height;
}

// Draws a sub-rectangle of a loaded sheet at screen position x, y, with the mirror flag passed
// through.
void Chip(int slot, int srcX, int srcY, int w, int h, int x, int y, int mirror = 0) {
  DrawRectGraph(x, y, srcX, srcY, w, h, game.shell.graphs[slot], 1, mirror);
}

// Draws the kind's cell: skin column by kind, frame row as given.
void DrawKind(int kind, int x, int y, int frame = 0, int mirror = 0) {
  // Example: a kind two past its group's first kind with cells 40 wide is cut from x 80, and frame
  // 1 starts one cell height down.
  const ChipCut c = ChipFor(kind);
  // A kind without a picture draws nothing.
  if (c.slot == 0) return;
  Chip(c.slot, (kind - c.firstKind) * c.width, frame * c.height, c.width, c.height, x, y + c.offsetY, mirror);
}

// Layers of glow from frame row 1 of the kind's sheet; they swell and fade over 78 frames.
void DrawGlow(MapObject& o, int x, int y, int alpha, bool paused) {
  const ChipCut c = ChipFor(o.kind);
  const int src = (o.kind - c.firstKind) * c.width;
  // At graphics level 0 the glow stacks copies. Other levels draw one additive copy at full
  // strength.
  if (game.files.graphicsLevel == 0) {
    const int step = o.timers[3];
    // timers[3] runs 0 to 38, so layers climb 1 to 20 and fall back 19 to 1.
    const int layers = step < 20 ? step + 1 : 39 - step;
    // The base copy uses whatever blend mode is current. Only the extra layers are additive.
    Chip(c.slot, src, c.height, c.width, c.height, x, y);
    for (int i = 1; i < layers; ++i) {
      SetDrawBlendMode(kBlendAdd, alpha);
      Chip(c.slot, src, c.height, c.width, c.height, x, y);
    }
    SetDrawBlendMode(kBlendNone, 0);
  } else {
    SetDrawBlendMode(kBlendAdd, 255);
    Chip(c.slot, src, c.height, c.width, c.height, x, y);
    SetDrawBlendMode(kBlendNone, 0);
  }
  // Paused, the glow holds its step.
  if (paused) return;
  // Two frames per step and 39 steps give the 78-frame cycle.
  if (++o.timers[2] >= 2) {
    o.timers[2] = 0;
    if (++o.timers[3] >= 39) o.timers[3] = 0;
  }
}

// Visible-area test that allows a 50-pixel margin above and to the left and takes 820 and 620 as
// the far bounds.
bool OnScreen(int x, int y, int w, int h) { return x > -50 - w && x < 820 && y > -50 - h && y < 620; }

// Triggers of talk and story scenes: the scene's seen flag is set; the scene itself runs once
// the story player exists.
void CutAlert() {
  // A running alert countdown is cut to 1; a countdown of 0 is left alone.
  if (game.mission.alertCountdown > 0) game.mission.alertCountdown = 1;
}

void EventTrigger(int kind, int left, int top) {
  // Each area and sub-stage has two event slots: the first talk trigger kind reads column 0, the
  // other reads column 1.
  const int e = game.shell.eventTable[game.shell.area][game.shell.subStage][kind == tile::kTalkTriggerFirst ? 0 : 1];
  uint8_t& seen = game.files.checkpoint[save_byte::kEventsSeen + e];
  // Fires once per seen flag, and only when the player is inside a 120-pixel-high box, three cells
  // tall.
  if (seen != 0 || !StandardTest(left, top, 120)) return;
  player.walkCounter = 0;
  // The gated script is marked seen without running while the gate byte is set.
  if (e == save_layout::kEventGatedScript && game.files.checkpoint[save_byte::kEventGate] != 0) {
    seen = 1;
    return;
  }
  CutAlert();
  seen = 1;
  // Pause mode 4 with the scene page holds the mission while the script runs. The script ends with
  // kEndModeMission.
  game.mission.paused = 1;
  game.mission.pauseMode = 4;
  game.mission.pauseMenuPage = kScenePausePage;
  StartEventScript(e, kEndModeMission);
}

void SceneTrigger(int kind, int left, int top) {
  const int s = game.shell.cinemaTable[game.shell.area][game.shell.subStage][kind == tile::kSceneTriggerFirst ? 0 : 1];
  // A scene whose seen-flag would lie past the save record comes from a damaged table.
  if (save_byte::kScenesSeen + s >= kSaveRecordBytes) return;
  uint8_t& seen = game.files.checkpoint[save_byte::kScenesSeen + s];
  if (seen != 0 || !StandardTest(left, top, 120)) return;
  player.walkCounter = 0;
  CutAlert();
  seen = 1;
  StartStoryScene(s);
}

void ScriptedTrigger(int left, int top) {
  // Fires at most once per stage, even when no script matches the mission.
  if (game.mission.stageEventTriggered != 0) return;
  // The gate is the stage's first event plus 4. Once that event has been seen, the trigger no
  // longer fires.
  const int gate = game.shell.eventTable[game.shell.area][game.shell.subStage][0] + 4;
  const int gateFlag = save_byte::kEventsSeen + gate;
  if (gate < 0 || gateFlag >= kSaveRecordBytes || game.files.checkpoint[gateFlag] != 0) return;
  // The box runs 10 pixels left of the cell to 10 right of it, and from a cell above the cell to
  // 60 pixels below it.
  const bool inside = player.x > left - 10 && player.x < left + 50 && player.y > top - 40 && player.y < top + 100;
  if (!inside) return;
  game.mission.stageEventTriggered = 1;
  CutAlert();
  // Pairs of mission number and script number. Every entry is checked, and missions with no entry
  // get no pause.
  static constexpr int kFixedScripts[][2] = {{1, 111}, {8, 118}, {10, 120}, {20, 130}, {21, 131}, {24, 134}};
  for (const auto& f : kFixedScripts) {
    if (f[0] != game.shell.missionNumber) continue;
    // Only a mission that has a script pauses: a pause with no script to end it would hold.
    game.mission.paused = 1;
    game.mission.pauseMode = 4;
    game.mission.pauseMenuPage = kScenePausePage;
    StartEventScript(f[1], kEndModeMission);
  }
}

void TargetHit(MapObject& o) {
  // State 2 means the target has been hit. TargetHit removes it and counts it.
  SpawnDebris(0, o.x, o.y, 0, o.kind);
  PlaySoundEffect(kSoundTarget);
  ++game.mission.stageTargetsDestroyed;
  o.active = 0;
  // Only the hit that makes the count reach targetCount goes on.
  if (game.mission.stageTargetsDestroyed != game.mission.targetCount) return;
  if (game.shell.character != 2 && game.shell.area < kAreaCount)
    game.files.checkpoint[save_layout::StageState(game.shell.area, game.shell.subStage)] = save_layout::kStageCleared;
  SpawnShot(shot_kind::kLabel, o.x - 20, o.y - 10, 0, 15.0f, 0.0f, 0);
  // Only VR mode or character 2 turns waiting goals into live goals. In that case every waiting
  // goal in the pool switches, with a sound for each.
  if (game.shell.gameMode != kModeVr && game.shell.character != 2) return;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    MapObject& goal = pools.mapObjects[i];
    if (goal.active != 0 && goal.kind == tile::kWaitingGoal) {
      goal.kind = tile::kGoal;
      PlaySoundEffect(kSoundVrComplete);
    }
  }
}

void Spikes(const MapObject& o, int left, int top) {
  // Each row holds left, right, top and bottom offsets from the cell, for one spike kind. The
  // zones lie above, below, right of and left of the cell, in that order.
  static constexpr int kZones[4][4] = {{0, 40, -20, 0}, {0, 40, 40, 60}, {40, 60, 5, 35}, {-20, 0, 5, 35}};
  const int* z = kZones[o.kind - tile::kSpikesFirst];
  const bool playing = game.shell.gameState == STATE_STAGE_PLAY || game.shell.gameState == STATE_STAGE_PLAY_MODE;
  // Spikes hurt only in the two play states, and only a free player who is not invulnerable.
  if (!playing || player.action >= kActionFreeLimit || player.invulnTimer != 0) return;
  if (Overlaps(player.x - 12, player.x + 12, player.y - 30, player.y + 40, left + z[0], left + z[1], top + z[2], top + z[3])) {
    // 200 damage with the flinch action.
    DamagePlayer(200, player_action::kFlinch);
  }
}

// Once started a shutter rises until it is open, and then no longer blocks.
void Shutter(MapObject& o, int left, int top, bool started, int height) {
  // A locked shutter starts once its condition holds and the player is within 20 pixels of either
  // side and inside its height.
  if (o.active == 1 && o.timers[0] == 0 && started) {
    const bool inside = Overlaps(player.x - 15, player.x + 15, player.y - 20, player.y + 39, left - 20, left + 60, top, top + height);
    if (inside) {
      o.timers[0] = 1;
      PlaySoundEffect(kSoundDoor);
    }
  }
  if (o.timers[0] == 0 || o.active != 1) return;
  // It rises kShutterRiseStep per frame and is clamped at the open height. It then turns non-solid
  // and moves to state 2, which stops further updates.
  o.stepCounter += movement::kShutterRiseStep;
  if (o.stepCounter >= movement::kShutterOpenHeight) {
    o.stepCounter = movement::kShutterOpenHeight;
    o.solid = 0;
    o.active = 2;
  }
}

int CrumbleFrame(int timer) {
  // While crumbling, the frame counts how many of these thresholds the timer has passed. Example:
  // timer 20 has passed 8 and 16, giving frame 2.
  static constexpr int kDown[8] = {8, 16, 24, 32, 40, 48, 56, 64};
  // While returning, the frame is one past the last index whose value still exceeds the timer.
  // Example: timer 190 is below 198, 195 and 192, giving frame 3. Timer 170 gives 8, and 198 or
  // more gives 0.
  static constexpr int kBack[8] = {198, 195, 192, 189, 186, 183, 180, 177};
  int frame = 0;
  if (timer > movement::kCrumbleFrames) {
    for (int i = 0; i < 8; ++i) frame = timer >= kBack[i] ? frame : i + 1;
    return timer >= kBack[0] ? 0 : frame;
  }
  for (int t : kDown) frame += timer >= t ? 1 : 0;
  return frame;
}

void Crumbling(MapObject& o, int slot) {
  // The block counts as carried when the player stands on this slot or hangs from its ledge.
  const bool carried = player.standOn == slot || (player.hanging != 0 && player.ledgeObject == slot);
  int16_t& timer = o.timers[0];
  if (o.active == 1) {
    // The first carried frame starts the timer.
    if (timer == 0 && carried) timer = 1;
    else if (timer > 0 && (o.kind == tile::kReturningCrumble || carried)) ++timer;
    if (timer >= movement::kCrumbleFrames) {
      // A plain block disappears for good; a returning block goes to state 2 to wait.
      o.active = o.kind == tile::kReturningCrumble ? 2 : 0;
      o.solid = o.kind == tile::kReturningCrumble ? o.solid : 0;
      // A player hanging from the crumbling ledge lets go.
      if (player.hanging != 0 && player.ledgeObject == slot) player.hanging = 0;
    }
  } else if (o.active == 2) {
    // State 2 counts on to 200 and then restores the block, with a fresh timer.
    if (++timer >= 200) {
      o.active = 1;
      timer = 0;
    }
  }
}

void Pitfall(MapObject& o, int slot) {
  int16_t& stood = o.timers[0];
  int16_t& open = o.timers[1];
  if (o.solid != 0) {
    // Counts consecutive frames the player stands on the pit. Any frame off resets it to 0.
    stood = player.standOn == slot ? stood + 1 : 0;
    if (stood >= movement::kPitfallFrames) {
      o.solid = 0;
      open = 1;
    }
    return;
  }
  // Open from 1, so the pit closes again after 274 frames, with both counters cleared.
  if (++open >= 250 + 25) {
    o.solid = 1;
    stood = 0;
    open = 0;
  }
}

void Ladder(int slot, int left, int top) {
  // A busy player gets neither ladder flag.
  if (player.action >= kActionFreeLimit) return;
  // Contact is a wide box: 20 pixels beyond each side, from 5 above the cell to two cells down.
  if (Overlaps(player.x - 20, player.x + 20, player.y - 40, player.y + 5, left - 20, left + 60, top - 5, top + 80)) {
    player.ladderContact = 1;
    player.ladderObject = static_cast<uint16_t>(slot);
  }
  // Reach needs the player's centre, widened by 5, over the middle 10-pixel strip of the ladder.
  if (player.x + 5 > left + 15 && player.x - 5 < left + 25 && player.y > top - 39 && player.y < top + 80) {
    player.ladderReach = 1;
  }
}

void Electric(int left, int top) {
  // Knocked-back, invulnerable or hidden players are spared, as are busy ones.
  if (player.action >= kActionFreeLimit || player.action == player_action::kKnockedBack || player.invulnTimer != 0 || player.inHideSpot != 0) return;
  // Only feet in the 10-pixel strip just above the floor's top, and inset 5 pixels from each side,
  // take the shock.
  if (!Overlaps(player.x - 15, player.x + 15, player.y - 20, player.y + 39, left + 5, left + 35, top - 10, top)) return;
  DamagePlayer(20, player_action::kKnockedBack);
  PlaySoundEffect(kSoundElectric);
  // The noise is placed in map coordinates, undoing the scroll that made left and top.
  SpawnShot(shot_kind::kNoise, player.x + game.mission.scrollX, player.y - game.mission.scrollY, 0, kStepNoiseRadius,
            0.0f, 0);
}

void Vanishing(MapObject& o, int slot) {
  // One period per vanishing kind. Example: period 250 vanishes at step 125 and returns at step
  // 250.
  static constexpr int kPeriods[3] = {150, 250, 350};
  const int period = kPeriods[o.kind - tile::kVanishingFirst];
  ++o.stepCounter;
  if (o.stepCounter == period / 2) {
    o.solid = 0;
    o.active = 2;
    // A player hanging from it lets go when it vanishes.
    if (player.hanging != 0 && player.ledgeObject == slot) player.hanging = 0;
  } else if (o.stepCounter >= period) {
    o.solid = 1;
    o.active = 1;
    o.stepCounter = 0;
  }
}

// The fire's cross: the cell widened by 10 pixels across or along.
bool InFireCross(const MapObject& o, int l, int r, int t, int b) {
  // Example: a cell at x 0 covers x -10 to 50 in a band y 5 to 35, and y -10 to 50 in a column x 5
  // to 35.
  return Overlaps(l, r, t, b, o.x - 10, o.x + 50, o.y + 5, o.y + 35) || Overlaps(l, r, t, b, o.x + 5, o.x + 35, o.y - 10, o.y + 50);
}

// A bomb soldier caught in the spreading fire goes off. Free slots keep their old kind, and
// one already exploding is not started again.
void BurnBombSoldiers(const MapObject& o) {
  for (Enemy& e : enemies) {
    const EnemyKindRow* row = FindEnemyKind(e.kind);
    EnemyHitBox box{};
    // Only active walking-bomb enemies with a hit box are checked.
    if (row == nullptr || !row->walkingBomb || e.state != kEnemyActive || !GetEnemyHitBox(e.kind, &box)) continue;
    if (!InFireCross(o, e.x + box.left, e.x + box.right, e.y + box.top, e.y + box.bottom)) continue;
    // Defeated with the timer at 0, to start its defeat from the beginning.
    e.state = kEnemyDefeated;
    e.timer = 0;
  }
}

void Burning(MapObject& o, int slot) {
  int16_t& counter = o.timers[0];
  ++counter;
  // Flames appear at frames 5 to 30, every fifth frame, which makes six, each at a random point in
  // the cell.
  if (counter < 35 && counter % 5 == 0) SpawnEffect(effect_kind::kFire, 0, o.x + GetRandom(39), o.y + GetRandom(39), 0, 0);
  // At frame 25 the fire spreads. Neighbouring fragile or burnable blocks that are whole and in
  // the cross switch to state 2 and begin their own burn on later updates.
  if (counter == 25) {
    for (int i = 0; i < game.mission.mapObjectCount; ++i) {
      MapObject& n = pools.mapObjects[i];
      if (i == slot || n.active != 1 || (n.kind != tile::kFragileBlock && n.kind != tile::kBurnableBlock)) continue;
      const int l = n.x + n.boxLeft, r = n.x + n.boxRight, t = n.y + n.boxTop, b = n.y + n.boxBottom;
      if (InFireCross(o, l, r, t, b)) n.active = 2;
    }
    BurnBombSoldiers(o);
  }
  // At 51 the block is gone; DrawObject's fade of 5 per frame reaches alpha 0 at the same count.
  if (counter >= 51) o.active = 0;
}

void Goal(const MapObject& o, int left, int top) {
  // A waiting goal never takes the player, and neither does a goal during an alert.
  if (o.kind != tile::kGoal || player.action >= kActionFreeLimit || !PlayerOnGround() ||
      game.mission.alertCountdown != 0)
    return;
  // goal::Takes decides whether the player's position is inside the goal.
  if (!goal::Takes(player.x, player.y, left, top)) return;
  player.action = player_action::kGoal;
  player.actionTimer = 0;
  player.walkCounter = 0;
  PlayBgm("bzx/cleare.ogg", 1);
}

void DrawDoor(const MapObject& o, int x, int y) {
  const int open = o.timers[0];
  // The door frame is a black 40-by-80 box with a grey outline, drawn under the sliding halves.
  DrawBox(x, y, x + kCell, y + 2 * kCell, GetColor(0, 0, 0), 1);
  DrawBox(x, y, x + kCell, y + 2 * kCell, GetColor(128, 128, 128), 0);
  // Example: open 20 gives halves 10 wide. The left half is cut from 10 pixels in, and the right
  // half is drawn at x + 30. At open 40 nothing is drawn.
  const int half = 20 - open / 2;
  const int slot = chip_slot::kDoors;
  const int src = (o.kind - tile::kFirstDoor) * kCell;
  if (half > 0) {
    Chip(slot, src + open / 2, 0, half, 2 * kCell, x, y);
    Chip(slot, src + 20, 0, half, 2 * kCell, x + 20 + open / 2, y);
  }
}

void DrawObject(const MapObject& o, int x, int y) {
  const int kind = o.kind;
  if (tile::IsDoor(kind)) {
    DrawDoor(o, x, y);
  } else if (kind == tile::kMonitor || kind == tile::kTerminal) {
    DrawKind(kind, x, y);
    // One to three additive copies of frame 1 each frame make the screen flicker.
    const int overlays = GetRandom(3) + 1;
    for (int i = 0; i < overlays; ++i) {
      SetDrawBlendMode(kBlendAdd, 168);
      DrawKind(kind, x, y, 1);
    }
    SetDrawBlendMode(kBlendNone, 0);
  } else if (kind == tile::kTarget) {
    if (o.active == 1) DrawKind(kind, x, y);
  } else if (kind == tile::kBlinkingBlock) {
    DrawKind(kind, x, y);
    const int lamp = o.timers[0];
    // The lamp shows for timer values 0 to 5, cut from x 0 for 0 to 2 and x 22 for 3 to 5, and is
    // dark for 6 to 8.
    if (lamp <= 5) Chip(ChipFor(kind).slot, lamp <= 2 ? 0 : 22, 40, 22, 16, x + 49, y + 12);
  } else if (tile::IsShutter(kind)) {
    // Shows less as the shutter rises. Example: step 60 leaves 40 pixels, cut from the bottom half
    // of the cell.
    const int shown = 80 - o.stepCounter * 2 / 3;
    const ChipCut c = ChipFor(kind);
    if (shown > 0) Chip(c.slot, (kind - c.firstKind) * c.width, 80 - shown, 40, shown, x, y);
  } else if (kind == tile::kReturningCrumble || kind == tile::kCrumble) {
    if (o.active == 0) return;
    const int timer = o.timers[0];
    // An idle returning block blinks every 10 of 20 frames: it dims then rather than vanishing,
    // so that the floor is still seen to be there (and what stands on it stands on something).
    const bool dimmed = kind == tile::kReturningCrumble && o.active == 1 && timer == 0 && (o.stepCounter / 10) % 2 == 1;
    if (dimmed) SetDrawBlendMode(kBlendAlpha, kCrumblingBlinkAlpha);
    // A waiting block shows the crumbled frame 8 until timer 177, then reforms through
    // CrumbleFrame.
    DrawKind(kind, x, y, o.active == 2 && timer < 177 ? 8 : CrumbleFrame(timer));
    if (dimmed) SetDrawBlendMode(kBlendNone, 0);
  } else if (kind == tile::kPitfallFirst || kind == tile::kPitfallLast) {
    // An open pit runs frames 1 to 4 over 250 frames. Example: open 125 gives frame 3.
    DrawKind(kind, x, y, o.solid != 0 ? 0 : (o.timers[1] < 250 ? 1 + o.timers[1] * 4 / 250 : 4));
  } else if (kind == tile::kConveyorRight || kind == tile::kConveyorLeft) {
    // Five frames per picture, cycling through 0 to 4.
    DrawKind(kind, x, y, (o.stepCounter % 25) / 5);
  } else if (kind == tile::kElectricFloor) {
    DrawKind(kind, x, y);
    const ChipCut c = ChipFor(kind);
    // A random one of the next two 80-pixel-high cells is drawn over the floor as its spark.
    Chip(c.slot, kCell * (1 + GetRandom(2)), 0, kCell, 2 * kCell, x, y + c.offsetY);
  } else if (kind >= tile::kVanishingFirst && kind <= tile::kVanishingLast) {
    if (o.active == 1) DrawKind(kind, x, y);
  } else if (tile::IsJumpPad(kind)) {
    static constexpr int kSteps[7] = {4, 9, 14, 19, 24, 29, 34};
    int frame = 0;
    // Frame is how many thresholds stepCounter has passed, 0 to 7.
    for (int s : kSteps) frame += o.stepCounter >= s ? 1 : 0;
    DrawKind(kind, x, y, frame);
  } else if (kind == tile::kFragileBlock || kind == tile::kBurnableBlock) {
    if (o.active == 2) {
      // A burning block fades by 5 alpha per burn frame. Example: frame 25 gives 130.
      SetDrawBlendMode(kBlendAlpha, 255 - 5 * o.timers[0]);
      if (kind == tile::kFragileBlock) SetDrawBright(255, 168, 168);
    }
    DrawKind(kind, x, y);
    SetDrawBlendMode(kBlendNone, 0);
    // The red tint is reset only where it was set.
    if (kind == tile::kFragileBlock && o.active == 2) SetDrawBright(255, 255, 255);
  } else if (kind >= tile::kStoryObjectFirst && kind <= tile::kStoryObjectLast) {
    // Four frames of 8 steps over the 32-step loop. Odd kinds are drawn mirrored.
    DrawKind(kind, x, y, o.stepCounter / 8, kind % 2);
  } else if (kind >= tile::kPickupFirst && kind <= tile::kLastMapObject) {
    // drawn by DrawItem
  } else {
    DrawKind(kind, x, y);
  }
}

// The contacts a ladder, a monitor and a terminal tell the player: where it may climb and use.
// Other kinds tell none.
void TellContacts(int kind, int slot, int left, int top) {
  if (kind == tile::kLadder) {
    Ladder(slot, left, top);
  } else if (kind == tile::kMonitor) {
    if (StandardTest(left, top)) player.panelReach = 1;
  } else if (kind == tile::kTerminal) {
    if (StandardTest(left, top)) player.terminalReach = 1;
  }
}

void RunBehaviour(MapObject& o, int slot, int left, int top) {
  const int kind = o.kind;
  if (tile::IsDoor(kind)) {
    // The door the player stands at is recorded by kind, not by slot.
    if (player.action < player_action::kDown && StandardTest(left, top)) player.touchingDoor = static_cast<int16_t>(kind);
    // Opens one step per frame, up to 40, only while the player is exiting through this kind of
    // door.
    if (player.action == player_action::kDoorExit && player.touchingDoor == kind && o.timers[0] < 40) ++o.timers[0];
  } else if (kind == tile::kLadder || kind == tile::kMonitor || kind == tile::kTerminal) {
    TellContacts(kind, slot, left, top);
  } else if (kind == tile::kTalkTriggerFirst || kind == tile::kTalkTriggerSecond) {
    EventTrigger(kind, left, top);
  } else if (kind == tile::kSceneTriggerFirst || kind == tile::kSceneTriggerSecond) {
    SceneTrigger(kind, left, top);
  } else if (kind == tile::kScriptedTrigger) {
    ScriptedTrigger(left, top);
  } else if (kind == tile::kTarget) {
    if (o.active == 2) TargetHit(o);
  } else if (kind >= tile::kSpikesFirst && kind <= tile::kSpikesLast) {
    Spikes(o, left, top);
  } else if (kind == tile::kBlinkingBlock) {
    // Cycles 0 to 8; DrawObject uses the value as the lamp's phase.
    if (++o.timers[0] > 8) o.timers[0] = 0;
  } else if (kind == tile::kKeyShutter) {
    // The key shutter opens once the key item's rule is set, which PickUpItem does.
    Shutter(o, left, top, game.shell.missionRules[kRuleKeyItem] != 0, 100);
  } else if (kind >= tile::kCollectionShutterFirst && kind <= tile::kCollectionShutterLast) {
    const int piece = kind - tile::kCollectionShutterFirst;
    // Each collection shutter opens once its collection byte is set by the matching one-time
    // pickup.
    Shutter(o, left, top, game.files.checkpoint[save_byte::kCollection + piece] != 0, 80);
  } else if (kind == tile::kReturningCrumble || kind == tile::kCrumble) {
    // stepCounter drives the returning block's idle blink in DrawObject.
    ++o.stepCounter;
    Crumbling(o, slot);
  } else if (kind == tile::kPitfallFirst || kind == tile::kPitfallLast) {
    Pitfall(o, slot);
  } else if (kind == tile::kHidingPlace) {
    if (player.action < kActionFreeLimit && PlayerOnGround() && StandardTest(left, top)) player.hideSpotReach = 1;
  } else if (kind == tile::kConveyorRight || kind == tile::kConveyorLeft) {
    ++o.stepCounter;
  } else if (kind == tile::kElectricFloor) {
    Electric(left, top);
  } else if (kind >= tile::kVanishingFirst && kind <= tile::kVanishingLast) {
    Vanishing(o, slot);
  } else if (tile::IsJumpPad(kind)) {
    // A pad started elsewhere, with stepCounter above 0, runs to 38 and rests at 0.
    if (o.stepCounter > 0 && ++o.stepCounter > 38) o.stepCounter = 0;
  } else if (kind == tile::kFragileBlock || kind == tile::kBurnableBlock) {
    if (o.active == 2) Burning(o, slot);
  } else if (kind == tile::kWaitingGoal || kind == tile::kGoal) {
    Goal(o, left, top);
  } else if (kind >= tile::kStoryObjectFirst && kind <= tile::kStoryObjectLast) {
    if (++o.stepCounter >= 32) o.stepCounter = 0;
  }
}

}  // namespace

ScreenBox ObjectScreenBox(const MapObject& o) {
  const int x = o.x - game.mission.scrollX;
  // Scroll Y is added and scroll X subtracted, the same convention used for left and top
  // throughout.
  const int y = o.y + game.mission.scrollY;
  return {x + o.boxLeft, x + o.boxRight, y + o.boxTop, y + o.boxBottom};
}

void ResetMapObjectPools() {
  // Every slot goes back to a default object, which counts as inactive.
  for (MapObject& o : pools.mapObjects) o = MapObject{};
  for (MapObject& o : pools.decorObjects) o = MapObject{};
  game.mission.mapObjectCount = 0;
}

void SpawnMapObject(int kind, int cellX, int cellY, int) {
  // Takes the first free slot. With the pool full, the object is silently not created.
  for (int i = 0; i < kMapObjectSlots; ++i) {
    MapObject& o = pools.mapObjects[i];
    if (o.active != 0) continue;
    o = MapObject{};
    const ObjectBox box = BoxForKind(kind);
    o.kind = kind;
    o.x = cellX * kCell;
    o.y = cellY * kCell;
    o.active = 1;
    o.solid = box.solid ? 1 : 0;
    o.boxLeft = box.left;
    o.boxTop = box.top;
    o.boxRight = box.right;
    o.boxBottom = box.bottom;
    // Blinking blocks start at a random phase.
    if (kind == tile::kBlinkingBlock) o.timers[0] = static_cast<int16_t>(GetRandom(8));
    // The highest slot used, not the number of creations: a freed slot taken again (the
    // barrier scene reopens barriers in their own slots) would otherwise push the count past
    // the pool, and every loop over the count would read beyond its end.
    if (i >= game.mission.mapObjectCount) game.mission.mapObjectCount = i + 1;
    return;
  }
}

void SpawnDecorObject(int kind, int cellX, int cellY, int) {
  // Decorations keep no count; their loops scan the whole pool.
  for (MapObject& o : pools.decorObjects) {
    if (o.active != 0) continue;
    o = MapObject{};
    o.kind = kind;
    o.x = cellX * kCell;
    o.y = cellY * kCell;
    o.active = 1;
    return;
  }
}

void UpdateMapObjects() {
  const bool goggles = player.selectedGadget == gadget::kGoggles;
  // With the goggles selected, everything drawn in the pass is tinted green, and the tint is reset
  // afterwards.
  if (goggles) SetDrawBright(32, 255, 32);
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    // Both state 1 and state 2 are updated, so waiting and opening objects keep running.
    if (o.active >= 1) UpdateMapObject(game.shell.gameState, o.kind, o.x, o.y, i, 0);
  }
  if (goggles) SetDrawBright(255, 255, 255);
}

void UpdateMapObject(int state, int kind, int x, int y, int slot, int) {
  if (state == kStateEditor) {
    MapObject preview;
    preview.kind = kind;
    preview.active = 1;
    preview.solid = 1;
    // In the editor, scroll is in cells, so it is scaled to pixels.
    const int sx = x - game.mission.scrollX * kCell, sy = y - game.mission.scrollY * kCell;
    if (kind >= tile::kPickupFirst && kind <= tile::kLastMapObject) {
      DrawItem(state, kind, sx, sy, slot, 0);
    } else {
      DrawObject(preview, sx, sy);
    }
    return;
  }
  MapObject& o = pools.mapObjects[slot];
  const int left = x - game.mission.scrollX;
  const int top = y + game.mission.scrollY;
  const bool frozen = game.mission.paused != 0;
  // Items are fully handled by DrawItem and have no behaviour here.
  if (kind >= tile::kPickupFirst && kind <= tile::kLastMapObject) {
    DrawItem(state, kind, x, y, slot, 0);
    return;
  }
  const ChipCut cut = ChipFor(kind);
  const bool door = tile::IsDoor(kind);
  // Doors are two cells tall, whatever their chip cut says.
  const int w = door ? kCell : cut.width, h = door ? 2 * kCell : cut.height;
  if (OnScreen(left, top, w, h)) {
    if ((kind >= tile::kThinFloorFirst && kind <= tile::kThinFloorLast) || kind == tile::kNoisyFloor || kind == tile::kGoal) {
      DrawKind(kind, left, top);
      // Glow alpha is 24 for the noisy floor, 16 for the goal and 20 for thin floors. The noisy
      // floor glows only at graphics level 0.
      const int alpha = kind == tile::kNoisyFloor ? 24 : (kind == tile::kGoal ? 16 : 20);
      if (kind != tile::kNoisyFloor || game.files.graphicsLevel == 0) DrawGlow(o, left, top, alpha, frozen);
    } else {
      DrawObject(o, left, top);
    }
  }
  if (!frozen) {
    RunBehaviour(o, slot, left, top);
  } else {
    // What the player touches is told it also while the game is paused (nothing moves then, so
    // nothing changes by it): the player's update clears these contacts at every frame's end,
    // paused or not, and a ladder's hold must not lapse for a pause or a talk, nor one started
    // by a trigger earlier in this very pass. Lapsed, a pause let go of a ladder climbed
    // halfway, and at a ladder's foot the ladder carried the player up onto its cell the frame
    // the pause ended, to drop it back the frames after.
    TellContacts(kind, slot, left, top);
  }
}

void DrawItem(int state, int kind, int x, int y, int slot, int) {
  const bool editor = state == kStateEditor;
  // Unlike UpdateMapObject, the editor position is used as given, without scroll.
  const int sx = editor ? x : x - game.mission.scrollX;
  const int sy = editor ? y : y + game.mission.scrollY;
  MapObject* o = editor ? nullptr : &pools.mapObjects[slot];
  if (OnScreen(sx, sy, kCell, kCell)) {
    SetDrawBlendMode(kBlendAlpha, 128);
    // The halo is an 80-pixel light centred on the cell.
    Chip(chip_slot::kLight, 0, 0, 80, 80, sx - 19, sy - 21);
    // timers[3] flips every unpaused frame, so the second layer flickers on alternate frames.
    if (o == nullptr || o->timers[3] == 0) {
      SetDrawBlendMode(kBlendAdd, 128);
      Chip(chip_slot::kLight, 0, 0, 80, 80, sx - 19, sy - 21);
    }
    SetDrawBlendMode(kBlendNone, 0);
    // The item sheet's rows, twelve pictures at the most: the rounds, the items, the gadgets,
    // the spray and what follows it, the one-time pickups.
    static constexpr int kRowStarts[] = {tile::kRoundsFirst,       tile::kRoundsFirst + 12, tile::kItemsFirst,
                                         tile::kGadgetsFirst,      tile::kGadgetsFirst + 12, tile::kSpray,
                                         tile::kOneTimePickupFirst};
    int row = 0;
    while (row + 1 < static_cast<int>(std::size(kRowStarts)) && kind >= kRowStarts[row + 1]) ++row;
    const int column = kind - kRowStarts[row];
    Chip(graph_slot::kItemSheet, column * kCell, row * kCell, kCell, kCell, sx, sy);
  }
  if (o == nullptr || game.mission.paused != 0 || state == kStateEditor) return;
  PickUpItem(kind, slot);
  // The item may already have been taken this frame; the timers still advance.
  o->timers[3] = o->timers[3] == 0 ? 1 : 0;
  // Every 11 frames the item moves one pixel. After 5 moves it turns, bobbing 5 pixels down and
  // back.
  if (++o->timers[0] >= 11) {
    o->timers[0] = 0;
    o->y += o->direction == 0 ? 1 : -1;
    if (++o->stepCounter >= 5) {
      o->stepCounter = 0;
      o->direction = o->direction == 0 ? 1 : 0;
    }
  }
}

namespace {

// Amounts for the first kMaterialCount item kinds, in order.
constexpr int kItemAmounts[item::kMaterialCount] = {3, 3, 3, 2};
// Codes whose amount is not given: one of each.
constexpr int kUnstatedAmount = 1;
constexpr uint16_t kCountCap = 99;

void AddCount(uint16_t& count, int amount) {
  // kNotOwned marks an item never owned, so the first pickup sets the amount rather than adding to
  // it.
  const int now = count == kNotOwned ? amount : count + amount;
  // Example: 98 plus 3 is held at 99.
  count = static_cast<uint16_t>(now > kCountCap ? kCountCap : now);
}

}  // namespace

void PickUpItem(int kind, int slot) {
  // Character 1 cannot take the story pickup.
  if (game.shell.character == 1 && kind == tile::kStoryPickup) return;
  MapObject& o = pools.mapObjects[slot];
  const int sx = o.x - game.mission.scrollX, sy = o.y + game.mission.scrollY;
  // The player's body box against the item's inner area, 6 to 33 across and 10 to 40 down.
  if (!Overlaps(player.bodyBox[0], player.bodyBox[1], player.bodyBox[2], player.bodyBox[3], sx + 6, sx + 33, sy + 10, sy + 40)) {
    return;
  }
  PlaySoundEffect(kSoundItem);
  if (kind >= tile::kRoundsFirst && kind <= tile::kRoundsLast) {
    AddCount(player.weapons[kind - tile::kRoundsFirst], loadout::kPickupRounds[kind - tile::kRoundsFirst]);
  } else if (kind == tile::kSingleRounds) {
    AddCount(player.weapons[13], kUnstatedAmount);
  } else if (kind >= tile::kItemsFirst && kind < tile::kItemsFirst + item::kMaterialCount) {
    AddCount(player.items[kind - tile::kItemsFirst], kItemAmounts[kind - tile::kItemsFirst]);
  } else if (kind >= tile::kItemsFirst + item::kMaterialCount && kind <= tile::kItemsLast) {
    AddCount(player.items[kind - tile::kItemsFirst], kUnstatedAmount);
  } else if (kind >= tile::kGadgetsFirst && kind <= tile::kGadgetsLast) {
    uint16_t& g = player.gadgets[kind - tile::GadgetPickup(0)];
    // A gadget never owned becomes 1; otherwise one is added.
    g = g == kNotOwned ? 1 : static_cast<uint16_t>(g + 1);
    uint16_t& rations = player.gadgets[gadget::kRation];
    if (kind == tile::GadgetPickup(gadget::kRation)) {
      // Rations stack to 5. Most other gadgets are held at 1.
      if (g > 5) g = 5;
    } else if (game.shell.character == 1 && kind == tile::GadgetPickup(gadget::kLightReversal)) {
      // For character 1, the light-reversal pickup trims owned rations to 2.
      if (rations != kNotOwned && rations > 2) rations = 2;
    } else if (g > 1) {
      g = 1;
    }
  } else if (kind == tile::kSpray) {
    player.life = player.lifeMax;
    PlaySoundEffect(kSoundRation);
  } else if (kind == tile::kAlertJammer) {
    // The shock wave appears only while an alert is running.
    if (game.mission.alertCountdown > 0) SpawnEffect(effect_kind::kShockWave, 0, o.x, o.y, 0, 0);
  } else if (kind == tile::kShutterKey) {
    game.shell.missionRules[kRuleKeyItem] = 1;
  } else if (kind >= tile::kOneTimePickupFirst && kind <= tile::kLastMapObject) {
    ++game.files.checkpoint[save_byte::kCollection + kind - tile::kOneTimePickupFirst];
  }
  // Any pickup that passed the contact test is removed, whatever its kind did.
  o.active = 0;
}

void UpdateDecorObjects() {
  for (int i = 0; i < kDecorSlots; ++i) {
    const MapObject& o = pools.decorObjects[i];
    if (o.active >= 1) DrawDecorObject(game.shell.gameState, o.kind, o.x, o.y, i, 0);
  }
}

void LightProbe(int slot, int radius) {
  const MapObject& o = pools.decorObjects[slot];
  const int dx = o.x - game.mission.scrollX - player.x;
  const int dy = o.y + game.mission.scrollY - player.y;
  const int reach = radius + 30;
  // Distance squared against the radius plus 30. Example: lamp radius 140 gives 170, and dx 100,
  // dy 130 gives 26900 ≤ 28900, so the player is lit. isLit counts overlapping lights.
  if (dx * dx + dy * dy <= reach * reach) ++player.isLit;
}

void DrawDecorObject(int state, int kind, int x, int y, int slot, int) {
  const bool editor = state == kStateEditor;
  const int sx = editor ? x - game.mission.scrollX * kCell : x - game.mission.scrollX;
  const int sy = editor ? y - game.mission.scrollY * kCell : y + game.mission.scrollY;
  MapObject* o = editor ? nullptr : &pools.decorObjects[slot];
  const bool lamp = kind == tile::kLamp;
  // The editor always draws lights as lit, so the shot-out branch below never runs without a
  // pooled object.
  const bool lit = o == nullptr || o->active == 1;
  const int light = chip_slot::kLight;
  if (lit) {
    if (o != nullptr) LightProbe(slot, lamp ? 140 : 50);
    const int margin = lamp ? 199 : 99;
    // Lamps cull with a 200-pixel margin and other lights with 100, matching their larger halo.
    if (sx > -margin - 1 && sx < kScreenWidth + margin && sy > -margin - 1 && sy < kScreenHeight + margin) {
      if (lamp) Chip(chip_slot::kLamps, 0, 0, kCell, kCell, sx, sy);
      // About one frame in eight draws brighter, to flicker.
      SetDrawBlendMode(kBlendAdd, GetRandom(8) == 0 ? (lamp ? 120 : 130) : 100);
      if (!lamp) SetDrawBright(196, 255, 196);
      if (lamp) {
        // The lamp's 80-pixel light is stretched to 384 by 384 around the cell. Other lights get
        // 185 by 185 with a green tint.
        DrawRectGraphStretched(sx - 185, sy - 180, sx + 199, sy + 204, 0, 0, 80, 80, game.shell.graphs[light], 1);
      } else {
        DrawRectGraphStretched(sx - 90, sy - 90, sx + 95, sy + 95, 0, 0, 80, 80, game.shell.graphs[light], 1);
      }
      SetDrawBright(255, 255, 255);
      if (lamp) {
        SetDrawBlendMode(kBlendAdd, 128);
        Chip(chip_slot::kLampGlow, 0, 0, 59, 62, sx - 5, sy);
        if (GetRandom(5) == 0) {
          SetDrawBlendMode(kBlendAdd, 96);
          Chip(chip_slot::kLampGlow, 0, 0, 59, 62, sx - 5, sy);
        }
      }
      SetDrawBlendMode(kBlendNone, 0);
    }
    return;
  }
  // Shot out: the lamp keeps its cell, sparks fly until the repair timer brings it back.
  if (lamp) Chip(chip_slot::kLamps, 0, 0, kCell, kCell, sx, sy);
  if (game.mission.paused != 0) return;
  int16_t& repair = o->timers[0];
  // The shot-out flash shows on frames whose repair count is a multiple of 4 or 6.
  if (repair % 4 == 0 || repair % 6 == 0) {
    SetDrawBlendMode(kBlendAdd, 255);
    DrawRectGraph(sx - 30, sy - 20, 0, 0, 80, 80, game.shell.graphs[3], 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  }
  // Sparks every tenth frame, thrown from near the lamp's centre.
  if (repair % 10 == 0) SpawnEffect(effect_kind::kSpecks, 0, o->x + 18, o->y + 15, GetRandom(6) - 3, GetRandom(6) + 3);
  // After 200 unpaused frames the light is back on.
  if (++repair >= 200) {
    repair = 0;
    o->active = 1;
  }
}
