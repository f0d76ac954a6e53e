/*
 * Loads and frees the graph and sound handles kept in game.shell's slot arrays, by slot number.
 * Every graph load goes through LoadGraphIntoSlot, which frees what the slot held first.
 * LoadScreenGraphics frees the screen groups and loads the fixed set for the current state;
 * mission play adds the enemy sheets and backdrop layers, and the editor loads every enemy sheet.
 * The player sheets sit in the common group and can be loaded at once, or recorded by
 * LoadCommonGraphicsLeavingPlayerSprites and loaded by the next LoadScreenGraphics through
 * LoadLeftPlayerSprites.
 */
#include "game/data/asset_lists.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game/data/enemy_kinds.h"
#include "game/data/game_data.h"
#include "game/data/upward_calls.h"
#include "runtime/api.h"

// Position i is sound effect i: LoadSoundEffects stores the handle for path i in sounds[i], which
// PlaySoundEffect(i) plays.
const char* const kSoundEffectPaths[40] = {
    "efx/00_gun_01.wav",        "efx/01_foot_01.wav",       "efx/02_foot_02.wav",
    "efx/03_b_clash_01.wav",    "efx/04_gun_02.wav",        "efx/05_gun_03.wav",
    "efx/06_elect_01.mp3",      "efx/07_gun_set_01.wav",    "efx/08_end_bullet_01.wav",
    "efx/09_mato_01.wav",       "efx/10_spark.wav",         "efx/11_reload_01.wav",
    "efx/12_door_01.wav",       "efx/13_look_01.wav",       "efx/14_weapon_change_01.wav",
    "efx/15_damage_01.wav",     "efx/16_item_get_01.wav",   "efx/17_cursor_01.wav",
    "efx/18_cursor_02.wav",     "efx/19_cursor_03.wav",     "efx/20_exp_01.wav",
    "efx/21_item_get_02.wav",   "efx/22_snipe_01.wav",      "efx/23_gun_04.wav",
    "efx/24_tekkou.wav",        "efx/25_gadget_change.wav", "efx/26_laser.wav",
    "efx/27_bomb_exp.wav",      "efx/28_sp12.wav",          "efx/29_module.wav",
    "efx/30_jamar.wav",         "efx/31_glass.wav",         "efx/32_gun_05.wav",
    "efx/33_gun_06.wav",        "patch/34_bullet_make.wav", "patch/35_ration.wav",
    "patch/36_wire.wav",        "patch/37_wire_hit.wav",    "patch/38_vr_comp.ogg",
    "patch/39_start.wav",
};

