/*
 * Runs the between-stage briefing screen: a scrolling campaign map of found rooms and stage icons,
 * a statistics panel, three menu pages, the equipment, ammunition-making and collection pages, two
 * yes/no dialogs and the route choice that starts the next stage. Update is called once a frame
 * with the pad bits; while game.shell.screenEntered is zero it only runs Enter. The current page
 * lives in game.shell.screenTimer and its phase (opening, open, closing) in
 * game.shell.screenEntered; CloseTo stores the next page in nextPage_, and the fade in Update or
 * RunBlink switches to it. Pending ammunition orders and the route cursor live in campaign, and
 * the input handlers share game.shell.keyLatch so that each press acts once.
 */
#include "game/shell/briefing_screen.h"

#include <algorithm>
#include <cstdio>

#include "game/data/briefing_tables.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/campaign_state.h"
#include "game/data/game_data.h"
#include "game/data/items.h"
#include "game/data/user_files.h"
#include "game/shell/screens.h"
#include "runtime/api.h"

namespace {

namespace page = briefing_page;
namespace phase = briefing_phase;

// Graph slots of the screen's set.
constexpr int kMapLeft = 67, kMapRight = 68, kMakingPanels = 69, kEquipmentPanels = 70, kStrings = 71,
              kStagePanel = 72, kMapLines = 74, kSpriteSheet = 100, kItemIcons = 103;

// Sound ids passed to PlaySoundEffect for a written save and for finished ammunition.
constexpr int kSoundSaved = 30;
constexpr int kSoundMade = 34;
// A fade adds 20 a frame and ends at 235 or above, so it takes 12 frames (11 × 20 = 220 falls
// short).
constexpr int kFadeStep = 20;
constexpr int kFadeDone = 235;
// RunBlink flashes a menu or dialog for 9 frames before its phase changes.
constexpr int kBlinkFrames = 9;
// Ceiling on a weapon's count plus the pending order on the ammunition page.
constexpr int kMaxAmmunition = 99;
// Pixels the map moves for each frame a scroll key is held.
constexpr int kScrollStep = 8;

// Compared with game.shell.character: this character is refused the first two prepare entries.
constexpr int kSecondCharacter = 1;

// Draws a w × h rectangle cut from graph slot `slot` at source (sx, sy), with `mirror` passed on
// for flipped sprites.
void Piece(int x, int y, int sx, int sy, int w, int h, int slot, int mirror = 0) {
  DrawRectGraph(x, y, sx, sy, w, h, Graph(slot), 1, mirror);
}
void Blend(int mode, int value) { SetDrawBlendMode(mode, value); }

// kNotOwned marks an item the player does not have; Count maps it to 0 so counts can be summed and
// compared.
bool Owned(uint16_t count) { return count != kNotOwned; }
int Count(uint16_t count) { return Owned(count) ? count : 0; }

// Two digits of the strings sheet (digit d is its row 10 + d), or one at the right place.
void DrawDigits(int value, int xTens, int xOnes, int y) {
  // Values are clamped to 0..99 before the digits are picked.
  value = std::clamp(value, 0, 99);
  // Worked case: 47 draws row 14 (sy 280) at xTens and row 17 (sy 340) at xOnes; 5 draws only its
  // ones digit, and the tens place stays blank.
  if (value >= 10) Piece(xTens, y, 0, 20 * (value / 10 + 10), 12, 20, kStrings);
  Piece(xOnes, y, 0, 20 * (value % 10 + 10), 12, 20, kStrings);
}

// Builds the save file path for the current slot; snprintf cuts the text to fit `size`.
void SavePath(char* path, size_t size) { std::snprintf(path, size, kSavePathFormat, game.shell.saveSlot); }

// Entry plates of the menu pages and the label rows they show.
struct MenuLayout {
  // Count of plates in use; menus of three leave the fourth slot of each array zero.
  int entries;
  int plateX[4], plateY[4];
  // Row of the label strip in the buttons sheet, drawn from sy = 129 + 22 × row.
  int labelRow[4];
  int labelX[4], labelY[4];
};
// Each menu's label rows: main uses 0–2, prepare 3–6 and system 7, 9 and 10.
constexpr MenuLayout kMainMenu{3, {17, 28, 42}, {445, 483, 521}, {0, 1, 2}, {70, 81, 95}, {452, 490, 528}};
constexpr MenuLayout kPrepareMenu{
    4, {12, 22, 35, 50}, {425, 463, 501, 539}, {3, 4, 5, 6}, {70, 81, 95, 110}, {432, 470, 508, 546}};
constexpr MenuLayout kSystemMenu{3, {17, 28, 42}, {445, 483, 521}, {7, 9, 10}, {70, 81, 95}, {452, 489, 527}};

const char* const kSaveQuestion = "セーブしますか？";
const char* const kSaveAnswers[2] = {"セーブしない", "セーブする"};
const char* const kTitleQuestion = "タイトルへ戻りますか？";
const char* const kTitleAnswers[2] = {"キャンセル", "タイトルへ戻る"};
// The plate's prompt before a branch is chosen names the keys the door answers to.
const char* ChooseRoutePrompt(int branchType) {
  switch (branchType) {
    case 0: return "←→キーで行き先を選択";
    case 1: return "↑↓キーで行き先を選択";
    default: return "方向キーで行き先を選択";
  }
}
const char* const kAutoSaveOffWarning = "現在オートセーブはオフになっています";

}  // namespace

// ---- Route choice ------------------------------------------------------------------------

int RouteDoorByte(int column, int row) { return row >= 2 ? 4 : 2 * row + column; }

