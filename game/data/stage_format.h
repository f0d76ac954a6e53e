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
// The doors 1..9, each leading where the stage's door pairs say.
constexpr int kFirstDoor = 1, kLastDoor = 9;
constexpr bool IsDoor(int code) { return code >= kFirstDoor && code <= kLastDoor; }
constexpr int kMonitor = 10;
constexpr int kTerminal = 11;
constexpr int kSpareFirst = 12, kSpareLast = 13;  // codes with no object of their own
constexpr int kBoxlessSolid = 14;                 // solid, with no box to meet
// Triggers the player walks into: the stage's first and second talk, its first and second
// story scene, and the scripted event.
constexpr int kTalkTriggerFirst = 15, kTalkTriggerSecond = 16;
constexpr int kSceneTriggerFirst = 17, kSceneTriggerSecond = 18;
constexpr int kScriptedTrigger = 19;
constexpr int kTarget = 20;
// Spikes hurting above, below, to the right and to the left of their cell, in that order.
constexpr int kSpikesFirst = 21, kSpikesLast = 24;
// The blocks by size: 40 x 40, 40 x 20 floors, 80 x 40, 120 x 40, 40 x 80, 40 x 120,
// 80 x 80, 80 x 40 drawn a cell higher.
constexpr int kBlock = 25, kBlockLast = 29;
constexpr int kThinFloorFirst = 30, kThinFloorLast = 34;
constexpr int kWideBlockFirst = 35, kWideBlockLast = 37;
constexpr int kLongBlockFirst = 38, kLongBlockLast = 40;
constexpr int kBlinkingBlock = 38;  // a long block with a blinking lamp
constexpr int kTallBlockFirst = 41, kTallBlockLast = 43;
constexpr int kTallerBlockFirst = 44, kTallerBlockLast = 46;
constexpr int kBigBlockFirst = 47, kBigBlockLast = 55;
constexpr int kRaisedBlockFirst = 56, kRaisedBlockLast = 57;
constexpr int kKeyShutter = 58;         // opens for the mission's key item
constexpr int kReturningCrumble = 59;   // gives way under the player and comes back
constexpr int kCrumble = 60;            // gives way under the player for good
constexpr int kPitfallFirst = 61, kPitfallLast = 62;
constexpr int kHidingPlace = 64;
constexpr int kLadder = 65;
// Shutters each opened by a piece of the collection: piece i opens kCollectionShutterFirst + i.
constexpr int kCollectionShutterFirst = 66, kCollectionShutterLast = 74;
constexpr bool IsShutter(int code) {
  return code == kKeyShutter || (code >= kCollectionShutterFirst && code <= kCollectionShutterLast);
}
constexpr int kConveyorRight = 75, kConveyorLeft = 76;
constexpr int kElectricFloor = 77;  // shocks the player who walks over it
constexpr int kWideBlockPlain = 78;
// Blocks that vanish and come back, on a short, middle and long period.
constexpr int kVanishingFirst = 79, kVanishingLast = 81;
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
constexpr int kSingleRounds = 154;  // one round of the last weapon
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
// Scenery drawn from the stage's decoration sheets.
constexpr int kSceneryFirst = 100, kSceneryLast = 120;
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
  using namespace tile;
  auto in = [kind](int a, int b) { return kind >= a && kind <= b; };
  if (in(kFirstDoor, kTerminal) || in(kSpareFirst, kSpareLast) || in(kTalkTriggerFirst, kScriptedTrigger) ||
      in(kStoryObjectFirst, kStoryObjectLast)) {
    return {0, 0, 0, 0, false};
  }
  if (kind == kBoxlessSolid) return {0, 0, 0, 0, true};
  if (kind == kTarget) return {5, 5, 35, 65, false};
  if (in(kSpikesFirst, kBlockLast) || kind == kReturningCrumble || kind == kCrumble || kind == kElectricFloor ||
      in(kVanishingFirst, kVanishingLast) || kind == kFragileBlock || kind == kNoisyFloor || kind == kBurnableBlock) {
    return {0, 0, 40, 40, true};
  }
  if (in(kThinFloorFirst, kThinFloorLast)) return {0, 0, 40, 20, true};
  if (in(kWideBlockFirst, kWideBlockLast) || in(kRaisedBlockFirst, kRaisedBlockLast) || kind == kConveyorRight ||
      kind == kConveyorLeft || kind == kWideBlockPlain) {
    return {0, 0, 80, 40, true};
  }
  if (in(kLongBlockFirst, kLongBlockLast)) return {0, 0, 120, 40, true};
  if (in(kTallBlockFirst, kTallBlockLast) || IsShutter(kind) || kind == kGlass || kind == kToughBlock) {
    return {0, 0, 40, 80, true};
  }
  if (in(kTallerBlockFirst, kTallerBlockLast)) return {0, 0, 40, 120, true};
  if (in(kBigBlockFirst, kBigBlockLast)) return {0, 0, 80, 80, true};
  if (in(kPitfallFirst, kPitfallLast)) return {0, 0, 80, 20, true};
  if (kind == kHidingPlace) return {0, 0, 0, 0, false};
  if (kind == kLadder) return {0, 0, 40, 40, false};
  if (IsJumpPad(kind)) return {0, 0, 80, 40, true};
  if (kind == kPipeFirst) return {30, 20, 40, 25, false};
  if (kind == kPipeFirst + 1) return {0, 20, 40, 25, false};
  if (kind == kPipeLast) return {0, 20, 20, 25, false};
  if (kind == kWaitingGoal || kind == kGoal || in(kSceneryFirst, kSceneryLast) || in(kPickupFirst, kLastMapObject)) {
    return {0, 0, 0, 0, false};
  }
  return {0, 0, 0, 0, true};
}
