/*
 * Runs the foot soldiers frame by frame. Each public routine first draws the soldier for its
 * current mode, returns if the game is paused, and otherwise advances its timers, moves it and
 * picks the next mode. Mode changes go through SetMode: a soldier that Sees the player goes to
 * mode 2, InfantryNoticed passes on to mode 3 or 4, a failed Recheck drops an attack to mode 4,
 * and a pending turn enters mode 5. The per-enemy behaviour fields choose among the idle, attack
 * and alert variants, and the walkers probe pools.mapObjects for walls, floors and ledges. While
 * climbing, speedX and speedY hold the landing x and the block's y instead of speeds.
 */
#include "game/mission/infantry.h"

#include <cmath>
#include <cstdlib>

#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/mission/enemy_sight.h"
#include "game/mission/map_objects.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

// Indices into game.shell.sounds, named by the action that plays them.
constexpr int kSoundRifle = 4, kSoundNotice = 13, kSoundSnipe = 22, kSoundShotgun = 28, kSoundSmg = 0,
              kSoundMachineGun = 23;

// Every helper here treats facing 1 as left (moving by negative x); the view angle snaps to 180 or
// 0 degrees to match.
void Turn(Enemy& e) {
  e.facing = e.facing == 1 ? 0 : 1;
  e.viewAngle = e.facing == 1 ? 180.0f : 0.0f;
}

void ClearCounters(Enemy& e) {
  e.modeTimer = 0;
  e.timer = 0;
}

// Every mode change restarts both counters, so each mode's animation and waits begin at frame 0.
void SetMode(Enemy& e, int mode) {
  e.mode = static_cast<uint8_t>(mode);
  ClearCounters(e);
}

// The guard's standard forward sight from eye height; every idle and walking behaviour uses it to
// trigger Notice.
bool Sees(int index) {
  return EnemySightTest(index, 0, -sight::kGuardEyeAbove, sight::kGuardRange, sight::kGuardHalfAngle, 0);
}

// The first solid, present map object whose world box overlaps the rectangle, or -1.
int SolidAt(int left, int right, int top, int bottom, int after = -1) {
  // Starting after `after` lets callers visit every overlapping object in turn: pass the previous
  // hit to get the next, until -1.
  for (int i = after + 1; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (!IsSolidActive(o)) continue;
    if (Overlaps(o.x + o.boxLeft, o.x + o.boxRight, o.y + o.boxTop, o.y + o.boxBottom, left, right, top, bottom)) {
      return i;
    }
  }
  return -1;
}

// A strip ahead of the soldier: near and far are distances from x along its facing.
int SolidAhead(const Enemy& e, int near, int far, int top, int bottom, int after = -1) {
  // Facing left mirrors the strip to x-far..x-near; e.g. x=200, near 15, far 20 gives 180..185
  // facing left and 215..220 facing right; top and bottom are offsets from y.
  if (e.facing == 1) return SolidAt(e.x - far, e.x - near, e.y + top, e.y + bottom, after);
  return SolidAt(e.x + near, e.x + far, e.y + top, e.y + bottom, after);
}

// True within 5 pixels of the left end or 15 of the right end of a stage stageScreensX screens
// wide.
bool AtStageEdge(const Enemy& e) { return e.x < 5 || e.x > game.mission.stageScreensX * kScreenWidth - 15; }

// Signed step along the facing: negative when facing left (1).
int Ahead(const Enemy& e, int n) { return e.facing == 1 ? -n : n; }

// All soldier cells are 120 by 108; the climb passes dx of 8 ahead and a taller dy to shift the
// cell while pulling up.
void Draw(const Enemy& e, int sheet, int sx, int sy, int dx = 0, int dy = -74) {
  DrawEnemyCell(e, sheet, -60 + dx, dy, sx, sy, 120, 108, e.facing);
}

void DrawStance(const Enemy& e, int sheetA) { Draw(e, sheetA, 0, 324); }

void DrawExclamation(const Enemy& e) {
  DrawRectGraph(EnemyScreenX(e) - 35, EnemyScreenY(e) - 90, 327, 444, 69, 29, game.shell.graphs[graph_slot::kBalloons],
                1, 0);
}

