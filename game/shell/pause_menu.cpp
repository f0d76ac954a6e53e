// The pause menu and the weapon and gadget lists shown while the mission is paused.
#include "game/shell/pause_menu.h"

#include "game/editor/stage_editor.h"
#include "game/editor/vr_menu.h"
#include "game/mission/hud.h"
#include "game/data/loadouts.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/user_files.h"
#include "game/shell/game_over.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

namespace act = player_action;

// Graph slot numbers passed to Graph(). kListSetUp and kListRunning are values of
// game.shell.screenTimer that tell whether a list page has placed its cursor yet.
constexpr int kGraphPauseSheet = 15, kGraphListBack = 18, kGraphStrings = 71, kGraphUi = 1;
// List rows are drawn upward from y 490, 36 pixels apart, so row k sits at y 490 - 36k.
constexpr int kPauseRowPitch = 36, kFirstRowY = 490;
constexpr int kListSetUp = 0, kListRunning = 1;

// The x of each list row, giving the list a curve. There is one entry per possible weapon, as
// kGadgetArc has one per gadget, so any owned count fits.
constexpr int kWeaponArc[13] = {534, 543, 550, 554, 557, 559, 560, 559, 557, 554, 550, 543, 534};
constexpr int kGadgetArc[10] = {36, 27, 20, 16, 13, 11, 10, 11, 13, 16};

// Descriptions are indexed by weapon number, not by list position.
const char* const kWeaponNotes[13] = {
    "歩兵を一定時間眠らせることができる。また、ガラス程度なら破壊できる。",
    "強力な麻酔弾。強化歩兵を一定時間眠らせることができる。",
    "基本的な金属弾。木箱・的・ボム兵を壊すことができる。歩兵に使っても、効果はない。",
    "強力な金属弾。鉄の箱を破壊することができる。",
    "精密機械を一定時間機能停止させる。また、停止中のボム兵を起動させることが出来る。",
    "強化スパーク弾。銃器のついた精密機械を一定時間機能停止させる。",
    "ライトを一定時間機能停止させる。",
    "シールドを発生させ、レーザーポインタや敵の弾を防ぐことができる。前方にしか撃ち出せない。",
    "箱類・的・モンスターを貫通し、破壊できる。歩兵に使っても、効果はない。",
    "一定時間煙幕を張り、レーザーポインタを防ぐことができる。弧を描くように撃ち出される。",
    "着弾した相手に大きな衝撃を与え、気絶させることができる。殺傷能力は無い。",
    "頭上のブロックにワイヤーを発射し、そこを基点に上下移動をすることが出来る。",
    "炎の弾を撃ち出し、特定のブロックを燃やすことができる。",
};
const char* const kGadgetNotes[10] = {
    "ガジェットの装備を解除する。",
    "携帯用食品。選択画面で決定キーで仕様できる。また、装備をすることも可能。事故対策に。",
    "装備すると画面右上に表示される。敵と自分の位置関係を把握するのに最適。",
    "見えないレーザーポインタを表示できる。また、音の発生も視認できる。",
    "全ての重火器の発砲音を消す。",
    "音の鳴る床の上を走っても、音がならない。",
    "光・闇関係なく、完全に透明になる。",
    "光と闇の効果を反転する。明るい場所で見つからなくなり、暗い場所で見つかる。",
    "装備してじっとしていれば見つからない。(移動中は見つかる)",
    "弾丸の消費がなくなる。",
};

unsigned TextColour() { return GetColor(kMenuTextRed, kMenuTextGreen, kMenuTextBlue); }

// A selected label is drawn a second time in additive blend to make it glow.
void Label(int x, int y, const char* text, bool selected) {
  DrawFormatString(x, y, TextColour(), "%s", text);
  if (!selected) return;
  SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
  DrawFormatString(x, y, TextColour(), "%s", text);
  SetDrawBlendMode(kBlendNone, 0);
}

void ResetPlayerPlace() {
  game.mission.scrollX = game.mission.scrollY = 0;
  player.x = player.y = 0;
}

// ---- Page 0 ----

const char* BackLabel() {
  if (game.shell.gameMode == kModeEditorTestPlay) return "Back to Edit";
  if (game.shell.gameMode == kModeVr) return "Back to VR Menu";
  return "Back to Title";
}

