/*
 * Keeps the fixed enemy table. It clears the table, fills free slots from stage records and from
 * door tiles when reinforcements are called, and each frame sends every occupied slot to its
 * family's update; the foot soldiers' state machine is dispatched here. A kind's row from
 * FindEnemyKind supplies its hit box, sheets, life, starting view and whether it takes behaviour
 * bytes; a kind without a row still spawns, with defaults. The shared helpers turn world points
 * into screen points by subtracting scrollX and adding scrollY, draw cells, and apply gravity
 * against solid map objects. The alert lives in game.mission: AlertAllInfantry puts soldiers into
 * mode 4, and a countdown of 1 sends them back to mode 1.
 */
#include "game/mission/enemies.h"

#include "game/mission/creatures.h"
#include "game/mission/infantry.h"
#include "game/mission/machines.h"
#include "game/mission/map_objects.h"
#include "game/data/enemy_kinds.h"
#include "game/data/gadgets.h"
#include "game/data/player_actions.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

// A missing row and a row without a box both give false, and *box is then left as the caller
// passed it.
bool GetEnemyHitBox(int kind, EnemyHitBox* box) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  if (row == nullptr || !row->hasBox) return false;
  *box = row->box;
  return true;
}

// Every slot becomes the same default record that SpawnEnemy starts from.
void ResetEnemies() {
  for (Enemy& e : enemies) e = Enemy{};
}

// World to screen: x subtracts the scroll but y adds it. An enemy at x 500 with scrollX 320 is
// drawn at 180.
int EnemyScreenX(const Enemy& e) { return e.x - game.mission.scrollX; }
int EnemyScreenY(const Enemy& e) { return e.y + game.mission.scrollY; }

void DrawEnemyCell(const Enemy& e, int sheet, int dx, int dy, int srcX, int srcY, int w, int h, int mirror) {
  // The kind's sheet number is mapped to a graph slot by enemy_sheet::Slot, so sheet numbers are
  // not graph indices.
  DrawRectGraph(EnemyScreenX(e) + dx, EnemyScreenY(e) + dy, srcX, srcY, w, h, game.shell.graphs[enemy_sheet::Slot(sheet)], 1, mirror);
}

int EnemySheet(const Enemy& e, int n) {
  const EnemyKindRow* row = FindEnemyKind(e.kind);
  return row != nullptr ? row->sheets[n].sheet : 0;
}

void DrawJammingSparks(const Enemy& e, int counter) {
  constexpr int kEffectsSheet = 9;
  // Additive blend at half strength. The first cell shows on every 4th counter value and the
  // second on every 6th, so both show on multiples of 12 and neither shows on a value such as 1.
  SetDrawBlendMode(kBlendAdd, 128);
  if (counter % 4 == 0) {
    DrawRectGraph(EnemyScreenX(e) - 50, EnemyScreenY(e) - 50, 17, 137, 100, 95, game.shell.graphs[kEffectsSheet], 1, 0);
  }
  if (counter % 6 == 0) {
    DrawRectGraph(EnemyScreenX(e) - 50, EnemyScreenY(e) - 50, 124, 137, 100, 95, game.shell.graphs[kEffectsSheet], 1,
                  0);
  }
  // The blend is put back to none so later drawing is not added.
  SetDrawBlendMode(kBlendNone, 0);
}

int ApplyEnemyGravity(Enemy& e, int narrow, int cap, bool firstLandingOnly) {
  // The move comes before the landing test. y grows by the current speed, then the speed grows by
  // one until it reaches cap: with fallSpeed 3 and cap 5, y gains 3 and the speed becomes 4.
  e.y += e.fallSpeed;
  if (e.fallSpeed < cap) ++e.fallSpeed;
  e.inAir = 1;
  EnemyHitBox box{};
  // A kind without a box has already moved and stays marked in the air, because it can never land.
  if (!GetEnemyHitBox(e.kind, &box)) return -1;
  const int left = e.x + box.left + narrow, right = e.x + box.right - narrow;
  const int top = e.y + box.top, bottom = e.y + box.bottom;
  int landed = -1;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (!IsSolidActive(o)) continue;
    if (!Overlaps(o.x + o.boxLeft, o.x + o.boxRight, o.y + o.boxTop, o.y + o.boxBottom, left, right, top, bottom)) continue;
    // The enemy is snapped 18 pixels above the object's y whatever its own box is.
    e.y = o.y - 18;
    e.fallSpeed = 0;
    e.inAir = 0;
    landed = i;
    // Without firstLandingOnly, each later overlapping object overwrites the snap, so the last one
    // in the pool decides y and the returned slot.
    if (firstLandingOnly) break;
  }
  return landed;
}

