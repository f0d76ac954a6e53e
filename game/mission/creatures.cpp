/*
 * Runs the per-frame logic of the creature enemies: bomb soldiers, flowers, slimes, fairies and
 * the spawners that emit flowers. UpdateCreature picks a routine from the kind's table row. The
 * routines draw the current cell first and return while the game is paused, so paused frames still
 * draw but nothing advances. Each routine moves its enemy between the active, defeated and free
 * states and between subStates, using timer, timer2 and other Enemy fields as counters. Shared
 * helpers turn walkers at walls, apply contact damage through TouchesPlayer, set off explosions
 * and test whether the player can be seen by light.
 */
#include "game/mission/creatures.h"

#include <algorithm>
#include <cmath>

#include "game/mission/enemies.h"
#include "game/mission/enemy_sight.h"
#include "game/mission/map_objects.h"
#include "game/mission/shots.h"
#include "game/data/enemy_kinds.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

constexpr int kSoundBombExplosion = 27;
constexpr int kCreatureFallCap = 12;

// The player counts as lit when the lit flag and the light-reversal gadget disagree, so an unlit
// player holding reversal is visible. Invisibility hides the player in every case.
bool VisibleByLight() {
  const bool lit = player.isLit != 0;
  const bool reversed = player.selectedGadget == gadget::kLightReversal;
  return (lit != reversed) && player.selectedGadget != gadget::kInvisibility;
}

// Flips the facing and steps the enemy one pixel in its new direction; facing 1 is leftward, since
// walkers with that facing move toward smaller x.
void TurnRound(Enemy& e) {
  if (e.facing == 1) {
    e.facing = 0;
    e.x += 1;
  } else {
    e.facing = 1;
    e.x -= 1;
  }
}

// Walkers turn at any solid object their narrowed, raised box runs into.
void WallTest(Enemy& e) {
  EnemyHitBox box{};
  if (!GetEnemyHitBox(e.kind, &box)) return;
  // The box is narrowed by 5 pixels on each side and its bottom raised by 15, so an object touched
  // only underfoot does not count as a wall.
  const int left = e.x + box.left + 5, right = e.x + box.right - 5, top = e.y + box.top, bottom = e.y + box.bottom - 15;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (!IsSolidActive(o)) continue;
    if (Overlaps(o.x + o.boxLeft, o.x + o.boxRight, o.y + o.boxTop, o.y + o.boxBottom, left, right, top, bottom)) {
      TurnRound(e);
    }
  }
}

// The touch of a slime or a fairy hurts a player who is not hidden, busy or blinking.
void TouchPlayer(const Enemy& e) {
  if (player.inHideSpot != 0 || player.action >= player_action::kDoorExit || player.invulnTimer != 0) return;
  EnemyHitBox box{};
  if (!GetEnemyHitBox(e.kind, &box)) return;
  const int sx = EnemyScreenX(e), sy = EnemyScreenY(e);
  // Contact costs 15 and puts the player into the flinch action.
  if (TouchesPlayer(sx + box.left, sy + box.top, sx + box.right, sy + box.bottom)) DamagePlayer(15, player_action::kFlinch);
}

// Sets off an explosion shot and a noise shot at the same point and plays the bomb sound.
void Explode(const Enemy& e, int dx, int dy) {
  SpawnShot(shot_kind::kExplosion, e.x + dx, e.y + dy, e.facing, 0, 0, 0);
  PlaySoundHandle(game.shell.sounds[kSoundBombExplosion], 1, 1);
  SpawnShot(shot_kind::kNoise, e.x + dx, e.y + dy, e.facing, 400.0f, 0, 0);
}

