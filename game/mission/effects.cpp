/*
 * Runs two fixed pools of short-lived visuals: effects, each drawn and advanced by a routine
 * chosen by its kind, and debris bursts of five or six fragments. SpawnEffect and SpawnDebris take
 * the first inactive slot and drop the request when none is free. UpdateEffects and UpdateDebris
 * visit every active slot once per frame. Most routines draw first, return before advancing while
 * game.mission.paused is set, and clear active themselves when a counter, frame, alpha or travel
 * runs out. The generic Effect fields (counter, frame, growthX, alpha, extra1 and the rest) take a
 * different meaning in each routine.
 */
#include "game/mission/effects.h"

#include "game/mission/angles.h"
#include "game/mission/mission_view.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "runtime/api.h"

namespace {

constexpr int kSoundJammer = 30, kSoundGlass = 31;
constexpr int kJammedAlert = 2;

// Graph slots of the effect pictures.
constexpr int kGraphFlash = 2, kGraphSpark02 = 6, kGraphLargeExplosion = 11;
constexpr int kGraphShockWave = 21, kGraphGas = 22, kGraphBlazeTrail = 26, kGraphBlazeBlast = 27, kGraphBanners = 77;

// ---- Debris ----

struct Fragment {
  // dy is an extra vertical drawing offset for that fragment.
  int sx, sy, w, h, dy;
};
struct FragmentSet {
  int graph;
  int pieces;
  Fragment cells[6];
};
// Indexed by burst kind; kind 1 has no pieces.
constexpr FragmentSet kFragments[6] = {
    {132, 6, {{93, 0, 19, 25, 0}, {92, 23, 25, 30, 0}, {88, 52, 21, 29, 0}, {61, 0, 17, 28, 0}, {48, 27, 17, 27, 0}, {58, 52, 21, 29, 0}}},
    {0, 0, {}},
    {155, 5, {{40, 40, 40, 40, 0}, {80, 40, 40, 40, 0}, {0, 80, 40, 40, 0}, {40, 80, 40, 40, 0}, {80, 80, 40, 40, 0}}},
    {156, 5, {{40, 0, 40, 40, 0}, {80, 0, 40, 40, 0}, {40, 40, 40, 40, 20}, {80, 40, 40, 40, 20}, {0, 80, 40, 40, 40}}},
    {152, 5, {{0, 80, 40, 80, 0}, {40, 80, 40, 80, 0}, {80, 80, 40, 80, 0}, {120, 80, 40, 80, 0}, {160, 80, 40, 80, 0}}},
    // The fifth fragment of kind 5 is not drawn.
    {163, 5, {{0, 0, 20, 20, 0}, {20, 0, 20, 20, 0}, {0, 20, 20, 20, 0}, {20, 20, 20, 20, 0}, {0, 0, 0, 0, 0}}},
};

// Every kind but 0 gets five pieces, kind 1 included; its pieces move and fade without being
// drawn.
int PieceCount(int kind) { return kind == 0 ? 6 : 5; }

void UpdateBurst(DebrisBurst& b) {
  if (b.soundPlayed == 0) {
    if (b.kind == 4) PlaySoundEffect(kSoundGlass);
    b.soundPlayed = 1;
  }
  // Pieces move only on alternate frames, while their alpha fades on every frame.
  b.stepToggle = b.stepToggle == 0 ? 1 : 0;
  const FragmentSet* set = b.kind >= 0 && b.kind < 6 ? &kFragments[b.kind] : nullptr;
  for (int i = 0; i < PieceCount(b.kind); ++i) {
    DebrisPiece& p = b.pieces[i];
    // A null set (kind outside 0 to 5), an index past the set's piece count or a zero-width
    // fragment draws nothing for that piece.
    if (set != nullptr && set->pieces > i && set->cells[i].w > 0) {
      const Fragment& f = set->cells[i];
      SetDrawBlendMode(kBlendAlpha, p.alpha);
      DrawRectGraph(ScreenX(p.x), ScreenY(p.y) + f.dy, f.sx, f.sy, f.w, f.h, Graph(set->graph), 1, 0);
      SetDrawBlendMode(kBlendNone, 0);
    }
    if (game.mission.paused != 0) continue;
    if (b.stepToggle == 1) {
      ++p.fallSpeed;
      // The rise shrinks as fallSpeed grows. With launchSpeed 5, moves are -4, -3, -2, -1, 0, then
      // +1 and onward.
      p.y = p.y - p.launchSpeed + p.fallSpeed;
      p.x += p.drift;
    }
    p.alpha -= 10;
    // All pieces start at 255 and fade together, so the burst ends on its 25th frame, when the
    // alpha reaches 5.
    if (p.alpha <= 10) b.active = 0;
  }
}

// ---- Effects ----

// Frame field as a toggle that flips every frame; true on the frames where it becomes 1.
bool Toggle(Effect& e) {
  e.frame = e.frame == 0 ? 1 : 0;
  return e.frame == 1;
}

void Flash(Effect& e) {
  SetDrawBlendMode(kBlendAlpha, e.alpha);
  // The flash shows three cells, for counters 0 to 2, 3 to 5 and 6 to 9, and ends after 10 frames.
  const int sx = e.counter < 3 ? 297 : e.counter < 6 ? 347 : 397;
  DrawRectGraph(ScreenX(e.x) - 25, ScreenY(e.y) - 25, sx, 402, 50, 50, Graph(kGraphFlash), 1, 0);
  if (game.mission.paused != 0) return;
  if (++e.counter > 9) e.active = 0;
}

void SparkBurst(Effect& e, int offset, bool everyFrame) {
  const int x = ScreenX(e.x) + offset, y = ScreenY(e.y) + offset;
  // The counter selects one of eight 90-pixel cells in a strip. The quick kind advances every
  // frame; the other advances on alternate frames through Toggle.
  DrawRectGraph(x, y, 90 * e.counter, 0, 90, 90, Graph(kGraphSpark02), 1, 0);
  SetDrawBlendMode(kBlendAdd, 48);
  for (int i = 0; i < 10; ++i) DrawRectGraph(x, y, 90 * e.counter, 0, 90, 90, Graph(kGraphSpark02), 1, 0);
  if (game.mission.paused != 0) return;
  if (everyFrame || Toggle(e)) ++e.counter;
  if (e.counter >= 8) e.active = 0;
}

void Explosion(Effect& e) {
  // The sound plays once, even when the game is paused on the explosion's first frame.
  if (e.counter == 0 && e.growthX == 0) {
    PlaySoundEffect(kSoundExplosion);
    e.growthX = 1;
  }
  // The frame selects one of eight 64-pixel columns over two rows. It advances every second
  // counter and ends at frame 15, so the last cell of the second row is never shown.
  const int sx = 64 * (e.frame % 8), sy = e.frame < 8 ? 0 : 63;
  SetDrawBlendMode(kBlendAdd, 64);
  DrawRectGraph(ScreenX(e.x) - 32, ScreenY(e.y) - 32, sx, sy, 64, 63, Graph(graph_slot::kExplosion), 1, 0);
  SetDrawBlendMode(kBlendAdd, 128);
  DrawRectGraph(ScreenX(e.x) - 32, ScreenY(e.y) - 32, sx, sy, 64, 63, Graph(graph_slot::kExplosion), 1, 0);
  if (game.mission.paused != 0) return;
  if (++e.counter % 2 == 0) ++e.frame;
  if (e.frame >= 15) e.active = 0;
}

void LargeExplosion(Effect& e) {
  // The tint colours the explosion by the kind of shot that caused it, stored in extra1.
  if (e.extra1 == shot_kind::kPulse) SetDrawBright(255, 255, 64);
  if (e.extra1 == shot_kind::kPlasma) SetDrawBright(255, 64, 255);
  // A 4 by 4 grid of 160-pixel cells; the row index is capped at 3.
  const int sx = 160 * (e.frame % 4), sy = 160 * (e.frame / 4 < 3 ? e.frame / 4 : 3);
  SetDrawBlendMode(kBlendAdd, 128);
  for (int i = 0; i < 2; ++i) DrawRectGraph(ScreenX(e.x) - 80, ScreenY(e.y) - 80, sx, sy, 160, 160, Graph(kGraphLargeExplosion), 1, 0);
  SetDrawBright(255, 255, 255);
  if (game.mission.paused != 0) return;
  if (++e.counter % 2 == 0) ++e.frame;
  if (e.frame >= 16) e.active = 0;
}

void JammerMark(Effect& e) {
  // The mark blinks, visible for 5 of every 10 frames, and ends after 101 frames.
  if (e.counter % 10 < 5) {
    const int x = ScreenX(e.x) - 20, y = ScreenY(e.y) - 30;
    DrawRectGraph(x, y, 29, 119, 43, 58, Graph(kGraphFlash), 1, 0);
    SetDrawBlendMode(kBlendAdd, 48);
    for (int i = 0; i < 3; ++i) DrawRectGraph(x, y, 29, 119, 43, 58, Graph(kGraphFlash), 1, 0);
  }
  if (game.mission.paused != 0) return;
  if (++e.counter >= 101) e.active = 0;
}

void FallingSpeck(Effect& e) {
  DrawPixel(ScreenX(e.x), ScreenY(e.y), GetColor(255, 255, 255));
  if (game.mission.paused != 0) return;
  if (Toggle(e)) e.y += 1;
  if (++e.counter > 80) e.active = 0;
}

void Banner(Effect& e) {
  static constexpr int kCells[3][4] = {{4, 8, 240, 52}, {3, 65, 388, 81}, {18, 141, 751, 51}};
  // Each row of kCells gives a source x, y, width and height, chosen by the kind's offset from
  // kBannerShort.
  const int* c = kCells[e.kind - effect_kind::kBannerShort];
  SetDrawBlendMode(kBlendAlpha, e.extra2);
  DrawRectGraph(ScreenX(e.x), ScreenY(e.y), c[0], c[1], c[2], c[3], Graph(kGraphBanners), 1, 0);
  // Banners slide on while the game is paused: they belong to the story scenes.
  e.x -= e.extra1;
  if (e.x < -800) e.active = 0;
}

void ShockWave(Effect& e) {
  // The counter marks the sound as played, so a pause on the first frame does not repeat it.
  if (e.growthX == 0 && e.counter == 0) {
    PlaySoundEffect(kSoundJammer);
    e.counter = 1;
  }
  const int x = ScreenX(e.x), y = ScreenY(e.y);
  // The picture grows by 100 pixels per side each frame. It ends once the growth passes 1000, and
  // then sets the alert countdown to kJammedAlert.
  DrawGraphStretched(x - 115 - e.growthX, y - 115 - e.growthY, x + 115 + e.growthX, y + 115 + e.growthY, Graph(kGraphShockWave), 1);
  if (game.mission.paused != 0) return;
  e.growthX += 100;
  e.growthY += 100;
  if (e.growthX > 1000) {
    e.active = 0;
    game.mission.alertCountdown = kJammedAlert;
  }
}

void GasPuff(Effect& e) {
  if (e.counter == 0) {
    e.frame = GetRandom(360);
    e.alpha = 200 + GetRandom(55);
    e.angle = GetRandom(6) - 3;
    e.counter = 1;
  }
  // No blend mode is set while alpha is 0 or more, so the puff draws opaque. Starting at 200, it
  // stays opaque for 100 frames and then fades until its alpha reaches -253.
  if (e.alpha < 0) SetDrawBlendMode(kBlendAlpha, e.alpha + 255);
  // frame doubles as the rotation angle in degrees, and angle as the spin per frame.
  DrawGraphRotated(ScreenX(e.x) - 64, ScreenY(e.y) - 64, 1.0, e.frame * kPiDouble / 180.0, Graph(kGraphGas), 1, 0);
  if (game.mission.paused != 0) return;
  e.frame += e.angle;
  if (e.frame >= 360) e.frame -= 360;
  if (e.frame < 0) e.frame += 360;
  e.alpha -= 2;
  if (e.alpha + 255 < 3) e.active = 0;
}

void Specks(Effect& e, int fade, bool glowing) {
  SetDrawBlendMode(kBlendAlpha, e.alpha);
  const int x = ScreenX(e.x), y = ScreenY(e.y);
  // extra2 is both the upward speed and the colour choice.
  const int m = e.extra2 % 3;
  const bool odd = e.extra2 % 2 != 0;
  if (!glowing) {
    DrawPixel(x, y, m != 0 ? GetColor(255, 255, 255) : GetColor(255, 255, 0));
  } else if (m != 0) {
    if (odd) DrawCircle(x, y, 1, GetColor(255, 128, 128), 1);
    else DrawPixel(x, y, GetColor(255, 128, 128));
  } else {
    if (odd) DrawCircle(x, y, 1, GetColor(255, 196, 196), 1);
    else DrawPixel(x, y, GetColor(255, 0, 0));
  }
  if (game.mission.paused != 0) return;
  // growthY rises on alternate frames like gravity, so each frame moves the speck by growthY -
  // extra2: it drifts up, then falls.
  if (Toggle(e)) ++e.growthY;
  e.y -= e.extra2;
  e.y += e.growthY;
  e.x += e.extra1;
  e.alpha -= fade;
  // With a fade of 5, a speck lives 51 frames; with 10, it lives 25.
  if (e.alpha < fade) e.active = 0;
}

void BlazeTrail(Effect& e) {
  SetDrawBlendMode(kBlendAdd, e.alpha);
  DrawGraphRotated(ScreenX(e.x), ScreenY(e.y), 1.0, e.angle * kPiDouble / 180.0, Graph(kGraphBlazeTrail), 1, 0);
  if (game.mission.paused != 0) return;
  // The vertical direction is picked once, on the first unpaused frame; param picks the horizontal
  // direction.
  if (e.counter == 0) e.frame = GetRandom(1);
  ++e.counter;
  e.x += e.param != 0 ? 1 : -1;
  e.y += e.frame != 0 ? 1 : -1;
  e.angle = (e.angle + 5) % 360;
  e.alpha -= 20;
  if (e.alpha < 20) e.active = 0;
}

void Fire(Effect& e) {
  // A random cell each frame makes the fire flicker.
  const int cell = GetRandom(3);
  const int x = ScreenX(e.x) - 40, y = ScreenY(e.y) - 40;
  SetDrawBlendMode(kBlendAdd, e.alpha);
  DrawRectGraph(x, y, 80 * cell, 0, 80, 80, Graph(kGraphBlazeBlast), 1, 0);
  DrawRectGraph(x, y, 80 * cell, 0, 80, 80, Graph(kGraphBlazeBlast), 1, 0);
  // The third pass gets stronger as the fire fades: 9 at alpha 255, 54 at alpha 30.
  SetDrawBlendMode(kBlendAdd, 60 - e.alpha / 5);
  DrawRectGraph(x, y, 80 * cell, 0, 80, 80, Graph(kGraphBlazeBlast), 1, 0);
  if (game.mission.paused != 0) return;
  if (Toggle(e)) e.y -= 1;
  e.alpha -= 15;
  if (e.alpha < 15) e.active = 0;
}

void UpdateEffect(Effect& e) {
  namespace ek = effect_kind;
  switch (e.kind) {
    case ek::kFlash: Flash(e); break;
    case ek::kSparkBurst: SparkBurst(e, -45, false); break;
    case ek::kExplosion: Explosion(e); break;
    case ek::kLargeExplosion: LargeExplosion(e); break;
    case ek::kJammerMark: JammerMark(e); break;
    case ek::kQuickSparkBurst: SparkBurst(e, 0, true); break;
    case ek::kFallingSpeck: FallingSpeck(e); break;
    case ek::kBannerShort: case ek::kBannerMiddle: case ek::kBannerLong: Banner(e); break;
    case ek::kShockWave: ShockWave(e); break;
    case ek::kGasPuff: GasPuff(e); break;
    case ek::kSpecks: Specks(e, 5, false); break;
    case ek::kBlazeTrail: BlazeTrail(e); break;
    case ek::kGlowingSpecks: Specks(e, 10, true); break;
    case ek::kFire: Fire(e); break;
    default: return;
  }
  // The blend mode is reset after every known routine, so routines may leave it set. Unknown kinds
  // return before the reset and draw nothing.
  SetDrawBlendMode(kBlendNone, 0);
}

}  // namespace

