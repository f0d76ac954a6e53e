// One-shot effects (muzzle flashes, explosions, smoke, sparks, falling specks, banners, the
// jammer's shock wave) and debris bursts, in two fixed pools. Positions are world pixels.
#pragma once
#include <cstdint>

#include "game/data/game_data.h"

inline Effect (&effects)[kEffectSlots] = game.mission.effects;
inline DebrisBurst (&debrisBursts)[kDebrisSlots] = game.mission.debrisBursts;

// Empties the effects; the per-stage reset leaves the bursts to run out.
void ResetEffects();
void SpawnEffect(int kind, int param, int x, int y, int extra1, int extra2);
void UpdateEffects();
void SpawnDebris(int kind, int x, int y, int param, int objectKind);
void UpdateDebris();