// subState 0 stands still, 1 pauses for 6 frames, and 2 walks one pixel per frame in a 31-frame
// loop. Once defeated, the soldier explodes on its fourth frame and its slot is freed after 15
// frames.
void BombSoldier(int index) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  if (e.state == kEnemyActive) {
    int sx = 160, sy = 0;
    if (e.subState == 2) {
      // The walk loop shows the cells 0, 40, 80, 120, 80 and 40, each for 5 frames.
      sx = t < 5 ? 0 : t < 10 ? 40 : t < 15 ? 80 : t < 20 ? 120 : t < 25 ? 80 : 40;
    }
    DrawEnemyCell(e, EnemySheet(e, 0), -20, -10, sx, sy, 40, 40, e.facing);
    if (GamePaused()) return;
    // Gravity with the wall test, then the stage edges, then the landing.
    WallTest(e);
    // The right limit sits 15 pixels inside the stage's total width of stageScreensX screens.
    if (e.x < 5 || e.x > game.mission.stageScreensX * kScreenWidth - 15) TurnRound(e);
    ApplyEnemyGravity(e, 5, kCreatureFallCap, false);
    if (e.subState == 2) e.x += e.facing == 1 ? -1 : 1;
    ++e.timer;
    // Holding the timer at 0 keeps a standing soldier on one cell.
    if (e.subState == 0 && e.timer == 1) e.timer = 0;
    if (e.subState == 1 && e.timer > 5) {
      e.timer = 0;
      e.subState = 2;
    }
    if (e.subState == 2 && e.timer > 30) e.timer = 0;
  } else if (e.state == kEnemyDefeated) {
    int sx = 40, sy = 80;
    if (t < 2) {
      sx = 80, sy = 40;
    } else if (t < 4) {
      sx = 120, sy = 40;
    } else if (t < 9) {
      sx = 0, sy = 80;
    }
    DrawEnemyCell(e, EnemySheet(e, 0), -20, -10, sx, sy, 40, 40, e.facing);
    if (GamePaused()) return;
    ++e.timer;
    if (e.timer == 4) Explode(e, 0, 0);
    if (e.timer > 14) e.state = kEnemyFree;
  }
}

