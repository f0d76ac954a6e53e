// The map objects of a stage (blocks, doors, traps, triggers, the goal, targets, items) and
// the decor lights, in two fixed pools scanned for the first free slot; their creation by
// the stage loader, their per-frame update and drawing, and item pickup.
#pragma once
#include <cstdint>

#include "game/data/game_data.h"

inline MissionPools& pools = game.mission.pools;

// Empties both pools (and the map-object count); part of the per-stage reset.
void ResetMapObjectPools();

void SpawnMapObject(int kind, int cellX, int cellY, int flag);
void SpawnDecorObject(int kind, int cellX, int cellY, int flag);
void UpdateMapObjects();
void UpdateMapObject(int state, int kind, int x, int y, int slot, int flag);
void UpdateDecorObjects();
void DrawDecorObject(int state, int kind, int x, int y, int slot, int flag);
void DrawItem(int state, int kind, int x, int y, int slot, int flag);
void PickUpItem(int kind, int slot);
void LightProbe(int slot, int radius);

// A solid object the player can stand on and walk into: stand-on flag set and active 1.
inline bool IsSolidActive(const MapObject& o) { return o.solid != 0 && o.active == 1; }

// The object's box on the screen: left, right, top, bottom.
struct ScreenBox {
  int left, right, top, bottom;
};
ScreenBox ObjectScreenBox(const MapObject& o);
// Strict overlap of two left/right/top/bottom rectangles.
inline bool Overlaps(int l1, int r1, int t1, int b1, int l2, int r2, int t2, int b2) {
  return l1 < r2 && r1 > l2 && t1 < b2 && b1 > t2;
}
inline bool Overlaps(const ScreenBox& b, int l, int r, int t, int bo) {
  return Overlaps(b.left, b.right, b.top, b.bottom, l, r, t, bo);
}
