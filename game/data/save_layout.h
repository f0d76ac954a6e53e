// The save record: the 512 bytes of a save slot's file, which are also the layout of the
// game's two images of it, the save record and the checkpoint. Stored files rely on every
// place named here. Each range of the record is listed once in kRanges below, in the order of
// its bytes with who writes it, and the compiler checks that no two overlap and none passes
// the end. The event script's "get_item" and "del_item" reach any byte; the bytes the data
// set's scripts give them have rows too, so a field laid over one fails to build. A byte no row
// covers is written by nobody. Multi-byte numbers are big-endian; a fresh record is all zeros.
// The fields the game keeps outside the record move in and out of it block by block in
// user_files.cpp (MoveBlocks), which also names the blocks a save, a load, a cleared stage and
// a restart move.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

constexpr int kSaveRecordBytes = 512;

namespace save_layout {

constexpr int kAreas = 8;
constexpr int kStagesPerArea[kAreas] = {5, 11, 9, 7, 6, 7, 8, 8};
constexpr int kRoomsPerArea[kAreas] = {5, 8, 7, 10, 6, 6, 5, 7};
constexpr int kMaxStagesPerArea = 11;

// Each area's first entry in a table of all stages (rooms), and the total at [kAreas].
constexpr std::array<int, kAreas + 1> RunningSums(const int (&counts)[kAreas]) {
  std::array<int, kAreas + 1> sums{};
  for (int a = 0; a < kAreas; ++a) sums[a + 1] = sums[a] + counts[a];
  return sums;
}
inline constexpr std::array<int, kAreas + 1> kFirstStage = RunningSums(kStagesPerArea);
inline constexpr std::array<int, kAreas + 1> kFirstRoom = RunningSums(kRoomsPerArea);
constexpr int kStageCount = kFirstStage[kAreas];
constexpr int kRoomCount = kFirstRoom[kAreas];

}  // namespace save_layout

// The counts the record keeps of the player's inventory, one byte each.
constexpr int kSavedWeapons = 14;
constexpr int kSavedItems = 7;
constexpr int kSavedGadgets = 13;
// The third character's story: missions 1..kMissionCount, each with its best result.
constexpr int kMissionCount = 24;

// The record's single bytes and the first bytes of its ranges, in byte order.
namespace save_byte {
constexpr int kInUse = 0;
// The in-use byte of a save is 1..kLastInUseValue; 0 is an empty slot.
constexpr uint8_t kLastInUseValue = 3;
constexpr int kStaffRollSeen = 1;  // set when the staff roll starts, before it saves
constexpr int kLife = 3;
// The route node (area, room) the player left the last stage by.
constexpr int kNextArea = 6;
constexpr int kNextSubStage = 7;
constexpr int kArea = 8;
constexpr int kSubStage = 9;
constexpr int kCharacter = 10;
constexpr int kCostume = 11;
constexpr int kDifficulty = 12;
constexpr int kWeapons = 13;  // weapons 0..13
constexpr int kItems = 27;    // items 0..6
constexpr int kGadgets = 34;  // gadgets 0..12
// Raised by the third character's tenth mission call, which sends supplies into the dark
// duct ("get_item"); nothing in the game reads it.
constexpr int kDuctSupplies = 60;
// The collection: piece i counts the pickups of map object 181 + i and opens the shutters
// 66 + i. A mission starts with its first kMissionPieces cleared; the briefing shows the
// first eight.
constexpr int kCollection = 61;
constexpr int kCollectionPieces = 9;
constexpr int kMissionPieces = 6;
// Piece 3 also lets event kEventGatedScript go by unplayed.
constexpr int kEventGate = kCollection + 3;
// Piece 6, the story pickup (object 187): held once picked up; the second character starts
// with it.
constexpr int kStoryPickupHeld = kCollection + 6;
// Piece 7 counts the objects 188 picked up or, in the second character's scene, opened.
constexpr int kStoryPickupAltCount = kCollection + 7;
// A byte per stage: opened, visited, cleared (kStageCleared).
constexpr int kStageStates = 71;
// Byte kEventsSeen + e is set once event script e has been started by its trigger.
constexpr int kEventsSeen = 140;
constexpr int kEventsSeenCount = 90;
// A byte per room of the ship map: its door found.
constexpr int kRoomsFound = 230;
// A byte per stage: the most targets destroyed there.
constexpr int kBestTargets = 300;
// Byte kScenesSeen + s is set once story scene s has been started by its trigger; of the
// scenes past kScenesSeenCount, only kLateSceneSeen's has a place.
constexpr int kScenesSeen = 370;
constexpr int kScenesSeenCount = 30;
// The best result of each mission of the third character's story (MissionResult).
constexpr int kMissionResults = 400;
// The seen flag of scene 110, the cargo room's talk.
constexpr int kLateSceneSeen = kScenesSeen + 110;
constexpr int kDetections = 490;
constexpr int kIncapacitations = 492;
constexpr int kSelectedWeapon = 496;
constexpr int kSelectedGadget = 497;
// The briefing map's marker, set by the event scripts: the area and the stage in it.
constexpr int kBriefingTargetArea = 498;
constexpr int kBriefingTargetStage = 499;
constexpr int kYear = 500;
constexpr int kMonth = 502;  // then day, hour, minute, second
}  // namespace save_byte