void ResetEffects() {
  for (Effect& e : effects) e = Effect{};
}

// When every slot is active, the effect is not created.
void SpawnEffect(int kind, int param, int x, int y, int extra1, int extra2) {
  for (Effect& e : effects) {
    if (e.active != 0) continue;
    e = Effect{};
    e.kind = kind;
    e.param = param;
    e.x = x;
    e.y = y;
    e.extra1 = extra1;
    e.extra2 = extra2;
    e.active = 1;
    e.alpha = 255;
    return;
  }
}

void UpdateEffects() {
  for (Effect& e : effects) {
    if (e.active != 0) UpdateEffect(e);
  }
}

void SpawnDebris(int kind, int x, int y, int param, int objectKind) {
  for (DebrisBurst& b : debrisBursts) {
    if (b.active != 0) continue;
    b.kind = kind;
    b.param = param;
    for (int i = 0; i < PieceCount(kind); ++i) {
      DebrisPiece& p = b.pieces[i];
      p.x = x;
      p.y = y;
      p.alpha = 255;
      p.fallSpeed = 0;
      p.launchSpeed = GetRandom(3) + 3;
      p.drift = GetRandom(3);
      // The drift sign is chosen at random, so pieces scatter to either side.
      if (GetRandom(1) == 0) p.drift = -p.drift;
    }
    b.soundPlayed = 0;
    b.active = 1;
    b.sourceKind = objectKind;
    return;
  }
}

void UpdateDebris() {
  for (DebrisBurst& b : debrisBursts) {
    if (b.active != 0) UpdateBurst(b);
  }
}
