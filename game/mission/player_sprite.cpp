/*
 * Each frame, DrawPlayer asks ChoosePlayerCell for one sprite cell, tints it by light and the
 * selected gadget, and draws it once, or twice with the goggles on. Then, unless the mission is
 * paused, it advances the counters that both pick the cells and end timed action states.
 * ChoosePlayerCell tries the action state first, then the crouch, flip, ledge, climb, crawl and
 * airborne flags, and leaves the remaining feet-on-ground poses to GroundCell. Because counters
 * advance after drawing, each frame shows the cell for the counter values from before their
 * increment. A pause freezes animation and every action timed here, such as landing, flinch and
 * knock-back.
 */
#include "game/mission/player_sprite.h"

#include <algorithm>

#include "game/mission/effects.h"
#include "game/data/loadouts.h"
#include "game/mission/player_modes.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/upward_calls.h"
#include "runtime/api.h"

namespace {

// The cell is 120×108, and Cell places its top-left at (x−60, y−54), which centres the cell on the
// player's point.
constexpr int kCellW = 120, kCellH = 108;
// Sheet n sits in graph slot 100+n−1, and a goggles pass adds 10 for variant cells; for example,
// sheet 2 with variant set is drawn from slot 111.
constexpr int kSheetSlot = 100, kGogglesOffset = 10;
// The knock-back flash frames are 160×160 squares in the row at y 864 of sheet 2.
constexpr int kFlashSize = 160, kFlashY = 864;

// Picks c0 below a, c1 below b, c2 below c, else c3. For example, t=25 with (10, 20, 30) gives c2,
// so a 40-frame counter yields four 10-frame steps.
int Threshold(int t, int a, int b, int c, int c0, int c1, int c2, int c3) {
  if (t < a) return c0;
  if (t < b) return c1;
  if (t < c) return c2;
  return c3;
}

// Holds each cell for k frames and stays on the last cell once t/k passes the table. For example,
// with k=5 and eight cells, t=12 gives index 2 and t=100 gives index 7.
template <int N>
int Steps(int t, int k, const int (&cells)[N]) {
  return cells[std::min(t / k, N - 1)];
}

// Cells 1-6 c0, then a new cell every 6 frames up to c7.
int CrouchWalkCell(int f) { return f <= 0 ? 0 : std::min((f - 1) / 6, 7); }

// Maps an aim angle in degrees to one of seven columns: 0 for ±14, 1–3 for bands down to −45 and
// below, 4–6 for bands from 15 up past 44. For example, −20 gives 1 and 35 gives 5. This line is
// only reached for angles of 15 and above.
int AimCell(int angle) {
  if (angle >= -14 && angle <= 14) return 0;
  if (angle >= -29 && angle <= -15) return 1;
  if (angle >= -44 && angle <= -30) return 2;
  if (angle <= -45) return 3;
  if (angle <= 29) return 4;
  if (angle <= 44) return 5;
  return 6;
}

// Anchors a drawn cell on the player's point and mirrors it when facing is 1; variant says a
// goggles version of the cell exists on the sheet ten slots further.
PlayerCell Cell(int sheet, int row, int column, bool variant) {
  PlayerCell c;
  c.drawn = true;
  c.sheet = sheet;
  c.row = row;
  c.column = column;
  c.x = player.x - 60;
  c.y = player.y - 54;
  c.mirrored = player.facing == 1;
  c.variant = variant;
  return c;
}

// Used for poses drawn the same way whichever way the player faces.
PlayerCell NotMirrored(PlayerCell c) {
  c.mirrored = false;
  return c;
}

// For characters 0 and 1, row 0 alternates between two columns per pose over 40 frames; for
// example, pose 4 at t=15 gives column 3. Character 2 uses other rows, with lengths matching
// AdvanceIdle's 60 or 50 frames for poses 1, 3 and 4.
PlayerCell IdleCell() {
  const int t = player.idleTimer, pose = player.idlePose;
  if (game.shell.character <= 1) {
    if (pose == 1 || pose == 3) return Cell(1, 0, Threshold(t, 10, 20, 30, 0, 5, 6, 5), true);
    if (pose == 4) return Cell(1, 0, Threshold(t, 10, 20, 30, 0, 3, 4, 3), true);
    return Cell(1, 0, Threshold(t, 10, 20, 30, 0, 1, 2, 1), true);
  }
  if (pose == 3) return Cell(1, 0, std::min(t / 10, 5), true);
  // Columns 3, 4, 5, 4, 3 in 10-frame steps fill the 50 frames that AdvanceIdle gives pose 4 for
  // character 2.
  if (pose == 4) return Cell(1, 8, t < 10 ? 3 : t < 20 ? 4 : t < 30 ? 5 : t < 40 ? 4 : 3, true);
  if (t < 10) return Cell(1, 6, 6, true);
  if (t >= 20 && t < 30) return Cell(1, 7, 7, true);
  return Cell(1, 6, 7, true);
}

// Shifts the cell 15 px toward the facing side compared with Cell's −60 (x−75 when facing is 1,
// x−45 otherwise); the caller sets the height.
PlayerCell LedgeCell(int column, int yOffset) {
  PlayerCell c = Cell(1, 6, column, true);
  c.x = player.facing == 1 ? player.x - 75 : player.x - 45;
  c.y = player.y + yOffset;
  return c;
}

// Rules that apply only with the feet on something.
PlayerCell GroundCell() {
  // The order of checks is the priority: stance, reload, aim, weapon change, recent shot, result
  // pose, then standing, hiding, sneaking and walking.
  const Player& p = player;
  const int t = p.actionTimer;
  const int f = p.walkCounter;
  // Stance 1 steps through row 4 as fireCounter/3, capped at column 6. For stance 2 with
  // stanceTimer at 0, fireCounter gives columns 0, 1, 2, 1, 0 in 10-frame steps. A running
  // stanceTimer plays columns 3–5 and then loops on row 8.
  if (p.stance == 1 || p.stance == 2) {
    PlayerCell c = p.stance == 1 ? Cell(1, 4, std::min(p.fireCounter / 3, 6), false) : Cell(1, 7, 0, false);
    if (p.stance == 2) {
      const int w = p.fireCounter;
      if (p.stanceTimer != 0) {
        if (p.stanceTimer < 15) {
          c.column = p.stanceTimer < 5 ? 3 : p.stanceTimer < 10 ? 4 : 5;
        } else {
          c.row = 8;
          c.column = Threshold(w, 10, 20, 30, 0, 1, 2, 1);
        }
      } else {
        c.column = w < 10 ? 0 : w < 20 ? 1 : w < 30 ? 2 : w < 40 ? 1 : 0;
      }
    }
    // Character 2's stance cells sit 4 px higher and 1 px toward the side the cell is mirrored to.
    if (game.shell.character == 2) {
      c.y -= 4;
      c.x += p.facing == 1 ? -1 : 1;
    }
    return c;
  }
  // Ten cells of 4 frames cover the 40 frames AdvanceByAction gives a reload; at t=40 the index
  // caps at 9, which is column 0.
  if (p.action == player_action::kReloading) {
    static constexpr int kCells[] = {0, 1, 2, 3, 4, 5, 2, 6, 1, 0};
    return Cell(2, 6, Steps(t, 4, kCells), true);
  }
  // aimSight makes DrawPlayer draw the laser sight inside the same pass.
  if (p.action == player_action::kAiming) {
    PlayerCell c = Cell(2, 5, AimCell(p.aimAngle), true);
    c.aimSight = true;
    return c;
  }
  // The base column shows until 20 frames and base+1 until 25, then column 6 for character 2 or 0
  // otherwise; AdvanceByAction ends the change after 30 frames.
  if (p.action == player_action::kWeaponChange) {
    const int base = game.shell.character == 2 ? 4 : 0;
    return Cell(2, 7, t < 20 ? base : (t < 25 ? base + 1 : (game.shell.character == 2 ? 6 : 0)), true);
  }
  // For a short time after a shot, the aim column stays but without the sight.
  if (p.fireCounter != 0) return Cell(2, 5, AimCell(p.aimAngle), true);
  // Nine cells of 10 frames end at 90, after which nothing is drawn.
  if (p.action == player_action::kResultFade && game.shell.character == 2 && game.shell.gameMode == kModeThirdStory) {
    if (t >= 90) return {};
    static constexpr int kCells[] = {0, 1, 0, 1, 2, 3, 4, 5, 6};
    return Cell(3, 7, Steps(t, 10, kCells), false);
  }
  // A walkCounter of 0 means standing still.
  if (f == 0) return p.hiding != 0 ? Cell(3, 6, 4, false) : IdleCell();
  if (p.hiding != 0) {
    // The lift is indexed by the cell's column (0–7), so the body bobs as the crouch-walk steps.
    static constexpr int kLift[8] = {-56, -55, -54, -55, -56, -55, -54, -55};
    PlayerCell c = Cell(3, 8, CrouchWalkCell(f), false);
    c.y = p.y + kLift[c.column];
    return c;
  }
  if (p.sneaking != 0) {
    static constexpr int kLift[8] = {-54, -55, -56, -57, -58, -57, -56, -55};
    // Index 0 holds until f=4, then (f−1)/4 capped at 15 across two rows. For example, f=21 gives
    // index 5 (row 0, column 5, lift −57), and f=41 gives 10 (row 1, column 2).
    const int index = f <= 4 ? 0 : std::min((f - 1) / 4, 15);
    PlayerCell c = Cell(2, index / 8, index % 8, true);
    c.y = p.y + kLift[c.column];
    return c;
  }
  // f is at least 1 here. For example, f=28 gives index 9, which is row 2, column 1.
  const int index = std::min((f - 1) / 3, 15);
  PlayerCell c = Cell(1, 1 + index / 8, index % 8, true);
  c.y = p.y - 51;
  return c;
}

// Sets the draw tint before the passes; DrawPlayer resets it after them. Light reversal only
// flickers while lit, invisibility flickers its alpha whatever the light, and other gadgets just
// dim an unlit player.
void TintForLightAndGadget() {
  const Player& p = player;
  if (p.action == player_action::kNoGravity) return;
  if (p.selectedGadget == gadget::kLightReversal) {
    if (p.isLit == 0) return;
    if (GetRandom(5) == 0) {
      SetDrawBright(96, 96, 96);
    } else if (GetRandom(4) != 0) {
      SetDrawBright(64, 64, 64);
    } else {
      SetDrawBright(80, 80, 80);
    }
  } else if (p.selectedGadget == gadget::kInvisibility) {
    const int alpha = GetRandom(5) == 0 ? 96 : (GetRandom(4) != 0 ? 64 : 48);
    SetDrawBlendMode(kBlendAlpha, alpha);
  } else if (p.isLit == 0) {
    SetDrawBright(64, 64, 64);
  }
}

// The source rectangle is the cell's column and row on the 120×108 grid.
void DrawCell(const PlayerCell& c, int pass) {
  const int slot = kSheetSlot + c.sheet - 1 + (pass == 1 && c.variant ? kGogglesOffset : 0);
  DrawRectGraph(c.x, c.y, c.column * kCellW, c.row * kCellH, kCellW, kCellH, game.shell.graphs[slot], 1,
                c.mirrored ? 1 : 0);
}

void EndAction() {
  player.action = player_action::kFree;
  player.actionTimer = 0;
}

// The idle timer runs every unpaused frame, whatever the action. Poses cycle 0 to 4 and back to 0,
// 40 frames each, with character 2 getting 60 for poses 1 and 3 and 50 for pose 4.
void AdvanceIdle() {
  Player& p = player;
  int length = 40;
  if (game.shell.character == 2) length = (p.idlePose == 1 || p.idlePose == 3) ? 60 : (p.idlePose == 4 ? 50 : 40);
  if (++p.idleTimer >= length) {
    p.idleTimer = 0;
    p.idlePose = static_cast<int16_t>(p.idlePose >= 4 ? 0 : p.idlePose + 1);
  }
}

// Each timed action returns after its own timer; any other action falls through to the wire,
// stance and firing counters.
void AdvanceByAction() {
  Player& p = player;
  uint16_t& t = p.actionTimer;
  switch (p.action) {
    case player_action::kLanded:
      if (++t > 105) EndAction();
      return;
    case player_action::kNoGravity:
      // Loops 0–40 so the three 10-frame cells of that pose repeat.
      if (++t > 40) t = 0;
      return;
    case player_action::kStartPose:
      ++t;
      if (t == 20) PlaySoundEffect(39);
      if (t > 80) {
        EndAction();
        if (game.shell.character == 2 && game.mission.openingScenePending != 0) {
          game.mission.paused = 1;
          game.mission.pauseMode = 4;
          game.mission.pauseMenuPage = kScenePausePage;
          // Script 110 ends the pause; without it the pause would hold for good.
          if (!StartEventScript(110, kEndModeMission)) game.mission.paused = 0;
          game.mission.openingScenePending = 0;
        }
      }
      return;
    case player_action::kPoseLoop:
      if (++t > 64) t = 0;
      return;
    case player_action::kTerminal:
      if (++t > 50) EndAction();
      return;
    case player_action::kEnteringHideSpot:
      // At kHideSpotWait the timer stops and the state holds until something else changes the
      // timer.
      if (t != kHideSpotWait) ++t;
      if (t > 56) {
        p.inHideSpot = 0;
        EndAction();
      }
      return;
    case player_action::kGoal:
      ++t;
      return;
    case player_action::kResultLast:
      ++t;
      if (t == 30) PlaySoundEffect(kSoundGunSet);
      // Three shots, 7 frames apart, each with a flash at the player's world position.
      if (t == 60 || t == 67 || t == 74) {
        PlaySoundEffect(0);
        SpawnEffect(effect_kind::kFlash, p.facing, p.x + game.mission.scrollX - 10, p.y - game.mission.scrollY - 14, 0, 0);
      }
      if (t > 200) {
        p.action = player_action::kResultFade;
        t = 0;
      }
      return;
    case player_action::kWeaponChange:
      ++t;
      if (t == 15) PlaySoundEffect(14);
      if (t > 30) EndAction();
      return;
    case player_action::kReloading:
      ++t;
      if (t == 20) PlaySoundEffect(11);
      if (t > 40) EndAction();
      return;
    default:
      break;
  }
  if (p.wirePhase == 1) {
    // The wire's throw: the counter runs until the wire shot leaves the hand.
    ++p.fireCounter;
  } else if (p.wirePhase == 2) {
    // Wraps to 1, never 0, so the loop restarts at its first step while the counter still reads as
    // running.
    if (++p.fireCounter > (p.wireClimb == 0 ? 150 : 40)) p.fireCounter = 1;
  } else if (p.stance == 1) {
    ++p.fireCounter;
  } else if (p.stance == 2) {
    if (p.stanceTimer != 0) ++p.stanceTimer;
    if (++p.fireCounter >= (p.stanceTimer == 0 ? 150 : 40)) p.fireCounter = 1;
  } else if (p.fireCounter != 0) {
    ++p.fireCounter;
    if (p.fireCounter >= (p.selectedWeapon == loadout::kWireWeapon ? 25 : 15)) {
      p.fireCounter = 0;
      p.weaponBusy = 0;
    }
  }
}

void AdvanceTimedMoves() {
  Player& p = player;
  uint16_t& t = p.actionTimer;
  if (p.action == player_action::kLedgeClimb) {
    if (++t > movement::kLedgeClimbFrames) {
      EndAction();
      p.hanging = 0;
      // Moves the player onto the ledge, ahead in the facing direction (leftward when facing is 1)
      // and up.
      p.x += p.facing == 1 ? -movement::kLedgeClimbAhead : movement::kLedgeClimbAhead;
      p.y -= movement::kLedgeClimbUp;
      if (game.mission.stageFlags[1] > 1) UpdateVerticalScroll(movement::kLedgeClimbUp);
    }
  } else if (p.crawling != 0) {
    if (++t > 40) t = 0;
  } else if (p.action == player_action::kFlinch) {
    if (++t > 24) EndAction();
  } else if (p.action == player_action::kKnockedBack) {
    // After 50 frames a player who is still alive is freed with a new invulnerability run;
    // otherwise the player goes down.
    if (++t > 50) {
      t = 0;
      if (p.life > 0) {
        p.invulnTimer = 1;
        p.action = player_action::kFree;
      } else {
        p.action = player_action::kDown;
      }
    }
  } else if (p.action == player_action::kDown || p.action == player_action::kCaught) {
    ++t;
  }
}

}  // namespace

