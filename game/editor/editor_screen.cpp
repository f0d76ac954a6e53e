// The editing screen (state 50): the map drawn from the grid, painting with the mouse on
// the 40-pixel grid, scrolling over up to 3 x 3 screens, the main menu, the save dialog
// with its typed name, and the keyboard's second path.
#include <algorithm>
#include <cstring>

#include "game/editor/editor_tables.h"
#include "game/editor/stage_editor.h"
#include "game/mission/map_objects.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/screen_metrics.h"
#include "game/data/stage_format.h"
#include "runtime/api.h"

namespace {

constexpr int kCell = stage_record::kCellSize;
constexpr int kScreenColumns = 20, kScreenRows = 15;

constexpr int kPadDirections = kPadDown | kPadLeft | kPadRight | kPadUp;
constexpr int kThirdAction = 3;
constexpr int kMainMenuEntries = 6;
// Rows of the cursor past which the keys scroll rather than move.
constexpr int kScrollRowFrom = 8, kScrollColumnFrom = 8, kScrollLeftBelow = 11;

constexpr int kStartCellWidth = 120, kStartCellHeight = 108;

constexpr int kMainMenuTestPlay = 0, kMainMenuBlocks = 1, kMainMenuEnemies = 2, kMainMenuStage = 3,
              kMainMenuSave = 4, kMainMenuQuit = 5, kMainMenuItems = 6;
constexpr int kSaveButton = 0, kCancelButton = 1;
constexpr int kStageNameInputBytes = 50;

// Scroll strips: the drawn strip and the inner area that scrolls.
struct Strip {
  int x1, y1, x2, y2;
  int innerX1, innerY1, innerX2, innerY2;
};
constexpr Strip kStrips[4] = {
    {780, 270, 800, 330, 781, 271, 799, 329},  // right
    {0, 270, 20, 330, 1, 271, 19, 329},        // left
    {370, 0, 430, 20, 371, 1, 429, 19},        // top
    {370, 580, 430, 600, 371, 581, 429, 599},  // bottom
};


int ScreensOf(uint8_t screens) { return std::clamp<int>(screens, 1, 3); }
int MaxScrollX() { return (ScreensOf(game.edit.editScreensX) - 1) * kScreenColumns; }
int MaxScrollY() { return (ScreensOf(game.edit.editScreensY) - 1) * kScreenRows; }

unsigned Colour(int r, int g, int b) { return GetColor(r, g, b); }

}  // namespace

// Bits 1 and 2 of the runtime's mouse-button mask. The result is the pointer position plus the
// left and right buttons, counting only presses that began on the picture.
StageEditor::Mouse StageEditor::ReadMouse() {
  constexpr int kLeftButton = 1, kRightButton = 2;
  Mouse m;
  GetMousePosition(&m.x, &m.y);
  // Over a black bar of a full screen, or beyond the window, the pointer lies outside the
  // picture: a press made there belongs to nothing the editor shows, not even when the
  // pointer is then dragged onto the picture with the button still down.
  m.onPicture = m.x >= 0 && m.y >= 0 && m.x < kScreenWidth && m.y < kScreenHeight;
  // Only the two buttons the editor uses are kept; any other bits in the mask are dropped here.
  const int held = GetMouseButtons() & (kLeftButton | kRightButton);
  // Only a button that went down this frame while the pointer was off the picture is marked.
  // Example: left is pressed at y = -5, so held is 1 and buttonsHeld was 0, and bit 1 is marked.
  // Next frame the pointer is on the picture with left still down; held & ~buttonsHeld is 0, so
  // the mark stays and left is not reported.
  if (!m.onPicture) buttonsPressedOff |= held & ~buttonsHeld;
  // A released button loses its mark, so the next press of it is judged afresh by where it
  // happens.
  buttonsPressedOff &= held;
  buttonsHeld = static_cast<uint8_t>(held);
  // A press that began on the picture still counts after a drag off it; MapMouse checks onPicture
  // itself before painting.
  const int counted = held & ~buttonsPressedOff;
  m.left = (counted & kLeftButton) != 0;
  m.right = (counted & kRightButton) != 0;
  return m;
}

