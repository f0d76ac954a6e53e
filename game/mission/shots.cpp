/*
 * Runs every live shot in a fixed pool once per frame by kind: player rounds, energy rounds, the
 * barrier, gas, the wire, cartridge cases, enemy bullets, tube discharges, and short-lived marks
 * such as noise, notes, smoke and explosions. Each update draws first, returns while paused, then
 * moves the shot and tests map objects, the player and enemies. Shot positions are world
 * coordinates, converted with ScreenX/ScreenY for drawing and for player tests, because the
 * player's position is on screen. Fields such as value1, counter2 and rotation mean different
 * things per kind. SpawnShot fills the first free slot; DamagePlayer and TryAutoRevive settle hits
 * on the player.
 */
#include "game/mission/shots.h"

#include <cmath>

#include "game/mission/angles.h"
#include "game/mission/effects.h"
#include "game/mission/enemies.h"
#include "game/data/loadouts.h"
#include "game/mission/map_objects.h"
#include "game/mission/mission_view.h"
#include "game/mission/player_movement.h"
#include "game/data/asset_lists.h"
#include "game/data/enemy_kinds.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "runtime/api.h"

namespace {

namespace act = player_action;

// Map-object kinds the rounds treat specially.

// Sound effects.
constexpr int kSoundClash = 3, kSoundCaseBounce = 8, kSoundHurt = 15;
constexpr int kSoundSteel = 24, kSoundWireHit = 37;

// Graph slots of the mission set.
constexpr int kGraphCases = 0, kGraphSpark = 3, kGraphHooks = 4, kGraphPlasma = 5;
constexpr int kGraphBarrier = 16, kGraphLaser = 17, kGraphFire = 20, kGraphPulse = 23, kGraphBlaze = 24;
constexpr int kGraphNotes = 31, kGraphDischarge = 40;

// The wire rises 20 per frame, so it turns back after 20 frames.
constexpr int kWireReach = 400;

// Tests the shot's screen x against the given range.
bool OffScreenX(const Shot& s, int low, int high) {
  const int x = ScreenX(s.x);
  return x < low || x > high;
}
bool OffScreen(const Shot& s, int lowX, int highX, int lowY, int highY) {
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  return x < lowX || x > highX || y < lowY || y > highY;
}

// Moves a shot by its speeds, the horizontal one along the facing.
void MoveAlongFacing(Shot& s, int speedX, int speedY) {
  s.x += s.facing == 0 ? speedX : -speedX;
  s.y += speedY;
}

// The world box of a live map object other than a ladder, or false.
bool ObjectHit(const MapObject& o, int l, int r, int t, int b) {
  // Only active state 1 collides; objects set to 2 (hit targets, burning blocks) are passed
  // through.
  if (o.active != 1 || o.kind == tile::kLadder) return false;
  return Overlaps(o.x + o.boxLeft, o.x + o.boxRight, o.y + o.boxTop, o.y + o.boxBottom, l, r, t, b);
}

// First solid live object overlapping the box, or -1.
int SolidObjectAt(int l, int r, int t, int b, int skipKindA = -1, int skipKindB = -1) {
  // Returns the first match in pool order; the skip kinds let the wire ignore two kinds of object.
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (o.solid == 0 || o.kind == skipKindA || o.kind == skipKindB) continue;
    if (ObjectHit(o, l, r, t, b)) return i;
  }
  return -1;
}

// UpdateNoise reads the radius from speedX.
void MakeNoiseAt(int x, int y) { SpawnShot(shot_kind::kNoise, x, y, 0, static_cast<float>(kShotNoiseRadius), 0.0f, 0); }

void BreakObject(MapObject& o, int debris) {
  o.active = 0;
  SpawnDebris(debris, o.x, o.y, 0, o.kind);
}

// A crate stops enemy bullets and breaks with a noise; anything else solid just stops them.
void StopOnSolid(Shot& s, int objectIndex) {
  // Glass breaks with debris 4 and makes a noise; any other solid only stops the shot.
  MapObject& o = pools.mapObjects[objectIndex];
  PlaySoundEffect(kSoundClash);
  if (o.kind == tile::kGlass) {
    BreakObject(o, 4);
    MakeNoiseAt(s.x, s.y);
  }
  s.active = 0;
}

// Relies on action order: every action from kDoorExit on is out of reach, as are invulnerability
// and a hide spot.
bool PlayerTouchable() { return player.action < act::kDoorExit && player.invulnTimer == 0 && player.inHideSpot == 0; }

// The bullet kinds' 5 × 5 box against the player's body, in screen coordinates.
bool HitsPlayer(const Shot& s) {
  if (!PlayerTouchable()) return false;
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  const Player& p = player;
  // Crouching narrows the body to 20 px wide with its top at y−10, compared with 40 px wide from
  // y−20 when standing.
  if (p.crouching != 0) return Overlaps(x, x + 5, y, y + 5, p.x - 10, p.x + 10, p.y - 10, p.y + 40);
  return Overlaps(x, x + 5, y, y + 5, p.x - 20, p.x + 20, p.y - 20, p.y + 40);
}

// Enemy kinds without a hit box are never hit.
bool EnemyBoxHit(const Enemy& e, int l, int r, int t, int b) {
  EnemyHitBox box;
  if (!GetEnemyHitBox(e.kind, &box)) return false;
  return Overlaps(e.x + box.left, e.x + box.right, e.y + box.top, e.y + box.bottom, l, r, t, b);
}

