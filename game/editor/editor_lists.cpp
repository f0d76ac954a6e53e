// The screens the editor's main menu opens: the block, enemy and item lists, the enemy
// settings with their sub-lists, the stage settings with their sub-modes; the button list
// of every mode, and the enemy markers drawn on the map.
#include <algorithm>
#include <cstring>

#include "game/editor/editor_tables.h"
#include "game/editor/stage_editor.h"
#include "game/editor/stage_file.h"
#include "game/mission/stage_loader.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/screen_metrics.h"
#include "game/data/stage_format.h"
#include "runtime/api.h"

namespace {

constexpr int kButtonWidth = 260, kButtonHeight = 30;
constexpr int kSlotButtonWidth = 400, kSlotButtonHeight = 30;
// The small buttons are as wide as their two-piece plate, so their hit boxes end where the
// plates do, inside the screen.
constexpr int kSmallButtonWidth = 200, kSmallButtonHeight = 30;
constexpr int kSmallButtonX = 580;
// The enemy types the editor offers stand in one column above the help bar, 29 pixels apart
// while they fit (18 do), closer when more are offered.
constexpr int OfferedKindCount() {
  // Counts the kinds that have an editor name. Being constexpr, it lets the column's pitch be
  // fixed at compile time.
  int n = 0;
  for (const EnemyKindRow& row : kEnemyKinds) n += row.editor.name != nullptr ? 1 : 0;
  return n;
}
constexpr int kTypeListTop = 25, kTypeListGap = 1;
// n rows at pitch p take n*p - gap pixels, because the last row needs no gap after it, so p may be
// at most (space + gap) / n. The pitch is capped at 29 when the kinds fit easily.
constexpr int kTypeListPitch = std::min(29, (kHelpBarTop - kTypeListTop + kTypeListGap) / OfferedKindCount());
constexpr int kTypeButtonHeight = kTypeListPitch - kTypeListGap;
// This keeps each type button at least 20 pixels tall however many kinds are offered.
static_assert(kTypeButtonHeight >= 20, "more enemy types than the editor's column holds");
// The step buttons open beside the row they change.
constexpr int kStepButtonX = 510, kStepButtonGap = 32;
constexpr int kEnemyListSlots = 15;
constexpr int kFrameGlowStrength = 168;
// Equipment counts step and wrap within 0..kCountMax.
constexpr int kCountMax = 99;

// Ids of the enemy settings.
constexpr int kPlaceOnMap = 9, kClearSlot = 10;
// A type button's id is kTypeIdBase plus its kind, so ActOnEnemySubList and ListHelpLine get the
// kind back by subtracting the base.
constexpr int kTypeIdBase = 20;  // plus the kind
constexpr int kFacingRight = 61, kFacingLeft = 62;
constexpr int kEquipmentIdBase = 51;
constexpr int kParam1Up = 101, kParam1Down = 102, kParam2Up = 111, kParam2Down = 112;
constexpr int kInitialIdBase = 71, kNormalIdBase = 81, kAttackIdBase = 91, kAlertIdBase = 95;
// Keeps the type ids below the equipment ids, so one sub-list's ids cannot be read as another's.
static_assert(kTypeIdBase + enemy_kind::kLast < kEquipmentIdBase, "the enemy types' ids run into the equipment's");
// Ids of the stage settings.
constexpr int kIncrease = 101, kDecrease = 102, kToggleDarkness = 109, kToggleStealth = 110;
// The five stage rows are ids 140..144, and the count rows are 150 plus the bullet index.
constexpr int kWidthRow = 140, kCountRowBase = 150;
// Ids of the item list.
constexpr int kBulletIdBase = 141, kGadgetIdBase = 161, kItemIdBase = 175;

// The order must match kSubModeOfRow and the row ids 0..8 used by DisableEnemyButtons and
// EnemyHelpLine.
const char* const kEnemyRows[9] = {"敵のタイプ", "装備",     "向き",     "パラメータ１", "パラメータ２",
                                   "初期行動",   "通常行動", "攻撃行動", "警戒行動"};
const char* const kStageRows[5] = {"横の広さ", "縦の広さ", "雰囲気", "暗闇", "ステルスミッション"};

bool Unlocked() { return game.files.prefsFile[kEditorUnlockByte] != 0; }
// The row of a stored enemy type the editor offers, or null.
const EnemyKindRow* OfferedKind(uint32_t type) {
  // A stored type has a kind row here only when EnemyTypeEntry also names it, so types with no
  // entry read as not offered.
  return EnemyTypeEntry(type) != nullptr ? FindEnemyKind(static_cast<int>(type)) : nullptr;
}
// Whether the editor lets one change a setting (edit_setting) of a stored type.
bool Offers(uint32_t type, uint8_t setting) {
  const EnemyKindRow* row = OfferedKind(type);
  return row != nullptr && (row->editorSettings & setting) != 0;
}
// These range tests depend on the edit_mode values of each group being contiguous.
bool IsEnemySubMode(int mode) { return mode >= edit_mode::kEnemyType && mode <= edit_mode::kEnemyAlert; }
bool IsStageSubMode(int mode) { return mode >= edit_mode::kStageWidth && mode <= edit_mode::kEquipCount; }

// Atmosphere a maps to mission 3a + 1, except that 2 (mission 7) gives 9 and 3 (mission 10) gives
// 12. For example 0 gives 1, 1 gives 4 and 4 gives 13.
int MissionOfAtmosphere(int atmosphere) {
  const int mission = atmosphere * 3 + 1;
  if (mission >= 7 && mission <= 9) return 9;
  if (mission == 10 || mission == 11) return 12;
  return mission;
}

const char* NameOr(const NamedEntry* entry, const char* fallback) { return entry != nullptr ? entry->name : fallback; }
const char* HelpOf(const NamedEntry* entry) { return entry != nullptr ? entry->help : nullptr; }

// Passing one end jumps to the other: 3 + 1 in 1..3 gives 1, and 0 - 1 in 0..99 gives 99. Callers
// clamp value into the range first.
uint8_t StepWrapped(uint8_t value, int step, int low, int high) {
  int v = value + step;
  if (v > high) v = low;
  if (v < low) v = high;
  return static_cast<uint8_t>(v);
}

}  // namespace

