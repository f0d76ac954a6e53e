// The save record's per-stage and per-room tables: how many stages (sub-stages) and rooms
// (route nodes, each with its door) each area of the ship has, where each area's entries
// start, and where the tables lie in the record. Mission play writes them at a clear, the
// briefing map and the save list read them, the start-up tables and the data-set builder
// size their per-area records by the same counts.
#pragma once
#include <array>
#include <cstdint>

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

// The tables' places in the record: a byte per stage for its state (opened, visited,
// cleared), a byte per room for its door found, a byte per stage for the most targets
// destroyed there.
constexpr int kStageStates = 71;
constexpr int kRoomsFound = 230;
constexpr int kBestTargets = 300;
constexpr uint8_t kStageCleared = 3;

constexpr int StageState(int area, int stage) { return kStageStates + kFirstStage[area] + stage; }
constexpr int RoomFound(int area, int room) { return kRoomsFound + kFirstRoom[area] + room; }
constexpr int BestTargets(int area, int stage) { return kBestTargets + kFirstStage[area] + stage; }

static_assert(kStageStates + kStageCount <= kRoomsFound, "the stage states run into the rooms");
static_assert(kRoomsFound + kRoomCount <= kBestTargets, "the rooms run into the best targets");
static_assert(StageState(7, 0) == 124 && RoomFound(7, 0) == 277, "the record's layout moved");

}  // namespace save_layout