// Hit testing and drawing happen in one pass. If buttons overlap, hoveredId keeps the last one
// hit. Update resets it to kNoButton first, so a pointer over no button leaves kNoButton.
void StageEditor::HitTestAndDrawButtons(const Mouse& m) {
  for (EditorButton& button : buttons) {
    if (button.HitTest(m.x, m.y)) hoveredId = button.id;
    button.Draw();
  }
}

void StageEditor::DrawTitlePanel() {
  DrawRectGraph(10, 10, 0, 25, 350, 41, panelGraph, 1, 0);
  DrawFormatString(90, 24, Colour(9, 176, 254), "%s", "ゼンモル神社 地下訓練場 (Edit Mode)");
  DrawFormatString(380, 12, Colour(255, 255, 255), "%s", "※このモードはマウスとキーボードで操作を行います。");
  DrawFormatString(380, 32, Colour(255, 96, 96), "%s", "※また、ネタバレが含まれています。");
}

void StageEditor::DrawPointer(const Mouse& m) { DrawGraph(m.x, m.y, pointerGraph, 1); }

void StageEditor::PlayCursorSound() { PlaySoundHandle(cursorSound, 1, 1); }

// Turns a row of the block list into a tile code. An index outside the table is cast and returned
// as the code itself.
uint8_t StageEditor::BlockTileCode(int index) {
  if (index >= 0 && index < kBlockCount) return kBlocks[index].code;
  return static_cast<uint8_t>(index);
}

// editSkin runs from 0 to this count. The value equal to the count selects the eraser in
// DrawPreview and PaintCell. Example: code 21 gives 4, so skins 0 to 3 paint codes 21 to 24 and
// skin 4 erases. Code 95 gets 3 skins only when the prefs byte at kEditorUnlockByte is nonzero.
uint8_t StageEditor::SkinCount() const {
  switch (game.edit.editBlockCode) {
    case 21: return 4;
    case 25: return 5;
    case 35: case 41: case 79: case 83: case 86: return 3;
    case 38: case 44: case 56: case 75: case 190: return 2;
    case 47: return 9;
    case 95: return game.files.prefsFile[kEditorUnlockByte] != 0 ? 3 : 1;
    default: return 1;
  }
}

// The cursor cell lives in the player's position and counts cells on the visible screen, not on
// the map. The map cell is this value plus the scroll.
int& StageEditor::CursorColumn() { return player.x; }
int& StageEditor::CursorRow() { return player.y; }

void StageEditor::EnterEditingScreen(const Mouse& m) {
  LoadScreenGraphics();
  game.shell.screenEntered = 1;
  // The cursor cell starts under the pointer: back from test play the mouse has not moved,
  // and the preview would otherwise wait at the top-left cell until it does. The cell is
  // kept in the player's place, which play leaves anywhere: with the pointer off the
  // picture the cell starts at the top left.
  CursorColumn() = 0;
  CursorRow() = 0;
  PlaceCursorAt(m);
  // Scroll is counted in cells, not pixels; drawing multiplies it by kCell.
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  game.shell.area = atmosphere;
  mode = edit_mode::kMap;
  // Every entry to the screen selects code 25 with its first skin, whatever was chosen before test
  // play.
  game.edit.editBlockCode = 25;
  game.edit.editSkin = 0;
  GetMouseWheel();  // a turn made before the screen opened is dropped, not read as this frame's
  LoadMapChips();
  // lastMode is set right after the build, so the check in Update this same frame does not build
  // the buttons a second time.
  BuildButtons();
  lastMode = mode;
  // The click that opened the stage may still be held: it must not paint.
  if (m.left) clickHeld = 1;
}