namespace {

// Each sound effect can sound three times at once.
constexpr int kSoundEffectBuffers = 3;
constexpr int kNoStreamOption = -1;
// Play type that returns at once while the sound plays.
constexpr int kPlayBackground = 1;

struct SlotPath {
  int slot;
  const char* path;
};

// Both ends are inclusive: DeleteRange frees first through last.
struct SlotRange {
  int first, last;
};

// The groups a screen's graph set may use, freed whenever a screen loads its set. The first
// holds the enemy sheets (and the mission's target at its sheet 0): it runs to the last sheet
// a kind row lists, so that a new sheet is freed with the others.
constexpr SlotRange kEnemySheetGroup = {enemy_sheet::Slot(0), enemy_sheet::Slot(LastEnemySheet())};
constexpr SlotRange kScreenGroups[] = {kEnemySheetGroup, {0, 27}, {60, 85}, {180, 189}};
// The player sheet slots 100..102 and 110..112 lie inside this group, so DeleteRange(kCommonGroup)
// frees them too.
constexpr SlotRange kCommonGroup = {100, 129};
// The test counts shared ends: {0, 27} and {27, 30} overlap because both hold slot 27.
constexpr bool Overlap(SlotRange a, SlotRange b) { return a.first <= b.last && b.first <= a.last; }
// Evaluated at compile time, so a kind row listing a sheet whose slot reaches another group stops
// the build.
static_assert([] {
  for (size_t i = 0; i < std::size(kScreenGroups); ++i) {
    for (size_t j = i + 1; j < std::size(kScreenGroups); ++j) {
      if (Overlap(kScreenGroups[i], kScreenGroups[j])) return false;
    }
    if (Overlap(kScreenGroups[i], kCommonGroup)) return false;
  }
  return true;
}(), "the groups of slots overlap: the enemy sheets run into another group");
constexpr int kPlayerSheetSlots[] = {100, 101, 102};
constexpr int kPlayerGogglesSlots[] = {110, 111, 112};

struct PlayerSheets {
  const char* costume0[3];
  const char* costume1[3];
  const char* goggles[3];
};
// Indexed by character 0..2. Each array's three paths go, in order, to the three slots of
// kPlayerSheetSlots or kPlayerGogglesSlots.
constexpr PlayerSheets kPlayerSheets[3] = {
    {{"gsx/oruha1.png", "gsx/oruha2.png", "gsx/oruha3.png"},
     {"patch/m_oruha1.png", "gsx/m_oruha2.png", "gsx/m_oruha3.png"},
     {"gsx/g_oruha1.png", "gsx/g_oruha2.png", "gsx/g_oruha3.png"}},
    {{"patch/tevani1.png", "gsx/tevani2.png", "gsx/tevani3.png"},
     {"patch/o_tevani1.png", "gsx/o_tevani2.png", "gsx/o_tevani3.png"},
     {"gsx/g_tevani1.png", "gsx/g_tevani2.png", "gsx/g_tevani3.png"}},
    {{"patch/suvel1.png", "patch/suvel2.png", "patch/suvel3.png"},
     {"patch/o_suvel1.png", "patch/o_suvel2.png", "patch/o_suvel3.png"},
     {"patch/g_suvel1.png", "patch/g_suvel2.png", "patch/g_suvel3.png"}},
};

constexpr SlotPath kTitleSet[] = {{60, "gsx/title/title_1.png"}, {2, "gsx/ef_01.png"},
                                  {78, "gsx/big_nvg.png"},       {79, "gsx/big_nvg_l.png"},
                                  {80, "gsx/title_line.png"},    {75, "gsx/briefing11.png"}};
constexpr SlotPath kLogoSet[] = {{2, "gsx/ef_01.png"}};
constexpr SlotPath kNewGameSet[] = {{75, "gsx/briefing11.png"}};
// Loaded before the enemy sheets, and the tail after them.
constexpr SlotPath kMissionSetHead[] = {{71, "patch/briefing_str.png"}, {30, "gsx/mato.png"}};
constexpr SlotPath kMissionSetTail[] = {
    {0, "gsx/bullet01.png"},     {1, "patch/ui_01.png"},       {2, "gsx/ef_01.png"},
    {3, "gsx/spark.png"},        {4, "gsx/bullet02.png"},      {5, "gsx/plasma.png"},
    {6, "gsx/spark02.png"},      {7, "gsx/num.png"},           {9, "gsx/exp01.png"},
    {10, "patch/result.png"},    {11, "gsx/exp02.png"},        {12, "gsx/tr_all.png"},
    {13, "gsx/tr_all_02.png"},   {14, "gsx/light.png"},        {15, "patch/pause_w.png"},
    {16, "gsx/zenmor.png"},      {17, "gsx/laser.png"},        {18, "gsx/select_line.png"},
    {19, "gsx/light02.png"},     {20, "gsx/fire.png"},         {21, "gsx/jamar.png"},
    {22, "gsx/gas.png"},         {23, "gsx/pulse.png"},        {24, "patch/blaze_1.png"},
    {25, "patch/blaze_2.png"},   {26, "patch/blaze_3.png"},    {27, "patch/blaze_exp2.png"},
};
constexpr SlotPath kBriefingMapSet[] = {
    {67, "gsx/briefing01.png"},  {68, "gsx/briefing02.png"}, {69, "gsx/briefing03.png"},
    {70, "gsx/briefing04.png"},  {71, "patch/briefing_str.png"}, {72, "gsx/st_panel.png"},
    {73, "gsx/cursor.png"},      {74, "gsx/briefing_line.png"}, {75, "gsx/briefing11.png"},
    {76, "gsx/briefing_back.png"}};
// The stored grade marks are cut from the result sheet's grade column, the sheet the clear
// panel draws them from.
constexpr SlotPath kMissionBriefingSet[] = {{76, "gsx/briefing_back.png"},
                                            {84, "patch/suvel_select.png"},
                                            {75, "gsx/briefing11.png"},
                                            {10, "patch/result.png"},
                                            {7, "gsx/num.png"}};
constexpr SlotPath kTrialBonusSet[] = {{75, "gsx/briefing11.png"}, {76, "gsx/briefing_back.png"}};
constexpr SlotPath kStoryOnlySet[] = {{77, "evx/wind.png"}};
constexpr SlotPath kOptionsSet[] = {{61, "patch/option.png"},   {62, "patch/option02.png"},
                                    {63, "patch/option03.png"}, {85, "patch/option04.png"},
                                    {66, "gsx/menu_back.png"},  {1, "patch/ui_01.png"}};
constexpr SlotPath kEditorSetTail[] = {{14, "gsx/light.png"}, {75, "gsx/briefing11.png"}};
constexpr SlotPath kUnlockNoticeSet[] = {{75, "gsx/briefing11.png"}};
constexpr SlotPath kVrMenuSet[] = {{83, "patch/vr_ui.png"},
                                   {75, "gsx/briefing11.png"},
                                   {76, "gsx/briefing_back.png"},
                                   {7, "gsx/num.png"}};

// Background layers of mission play: up to four paths for layers 0..3, from firstLayer.
struct Backdrop {
  // paths[i] goes to layer firstLayer + i. Layers below firstLayer are neither loaded nor cleared.
  int firstLayer;
  const char* paths[4];
};
constexpr int kBackdropSlot = 180;
// Every path is null, so no layer is loaded.
constexpr Backdrop kNoBackdrop = {0, {}};
// Trailing paths left out are null, so their layers are skipped. Here layer 3 (slot 183) is not
// loaded.
constexpr Backdrop kNightSky = {0, {"gsx/back03.png", "evx/moon.png", "gsx/star.png"}};
constexpr Backdrop kStage2 = {0, {"gsx/back_stage_02_1.jpg", "gsx/back_stage_02_2.png"}};
constexpr Backdrop kStage3 = {
    0, {"gsx/back_stage_03_1.jpg", "gsx/sun.png", "gsx/sun2.png", "gsx/back_stage_03_2.png"}};
constexpr Backdrop kStage4 = {0, {"gsx/back_stage_04_1.jpg", "gsx/back_stage_04_2.png"}};
// Starting at layer 2, the two paths go to slots 182 and 183, and layers 0 and 1 keep what they
// held.
constexpr Backdrop kStage4Inside = {2, {"gsx/back_stage_04_3.jpg", "gsx/back_stage_04_4.png"}};
constexpr Backdrop kStage5 = {
    0, {"gsx/back_stage_05_1.png", "gsx/back_stage_05_2.png", "gsx/back_stage_03_1.jpg"}};
constexpr Backdrop kStage6 = {0, {"gsx/back_stage_06_1.jpg"}};
constexpr Backdrop kStage7 = {0, {"gsx/back_stage_07_1.jpg"}};
constexpr Backdrop kStage8 = {0,
                              {"gsx/back_stage_07_1.jpg", "gsx/back_stage_08_2.png",
                               "gsx/back_stage_08_3.png", "gsx/back_stage_08_4.png"}};
constexpr Backdrop kNightSkyWithHelicopter = {
    0, {"gsx/back03.png", "evx/moon.png", "gsx/star.png", "evx/heri.png"}};
constexpr Backdrop kPastTheShip = {0, {"gsx/back03.png", "gsx/back02.png"}};
// Indexed by area in VR mode. All four go to slot 180.
constexpr const char* kVrBackdrops[] = {"patch/vr_back_01.png", "patch/vr_back_02.png",
                                        "patch/vr_back_03.png", "patch/vr_back_04.png"};

// Code i names the chip loaded into slot kMapChipSlot + i, so the chips fill slots 130..161.
constexpr const char* kMapChipCodes[32] = {"10", "11", "20", "21", "25", "30", "35", "38",
                                           "41", "44", "47", "56", "58", "59", "60", "61",
                                           "64", "65", "66", "75", "77", "79", "82", "83",
                                           "86", "89", "90", "91", "99", "130", "190", "1"};
constexpr int kMapChipSlot = 130;
constexpr SlotPath kExtraChip = {163, "patch/92.png"};
constexpr SlotRange kFirstAreaChipGroup = {170, 179};
constexpr SlotPath kFirstAreaChips[] = {{170, "csx/1/100.png"}, {171, "csx/1/110.png"}};

void LoadSet(std::span<const SlotPath> set) {
  for (const SlotPath& entry : set) LoadGraphIntoSlot(entry.slot, entry.path);
}

void DeleteRange(SlotRange range) {
  for (int slot = range.first; slot <= range.last; ++slot) DeleteGraphSlot(slot);
}

// Maps mission numbers 1..24 to a backdrop. Any other number gives kNoBackdrop, which loads
// nothing.
const Backdrop& BackdropForThirdStory(int mission) {
  if (mission >= 1 && mission <= 3) return kNightSky;
  if (mission >= 4 && mission <= 6) return kStage2;
  if (mission >= 7 && mission <= 9) return kStage3;
  if (mission == 10) return kStage4;
  if (mission == 11 || mission == 12) return kStage4Inside;
  if (mission >= 13 && mission <= 15) return kStage5;
  if (mission >= 16 && mission <= 18) return kStage6;
  if (mission >= 19 && mission <= 21) return kStage7;
  if (mission == 22 || mission == 23) return kStage8;
  if (mission == 24) return kNightSkyWithHelicopter;
  return kNoBackdrop;
}

// Example: area 3 with subStage 0 or 1 gives kStage4, and with subStage 2 gives kStage4Inside.
// Area 7 uses the night sky only in subStage 5. Every area outside 0..7 falls to kPastTheShip.
const Backdrop& BackdropForArea(int area, int subStage) {
  switch (area) {
    case 0: return kNightSky;
    case 1: return subStage == 10 ? kStage6 : kStage2;
    case 2: return kStage3;
    case 3: return subStage <= 1 ? kStage4 : kStage4Inside;
    case 4: return kStage5;
    case 5: return kStage6;
    case 6: return kStage7;
    case 7: return subStage == 5 ? kNightSky : kStage8;
    default: return kPastTheShip;
  }
}

void LoadBackgroundLayers() {
  if (game.shell.gameMode == kModeVr) {
    // VR areas from 4 up load no backdrop.
    if (game.shell.area < 4) LoadGraphIntoSlot(kBackdropSlot, kVrBackdrops[game.shell.area]);
    return;
  }
  const ShellRecord& run = game.shell;
  // Character 2 in editor test play or the third story takes its backdrop from the mission number
  // rather than the area.
  const bool thirdStory =
      run.character == 2 && (run.gameMode == kModeEditorTestPlay || run.gameMode == kModeThirdStory);
  const Backdrop& backdrop = thirdStory ? BackdropForThirdStory(run.missionNumber) : BackdropForArea(run.area, run.subStage);
  // Walks layers firstLayer..3 and reads paths from index 0. For kStage3 this loads slots
  // 180..183; for kStage2 it loads only 180 and 181.
  for (int layer = backdrop.firstLayer; layer < 4; ++layer) {
    const char* path = backdrop.paths[layer - backdrop.firstLayer];
    if (path != nullptr) LoadGraphIntoSlot(kBackdropSlot + layer, path);
  }
}

}  // namespace