// Works out where a direction key leads from route node (nodeArea, nodeIndex), given the cursor
// (column, row) already chosen on it. The node type decides which keys apply; the key picks one of
// the node's dest bytes, which DecodeDestination turns into an area and sub-stage, unless a fixed
// exit names the target directly. Returns false, leaving *choice untouched, for a missing node, a
// key the type does not take or a code that does not decode. Example: type 0, row 0, right gives
// column 1 and code d[1]; type 5, row 1, down gives row 2 and code d[4].
bool ChooseRoute(int nodeArea, int nodeIndex, RouteKey key, int column, int row, RouteChoice* choice) {
  const RouteNode* node = RouteNodeAt(nodeArea, nodeIndex);
  if (node == nullptr) return false;
  const int t = node->type;
  const int8_t* d = node->dest;
  // Types 2, 4 and 5 take both axes, 0 only left and right, 1 only up and down; any other type
  // rejects every key.
  const bool sideways = t == 0 || t == 2 || t == 4 || t == 5;
  const bool upright = t == 1 || t == 2 || t == 4 || t == 5;
  RouteChoice c;
  c.column = column;
  c.row = row;
  int code = -1;
  // -1 means no fixed exit; a non-negative area replaces the decoded destination.
  int fixedArea = -1, fixedStage = -1;
  switch (key) {
    case RouteKey::kRight:
      if (!sideways) return false;
      c.column = 1;
      if (t != 5) {
        code = row == 0 ? d[1] : d[3];
      } else {
        c.column = 0;
        code = row == 0 ? d[0] : row == 1 ? d[2] : d[5];
      }
      break;
    case RouteKey::kLeft: {
      if (!sideways) return false;
      c.column = 0;
      struct Exit {
        int area, node, toArea, toStage;
      };
      // Left from these four (area, node) pairs goes straight to (toArea, toStage); the dest code
      // is still picked but is not decoded.
      constexpr Exit kFixedExits[] = {{0, 3, 0, 3}, {1, 6, 1, 9}, {4, 5, 0, 4}, {6, 3, 6, 6}};
      for (const Exit& e : kFixedExits) {
        if (e.area == nodeArea && e.node == nodeIndex) fixedArea = e.toArea, fixedStage = e.toStage;
      }
      if (t == 5) {
        code = row == 0 ? d[0] : row == 1 ? d[2] : d[4];
      } else {
        code = row == 0 ? d[0] : d[2];
      }
      break;
    }
    case RouteKey::kUp:
      if (!upright) return false;
      // On type 4 an up press also returns the cursor to the left column.
      if (t == 4) c.column = 0;
      if (nodeArea == 2 && nodeIndex == 5) {
        c.row = 0;
        fixedArea = 2;
        fixedStage = 3;
        break;
      }
      // Nodes other than type 5 always go to row 0; type 5 goes to row 0 from row 1 and to row 1
      // from rows 0 and 2.
      c.row = (t != 5 || row == 1) ? 0 : 1;
      // Row 1 reads d[2]; row 0 reads d[1] in the right column and d[0] in the left.
      code = c.row == 1 ? d[2] : c.column == 1 ? d[1] : d[0];
      break;
    case RouteKey::kDown:
      if (!upright) return false;
      if (t != 5 || row == 0) {
        c.row = 1;
      } else if (row == 1) {
        c.row = 2;
      }
      // Row 2 reads d[4]; otherwise the column picks d[3] (right) or d[2] (left).
      code = c.row == 2 ? d[4] : c.column == 1 ? d[3] : d[2];
      break;
  }
  // A fixed exit wins over any decoded code, so its code is never checked.
  if (fixedArea >= 0) {
    c.area = fixedArea;
    c.subStage = fixedStage;
  } else if (!DecodeDestination(nodeArea, code, &c.area, &c.subStage)) {
    return false;
  }
  *choice = c;
  return true;
}

// ---- Map marker --------------------------------------------------------------------------

void BriefingScreen::MapMarker::SetFromSave() {
  // The objective comes from two save bytes; it is read from game.files.saveRecord, so it reflects
  // whatever the record holds when Enter calls this.
  const int area = game.files.saveRecord[save_byte::kBriefingTargetArea];
  const int stage = game.files.saveRecord[save_byte::kBriefingTargetStage];
  // The stage bound is read only after the area passed its check, so kStagesPerArea is never
  // indexed out of range; an invalid objective puts the marker at (0, 0).
  if (area >= kMapAreas || stage >= kStagesPerArea[area]) {
    x = y = 0;
    return;
  }
  x = StageIconAt(area, stage).x;
  y = StageIconAt(area, stage).y;
}

// Draws the marker at its icon and advances its own pulse, so it must be called exactly once a
// frame to keep the pulse's pace.
void BriefingScreen::MapMarker::Draw(int scrollX, int scrollY) {
  Piece(scrollX + x + 10, scrollY + y + 10, 412, 381, 96, 37, graph_slot::kButtons);
  // The glow rises and falls over 40 frames: blink 0–19 gives 0–19 passes, blink 20 gives 20, and
  // blink 39 gives 1. Each pass adds 48 more light.
  const int n = blink >= 20 ? 40 - blink : blink;
  for (int i = 0; i < n; ++i) {
    Blend(kBlendAdd, 48);
    Piece(scrollX + x, scrollY + y, 219, 123, 27, 27, graph_slot::kButtons);
  }
  Blend(kBlendNone, 0);
  // The counter wraps at 40 so the pulse repeats.
  if (++blink >= 40) blink = 0;
}

// ---- Screen ------------------------------------------------------------------------------

BriefingScreen::BriefingScreen() {
  // Paints a black frame with the loading picture; the heavier setup waits for Enter on the first
  // Update.
  player.locked = 0;
  game.newGameSetup.Retire();
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(520, 420, Graph(graph_slot::kLoading), 1);
}

// Loads the screen, resets its page, phase, route and order state, and starts the music; runs
// whenever screenEntered is zero, including after a return to the title.
void BriefingScreen::Enter() {
  char path[32];
  SavePath(path, sizeof path);
  if (game.shell.difficulty == difficulty::kNormal) player.life = player.lifeMax;
  // With autosave on, the record is written on each entry, before the marker reads its objective
  // from it.
  if (game.files.autoSave != 0) WriteSaveRecord(path, 1);
  // Must follow any save write and precede drawing, since DrawRoutePlate draws the marker from
  // this position.
  marker_.SetFromSave();
  LoadScreenGraphics();
  game.shell.screenEntered = phase::kOpening;
  game.shell.menuCursor = 0;
  mapScrollX_ = mapScrollY_ = 0;
  campaign.routeChosen = 0;
  campaign.routeColumn = campaign.routeRow = 0;
  std::fill(std::begin(campaign.areaShown), std::end(campaign.areaShown), 1);
  // screenTimer holds the page id on this screen; the first page is the main menu, reached through
  // the opening phase.
  game.shell.screenTimer = page::kMain;
  game.shell.screenFade = 0;
  ClearOrder();
  PlayBgm("bzx/briefing.ogg", kPlayLoop);
  // The targets shown in the statistics panel are summed from the best counts in the save record.
  game.shell.targetsDestroyed = static_cast<uint16_t>(save_layout::BestTargetsSum(game.files.saveRecord));
  const RouteNode* node = RouteNodeAt(game.shell.nextArea, game.shell.nextSubStage);
  const int nodeX = node != nullptr ? node->x : 0;
  // Centres the map on the next node: x 700 gives -300; x 100 gives 300, clamped to 50; a missing
  // node counts as x 0 and also gives 50.
  mapScrollX_ = std::clamp(400 - nodeX, -530, 50);
}

