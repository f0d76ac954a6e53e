/*
 * Updates and draws the stage's machine enemies: fixed and sweeping cameras, drones, turrets,
 * laser pointers and discharge tubes, chosen by the routine in each enemy's kind row. Cameras and
 * laser pointers run a duty cycle: AdvanceCycle steps a counter that CycleLimits wraps, and
 * MachineBeamOn turns it into lit, flickering and dark frames. While lit, LookAlong casts a
 * 600-pixel BeamTest along the view angle; a hit sets beamCooldown and sounds or fires. A stun
 * timer freezes a machine under jamming sparks, and a defeated camera or drone stays as a sparking
 * wreck.
 */
#include "game/mission/machines.h"

#include <cmath>

#include "game/mission/angles.h"
#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/mission/enemy_sight.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/enemy_kinds.h"
#include "game/data/game_data.h"
#include "runtime/api.h"

namespace {

constexpr int kSoundSpotted = 13;

// The flicker that ends a beam's on part: frames in which it is on only now and then.
constexpr int kFlickerFrames = 40;
// Example: param2 100 flickers for counters 100..139; param2 0 never flickers.
bool BeamFlickers(int counter, int param2) { return param2 != 0 && counter >= param2 && counter < param2 + kFlickerFrames; }

const EnemyKindRow& RowOf(const Enemy& e) { return *FindEnemyKind(e.kind); }  // an updated enemy has a row
EnemyRoutine RoutineOf(int kind) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  return row != nullptr ? row->routine : EnemyRoutine::kNone;
}

// The counter's wrap value and the count above which the beam is on again.
void CycleLimits(int kind, int param2, int* wrap, int* onAgain) {
  const EnemyRoutine routine = RoutineOf(kind);
  // With param2 100: a laser pointer wraps after 250 and is lit again from 241; a sweeping camera
  // wraps after 200, before reaching 241; other machines wrap after 240, equal to onAgain, so
  // nothing lights after the flicker.
  if (routine == EnemyRoutine::kLaserPointer) {
    *wrap = param2 + 150;
    *onAgain = param2 + 140;
  } else if (routine == EnemyRoutine::kSweepingCamera) {
    *wrap = 2 * param2;
    *onAgain = 2 * param2 + 40;
  } else {
    *wrap = 2 * param2 + 40;
    *onAgain = 2 * param2 + 40;
  }
}

void AdvanceCycle(const Enemy& e, uint16_t* counter) {
  // param2 0 means an always-lit beam, so the counter is held at 0.
  if (e.param2 == 0) {
    *counter = 0;
    return;
  }
  int wrap = 0, onAgain = 0;
  CycleLimits(e.kind, e.param2, &wrap, &onAgain);
  ++*counter;
  // The counter runs 0..wrap inclusive.
  if (*counter > wrap) *counter = 0;
}

void DrawCamera(const Enemy& e) {
  const float a = e.viewAngle;
  int sx = 80, sy = 160;
  // Cell by view angle in 15-degree bands from 45 to 135; below 45 uses (80,0), from 135 up
  // (80,160); always drawn with facing 1.
  if (a < 45) {
    sx = 80, sy = 0;
  } else if (a < 60) {
    sx = 160, sy = 0;
  } else if (a < 75) {
    sx = 0, sy = 80;
  } else if (a < 105) {
    sx = 80, sy = 80;
  } else if (a < 120) {
    sx = 160, sy = 80;
  } else if (a < 135) {
    sx = 0, sy = 160;
  }
  DrawEnemyCell(e, EnemySheet(e, 0), -38, -50, sx, sy, 80, 80, 1);
}

void DrawDrone(const Enemy& e) { DrawEnemyCell(e, EnemySheet(e, 0), -40, -40, 0, 0, 80, 80, e.facing); }

// A beam 600 pixels along the view angle; exact keeps the fractions of the offset.
int LookAlong(int index, float startX, float startY, bool exact, uint8_t quiet) {
  const Enemy& e = enemies[index];
  // The far end is measured from the enemy's x and y, not from startX and startY; without exact,
  // the offset is truncated toward zero.
  const float a = e.viewAngle * kPi / 180.0f;
  float dx = std::cos(a) * 600.0f, dy = std::sin(a) * 600.0f;
  if (!exact) {
    dx = static_cast<float>(static_cast<int>(dx));
    dy = static_cast<float>(static_cast<int>(dy));
  }
  return BeamTest(index, startX, startY, static_cast<float>(e.x) + dx, static_cast<float>(e.y) + dy, e.viewAngle, quiet);
}

