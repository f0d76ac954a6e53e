// The rounds a mission hands out at its start and the rounds a pickup adds, and which rounds
// break a target: the game's loadouts, pickups and shots read them, and so does the data-set
// builder, which lays the ammunition a stage's targets need where its player finds it.
#pragma once

namespace loadout {

constexpr int kWeapons = 13;

// The weapons the rules treat apart (indices of the player's weapon counts).
constexpr int kBarrierWeapon = 7;
constexpr int kWireWeapon = 11;

// The rounds a pickup of weapon w's ammunition (tile::kRoundsFirst + w) adds.
constexpr int kPickupRounds[kWeapons] = {3, 2, 3, 2, 3, 2, 2, 2, 3, 2, 2, 1, 2};

// The rounds that break a target (the laser's passes on through it); darts clash on it.
constexpr bool BreaksTargets(int weapon) {
  return weapon == 2 || weapon == 3 || weapon == 8 || weapon == 10 || weapon == 12;
}

// The third story's missions: (weapon, rounds) pairs (-1 none) and the radar, by mission number;
// a mission not listed starts with the darts' slot empty.
struct MissionLoadout {
  int mission;
  int weapons[3][2];
  int radar;
};
inline constexpr MissionLoadout kMissionLoadouts[] = {
    {1, {{2, 1}, {12, 1}, {-1, 0}}, 0},  {2, {{0, 1}, {-1, 0}, {-1, 0}}, 0},  {7, {{0, 1}, {-1, 0}, {-1, 0}}, 0},
    {3, {{12, 1}, {-1, 0}, {-1, 0}}, 0}, {5, {{12, 1}, {-1, 0}, {-1, 0}}, 0}, {20, {{12, 1}, {-1, 0}, {-1, 0}}, 0},
    {4, {{0, 2}, {-1, 0}, {-1, 0}}, 0},  {10, {{0, 1}, {-1, 0}, {-1, 0}}, 1}, {11, {{-1, 0}, {-1, 0}, {-1, 0}}, 1},
    {19, {{12, 2}, {-1, 0}, {-1, 0}}, 0}, {21, {{2, 1}, {-1, 0}, {-1, 0}}, 1},
    {24, {{3, 1}, {9, 1}, {12, 1}}, 0},
};

// The VR missions: up to two (weapon, rounds) pairs (-1 ends the list) and the weapon selected.
struct VrLoadout {
  int weapons[2][2];
  int selected;
};
inline constexpr VrLoadout kVrNoWeapons{{{-1, 0}, {-1, 0}}, -1};
inline constexpr VrLoadout kVrWeaponLoadouts[10] = {
    {{{0, 0}, {-1, 0}}, 0}, {{{1, 4}, {-1, 0}}, 1}, {{{2, 6}, {-1, 0}}, 2}, {{{3, 1}, {-1, 0}}, 3},
    {{{4, 2}, {-1, 0}}, 4}, {{{5, 0}, {-1, 0}}, 5}, {{{6, 0}, {-1, 0}}, 6}, {{{7, 0}, {-1, 0}}, 7},
    {{{2, 0}, {-1, 0}}, 2}, {{{2, 1}, {-1, 0}}, 2},
};
inline constexpr VrLoadout kVrAdvancedLoadouts[5] = {
    {{{0, 3}, {2, 2}}, 0}, {{{2, 2}, {3, 1}}, 2}, {{{3, 2}, {4, 0}}, 4}, {{{3, 2}, {-1, 0}}, 3}, {{{2, 0}, {-1, 0}}, 2},
};
inline constexpr VrLoadout kVrBombLoadouts[5] = {
    {{{2, 1}, {-1, 0}}, 2}, {{{2, 1}, {-1, 0}}, 2}, {{{2, 3}, {4, 3}}, 4}, {{{2, 1}, {-1, 0}}, 2}, {{{2, 1}, {4, 2}}, 4},
};

// Category 1..4 (sneaking, weapons, advanced, bombs) and mission from 0.
constexpr VrLoadout VrLoadoutOf(int category, int mission) {
  if (mission < 0) return kVrNoWeapons;
  switch (category) {
    case 1: return {{{0, 0}, {-1, 0}}, 0};
    case 2: return mission < 10 ? kVrWeaponLoadouts[mission] : kVrNoWeapons;
    case 3: return mission < 5 ? kVrAdvancedLoadouts[mission] : kVrNoWeapons;
    case 4: return mission < 5 ? kVrBombLoadouts[mission] : kVrNoWeapons;
    default: return kVrNoWeapons;
  }
}

}  // namespace loadout