// Freeing first means a slot reloaded with another path releases its old graph. Whatever LoadGraph
// returns is stored, failure included.
void LoadGraphIntoSlot(int slot, const char* path) {
  DeleteGraphSlot(slot);
  game.shell.graphs[slot] = LoadGraph(path, 0);
}

void DeleteGraphSlot(int slot) {
  // A slot holds 0 when empty and -1 after a failed load; neither is a graph.
  if (game.shell.graphs[slot] > 0) DeleteGraph(game.shell.graphs[slot], 0);
  // Reset to 0 even after a failed load, so the slot reads as empty from then on.
  game.shell.graphs[slot] = 0;
}

void LoadSoundEffects() {
  // Each load asks for three buffers so one effect can overlap itself. kNoStreamOption goes as the
  // last argument.
  for (int i = 0; i < kSoundSlots; ++i) {
    game.shell.sounds[i] = LoadSound(kSoundEffectPaths[i], kSoundEffectBuffers, kNoStreamOption);
  }
}

namespace {

struct PlayerSheet {
  int slot;
  const char* path;
};
// Three costume sheets and three goggles sheets.
constexpr int kMaxPlayerSheets = 6;

// The player's sheets for the character and costume, in load order; their count.
int PlayerSheetList(PlayerSheet (&list)[kMaxPlayerSheets]) {
  // Characters above 2 have no sheets, so the count is 0 and nothing is loaded.
  if (game.shell.character > 2) return 0;
  int n = 0;
  const PlayerSheets& sheets = kPlayerSheets[game.shell.character];
  // Only costumes 0 and 1 have costume sheets. Example: character 1 with costume 2 gives just its
  // three goggles sheets, so n is 3.
  if (game.shell.costume <= 1) {
    const char* const* costume = game.shell.costume == 0 ? sheets.costume0 : sheets.costume1;
    for (int i = 0; i < 3; ++i) list[n++] = {kPlayerSheetSlots[i], costume[i]};
  }
  for (int i = 0; i < 3; ++i) list[n++] = {kPlayerGogglesSlots[i], sheets.goggles[i]};
  return n;
}

// The sheets the boot left for later, and how many of them are loaded since.
PlayerSheet g_deferredSheets[kMaxPlayerSheets];
// How many sheets of g_deferredSheets are pending.
int g_deferredCount = 0;
// How many of the pending sheets are loaded; it never passes g_deferredCount.
int g_deferredLoaded = 0;

void DeletePlayerSheets() {
  // Zeroing the counters drops any pending list, so sheets freed here are not reloaded later by
  // LoadLeftPlayerSprites.
  g_deferredCount = g_deferredLoaded = 0;
  for (int slot : kPlayerSheetSlots) DeleteGraphSlot(slot);
  for (int slot : kPlayerGogglesSlots) DeleteGraphSlot(slot);
}

void LoadCommonSheets() {
  LoadGraphIntoSlot(graph_slot::kItemSheet, "patch/item.png");
  LoadGraphIntoSlot(graph_slot::kLoading, "gsx/load.png");
}

}  // namespace