// Each frame draws the map, route plate and statistics first, so every page is layered over them,
// then runs the current phase.
void BriefingScreen::Update(int pad) {
  if (game.shell.screenEntered == 0) {
    Enter();
    return;
  }
  // The route plate draws only on the route page and the statistics panel on every page.
  DrawMap();
  DrawRoutePlate();
  DrawStatistics();

  // Picture pages fade in; the two dialogs both fade and blink, and menus only blink.
  const int p = game.shell.screenTimer;
  const bool picturePage = p == page::kRoute || p == page::kEquipment || p == page::kAmmunition ||
                           p == page::kCollection || p == page::kSaveDialog || p == page::kTitleDialog;
  switch (game.shell.screenEntered) {
    // Opening: on the route page the 12-frame fade alone opens the page, since DrawPicturePage
    // draws nothing for it; a dialog opens when its 9-frame blink ends, before the fade finishes.
    case phase::kOpening:
      if (picturePage) {
        DrawPicturePage(p);
        game.shell.screenFade += kFadeStep;
        if (game.shell.screenFade >= kFadeDone) {
          game.shell.screenFade = 0;
          game.shell.screenEntered = phase::kOpen;
        }
      }
      // Menus are not picture pages, so RunBlink alone opens them after 9 frames.
      if (!picturePage || p == page::kSaveDialog || p == page::kTitleDialog) RunBlink();
      break;
    // Closing: the three content pages fade out and then switch to nextPage_; menus and dialogs
    // instead blink for 9 frames, and RunBlink makes the switch.
    case phase::kClosing:
      if (p == page::kEquipment || p == page::kAmmunition || p == page::kCollection) {
        DrawPicturePage(p);
        game.shell.screenFade += kFadeStep;
        if (game.shell.screenFade >= kFadeDone) {
          game.shell.screenTimer = nextPage_;
          game.shell.screenFade = 0;
          game.shell.screenEntered = phase::kOpening;
        }
      } else {
        RunBlink();
      }
      break;
    // Open phase: draw the page at full strength and take input.
    default:
      DrawPages();
      Input(pad);
      // Input may have left the briefing (title or stage load); the scroll keys must not act then.
      if (game.shell.gameState != STATE_BRIEFING_MAP) return;
      // The map's scroll keys lie outside the frame's pad mask: each is read here, once a frame.
      if (CheckKeyDown(kScanPageDown) != 0) {
        // Bounds are checked before the step, so -548 steps on to -556; the right limit likewise
        // lets 18 reach 26.
        if (mapScrollX_ > -550) mapScrollX_ -= kScrollStep;
      } else if (CheckKeyDown(kScanDelete) != 0) {
        if (mapScrollX_ < 20) mapScrollX_ += kScrollStep;
      }
      break;
  }
}

// Draws the map halves side by side, one screen width apart and both scrolled, then the found
// rooms of the shown areas, the current node, the stage icons, the chosen target and, last, the
// unscrolled line overlay.
void BriefingScreen::DrawMap() const {
  DrawGraph(0, 0, Graph(graph_slot::kScreenBack), 1);
  DrawGraph(mapScrollX_, mapScrollY_, Graph(kMapLeft), 1);
  DrawGraph(mapScrollX_ + kScreenWidth, mapScrollY_, Graph(kMapRight), 1);
  const uint8_t* r = game.files.saveRecord;
  for (int a = 0; a < kMapAreas; ++a) {
    // Enter marks every area shown, so this skips areas only where areaShown is cleared elsewhere.
    if (campaign.areaShown[a] == 0) continue;
    for (int n = 0; n < kRoomsPerArea[a]; ++n) {
      const RouteNode* node = RouteNodeAt(a, n);
      if (node == nullptr || r[save_layout::RoomFound(a, n)] == 0) continue;
      const PieceRect& piece = PanelPiece(node->panel);
      Blend(kBlendAdd, 196);
      Piece(node->x + mapScrollX_, node->y, piece.x, piece.y, piece.w, piece.h, kStagePanel);
    }
  }
  // The current node's panel is drawn twice at full additive strength, so it stands out from the
  // other rooms.
  if (const RouteNode* here = RouteNodeAt(game.shell.nextArea, game.shell.nextSubStage)) {
    const PieceRect& piece = PanelPiece(here->panel);
    for (int i = 0; i < 2; ++i) {
      Blend(kBlendAdd, 255);
      Piece(here->x + mapScrollX_, here->y, piece.x, piece.y, piece.w, piece.h, kStagePanel);
    }
  }
  // Additive blending is turned off so the stage icons draw normally.
  Blend(kBlendNone, 0);
  for (int a = 0; a < kMapAreas; ++a) {
    for (int s = 0; s < kStagesPerArea[a]; ++s) {
      const uint8_t flag = r[save_layout::StageState(a, s)];
      if (flag == 0) continue;
      const StageIcon& icon = StageIconAt(a, s);
      const PieceRect& piece = IconPiece(icon.kind);
      // Stage state 3 draws its icon tinted red; the bright setting is restored after each icon.
      if (flag == 3) SetDrawBright(255, 128, 128);
      Piece(icon.x + mapScrollX_, icon.y, piece.x, piece.y, piece.w, piece.h, kStagePanel);
      if (flag == 3) SetDrawBright(255, 255, 255);
    }
  }
  // After a route choice, the chosen stage's icon is drawn from the sheet 128 pixels to the right
  // of its usual art.
  if (campaign.routeChosen != 0 && game.shell.area < kMapAreas &&
      game.shell.subStage < kStagesPerArea[game.shell.area]) {
    const StageIcon& icon = StageIconAt(game.shell.area, game.shell.subStage);
    const PieceRect& piece = IconPiece(icon.kind);
    // The area and sub-stage are range-checked first, as they come from DecodeDestination or the
    // fixed exits.
    Piece(icon.x + mapScrollX_, icon.y, piece.x + 128, piece.y, piece.w, piece.h, kStagePanel);
  }
  DrawGraph(0, 0, Graph(kMapLines), 1);
}

