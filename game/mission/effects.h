// One-shot effects (muzzle flashes, explosions, smoke, sparks, falling specks, banners, the
// jammer's shock wave) and debris bursts, in two fixed pools. Positions are world pixels.
#pragma once
#include <cstdint>

#include "game/data/game_data.h"

inline Effect (&effects)[kEffectSlots] = game.mission.effects;
inline DebrisBurst (&debrisBursts)[kDebrisSlots] = game.mission.debrisBursts;

// What an effect is (`Effect::kind`); kinds above kFire are never drawn.
namespace effect_kind {
constexpr int kFlash = 0;           // a muzzle or impact flash
constexpr int kSparkBurst = 1;      // a spark or plasma round leaving the gun
constexpr int kExplosion = 2;
constexpr int kLargeExplosion = 3;  // tinted by the round in extra1
constexpr int kJammerMark = 4;
constexpr int kQuickSparkBurst = 5;
constexpr int kFallingSpeck = 6;
// The story's banners sliding across the screen: short, middle and long.
constexpr int kBannerShort = 7, kBannerMiddle = 8, kBannerLong = 9;
constexpr int kShockWave = 10;      // the alert jammer's: ends the alert
constexpr int kGasPuff = 11;
constexpr int kSpecks = 12;
constexpr int kBlazeTrail = 13;
constexpr int kGlowingSpecks = 14;
constexpr int kFire = 15;
}  // namespace effect_kind

// Empties the effects; the per-stage reset leaves the bursts to run out.
void ResetEffects();
void SpawnEffect(int kind, int param, int x, int y, int extra1, int extra2);
void UpdateEffects();
void SpawnDebris(int kind, int x, int y, int param, int objectKind);
void UpdateDebris();