const char* const kUnreadableName = "（名前が読めません）";
const char* const kUnreadableStage = "（読み込めないデータ）";

void StageEditor::AddButton(int id, const char* label, int x, int y, int width, int height, int style,
                            int enabled) {
  buttons.emplace_back(id, label, 1, x, y, width, height, style, enabled);
}

// Reads all fifteen slot files each time the list is rebuilt. A missing file shows "No Data", an
// unreadable one shows kUnreadableStage, and a read one shows its name. In kSlotChosen the slot
// buttons are disabled, so HitTest never hovers them, and the action buttons can reuse ids 0..2.
void StageEditor::BuildSlotButtons() {
  for (int i = 0; i < kUserStageSlots; ++i) {
    char path[32];
    // The slot numbers passed to the path function run from 1 to 15, while the button ids run from
    // 0 to 14.
    UserStageFilePath(i + 1, path, sizeof path);
    const char* label = "No Data";
    slotHasData[i] = 0;
    uint8_t record[kStageRecordBytes];
    const UserFileRead read = ReadUserRecord(path, record, kStageRecordBytes);
    // A file the game cannot take stays on the disk, shown for what it is.
    if (read == UserFileRead::kUnreadable) label = kUnreadableStage;
    if (read == UserFileRead::kRead) {
      slotHasData[i] = 1;
      std::memcpy(slotNames[i], record + stage_record::kName, kStageNameBytes);
      // slotNames rows need kStageNameBytes + 1 bytes, because the stored name is not assumed to
      // carry its own terminator.
      slotNames[i][kStageNameBytes] = '\0';
      // A name that fails the check keeps its raw bytes in slotNames but shows the fixed
      // kUnreadableName label.
      label = IsReadableStageName(record + stage_record::kName, kStageNameBytes) ? slotNames[i] : kUnreadableName;
    }
    AddButton(i, label, 100, 60 + 35 * i, kSlotButtonWidth, kSlotButtonHeight, button_style::kLong,
              mode == edit_mode::kSlotList);
  }
  if (mode == edit_mode::kSlotChosen) {
    AddButton(0, "編集", kSmallButtonX, 70, kSmallButtonWidth, kSmallButtonHeight, button_style::kPair, 1);
    AddButton(1, "新規作成", kSmallButtonX, 100, kSmallButtonWidth, kSmallButtonHeight, button_style::kPair, 1);
    AddButton(2, "プレイ", kSmallButtonX, 40, kSmallButtonWidth, kSmallButtonHeight, button_style::kPair, 1);
  }
}