// A flower takes one of three forms: defeated, it explodes at an offset; as a planted flower
// (recordByte1 != 1), it watches and shoots; as an emitted one, it materialises and then falls.
void Flower(int index) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  if (e.state == kEnemyDefeated) {
    const int sx = t < 8 ? 80 : t < 16 ? 0 : t < 24 ? 40 : 80;
    DrawEnemyCell(e, EnemySheet(e, 0), -20, -20, sx, t < 8 ? 40 : 80, 40, 40, e.facing);
    if (GamePaused()) return;
    if (e.timer == 0) Explode(e, -20, -20);
    ++e.timer;
    if (e.timer > 32) e.state = kEnemyFree;
    return;
  }
  if (e.state != kEnemyActive) return;
  if (e.recordByte1 != 1) {
    if (e.subState == 1) {
      DrawEnemyCell(e, EnemySheet(e, 0), -20, -20, t < 8 ? 0 : 40, 40, 40, 40, e.facing);
    } else {
      DrawEnemyCell(e, EnemySheet(e, 0), -20, -20, t < 8 ? 0 : t < 16 ? 40 : t < 24 ? 80 : 40, 0, 40, 40, e.facing);
    }
    if (GamePaused()) return;
    ++e.timer;
    if (e.subState == 0) {
      if (e.timer > 31) e.timer = 0;
      const int sx = EnemyScreenX(e), sy = EnemyScreenY(e);
      const int dx = player.x - sx, dy = player.y - sy;
      // A flower facing 1 watches toward smaller x and one facing 0 toward larger x.
      const bool inFront = e.facing == 1 ? player.x < sx : player.x >= sx;
      // The range is 300 pixels (90000 is 300 squared). For example, dx 180 and dy 240 give
      // exactly 90000, which still counts.
      if (inFront && dx * dx + dy * dy <= 90000 && VisibleByLight()) {
        e.timer = 0;
        e.subState = 1;
      }
    } else if (e.subState == 1) {
      // One spinner leaves on the 8th frame of the attack. subState 2 then rests for 96 frames
      // before watching again.
      if (e.timer == 8) SpawnShot(shot_kind::kSpinner, e.x - 30, e.y - 30, e.facing, 0, 0, 0);
      if (e.timer > 19) {
        e.timer = 0;
        e.subState = 2;
      }
    } else if (e.timer > 95) {
      e.timer = 0;
      e.subState = 0;
    }
    // Every 301 frames the flower turns round, whatever its subState.
    ++e.timer2;
    if (e.timer2 > 300) {
      e.timer2 = 0;
      e.facing = e.facing == 1 ? 0 : 1;
    }
    return;
  }
  // Emitted by a spawner: it materialises, then falls and rides conveyors.
  const int graph = game.shell.graphs[enemy_sheet::Slot(EnemySheet(e, 1))];
  const int sx = EnemyScreenX(e), sy = EnemyScreenY(e);
  // timer2 drives the entrance. Frames 0 to 39 fade the cell in at alpha timer2 * 6, reaching 234.
  // Frames 40 to 79 wipe upward, with the lower rows of the row-80 cell replacing the first cell
  // behind a random-coloured scan line. After that, the row-80 cell is drawn whole.
  if (e.timer2 < 40) {
    SetDrawBlendMode(kBlendAlpha, e.timer2 * 6);
    DrawRectGraph(sx - 20, sy - 20, 0, 0, 40, 40, graph, 1, e.facing);
    SetDrawBlendMode(kBlendNone, 0);
  } else if (e.timer2 < 80) {
    const int k = e.timer2 - 40;
    if (40 - k > 0) DrawRectGraph(sx - 20, sy - 20, 0, 0, 40, 40 - k, graph, 1, e.facing);
    if (k > 0) DrawRectGraph(sx - 20, sy + 20 - k, 0, 120 - k, 40, k, graph, 1, e.facing);
    GetRandom(10);
    const int r = GetRandom(10);
    unsigned int colour = GetColor(200, 200, 200);
    if (r < 8) colour = GetRandom(10) >= 4 ? GetColor(140, 140, 220) : GetColor(200, 100, 100);
    DrawLine(sx - 30, sy + 20 - k, sx + 30, sy + 20 - k, colour);
  } else {
    DrawRectGraph(sx - 20, sy - 20, 0, 80, 40, 40, graph, 1, e.facing);
  }
  if (GamePaused()) return;
  ++e.timer;
  if (e.timer > 31) e.timer = 0;
  // timer2 stops at 100, so the last cell stays. Gravity only applies once the entrance is over
  // (timer2 > 80).
  if (e.timer2 < 100) ++e.timer2;
  if (e.timer2 > 80) {
    const int landed = ApplyEnemyGravity(e, 5, kCreatureFallCap, true);
    if (landed >= 0) {
      // landed is the index of the object stood on; conveyors carry the flower one pixel per
      // frame.
      if (pools.mapObjects[landed].kind == tile::kConveyorRight) e.x += 1;
      if (pools.mapObjects[landed].kind == tile::kConveyorLeft) e.x -= 1;
    }
    // Freed once it is more than 700 pixels down the screen.
    if (e.y + game.mission.scrollY > 700) e.state = kEnemyFree;
  }
}