// Story mode restores the checkpoint, and third-story mode gives the mission-start loadout. Both
// then reload the stage, copy the save record back over the checkpoint bytes and count one
// incapacitation. VR mode reloads with its own loadout. Editor test play goes to the retest state
// with the player and scroll at the origin.
void Restart() {
  switch (game.shell.gameMode) {
    case kModeStory:
    case kModeThirdStory:
      if (game.shell.gameMode == kModeStory) {
        RestoreCheckpoint();
      } else {
        GiveMissionStartLoadout(1);
      }
      PlaySoundEffect(kSoundConfirm);
      game.shell.gameState = STATE_STAGE_LOAD;
      game.shell.screenEntered = 0;
      for (int i = 0; i < kSaveRecordBytes; ++i) game.files.checkpoint[i] = game.files.saveRecord[i];
      ++game.shell.incapacitations;
      break;
    case kModeVr:
      RestoreCheckpoint();
      SetUpVrMissionLoadout();
      PlaySoundEffect(kSoundConfirm);
      game.shell.gameState = STATE_STAGE_LOAD;
      game.shell.screenEntered = 0;
      break;
    case kModeEditorTestPlay:
      player.action = act::kFree;
      game.shell.gameState = STATE_EDIT_RETEST;
      game.editor.Create();
      game.shell.screenEntered = 0;
      ResetPlayerPlace();
      break;
    default:
      break;
  }
}

// Editor test play returns to the slot list if it was started from there, clearing that flag;
// otherwise it returns to the editor. VR returns to its menu, and any other mode to the title.
void GoBack() {
  PlaySoundEffect(kSoundConfirm);
  switch (game.shell.gameMode) {
    case kModeEditorTestPlay:
      if (game.shell.playedFromSlotList == 0) {
        player.action = act::kFree;
        game.shell.gameState = STATE_EDIT_RETURN;
      } else {
        game.shell.gameState = STATE_EDIT_SLOT_SELECT;
        game.shell.playedFromSlotList = 0;
      }
      game.editor.Create();
      ResetPlayerPlace();
      game.shell.menuCursor = 0;
      game.shell.screenEntered = 0;
      StopMusic();
      break;
    case kModeVr:
      game.shell.gameState = STATE_VR_MENU;
      game.vrMenu.Create();
      game.shell.screenEntered = 0;
      ResetPlayerPlace();
      game.shell.menuCursor = 0;
      StopMusic();
      break;
    default:
      game.shell.gameState = STATE_TITLE;
      game.shell.screenEntered = 0;
      break;
  }
}