// Shows the highlighted plate with either the chosen stage's name or the prompt for the node's
// branch type, then, for character 0, the objective icon and marker.
void BriefingScreen::DrawRoutePlate() {
  if (game.shell.screenTimer != page::kRoute) return;
  Piece(48, 28, 0, 0, 266, 38, graph_slot::kButtons);
  Piece(48, 28, 0, 77, 266, 43, graph_slot::kButtons);
  DrawCursorGlow(49, 27);
  if (campaign.routeChosen != 0 && game.shell.area < kMapAreas &&
      game.shell.subStage < kStagesPerArea[game.shell.area]) {
    DrawFormatString(110, 39, GetColor(251, 170, 182), "%s", StageName(game.shell.area, game.shell.subStage));
  } else {
    // Confirm waits for a branch: the plate says how to choose one.
    const RouteNode* node = RouteNodeAt(game.shell.nextArea, game.shell.nextSubStage);
    DrawFormatString(110, 39, MenuText(), "%s", ChooseRoutePrompt(node != nullptr ? node->type : -1));
  }
  // Only character 0 sees the objective marker, so its pulse advances only then.
  if (game.shell.character != 0) return;
  // The objective may be a stage not visited yet, which the map does not draw: the marker
  // stands on its icon all the same.
  const int area = game.files.saveRecord[save_byte::kBriefingTargetArea];
  const int stage = game.files.saveRecord[save_byte::kBriefingTargetStage];
  // The icon is drawn only when its stage state is zero, since DrawMap already draws every icon
  // with a non-zero state.
  if (area < kMapAreas && stage < kStagesPerArea[area] && game.files.saveRecord[save_layout::StageState(area, stage)] == 0) {
    const StageIcon& icon = StageIconAt(area, stage);
    const PieceRect& piece = IconPiece(icon.kind);
    Piece(icon.x + mapScrollX_, icon.y, piece.x, piece.y, piece.w, piece.h, kStagePanel);
  }
  marker_.Draw(mapScrollX_, mapScrollY_);
}

// Draws the player sprite and life bar, plus the counters taken from game.shell.
void BriefingScreen::DrawStatistics() const {
  Piece(420, 410, 270, 0, 241, 152, graph_slot::kButtons);
  // The sprite is drawn mirrored when the player faces the other way.
  Piece(405, 445, 0, 0, 120, 108, kSpriteSheet, player.facing != 0 ? 1 : 0);
  const int life = std::max(0, player.life);
  // The bar is 1.5 pixels per life point: 40 life ends at x 549. Zero or negative life draws no
  // bar.
  if (life > 0) DrawBox(489, 431, 489 + life * 3 / 2, 445, GetColor(96, 96, 255), 1);
  Piece(440, 425, 309, 338, 204, 36, graph_slot::kButtons);
  const unsigned c = MenuText();
  DrawFormatString(440, 435, c, "ＨＰ");
  DrawFormatString(500, 470, c, "発覚回数　　 ： %d", game.shell.detections);
  DrawFormatString(500, 495, c, "戦闘不能回数 ： %d", game.shell.incapacitations);
  // The total shown after the target count depends on the character; characters other than 0 and 1
  // show no total.
  const char* format = game.shell.character == 0   ? "標的破壊数　 ： %d / 152"
                       : game.shell.character == 1 ? "標的破壊数　 ： %d / 80"
                                             : "標的破壊数　 ： %d / ??";
  DrawFormatString(500, 520, c, format, game.shell.targetsDestroyed);
}

// Stacks a number of additive copies of the glow strip that changes from frame to frame, so the
// highlighted plate flickers.
void BriefingScreen::DrawCursorGlow(int x, int y) const {
  // 1 + GetRandom(4) copies; at least one pass is drawn whenever GetRandom returns a value of zero
  // or more.
  const int n = 1 + GetRandom(4);
  for (int i = 0; i < n; ++i) {
    Blend(kBlendAdd, 96);
    Piece(x, y, 245, 157, 266, 38, graph_slot::kButtons);
  }
  Blend(kBlendNone, 0);
}

// Draws each plate and label of the page's menu; flash draws every plate in flash art with no
// cursor, which is what RunBlink alternates with.
void BriefingScreen::DrawMenuPage(int p, bool flash) const {
  // Any page other than main and prepare takes the system layout.
  const MenuLayout& m = p == page::kMain ? kMainMenu : p == page::kPrepare ? kPrepareMenu : kSystemMenu;
  for (int i = 0; i < m.entries; ++i) {
    const bool cursor = i == game.shell.menuCursor;
    if (flash) {
      // The flash frame draws every plate alike, so the cursor is hidden for that frame.
      Piece(m.plateX[i], m.plateY[i], 0, 39, 266, 38, graph_slot::kButtons);
    } else if (cursor) {
      Piece(m.plateX[i], m.plateY[i], 0, 77, 266, p == page::kMain ? 43 : 38, graph_slot::kButtons);
      DrawCursorGlow(m.plateX[i] + 1, m.plateY[i] - 1);
    } else {
      Piece(m.plateX[i], m.plateY[i], 0, 0, 266, 38, graph_slot::kButtons);
    }
    // Example: label row 3 draws from sy 195.
    const int sy = 129 + 22 * m.labelRow[i];
    Piece(m.labelX[i], m.labelY[i], 11, sy, 130, 19, graph_slot::kButtons);
    if (cursor && !flash) {
      Blend(kBlendAdd, kSelectedTextGlow);
      Piece(m.labelX[i], m.labelY[i], 11, sy, 130, 19, graph_slot::kButtons);
      Blend(kBlendNone, 0);
    }
  }
}

// Reuses the main menu's three plate positions: plate 0 carries the question and plates 1 and 2
// the answers, with answer i under menuCursor i.
void BriefingScreen::DrawDialog(int p, bool flash) const {
  const char* question = p == page::kSaveDialog ? kSaveQuestion : kTitleQuestion;
  const char* const* answers = p == page::kSaveDialog ? kSaveAnswers : kTitleAnswers;
  // Only plates 1 and 2 can carry the cursor; plate 0 is never highlighted.
  for (int i = 0; i < 3; ++i) {
    const bool cursor = i >= 1 && i - 1 == game.shell.menuCursor;
    const int sy = flash ? 39 : cursor ? 77 : 0;
    Piece(kMainMenu.plateX[i], kMainMenu.plateY[i], 0, sy, 266, 38, graph_slot::kButtons);
    if (cursor && !flash) DrawCursorGlow(kMainMenu.plateX[i] + 1, kMainMenu.plateY[i] - 1);
  }
  DrawFormatString(70, 456, GetColor(255, 176, 176), "%s", question);
  const int answerX[2] = {81, 95}, answerY[2] = {494, 532};
  for (int i = 0; i < 2; ++i) {
    DrawFormatString(answerX[i], answerY[i], MenuText(), "%s", answers[i]);
    if (i == game.shell.menuCursor) {
      Blend(kBlendAdd, kSelectedTextGlow);
      DrawFormatString(answerX[i], answerY[i], MenuText(), "%s", answers[i]);
      Blend(kBlendNone, 0);
    }
  }
  // While the cursor is on the return-to-title answer and autosave is off, a warning line shows
  // below the answers.
  if (p == page::kTitleDialog && game.shell.menuCursor == 1 && game.files.autoSave == 0) {
    DrawFormatString(115, 558, GetColor(255, 176, 176), "%s", kAutoSaveOffWarning);
  }
}