// A slime idles until it sees the player, then creeps one pixel per frame until its sight test
// fails. Defeated, it fades as cycleCount rises 10 per frame and is freed after 25 frames, when
// cycleCount reaches 250.
void Slime(int index) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  if (e.state == kEnemyDefeated) {
    if (e.timer == 0) e.cycleCount = 0;
    SetDrawBlendMode(kBlendAlpha, std::max(0, 255 - e.cycleCount));
    DrawEnemyCell(e, EnemySheet(e, 0), -20, -20, e.timer < 10 ? 120 : 160, 80, 40, 40, e.facing);
    SetDrawBlendMode(kBlendNone, 0);
    if (GamePaused()) return;
    ++e.timer;
    e.cycleCount += 10;
    if (e.cycleCount > 240) e.state = kEnemyFree;
    return;
  }
  if (e.state != kEnemyActive) return;
  int sx = 0, sy = 40;
  if (e.subState == 0) {
    // The idle loop shows six cells along row 0, each for 6 frames, then holds the cell at (0, 40)
    // for frames 36 to 42.
    if (t < 36) sx = 40 * (t / 6), sy = 0;
  } else {
    static const int kChase[9][2] = {{40, 40}, {80, 40}, {120, 40}, {160, 40}, {200, 40},
                                     {0, 80},  {40, 80}, {200, 40}, {160, 40}};
    // The chase table covers frames 0 to 53; frames 54 to 60 hold the cell at (80, 80).
    if (t < 54) {
      sx = kChase[t / 6][0], sy = kChase[t / 6][1];
    } else {
      sx = 80, sy = 80;
    }
  }
  DrawEnemyCell(e, EnemySheet(e, 0), -20, -15, sx, sy, 40, 40, e.facing);
  if (GamePaused()) return;
  WallTest(e);
  ApplyEnemyGravity(e, 5, kCreatureFallCap, false);
  if (e.subState == 1) e.x += e.facing == 1 ? -1 : 1;
  if (e.subState == 0) {
    ++e.timer;
    if (e.timer > 42) e.timer = 0;
    // Sight is only tested when the timer is 5, 15, 25 or 35, once every 10 frames, rather than on
    // every frame.
    if (e.timer % 10 == 5 && player.selectedGadget != gadget::kInvisibility && EnemySightTest(index, 0, 0, sight::kGuardRange, sight::kGuardHalfAngle, 1)) {
      e.subState = 1;
    }
  } else {
    ++e.timer;
    if (e.timer > 60) e.timer = 0;
    // The chase ends when this wider 350-pixel, 80-degree test fails, again only on every tenth
    // frame.
    if (e.timer % 10 == 5 && player.selectedGadget != gadget::kInvisibility && !EnemySightTest(index, 0, 0, 350, 80, 1)) {
      e.subState = 0;
    }
  }
  TouchPlayer(e);
  // A slime that fell more than kFallenOutDepth below the stage is freed.
  if (e.y > game.mission.stageScreensY * kScreenHeight + kFallenOutDepth) e.state = kEnemyFree;
}