// The camera's look this frame: a hit starts the cool-down and the sound or the shot.
void CameraLook(int index, bool exact) {
  Enemy& e = enemies[index];
  const bool armed = RowOf(e).armed;
  // Armed machines pass 1 as quiet to BeamTest; a result of 1 is a hit.
  if (LookAlong(index, static_cast<float>(e.x), static_cast<float>(e.y), exact, armed ? 1 : 0) == 1) {
    // The cooldown holds a sweeping camera's pan for 100 frames; it does not stop the look itself.
    e.beamCooldown = 100;
    if (armed) {
      SpawnShot(shot_kind::kAimedBullet, e.x, e.y - 10, e.facing, 15.0f, 0.0f, 0);
    } else {
      PlaySoundHandle(game.shell.sounds[kSoundSpotted], 1, 1);
    }
  }
}

void FixedCamera(int index) {
  Enemy& e = enemies[index];
  // Drawn before the pause check so it shows while paused; a stunned camera only counts its stun
  // down.
  DrawCamera(e);
  if (e.stunTimer > 0) DrawJammingSparks(e, e.stunTimer);
  if (GamePaused()) return;
  if (e.stunTimer > 0) {
    --e.stunTimer;
    return;
  }
  AdvanceCycle(e, &e.cycleCount);
  e.subState = 0;
  if (e.beamCooldown > 0) --e.beamCooldown;
  if (MachineBeamOn(e.kind, e.cycleCount, e.param2)) CameraLook(index, true);
}

void RotatingCamera(int index) {
  Enemy& e = enemies[index];
  if (!GamePaused()) {
    if (e.stunTimer > 0) {
      --e.stunTimer;
    } else {
      // The beam cycle runs on timer2 here because cycleCount holds the pan direction: 0 turns
      // toward 30 degrees, 1 toward 150.
      AdvanceCycle(e, &e.timer2);
      e.subState = 0;
      if (e.beamCooldown == 0) {
        if (e.cycleCount == 0) {
          // 0.2 degrees a frame: about 600 frames across the 120-degree span.
          e.viewAngle -= 0.2f;
          if (e.viewAngle < 30) e.cycleCount = 1;
        } else {
          e.viewAngle += 0.2f;
          if (e.viewAngle >= 150) e.cycleCount = 0;
        }
      }
      if (e.beamCooldown > 0) --e.beamCooldown;
      if (MachineBeamOn(e.kind, e.timer2, e.param2)) CameraLook(index, false);
    }
  }
  DrawCamera(e);
  if (e.stunTimer > 0) DrawJammingSparks(e, e.stunTimer);
}

void Drone(int index) {
  Enemy& e = enemies[index];
  DrawDrone(e);
  if (e.stunTimer > 0) DrawJammingSparks(e, e.stunTimer);
  if (GamePaused()) return;
  if (e.stunTimer > 0) {
    --e.stunTimer;
    return;
  }
  const bool vertical = RowOf(e).travelsUpDown;
  const bool armed = RowOf(e).armed;
  if (e.subState == 0) {
    // Distance covered this leg: speedY for vertical drones, speedX for horizontal ones.
    int32_t& travelled = vertical ? e.speedY : e.speedX;
    // Steps one pixel a frame for param1+1 frames, then hovers 101 frames before reversing;
    // droneParam 2 moves up (negative y), 3 down.
    if (travelled <= e.param1) {
      if (vertical) {
        e.y += e.droneParam == 2 ? -1 : 1;
      } else {
        e.x += e.facing == 1 ? -1 : 1;
      }
      ++travelled;
    } else {
      ++e.cycleCount;
      if (e.cycleCount > 100) {
        if (vertical) {
          e.droneParam = e.droneParam == 2 ? 3 : 2;
        } else {
          e.facing = e.facing == 1 ? 0 : 1;
          e.viewAngle = e.facing == 1 ? 150.0f : 30.0f;
        }
        travelled = 0;
        e.cycleCount = 0;
      }
    }
    // A hit halts the patrol: sub-state 1 waits 101 frames, and armed drones use 2, which shoots
    // once on its first frame.
    if (LookAlong(index, static_cast<float>(e.x), static_cast<float>(e.y - 20), false, armed ? 1 : 0) == 1) {
      PlaySoundHandle(game.shell.sounds[kSoundSpotted], 1, 1);
      e.subState = armed ? 2 : 1;
      e.modeTimer = 0;
    }
  } else if (e.subState == 1) {
    ++e.modeTimer;
    if (e.modeTimer > 100) {
      e.modeTimer = 0;
      e.subState = 0;
    }
  } else {
    if (e.modeTimer == 0) SpawnShot(shot_kind::kAimedBullet, e.x, e.y - 10, e.facing, 15.0f, 0.0f, 0);
    ++e.modeTimer;
    if (e.modeTimer > 100) {
      e.modeTimer = 0;
      e.subState = 0;
    }
  }
}