// Each frame reads the mouse, enters the screen if needed, and rebuilds the buttons on a mode
// change. It then draws the map, the overlay for the current mode, the help bar and the pointer.
// Only after drawing does it run the handler for that mode, so the handlers see the hoveredId
// found by this frame's hit test.
void StageEditor::Update(int pad) {
  Mouse m = ReadMouse();
  // leftHeldFrames counts consecutive frames with left held, stopping at kHeldFramesMax, and drops
  // to 0 on release.
  leftHeldFrames = m.left ? static_cast<uint8_t>(std::min(leftHeldFrames + 1, kHeldFramesMax)) : 0;
  if (game.shell.screenEntered == 0) EnterEditingScreen(m);
  if (lastMode != mode || rebuildButtons != 0) BuildButtons();
  lastMode = mode;

  DrawBox(0, 0, kScreenWidth, kScreenHeight, Colour(0, 0, 0), 1);
  DrawMap();
  DrawGridAndCursor();

  // Key handling in PadPath may later overwrite this with the menu cursor, which makes the help
  // line follow the keys.
  hoveredId = kNoButton;
  switch (mode) {
    case edit_mode::kMap:
      DrawEdgeStrips(m);
      DrawPreview(m);
      break;
    case edit_mode::kMainMenu:
    case edit_mode::kBlockList:
    case edit_mode::kEnemyList:
    case edit_mode::kItemList:
      SetDrawBlendMode(kBlendAlpha, kHalfStrength);
      DrawBox(0, 0, kScreenWidth, kScreenHeight, Colour(0, 0, 0), 1);
      SetDrawBlendMode(kBlendNone, 0);
      HitTestAndDrawButtons(m);
      break;
    case edit_mode::kSaveDialog:
      // The save dialog dims the map more than the menus do: alpha 168 rather than kHalfStrength.
      SetDrawBlendMode(kBlendAlpha, 168);
      DrawBox(0, 0, kScreenWidth, kScreenHeight, Colour(0, 0, 0), 1);
      SetDrawBlendMode(kBlendNone, 0);
      DrawRectGraph(200, 200, 0, 0, 350, 70, panelGraph, 1, 0);
      DrawKeyInputString(222, 240, keyInput);
      // Enter and Escape do not close the dialog: only its buttons do.
      if (CheckKeyInput(keyInput) > 0) SetActiveKeyInput(keyInput);
      HitTestAndDrawButtons(m);
      break;
    default:
      // The settings screens are chosen by mode ranges, so new sub-modes must stay between the
      // bounds named here to be drawn.
      if (mode == edit_mode::kEnemySettings || (mode >= edit_mode::kEnemyType && mode <= edit_mode::kEnemyAlert)) {
        DrawEnemySettings();
        HitTestAndDrawButtons(m);
        DrawEnemySettingsValues();
      } else if (mode == edit_mode::kStageSettings || (mode >= edit_mode::kStageWidth && mode <= edit_mode::kEquipCount)) {
        DrawStageSettings();
        HitTestAndDrawButtons(m);
        DrawStageSettingsValues();
      }
      break;
  }
  DrawHelpBar();
  DrawPointer(m);
  // Once left is released, clickHeld clears and painting is allowed on the next press.
  if (!m.left) clickHeld = 0;

  // The wheel is read here, after drawing, and only the handlers use it. EnterEditingScreen has
  // already discarded any turn made before entry.
  m.wheel = GetMouseWheel();
  // The mode is captured before the handlers run, because they can change it. The position is then
  // stored only for frames that began on the map.
  const bool onMap = mode == edit_mode::kMap;
  switch (mode) {
    case edit_mode::kMap: MapMouse(m); break;
    case edit_mode::kMainMenu: MainMenuMouse(m); break;
    case edit_mode::kSaveDialog: SaveDialogMouse(m); break;
    default: RunListMouse(m); break;
  }
  // Keys work only on the map, the main menu and the block list. The other lists and the dialog
  // are mouse-only here.
  if (mode == edit_mode::kMap || mode == edit_mode::kMainMenu || mode == edit_mode::kBlockList) PadPath(pad);
  // The last position is the one the map saw: a pointer moved over a menu or a list moves the
  // cursor cell when the map comes back, so that the next click places under the pointer and
  // not where the click that opened the menu left the cell.
  if (onMap) {
    game.edit.lastMouseX = m.x;
    game.edit.lastMouseY = m.y;
  }
}