// A fairy floats in place until the player is near and visible, then flies at the player.
// Defeated, it loses 10 alpha per frame and is freed after 41 frames.
void Fairy(int index) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  const int fairy = EnemySheet(e, 0), glow = EnemySheet(e, 1);
  if (e.state == kEnemyDefeated) {
    if (e.timer == 0) e.alpha = 255;
    SetDrawBlendMode(kBlendAlpha, std::max(0, e.alpha));
    DrawEnemyCell(e, fairy, -60, -68, t < 8 ? 0 : 120, 216, 120, 108, e.facing);
    const int gx = t < 8 ? 0 : t < 16 ? 120 : t < 24 ? 240 : 360;
    DrawEnemyCell(e, glow, -60, -68, gx, 216, 120, 108, e.facing);
    SetDrawBlendMode(kBlendAdd, 96);
    DrawEnemyCell(e, glow, -60, -68, gx, 216, 120, 108, e.facing);
    DrawEnemyCell(e, glow, -60, -68, gx, 216, 120, 108, e.facing);
    SetDrawBlendMode(kBlendNone, 0);
    if (GamePaused()) return;
    ++e.timer;
    e.alpha -= 10;
    if (e.timer > 40) e.state = kEnemyFree;
    return;
  }
  if (e.state != kEnemyActive) return;
  int sx = 0, sy = 0;
  if (e.subState == 0) {
    if (e.timer2 == 4) {
      // timer2 counts idle loops from 0 to 4, so every fifth loop plays a different cell set.
      sx = t < 8 ? 0 : t < 16 ? 360 : t < 24 ? 0 : 360;
      sy = t >= 16 && t < 24 ? 108 : 0;
    } else {
      sx = t < 8 ? 0 : t < 16 ? 120 : t < 24 ? 240 : 120;
    }
  } else {
    sx = t < 8 ? 120 : t < 16 ? 240 : t < 24 ? 360 : 240;
    sy = 108;
  }
  SetDrawBlendMode(kBlendAlpha, 128);
  DrawEnemyCell(e, glow, -60, -68, sx, sy, 120, 108, e.facing);
  DrawEnemyCell(e, glow, -60, -68, sx, sy, 120, 108, e.facing);
  SetDrawBlendMode(kBlendNone, 0);
  DrawEnemyCell(e, fairy, -60, -68, sx, sy, 120, 108, e.facing);
  if (GamePaused()) return;
  const int px = EnemyScreenX(e), py = EnemyScreenY(e);
  // Near means inside a 700-pixel square centred on the fairy's screen position.
  const auto near = [&] { return player.x > px - 350 && player.x < px + 350 && std::abs(player.y - py) < 350; };
  if (e.subState == 0) {
    ++e.timer;
    if (e.timer > 32) {
      e.timer = 0;
      ++e.timer2;
      if (e.timer2 > 4) e.timer2 = 0;
    }
    if (near() && VisibleByLight()) {
      e.subState = 1;
      e.timer = 0;
      e.timer2 = 0;
    }
  } else {
    ++e.timer;
    if (e.timer > 32) e.timer = 0;
    const int dx = player.x - px, dy = player.y - py;
    // Each axis moves by its offset divided by a third of the distance, clamped to ±2. For
    // example, dx 300 and dy 0 give d 300, so speedX is 305 / 100 = 3, clamped to 2, and speedY is
    // 20 / 100 = 0. Skipping d <= 3 keeps the divisor at 1 or more.
    const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    if (d > 3) {
      e.speedX = std::clamp((dx + 5) / (d / 3), -2, 2);
      e.speedY = std::clamp((dy + 20) / (d / 3), -2, 2);
    }
    e.x += e.speedX;
    e.y += e.speedY;
    e.facing = e.speedX < 1 ? 1 : 0;
    // Unlike VisibleByLight, this test ignores the invisibility gadget.
    const bool lit = (player.isLit != 0) != (player.selectedGadget == gadget::kLightReversal);
    if (!near() || !lit) {
      e.subState = 0;
      e.timer = 0;
      e.timer2 = 0;
    }
  }
  TouchPlayer(e);
}

