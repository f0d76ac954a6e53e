// The enemy table: its spawning by the stage loader and its per-frame update. Foot soldiers,
// cameras, drones, the turret, the laser pointer, the discharge tubes and the creatures share
// one record and one fixed table of 30 slots.
#pragma once
#include <cstdint>

#include "game/data/enemy_kinds.h"
#include "game/data/game_data.h"

inline Enemy (&enemies)[kEnemyCount] = game.mission.enemies;

// The box of a kind's row; false for a kind without one (the spawner, unknown kinds): such an
// enemy is never hit.
bool GetEnemyHitBox(int kind, EnemyHitBox* box);

// Enemy states and the no-pending-turn mark.
constexpr int16_t kEnemyFree = 0, kEnemyActive = 1, kEnemyDefeated = 2, kEnemyKnockedOut = 4, kEnemyAsleep = 5;
constexpr uint8_t kNoPendingTurn = 99;
// Frames of alert a discovery gives.
constexpr int kAlertFrames = 2000;

void ResetEnemies();
// Creates one enemy in the first free slot (none free: nothing). The arguments are the
// stage enemy record's bytes as the loader widens them.
void SpawnEnemy(int type, int cellX, int cellY, int byte1, int byte2, int16_t facing, int16_t param1,
                int16_t param2, int initialBehaviour, int normalBehaviour, int attackBehaviour,
                int alertBehaviour);
// One soldier of the stage's reinforcement kind under every door, once per stage.
void SpawnReinforcements();
// Every foot soldier but the one left out and the knocked-out ones starts searching.
void AlertAllInfantry(int except);
// The player is caught: the game-over sequence follows.
void CatchPlayer();
void UpdateEnemies();

// Helpers the kind handlers share.
// The enemy's point on the screen.
int EnemyScreenX(const Enemy& e);
int EnemyScreenY(const Enemy& e);
// Sheet n of the enemy's kind row (0: none). A family's routine draws with its row's sheets,
// so that a variant of a kind is a row and its art.
int EnemySheet(const Enemy& e, int n);
// Draws a cell of sheet n at the enemy's screen point plus an offset.
void DrawEnemyCell(const Enemy& e, int sheet, int dx, int dy, int srcX, int srcY, int w, int h, int mirror);
// The jamming sparks over a machine, by a counter.
void DrawJammingSparks(const Enemy& e, int counter);
// Gravity and landing on the solid map objects. narrow: pixels taken off both sides of the
// box; cap: the largest fall speed (kNoFallCap: none). Returns the slot landed on, or -1.
int ApplyEnemyGravity(Enemy& e, int narrow, int cap, bool firstLandingOnly);
constexpr int kNoFallCap = 0x7FFFFFFF;
// How far below the stage's bottom a falling enemy is freed. One down there never comes back:
// kept, it would hold its slot from the spawners and the reinforcements for the rest of the
// stage, and an endless fall would overflow its y.
constexpr int kFallenOutDepth = 200;