// Look-around column by timer: the first cell for 0-99, then 120, 240, 120, 360 and 120 in short
// spans, back to 0 from 200; with the 251-frame turn, one full look runs per facing.
int LookAroundCell(int t) {
  if (t < 100) return 0;
  if (t < 130) return 120;
  if (t < 140) return 240;
  if (t < 150) return 120;
  if (t < 160) return 360;
  if (t < 200) return 120;
  return 0;
}

void DrawWalk(const Enemy& e, int sheetA) {
  static const int kLift[8] = {73, 74, 73, 72, 73, 74, 73, 72};
  // Walks wrap timer after 48, so timer/6 reaches 8 at 48 and is clamped to 7; kLift raises the
  // cell by 72 to 74 pixels to bob the steps.
  const int frame = e.timer / 6 > 7 ? 7 : e.timer / 6;
  Draw(e, sheetA, 120 * frame, 108, 0, -kLift[frame]);
}

void Notice(Enemy& e) { SetMode(e, 2); }

// The idle walk and the searching walk: the searching one ignores the stage edges and is
// not pushed back by walls.
void SoldierWalk(int index, int sheetA, bool searching) {
  Enemy& e = enemies[index];
  // Sub-state 0 walks; sub-state 1 stands looking around, then turns back.
  if (e.subState == 0) {
    DrawWalk(e, sheetA);
    if (GamePaused()) return;
    if (e.timer > 48) e.timer = 0;
    e.speedX = 0;
    // Only the idle walk treats the stage edge as a wall.
    bool blocked = !searching && AtStageEdge(e);
    // Each solid in the strip 15..20 ahead, from 40 above to 10 below y, blocks; the idle walk is
    // pushed back 2 pixels per such object.
    for (int i = SolidAhead(e, 15, 20, -40, 10); i >= 0; i = SolidAhead(e, 15, 20, -40, 10, i)) {
      blocked = true;
      if (!searching) e.x -= Ahead(e, 2);
    }
    // Floor check: something solid 20..55 ahead between 28 and 48 below y; without it the soldier
    // stops before a drop.
    const bool ground = SolidAhead(e, 20, 55, 28, 48) >= 0;
    if (!ground || blocked) {
      e.subState = 1;
      ClearCounters(e);
    }
    // The step is taken even on the frame the walk stops; against one wall the idle soldier nets 0
    // (pushed back 2, stepped 2).
    e.x += Ahead(e, 2);
    e.speedX += 2;
    if (Sees(index)) Notice(e);
  } else {
    // Looks around for 251 frames, then turns and walks back the other way.
    Draw(e, sheetA, LookAroundCell(e.timer), 0);
    if (GamePaused()) return;
    if (e.modeTimer > 250) {
      ClearCounters(e);
      e.subState = 0;
      Turn(e);
    }
    if (Sees(index)) Notice(e);
  }
}

void LookAround(int index, int sheetA) {
  Enemy& e = enemies[index];
  Draw(e, sheetA, LookAroundCell(e.timer), 0);
  if (GamePaused()) return;
  // Turns every 251 frames in place.
  if (e.modeTimer > 250) {
    ClearCounters(e);
    Turn(e);
  }
  if (Sees(index)) Notice(e);
}

void Stand(int index, int sheetA) {
  Enemy& e = enemies[index];
  Draw(e, sheetA, 0, 0);
  if (GamePaused()) return;
  // Stand's drawing uses neither counter; both are only wrapped here.
  if (e.timer > 100) e.timer = 0;
  if (e.modeTimer > 200) ClearCounters(e);
  if (Sees(index)) Notice(e);
}

void Sleep(int index, int sheetB) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  // Breathing cycle: columns 0, 120, 240, 360, 240, 120 in 10-frame steps.
  Draw(e, sheetB, t < 10 ? 0 : t < 20 ? 120 : t < 30 ? 240 : t < 40 ? 360 : t < 50 ? 240 : 120, 108);
  if (GamePaused()) return;
  // timer runs 1..60 and a sleep mark spawns at 60; the next frame's 61 wraps to 0, so a mark
  // appears about every 61 frames, shifted by GetRandom(20) and placed 30 further left when facing
  // left.
  if (e.timer > 60) e.timer = 0;
  if (e.timer == 60) {
    const int r = GetRandom(20);
    SpawnShot(shot_kind::kSleepMark, e.facing == 1 ? e.x - 30 + r : e.x + r, e.y - 60, e.facing, 0, 0, 0);
  }
}