void SetEnemyState(Enemy& e, int state) {
  e.state = static_cast<int16_t>(state);
  e.timer = 0;
}

// ---- Player rounds 0..3, 8, 10, 12 ----

// Returns true when the round ends on this object.
bool RoundMeetsObject(Shot& s, MapObject& o) {
  // The check order decides the outcome. The laser breaks fragile blocks, tough blocks, glass and
  // targets but flies on (returns false). For example, a piercing round on a tough block breaks it
  // with debris 3 and ends.
  const int k = s.kind;
  const bool laser = k == shot_kind::kLaser;
  if (o.solid != 0) {
    if (o.kind == tile::kFragileBlock && (k == shot_kind::kMetal || k == shot_kind::kPiercing || k == shot_kind::kLaser || k == shot_kind::kRing)) {
      BreakObject(o, 2);
      PlaySoundEffect(kSoundClash);
      return !laser;
    }
    if (o.kind == tile::kToughBlock && (k == shot_kind::kPiercing || k == shot_kind::kLaser)) {
      BreakObject(o, 3);
      PlaySoundEffect(kSoundSteel);
      return !laser;
    }
    if (o.kind == tile::kGlass) {
      BreakObject(o, 4);
      MakeNoiseAt(s.x, s.y);
      return !laser;
    }
    if ((o.kind == tile::kFragileBlock || o.kind == tile::kBurnableBlock) && k == shot_kind::kPiercing) {
      BreakObject(o, 5);
      PlaySoundEffect(kSoundSteel);
      return true;
    }
    // A blaze marks the block active 2, which ObjectHit then ignores.
    if ((o.kind == tile::kFragileBlock || o.kind == tile::kBurnableBlock) && k == shot_kind::kBlaze) {
      o.active = 2;
      PlaySoundEffect(kSoundClash);
      return true;
    }
    // Any other solid flashes; a blaze also scatters ten glowing specks.
    SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
    if (k == shot_kind::kBlaze) {
      for (int i = 0; i < 10; ++i) SpawnEffect(effect_kind::kGlowingSpecks, 0, s.x, s.y, GetRandom(6) - 3, GetRandom(6) + 1);
    }
    PlaySoundEffect(kSoundClash);
    return true;
  }
  // Of the non-solid objects only targets matter; rounds that can't break them stop with a clash.
  if (o.kind != tile::kTarget) return false;
  if (!loadout::BreaksTargets(k)) {
    PlaySoundEffect(kSoundClash);
    return true;
  }
  o.active = 2;
  SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
  return !laser;
}

// Returns true when the round ends on this enemy.
bool RoundMeetsEnemy(Shot& s, Enemy& e) {
  // Unknown kinds leave the round flying. Walking bombs set off by metal, piercing or laser rounds
  // don't stop them. Darts put enemies to sleep (state 5) by the row's rule, the ring downs
  // infantry, and piercing or laser rounds never end here.
  const int k = s.kind;
  const EnemyKindRow* row = FindEnemyKind(e.kind);
  if (row == nullptr) return false;
  if ((k == shot_kind::kMetal || k == shot_kind::kPiercing || k == shot_kind::kLaser) && row->walkingBomb && e.subState <= 2) {
    SetEnemyState(e, 2);
    return false;
  }
  switch (k) {
    case shot_kind::kDart:
      if (row->darts != DartSleep::kAnyDart) return false;
      SetEnemyState(e, 5);
      return true;
    case shot_kind::kStrongDart:
      if (row->darts == DartSleep::kNone) return false;
      SetEnemyState(e, 5);
      return true;
    case shot_kind::kRing:
      if (FamilyOfRoutine(row->routine) != EnemyFamily::kInfantry) return false;
      SetEnemyState(e, 4);
      PlaySoundEffect(kSoundExplosion);
      return true;
    case shot_kind::kPiercing:
    case shot_kind::kLaser:
      if (row->defeatedBy == HeavyRounds::kLaserAndPiercing || (k == shot_kind::kLaser && row->defeatedBy == HeavyRounds::kLaser)) {
        SetEnemyState(e, 2);
      }
      return false;
    default:
      return false;
  }
}