// Draws the weapon column (left) and the gadget column (right), with a yellow box on the cursor
// row of column_ and a "set" mark beside the selected item.
void BriefingScreen::DrawEquipment() const {
  Piece(142, 155, 0, 0, 240, 197, kEquipmentPanels);
  Piece(155, 152, 236, 0, 184, 191, kEquipmentPanels);
  Piece(400, 155, 233, 205, 255, 225, kEquipmentPanels);
  const int c = game.shell.menuCursor;
  Blend(kBlendAlpha, 96);
  // The two columns place rows at different heights: 173 + 20 × row on the left and 181 + 20 × row
  // on the right.
  if (column_ == 0) {
    DrawBox(190, 173 + 20 * c, 340, 189 + 20 * c, GetColor(255, 255, 0), 1);
  } else {
    DrawBox(448, 181 + 20 * c, 638, 199 + 20 * c, GetColor(255, 255, 0), 1);
  }
  Blend(kBlendNone, 0);
  for (int i = 0; i < kBriefingWeapons; ++i) {
    const int y = 171 + 20 * i;
    // Every row the cursor can stand on shows something, as on the gadget column.
    if (!Owned(player.weapons[i])) {
      Piece(198, 173 + 20 * i, 0, 160, 100, 20, kStrings);
      continue;
    }
    Piece(198, y, 0, 20 * i, 100, 20, kStrings);
    Piece(290, y, 0, 180, 100, 20, kStrings);
    DrawDigits(player.weapons[i], 310, 322, y);
    if (player.selectedWeapon == i) DrawFormatString(166, 173 + 20 * i, GetColor(255, 128, 128), "set");
  }
  // Gadgets 1–9 fill rows 0–8; gadget 0 is not listed, and selecting 0 means none.
  for (int i = 1; i <= 9; ++i) {
    const int y = 179 + 20 * (i - 1);
    if (!Owned(player.gadgets[i])) {
      Piece(476, y, 0, 160, 100, 20, kStrings);
      continue;
    }
    Piece(448, y, 25 * i, 178, 25, 18, kItemIcons);
    Piece(476, y, 387, 20 * i, 120, 20, kStrings);
    Piece(588, y, 0, 180, 100, 20, kStrings);
    // Only the ones digit of a gadget count is shown: 12 shows as 2.
    DrawDigits(player.gadgets[i] % 10, 603, 615, y);
    if (player.selectedGadget == i) DrawFormatString(426, 183 + 20 * (i - 1), GetColor(255, 128, 128), "set");
  }
}

// Draws the weapon list with counts, the pending order beside the cursor row, and each material's
// stock with the amount the order reserves.
void BriefingScreen::DrawAmmunition() const {
  Piece(135, 105, 0, 0, 265, 197, kMakingPanels);
  Piece(430, 145, 0, 197, 265, 122, kMakingPanels);
  const int c = game.shell.menuCursor;
  Blend(kBlendAlpha, 96);
  DrawBox(150, 122 + 20 * c, 389, 139 + 20 * c, GetColor(255, 255, 0), 1);
  Blend(kBlendNone, 0);
  for (int i = 0; i < kBriefingWeapons; ++i) {
    const int y = 121 + 20 * i;
    if (!Owned(player.weapons[i])) {
      Piece(153, 123 + 20 * i, 0, 160, 100, 20, kStrings);
      continue;
    }
    Piece(153, y, 0, 20 * i, 100, 20, kStrings);
    DrawDigits(player.weapons[i], 320, 332, y);
  }
  // The order is drawn on the cursor row, tinted red, only while at least one unit is ordered.
  if (campaign.makeCount != 0) {
    SetDrawBright(255, 96, 96);
    Piece(350, 121 + 20 * c, 0, 400, 100, 20, kStrings);
    DrawDigits(campaign.makeCount, 360, 372, 121 + 20 * c);
    SetDrawBright(255, 255, 255);
  }
  // Unowned materials show a stock of 0; reserved amounts show in blue after the stock.
  for (int k = 0; k < item::kMaterialCount; ++k) {
    const int y = 164 + 20 * k;
    Piece(450, y, 122, 20 * k, 115, 20, kStrings);
    DrawDigits(Count(player.items[k]), 617, 629, y);
    if (campaign.materialsUsed[k] != 0) {
      SetDrawBright(168, 168, 255);
      Piece(647, y, 0, 420, 100, 20, kStrings);
      DrawDigits(campaign.materialsUsed[k], 657, 669, y);
      SetDrawBright(255, 255, 255);
    }
  }
}

// Eight save bytes from kCollection each unlock one line of the collection page.
void BriefingScreen::DrawCollection() const {
  Piece(270, 155, 0, 0, 240, 197, kEquipmentPanels);
  for (int i = 0; i < 8; ++i) {
    if (game.files.saveRecord[save_byte::kCollection + i] != 0)
      Piece(310, 170 + 20 * i, 387, 280 + 20 * i, 100, 20, kStrings);
  }
}

// A picture page at the fade of its phase: opening fades in, closing fades out.
void BriefingScreen::DrawPicturePage(int p) {
  // Example: closing with screenFade 60 draws at alpha 195.
  const int alpha = game.shell.screenEntered == phase::kClosing ? 255 - game.shell.screenFade : game.shell.screenFade;
  Blend(kBlendAlpha, std::clamp(alpha, 0, 255));
  switch (p) {
    case page::kEquipment: DrawEquipment(); break;
    case page::kAmmunition: DrawAmmunition(); break;
    case page::kCollection: DrawCollection(); break;
    case page::kSaveDialog:
    case page::kTitleDialog: break;
    default: break;
  }
  Blend(kBlendNone, 0);
}