// Actions that own their whole look are checked first; flags come next, and GroundCell comes last.
// Empty cells mean nothing is drawn.
PlayerCell ChoosePlayerCell() {
  const Player& p = player;
  const int t = p.actionTimer;
  switch (p.action) {
    case player_action::kUnseen: return {};
    case player_action::kLanded: return Cell(2, 7, t < 100 ? 2 : 3, false);
    case player_action::kStartPose: {
      // Nothing for 30 frames, then columns 6 down to 0 and back to 1 at 5 frames each, held on
      // column 0 from frame 70.
      if (t < 30) return {};
      if (t >= 70) return Cell(3, 7, 0, false);
      static constexpr int kCells[] = {6, 5, 4, 3, 2, 1, 0, 1};
      return Cell(3, 7, Steps(t - 30, 5, kCells), false);
    }
    case player_action::kLeavingPose: {
      if (t >= 45) return {};
      static constexpr int kCells[] = {0, 1, 0, 1, 2, 3, 4, 5, 6};
      return Cell(3, 7, Steps(t, 5, kCells), false);
    }
    case player_action::kNoGravity: return Cell(3, 6, Threshold(t, 10, 20, 30, 5, 6, 7, 6), false);
    case player_action::kPoseLoop: return Cell(3, 7, std::min(t / 8, 7), false);
    case player_action::kTerminal: return NotMirrored(Cell(1, 0, 7, false));
    case player_action::kEnteringHideSpot: {
      static constexpr int kCells[] = {0, 1, 2, 3, 2, 1, 0};
      return Cell(3, 6, Steps(t, 8, kCells), true);
    }
    case player_action::kFlinch: return Cell(2, 4, t < 8 ? 2 : (t < 16 ? 3 : 2), true);
    case player_action::kKnockedBack: return {};
    case player_action::kDown: {
      static constexpr int kCells[] = {2, 3, 4, 5, 6};
      return Cell(2, 4, Steps(t, 8, kCells), true);
    }
    case player_action::kCaught: return Cell(1, 0, 0, true);
    case player_action::kGameOverFade: return p.wasCaught != 0 ? Cell(1, 0, 0, true) : Cell(2, 4, 6, true);
    default: break;
  }
  if (p.crouching != 0) {
    if (p.walkCounter == 0) return Cell(1, 3, 3, true);
    PlayerCell c = Cell(2, 3, CrouchWalkCell(p.walkCounter), true);
    c.x += p.facing == 1 ? 20 : -20;
    return c;
  }
  // flipTimer/6, capped at column 7.
  if (p.flipping != 0) return NotMirrored(Cell(2, 2, std::min(p.flipTimer / 6, 7), true));
  if (p.action == player_action::kLedgeClimb) {
    static constexpr int kCells[] = {1, 2, 3, 4, 5};
    const int step = std::min(t / 7, 4);
    // Each step lasts 7 frames; the first two are drawn at −54, the rest at −96 as the body rises.
    return LedgeCell(kCells[step], step < 2 ? -54 : -96);
  }
  if (p.hanging != 0) return LedgeCell(0, -54);
  if (p.climbing != 0) return Cell(3, 5, CrouchWalkCell(p.climbFrame), true);
  if (p.crawling != 0) {
    if (p.action == player_action::kAiming || p.fireCounter != 0) return NotMirrored(Cell(3, 4, 3, true));
    if (p.Moving()) {
      static constexpr int kCells[] = {3, 4, 5, 6, 7};
      return NotMirrored(Cell(3, 3, Steps(t, 8, kCells), true));
    }
    return NotMirrored(Cell(3, 3, Threshold(t, 10, 20, 30, 0, 1, 2, 1), true));
  }
  // cycle40 runs 0–39 and drives the airborne loops in 10-frame steps.
  const int c40 = p.cycle40;
  if (p.flight == Flight::kFall) return Cell(1, 3, Threshold(c40, 10, 20, 30, 4, 5, 6, 5), true);
  if (p.OnArc()) {
    if (p.rising != 0) return Cell(1, 5, Threshold(c40, 10, 20, 30, 0, 1, 2, 3), true);
    return Cell(1, 5, Threshold(c40, 10, 20, 30, 4, 5, 6, 5), true);
  }
  return GroundCell();
}