void Smoke(int index, int sheetA) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  int cell = 360;
  // Sub-state 0 is the opening animation, 1 a rest, and 2 a longer sequence that puts out three
  // smoke shots.
  if (e.subState == 0) {
    cell = t < 30 ? 0 : t < 40 ? 120 : t < 50 ? 240 : 360;
  } else if (e.subState == 1) {
    cell = t < 100 ? 240 : 360;
  } else {
    cell = t < 20 ? 240 : t < 30 ? 480 : t < 65 ? 600 : t < 130 ? 480 : t < 140 ? 240 : 360;
  }
  Draw(e, sheetA, cell, 216);
  if (GamePaused()) return;
  // The rest length is redrawn every frame while resting, so the rest ends on the first frame
  // timer exceeds that frame's draw of 300 or more.
  if (e.subState == 1) e.cycleCount = static_cast<uint16_t>(300 + GetRandom(100));
  if (e.timer > e.cycleCount || (e.subState == 2 && e.timer >= 150)) {
    e.timer = 0;
    // After a rest or a finished sequence, it rests again when GetRandom(10) is below 6, otherwise
    // it runs the smoke sequence.
    e.subState = GetRandom(10) < 6 ? 1 : 2;
  }
  const bool left = e.facing == 1;
  if (e.subState == 2) {
    if (e.timer == 28) {
      // timer2 picks 0 or 2 once per sequence and offsets the speed parameter of its smoke shots
      // at 28, 40 and 90.
      e.timer2 = GetRandom(1) == 0 ? 0 : 2;
      SpawnShot(shot_kind::kSmoke, left ? e.x - 40 : e.x + 7, e.y - 70, e.facing, static_cast<float>(e.timer2 + 2), 0, 0);
    }
    if (e.timer == 40 || e.timer == 90) {
      SpawnShot(shot_kind::kSmoke, left ? e.x - 45 : e.x + 12, e.y - 70, e.facing, static_cast<float>(e.timer2 + 3), 0, 0);
    }
  } else {
    if (e.timer % 50 == 0) {
      SpawnShot(shot_kind::kSmoke, left ? e.x - 30 : e.x - 3, e.y - 65, e.facing, static_cast<float>(GetRandom(1)), 0, 0);
    }
    // Sight is checked only outside sub-state 2, so during that sequence the soldier cannot notice
    // the player.
    if (Sees(index)) Notice(e);
  }
}

void Music(int index, int sheetA) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  int cell = 360;
  // Sub-state 0 is a 32-frame loop with one note at 25; after 20 loops, sub-state 1 loops timer
  // 10..30 for 10 rounds, with faster random notes; sub-state 2 rests 10 frames and starts over.
  if (e.subState == 0) {
    cell = t < 8 ? 0 : t < 16 ? 120 : t < 24 ? 240 : 120;
  } else if (e.subState == 1) {
    cell = t < 10 ? 360 : t < 15 ? 480 : t < 20 ? 600 : t < 25 ? 720 : 600;
  }
  Draw(e, sheetA, cell, 540);
  if (GamePaused()) return;
  const int noteX = e.facing == 1 ? e.x - 15 : e.x + 15;
  if (e.subState == 0) {
    if (e.timer == 25) {
      SpawnShot(shot_kind::kNote, noteX, e.y - 70, e.facing, static_cast<float>(GetRandom(4)), static_cast<float>(GetRandom(2) + 2), 0);
    }
    if (e.timer >= 32) {
      e.timer = 0;
      ++e.cycleCount;
    }
    if (e.cycleCount > 19) {
      e.subState = 1;
      e.cycleCount = 0;
    }
    // Only the first part checks sight; in the faster part and the rest the player goes unnoticed.
    if (Sees(index)) Notice(e);
  } else if (e.subState == 1) {
    if (e.timer == 0 || e.timer == 15) {
      SpawnShot(shot_kind::kNote, noteX, e.y - 70, e.facing, static_cast<float>(GetRandom(4)), static_cast<float>(GetRandom(5) + 3), 0);
    }
    if (e.timer >= 30) {
      e.timer = 10;
      ++e.cycleCount;
    }
    if (e.cycleCount == 10) {
      e.timer = 0;
      e.subState = 2;
      e.cycleCount = 0;
    }
  } else if (e.timer >= 10) {
    e.timer = 0;
    e.subState = 0;
  }
}