// Draws the current menu or dialog for one frame of its blink and counts the frames; the route and
// content pages draw nothing here but still count.
void BriefingScreen::RunBlink() {
  const int p = game.shell.screenTimer;
  // Even counts flash: frames 0, 2, 4, 6 and 8 of the 9.
  const bool flash = blinkCounter_ % 2 == 0;
  if (p == page::kSaveDialog || p == page::kTitleDialog) {
    DrawDialog(p, flash);
  } else if (p == page::kMain || p == page::kPrepare || p == page::kSystem) {
    DrawMenuPage(p, flash);
  }
  // Once the 9th frame passes, the phase moves on and the counter restarts for the next blink.
  if (++blinkCounter_ < kBlinkFrames) return;
  blinkCounter_ = 0;
  // The end of an opening blink opens the page; the end of a closing blink opens nextPage_.
  if (game.shell.screenEntered == phase::kOpening) {
    game.shell.screenEntered = phase::kOpen;
  } else {
    game.shell.screenEntered = phase::kOpening;
    game.shell.screenTimer = nextPage_;
  }
}

// The route page draws nothing here, because DrawRoutePlate draws it on every frame.
void BriefingScreen::DrawPages() {
  switch (game.shell.screenTimer) {
    case page::kMain:
    case page::kPrepare:
    case page::kSystem: DrawMenuPage(game.shell.screenTimer, false); break;
    case page::kSaveDialog:
    case page::kTitleDialog: DrawDialog(game.shell.screenTimer, false); break;
    case page::kEquipment: DrawEquipment(); break;
    case page::kAmmunition: DrawAmmunition(); break;
    case page::kCollection: DrawCollection(); break;
    default: break;
  }
}

// Only starts the close; the page changes when Update's fade or RunBlink finishes, and nextPage_
// must be set before that.
void BriefingScreen::CloseTo(int p) {
  nextPage_ = static_cast<uint8_t>(p);
  game.shell.screenEntered = phase::kClosing;
}

// Drops the pending order and its reserved materials without touching the player's stock.
void BriefingScreen::ClearOrder() {
  campaign.makeCount = 0;
  std::fill(std::begin(campaign.materialsUsed), std::end(campaign.materialsUsed), 0);
}

// ---- Input -------------------------------------------------------------------------------

namespace {

// The action flags are read from game.shell each time, so these always see the current frame.
bool Confirm() { return game.shell.action[kActionConfirm] != 0; }
bool Cancel() { return game.shell.action[kActionCancel] != 0; }
// Takes a press when the latch is clear.
bool Take() {
  // The latch is cleared only by a frame with none of the page's keys held, so a held key acts
  // once.
  if (game.shell.keyLatch != 0) return false;
  game.shell.keyLatch = 1;
  return true;
}

// The two-choice dialogs: up and down toggle the cursor; the key that closes the dialog.
void Wrap(int step, int count) { game.shell.menuCursor = (game.shell.menuCursor + step + count) % count; }

// The keys of a menu of `entries` lines: with none held the latch frees; up and down move the
// cursor round the lines; else the confirm key, or the cancel key where the menu takes one,
// to act on once.
enum class DialogKey { kNone, kConfirm, kCancel };
// Up or down takes priority over confirm in the same press; kCancel is returned only when
// `cancels` is true.
DialogKey MenuKey(int pad, int entries, bool cancels) {
  // With `cancels` false, a held cancel key counts as no key, so the latch still clears.
  if ((pad & (kPadUp | kPadDown)) == 0 && !Confirm() && !(cancels && Cancel())) {
    game.shell.keyLatch = 0;
    return DialogKey::kNone;
  }
  // A key held since the last action does nothing until every relevant key is released.
  if (!Take()) return DialogKey::kNone;
  // Example: cursor 0 of 3 with up pressed wraps to 2.
  if ((pad & (kPadUp | kPadDown)) != 0) {
    PlaySoundEffect(kSoundCursor);
    Wrap((pad & kPadUp) != 0 ? -1 : 1, entries);
    return DialogKey::kNone;
  }
  return Confirm() ? DialogKey::kConfirm : DialogKey::kCancel;
}
// The dialogs are two-entry menus that take a cancel.
DialogKey TwoChoiceKey(int pad) { return MenuKey(pad, 2, true); }

}  // namespace

// Called only in the open phase; the page id selects the handler.
void BriefingScreen::Input(int pad) {
  switch (game.shell.screenTimer) {
    case page::kMain: InputMain(pad); break;
    case page::kRoute: InputRoute(pad); break;
    case page::kPrepare: InputPrepare(pad); break;
    case page::kEquipment: InputEquipment(pad); break;
    case page::kAmmunition: InputAmmunition(pad); break;
    case page::kCollection: InputCollection(pad); break;
    case page::kSystem: InputSystem(pad); break;
    case page::kSaveDialog: InputSaveDialog(pad); break;
    case page::kTitleDialog: InputTitleDialog(pad); break;
    default: break;
  }
}

// The main menu has no cancel; confirm picks route, prepare or system.
void BriefingScreen::InputMain(int pad) {
  if (MenuKey(pad, 3, false) == DialogKey::kConfirm) {
    PlaySoundEffect(kSoundConfirm);
    const int entry = game.shell.menuCursor;
    game.shell.menuCursor = 0;
    // Choosing the route resets the route cursor and sets game.shell.subStage to one less than the
    // node's first dest byte when that byte is positive.
    if (entry == 0) {
      campaign.routeColumn = 0;
      campaign.routeRow = 0;
      const RouteNode* node = RouteNodeAt(game.shell.nextArea, game.shell.nextSubStage);
      if (node != nullptr && node->dest[0] > 0) game.shell.subStage = static_cast<uint8_t>(node->dest[0] - 1);
    }
    // The cursor is reset first, so the next menu opens on its first entry.
    CloseTo(entry == 0 ? page::kRoute : entry == 1 ? page::kPrepare : page::kSystem);
  }
}

// Entries 0–2 open content pages, and entry 3 or cancel returns to the main menu.
void BriefingScreen::InputPrepare(int pad) {
  const DialogKey key = MenuKey(pad, 4, true);
  if (key == DialogKey::kNone) return;
  if (key == DialogKey::kConfirm) {
    const int entry = game.shell.menuCursor;
    // Character 1 gets the cancel sound for entries 0 and 1, and the menu stays as it is.
    if (entry <= 1 && game.shell.character == kSecondCharacter) {
      PlaySoundEffect(kSoundCancel);
      return;
    }
    PlaySoundEffect(kSoundConfirm);
    // These pages open straight into their fade, with no closing blink of the prepare menu.
    if (entry <= 2) {
      // Entry 1 gives the page id after kEquipment and entry 2 the one after that.
      game.shell.screenTimer = page::kEquipment + entry;
      game.shell.screenEntered = phase::kOpening;
      game.shell.screenFade = 0;
      game.shell.menuCursor = 0;
      column_ = 0;
      ClearOrder();
    } else {
      // Back on the main menu the cursor stands on the prepare entry, index 1.
      game.shell.menuCursor = 1;
      CloseTo(page::kMain);
    }
  } else {
    PlaySoundEffect(kSoundConfirm);
    game.shell.menuCursor = 1;
    CloseTo(page::kMain);
  }
}