int TurretLook(int index, bool left) {
  const Enemy& e = enemies[index];
  if (left) {
    // A horizontal 800-pixel line from 47 pixels to the chosen side and 3 above y.
    return BeamTest(index, static_cast<float>(e.x - 47), static_cast<float>(e.y - 3), static_cast<float>(e.x - 800),
                    static_cast<float>(e.y), e.viewAngle, 1);
  }
  return BeamTest(index, static_cast<float>(e.x + 47), static_cast<float>(e.y - 3), static_cast<float>(e.x + 800),
                  static_cast<float>(e.y), e.viewAngle, 1);
}

// Fires when the player is in line on the facing side, else goes back to watching.
void TurretReaim(int index) {
  Enemy& e = enemies[index];
  // Both sides are tested, but only the side the turret faces counts.
  if (TurretLook(index, true) == 1 && e.facing == 1) {
    e.subState = 11;
  } else if (TurretLook(index, false) == 1 && e.facing == 0) {
    e.subState = 11;
  } else {
    e.subState = 0;
  }
  e.modeTimer = 0;
  e.timer = 0;
}

void Turret(int index) {
  Enemy& e = enemies[index];
  DrawEnemyCell(e, EnemySheet(e, 0), -50, -20, 0, 0, 100, 40, e.facing);
  if (e.stunTimer > 0) DrawJammingSparks(e, e.stunTimer);
  if (GamePaused()) return;
  if (e.stunTimer > 0) {
    --e.stunTimer;
    return;
  }
  // Sub-state 0 watches, turning every param1+1 frames; 10 shows the alert for two frames; 11
  // fires on its first frame and re-aims after 51.
  if (e.subState == 0) {
    ++e.modeTimer;
    if (e.modeTimer > e.param1) {
      e.modeTimer = 0;
      e.facing = e.facing == 1 ? 0 : 1;
      e.viewAngle = e.facing == 1 ? 180.0f : 0.0f;
    }
    if (TurretLook(index, e.facing == 1) == 1) {
      e.modeTimer = 0;
      e.timer = 0;
      e.subState = 10;
    }
  } else if (e.subState == 10) {
    if (e.modeTimer == 0) PlaySoundHandle(game.shell.sounds[kSoundSpotted], 1, 1);
    ++e.modeTimer;
    DrawRectGraph(EnemyScreenX(e) - 40, EnemyScreenY(e) - 40, 327, 444, 69, 29,
                  game.shell.graphs[graph_slot::kBalloons], 1, 0);
    if (e.modeTimer > 1) TurretReaim(index);
  } else if (e.subState == 11) {
    ++e.modeTimer;
    if (e.modeTimer == 1) {
      const int muzzleX = e.facing == 1 ? e.x - 50 : e.x + 50;
      SpawnEffect(effect_kind::kFlash, e.facing, muzzleX, e.y, 0, 0);
      SpawnShot(shot_kind::kEnemyBullet, muzzleX, e.y, e.facing, 0.0f, 0.0f, 0);
    }
    if (e.modeTimer > 50) TurretReaim(index);
  }
}

void LaserPointer(int index) {
  Enemy& e = enemies[index];
  if (!GamePaused()) {
    // timer loops 0..55 for the sprite only; the beam follows cycleCount.
    ++e.timer;
    if (e.timer > 55) e.timer = 0;
    AdvanceCycle(e, &e.cycleCount);
    e.subState = 0;
    if (e.beamCooldown > 0) --e.beamCooldown;
    // The beam starts 15 above y with quiet 0; a hit sets the 100-frame cooldown.
    if (MachineBeamOn(e.kind, e.cycleCount, e.param2) &&
        LookAlong(index, static_cast<float>(e.x), static_cast<float>(e.y - 15), true, 0) == 1) {
      e.beamCooldown = 100;
    }
  }
  const int t = e.timer;
  // Cell (0,0) for 40 frames, then (40,0), (0,40) and (40,40) to the end of the 56-frame loop.
  const int sx = t < 40 ? 0 : t < 45 ? 40 : t < 50 ? 0 : 40;
  const int sy = t < 45 ? 0 : 40;
  DrawEnemyCell(e, EnemySheet(e, 0), -20, -30, sx, sy, 40, 40, e.facing);
}