void LoadCommonGraphics() {
  // Frees the common group, then loads the player sheets at once.
  DeleteRange(kCommonGroup);
  LoadPlayerSprites();
  LoadCommonSheets();
}

void LoadCommonGraphicsLeavingPlayerSprites() {
  DeleteRange(kCommonGroup);
  // Must come before the list is recorded: DeletePlayerSheets zeroes g_deferredCount and would
  // drop it.
  DeletePlayerSheets();
  // The list uses character and costume as they are now; a change made before
  // LoadLeftPlayerSprites runs is not seen.
  g_deferredCount = PlayerSheetList(g_deferredSheets);
  LoadCommonSheets();
}

void LoadPlayerSprites() {
  DeletePlayerSheets();
  PlayerSheet list[kMaxPlayerSheets];
  const int n = PlayerSheetList(list);
  for (int i = 0; i < n; ++i) LoadGraphIntoSlot(list[i].slot, list[i].path);
}

void LoadLeftPlayerSprites() {
  // Loads only the sheets not yet loaded. A second call does nothing until a new list is recorded.
  while (g_deferredLoaded < g_deferredCount) {
    const PlayerSheet& sheet = g_deferredSheets[g_deferredLoaded++];
    LoadGraphIntoSlot(sheet.slot, sheet.path);
  }
}