// Counters first (not while paused), then the pending turn.
void CommonStart(int index) {
  Enemy& e = enemies[index];
  // Pausing freezes these counters, but a pending turn still advances, because ApplyPendingTurn
  // keeps its own timer.
  if (!GamePaused()) {
    ++e.modeTimer;
    ++e.timer;
  }
  ApplyPendingTurn(index);
}

// The attack's re-check: wide and far; it turns the soldier to the player.
bool Recheck(int index) {
  Enemy& e = enemies[index];
  // Far wider than Sees: range 500 and half-angle 180 from 50 above y; a hit keeps the soldier
  // attacking.
  if (EnemySightTest(index, 0, -50, 500, 180, 0)) {
    e.viewAngle = e.facing == 1 ? 180.0f : 0.0f;
    return true;
  }
  // Lost sight: counters restart, mode 4 takes over, and the soldier turns unless TurnAtLedge
  // finds floor just ahead.
  ClearCounters(e);
  e.subState = 0;
  e.mode = 4;
  TurnAtLedge(index);
  return false;
}

// Firing animation: 0 to 480 by timer; 480 covers 30-39, around the shot at 31, then the 360 cell
// holds.
int FireCell(int t) { return t < 5 ? 0 : t < 10 ? 120 : t < 20 ? 240 : t < 30 ? 360 : t < 40 ? 480 : 360; }

void FireBullet(const Enemy& e, float speed) {
  // The muzzle is 60 pixels ahead of x and 40 above y.
  SpawnShot(shot_kind::kAimedBullet, e.facing == 1 ? e.x - 60 : e.x + 60, e.y - 40, e.facing, speed, 0, 0);
}

}  // namespace

// A queued turn waits until pendingTurnTimer reaches 15, one count per call; it then faces the new
// way, clears the queue and enters mode 5 with fresh counters.
void ApplyPendingTurn(int index) {
  Enemy& e = enemies[index];
  if (e.pendingFacing == kNoPendingTurn) return;
  if (e.pendingTurnTimer >= 15) {
    e.facing = e.pendingFacing;
    e.viewAngle = e.facing == 1 ? 180.0f : 0.0f;
    e.pendingFacing = kNoPendingTurn;
    SetMode(e, 5);
  } else {
    ++e.pendingTurnTimer;
  }
}

// Turns unless some solid spans the strip 30..50 ahead between 28 and 48 below y, i.e. floor to
// step onto; e.g. facing right at x=100, an object needs left < 130 and right > 150.
void TurnAtLedge(int index) {
  Enemy& e = enemies[index];
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (!IsSolidActive(o)) continue;
    const int left = o.x + o.boxLeft, right = o.x + o.boxRight, top = o.y + o.boxTop, bottom = o.y + o.boxBottom;
    const bool spans = e.facing == 1 ? (left < e.x - 30 && right > e.x - 50) : (left < e.x + 30 && right > e.x + 50);
    if (spans && top < e.y + 48 && bottom > e.y + 28) return;
  }
  Turn(e);
}

void InfantryIdle(int index, int sheetA, int sheetB) {
  Enemy& e = enemies[index];
  CommonStart(index);
  // Only modes 0 and 1 pick a behaviour (initial, then normal); any other mode, or an unknown
  // behaviour value, stands.
  int behaviour = 0;
  if (e.mode == 0) behaviour = e.initialBehaviour;
  if (e.mode == 1) behaviour = e.normalBehaviour;
  switch (behaviour) {
    case 1: LookAround(index, sheetA); break;
    case 2: SoldierWalk(index, sheetA, false); break;
    case 3: InfantryWalkClimb(index, sheetA); break;
    case 4: Sleep(index, sheetB); break;
    case 5: Smoke(index, sheetA); break;
    case 6: Music(index, sheetA); break;
    default: Stand(index, sheetA); break;
  }
}