void StageEditor::BuildButtons() {
  // Every build replaces the whole list and clears the request flag that ActOnEnemySettings sets.
  ClearButtons();
  rebuildButtons = 0;
  const int w = kButtonWidth, h = kButtonHeight;
  using button_style::kPair;
  using button_style::kWide;
  switch (mode) {
    case edit_mode::kSlotList:
    case edit_mode::kSlotChosen:
      BuildSlotButtons();
      return;
    case edit_mode::kMainMenu: {
      static const struct {
        int id, y;
        const char* label;
      } kEntries[] = {{0, 50, "テストプレイ"}, {1, 100, "ブロック選択"}, {2, 150, "敵選択"}, {6, 200, "アイテム選択"},
                      {3, 250, "ステージ設定"}, {4, 300, "セーブ"},      {5, 350, "終了"}};
      for (const auto& e : kEntries) AddButton(e.id, e.label, 50, e.y, w, h, kWide, 1);
      return;
    }
    case edit_mode::kSaveDialog:
      AddButton(0, "セーブ", kSmallButtonX, 40, kSmallButtonWidth, kSmallButtonHeight, kPair, 1);
      AddButton(1, "キャンセル", kSmallButtonX, 100, kSmallButtonWidth, kSmallButtonHeight, kPair, 1);
      return;
    case edit_mode::kBlockList:
      for (int i = 0; i < kBlockCount; ++i) {
        // The first 14 blocks fill the left column at x 100, and the rest restart from the top at
        // x 420.
        const int x = i < 14 ? 100 : 420, y = 30 + 34 * (i < 14 ? i : i - 14);
        AddButton(i, kBlocks[i].name, x, y, w, h, kWide, 1);
      }
      return;
    case edit_mode::kEnemyList:
      for (int i = 0; i < kEnemyListSlots; ++i) {
        // A slot whose stored type has no entry is labelled "No Enemy ".
        AddButton(i, NameOr(EnemyTypeEntry(game.edit.editEnemies[i].type), "No Enemy "), 100, 40 + 34 * i, w, h, kWide,
                  1);
      }
      return;
    case edit_mode::kItemList: {
      // Without the unlock byte, only the first kBulletsWithoutUnlock bullets are offered.
      const int bullets = Unlocked() ? kBulletCount : kBulletsWithoutUnlock;
      for (int i = 0; i < bullets; ++i) AddButton(kBulletIdBase + i, kBullets[i].name, 100, 40 + 34 * i, w, h, kWide, 1);
      int row = 0;
      for (int g = 0; g < kEditorGadgetCount; ++g) {
        // The skipped gadget leaves no gap, because row only advances for added buttons. Its id
        // still keeps the table index g, which ListHelpLine relies on.
        if (g == kEditorGadgetNotOffered) continue;
        AddButton(kGadgetIdBase + g, kGadgets[g].name, 420, 40 + 34 * row++, w, h, kWide, 1);
      }
      for (int i = 0; i < kEditorItemCount; ++i) {
        AddButton(kItemIdBase + i, kEditorItems[i].name, 420, 350 + 34 * i, w, h, kWide, 1);
      }
      return;
    }
    default: break;
  }
  // The nine rows stay on screen in the sub-modes but disabled, so only the sub-list on the right
  // answers the mouse.
  if (mode == edit_mode::kEnemySettings || IsEnemySubMode(mode)) {
    const int enabled = mode == edit_mode::kEnemySettings;
    for (int i = 0; i < 9; ++i) AddButton(i, kEnemyRows[i], 50, 50 + 30 * i, w, h, kPair, enabled);
    AddButton(kPlaceOnMap, "マップに配置", 50, 400, w, h, kWide, enabled);
    AddButton(kClearSlot, "クリア", 50, 440, w, h, kWide, enabled);
    switch (mode) {
      // Only the settings screen itself refines which rows its enemy type allows.
      case edit_mode::kEnemySettings: DisableEnemyButtons(); break;
      case edit_mode::kEnemyType:
        // The ids keep the kind, while row only counts offered kinds, so the column has no holes.
        for (int kind = 0, row = 0; kind <= enemy_kind::kLast; ++kind) {
          const NamedEntry* entry = EnemyTypeEntry(static_cast<uint32_t>(kind));
          if (entry == nullptr) continue;
          AddButton(kTypeIdBase + kind, entry->name, 500, kTypeListTop + kTypeListPitch * row++, w, kTypeButtonHeight, kPair, 1);
        }
        break;
      case edit_mode::kEnemyFacing:
        AddButton(kFacingRight, "右向き", 500, 30, w, h, kPair, 1);
        AddButton(kFacingLeft, "左向き", 500, 65, w, h, kPair, 1);
        break;
      case edit_mode::kEnemyEquipment:
        for (int i = 0; i < kEquipmentCount; ++i) AddButton(kEquipmentIdBase + i, kEquipment[i].name, 500, 30 + 30 * i, w, h, kPair, 1);
        break;
      case edit_mode::kEnemyParam1:
      case edit_mode::kEnemyParam2: {
        const bool first = mode == edit_mode::kEnemyParam1;
        // The step buttons start at the row being changed: row 3 (y 140) or row 4 (y 170).
        const int y = 50 + 30 * (first ? 3 : 4);
        AddButton(first ? kParam1Up : kParam2Up, "増加", kStepButtonX, y, w, h, kPair, 1);
        AddButton(first ? kParam1Down : kParam2Down, "減少", kStepButtonX, y + kStepButtonGap, w, h, kPair, 1);
        break;
      }
      case edit_mode::kEnemyInitial:
      case edit_mode::kEnemyNormal: {
        const int base = mode == edit_mode::kEnemyInitial ? kInitialIdBase : kNormalIdBase;
        // The initial and normal behaviours come from the same table, told apart only by their id
        // bases.
        for (int i = 0; i < kIdleBehaviourCount; ++i) AddButton(base + i, kIdleBehaviours[i].name, 500, 30 + 30 * i, w, h, kPair, 1);
        break;
      }
      case edit_mode::kEnemyAttack:
        for (int i = 0; i < kAttackBehaviourCount; ++i) AddButton(kAttackIdBase + i, kAttackBehaviours[i].name, 500, 30 + 30 * i, w, h, kPair, 1);
        break;
      case edit_mode::kEnemyAlert:
        for (int i = 0; i < kAlertBehaviourCount; ++i) AddButton(kAlertIdBase + i, kAlertBehaviours[i].name, 500, 30 + 30 * i, w, h, kPair, 1);
        break;
      default: break;
    }
    return;
  }
  if (mode == edit_mode::kStageSettings || IsStageSubMode(mode)) {
    const int enabled = mode == edit_mode::kStageSettings;
    // The row ids kWidthRow..kWidthRow + 4 also select the sub-modes in RunListMouse.
    for (int i = 0; i < 5; ++i) AddButton(kWidthRow + i, kStageRows[i], 50, 25 + 30 * i, w, h, kPair, enabled);
    for (int i = 0; i < kBulletsWithoutUnlock; ++i) AddButton(kCountRowBase + i, kBullets[i].name, 20, 250 + 35 * i, w, h, kPair, enabled);
    // The right column's counts exist only when unlocked, matching the rows that
    // DrawStageSettingsValues draws.
    if (Unlocked()) {
      for (int i = kBulletsWithoutUnlock; i < kBulletCount; ++i) {
        AddButton(kCountRowBase + i, kBullets[i].name, 420, 250 + 35 * (i - kBulletsWithoutUnlock), w, h, kPair, enabled);
      }
    }
    switch (mode) {
      case edit_mode::kStageWidth:
      case edit_mode::kStageHeight:
      case edit_mode::kAtmosphere:
      case edit_mode::kEquipCount: {
        // The y uses mode - kStageWidth as the row, so width, height and atmosphere must follow in
        // the row order. The count mode moves them below.
        int x = kStepButtonX, y = 25 + 30 * (mode - edit_mode::kStageWidth);
        if (mode == edit_mode::kEquipCount) {
          // Right of a count in the left column; in the right column, over the left column's
          // counts, which are closed while one count changes.
          const int i = std::min<int>(selectedCount, kBulletCount - 1);
          const bool left = i < kBulletsWithoutUnlock;
          x = left ? 460 : 200;
          y = 250 + 35 * (left ? i : i - kBulletsWithoutUnlock);
        }
        AddButton(kIncrease, "増加", x, y, w, h, kPair, 1);
        AddButton(kDecrease, "減少", x, y + kStepButtonGap, w, h, kPair, 1);
        break;
      }
      // Darkness and stealth are rows 3 and 4, so their toggle buttons sit at y 115 and y 145.
      case edit_mode::kDarkness: AddButton(kToggleDarkness, "変更", kStepButtonX, 25 + 30 * 3, w, h, kPair, 1); break;
      case edit_mode::kStealth: AddButton(kToggleStealth, "変更", kStepButtonX, 25 + 30 * 4, w, h, kPair, 1); break;
      default: break;
    }
  }
}