void SpawnEnemy(int type, int cellX, int cellY, int byte1, int byte2, int16_t facing, int16_t param1,
                int16_t param2, int initialBehaviour, int normalBehaviour, int attackBehaviour,
                int alertBehaviour) {
  Enemy* slot = nullptr;
  // Takes the lowest free index.
  for (Enemy& e : enemies) {
    if (e.state == kEnemyFree) {
      slot = &e;
      break;
    }
  }
  if (slot == nullptr) return;
  Enemy& e = *slot;
  // Clears the whole record so nothing from the slot's previous enemy survives.
  e = Enemy{};
  e.claimed = 1;
  e.kind = type;
  constexpr int kCell = stage_record::kCellSize;
  // Stage records give cells; the enemy is placed at the centre of its cell, and that point is
  // also kept as its home.
  e.x = cellX * kCell + kCell / 2;
  e.y = cellY * kCell + kCell / 2;
  e.homeX = e.x;
  e.homeY = e.y;
  e.state = kEnemyActive;
  e.facing = facing;
  e.recordByte1 = static_cast<uint8_t>(byte1);
  e.equipment = static_cast<uint8_t>(byte2);
  e.param1 = param1;
  e.param2 = param2;
  e.alpha = 255;
  const EnemyKindRow* row = FindEnemyKind(type);
  e.life = row != nullptr ? LifeValueOf(row->rounds) : kNoLife;
  e.pendingFacing = kNoPendingTurn;
  // With no row the enemy keeps its cleared behaviours and view angle and has kNoLife.
  if (row == nullptr) return;
  // Rows that do not read behaviours leave all four at the cleared value.
  if (row->readsBehaviours) {
    e.initialBehaviour = static_cast<uint8_t>(initialBehaviour);
    e.normalBehaviour = static_cast<uint8_t>(normalBehaviour);
    e.attackBehaviour = static_cast<uint8_t>(attackBehaviour);
    e.alertBehaviour = static_cast<uint8_t>(alertBehaviour);
  }
  switch (row->view) {
    // facing 1 looks left at 180 degrees and any other facing looks right at 0. The angle is in
    // the same degrees that sight tests compare.
    case SpawnView::kAlongFacing: e.viewAngle = facing == 1 ? 180.0f : 0.0f; break;
    case SpawnView::kFromParam1:
      e.viewAngle = static_cast<float>(param1);
      e.cycleCount = facing == 1 ? 1 : 0;
      break;
    case SpawnView::kDroneLook:
      e.viewAngle = facing == 1 ? 150.0f : 30.0f;
      // param2 of 1 gives a droneParam of 2; any other value gives 3.
      e.droneParam = param2 == 1 ? 2 : 3;
      break;
    case SpawnView::kNone: break;
  }
}

void SpawnReinforcements() {
  // The called flag keeps this to once per stage, and a type of 0 means the stage has no
  // reinforcements.
  if (game.mission.reinforcementsCalled != 0 || game.mission.reinforcementType == 0) return;
  game.mission.reinforcementsCalled = 1;
  // Only kinds 1 and 2 name a soldier; any other value sends the plain one.
  const int kind = game.mission.reinforcementType == enemy_kind::kReinforcedSoldier ? enemy_kind::kReinforcedSoldier
                                                                                     : enemy_kind::kSoldier;
  // player.x is a screen coordinate; adding the scroll compares it with the doors' world x.
  const int playerWorldX = player.x + game.mission.scrollX;
  for (int row = 0; row < kMapRows; ++row) {
    for (int column = 0; column < kMapColumns; ++column) {
      // The grid is stored column by column: a column's rows are contiguous.
      const int code = game.mission.mapGrid[column * kMapRows + row];
      if (!tile::IsDoor(code)) continue;
      // A door right of the player gets facing 1 (looking left), so every soldier faces the
      // player's side.
      const int16_t facing = column * stage_record::kCellSize > playerWorldX ? 1 : 0;
      // Spawned one cell below the door tile.
      SpawnEnemy(kind, column, row + 1, 0, 0, facing, 0, 0, 3, 3, 0, 2);
    }
  }
}

void AlertAllInfantry(int except) {
  for (int i = 0; i < kEnemyCount; ++i) {
    Enemy& e = enemies[i];
    const EnemyKindRow* row = FindEnemyKind(e.kind);
    // Skipped: the finder itself, knocked-out soldiers and kinds whose row does not read
    // behaviours.
    if (i == except || e.state == kEnemyKnockedOut || row == nullptr || !row->readsBehaviours) continue;
    e.subState = 0;
    e.modeTimer = 0;
    e.timer = 0;
    // Mode 4 is the alert search in UpdateInfantry. The cleared timers and sub-state start it from
    // its first step.
    e.mode = 4;
  }
}