// Entry 0 opens the save dialog, 1 the title dialog, 2 and cancel go back to main.
void BriefingScreen::InputSystem(int pad) {
  const DialogKey key = MenuKey(pad, 3, true);
  if (key == DialogKey::kNone) return;
  if (key == DialogKey::kConfirm) {
    PlaySoundEffect(kSoundConfirm);
    const int entry = game.shell.menuCursor;
    game.shell.menuCursor = 0;
    CloseTo(entry == 0 ? page::kSaveDialog : entry == 1 ? page::kTitleDialog : page::kMain);
  } else {
    PlaySoundEffect(kSoundConfirm);
    // Cancel leaves the main menu's cursor on the system entry, index 2.
    game.shell.menuCursor = 2;
    CloseTo(page::kMain);
  }
}

// Answer 1 writes the save and returns to main; answer 0 returns to main without saving; cancel
// goes back to the system menu.
void BriefingScreen::InputSaveDialog(int pad) {
  const DialogKey key = TwoChoiceKey(pad);
  if (key == DialogKey::kNone) return;
  if (key == DialogKey::kConfirm) {
    // Only the second answer writes, and the save sound replaces the confirm sound.
    if (game.shell.menuCursor == 1) {
      char path[32];
      SavePath(path, sizeof path);
      WriteSaveRecord(path, 1);
      PlaySoundEffect(kSoundSaved);
    } else {
      PlaySoundEffect(kSoundConfirm);
    }
    game.shell.menuCursor = 0;
    CloseTo(page::kMain);
  } else {
    // Cancel returns to the system menu with the cursor on its save entry.
    PlaySoundEffect(kSoundConfirm);
    game.shell.menuCursor = 0;
    CloseTo(page::kSystem);
  }
}

// Answer 0 returns to the system menu on its title entry; answer 1 leaves for the title.
void BriefingScreen::InputTitleDialog(int pad) {
  const DialogKey key = TwoChoiceKey(pad);
  if (key == DialogKey::kNone) return;
  if (key == DialogKey::kConfirm) {
    PlaySoundEffect(kSoundConfirm);
    if (game.shell.menuCursor == 0) {
      game.shell.menuCursor = 1;
      CloseTo(page::kSystem);
    } else {
      // Clearing screenEntered makes the next visit to this screen run Enter again.
      campaign.routeColumn = campaign.routeRow = 0;
      game.shell.screenEntered = 0;
      game.shell.gameState = STATE_TITLE;
      game.shell.menuCursor = 0;
    }
  } else {
    PlaySoundEffect(kSoundConfirm);
    game.shell.menuCursor = 0;
    CloseTo(page::kSystem);
  }
}

// A held key acts at once, then every frame after the repeat delay.
bool BriefingScreen::Repeat(int pad, int keys) {
  // campaign.repeatCounter is shared by all auto-repeating keys and is reset only when the handler
  // sees no key held.
  if ((pad & keys) == 0) return false;
  // The counter stops at the delay, so from then on every frame acts: were the delay 10, a held
  // key would act on frame 1 and then on frame 11 onward.
  const bool act = campaign.repeatCounter == 0 || campaign.repeatCounter >= kMenuRepeatDelay;
  if (campaign.repeatCounter < kMenuRepeatDelay) ++campaign.repeatCounter;
  return act;
}

// Up and down move the cursor with auto-repeat; left and right switch columns, and confirm
// selects, each on a fresh press; cancel returns to the prepare menu.
void BriefingScreen::InputEquipment(int pad) {
  const int keys = kPadUp | kPadDown | kPadLeft | kPadRight;
  // With no key held, both the latch and the repeat count clear.
  if ((pad & keys) == 0 && !Confirm() && !Cancel()) {
    game.shell.keyLatch = 0;
    campaign.repeatCounter = 0;
    return;
  }
  // Cursor moves skip the latch and use the repeat counter instead.
  if ((pad & (kPadUp | kPadDown)) != 0) {
    if (!Repeat(pad, kPadUp | kPadDown)) return;
    // The cursor wraps over 8 weapon rows or 9 gadget rows.
    const int rows = column_ == 0 ? 8 : 9;
    PlaySoundEffect(kSoundCursor);
    Wrap((pad & kPadUp) != 0 ? -1 : 1, rows);
    return;
  }
  if (!Take()) return;
  if ((pad & (kPadLeft | kPadRight)) != 0) {
    PlaySoundEffect(kSoundCursor);
    column_ ^= 1;
    // Row 8 exists only in the gadget column, so switching back to weapons moves the cursor to 7.
    if (column_ == 0 && game.shell.menuCursor == 8) game.shell.menuCursor = 7;
  } else if (Confirm()) {
    const int c = game.shell.menuCursor;
    // Weapon row c selects weapon c; gadget row c is gadget c + 1, and confirming the selected
    // gadget clears the selection to 0.
    if (column_ == 0 && Owned(player.weapons[c])) {
      player.selectedWeapon = static_cast<int16_t>(c);
      PlaySoundEffect(kSoundConfirm);
    } else if (column_ == 1 && Owned(player.gadgets[c + 1])) {
      player.selectedGadget = player.selectedGadget == c + 1 ? 0 : static_cast<uint8_t>(c + 1);
      PlaySoundEffect(kSoundConfirm);
    } else {
      PlaySoundEffect(kSoundCancel);
    }
  } else {
    PlaySoundEffect(kSoundConfirm);
    game.shell.menuCursor = 0;
    CloseTo(page::kPrepare);
  }
}