void StageEditor::DisableEnemyButtons() {
  // Enables every button first, so a rebuild after a type change starts from the full set.
  for (EditorButton& b : buttons) b.enabled = 1;
  const uint32_t t = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)].type;
  auto disable = [this](std::initializer_list<int> ids) {
    for (EditorButton& b : buttons) {
      for (int id : ids) {
        if (b.id == id) b.enabled = 0;
      }
    }
  };
  const EnemyKindRow* row = OfferedKind(t);
  if (row == nullptr) {
    // With no offered type, only row 0 (the type) stays usable, and the enemy cannot be placed or
    // cleared.
    disable({1, 2, 3, 4, 5, 6, 7, 8, kPlaceOnMap, kClearSlot});
    return;
  }
  const auto unless = [&](uint8_t setting, std::initializer_list<int> ids) {
    if ((row->editorSettings & setting) == 0) disable(ids);
  };
  unless(edit_setting::kEquipment, {1});
  unless(edit_setting::kFacing, {2});
  unless(edit_setting::kParam1, {3});
  unless(edit_setting::kParam2, {4});
  // The four behaviour rows stand or fall together on a single setting bit.
  unless(edit_setting::kBehaviours, {5, 6, 7, 8});
}

void StageEditor::RunListMouse(const Mouse& m) {
  const bool paramMode = mode == edit_mode::kEnemyParam1 || mode == edit_mode::kEnemyParam2;
  // In the parameter modes, a held left button steps on every frame, bypassing the latch.
  // StepParameter decides which frames actually change the value.
  if (m.left && paramMode && hoveredId != kNoButton) {
    StepParameter(m);
  } else if (m.left && game.edit.mouseLatch == 0 && hoveredId != kNoButton) {
    PlaySoundEffect(kSoundConfirm);
    game.edit.mouseLatch = 1;
    const int id = hoveredId;
    switch (mode) {
      case edit_mode::kBlockList:
        // Blocks go through BlockTileCode, while items use the button id itself as the block code.
        game.edit.editBlockCode = BlockTileCode(id);
        game.edit.editSkin = 0;
        clickHeld = 1;
        mode = edit_mode::kMap;
        break;
      case edit_mode::kItemList:
        game.edit.editBlockCode = static_cast<uint8_t>(id);
        game.edit.editSkin = 0;
        clickHeld = 1;
        mode = edit_mode::kMap;
        break;
      case edit_mode::kEnemyList:
        // The list's ids 0..14 are clamped into the stored enemy records.
        selectedEnemySlot = std::clamp(id, 0, kStageEnemyRecords - 1);
        clickHeld = 1;
        mode = edit_mode::kEnemySettings;
        break;
      case edit_mode::kEnemySettings: ActOnEnemySettings(id); break;
      case edit_mode::kStageSettings:
        // The row offset picks the sub-mode, so the stage sub-modes must follow the row order
        // width, height, atmosphere, darkness, stealth.
        if (id >= kWidthRow && id < kWidthRow + 5) {
          mode = static_cast<uint8_t>(edit_mode::kStageWidth + (id - kWidthRow));
        } else if (id >= kCountRowBase && id < kCountRowBase + kBulletCount) {
          selectedCount = static_cast<uint16_t>(id - kCountRowBase);
          mode = edit_mode::kEquipCount;
        }
        break;
      default:
        // Both tests run, but a mode belongs to at most one group, so only one acts.
        if (IsEnemySubMode(mode)) ActOnEnemySubList(id);
        if (IsStageSubMode(mode)) ActOnStageSubMode(id);
        break;
    }
  } else if (m.right && game.edit.mouseLatch == 0) {
    PlayCursorSound();
    game.edit.mouseLatch = 1;
    // Right-click steps back one level. Every other screen, including the stage settings and the
    // lists, returns to the main menu.
    if (mode == edit_mode::kEnemySettings) {
      mode = edit_mode::kEnemyList;
    } else if (IsEnemySubMode(mode)) {
      mode = edit_mode::kEnemySettings;
    } else if (IsStageSubMode(mode)) {
      // Leaving a stage sub-mode goes through LeaveStageSubMode, so an atmosphere change is
      // applied to the game.
      LeaveStageSubMode();
    } else {
      mode = edit_mode::kMainMenu;
    }
  } else if (!m.left && !m.right && m.wheel == 0) {
    game.edit.mouseLatch = 0;
  }
}