namespace save_layout {

constexpr uint8_t kStageCleared = 3;
// The event the collection's piece 3 lets go by (save_byte::kEventGate).
constexpr int kEventGatedScript = 54;

constexpr int StageState(int area, int stage) { return save_byte::kStageStates + kFirstStage[area] + stage; }
constexpr int RoomFound(int area, int room) { return save_byte::kRoomsFound + kFirstRoom[area] + room; }
constexpr int BestTargets(int area, int stage) { return save_byte::kBestTargets + kFirstStage[area] + stage; }
// The byte of mission m's result, m from 1.
constexpr int MissionResult(int mission) { return save_byte::kMissionResults + mission - 1; }

// Who writes a range.
enum class Writer {
  kSaveAndLoad,  // the shell's fields: MoveBlocks moves them into a save and back at a load
  kSave,         // every save writes it; a load takes nothing from it
  kPlay,         // mission play, the story and the screens, in the checkpoint; the saves carry it
  kScript,       // the event scripts' commands ("get_item", "set_target_st", ...), among others
};

// A range of the record: its first byte, its length and who writes it.
struct Range {
  int first;
  int bytes;
  Writer writer;
  const char* what;
};

// Every range of the record, in byte order.
inline constexpr Range kRanges[] = {
    {save_byte::kInUse, 1, Writer::kSave, "in use"},
    {save_byte::kStaffRollSeen, 1, Writer::kPlay, "staff roll seen"},
    {save_byte::kLife, 1, Writer::kSaveAndLoad, "life"},
    {save_byte::kNextArea, 1, Writer::kSaveAndLoad, "next area"},
    {save_byte::kNextSubStage, 1, Writer::kSaveAndLoad, "next sub-stage"},
    {save_byte::kArea, 1, Writer::kSaveAndLoad, "area"},
    {save_byte::kSubStage, 1, Writer::kSaveAndLoad, "sub-stage"},
    {save_byte::kCharacter, 1, Writer::kSaveAndLoad, "character"},
    {save_byte::kCostume, 1, Writer::kSaveAndLoad, "costume"},
    {save_byte::kDifficulty, 1, Writer::kSaveAndLoad, "difficulty"},
    {save_byte::kWeapons, kSavedWeapons, Writer::kSaveAndLoad, "weapon counts"},
    {save_byte::kItems, kSavedItems, Writer::kSaveAndLoad, "item counts"},
    {save_byte::kGadgets, kSavedGadgets, Writer::kSaveAndLoad, "gadget states"},
    {save_byte::kDuctSupplies, 1, Writer::kScript, "duct supplies"},
    {save_byte::kCollection, save_byte::kCollectionPieces, Writer::kPlay, "collection"},
    {save_byte::kStageStates, kStageCount, Writer::kPlay, "stage states"},
    {save_byte::kEventsSeen, save_byte::kEventsSeenCount, Writer::kPlay, "events seen"},
    {save_byte::kRoomsFound, kRoomCount, Writer::kPlay, "rooms found"},
    {save_byte::kBestTargets, kStageCount, Writer::kPlay, "best targets"},
    {save_byte::kScenesSeen, save_byte::kScenesSeenCount, Writer::kPlay, "scenes seen"},
    {save_byte::kMissionResults, kMissionCount, Writer::kPlay, "mission results"},
    {save_byte::kLateSceneSeen, 1, Writer::kPlay, "scene 110 seen"},
    {save_byte::kDetections, 2, Writer::kSaveAndLoad, "detections"},
    {save_byte::kIncapacitations, 2, Writer::kSaveAndLoad, "incapacitations"},
    {save_byte::kSelectedWeapon, 1, Writer::kSaveAndLoad, "selected weapon"},
    {save_byte::kSelectedGadget, 1, Writer::kSaveAndLoad, "selected gadget"},
    {save_byte::kBriefingTargetArea, 1, Writer::kScript, "briefing target area"},
    {save_byte::kBriefingTargetStage, 1, Writer::kScript, "briefing target stage"},
    {save_byte::kYear, 2, Writer::kSave, "year"},
    {save_byte::kMonth, 5, Writer::kSave, "month, day, hour, minute, second"},
};

// The index of the first range that is empty, starts before the end of the one listed
// before it or passes the record's end; -1 when there is none.
constexpr int FirstMisplacedRange() {
  int end = 0;
  for (int i = 0; i < static_cast<int>(std::size(kRanges)); ++i) {
    const Range& r = kRanges[i];
    if (r.bytes < 1 || r.first < end || r.first + r.bytes > kSaveRecordBytes) return i;
    end = r.first + r.bytes;
  }
  return -1;
}
static_assert(FirstMisplacedRange() == -1, "a range of the save record overlaps the one before it or passes the end");

constexpr bool Inside(int byte, int first, int bytes) { return byte >= first && byte < first + bytes; }

// The range a byte lies in, or nullptr when no row covers it.
constexpr const Range* RangeOf(int byte) {
  for (const Range& r : kRanges) {
    if (Inside(byte, r.first, r.bytes)) return &r;
  }
  return nullptr;
}

static_assert(Inside(save_byte::kEventGate, save_byte::kCollection, save_byte::kMissionPieces) &&
                  Inside(save_byte::kStoryPickupAltCount, save_byte::kCollection, save_byte::kCollectionPieces),
              "a piece of the collection lies outside it");
static_assert(save_byte::kMissionPieces <= save_byte::kCollectionPieces,
              "the mission's pieces lie outside the collection");
static_assert(Inside(save_byte::kEventsSeen + kEventGatedScript, save_byte::kEventsSeen, save_byte::kEventsSeenCount),
              "the gated event's flag lies outside the events seen");
static_assert(StageState(7, 0) == 124 && RoomFound(7, 0) == 277, "the record's layout moved");

// The targets destroyed over the whole story: the sum of the best-targets bytes.
inline int BestTargetsSum(const uint8_t* record) {
  int sum = 0;
  for (int i = 0; i < kStageCount; ++i) sum += record[save_byte::kBestTargets + i];
  return sum;
}

// A new mission starts with its pieces of the collection cleared.
inline void ClearMissionPieces(uint8_t* record) {
  std::memset(record + save_byte::kCollection, 0, save_byte::kMissionPieces);
}

inline uint16_t GetBigEndian16(const uint8_t* record, int at) {
  return static_cast<uint16_t>(record[at] * 256 + record[at + 1]);
}
inline void PutBigEndian16(uint8_t* record, int at, unsigned value) {
  record[at] = static_cast<uint8_t>(value >> 8);
  record[at + 1] = static_cast<uint8_t>(value);
}

}  // namespace save_layout