void LoadEnemyGraphics(int all) {
  // Room for every enemy slot a stage has.
  constexpr int kMaxEnemies = 64;
  int kinds[kMaxEnemies] = {};
  // With no kind callback set, the list is empty. Only every-stage and again-last sheets are then
  // loaded, or every sheet when all is set.
  const int n = g_stageEnemyKinds != nullptr ? g_stageEnemyKinds(kinds, kMaxEnemies) : 0;
  LoadEnemySheetsForKinds(std::span<const int>(kinds, n), all);
}

namespace {

bool ListsSheet(const EnemyKindRow& row, int sheet) {
  return std::any_of(std::begin(row.sheets), std::end(row.sheets), [sheet](const EnemySheetFile& f) { return f.sheet == sheet; });
}

// Calls visit(file, kind) for each sheet of the kind rows in kind order, once a sheet, at the
// first kind that lists it (other kinds may list it too, neighbours or not).
template <typename Visit>
void ForEachEnemySheet(Visit visit) {
  for (int kind = 0; kind <= enemy_kind::kLast; ++kind) {
    for (const EnemySheetFile& file : kEnemyKinds[kind].sheets) {
      // Scans the rows before this kind, so a sheet shared by several kinds is visited only once,
      // at its first kind. Sheet 0 is never visited.
      const bool listedBefore = std::any_of(std::begin(kEnemyKinds), std::begin(kEnemyKinds) + kind,
                                            [&file](const EnemyKindRow& row) { return ListsSheet(row, file.sheet); });
      if (file.sheet != 0 && !listedBefore) visit(file, kind);
    }
  }
}

}  // namespace