void PauseMenuPage(int pad) {
  // The third row's wording follows the game mode through BackLabel.
  const char* labels[3] = {"Cancel", "ReStart", BackLabel()};
  for (int r = 0; r < 3; ++r) {
    const bool cursor = game.shell.menuCursor == r;
    const int x = 250 + 30 * r, y = 230 + 40 * r;
    DrawRectGraph(x, y, 0, cursor ? 69 : 0, 228, 34, Graph(kGraphPauseSheet), 1, 0);
    if (cursor) DrawMenuHighlight(x, y - 1, 0);
    Label(320 + 30 * r, 238 + 40 * r, labels[r], cursor);
  }
  const bool up = (pad & kPadUp) != 0, down = (pad & kPadDown) != 0;
  const bool confirm = ActionHeld(kActionConfirm), pause = ActionHeld(kInputPause);
  // With none of the four inputs held, the latch clears. Otherwise only the first frame of a press
  // acts.
  if (!up && !down && !confirm && !pause) {
    game.shell.keyLatch = 0;
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  // Confirm is handled before the pause key, and the pause key before up and down.
  if (confirm) {
    const int row = game.shell.menuCursor;
    // The cursor is reset before acting, so the menu opens on Cancel the next time.
    game.shell.menuCursor = 0;
    if (row == 0) {
      PlaySoundEffect(kSoundCancel);
      game.mission.paused = 0;
      player.fireHeld = 1;  // the confirm that closed the menu is no shot
    } else if (row == 1) {
      Restart();
    } else {
      GoBack();
    }
    return;
  }
  if (pause) {
    game.shell.menuCursor = 0;
    game.mission.paused = 0;
    return;
  }
  // Up adds 2 mod 3, which is one row back: from row 0 it gives 2.
  game.shell.menuCursor = up ? (game.shell.menuCursor + 2) % 3 : (game.shell.menuCursor + 1) % 3;
  PlaySoundEffect(kSoundCursor);
}

// ---- Pages 1 and 2 ----

struct OwnedList {
  // The numbers of the weapons or gadgets the player owns, in ascending order. The list cursor
  // indexes this array, not the numbers.
  int entries[13];
  int count = 0;
};

OwnedList OwnedWeapons() {
  OwnedList l;
  for (int w = 0; w <= 12; ++w) {
    if (player.weapons[w] != kNotOwned) l.entries[l.count++] = w;
  }
  return l;
}

OwnedList OwnedGadgets() {
  OwnedList l;
  for (int g = 0; g <= 9; ++g) {
    if (player.gadgets[g] != kNotOwned) l.entries[l.count++] = g;
  }
  return l;
}

// Returns the list position of the given number, or 0 when the player does not own it.
int PositionOf(const OwnedList& l, int entry) {
  for (int i = 0; i < l.count; ++i) {
    if (l.entries[i] == entry) return i;
  }
  return 0;
}

// Clamps the value to 0..99. One digit is drawn at x; two digits put the tens at tensX and the
// units at x. For example, 37 draws 3 at tensX and 7 at x.
void ListDigits(int value, int x, int tensX, int y) {
  if (value > 99) value = 99;
  if (value < 0) value = 0;
  auto digit = [y](int d, int at) { DrawRectGraph(at, y, 126, 201 + 20 * d, 12, 15, Graph(kGraphStrings), 1, 0); };
  if (value < 10) {
    digit(value, x);
  } else {
    digit(value / 10, tensX);
    digit(value % 10, x);
  }
}

void DescriptionBox(int leftX, int rightX, int textX, const char* text) {
  // The bar is tinted, then full brightness is restored before the text is drawn.
  SetDrawBright(168, 168, 255);
  DrawRectGraph(leftX, 531, 0, 186, 240, 34, Graph(kGraphUi), 1, 0);
  DrawRectGraph(rightX, 531, 0, 223, 335, 34, Graph(kGraphUi), 1, 0);
  SetDrawBright(255, 255, 255);
  DrawFormatString(textX, 542, TextColour(), "%s", text);
}

void DrawWeaponList(const OwnedList& l) {
  DrawRectGraph(500, 0, 0, 0, 300, 600, Graph(kGraphListBack), 1, 0);
  for (int k = 0; k < l.count; ++k) {
    const int w = l.entries[k];
    const int x = kWeaponArc[k], y = kFirstRowY - kPauseRowPitch * k;
    const bool cursor = k == game.shell.menuCursor;
    DrawRectGraph(x, y, 0, cursor ? 69 : 0, 228, 34, Graph(kGraphPauseSheet), 1, 1);
    if (cursor) DrawMenuHighlight(x - 10, y - 1, 1);
    // The item icon column is the weapon number times 25 in the item sheet. The name is the
    // pause-sheet row at y 121 + 20 times the weapon number.
    DrawRectGraph(x + 15, y + 5, w * 25, 280, 25, 18, Graph(graph_slot::kItemSheet), 1, 0);
    DrawRectGraph(x + 45, y + 5, 0, 121 + 20 * w, 100, 20, Graph(kGraphPauseSheet), 1, 0);
    DrawRectGraph(x + 140, y + 7, 0, 440, 20, 20, Graph(kGraphStrings), 1, 0);
    // Counts are read as signed 16-bit, so a negative count is clamped to 0 by ListDigits.
    ListDigits(static_cast<int16_t>(player.weapons[w]), x + 163, x + 155, y + 7);
  }
  // ListPage keeps the cursor below l.count, so this lookup stays inside the owned entries.
  if (l.count > 0) DescriptionBox(110, 350, 127, kWeaponNotes[l.entries[game.shell.menuCursor]]);
}

void DrawGadgetList(const OwnedList& l) {
  DrawRectGraph(0, 0, 0, 0, 300, 600, Graph(kGraphListBack), 1, 1);
  for (int k = 0; k < l.count; ++k) {
    const int g = l.entries[k];
    const int x = kGadgetArc[k], y = kFirstRowY - kPauseRowPitch * k;
    const bool cursor = k == game.shell.menuCursor;
    DrawRectGraph(x, y, 0, cursor ? 69 : 0, 228, 34, Graph(kGraphPauseSheet), 1, 0);
    if (cursor) DrawMenuHighlight(x, y - 1, 0);
    DrawRectGraph(x + 50, y + 5, g * 25, 300, 25, 18, Graph(graph_slot::kItemSheet), 1, 0);
    DrawRectGraph(x + 75, y + 5, 116, 121 + 20 * g, 100, 20, Graph(kGraphPauseSheet), 1, 0);
    // Gadget 0, which removes the gadget, has no count.
    if (g != 0) {
      DrawRectGraph(x + 170, y + 7, 0, 440, 20, 20, Graph(kGraphStrings), 1, 0);
      ListDigits(static_cast<int16_t>(player.gadgets[g]), x + 193, x + 185, y + 7);
    }
  }
  if (l.count > 0) DescriptionBox(120, 360, 132, kGadgetNotes[l.entries[game.shell.menuCursor]]);
}

void CloseList() {
  game.mission.paused = 0;
  player.fireHeld = 1;  // a confirm still held from eating a ration is no shot
  game.shell.menuCursor = 0;
  game.shell.screenTimer = kListSetUp;
}

void PickWeapon(const OwnedList& l) {
  // The latch is set so that input still held after the list closes counts as already handled.
  game.shell.keyLatch = 1;
  Player& p = player;
  if (l.count > 0) {
    const int chosen = l.entries[game.shell.menuCursor];
    // Leaving the wire weapon while its wire is in phase 1 or 2 cancels the wire: the player is
    // freed and every wire shot is removed.
    if (p.selectedWeapon == loadout::kWireWeapon && chosen != loadout::kWireWeapon && (p.wirePhase == 1 || p.wirePhase == 2)) {
      p.wirePhase = 0;
      p.action = act::kFree;
      RemoveShotsOfKind(shot_kind::kWire);
    }
    // Picking the weapon already selected, unless it is the wire, frees the player and restarts
    // the action timer.
    if (chosen == p.selectedWeapon && chosen != loadout::kWireWeapon) {
      p.action = act::kFree;
      p.actionTimer = 0;
    }
    p.selectedWeapon = static_cast<int16_t>(chosen);
  }
  CloseList();
}

void PickGadget(const OwnedList& l) {
  Player& p = player;
  if (l.count > 0) {
    const int chosen = l.entries[game.shell.menuCursor];
    p.selectedGadget = static_cast<uint8_t>(chosen);
    // Hiding starts only when the box is picked while the player stands free on the ground,
    // neither falling nor climbing. Any other pick clears it.
    p.hiding = chosen == gadget::kBox && p.onGround != 0 && p.flight != Flight::kFall && p.climbing == 0 && p.action == act::kFree ? 1 : 0;
  }
  PlaySoundEffect(kSoundGadgetChange);
  CloseList();
}

void EatRation() {
  Player& p = player;
  // Nothing happens with no rations left or at full life. Otherwise it heals 50, capped at 100: 70
  // becomes 100 and 30 becomes 80, each using one ration.
  if (static_cast<int16_t>(p.gadgets[gadget::kRation]) < 1 || p.life == 100) return;
  p.life = p.life + 50 > 100 ? 100 : p.life + 50;
  --p.gadgets[gadget::kRation];
  PlaySoundEffect(kSoundRation);
}

void ListPage(int pad, bool weapons) {
  const OwnedList l = weapons ? OwnedWeapons() : OwnedGadgets();
  // On a list's first frame, the cursor starts on the item currently selected and the hold
  // counters reset.
  if (game.shell.screenTimer == kListSetUp) {
    game.shell.screenTimer = kListRunning;
    game.shell.menuCursor = PositionOf(l, weapons ? player.selectedWeapon : player.selectedGadget);
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
  }
  // Keeps the cursor inside the list whenever it has fewer rows than the cursor value.
  if (game.shell.menuCursor >= l.count) game.shell.menuCursor = 0;
  if (weapons) {
    DrawWeaponList(l);
  } else {
    DrawGadgetList(l);
  }
  // The list stays open while its button is held. Releasing the button picks the item under the
  // cursor and ends the pause.
  if (!ActionHeld(weapons ? kInputWeapon : kInputGadget)) {
    if (weapons) {
      PickWeapon(l);
    } else {
      PickGadget(l);
    }
    return;
  }
  // On the gadget list, confirm eats a ration once per press, and only when the cursor is on
  // rations.
  if (!weapons && ActionHeld(kActionConfirm)) {
    if (game.shell.keyLatch == 0 && l.count > 0 && l.entries[game.shell.menuCursor] == gadget::kRation) EatRation();
    game.shell.keyLatch = 1;
  }
  const bool up = (pad & kPadUp) != 0, down = (pad & kPadDown) != 0;
  if (!up && !down) {
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
    // The latch clears only once confirm is also released, so a held confirm eats just one ration.
    if (!ActionHeld(kActionConfirm)) game.shell.keyLatch = 0;
    return;
  }
  ListCursorStep(up, l.count);
}

}  // namespace

void ListCursorStep(bool up, int rows) {
  // A held direction moves once, then every frame once it has been held 20 frames.
  bool move = false;
  if (game.shell.holdFrames == 0) {
    move = true;
    game.shell.holdFrames = 1;
  } else if (game.shell.holdFrames >= kMenuRepeatDelay) {
    move = true;
  } else {
    ++game.shell.holdFrames;
  }
  // An empty list has nowhere to move to.
  if (!move || rows <= 0) return;
  // Rows are drawn upward, so up goes to the next higher index. With 4 rows, up from 3 wraps to 0
  // and down from 0 goes to 3.
  game.shell.menuCursor = up ? (game.shell.menuCursor + 1) % rows : (game.shell.menuCursor + rows - 1) % rows;
  PlaySoundEffect(kSoundCursor);
}

void UpdatePauseMenu(int pad) {
  // pauseMenuPage selects the page that runs; any other value runs nothing.
  switch (game.mission.pauseMenuPage) {
    case 0: PauseMenuPage(pad); break;
    case 1: ListPage(pad, true); break;
    case 2: ListPage(pad, false); break;
    default: break;
  }
}