void CatchPlayer() {
  // The same fields a hit clears: whatever the player was holding on to, it lets go.
  player.actionTimer = 0;
  player.fireCounter = 0;
  player.LetGo();
  player.wasCaught = 1;
  player.action = player_action::kCaught;
}

namespace {

void UpdateInfantry(int index) {
  Enemy& e = enemies[index];
  // Sheets 0 and 1 of the kind's row, passed to every mode's routine.
  const int sheetA = EnemySheet(e, 0), sheetB = EnemySheet(e, 1);
  if (e.state == kEnemyActive) {
    switch (e.mode) {
      case 0:
      case 1: InfantryIdle(index, sheetA, sheetB); break;
      case 2: InfantryNoticed(index, sheetA, sheetB); break;
      case 3: InfantryAttack(index, sheetA, sheetB); break;
      case 4: InfantryAlertSearch(index, sheetA, sheetB); break;
      case 5: InfantrySuspicious(index, sheetA, sheetB); break;
      default: break;
    }
  } else if (e.state == kEnemyAsleep) {
    const int t = e.timer;
    // Sleep animation on a 120-pixel-wide row: cells 0, 120 and 240 while dozing off, cell 360
    // from frame 46 to 376, then back down to 0 before waking at 400.
    const int sx = t < 30 ? 0 : t < 38 ? 120 : t < 46 ? 240 : t < 377 ? 360 : t < 385 ? 240 : t < 393 ? 120 : 0;
    DrawEnemyCell(e, sheetA, -60, -74, sx, 432, 120, 108, e.facing);
    if (game.mission.paused == 0) {
      // A sleep mark every 40 frames strictly between 50 and 300, that is at 80, 120 … 280, six in
      // all. Each is placed to the side the enemy faces, shifted by a random amount.
      if (t > 50 && t < 300 && t % 40 == 0) {
        const int r = GetRandom(20);
        if (e.facing == 1) {
          SpawnShot(shot_kind::kSleepMark, e.x - 40 + r, e.y - 20, e.facing, 0, 0, 0);
        } else {
          SpawnShot(shot_kind::kSleepMark, e.x + 20 + r, e.y - 20, e.facing, 0, 0, 0);
        }
      }
      ++e.timer;
      // Nothing advances while paused. After frame 400 the soldier wakes as active with a zero
      // timer.
      if (e.timer > 400) {
        e.timer = 0;
        e.state = kEnemyActive;
      }
    }
  } else if (e.state == kEnemyKnockedOut) {
    const int t = e.timer;
    // Knocked out, the timer climbs to 100 and is then set back to 60, so the animation holds the
    // last cell at 840 and the state is never changed here.
    const int sx = t < 30 ? 480 : t < 38 ? 600 : t < 46 ? 720 : 840;
    DrawEnemyCell(e, sheetA, -60, -74, sx, 432, 120, 108, e.facing);
    if (game.mission.paused == 0) {
      if (e.timer < 100) {
        ++e.timer;
      } else {
        e.timer = 60;
      }
    }
  }
  // Gravity runs in every state, sleeping and knocked out included, unless the record turns it
  // off.
  if (e.noGravity == 0) {
    ApplyEnemyGravity(e, 0, kNoFallCap, false);
    if (e.y > game.mission.stageScreensY * kScreenHeight + kFallenOutDepth) {
      // Freed and returned at once, so the alert reset below does not touch the slot.
      e.state = kEnemyFree;
      return;
    }
  }
  // On the countdown's value of 1, every soldier that is not knocked out drops back to mode 1 with
  // its timers and sub-state cleared and any pending turn dropped.
  if (game.mission.alertCountdown == 1 && e.state != kEnemyKnockedOut) {
    e.modeTimer = 0;
    e.timer = 0;
    e.subState = 0;
    e.mode = 1;
    e.pendingFacing = kNoPendingTurn;
  }
}

}  // namespace

void UpdateEnemies() {
  const bool goggles = player.selectedGadget == gadget::kGoggles;
  // The goggles tint every enemy drawn this frame green. Brightness is restored once the loop
  // ends.
  if (goggles) SetDrawBright(32, 255, 32);
  for (int i = 0; i < kEnemyCount; ++i) {
    const Enemy& e = enemies[i];
    // Skips free slots and any negative state.
    if (e.state < 1) continue;
    switch (FamilyOf(e.kind)) {  // each family's update runs the routine the kind's row names
      case EnemyFamily::kInfantry: UpdateInfantry(i); break;
      case EnemyFamily::kMachine: UpdateMachine(i); break;
      case EnemyFamily::kCreature: UpdateCreature(i); break;
      case EnemyFamily::kNone: break;
    }
  }
  if (goggles) SetDrawBright(255, 255, 255);
}