void StageEditor::ActOnEnemySettings(int id) {
  static const uint8_t kSubModeOfRow[9] = {edit_mode::kEnemyType,    edit_mode::kEnemyEquipment, edit_mode::kEnemyFacing,
                                           edit_mode::kEnemyParam1,  edit_mode::kEnemyParam2,    edit_mode::kEnemyInitial,
                                           edit_mode::kEnemyNormal,  edit_mode::kEnemyAttack,    edit_mode::kEnemyAlert};
  const int slot = std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1);
  EditEnemy& e = game.edit.editEnemies[slot];
  if (id >= 0 && id < 9) {
    // The row ids 0..8 index kSubModeOfRow directly.
    mode = kSubModeOfRow[id];
  } else if (id == kPlaceOnMap) {
    if (e.type == enemy_kind::kEmptyRecord) return;
    // The map cell stores kEnemyFirst plus the slot, which is how DrawEnemyMarker finds the record
    // later.
    game.edit.editBlockCode = static_cast<uint8_t>(tile::kEnemyFirst + slot);
    game.edit.editSkin = 0;
    clickHeld = 1;
    mode = edit_mode::kMap;
  } else if (id == kClearSlot) {
    e = EditEnemy{};
    // The rebuild refreshes both the slot's list label and which rows are enabled.
    rebuildButtons = 1;
  }
}

void StageEditor::ActOnEnemySubList(int id) {
  EditEnemy& e = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)];
  switch (mode) {
    case edit_mode::kEnemyType: {
      const uint32_t type = static_cast<uint32_t>(id - kTypeIdBase);
      // A new type wipes the whole record, so values set for another kind do not carry over.
      // Picking the same type keeps its settings.
      if (type != e.type) {
        e = EditEnemy{};
        e.type = type;
      }
      break;
    }
    case edit_mode::kEnemyFacing: e.facing = id == kFacingLeft ? 1 : 0; break;
    case edit_mode::kEnemyEquipment: e.equipment = static_cast<uint8_t>(id - kEquipmentIdBase); break;
    case edit_mode::kEnemyInitial: e.initialBehaviour = static_cast<uint8_t>(id - kInitialIdBase); break;
    case edit_mode::kEnemyNormal: e.normalBehaviour = static_cast<uint8_t>(id - kNormalIdBase); break;
    case edit_mode::kEnemyAttack: e.attackBehaviour = static_cast<uint8_t>(id - kAttackIdBase); break;
    case edit_mode::kEnemyAlert: e.alertBehaviour = static_cast<uint8_t>(id - kAlertIdBase); break;
    default: return;
  }
  // Only a handled pick returns to the settings screen. Any other mode returns early and stays
  // put.
  mode = edit_mode::kEnemySettings;
}

void StageEditor::StepParameter(const Mouse&) {
  // Acts on the first held frame, then on every frame once leftHeldFrames reaches kHeldFramesMax,
  // which gives a press-and-hold repeat.
  if (leftHeldFrames != 1 && leftHeldFrames < kHeldFramesMax) return;
  EditEnemy& e = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)];
  uint32_t& value = mode == edit_mode::kEnemyParam1 ? e.param1 : e.param2;
  const bool up = hoveredId == kParam1Up || hoveredId == kParam2Up;
  const bool down = hoveredId == kParam1Down || hoveredId == kParam2Down;
  // Wraps within 0..255. Up from 255 or higher gives 0.
  if (up) value = value >= 255 ? 0 : value + 1;
  // Down from 0 gives 255, and a stored value above 256 first clamps, so 300 gives 255.
  if (down) value = value == 0 ? 255 : std::min<uint32_t>(value, 256) - 1;
}