// Up and down pick a weapon, right adds one unit to the order, left removes one, confirm makes the
// order and cancel drops it and returns to prepare.
void BriefingScreen::InputAmmunition(int pad) {
  const int keys = kPadUp | kPadDown | kPadLeft | kPadRight;
  if ((pad & keys) == 0 && !Confirm() && !Cancel()) {
    game.shell.keyLatch = 0;
    campaign.repeatCounter = 0;
    return;
  }
  const int w = game.shell.menuCursor;
  if ((pad & (kPadUp | kPadDown)) != 0) {
    if (!Repeat(pad, kPadUp | kPadDown)) return;
    // The cursor stops at the ends rather than wrapping, and plays no sound when it cannot move.
    const int to = std::clamp(w + ((pad & kPadUp) != 0 ? -1 : 1), 0, kBriefingWeapons - 1);
    if (to != w) PlaySoundEffect(kSoundCursor);
    game.shell.menuCursor = to;
    // The order belongs to the weapon under the cursor, so any move drops it.
    ClearOrder();
    return;
  }
  // Right and left repeat like the cursor keys, so holding right keeps ordering.
  if ((pad & kPadRight) != 0) {
    if (!Repeat(pad, kPadRight)) return;
    // The weapon's count plus the order stays below 99 before a unit is added: 97 plus 1 may grow
    // to 2, making 99 in all, but 97 plus 2 stops.
    if (!Owned(player.weapons[w]) || player.weapons[w] + campaign.makeCount >= kMaxAmmunition) return;
    for (int k = 0; k < item::kMaterialCount; ++k) {
      const int need = Recipe(w, k);
      // A unit is refused unless every material it needs has enough stock left after what is
      // already reserved: stock 5, reserved 4 and need 2 refuses.
      if (need > 0 && Count(player.items[k]) - campaign.materialsUsed[k] < need) return;
    }
    // Count and reservations rise together, and left undoes both, so reservations always equal
    // makeCount times the recipe.
    ++campaign.makeCount;
    for (int k = 0; k < item::kMaterialCount; ++k) {
      if (Recipe(w, k) > 0) campaign.materialsUsed[k] = static_cast<uint16_t>(campaign.materialsUsed[k] + Recipe(w, k));
    }
    return;
  }
  // With no order, left does nothing.
  if ((pad & kPadLeft) != 0) {
    if (!Repeat(pad, kPadLeft) || campaign.makeCount == 0) return;
    --campaign.makeCount;
    for (int k = 0; k < item::kMaterialCount; ++k) {
      if (Recipe(w, k) > 0) campaign.materialsUsed[k] = static_cast<uint16_t>(campaign.materialsUsed[k] - Recipe(w, k));
    }
    return;
  }
  // Confirm and cancel act once per press.
  if (!Take()) return;
  if (Confirm()) {
    // Confirm with an empty order does nothing but still takes the latch.
    if (campaign.makeCount == 0) return;
    PlaySoundEffect(kSoundMade);
    // The order is applied: the weapon gains makeCount, and each reserved material leaves the
    // stock.
    player.weapons[w] = static_cast<uint16_t>(player.weapons[w] + campaign.makeCount);
    for (int k = 0; k < item::kMaterialCount; ++k) {
      // Reservations never exceed the counted stock, so the result is zero or more; an unowned
      // material is never reserved.
      if (campaign.materialsUsed[k] != 0) player.items[k] = static_cast<uint16_t>(Count(player.items[k]) - campaign.materialsUsed[k]);
    }
    ClearOrder();
  } else {
    // Cancel drops the order and returns the prepare cursor to the ammunition entry, index 1.
    PlaySoundEffect(kSoundConfirm);
    ClearOrder();
    game.shell.menuCursor = 1;
    CloseTo(page::kPrepare);
  }
}

// The collection page only waits for cancel, which returns to prepare on its collection entry.
void BriefingScreen::InputCollection(int pad) {
  // Any frame without cancel clears the latch, so other keys are ignored.
  if (!Cancel()) {
    game.shell.keyLatch = 0;
    (void)pad;
    return;
  }
  if (!Take()) return;
  PlaySoundEffect(kSoundConfirm);
  ClearOrder();
  game.shell.menuCursor = 2;
  CloseTo(page::kPrepare);
}

// A direction moves the route choice; confirm starts the chosen stage, and cancel returns at once
// to the open main menu.
void BriefingScreen::InputRoute(int pad) {
  const int keys = kPadUp | kPadDown | kPadLeft | kPadRight;
  if ((pad & keys) == 0 && !Confirm() && !Cancel()) {
    game.shell.keyLatch = 0;
    return;
  }
  // Each press acts once; direction, confirm and cancel share one latch.
  if (!Take()) return;
  if ((pad & keys) != 0) {
    PlaySoundEffect(kSoundCursor);
    // With several directions held, left wins, then right, then up.
    const RouteKey key = (pad & kPadLeft) != 0    ? RouteKey::kLeft
                         : (pad & kPadRight) != 0 ? RouteKey::kRight
                         : (pad & kPadUp) != 0    ? RouteKey::kUp
                                                  : RouteKey::kDown;
    RouteChoice choice;
    // A key the node does not take plays the cursor sound but changes nothing.
    if (!ChooseRoute(game.shell.nextArea, game.shell.nextSubStage, key, campaign.routeColumn, campaign.routeRow,
                     &choice))
      return;
    // The cursor position is kept so the next key and the door lookup in StartChosenStage start
    // from it.
    campaign.routeColumn = choice.column;
    campaign.routeRow = choice.row;
    game.shell.area = static_cast<uint8_t>(choice.area);
    game.shell.subStage = static_cast<uint8_t>(choice.subStage);
    campaign.routeChosen = 1;
  } else if (Confirm()) {
    // Confirm does nothing until a route has been chosen.
    if (campaign.routeChosen != 0) StartChosenStage();
  } else {
    // Cancel skips the blink and fade and discards the choice.
    game.shell.menuCursor = 0;
    game.shell.screenTimer = page::kMain;
    game.shell.screenEntered = phase::kOpen;
    campaign.routeChosen = 0;
  }
}

// Hands over to stage loading in story mode: picks the entry door from the route cursor, clears
// that cursor and stops the music.
void BriefingScreen::StartChosenStage() {
  PlaySoundEffect(kSoundConfirm);
  game.shell.missionNumber = 1;
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.gameMode = kModeStory;
  // Rows 0 and 1 give 2 × row + column, and row 2 gives 4: row 1, column 1 reads byte 3.
  const int byte = RouteDoorByte(campaign.routeColumn, campaign.routeRow);
  // Area and node are clamped to doorTable's bounds before indexing it.
  const int area = std::min<int>(game.shell.nextArea, kAreaCount - 1);
  const int node = std::min<int>(game.shell.nextSubStage, kSubStageSlots - 1);
  player.entryDoor = game.shell.doorTable[area][node][byte];
  campaign.routeColumn = campaign.routeRow = 0;
  StopMusic();
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(520, 420, Graph(graph_slot::kLoading), 1);
}
