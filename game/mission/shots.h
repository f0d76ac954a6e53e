// The shot pool: everything that flies, falls or lingers briefly and can hit something
// (the player's rounds, the wire, cartridge cases, enemy bullets and discharges, noise
// circles, sleep marks, gas clouds, pick-up labels); the player's weapons, the aim probe
// and laser sight; and the damage the player takes.
#pragma once
#include <cstdint>

#include "game/data/game_data.h"

inline Shot (&shots)[kShotSlots] = game.mission.shots;
inline AimProbe& aimProbe = game.mission.aimProbe;

// What a shot is (`Shot::kind`). The player's rounds take their weapon's number.
namespace shot_kind {
constexpr int kDart = 0, kStrongDart = 1, kMetal = 2, kPiercing = 3;
constexpr int kSpark = 4, kPlasma = 5, kPulse = 6, kBarrier = 7, kLaser = 8, kGas = 9, kRing = 10, kWire = 11;
constexpr int kBlaze = 12;
constexpr int kCase = 21, kAimedBullet = 22, kHeavyCase = 23, kDischargeSpark = 24, kDischargeColumn = 25;
constexpr int kEnemyBullet = 26, kNoise = 27, kNote = 28, kSmoke = 29, kSleepMark = 30, kExplosion = 31;
constexpr int kSpinner = 32, kRifleBullet = 33, kGasCloud = 36, kLabel = 37, kLabelLarge = 38;
}  // namespace shot_kind

// The radius of the noise circle a step, a landing or a moved object makes, and the one a
// shot or a blast makes.
constexpr int kStepNoiseRadius = 200;
constexpr int kShotNoiseRadius = 400;

void ResetShots();
void SpawnShot(int kind, int x, int y, int facing, float speedX, float speedY, uint8_t owner);
// Ends every live shot of a kind.
void RemoveShotsOfKind(int kind);
void UpdateShots();
void DamagePlayer(int damage, int newAction);
// The ration's automatic revival: 1 when it brought the player back.
int TryAutoRevive();

// Weapons (weapons.cpp).
void FireSelectedWeapon();
// The round (or the wire) leaves the hand when the fire counter says so; UpdatePlayer
// calls it each frame.
void LaunchPendingShot();
void StartAimTrace();
void StartAimProbe(int kind, int x, int y, int facing, float speedX, float speedY);
void TraceAimLine();
void DrawLaserSight();
void GiveMissionStartLoadout(uint8_t grant);
// Offset of the hand from the player for a hand set (1, 2 or 3), aim angle and facing.
struct HandOffset {
  int dx, dy;
};
HandOffset HandPosition(int handSet, int aimAngle, int facing);
int HandSetOfWeapon(int weapon);