// Every cell of the stage is visited, not just the visible screen. The code ranges are tested in
// order, so a code is drawn by the first range that contains it.
void StageEditor::DrawMap() {
  const int sx = game.mission.scrollX * kCell, sy = game.mission.scrollY * kCell;
  for (int col = 0; col < kMapColumns; ++col) {
    for (int row = 0; row < kMapRows; ++row) {
      const int code = game.mission.mapGrid[GridIndex(col, row)];
      if (code == 0) continue;
      if (code >= tile::kStartFirst && code <= tile::kStartLast) {
        // The 120 by 108 start sprite is shifted up and left over its cell. Its column in
        // charGraph is the offset of the code from kStartFirst.
        DrawRectGraph(col * kCell - 40 - sx, row * kCell - 55 - sy, (code - tile::kStartFirst) * kStartCellWidth, 0,
                      kStartCellWidth, kStartCellHeight, charGraph, 1, 0);
      } else if (code >= tile::kPickupFirst && code <= tile::kLastMapObject) {
        // Map objects are given map-pixel coordinates. Start sprites and enemy markers get screen
        // coordinates with the scroll already subtracted.
        UpdateMapObject(STATE_EDITOR, code, col * kCell, row * kCell, row, 0);
      } else if (code >= tile::kDecorFirst && code <= tile::kDecorLast) {
        DrawDecorObject(STATE_EDITOR, code, col * kCell, row * kCell, row, 0);
      } else if (code >= tile::kEnemyFirst) {
        // The marker index is the code's offset from kEnemyFirst.
        DrawEnemyMarker(code - tile::kEnemyFirst, (col - game.mission.scrollX) * kCell,
                        (row - game.mission.scrollY) * kCell);
      } else {
        UpdateMapObject(STATE_EDITOR, code, col * kCell, row * kCell, row, 0);
      }
    }
  }
}

void StageEditor::DrawGridAndCursor() {
  const int sx = game.mission.scrollX * kCell, sy = game.mission.scrollY * kCell;
  const unsigned line = Colour(64, 64, 64);
  // The grid always covers the full 3 by 3 stage, 2400 by 1800 pixels, whatever editScreensX and
  // editScreensY allow.
  for (int col = 0; col < kMapColumns; ++col) DrawLine(col * kCell - sx, -sy, col * kCell - sx, 1800 - sy, line);
  for (int row = 0; row < kMapRows; ++row) DrawLine(-sx, row * kCell - sy, 2400 - sx, row * kCell - sy, line);
  const unsigned border = Colour(164, 164, 164);
  // Lighter lines mark where one 800 by 600 screen meets the next.
  for (int x : {800, 1600}) DrawLine(x - sx, -sy, x - sx, 1800 - sy, border);
  for (int y : {600, 1200}) DrawLine(-sx, y - sy, 2400 - sx, y - sy, border);

  // The cursor is in screen cells, so no scroll is subtracted. The box is 41 pixels wide so that
  // it covers the grid lines on both sides of the cell.
  const int cx = CursorColumn() * kCell, cy = CursorRow() * kCell;
  // The cursor is shown in dim red while a menu or dialog covers the map.
  const unsigned red = mode == edit_mode::kMap ? Colour(255, 0, 0) : Colour(128, 0, 0);
  DrawBox(cx, cy, cx + 41, cy + 41, red, 0);
}

void StageEditor::DrawEdgeStrips(const Mouse& m) {
  // Hover flags are cleared every frame and set only for the strip under the pointer.
  std::memset(game.edit.editEdgeHover, 0, sizeof game.edit.editEdgeHover);
  SetDrawBlendMode(kBlendAlpha, kHalfStrength);
  const unsigned yellow = Colour(180, 180, 0);
  for (int i = 0; i < 4; ++i) {
    const Strip& s = kStrips[i];
    DrawBox(s.x1, s.y1, s.x2, s.y2, yellow, 1);
    if (m.x < s.innerX1 || m.x > s.innerX2 || m.y < s.innerY1 || m.y > s.innerY2) continue;
    // Drawing the strip a second time at half alpha makes the hovered strip brighter.
    DrawBox(s.x1, s.y1, s.x2, s.y2, yellow, 1);
    game.edit.editEdgeHover[i] = 1;
    switch (i) {
      // Scrolling moves one cell per frame while the pointer rests in a strip, and stops at 0 or
      // at MaxScrollX and MaxScrollY.
      case 0: if (game.mission.scrollX < MaxScrollX()) ++game.mission.scrollX; break;
      case 1: if (game.mission.scrollX > 0) --game.mission.scrollX; break;
      case 2: if (game.mission.scrollY > 0) --game.mission.scrollY; break;
      default: if (game.mission.scrollY < MaxScrollY()) ++game.mission.scrollY; break;
    }
  }
  SetDrawBlendMode(kBlendNone, 0);
}