void StageEditor::ActOnStageSubMode(int id) {
  // Ids other than the two step buttons give step 0, which the step modes ignore.
  const int step = id == kIncrease ? 1 : (id == kDecrease ? -1 : 0);
  switch (mode) {
    case edit_mode::kStageWidth:
    case edit_mode::kStageHeight: {
      if (step == 0) return;
      uint8_t& screens = mode == edit_mode::kStageWidth ? game.edit.editScreensX : game.edit.editScreensY;
      // The screen count is clamped into 1..3 before wrapping. The player and both scroll offsets
      // go back to 0 on each change.
      screens = StepWrapped(std::clamp<uint8_t>(screens, 1, 3), step, 1, 3);
      player.x = 0;
      player.y = 0;
      game.mission.scrollX = 0;
      game.mission.scrollY = 0;
      break;
    }
    case edit_mode::kAtmosphere:
      // Only the editor's copy changes here. The game's area follows on leaving the sub-mode.
      if (step != 0) atmosphere = StepWrapped(std::min<uint8_t>(atmosphere, 7), step, 0, 7);
      break;
    case edit_mode::kDarkness:
      if (id == kToggleDarkness) darkness = darkness == 0 ? 1 : 0;
      break;
    case edit_mode::kStealth:
      if (id == kToggleStealth) stealthMission = stealthMission == 0 ? 1 : 0;
      break;
    case edit_mode::kEquipCount: {
      if (step == 0) return;
      uint16_t& count = equipCounts[std::min<int>(selectedCount, kBulletCount - 1)];
      // A stored count above 99 is clamped first, so the narrowing to uint8_t loses nothing.
      // Counts wrap 0..99.
      count = StepWrapped(static_cast<uint8_t>(std::min<int>(count, kCountMax)), step, 0, kCountMax);
      break;
    }
    default: break;
  }
}

void StageEditor::LeaveStageSubMode() {
  // Only a changed atmosphere reloads the map chips and the mission number. The other sub-modes
  // just go back.
  if (mode == edit_mode::kAtmosphere && atmosphere != game.shell.area) {
    game.shell.area = atmosphere;
    LoadMapChips();
    game.shell.missionNumber = static_cast<uint8_t>(MissionOfAtmosphere(game.shell.area));
  }
  mode = edit_mode::kStageSettings;
}

void StageEditor::DrawEnemySettings() {
  SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
}

void StageEditor::DrawEnemySettingsValues() {
  for (int i = 0; i < 9; ++i) {
    const int y = 50 + 30 * i;
    // Each of the nine rows gets a value frame at x 237. A hovered row adds two additive layers
    // over it.
    DrawRectGraph(237, y, 0, 118, 269, 36, panelGraph, 1, 0);
    if (hoveredId == i) {
      SetDrawBlendMode(kBlendAdd, kFrameGlowStrength);
      DrawRectGraph(237, y, 0, 118, 269, 36, panelGraph, 1, 0);
      DrawRectGraph(237, y, 0, 168, 269, 36, panelGraph, 1, 0);
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
  const EditEnemy& e = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)];
  const uint32_t t = e.type;
  const NamedEntry* type = EnemyTypeEntry(t);
  // Values are shown only for a type that has an entry. An empty record shows just the frames.
  if (type == nullptr) return;
  const unsigned white = GetColor(255, 255, 255);
  constexpr char kNone[] = "-------";
  const EnemyKindRow& row = *FindEnemyKind(static_cast<int>(t));
  const bool infantry = Offers(t, edit_setting::kBehaviours);
  DrawFormatString(330, 61, white, "%s", type->name);
  DrawFormatString(330, 91, white, "%s", Offers(t, edit_setting::kEquipment) ? NameOr(TableEntry(kEquipment, kEquipmentCount, e.equipment), kNone) : kNone);
  const char* facing = kNone;
  // A kind with neither facing wording shows kNone for the facing.
  if (row.facingWords == FacingWords::kLooks) facing = e.facing == 1 ? "左向き" : "右向き";
  if (row.facingWords == FacingWords::kMovesFirst) facing = e.facing == 1 ? "左方向へ" : "右方向へ";
  DrawFormatString(330, 121, white, "%s", facing);
  const bool param1 = Offers(t, edit_setting::kParam1);
  const bool param2 = Offers(t, edit_setting::kParam2);
  if (param1) DrawFormatString(330, 151, white, "%d", static_cast<int>(e.param1));
  else DrawFormatString(330, 151, white, "%s", kNone);
  if (param2) DrawFormatString(330, 181, white, "%d", static_cast<int>(e.param2));
  else DrawFormatString(330, 181, white, "%s", kNone);
  const char* behaviours[4] = {kNone, kNone, kNone, kNone};
  // Behaviour names appear only for kinds that offer the behaviour setting. Indexes without a
  // table entry show kNone.
  if (infantry) {
    behaviours[0] = NameOr(TableEntry(kIdleBehaviours, kIdleBehaviourCount, e.initialBehaviour), kNone);
    behaviours[1] = NameOr(TableEntry(kIdleBehaviours, kIdleBehaviourCount, e.normalBehaviour), kNone);
    behaviours[2] = NameOr(TableEntry(kAttackBehaviours, kAttackBehaviourCount, e.attackBehaviour), kNone);
    behaviours[3] = NameOr(TableEntry(kAlertBehaviours, kAlertBehaviourCount, e.alertBehaviour), kNone);
  }
  for (int i = 0; i < 4; ++i) DrawFormatString(330, 211 + 30 * i, white, "%s", behaviours[i]);
}