void InfantryWalkClimb(int index, int sheetA) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  // Sub-states: 0 walk, 1 look around then turn, 2 rise up a wall, 3 pull up onto it.
  if (e.subState == 0) {
    DrawWalk(e, sheetA);
    if (GamePaused()) return;
    if (e.timer > 48) e.timer = 0;
    // Walls and floors are tested only on the ground; in the air the soldier keeps its pose and
    // still checks sight.
    if (e.inAir == 0) {
      e.speedX = 0;
      // ground means a solid 15..20 ahead between 20 and 40 below y.
      bool ground = SolidAhead(e, 15, 20, 20, 40) >= 0;
      const bool edge = AtStageEdge(e);
      bool wall = false, floor = false;
      if (edge) {
        e.subState = 1;
        ClearCounters(e);
      } else {
        const int startX = e.x;
        // The far edge is 20 facing left and 21 facing right; each wall in the strip pushes the
        // soldier back 2 pixels.
        for (int i = SolidAhead(e, 15, e.facing == 1 ? 20 : 21, -40, 10); i >= 0;
             i = SolidAhead(e, 15, e.facing == 1 ? 20 : 21, -40, 10, i)) {
          wall = true;
          e.x -= Ahead(e, 2);
        }
        int block = -1, level = 0;
        bool allowed = false;
        if (wall) {
          // Searches four 10-pixel bands spaced 40 pixels apart above y (k=1 is 45..35 above y);
          // the last hit, in the highest band found, sets block and level, and allowed needs a 40
          // by 70 gap above its top on the near side plus a clear 20-wide column over the soldier
          // up to that height.
          for (int k = 0; k < 4; ++k) {
            for (int i = SolidAhead(e, 20, 25, -5 - 40 * k, 5 - 40 * k); i >= 0;
                 i = SolidAhead(e, 20, 25, -5 - 40 * k, 5 - 40 * k, i)) {
              block = i;
              level = k;
              const MapObject& b = pools.mapObjects[i];
              const int top = b.y + b.boxTop;
              const int nearLeft = e.facing == 1 ? b.x + b.boxRight - 40 : b.x + b.boxLeft;
              allowed = SolidAt(nearLeft, nearLeft + 40, top - 70, top) < 0 &&
                        SolidAt(e.x - 10, e.x + 10, e.y - 80 - 40 * k, e.y) < 0;
            }
          }
          // An obstacle with nothing in the climbing column at any height is no wall: the
          // soldier walks on instead of climbing to a height nothing defines.
          if (block < 0) {
            // The push-back is undone along with the wall.
            wall = false;
            e.x = startX;
          }
        }
        // A wall always counts as ground, so only the climb checks decide between climbing and
        // turning.
        if (wall) {
          ground = true;
          if (allowed) {
            // Rejects the climb when one solid fills a 5-pixel column just ahead from 10 above to
            // 70 below the landing height; for level 0 that is from y-50 to y+30.
            const int above = e.y - 10 - 40 * (level + 1), below = e.y + 70 - 40 * (level + 1);
            const int columnLeft = e.facing == 1 ? e.x - 25 : e.x + 20;
            for (int i = 0; i < game.mission.mapObjectCount && allowed; ++i) {
              const MapObject& o = pools.mapObjects[i];
              if (!IsSolidActive(o)) continue;
              if (o.x + o.boxLeft < columnLeft + 5 && columnLeft < o.x + o.boxRight && o.y + o.boxTop < above &&
                  o.y + o.boxBottom > below) {
                allowed = false;
              }
            }
          }
          if (allowed) {
            e.climbLevel = static_cast<uint8_t>(level);
            e.subState = 2;
            ClearCounters(e);
            e.noGravity = 1;
            // The landing x, 40 pixels ahead, and the block's y, which sub-states 2 and 3 steer
            // by.
            e.speedX = e.x + Ahead(e, 40);
            e.speedY = pools.mapObjects[block].y;
          } else {
            // Too tight to climb: record the level and look around instead.
            e.climbLevel = static_cast<uint8_t>(level);
            e.subState = 1;
            ClearCounters(e);
          }
        } else {
          // Without a wall, a 5-pixel strip ahead, reaching from 28 to 190 below y, must find a
          // floor; otherwise the soldier looks around.
          floor = e.facing == 1 ? SolidAt(e.x - 20, e.x - 15, e.y + 28, e.y + 190) >= 0
                                : SolidAt(e.x + 20, e.x + 25, e.y + 28, e.y + 190) >= 0;
          if (!floor) {
            e.subState = 1;
            ClearCounters(e);
          }
        }
      }
      // A wall sets ground and never goes with the edge, so this check cannot stop a climb that
      // has just begun.
      if ((!floor || wall) && (!ground || edge)) {
        e.subState = 1;
        ClearCounters(e);
      }
      // The step is taken even on the frame a climb or a stop begins.
      e.x += Ahead(e, 2);
      e.speedX += 2;
    }
    if (Sees(index)) Notice(e);
  } else if (e.subState == 1) {
    Draw(e, sheetA, LookAroundCell(t), 0);
    if (GamePaused()) return;
    if (e.modeTimer > 250) {
      ClearCounters(e);
      e.subState = 0;
      Turn(e);
    }
    if (Sees(index)) Notice(e);
  } else if (e.subState == 2) {
    // The soldier braces for 20 frames, then rises; within 50 pixels of the block's y it moves up
    // 5 - timer/10 pixels, else 10 - timer/10 (timer 25: 3 or 8).
    if (t < 20) {
      Draw(e, sheetA, 0, 0, Ahead(e, 8));
    } else {
      Draw(e, sheetA, 0, 648, Ahead(e, 8));
    }
    if (GamePaused()) return;
    if (e.timer > 20) {
      if (std::abs(e.y - e.speedY) < 51) {
        e.y -= 5 - e.timer / 10;
      } else {
        e.y -= 10 - e.timer / 10;
      }
      // Stops 75 pixels below the block's y and starts the pull-up.
      if (e.y <= e.speedY + 75) {
        e.subState = 3;
        ClearCounters(e);
      }
    }
  } else {
    const int shift = Ahead(e, 8);
    // Within 30 of the block's y, the short row-756 pull-up; otherwise row-648 cells, the later
    // ones raised to follow the body up.
    if (std::abs(e.y - e.speedY) <= 30) {
      Draw(e, sheetA, t < 10 ? 0 : t < 20 ? 120 : t < 30 ? 240 : 360, 756, shift);
    } else if (t < 20) {
      Draw(e, sheetA, t < 10 ? 120 : 240, 648, shift);
    } else if (t < 30) {
      Draw(e, sheetA, 360, 648, shift, -74 - 26);
    } else {
      DrawEnemyCell(e, sheetA, (e.facing == 1 ? -70 : -50) + shift, -145, 480, 648, 120, 108, e.facing);
    }
    if (GamePaused()) return;
    // After 38 frames it snaps to the landing x, moves 43 pixels up onto the block, and walks on
    // with gravity back.
    if (e.timer > 37) {
      e.x = e.speedX;
      e.y -= 43;
      e.subState = 0;
      ClearCounters(e);
      e.noGravity = 0;
    }
  }
}