void StageEditor::DrawPreview(const Mouse& m) {
  const int code = game.edit.editBlockCode;
  // The eraser is drawn centred on the pointer, not on the cursor cell.
  if (game.edit.editSkin == SkinCount()) {
    DrawGraph(m.x - 15, m.y - 15, eraserGraph, 1);
    return;
  }
  const int col = CursorColumn(), row = CursorRow();
  // Map objects are previewed at the map cell under the cursor. The start sprite and the enemy
  // marker use screen-cell coordinates.
  const int mapX = (col + game.mission.scrollX) * kCell, mapY = (row + game.mission.scrollY) * kCell;
  const int skinned = code + game.edit.editSkin;
  if (code >= tile::kEnemyFirst && code <= tile::kEnemyLast) {
    DrawEnemyMarker(selectedEnemySlot, col * kCell, row * kCell);
  } else if (code == tile::kStartFirst) {
    // Only the first start code is previewed this way, with the skin choosing the sprite column.
    DrawRectGraph(col * kCell - 40, row * kCell - 55, game.edit.editSkin * kStartCellWidth, 0, kStartCellWidth,
                  kStartCellHeight, charGraph, 1, 0);
  } else if (code >= tile::kDecorFirst && code <= tile::kDecorLast) {
    DrawDecorObject(STATE_EDITOR, skinned, mapX, mapY, 0, 0);
  } else if (code >= tile::kPickupFirst && code <= tile::kLastMapObject) {
    UpdateMapObject(STATE_EDITOR, skinned, mapX, mapY, 0, 0);
  } else if (code < tile::kSceneryFirst) {
    UpdateMapObject(STATE_EDITOR, skinned, mapX, mapY, 0, 0);
  }
}

void StageEditor::DrawHelpBar() {
  DrawRectGraph(25, kHelpBarTop, 4, 79, 743, 35, panelGraph, 1, 0);
  const char* line = HelpLine();
  // An empty or null help line leaves the bar drawn with no text; the items entry returns null.
  if (line != nullptr && line[0] != '\0') DrawFormatString(35, 572, Colour(9, 176, 254), "%s", line);
}

const char* StageEditor::HelpLine() const {
  switch (mode) {
    case edit_mode::kMap:
      return "左クリックでブロックを配置。右クリックでメニューを開く。マウスホイールでスキン変更・消しゴム切り替えができます。";
    case edit_mode::kMainMenu:
      // hoveredId comes from this frame's hit test, or from the key cursor in PadPath.
      switch (hoveredId) {
        case kMainMenuTestPlay: return "現在の状態でテストプレイができます。";
        case kMainMenuBlocks: return "配置するブロックを変更します。";
        case kMainMenuEnemies: return "配置する敵キャラを設定します。";
        case kMainMenuStage: return "ステージの雰囲気や広さなどの情報を変更します。";
        case kMainMenuSave: return "現在の状態をします。";
        case kMainMenuQuit: return "編集ステージの選択へ戻ります。";
        case kMainMenuItems: return nullptr;
        default: return "各種設定項目を選びます。右クリックで編集ステージの選択へ戻る。";
      }
    case edit_mode::kSaveDialog:
      switch (hoveredId) {
        case kSaveButton: return "この名前で現在の状態を保存します。";
        case kCancelButton: return "保存せずに、前の画面に戻ります。";
        default:
          return "編集中のステージを保存することが出来ます。キーボードでステージ名を入力してください。（日本語入力可）";
      }
    default: return ListHelpLine();
  }
}