void StageEditor::DrawStageSettings() {
  SetDrawBlendMode(kBlendAlpha, 168);
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  SetDrawBlendMode(kBlendNone, 0);
}

void StageEditor::DrawStageSettingsValues() {
  // glowWidth can differ from width: the left count frames are 250 wide but glow 269 wide.
  auto frame = [this](int x, int y, int sourceY, int width, bool glow, int glowWidth, int glowSourceY) {
    DrawRectGraph(x, y, 0, sourceY, width, 36, panelGraph, 1, 0);
    if (!glow) return;
    SetDrawBlendMode(kBlendAdd, kFrameGlowStrength);
    DrawRectGraph(x, y, 0, sourceY, glowWidth, 36, panelGraph, 1, 0);
    DrawRectGraph(x, y, 0, glowSourceY, glowWidth, 36, panelGraph, 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  };
  for (int i = 0; i < 5; ++i) frame(237, 25 + 30 * i, 118, 269, hoveredId == kWidthRow + i, 269, 168);
  for (int i = 0; i < kBulletsWithoutUnlock; ++i) frame(207, 250 + 35 * i, 216, 250, hoveredId == kCountRowBase + i, 269, 266);
  const bool unlocked = Unlocked();
  if (unlocked) {
    for (int i = 0; i < kBulletCount - kBulletsWithoutUnlock; ++i) {
      frame(607, 250 + 35 * i, 216, 170, hoveredId == kCountRowBase + kBulletsWithoutUnlock + i, 170, 266);
    }
  }
  const unsigned white = GetColor(255, 255, 255);
  DrawFormatString(330, 36, white, "%d", game.edit.editScreensX);
  DrawFormatString(330, 66, white, "%d", game.edit.editScreensY);
  // The atmosphere is stored from 0 and shown from 1.
  DrawFormatString(330, 96, white, "ステージ %d", atmosphere + 1);
  DrawFormatString(330, 126, white, "%s", darkness != 0 ? "暗闇ON" : "暗闇OFF");
  DrawFormatString(330, 156, white, "%s", stealthMission != 0 ? "オン" : "オフ");
  for (int i = 0; i < kBulletsWithoutUnlock; ++i) DrawFormatString(280, 261 + 35 * i, white, "%2d 発", equipCounts[i]);
  if (unlocked) {
    for (int i = kBulletsWithoutUnlock; i < kBulletCount; ++i) {
      DrawFormatString(680, 261 + 35 * (i - kBulletsWithoutUnlock), white, "%2d 発", equipCounts[i]);
    }
  }
}

// Help text for the hovered button of the current list mode. It returns nullptr where there is
// none to show.
const char* StageEditor::ListHelpLine() const {
  const int id = hoveredId;
  const bool none = id == kNoButton;
  switch (mode) {
    case edit_mode::kBlockList:
      if (id >= 0 && id < kBlockCount) return kBlocks[id].help;
      return "配置するブロックを選択します。右クリックでメインメニューへ戻ります。";
    case edit_mode::kItemList:
      // Nothing hovered must not be looked up in the description tables.
      if (id >= kBulletIdBase && id < kBulletIdBase + kBulletCount) return kBullets[id - kBulletIdBase].help;
      if (id >= kGadgetIdBase && id < kGadgetIdBase + kEditorGadgetCount) return kGadgets[id - kGadgetIdBase].help;
      if (id >= kItemIdBase && id < kItemIdBase + kEditorItemCount) return kEditorItems[id - kItemIdBase].help;
      return "配置するアイテムを選択します。右クリックでメインメニューへ戻ります。";
    case edit_mode::kEnemyList: return "配置する敵キャラを設定します。右クリックでメインメニューへ戻ります。";
    case edit_mode::kEnemySettings: return EnemyHelpLine();
    case edit_mode::kStageSettings:
      switch (id) {
        // 140..144 are kWidthRow plus the row index.
        case 140: return "ステージの横幅(画面数)を変更します。（１～３）";
        case 141: return "ステージの縦幅(画面数)を変更します。（１～３）";
        case 142: return "ステージの雰囲気を変更します。";
        case 143: return "ステージが暗闇に包まれているかを変更します。";
        case 144: return "ステルスミッションを設定します。";
        default:
          if (id >= kCountRowBase && id < kCountRowBase + kBulletCount) return kBullets[id - kCountRowBase].help;
          return "ステージの設定を変更します。右クリックでメインメニューへ戻ります。";
      }
    default: break;
  }
  // Past the list modes, only an enemy sub-mode with a hovered button has help of its own.
  if (none || !IsEnemySubMode(mode)) return nullptr;
  const EditEnemy& e = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)];
  const EnemyKindRow* row = OfferedKind(e.type);
  switch (mode) {
    // The id minus kTypeIdBase gives back the kind, as in ActOnEnemySubList.
    case edit_mode::kEnemyType: return HelpOf(EnemyTypeEntry(static_cast<uint32_t>(id - kTypeIdBase)));
    case edit_mode::kEnemyFacing:
      return row != nullptr && row->facingHelp != nullptr ? row->facingHelp : "敵キャラが最初に向いている方向を選択します。";
    case edit_mode::kEnemyEquipment: return HelpOf(TableEntry(kEquipment, kEquipmentCount, id - kEquipmentIdBase));
    // The parameter help comes from the selected kind's row, and is absent for a type that is not
    // offered.
    case edit_mode::kEnemyParam1: return row != nullptr ? row->param1.stepping : nullptr;
    case edit_mode::kEnemyParam2: return row != nullptr ? row->param2.stepping : nullptr;
    case edit_mode::kEnemyInitial: return HelpOf(TableEntry(kIdleBehaviours, kIdleBehaviourCount, id - kInitialIdBase));
    case edit_mode::kEnemyNormal: return HelpOf(TableEntry(kIdleBehaviours, kIdleBehaviourCount, id - kNormalIdBase));
    case edit_mode::kEnemyAttack: return HelpOf(TableEntry(kAttackBehaviours, kAttackBehaviourCount, id - kAttackIdBase));
    case edit_mode::kEnemyAlert: return HelpOf(TableEntry(kAlertBehaviours, kAlertBehaviourCount, id - kAlertIdBase));
    default: return nullptr;
  }
}