void LoadEnemySheetsForKinds(std::span<const int> kinds, int all) {
  // Whether the kind is among the stage's placed kinds.
  const auto placed = [kinds](int kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
  ForEachEnemySheet([&](const EnemySheetFile& file, int first) {
    // Again-last sheets are skipped here and reloaded in the second pass, after every other sheet,
    // on every call.
    if (file.load == SheetLoad::kAgainLast) return;
    bool needed = file.load == SheetLoad::kEveryStage;
    // Only kinds from the first one on need checking: by ForEachEnemySheet's rule, no earlier kind
    // lists the sheet. Example: a sheet first listed by kind 3 and also by kind 9 is needed when
    // kind 9 is placed.
    for (int kind = first; kind <= enemy_kind::kLast; ++kind) {
      needed = needed || (ListsSheet(kEnemyKinds[kind], file.sheet) && placed(kind));
    }
    const int slot = enemy_sheet::Slot(file.sheet);
    // With all set, every visited sheet is reloaded. Otherwise a needed sheet is loaded only into
    // an empty slot, so one already loaded is kept.
    if (all != 0 || (needed && game.shell.graphs[slot] == 0)) LoadGraphIntoSlot(slot, file.path);
  });
  ForEachEnemySheet([](const EnemySheetFile& file, int) {
    if (file.load == SheetLoad::kAgainLast) LoadGraphIntoSlot(enemy_sheet::Slot(file.sheet), file.path);
  });
}

void LoadScreenGraphics() {
  // The logo and the title draw no player: every other screen has the sheets the boot left.
  if (game.shell.gameState != STATE_LOGO && game.shell.gameState != STATE_TITLE) LoadLeftPlayerSprites();
  // The player sheets are in the common group rather than a screen group, so freeing these groups
  // keeps the sheets just loaded.
  for (SlotRange group : kScreenGroups) DeleteRange(group);
  switch (game.shell.gameState) {
    case STATE_LOGO: LoadSet(kLogoSet); break;
    case STATE_TITLE: LoadSet(kTitleSet); break;
    case STATE_NEW_GAME_SETUP: LoadSet(kNewGameSet); break;
    case STATE_STAGE_PLAY:
    case STATE_STAGE_PLAY_MODE:
      LoadSet(kMissionSetHead);
      // Enemy sheets go between the head and tail sets, loading only the sheets the stage's kinds
      // need.
      LoadEnemyGraphics(0);
      LoadSet(kMissionSetTail);
      LoadBackgroundLayers();
      break;
    case STATE_BRIEFING_MAP: LoadSet(kBriefingMapSet); break;
    case STATE_MISSION_BRIEFING: LoadSet(kMissionBriefingSet); break;
    case STATE_TRIAL_BONUS: LoadSet(kTrialBonusSet); break;
    case STATE_EVENT_ONLY: LoadSet(kStoryOnlySet); break;
    case STATE_OPTIONS:
    case STATE_KEY_CONFIG: LoadSet(kOptionsSet); break;
    case STATE_EDIT_SLOT_SELECT:
    case STATE_EDITOR:
      // The editor loads every enemy sheet, placed or not.
      LoadEnemyGraphics(1);
      LoadSet(kEditorSetTail);
      break;
    case STATE_UNLOCK_NOTICE: LoadSet(kUnlockNoticeSet); break;
    case STATE_VR_MENU: LoadSet(kVrMenuSet); break;
    // Other states are left with their screen groups freed and nothing loaded.
    default: break;
  }
}

void LoadMapChips() {
  // All 32 chip slots are freed first, so each is replaced.
  for (int i = 0; i < 32; ++i) DeleteGraphSlot(kMapChipSlot + i);
  char path[64];
  for (int i = 0; i < 32; ++i) {
    const char* code = kMapChipCodes[i];
    if (game.shell.gameMode == kModeVr) {
      // Example: VR area 2 with code "35" loads patch/12/35.png.
      std::snprintf(path, sizeof path, "patch/1%d/%s.png", game.shell.area, code);
    } else if (game.shell.character == 2 && game.shell.gameMode != kModeEditorTestPlay) {
      std::snprintf(path, sizeof path, "csx/%d/%s.png", game.shell.area + 1, code);
    } else if (game.shell.area == 1 && game.shell.subStage == 10) {
      std::snprintf(path, sizeof path, "csx/6/%s.png", code);
    } else {
      std::snprintf(path, sizeof path, "csx/%d/%s.png", game.shell.area + 1, code);
    }
    LoadGraphIntoSlot(kMapChipSlot + i, path);
  }
  // Slot 163 lies past the 32 chip slots (130..161) and is loaded in every mode.
  LoadGraphIntoSlot(kExtraChip.slot, kExtraChip.path);
  if (game.shell.gameMode != kModeVr) {
    // Outside VR the first-area chips are always freed and loaded again only for area 0; VR leaves
    // those slots as they are.
    DeleteRange(kFirstAreaChipGroup);
    if (game.shell.area == 0) LoadSet(kFirstAreaChips);
  }
}

// Drops the pending list without freeing or loading any slot.
void ForgetLeftPlayerSprites() { g_deferredCount = g_deferredLoaded = 0; }

// Returns while the effect plays.
void PlaySoundEffect(int index) { PlaySoundHandle(game.shell.sounds[index], kPlayBackground, 1); }

void PlayBgm(const char* path, int playType) {
  PlayMusicFile(path, playType);
  // Applies the stored BGM volume once the track has been started.
  SetMusicVolume(game.files.bgmVolume);
}