void StageEditor::PaintCell(int column, int row) {
  // The cursor is kept on the screen and the scroll within the stage, but the grid is
  // guarded here too: nothing is ever written outside it.
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return;
  // The column and row are map cells; callers add the scroll to the cursor before calling.
  int16_t& cell = game.mission.mapGrid[GridIndex(column, row)];
  if (game.edit.editSkin == SkinCount()) {
    cell = 0;
    return;
  }
  const int code = game.edit.editBlockCode;
  // The start, the goal and enemy codes may appear only once on the map. Every existing copy is
  // cleared before the new one is written. For the start, any code from kStartFirst to kStartLast
  // counts as a copy.
  if (code == tile::kStartFirst || code == tile::kGoal || (code >= tile::kEnemyFirst && code <= tile::kEnemyLast)) {
    for (int16_t& c : game.mission.mapGrid) {
      const bool same = code == tile::kStartFirst ? (c >= tile::kStartFirst && c <= tile::kStartLast) : c == code;
      if (same) c = 0;
    }
  }
  // The stored code is the base code plus the skin. Example: code 21 with skin 2 stores 23.
  cell = static_cast<int16_t>(code + game.edit.editSkin);
}

void StageEditor::PlaceCursorAt(const Mouse& m) {
  if (!m.onPicture) return;
  // With 40-pixel cells, the pointer at (415, 97) gives column 10, row 2.
  CursorColumn() = m.x / kCell;
  CursorRow() = m.y / kCell;
}

void StageEditor::MapMouse(const Mouse& m) {
  // The cursor follows the pointer only when it has moved since the map last saw it. A resting
  // mouse therefore lets the keys move the cursor.
  if (m.x != game.edit.lastMouseX || m.y != game.edit.lastMouseY) PlaceCursorAt(m);
  // The chain is ordered: painting takes priority, then the right click, then the wheel.
  const uint8_t skins = SkinCount();
  // A drag that leaves the picture stops painting until it comes back.
  if (m.left && m.onPicture && clickHeld == 0) {
    PaintCell(CursorColumn() + game.mission.scrollX, CursorRow() + game.mission.scrollY);
  } else if (m.right && game.edit.mouseLatch == 0) {
    PlayCursorSound();
    game.edit.mouseLatch = 1;
    mode = edit_mode::kMainMenu;
  } else if (m.wheel != 0) {
    // Only block codes up to 99, and the lamp, have skins to step through.
    if (game.edit.editBlockCode <= 99 || game.edit.editBlockCode == tile::kLamp) {
      PlaySoundEffect(kSoundGunSet);
      if (m.wheel > 0) {
        // A wheel turn away from the user steps back, wrapping from skin 0 to the eraser. A turn
        // toward the user steps forward, wrapping from the eraser to 0. Example with 3 skins: 0
        // goes to 3 on up, and 3 goes to 0 on down.
        game.edit.editSkin = game.edit.editSkin == 0 ? skins : static_cast<uint8_t>(game.edit.editSkin - 1);
      } else {
        game.edit.editSkin = game.edit.editSkin >= skins ? 0 : static_cast<uint8_t>(game.edit.editSkin + 1);
      }
    }
  } else if (!m.right) {
    // Not while the right button is still held: the click that closed the menu would open it
    // again on the next frame.
    game.edit.mouseLatch = 0;
  }
}

void StageEditor::MainMenuMouse(const Mouse& m) {
  // A left click acts only over a button, and only once per press. The latch is released only when
  // both buttons are up and the wheel is still.
  if (m.left && game.edit.mouseLatch == 0 && hoveredId != kNoButton) {
    PlaySoundEffect(kSoundConfirm);
    game.edit.mouseLatch = 1;
    ActOnMainMenu(hoveredId);
  } else if (m.right && game.edit.mouseLatch == 0) {
    PlayCursorSound();
    game.edit.mouseLatch = 1;
    mode = edit_mode::kMap;
  } else if (!m.left && !m.right && m.wheel == 0) {
    game.edit.mouseLatch = 0;
  }
}