// With nothing hovered it shows the screen's general help, and for an empty record it prompts for
// the type first. Rows the kind does not offer have no help.
const char* StageEditor::EnemyHelpLine() const {
  const int id = hoveredId;
  if (id == kNoButton) {
    return "敵キャラのステータスを設定します。まずは敵のタイプから設定します。右クリックで敵キャラ選択へ戻ります。";
  }
  const uint32_t t = game.edit.editEnemies[std::clamp(selectedEnemySlot, 0, kStageEnemyRecords - 1)].type;
  if (t == enemy_kind::kEmptyRecord) return "まずは敵のタイプから設定します。";
  const EnemyKindRow* row = OfferedKind(t);
  const bool infantry = Offers(t, edit_setting::kBehaviours);
  switch (id) {
    case 0: return "敵のタイプを選択します。";
    case 1: return Offers(t, edit_setting::kEquipment) ? "歩兵タイプの敵キャラの装備を選択します。" : nullptr;
    case 2: return "敵キャラが最初に向いている方向を選択します。";
    case 3: return row != nullptr ? row->param1.row : nullptr;
    case 4: return row != nullptr ? row->param2.row : nullptr;
    case 5: return infantry ? "ゲーム開始時に取る行動を選択します。プレイヤーを見つけるまでこの行動は続きます。" : nullptr;
    case 6: return infantry ? "一度プレイヤーを発見し、警戒モードが解かれたときにとる通常行動を選択します。" : nullptr;
    case 7: return infantry ? "プレイヤーを発見している時の行動を選択します。" : nullptr;
    case 8: return infantry ? "プレイヤーを見失った時（警戒中）の行動を選択します。" : nullptr;
    case kPlaceOnMap: return "この敵をマップに配置します。";
    case kClearSlot: return "この敵の情報を消去します。";
    default: return nullptr;
  }
}

void StageEditor::DrawEnemyMarker(int slot, int x, int y) {
  // Grid codes past the twentieth slot name no enemy.
  if (slot < 0 || slot >= kStageEnemyRecords) return;
  const EditEnemy& e = game.edit.editEnemies[slot];
  // Types past kLast never reach FindEnemyKind, and a type without a kind row draws nothing.
  const EnemyKindRow* row = e.type <= static_cast<uint32_t>(enemy_kind::kLast) ? FindEnemyKind(static_cast<int>(e.type)) : nullptr;
  if (row == nullptr) return;
  // Only pictures marked mirrored flip, and only when the enemy faces left.
  const int mirror = e.facing == 1 ? 1 : 0;
  // A camera's cell shows its angle.
  auto cameraSource = [&e](int* sx, int* sy) {
    // param1 picks one of seven cells. For example, 90 is below 105 and gives (80, 80), and
    // anything from 130 up gives (80, 160).
    const uint32_t a = e.param1;
    if (a < 45) { *sx = 80; *sy = 0; }
    else if (a < 60) { *sx = 160; *sy = 0; }
    else if (a < 75) { *sx = 0; *sy = 80; }
    else if (a < 105) { *sx = 80; *sy = 80; }
    else if (a < 120) { *sx = 160; *sy = 80; }
    else if (a < 130) { *sx = 0; *sy = 160; }
    else { *sx = 80; *sy = 160; }
  };
  for (const EditorPicture& p : row->pictures) {
    // A picture whose sheet is 0 is skipped, so a kind can list fewer pictures than the array
    // holds.
    if (p.sheet == 0) continue;
    int sx = p.sx, sy = p.sy;
    if (p.byAngle) cameraSource(&sx, &sy);
    DrawRectGraph(x + p.dx, y + p.dy, sx, sy, p.w, p.h, game.shell.graphs[enemy_sheet::Slot(p.sheet)], 1, p.mirrored ? mirror : 0);
  }
}