void DischargeTube(int index) {
  Enemy& e = enemies[index];
  DrawEnemyCell(e, EnemySheet(e, 0), -20, -20, 0, RowOf(e).dischargesDown ? 120 : 0, 40, 40, e.facing);
  if (GamePaused()) return;
  ++e.modeTimer;
  // One discharge at modeTimer == param2 and a wrap at 2*param2: every 60 frames for param2 30;
  // with param2 0 it wraps every frame and never fires.
  if (e.modeTimer == e.param2) {
    // param1 0 picks the spark, any other value the column; kind and param2 go as the shot's two
    // float parameters.
    SpawnShot(e.param1 == 0 ? shot_kind::kDischargeSpark : shot_kind::kDischargeColumn, e.x - 20, e.y - 20, e.facing, static_cast<float>(e.kind),
              static_cast<float>(e.param2), 0);
  }
  if (e.modeTimer >= 2 * e.param2) e.modeTimer = 0;
}

void Wreck(int index) {
  Enemy& e = enemies[index];
  if (RowOf(e).routine != EnemyRoutine::kDrone) {
    DrawCamera(e);
  } else {
    DrawDrone(e);
  }
  // Sparks while timer2 is below 10; past 100 it wraps to 10, so they do not return.
  if (e.timer2 < 10) DrawJammingSparks(e, e.timer2);
  SetDrawBlendMode(kBlendNone, 0);
  if (GamePaused()) return;
  ++e.timer2;
  if (e.timer2 > 100) e.timer2 = 10;
  // A speck falls on frames where timer2 % 10 equals GetRandom(20), at a random x offset.
  if (e.timer2 % 10 == GetRandom(20)) SpawnEffect(effect_kind::kFallingSpeck, 0, e.x - 10 + GetRandom(10), e.y, 0, 0);
}

}  // namespace

bool MachineBeamOn(int kind, int counter, int param2) {
  // Lit before param2 and after onAgain, lit only on counters ending in 3 during the 40-frame
  // flicker (103, 113, 123, 133 for param2 100), and dark between.
  if (param2 == 0) return true;
  int wrap = 0, onAgain = 0;
  CycleLimits(kind, param2, &wrap, &onAgain);
  if (counter < param2 || counter > onAgain) return true;
  if (BeamFlickers(counter, param2)) return counter % 10 == 3;
  return false;
}

bool CameraFlickerFindsPlayer(int index) {
  const Enemy& e = enemies[index];
  const EnemyRoutine routine = RoutineOf(e.kind);
  if (e.state != kEnemyActive || e.stunTimer > 0 ||
      (routine != EnemyRoutine::kFixedCamera && routine != EnemyRoutine::kSweepingCamera)) {
    return false;
  }
  const bool sweeps = routine == EnemyRoutine::kSweepingCamera;
  // Only within the flicker window, dark frames included, using the same counter and exactness as
  // the camera's own look, with quiet 1.
  if (!BeamFlickers(sweeps ? e.timer2 : e.cycleCount, e.param2)) return false;
  return LookAlong(index, static_cast<float>(e.x), static_cast<float>(e.y), !sweeps, 1) == 1;
}

void UpdateMachine(int index) {
  const Enemy& e = enemies[index];
  const EnemyRoutine routine = RowOf(e).routine;
  // A wrecked camera or drone stays in place, sparking; the other machines are no longer drawn.
  if (e.state == kEnemyDefeated) {
    if (routine == EnemyRoutine::kFixedCamera || routine == EnemyRoutine::kSweepingCamera || routine == EnemyRoutine::kDrone) {
      Wreck(index);
    }
    return;
  }
  // Any state other than active or defeated is skipped.
  if (e.state != kEnemyActive) return;
  switch (routine) {
    case EnemyRoutine::kFixedCamera: FixedCamera(index); break;
    case EnemyRoutine::kSweepingCamera: RotatingCamera(index); break;
    case EnemyRoutine::kDrone: Drone(index); break;
    case EnemyRoutine::kTurret: Turret(index); break;
    case EnemyRoutine::kLaserPointer: LaserPointer(index); break;
    case EnemyRoutine::kDischargeTube: DischargeTube(index); break;
    case EnemyRoutine::kNone:
    case EnemyRoutine::kFootSoldier:
    case EnemyRoutine::kBombSoldier:
    case EnemyRoutine::kFlower:
    case EnemyRoutine::kSlime:
    case EnemyRoutine::kFairy:
    case EnemyRoutine::kSpawner: break;  // not a machine's: UpdateEnemies sends it elsewhere
  }
}