void StageEditor::ActOnMainMenu(int id) {
  switch (id) {
    case kMainMenuTestPlay: StartTestPlay(); break;
    case kMainMenuBlocks: mode = edit_mode::kBlockList; break;
    case kMainMenuEnemies: mode = edit_mode::kEnemyList; break;
    case kMainMenuStage: mode = edit_mode::kStageSettings; break;
    case kMainMenuSave: OpenSaveDialog(); break;
    case kMainMenuQuit:
      // With screenEntered at 0, the slot screen sets itself up again on its first frame.
      game.shell.gameState = STATE_EDIT_SLOT_SELECT;
      game.shell.screenEntered = 0;
      game.shell.menuCursor = 0;
      break;
    case kMainMenuItems: mode = edit_mode::kItemList; break;
    default: break;
  }
}

void StageEditor::OpenSaveDialog() {
  mode = edit_mode::kSaveDialog;
  // A handle left from an earlier opening is freed first; -1 means no handle.
  if (keyInput >= 0) DeleteKeyInput(keyInput);
  keyInput = MakeKeyInput(kStageNameInputBytes, 0, 0, 0);
  SetKeyInputCursorBlink(1);
  SetKeyInputColors(Colour(255, 255, 255), Colour(255, 128, 128), Colour(255, 255, 255), Colour(200, 200, 255),
                    Colour(255, 168, 168), Colour(255, 255, 255), Colour(255, 255, 255), Colour(96, 96, 255),
                    Colour(255, 128, 128), Colour(255, 128, 128), Colour(64, 64, 64), Colour(64, 64, 64));
  SetActiveKeyInput(keyInput);
  // The input starts with the stage's current name when it has one.
  if (stageName[0] != '\0') SetKeyInputString(stageName, keyInput);
}

void StageEditor::CloseSaveDialog() {
  // Each opening makes a handle; the runtime has twenty.
  if (keyInput >= 0) DeleteKeyInput(keyInput);
  keyInput = -1;
  mode = edit_mode::kMainMenu;
}

void StageEditor::SaveDialogMouse(const Mouse& m) {
  if (m.left && game.edit.mouseLatch == 0 && hoveredId != kNoButton) {
    PlaySoundEffect(kSoundConfirm);
    // typed is one byte longer than the input limit, which leaves room for the terminator.
    char typed[kStageNameInputBytes + 1] = {};
    // Either button copies the typed text into stageName, Cancel included. Only Save writes the
    // file.
    if (GetKeyInputString(typed, keyInput) == 0) {
      std::memset(stageName, 0, sizeof stageName);
      std::memcpy(stageName, typed, kStageNameBytes);
    }
    if (hoveredId == kSaveButton) WriteStageFile();
    game.edit.mouseLatch = 1;
    CloseSaveDialog();
  } else if (m.right && game.edit.mouseLatch == 0) {
    PlayCursorSound();
    game.edit.mouseLatch = 1;
    CloseSaveDialog();
  } else if (!m.left && !m.right) {
    game.edit.mouseLatch = 0;
  }
}