// cycleCount counts up to 2 * param1, with 100 standing in for a param1 of 0. The last 100 frames
// of each cycle show the charge cells. At the end, a new enemy is emitted and stunTimer shows the
// flinch cell for 30 frames.
void Spawner(int index) {
  Enemy& e = enemies[index];
  const int t = e.timer;
  // Defeated, it emits no more: it goes off, drawn flinching while the blast passes, and
  // its slot is freed.
  if (e.state == kEnemyDefeated) {
    DrawEnemyCell(e, EnemySheet(e, 0), -60, -68, 0, 324, 120, 108, e.facing);
    if (GamePaused()) return;
    if (e.timer == 0) Explode(e, 0, 0);
    ++e.timer;
    if (e.timer > 32) e.state = kEnemyFree;
    return;
  }
  int sx = 0, sy = 324;
  if (e.stunTimer == 0) {
    const int step = t < 10 ? 0 : t < 20 ? 1 : t < 30 ? 2 : 3;
    const int period = e.param1 == 0 ? 100 : e.param1;
    // With param1 150, a cycle lasts 300 frames: idle until frame 199, then charging until frame
    // 299.
    if (e.cycleCount < 2 * period - 100) {
      static const int kIdle[4][2] = {{0, 0}, {120, 0}, {240, 0}, {120, 0}};
      static const int kBlink[4][2] = {{0, 0}, {0, 108}, {120, 108}, {0, 108}};
      const auto& cell = e.timer2 < 3 ? kIdle[step] : kBlink[step];
      sx = cell[0], sy = cell[1];
    } else {
      static const int kCharge[4][2] = {{0, 216}, {120, 216}, {240, 216}, {120, 216}};
      // fallSpeed serves here only as a 40-frame counter for the charge animation.
      const int f = e.fallSpeed < 10 ? 0 : e.fallSpeed < 20 ? 1 : e.fallSpeed < 30 ? 2 : 3;
      sx = kCharge[f][0], sy = kCharge[f][1];
    }
  }
  DrawEnemyCell(e, EnemySheet(e, 0), -60, -68, sx, sy, 120, 108, e.facing);
  if (GamePaused()) return;
  ++e.timer;
  if (e.timer > 39) {
    e.timer = 0;
    // timer2 counts four 40-frame idle loops; the loop with timer2 at 3 plays the blink cells.
    e.timer2 = e.timer2 >= 3 ? 0 : e.timer2 + 1;
  }
  if (++e.fallSpeed > 39) e.fallSpeed = 0;
  if (e.stunTimer > 0 && ++e.stunTimer > 30) e.stunTimer = 0;
  ++e.cycleCount;
  // The draw above used the local default; this stores 100 so the cycle length below has a nonzero
  // period.
  if (e.param1 == 0) e.param1 = 100;
  if (e.cycleCount >= 2 * e.param1) {
    e.cycleCount = 0;
    e.stunTimer = 1;
    // The new flower takes the cell beside the spawner on its facing side, inside the stage.
    constexpr int kCell = stage_record::kCellSize;
    // kCell converts pixels to stage cells; the clamp keeps the new enemy between cell 0 and the
    // last of the stage's 20 cells per screen.
    int cellX = e.facing == 1 ? e.x / kCell - 1 : e.x / kCell + 1;
    cellX = std::clamp(cellX, 0, game.mission.stageScreensX * 20 - 1);
    SpawnEnemy(FindEnemyKind(e.kind)->emits, cellX, e.y / kCell, 1, 0, static_cast<int16_t>(e.facing != 1 ? 1 : 0), 0, 0, 0, 0, 0, 0);
  }
}

}  // namespace

// The player's touch box runs from x + 10 to x + 20 and from y + 10 to y + 51. The comparisons are
// strict, so boxes that only share an edge do not touch.
bool TouchesPlayer(int left, int top, int right, int bottom) {
  const int touchLeft = player.x + 10, touchRight = player.x + 20;
  const int touchTop = player.y + 10, touchBottom = player.y + 51;
  return left < touchRight && touchLeft < right && top < touchBottom && touchTop < bottom;
}

void UpdateCreature(int index) {
  // Kinds with no creature routine fall through the switch and do nothing here.
  switch (FindEnemyKind(enemies[index].kind)->routine) {  // an updated enemy has a row
    case EnemyRoutine::kBombSoldier: BombSoldier(index); break;
    case EnemyRoutine::kFlower: Flower(index); break;
    case EnemyRoutine::kSlime: Slime(index); break;
    case EnemyRoutine::kFairy: Fairy(index); break;
    case EnemyRoutine::kSpawner: Spawner(index); break;
    case EnemyRoutine::kNone:
    case EnemyRoutine::kFootSoldier:
    case EnemyRoutine::kFixedCamera:
    case EnemyRoutine::kSweepingCamera:
    case EnemyRoutine::kDrone:
    case EnemyRoutine::kTurret:
    case EnemyRoutine::kLaserPointer:
    case EnemyRoutine::kDischargeTube: break;  // not a creature's: UpdateEnemies sends it elsewhere
  }
}