void DrawPlayer() {
  Player& p = player;
  TintForLightAndGadget();
  const bool goggles = p.selectedGadget == gadget::kGoggles;
  // While invulnerable, the cell shows only on frames where invulnTimer is a multiple of 3, which
  // makes the player blink.
  const bool blinkHidden = p.invulnTimer != 0 && p.invulnTimer % 3 != 0;
  const PlayerCell cell = ChoosePlayerCell();
  // With goggles, pass 0 draws the base sheet and pass 1 the goggles sheet for variant cells.
  for (int pass = 0; pass < (goggles ? 2 : 1); ++pass) {
    if (blinkHidden || !cell.drawn) continue;
    DrawCell(cell, pass);
    // The aiming pose carries the sight in its pass, tinted as the pass is.
    if (!goggles && cell.aimSight) DrawLaserSight();
  }
  // Resets the tint so later drawing is unaffected.
  SetDrawBright(255, 255, 255);
  SetDrawBlendMode(kBlendNone, 0);
  // Knock-back has no cell from ChoosePlayerCell. This is its only image: untinted and not
  // blinking, with the flash alternating every frame and the body every 5 frames.
  if (p.action == player_action::kKnockedBack) {
    const int sheet2 = game.shell.graphs[kSheetSlot + 1];
    DrawRectGraph(p.x - 80, p.y - 80, p.actionTimer % 2 == 0 ? 0 : kFlashSize, kFlashY, kFlashSize, kFlashSize, sheet2, 1, 0);
    DrawRectGraph(p.x - 60, p.y - 54, p.actionTimer % 10 < 5 ? 0 : kCellW, 4 * kCellH, kCellW, kCellH, sheet2, 1,
                  p.facing == 1 ? 1 : 0);
  }
  // Every aim shows its sight, whatever pose was drawn (crouched, braced between walls, in
  // the air) and untinted, unless the goggles are on: they show no sight.
  if (p.action == player_action::kAiming && !goggles) DrawLaserSight();

  // While paused only drawing happens, so no counter or timed state advances.
  if (game.mission.paused != 0) return;
  AdvanceIdle();
  AdvanceByAction();
  AdvanceTimedMoves();
  if (++p.cycle40 >= 40) p.cycle40 = 0;
}