// Counters are advanced here rather than by CommonStart, so no pending turn applies while
// noticing.
void InfantryNoticed(int index, int sheetA, int) {
  Enemy& e = enemies[index];
  DrawExclamation(e);
  DrawStance(e, sheetA);
  if (GamePaused()) return;
  // modeTimer is 0 only on the first frame after SetMode, so the sound and the VR discovery count
  // happen once.
  if (e.modeTimer == 0) {
    PlaySoundHandle(game.shell.sounds[kSoundNotice], 1, 1);
    if (game.shell.gameMode == kModeVr) ++game.mission.vrDiscoveries;
  }
  ++e.modeTimer;
  ++e.timer;
  // After 76 frames: attack if the player is still in plain sight, otherwise search (mode 4).
  if (e.modeTimer > 75) {
    e.subState = 0;
    SetMode(e, Sees(index) ? 3 : 4);
  }
}

void InfantryAttack(int index, int sheetA, int sheetB) {
  Enemy& e = enemies[index];
  CommonStart(index);
  const int t = e.timer;
  switch (e.attackBehaviour) {
    // Rifle: a shot at 31 and a re-check at 100; a hit restarts timer at 30, so the next shot
    // comes on the following frame, one every 70 frames.
    case 0:
      Draw(e, sheetA, FireCell(t), 324);
      if (GamePaused()) return;
      if (e.timer == 31) {
        PlaySoundHandle(game.shell.sounds[kSoundRifle], 1, 1);
        FireBullet(e, 15);
      }
      if (e.timer == 100) {
        e.timer = 0;
        if (Recheck(index)) e.timer = 30;
      }
      break;
    case 1: {
      // Row by equipment: 324 for the basic rifle, then 108 more per step up to 3.
      Draw(e, sheetB, FireCell(t), 324 + 108 * (e.equipment > 3 ? 3 : e.equipment));
      if (GamePaused()) return;
      // The basic rifle fires nothing here and sets no cycle: the soldier re-checks with
      // whatever timer2 holds, every frame when it is 0.
      if (e.timer == 1 && e.equipment >= 1 && e.equipment <= 3) {
        // Cycle per weapon: 1 shotgun 150, 2 sub-machine gun 100, 3 machine gun 130; set only on
        // the first pass, because re-checks restart at 30.
        static const uint16_t kCycle[4] = {0, 150, 100, 130};
        e.timer2 = kCycle[e.equipment];
      }
      const bool left = e.facing == 1;
      if (e.timer == 31) {
        if (e.equipment == 1) {
          PlaySoundHandle(game.shell.sounds[kSoundShotgun], 1, 1);
          // Five pellets at 0, ±20 and ±40 degrees, given in radians, each at speed 20 split into
          // x and y parts; then one case, spawned facing the other way.
          static const float kAngles[5] = {0.0f, -0.3490658f, -0.6981316f, 0.3490658f, 0.6981316f};
          for (float a : kAngles) {
            SpawnShot(shot_kind::kRifleBullet, left ? e.x - 60 : e.x + 60, e.y - 40, e.facing, std::cos(a) * 20.0f, std::sin(a) * 20.0f, 0);
          }
          SpawnShot(shot_kind::kCase, e.x - 62, e.y - 57, e.facing == 1 ? 0 : 1, 0, 0, 0);
        } else if (e.equipment == 2) {
          PlaySoundHandle(game.shell.sounds[kSoundSmg], 1, 1);
          FireBullet(e, 10);
        } else if (e.equipment == 3) {
          PlaySoundHandle(game.shell.sounds[kSoundMachineGun], 1, 1);
          FireBullet(e, 30);
        }
      }
      // The sub-machine gun adds shots at 36 and 41, making a three-round burst.
      if (e.equipment == 2 && (e.timer == 36 || e.timer == 41)) {
        PlaySoundHandle(game.shell.sounds[kSoundSmg], 1, 1);
        FireBullet(e, 10);
      }
      // Re-check at the end of the cycle; a hit resumes at 30 (shotgun: a volley every 120
      // frames), a miss clears timer2 as mode 4 takes over.
      if (e.timer >= e.timer2) {
        e.timer = 0;
        if (Recheck(index)) {
          e.timer = 30;
        } else {
          e.timer2 = 0;
        }
      }
      break;
    }
    case 2: {
      // Loops timer 24..39 in a pose with cell 600 at 36 and 720 at 30; this case never fires or
      // re-checks.
      int cell = t < 8 ? 0 : t < 16 ? 120 : t < 24 ? 240 : t < 32 ? 360 : 480;
      if (t > 24 && t % 12 == 0) {
        cell = 600;
      } else if (t > 24 && t % 15 == 0) {
        cell = 720;
      }
      Draw(e, sheetB, cell, 0);
      if (GamePaused()) return;
      if (e.timer > 39) e.timer = 24;
      break;
    }
    // Stands still without firing or re-checking.
    case 3: Draw(e, sheetA, 0, 0); break;
    default: break;
  }
}