void DrawRotatedRound(const Shot& s, int graph) {
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  DrawGraphRotated(x, y, 1.0, s.angle, Graph(graph), 1, 0);
  // Four additive copies over the base make the glow.
  SetDrawBlendMode(kBlendAdd, 128);
  for (int i = 0; i < 4; ++i) DrawGraphRotated(x, y, 1.0, s.angle, Graph(graph), 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
}

void UpdateRound(Shot& s) {
  if (s.kind == shot_kind::kLaser) DrawRotatedRound(s, kGraphLaser);
  if (s.kind == shot_kind::kBlaze) DrawRotatedRound(s, kGraphBlaze);
  if (game.mission.paused != 0) return;
  // On the first frame: a flash, and a case ejected toward the opposite facing from a
  // side-dependent offset; the laser ejects none.
  if (s.frames == 0) {
    SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
    if (s.kind != shot_kind::kLaser) {
      if (s.facing == 0) {
        SpawnShot(shot_kind::kCase, s.x - 9, s.y - 17, 1, 0.0f, 0.0f, s.owner);
      } else {
        SpawnShot(shot_kind::kCase, s.x - 2, s.y - 17, 0, 0.0f, 0.0f, s.owner);
      }
    }
  }
  ++s.frames;
  MoveAlongFacing(s, s.speedX, s.speedY);
  // frames%6%2 equals frames%2, so a trail drops on every even frame.
  if (s.kind == shot_kind::kBlaze && s.frames % 6 % 2 == 0) SpawnEffect(effect_kind::kBlazeTrail, s.facing == 0 ? 0 : 1, s.x, s.y, 0, 0);
  if (OffScreenX(s, -50, 850)) {
    s.active = 0;
    return;
  }
  // The loop stops once the round ends, so a laser can break several objects in one frame.
  for (int i = 0; i < game.mission.mapObjectCount && s.active != 0; ++i) {
    MapObject& o = pools.mapObjects[i];
    if (!ObjectHit(o, s.x - 5, s.x + 5, s.y - 3, s.y + 3)) continue;
    if (RoundMeetsObject(s, o)) s.active = 0;
  }
  if (s.active == 0) return;
  // A player round that reaches the player's box flinches it for 20.
  if (HitsPlayer(s)) {
    s.active = 0;
    DamagePlayer(20, act::kFlinch);
    SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
    return;
  }
  for (Enemy& e : enemies) {
    // Only enemies in state 1 whose life passes KineticRoundsMeet; the round's box runs 10×6 from
    // its point rather than around it.
    if (e.state != 1 || !KineticRoundsMeet(e.life)) continue;
    if (!EnemyBoxHit(e, s.x, s.x + 10, s.y, s.y + 6)) continue;
    if (RoundMeetsEnemy(s, e)) {
      s.active = 0;
      return;
    }
  }
}

// ---- Spark, plasma and pulse rounds ----

void Stun(Enemy& e, int frames) {
  // Keeps subState in cycleCount while the stun runs.
  e.stunTimer = static_cast<uint16_t>(frames);
  e.cycleCount = e.subState;
}

// Spark stuns only jammable kinds (200 frames), plasma stuns every kind (400 if jammable, else
// 250), and pulse stuns none. A walking bomb at subState 0 turns toward the player and moves to 1.
void EnergyMeetsEnemy(const Shot& s, Enemy& e) {
  const EnemyKindRow* row = FindEnemyKind(e.kind);
  const bool jammable = row != nullptr && row->jammedBySparks;
  if (s.kind == shot_kind::kSpark && jammable) Stun(e, 200);
  if (s.kind == shot_kind::kPlasma) Stun(e, jammable ? 400 : 250);
  if (row != nullptr && row->walkingBomb && e.subState == 0) {
    e.facing = player.x < ScreenX(e.x) ? 0 : 1;
    e.subState = 1;
  }
}

void UpdateEnergyRound(Shot& s) {
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  // Same 80×80 frame, but the pulse is drawn 20 px offset instead of centred.
  if (s.kind == shot_kind::kPulse) {
    DrawRectGraph(x - 20, y - 20, 0, 0, 80, 80, Graph(kGraphPulse), 1, 0);
  } else {
    DrawRectGraph(x - 40, y - 40, 0, 0, 80, 80, Graph(s.kind == shot_kind::kSpark ? kGraphSpark : kGraphPlasma), 1, 0);
  }
  if (game.mission.paused != 0) return;
  // A spark burst and a heavy case ejected toward the opposite facing.
  if (s.frames == 0) {
    SpawnEffect(effect_kind::kSparkBurst, s.facing, s.x, s.y, 0, 0);
    SpawnShot(shot_kind::kHeavyCase, s.x - 9, s.y - 17, s.facing == 0 ? 1 : 0, 0.0f, 0.0f, s.owner);
  }
  ++s.frames;
  MoveAlongFacing(s, s.speedX, s.speedY);
  if (OffScreenX(s, -50, 850)) {
    s.active = 0;
    return;
  }
  // Any solid ends an energy round in a large explosion tagged with the round's kind; glass also
  // breaks.
  const int hit = SolidObjectAt(s.x - 10, s.x + 10, s.y - 10, s.y + 10);
  if (hit >= 0) {
    MapObject& o = pools.mapObjects[hit];
    if (o.kind == tile::kGlass) {
      BreakObject(o, 4);
      MakeNoiseAt(s.x, s.y);
    }
    SpawnEffect(effect_kind::kLargeExplosion, 0, s.x, s.y, s.kind, 0);
    s.active = 0;
    return;
  }
  // The pulse never meets enemies. It ends on the first live decor object whose box (x+10..30,
  // y+10..40) it overlaps, marking that object 2.
  if (s.kind == shot_kind::kPulse) {
    for (MapObject& d : pools.decorObjects) {
      if (d.active != 1) continue;
      if (!Overlaps(d.x + 10, d.x + 30, d.y + 10, d.y + 40, s.x - 10, s.x + 10, s.y - 10, s.y + 10)) continue;
      d.active = 2;
      s.active = 0;
      return;
    }
    return;
  }
  // Only the first enemy hit in pool order is affected.
  for (Enemy& e : enemies) {
    if (e.state != 1 || !EnergyRoundsMeet(e.life)) continue;
    if (!EnemyBoxHit(e, s.x - 10, s.x + 10, s.y - 10, s.y + 10)) continue;
    EnergyMeetsEnemy(s, e);
    SpawnEffect(effect_kind::kLargeExplosion, 0, s.x, s.y, s.kind, 0);
    s.active = 0;
    return;
  }
}

// ---- Barrier, gas and the wire ----

void UpdateBarrier(Shot& s) {
  // Three 40×100 strips of a six-column sheet, two columns apart, advance one column every 3
  // frames. For example, value1=10 gives cell 3, so the strips show columns 3, 5 and 1.
  const int cell = (s.value1 / 3) % 6;
  for (int i = 0; i < 3; ++i) {
    DrawRectGraph(ScreenX(s.x) - 20, ScreenY(s.y) - 50, 40 * ((cell + i * 2) % 6), 0, 40, 100, Graph(kGraphBarrier), 1, 0);
  }
  if (game.mission.paused != 0) return;
  ++s.value1;
  // Drifts 1 px every other frame for the first 50 frames (25 px): down when owner is 1, otherwise
  // along the facing. It lasts 200 frames.
  if (s.value1 <= 50 && s.value1 % 2 == 0) {
    if (s.owner == 1) {
      s.y += 1;
    } else {
      s.x += s.facing == 0 ? 1 : -1;
    }
  }
  if (s.value1 >= 200) s.active = 0;
}

// Tests a 5×5 bullet box against each live barrier's box, x−15..x+5 by y±35.
bool MeetsBarrier(const Shot& bullet) {
  for (const Shot& b : shots) {
    if (b.active == 0 || b.kind != shot_kind::kBarrier) continue;
    if (Overlaps(b.x - 15, b.x + 5, b.y - 35, b.y + 35, bullet.x, bullet.x + 5, bullet.y, bullet.y + 5)) return true;
  }
  return false;
}

void UpdateGas(Shot& s) {
  DrawRectGraph(ScreenX(s.x) - 8, ScreenY(s.y) - 8, 16, 0, 16, 16, Graph(kGraphCases), 1, 0);
  if (game.mission.paused != 0) return;
  ++s.fall;
  // fall grows by 1 each frame on top of speedY, so the gas arcs down.
  MoveAlongFacing(s, s.speedX, s.speedY + s.fall);
  if (OffScreen(s, -400, 1200, -400, 1000)) {
    s.active = 0;
    return;
  }
  const int hit = SolidObjectAt(s.x - 5, s.x + 5, s.y - 5, s.y + 5);
  if (hit < 0) return;
  MapObject& o = pools.mapObjects[hit];
  if (o.kind == tile::kGlass) {
    BreakObject(o, 4);
    MakeNoiseAt(s.x, s.y);
    PlaySoundEffect(kSoundClash);
  }
  // The cloud is spawned at an offset of −9, −17; UpdateGasCloud places its puffs from there.
  SpawnShot(shot_kind::kGasCloud, s.x - 9, s.y - 17, s.facing, 0.0f, 0.0f, 0);
  s.active = 0;
}

void UpdateWire(Shot& s) {
  const int hookX = ScreenX(s.x), hookY = ScreenY(s.y);
  const int handY = player.y - 40;
  // The cord is a 5-px box from the hook down to the hand, 40 above the player's point.
  DrawBox(hookX - 2, hookY, hookX + 3, handY, GetColor(160, 160, 170), 1);
  DrawRectGraph(hookX - 8, hookY - 8, player.wirePhase == 2 ? 16 : 0, 0, 16, 16, Graph(kGraphHooks), 1, 0);
  if (game.mission.paused != 0) return;
  // Once caught (phase 2) the hook stays still until the wire shot is removed elsewhere.
  if (player.wirePhase == 2) return;
  // counter2 at 0 means rising and value2 is the distance risen. The first solid within reach
  // latches the hook and stores the object's index in wireAnchor. At 400 the hook turns back.
  if (s.counter2 == 0) {
    s.y -= 20;
    s.value2 += 20;
    const int hit = SolidObjectAt(s.x - 10, s.x + 10, s.y - 10, s.y + 10, 61, 62);
    if (hit >= 0 && s.value2 < kWireReach) {
      PlaySoundEffect(kSoundWireHit);
      player.wirePhase = 2;
      player.wireAnchor = hit;
      return;
    }
    if (s.value2 >= kWireReach) s.counter2 = 1;
    return;
  }
  // Falls 30 per frame; once within 20 of its start height it ends and frees the player.
  s.y += 30;
  if (s.y >= s.startY - 20) {
    s.active = 0;
    player.action = act::kFree;
    player.wirePhase = 0;
  }
}

// ---- Cartridge cases ----

void UpdateCase(Shot& s) {
  // Eight 45° rotation cells, with heavy cases 8 cells further on; for example, rotation 100 gives
  // cell 2, or 10 when heavy.
  const int cell = (s.rotation / 45) % 8 + (s.kind == shot_kind::kHeavyCase ? 8 : 0);
  SetDrawBlendMode(kBlendAlpha, s.alpha);
  DrawRectGraph(ScreenX(s.x) - 8, ScreenY(s.y) - 8, 16 * cell, 16, 16, 16, Graph(kGraphCases), 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  if (game.mission.paused != 0) return;
  // On the first frame the spin speed, sideways speed and upward lift are picked at random.
  if (s.frames == 0) {
    s.counter1 = static_cast<uint16_t>(GetRandom(4));
    s.value1 = GetRandom(2) + 1;
    s.lift = GetRandom(3) + 3;
  }
  ++s.frames;
  ++s.age;
  if (s.value1 > 0) s.rotation = static_cast<uint16_t>((s.rotation + s.counter1) % 360);
  // fall grows every other frame while lift stays fixed, so y moves by fall−lift: the case rises,
  // slows, then drops.
  if (s.frames % 2 == 0) ++s.fall;
  if (s.owner != 1) s.x += s.facing == 0 ? s.value1 : -s.value1;
  s.y += s.fall - s.lift;
  const int hit = SolidObjectAt(s.x - 2, s.x + 2, s.y - 2, s.y + 2);
  // Bounces count only when moving down. Each bounce lowers the next lift by the bounce count, and
  // once lift would go negative the case rests 3 px above the object's box top.
  if (hit >= 0 && s.fall - s.lift >= 0) {
    const MapObject& o = pools.mapObjects[hit];
    ++s.counter2;
    s.lift = GetRandom(2) + 3 - s.counter2;
    if (s.lift >= 0) {
      PlaySoundEffect(kSoundCaseBounce);
      s.counter1 = static_cast<uint16_t>(GetRandom(4));
      s.value1 = GetRandom(2) + 1 - s.counter2;
      if (s.value1 < 0) s.value1 = 0;
      s.facing = GetRandom(1);
    } else {
      s.lift = 0;
      s.value1 = 0;
      s.y = o.y + o.boxTop - 3;
    }
    s.fall = 0;
  }
  // After 100 frames it fades 10 per frame, so about 25 more frames from 255.
  if (s.age > 100) {
    s.alpha -= 10;
    if (s.alpha < 10) s.active = 0;
  }
}

// ---- Enemy bullets ----

void DrawBullet(const Shot& s) { DrawBox(ScreenX(s.x), ScreenY(s.y), ScreenX(s.x) + 5, ScreenY(s.y) + 5, GetColor(255, 230, 120), 1); }

void UpdateAimedBullet(Shot& s) {
  DrawBullet(s);
  if (game.mission.paused != 0) return;
  // The direction is fixed on the first unpaused frame. The divisor is the distance to the
  // player's point, while dy aims 20 lower. For example, dx=300 and toHead=400 give length 500, so
  // value1=12 and value2=420×20/500=16.
  if (s.started == 0) {
    s.started = 1;
    const double dx = player.x - ScreenX(s.x);
    const double dy = player.y + 20 - ScreenY(s.y);
    const double toHead = player.y - ScreenY(s.y);
    const double length = std::sqrt(dx * dx + toHead * toHead);
    // A bullet fired from the player's own position has no direction to the player: it
    // keeps the shooter's facing.
    if (length < 1.0) {
      s.value1 = s.facing == 0 ? 20 : -20;
      s.value2 = 0;
    } else {
      s.value1 = static_cast<int32_t>(dx * 20.0 / length);
      s.value2 = static_cast<int32_t>(dy * 20.0 / length);
    }
  }
  ++s.frames;
  s.x += s.value1;
  s.y += s.value2;
  // Ends outside −60..859 × −60..659 on screen.
  if (OffScreen(s, -60, 859, -60, 659)) {
    s.active = 0;
    return;
  }
  // A barrier is checked first, then solids, then the player; the damage comes from speedX.
  if (MeetsBarrier(s)) {
    s.active = 0;
    return;
  }
  const int hit = SolidObjectAt(s.x, s.x + 5, s.y, s.y + 5);
  if (hit >= 0) {
    StopOnSolid(s, hit);
    return;
  }
  if (HitsPlayer(s)) {
    s.active = 0;
    DamagePlayer(s.speedX, act::kFlinch);
  }
}

void UpdateStraightBullet(Shot& s) {
  DrawBullet(s);
  if (game.mission.paused != 0) return;
  if (s.frames == 0 && s.kind == shot_kind::kRifleBullet) SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
  ++s.frames;
  // The turret bullet ignores its speeds and always moves 15 per frame.
  if (s.kind == shot_kind::kEnemyBullet) {
    MoveAlongFacing(s, 15, 0);
  } else {
    MoveAlongFacing(s, s.speedX, s.speedY);
  }
  if (OffScreen(s, -60, 859, -60, 659)) {
    s.active = 0;
    return;
  }
  const int hit = SolidObjectAt(s.x, s.x + 5, s.y, s.y + 5);
  if (hit >= 0) {
    MapObject& o = pools.mapObjects[hit];
    // The rifle bullet breaks fragile blocks.
    if (s.kind == shot_kind::kRifleBullet && o.kind == tile::kFragileBlock) {
      BreakObject(o, 2);
      PlaySoundEffect(kSoundClash);
      s.active = 0;
      return;
    }
    // The turret's shot breaks nothing.
    if (s.kind == shot_kind::kEnemyBullet) {
      PlaySoundEffect(kSoundClash);
      s.active = 0;
      return;
    }
    StopOnSolid(s, hit);
    return;
  }
  if (HitsPlayer(s)) {
    s.active = 0;
    if (s.kind == shot_kind::kEnemyBullet) {
      DamagePlayer(15, act::kFlinch);
      SpawnEffect(effect_kind::kFlash, s.facing, s.x, s.y, 0, 0);
    } else {
      DamagePlayer(20, act::kFlinch);
    }
  }
}

// Turns 10° per frame across four 90° cells and lasts at most 1500 frames.
void UpdateSpinner(Shot& s) {
  DrawRectGraph(ScreenX(s.x) - 20, ScreenY(s.y) - 20, 40 * ((s.rotation / 90) % 4), 0, 40, 40, Graph(kGraphFire), 1, 0);
  if (game.mission.paused != 0) return;
  ++s.frames;
  s.rotation = static_cast<uint16_t>((s.rotation + 10) % 360);
  MoveAlongFacing(s, s.speedX, s.speedY);
  if (s.frames >= 1500 || OffScreen(s, -60, 859, -60, 659)) {
    s.active = 0;
    return;
  }
  if (HitsPlayer(s)) {
    s.active = 0;
    DamagePlayer(20, act::kFlinch);
  }
}

// ---- Discharges of the tubes ----

void UpdateDischarge(Shot& s) {
  // The tube passes its kind.
  const EnemyKindRow* tube = FindEnemyKind(static_cast<int>(s.speedX));
  // An unknown kind, or a tube discharging down, draws the spark mirrored and the column below.
  const bool up = tube != nullptr && tube->routine == EnemyRoutine::kDischargeTube && !tube->dischargesDown;
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  const int frame = (s.frames / 12) % 4;
  // The tube spawns its discharge at the top-left corner of its own cell.
  int left = x, right = x + 40, top = y, bottom = y + 40;
  // The spark hurts in a 40×40 box. The column is 40×120, from y−90 when up or y+10 when down; for
  // example, y=200 going up gives top 110 and bottom 230.
  if (s.kind == shot_kind::kDischargeSpark) {
    DrawRectGraph(x, y, 40 * frame, 216, 40, 40, Graph(kGraphDischarge), 1, up ? 0 : 1);
  } else {
    top = up ? y - 90 : y + 10;
    bottom = top + 120;
    DrawRectGraph(x, top, 160 + 40 * frame, 216, 40, 120, Graph(kGraphDischarge), 1, 0);
  }
  if (game.mission.paused != 0) return;
  ++s.frames;
  // The lifetime comes from speedY, or 60 when that is not positive; the animation frame changes
  // every 12 frames.
  const int life = s.speedY > 0 ? s.speedY : 60;
  if (s.frames >= life) {
    s.active = 0;
    return;
  }
  const Player& p = player;
  // The invulnerable frames after a hit keep one discharge from draining the player.
  if (p.action >= act::kDoorExit || p.action == act::kKnockedBack || p.invulnTimer != 0) return;
  // Knock-back with 20 damage.
  if (Overlaps(left, right, top, bottom, p.x - 20, p.x + 20, p.y - 20, p.y + 40)) {
    DamagePlayer(20, act::kKnockedBack);
    PlaySoundEffect(kSoundElectric);
  }
}

// ---- Noise, notes, smoke, sleep marks ----

int CurrentIdleBehaviour(const Enemy& e) {
  // Any other mode gives −1, which never matches a behaviour.
  if (e.mode == 0) return e.initialBehaviour;
  if (e.mode == 1) return e.normalBehaviour;
  return -1;
}

// The radius (speedX) is drawn only with goggles. All the work happens on the first frame, and the
// shot ends on the second.
void UpdateNoise(Shot& s) {
  if (player.selectedGadget == gadget::kGoggles) DrawCircle(ScreenX(s.x), ScreenY(s.y), s.speedX, GetColor(255, 0, 0), 0);
  if (game.mission.paused != 0) return;
  if (s.frames == 0) {
    constexpr int kMusicBehaviour = 6;
    // 64-bit squares avoid overflow. For example, radius 100 gives a reach of 130, and an enemy
    // 120 across and 50 down is 16900 = 130², so it turns.
    const int64_t reach = static_cast<int64_t>(s.speedX) + 30;
    for (Enemy& e : enemies) {
      if (!IsInfantry(e.kind) || e.life == kNoLife || e.state != 1) continue;
      const int64_t dx = e.x - s.x, dy = e.y - s.y;
      if (dx * dx + dy * dy > reach * reach) continue;
      if (CurrentIdleBehaviour(e) == kMusicBehaviour) continue;
      // Facing 0 is toward +x, so the enemy turns toward the noise.
      e.pendingFacing = s.x > e.x ? 0 : 1;
      e.pendingTurnTimer = 0;
    }
  }
  if (++s.frames >= 2) s.active = 0;
}

void UpdateNote(Shot& s) {
  // Each note gets a random tint on its first unpaused frame and starts its sway at 90°.
  if (s.frames == 0 && game.mission.paused == 0) {
    s.rotation = 90;
    s.counter1 = static_cast<uint16_t>(50 + GetRandom(200));
    s.counter2 = static_cast<uint16_t>(50 + GetRandom(200));
    s.subCounter = static_cast<uint16_t>(50 + GetRandom(200));
  }
  SetDrawBright(s.counter1, s.counter2, s.subCounter);
  SetDrawBlendMode(kBlendAdd, s.alpha);
  for (int i = 0; i < 2; ++i) DrawRectGraph(ScreenX(s.x), ScreenY(s.y), 20 * s.speedX, 864, 20, 20, Graph(kGraphNotes), 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  SetDrawBright(255, 255, 255);
  if (game.mission.paused != 0) return;
  ++s.frames;
  s.rotation = static_cast<uint16_t>((s.rotation + 10) % 360);
  // Sways by sin(rotation)×speedY while rising 1 px and fading 3 per frame; speedX picks the
  // note's column.
  s.x += static_cast<int32_t>(std::sin(s.rotation * kPi / 180.0f) * static_cast<float>(s.speedY));
  s.y -= 1;
  s.alpha -= 3;
  if (s.alpha < 10) s.active = 0;
}

void UpdateSmoke(Shot& s) {
  SetDrawBlendMode(kBlendAdd, s.alpha);
  DrawRectGraph(ScreenX(s.x), ScreenY(s.y), 32 * s.speedX, 884, 32, 32, Graph(kGraphNotes), 1, s.facing == 1 ? 1 : 0);
  SetDrawBlendMode(kBlendNone, 0);
  if (game.mission.paused != 0) return;
  ++s.frames;
  if (s.frames % 2 == 0) {
    // Cells above 1 drift sideways, the others rise, 1 px every other frame; it fades 5 per frame.
    if (s.speedX > 1) {
      s.x += s.facing == 0 ? 1 : -1;
    } else {
      s.y -= 1;
    }
  }
  s.alpha -= 5;
  if (s.alpha < 10) s.active = 0;
}

void UpdateSleepMark(Shot& s) {
  SetDrawBlendMode(kBlendAdd, s.alpha);
  DrawFormatString(ScreenX(s.x), ScreenY(s.y), GetColor(255, 255, 255), "Zz..");
  SetDrawBlendMode(kBlendNone, 0);
  if (game.mission.paused != 0) return;
  ++s.frames;
  // Rises 1 px every 2 frames and fades 3 per frame until under 5.
  if (s.frames % 2 == 0) s.y -= 1;
  s.alpha -= 3;
  if (s.alpha < 5) s.active = 0;
}

// ---- Explosion, gas cloud and labels ----

void UpdateExplosion(Shot& s) {
  // frames/2, capped at 14, picks one of 15 cells in two rows of 8.
  const int frame = s.frames / 2 < 15 ? s.frames / 2 : 14;
  const int sx = 64 * (frame % 8), sy = frame < 8 ? 0 : 63;
  SetDrawBlendMode(kBlendAdd, 255);
  DrawRectGraph(ScreenX(s.x) - 32, ScreenY(s.y) - 32, sx, sy, 64, 63, Graph(graph_slot::kExplosion), 1, 0);
  for (int i = 0; i < 3; ++i) {
    // Three copies jittered by random offsets, stored in counter2 and rotation on each unpaused
    // frame.
    DrawRectGraph(ScreenX(s.x) - 32 + s.counter2 % 41 - 20 + i * 7 % 20, ScreenY(s.y) - 32 + (s.rotation + i * 13) % 41 - 20, sx, sy,
                  64, 63, Graph(graph_slot::kExplosion), 1, 0);
  }
  SetDrawBlendMode(kBlendNone, 0);
  if (game.mission.paused != 0) return;
  s.counter2 = static_cast<uint16_t>(GetRandom(40));
  s.rotation = static_cast<uint16_t>(GetRandom(40));
  // On the first frame every breakable object within ±40 breaks with its kind's debris.
  if (s.frames == 0) {
    for (int i = 0; i < game.mission.mapObjectCount; ++i) {
      MapObject& o = pools.mapObjects[i];
      if (o.kind != tile::kFragileBlock && o.kind != tile::kToughBlock && o.kind != tile::kGlass && o.kind != tile::kBurnableBlock) continue;
      if (!ObjectHit(o, s.x - 40, s.x + 40, s.y - 40, s.y + 40)) continue;
      BreakObject(o, o.kind == tile::kFragileBlock ? 2 : o.kind == tile::kToughBlock ? 3 : o.kind == tile::kGlass ? 4 : 5);
    }
  }
  ++s.frames;
  const Player& p = player;
  const int x = ScreenX(s.x), y = ScreenY(s.y);
  // counter1 makes the 35 damage land only once per explosion; the explosion lasts 30 frames.
  if (s.counter1 == 0 && PlayerTouchable() && Overlaps(x - 40, x + 40, y - 40, y + 40, p.x - 20, p.x + 20, p.y - 20, p.y + 40)) {
    s.counter1 = 1;
    DamagePlayer(35, act::kFlinch);
  }
  if (s.frames >= 30) s.active = 0;
}

void UpdateGasCloud(Shot& s) {
  if (game.mission.paused != 0) return;
  // Draws nothing itself; its puffs come on the first frame, and it lasts 200 frames.
  if (s.frames == 0) {
    SpawnEffect(effect_kind::kGasPuff, 0, s.x + 60, s.y + 70, 0, 0);
    for (int i = 0; i < 8; ++i) SpawnEffect(effect_kind::kGasPuff, 0, s.x + 35 + GetRandom(50), s.y + 45 + GetRandom(50), 0, 0);
  }
  if (++s.frames >= 200) s.active = 0;
}

void UpdateLabel(Shot& s) {
  // frames rises by 2 per frame, fading the alpha from 255, so a label rises for about 127 frames.
  SetDrawBlendMode(kBlendAdd, 255 - s.frames);
  if (s.kind == shot_kind::kLabel) {
    DrawRectGraph(ScreenX(s.x), ScreenY(s.y), 0, 330, 87, 30, Graph(graph_slot::kItemSheet), 1, 0);
  } else {
    DrawRectGraph(ScreenX(s.x), ScreenY(s.y), 100, 330, 65, 42, Graph(graph_slot::kItemSheet), 1, 0);
  }
  SetDrawBlendMode(kBlendNone, 0);
  if (game.mission.paused != 0) return;
  s.y -= 1;
  s.frames = static_cast<uint16_t>(s.frames + 2);
  if (s.frames >= 254) s.active = 0;
}

void UpdateShot(Shot& s) {
  switch (s.kind) {
    // Kinds not listed do nothing and stay active.
    case shot_kind::kDart: case shot_kind::kStrongDart: case shot_kind::kMetal: case shot_kind::kPiercing: case shot_kind::kLaser: case shot_kind::kRing: case shot_kind::kBlaze: UpdateRound(s); break;
    case shot_kind::kSpark: case shot_kind::kPlasma: case shot_kind::kPulse: UpdateEnergyRound(s); break;
    case shot_kind::kBarrier: UpdateBarrier(s); break;
    case shot_kind::kGas: UpdateGas(s); break;
    case shot_kind::kWire: UpdateWire(s); break;
    case shot_kind::kCase: case shot_kind::kHeavyCase: UpdateCase(s); break;
    case shot_kind::kAimedBullet: UpdateAimedBullet(s); break;
    case shot_kind::kDischargeSpark: case shot_kind::kDischargeColumn: UpdateDischarge(s); break;
    case shot_kind::kEnemyBullet: case shot_kind::kRifleBullet: UpdateStraightBullet(s); break;
    case shot_kind::kNoise: UpdateNoise(s); break;
    case shot_kind::kNote: UpdateNote(s); break;
    case shot_kind::kSmoke: UpdateSmoke(s); break;
    case shot_kind::kSleepMark: UpdateSleepMark(s); break;
    case shot_kind::kExplosion: UpdateExplosion(s); break;
    case shot_kind::kSpinner: UpdateSpinner(s); break;
    case shot_kind::kGasCloud: UpdateGasCloud(s); break;
    case shot_kind::kLabel: case shot_kind::kLabelLarge: UpdateLabel(s); break;
    default: break;
  }
}

}  // namespace

void ResetShots() {
  for (Shot& s : shots) s = Shot{};
  // Also clears the aim probe.
  aimProbe = AimProbe{};
}

// When every slot is active the shot is not spawned. Speeds are truncated to whole numbers. The
// angle follows the player's aim at spawn time for every kind: half pi while straddling, negated
// when facing is 1.
void SpawnShot(int kind, int x, int y, int facing, float speedX, float speedY, uint8_t owner) {
  for (Shot& s : shots) {
    if (s.active != 0) continue;
    s = Shot{};
    s.kind = kind;
    s.x = s.startX = x;
    s.y = s.startY = y;
    s.active = 1;
    s.facing = facing;
    s.alpha = 255;
    s.speedX = static_cast<int32_t>(speedX);
    s.speedY = static_cast<int32_t>(speedY);
    s.owner = owner;
    if (player.straddling != 0) {
      s.angle = kHalfPi;
    } else {
      const double a = player.aimAngle * kPi / 180.0f;
      s.angle = player.facing == 1 ? -a : a;
    }
    return;
  }
}

void RemoveShotsOfKind(int kind) {
  for (Shot& s : shots) {
    if (s.active != 0 && s.kind == kind) s.active = 0;
  }
}

void UpdateShots() {
  // A shot spawned into a later slot during this loop is updated in the same frame; one in an
  // earlier slot waits until the next frame.
  for (Shot& s : shots) {
    if (s.active != 0) UpdateShot(s);
  }
}

int TryAutoRevive() {
  Player& p = player;
  // Revives only at zero life with the ration selected and at least one in stock, to 50 life.
  if (p.life > 0 || p.selectedGadget != gadget::kRation) return 0;
  const int16_t stock = static_cast<int16_t>(p.gadgets[gadget::kRation]);
  if (stock < 1) return 0;
  p.life = 50;
  --p.gadgets[gadget::kRation];
  PlaySoundEffect(kSoundRation);
  return 1;
}

void DamagePlayer(int damage, int newAction) {
  Player& p = player;
  // Hard difficulty scales by 1.3 and truncates, so 20 becomes 26.
  if (game.shell.difficulty == difficulty::kHard) damage = static_cast<int>(damage * 1.3);
  p.actionTimer = 0;
  p.fireCounter = 0;
  p.life -= damage;
  // Every hit resets the timers, releases any hold, and ends the wire along with its shots.
  p.LetGo();
  p.wirePhase = 0;
  RemoveShotsOfKind(shot_kind::kWire);
  if (game.shell.gameMode == kModeVr) ++game.mission.vrHitsTaken;
  // A non-knock-back hit starts invulnerability in the new action, or sends the player down at
  // zero life.
  if (newAction != act::kKnockedBack) {
    PlaySoundEffect(kSoundHurt);
    if (p.life > 0 || TryAutoRevive() != 0) {
      p.invulnTimer = 1;
      p.action = newAction;
    } else {
      p.life = 0;
      p.action = act::kDown;
    }
    p.actionTimer = 0;
    return;
  }
  // Knock-back happens even at zero life; AdvanceTimedMoves decides after 50 frames whether the
  // player goes down.
  if (p.life > 0 || TryAutoRevive() != 0) {
    p.invulnTimer = 1;
  } else {
    p.life = 0;
  }
  p.action = act::kKnockedBack;
}
