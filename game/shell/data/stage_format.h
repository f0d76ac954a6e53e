// The stage record's bytes, the tile codes of its grid and the boxes of the map objects the
// tiles become: read by the stage loader and the map objects, written by the data-set
// builder and checked by its route finder, all from here.
#pragma once

namespace stage_record {
constexpr int kBytes = 3000;
constexpr int kColumns = 60;
constexpr int kRows = 45;
// The side of a grid cell in pixels.
constexpr int kCellSize = 40;
// The grid: one tile code a cell, row by row.
constexpr int kGrid = 0;
// Per door code 1..9: the map node (area + 1, node + 1) the door leads to.
constexpr int kDoorPairs = 2700;
// Twenty enemy records of ten bytes, record i for tile code 201 + i.
constexpr int kEnemyRecords = 2720;
constexpr int kEnemyRecordCount = 20;
constexpr int kEnemyRecordBytes = 10;
constexpr int kScreensX = 2920;
constexpr int kScreensY = 2921;
constexpr int kAtmosphere = 2922;
constexpr int kStealth = 2924;
constexpr int kLightsOn = 2925;
constexpr int kReinforcement = 2926;
constexpr int kRule0 = 2927;
constexpr int kRules2To6 = 2928;
constexpr int kName = 2929;
constexpr int kNameBytes = 50;
constexpr int kEquipment = 2980;
}  // namespace stage_record

// The bytes of an enemy record.
namespace enemy_record {
constexpr int kKind = 0;
constexpr int kByte1 = 1;
constexpr int kEquipment = 2;
constexpr int kFacing = 3;  // 0 right, 1 left
constexpr int kParam1 = 4;  // a machine's angle in degrees
constexpr int kParam2 = 5;  // a machine's on-off cycle (0: always on)
constexpr int kInitial = 6;  // a soldier's behaviour before an alert (the editor's list)
constexpr int kAsleep = 4;   // that behaviour: asleep at his post
constexpr int kNormal = 7;
constexpr int kAttack = 8;
constexpr int kAlert = 9;
}  // namespace enemy_record

// Tile codes.
namespace tile {
constexpr int kLastDoor = 9;
constexpr int kMonitor = 10;
constexpr int kTerminal = 11;
constexpr int kTarget = 20;
constexpr int kBlock = 25;
constexpr int kHidingPlace = 64;
constexpr int kLadder = 65;
constexpr int kConveyorRight = 75, kConveyorLeft = 76;
constexpr int kGlass = 82;          // breaks with a noise
constexpr int kJumpPadFirst = 83, kJumpPadLast = 85;  // weakest to strongest
constexpr bool IsJumpPad(int code) { return code >= kJumpPadFirst && code <= kJumpPadLast; }
constexpr int kFragileBlock = 89;  // broken by metal and armour-piercing rounds
constexpr int kToughBlock = 90;    // broken by armour-piercing rounds and the like only
constexpr int kNoisyFloor = 91;    // a running step or a landing on it makes a noise
constexpr int kBurnableBlock = 92;  // the fire spreads to its neighbours
constexpr int kPipeFirst = 86, kPipeLast = 88;  // hung from and crawled along
constexpr bool IsPipe(int code) { return code >= kPipeFirst && code <= kPipeLast; }
constexpr int kStartFirst = 95, kStartLast = 97;
constexpr int kWaitingGoal = 98;  // opens once every target is broken
constexpr int kGoal = 99;
constexpr int kStoryObjectFirst = 130, kStoryObjectLast = 139;
// The things lying about to be picked up: rounds, items, gadgets and the story's objects.
constexpr int kPickupFirst = 141;
constexpr int kDarts = 141;  // the dart rounds lying about
// The rounds of weapon w lying about: code kRoundsFirst + w.
constexpr int kRoundsFirst = 141, kRoundsLast = 153;
// Item i lies about as code kItemsFirst + i, gadget g (1..14) as GadgetPickup(g).
constexpr int kItemsFirst = 155, kItemsLast = 160;
constexpr int kGadgetsFirst = 161, kGadgetsLast = 174;
constexpr int GadgetPickup(int gadget) { return kGadgetsFirst - 1 + gadget; }
constexpr int kSpray = 175;        // heals the player fully
constexpr int kAlertJammer = 176;  // ends a running alert
constexpr int kShutterKey = 177;
constexpr int kOneTimePickupFirst = 181, kOneTimePickupLast = 186;
constexpr int kStoryPickup = 187, kStoryPickupAlt = 188;
constexpr int kLastMapObject = 189;
constexpr int kDecorFirst = 190, kDecorLast = 200;
constexpr int kLamp = 190;
constexpr int kEnemyFirst = 201, kEnemyLast = 220;
}  // namespace tile

// A map object's box relative to its cell's top-left corner, and whether the player stands on
// it and walks into it.
struct ObjectBox {
  int left, top, right, bottom;
  bool solid;
};

constexpr ObjectBox BoxForKind(int kind) {
  auto in = [kind](int a, int b) { return kind >= a && kind <= b; };
  if (in(1, 13) || in(15, 19) || in(130, 139)) return {0, 0, 0, 0, false};
  if (kind == 14) return {0, 0, 0, 0, true};
  if (kind == 20) return {5, 5, 35, 65, false};
  if (in(21, 29) || kind == 59 || kind == 60 || kind == 77 || in(79, 81) || kind == 89 || kind == 91 || kind == 92) {
    return {0, 0, 40, 40, true};
  }
  if (in(30, 34)) return {0, 0, 40, 20, true};
  if (in(35, 37) || kind == 56 || kind == 57 || kind == 75 || kind == 76 || kind == 78) return {0, 0, 80, 40, true};
  if (in(38, 40)) return {0, 0, 120, 40, true};
  if (in(41, 43) || kind == 58 || in(66, 74) || kind == 82 || kind == 90) return {0, 0, 40, 80, true};
  if (in(44, 46)) return {0, 0, 40, 120, true};
  if (in(47, 55)) return {0, 0, 80, 80, true};
  if (kind == 61 || kind == 62) return {0, 0, 80, 20, true};
  if (kind == 64) return {0, 0, 0, 0, false};
  if (kind == 65) return {0, 0, 40, 40, false};
  if (in(83, 85)) return {0, 0, 80, 40, true};
  if (kind == 86) return {30, 20, 40, 25, false};
  if (kind == 87) return {0, 20, 40, 25, false};
  if (kind == 88) return {0, 20, 20, 25, false};
  if (kind == 98 || kind == 99 || in(100, 120) || in(141, 189)) return {0, 0, 0, 0, false};
  return {0, 0, 0, 0, true};
}