void InfantryAlertSearch(int index, int sheetA, int sheetB) {
  Enemy& e = enemies[index];
  CommonStart(index);
  switch (e.alertBehaviour) {
    case 0: {
      // A sighting here goes straight to attack (mode 3) with the sound and exclamation, without
      // passing through the noticed mode.
      Draw(e, sheetA, LookAroundCell(e.timer), 0);
      if (GamePaused()) return;
      if (e.modeTimer > 250) {
        ClearCounters(e);
        Turn(e);
      }
      if (Sees(index)) {
        SetMode(e, 3);
        PlaySoundHandle(game.shell.sounds[kSoundNotice], 1, 1);
        DrawExclamation(e);
        if (game.shell.gameMode == kModeVr) ++game.mission.vrDiscoveries;
      }
      break;
    }
    // Searching walk: it ignores edges and is not pushed back by walls; a sighting goes to mode 2.
    case 1: SoldierWalk(index, sheetA, true); break;
    case 2: InfantryWalkClimb(index, sheetA); break;
    case 3: {
      const int t = e.timer;
      int cell = 480;
      // Sniper: aims for 40 frames, then holds timer within 41..50 while testing a narrow (3) but
      // long (1000) line of sight.
      if (e.subState == 0) {
        cell = t < 10 ? 0 : t < 20 ? 120 : t < 30 ? 240 : t < 40 ? 360 : 480;
      } else {
        cell = t < 20 ? 600 : t < 30 ? 720 : 480;
      }
      Draw(e, sheetB, cell, 216);
      if (GamePaused()) return;
      if (e.subState == 0) {
        if (e.timer > 50) e.timer = 40;
        if (e.timer > 40 && EnemySightTest(index, 0, -30, 1000, 3, 0)) {
          e.subState = 1;
          e.timer = 0;
          PlaySoundHandle(game.shell.sounds[kSoundSnipe], 1, 1);
          // The hit is instant: 15 damage with a flinch and a flash at the player; sub-state 1
          // then recovers for 61 frames and resumes aiming at 40, testing again from the next
          // frame.
          DamagePlayer(15, player_action::kFlinch);
          SpawnEffect(effect_kind::kFlash, 1, player.x + game.mission.scrollX, player.y - game.mission.scrollY, 0, 0);
        }
      } else if (e.timer > 60) {
        e.subState = 0;
        e.timer = 40;
      }
      break;
    }
    default: break;
  }
}