// On the map, the keys move the cursor and the third action opens the main menu once per press. In
// the main menu, input acts only on a frame when a key goes down after every key was released.
void StageEditor::PadPath(int pad) {
  const uint8_t* a = game.shell.action;
  if (mode == edit_mode::kMap) {
    MoveCursorByKeys(pad);
    if (a[kThirdAction] != 0 && game.shell.keyLatch == 0) {
      game.shell.keyLatch = 1;
      mode = edit_mode::kMainMenu;
    } else if (a[kThirdAction] == 0 && a[kActionConfirm] == 0 && a[kActionCancel] == 0) {
      game.shell.keyLatch = 0;
    }
    return;
  }
  const bool up = (pad & kPadUp) != 0, down = (pad & kPadDown) != 0;
  if (mode == edit_mode::kMainMenu) {
    const bool any = up || down || a[kActionConfirm] != 0 || a[kActionCancel] != 0 || a[kThirdAction] != 0;
    if (!any) {
      game.shell.keyLatch = 0;
      return;
    }
    if (game.shell.keyLatch != 0) return;
    game.shell.keyLatch = 1;
    // Up wraps backward. Example: cursor 0 gives (0 + 5) % 6 = 5. Only entries 0 to 5 are
    // reachable, so the items entry can be chosen only with the mouse.
    if (up) game.shell.menuCursor = (game.shell.menuCursor + kMainMenuEntries - 1) % kMainMenuEntries;
    if (down) game.shell.menuCursor = (game.shell.menuCursor + 1) % kMainMenuEntries;
    if (up || down) hoveredId = game.shell.menuCursor;
    if (a[kActionConfirm] != 0) {
      PlaySoundEffect(kSoundConfirm);
      ActOnMainMenu(std::clamp(game.shell.menuCursor, 0, kMainMenuEntries - 1));
    } else if (a[kThirdAction] != 0) {
      mode = edit_mode::kMap;
    }
    return;
  }
  // Block list: up and down with the repeat of held keys, confirm takes the block.
  if (!up && !down) {
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
  } else {
    // A held key acts on its first frame, then waits kMenuRepeatDelay frames and acts every frame
    // after that.
    const bool act = game.shell.holdFrames == 0 || game.shell.holdFrames >= kMenuRepeatDelay;
    if (game.shell.holdFrames < kMenuRepeatDelay) ++game.shell.holdFrames;
    if (act) {
      // Adding kBlockCount - 1 modulo kBlockCount steps back by one, so 0 wraps to the last block.
      const int step = up ? kBlockCount - 1 : 1;
      game.shell.menuCursor = (std::clamp(game.shell.menuCursor, 0, kBlockCount - 1) + step) % kBlockCount;
    }
  }
  if (a[kActionConfirm] != 0 && game.shell.keyLatch == 0) {
    game.shell.keyLatch = 1;
    // Confirm takes the highlighted block with its first skin, resets the list cursor and returns
    // to the map.
    game.edit.editBlockCode = BlockTileCode(std::clamp(game.shell.menuCursor, 0, kBlockCount - 1));
    game.edit.editSkin = 0;
    game.shell.menuCursor = 0;
    mode = edit_mode::kMap;
  } else if (a[kActionConfirm] == 0 && a[kActionCancel] == 0) {
    game.shell.keyLatch = 0;
  }
}

void StageEditor::MoveCursorByKeys(int pad) {
  const int dirs = pad & kPadDirections;
  if (dirs == 0) {
    game.shell.holdFrames = 0;
    game.shell.holdStep = 0;
    return;
  }
  // The first frame of a press acts at once. After kMenuRepeatDelay frames, holdStep alternates,
  // so a held key moves the cursor every other frame.
  bool act = game.shell.holdFrames == 0;
  if (game.shell.holdFrames < kMenuRepeatDelay) {
    ++game.shell.holdFrames;
  } else {
    game.shell.holdStep = game.shell.holdStep == 0 ? 1 : 0;
    act = game.shell.holdStep != 0;
  }
  if (!act) return;
  int& col = CursorColumn();
  int& row = CursorRow();
  if ((dirs & kPadUp) != 0) {
    // Up scrolls instead of moving when the stage is scrolled down and the cursor is above row 8.
    // Otherwise the cursor moves up and stops at row 0.
    if (game.mission.scrollY > 0 && row < kScrollRowFrom) --game.mission.scrollY;
    else if (row > 0) --row;
  }
  if ((dirs & kPadDown) != 0) {
    // Down scrolls once the cursor reaches row 8, as long as the stage is taller than one screen
    // and not fully scrolled. Otherwise the cursor moves, stopping at row 14.
    if (row >= kScrollRowFrom && game.edit.editScreensY != 1 && game.mission.scrollY < MaxScrollY())
      ++game.mission.scrollY;
    else if (row < kScreenRows - 1) ++row;
  }
  if ((dirs & kPadRight) != 0) {
    // Right works the same way from column 8, stopping at column 19.
    if (col >= kScrollColumnFrom && game.edit.editScreensX != 1 && game.mission.scrollX < MaxScrollX())
      ++game.mission.scrollX;
    else if (col < kScreenColumns - 1) ++col;
  }
  if ((dirs & kPadLeft) != 0) {
    // Left scrolls while the cursor is left of column 11 and the stage is scrolled right.
    // Otherwise the cursor moves, stopping at column 0.
    if (game.mission.scrollX > 0 && col < kScrollLeftBelow) --game.mission.scrollX;
    else if (col >= 1) --col;
  }
}