void InfantrySuspicious(int index, int sheetA, int) {
  Enemy& e = enemies[index];
  // Balloon: one cell for the first 150 frames, another until 220, then none.
  if (e.modeTimer < 150) {
    DrawRectGraph(EnemyScreenX(e) - 20, EnemyScreenY(e) - 100, 407, 437, 30, 36,
                  game.shell.graphs[graph_slot::kBalloons], 1, 0);
  } else if (e.modeTimer < 220) {
    DrawRectGraph(EnemyScreenX(e) - 20, EnemyScreenY(e) - 100, 407, 471, 30, 36,
                  game.shell.graphs[graph_slot::kBalloons], 1, 0);
  }
  DrawStance(e, sheetA);
  if (GamePaused()) return;
  // Only modeTimer counts here; timer and any pending turn stay untouched, and gravity is forced
  // back on each frame.
  ++e.modeTimer;
  e.noGravity = 0;
  // After 220 frames: back to search (mode 4) while the alert countdown runs, otherwise to normal
  // (mode 1), dropping any queued turn.
  if (e.modeTimer >= 220) {
    ClearCounters(e);
    e.mode = game.mission.alertCountdown != 0 ? 4 : 1;
    e.pendingFacing = kNoPendingTurn;
    e.subState = 0;
  }
  // Tested after the timeout, so seeing the player on that frame still leads to the noticed mode.
  if (Sees(index)) SetMode(e, 2);
}
