// The briefing map's pictures against the map tables the screen draws with: each stage box
// and door stands in its own area's block of the ship, the area names lie clear of them, and
// the objective's tag, drawn beside the box it marks, leaves that box uncovered. The map
// itself shows every stage's place and every door, so the way to a stage not visited yet
// can be seen; the door panels are passages, not blocks.
#include <gtest/gtest.h>

#include <string>

#include "game/data/briefing_tables.h"
#include "tests/tools/dataset/painted_asset.h"
#include "tools/dataset/asset_list.h"
#include "tools/dataset/canvas.h"
#include "tools/dataset/ship_map_art.h"

namespace {

using dataset::Canvas;
using dataset::Rect;

Rect IconRect(int area, int stage) {
  const StageIcon& icon = StageIconAt(area, stage);
  const PieceRect& piece = IconPiece(icon.kind);
  return {icon.x, icon.y, piece.w, piece.h};
}

Rect DoorRect(const RouteNode& node) {
  const PieceRect& piece = PanelPiece(node.panel);
  return {node.x, node.y, piece.w, piece.h};
}

// Pixels of the rectangle that lie in the given area's block.
int PixelsInArea(const Rect& r, int area) {
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) n += dataset::ShipMapAreaAt(x, y) == area;
  }
  return n;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

std::string Where(int area, int stage) { return "stage " + std::to_string(area + 1) + "/" + std::to_string(stage + 1); }

TEST(BriefingMapArtTest, StageBoxesSitInsideTheirOwnAreasBlock) {
  // Both halves side by side, as the screen lays them.
  const Canvas left = dataset_test::PaintAsset("gsx/briefing01.png"), right = dataset_test::PaintAsset("gsx/briefing02.png");
  for (int a = 0; a < kMapAreas; ++a) {
    for (int s = 0; s < kStagesPerArea[a]; ++s) {
      SCOPED_TRACE(Where(a, s));
      const Rect box = IconRect(a, s);
      EXPECT_EQ(PixelsInArea(box, a), box.w * box.h);
      // The picture shows the block there: its fill inside the box's corner, clear of the
      // outline and the stage's number.
      const int cx = box.x + 3, cy = box.y + 3;
      const dataset::Rgb shown = cx < 800 ? left.At(cx, cy) : right.At(cx - 800, cy);
      EXPECT_TRUE(shown == dataset::ShipMapAreaFill(a));
    }
  }
}

TEST(BriefingMapArtTest, EveryDoorTouchesItsAreasBlock) {
  // A door between two areas straddles their common edge; none floats outside its own area.
  for (int a = 0; a < kMapAreas; ++a) {
    for (int n = 0; n < kRoomsPerArea[a]; ++n) {
      const RouteNode* node = RouteNodeAt(a, n);
      if (node == nullptr) continue;
      EXPECT_GT(PixelsInArea(DoorRect(*node), a), 0) << "area " << a << " door " << n;
    }
  }
}

TEST(BriefingMapArtTest, AreaNamesLieInTheirBlockClearOfBoxesAndDoors) {
  for (int a = 0; a < kMapAreas; ++a) {
    SCOPED_TRACE("area " + std::to_string(a));
    const Rect label = dataset::ShipMapLabelBox(a);
    EXPECT_EQ(PixelsInArea(label, a), label.w * label.h);
    for (int other = 0; other < kMapAreas; ++other) {
      for (int s = 0; s < kStagesPerArea[other]; ++s) {
        EXPECT_FALSE(Overlap(label, IconRect(other, s))) << Where(other, s);
      }
      for (int n = 0; n < kRoomsPerArea[other]; ++n) {
        const RouteNode* node = RouteNodeAt(other, n);
        if (node == nullptr) continue;
        EXPECT_FALSE(Overlap(label, DoorRect(*node))) << "door " << other << "/" << n;
      }
    }
  }
}

TEST(BriefingMapArtTest, ObjectiveTagLeavesTheMarkedBoxUncovered) {
  // The screen draws the piece (412, 381, 96 x 37) 10 pixels right of and below the marked
  // box's corner; black is see-through. The objective may be any stage, so every box kind
  // is checked.
  constexpr Rect kTag{412, 381, 96, 37};
  constexpr int kOffset = 10;
  const Canvas sheet = dataset_test::PaintAsset("gsx/briefing11.png");
  int shown = 0;
  for (int kind = 0; kind < 8; ++kind) {
    const PieceRect& box = IconPiece(kind);
    int covered = 0;
    shown = 0;
    for (int y = 0; y < kTag.h; ++y) {
      for (int x = 0; x < kTag.w; ++x) {
        if (sheet.At(kTag.x + x, kTag.y + y) == dataset::kTransparent) continue;
        ++shown;
        covered += x + kOffset < box.w && y + kOffset < box.h;
      }
    }
    EXPECT_EQ(covered, 0) << "box kind " << kind;
  }
  EXPECT_GT(shown, 500) << "the tag itself shows";
}

TEST(BriefingMapArtTest, AStageDrawnRedReadsRed) {
  // The map draws some stages' icons with the brightness (255, 128, 128): every icon kind
  // must come out red then, not as a darker shade of its own colour.
  const Canvas sheet = dataset_test::PaintAsset("gsx/st_panel.png");
  for (int kind = 0; kind < 8; ++kind) {
    const PieceRect& p = IconPiece(kind);
    long r = 0, g = 0, b = 0, pixels = 0;
    for (int y = p.y; y < p.y + p.h; ++y) {
      for (int x = p.x; x < p.x + p.w; ++x) {
        const dataset::Rgb c = sheet.At(x, y);
        if (c == dataset::kTransparent) continue;
        r += c.r;
        g += c.g * 128 / 255;
        b += c.b * 128 / 255;
        ++pixels;
      }
    }
    ASSERT_GT(pixels, 0) << "icon kind " << kind;
    EXPECT_GT(r, g + 20 * pixels) << "icon kind " << kind;
    EXPECT_GT(r, b + 20 * pixels) << "icon kind " << kind;
  }
}

// The map pixel at a map point, from the half that holds it.
dataset::Rgb MapAt(const Canvas& left, const Canvas& right, int x, int y) {
  return x < 800 ? left.At(x, y) : right.At(x - 800, y);
}

TEST(BriefingMapArtTest, EveryStagesPlaceAndEveryDoorIsOnTheMap) {
  // Before any visit: inside each stage's box something other than its area's fill is drawn
  // (the outline and the number), and each door's panel shows over the fill.
  const Canvas left = dataset_test::PaintAsset("gsx/briefing01.png"), right = dataset_test::PaintAsset("gsx/briefing02.png");
  for (int a = 0; a < kMapAreas; ++a) {
    for (int s = 0; s < kStagesPerArea[a]; ++s) {
      const Rect box = IconRect(a, s);
      int marked = 0;
      for (int y = box.y; y < box.Bottom(); ++y) {
        for (int x = box.x; x < box.Right(); ++x) marked += !(MapAt(left, right, x, y) == dataset::ShipMapAreaFill(a));
      }
      EXPECT_GT(marked, box.w + box.h) << Where(a, s);
    }
    for (int n = 0; n < kRoomsPerArea[a]; ++n) {
      const RouteNode* node = RouteNodeAt(a, n);
      if (node == nullptr) continue;
      const Rect door = DoorRect(*node);
      int shown = 0;
      for (int y = door.y; y < door.Bottom(); ++y) {
        for (int x = door.x; x < door.Right(); ++x) shown += !(MapAt(left, right, x, y) == dataset::ShipMapAreaFill(a));
      }
      EXPECT_GE(shown, 7 * 7) << "area " << a << " door " << n;
    }
  }
}

TEST(BriefingMapArtTest, TheHiddenPassageIsACorridorBetweenItsTwoStages) {
  // The widest door panel joins 1-A, on its left, to 5-A, on its right: a bent corridor whose
  // ends lie level with those two boxes, see-through elsewhere, so it covers neither the
  // cargo area's boxes nor its name.
  const Canvas sheet = dataset_test::PaintAsset("gsx/st_panel.png");
  const RouteNode* node = RouteNodeAt(4, 5);
  ASSERT_NE(node, nullptr);
  const PieceRect& p = PanelPiece(node->panel);
  int inked = 0;
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) inked += !(sheet.At(p.x + x, p.y + y) == dataset::kTransparent);
  }
  EXPECT_LT(inked, p.w * p.h / 3);
  const Rect from = IconRect(0, 4), to = IconRect(4, 5);
  auto inkedRows = [&](int x) {
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < p.h; ++y) {
      if (sheet.At(p.x + x, p.y + y) == dataset::kTransparent) continue;
      if (rows.first < 0) rows.first = node->y + y;
      rows.second = node->y + y;
    }
    return rows;
  };
  const auto leftEnd = inkedRows(0), rightEnd = inkedRows(p.w - 1);
  EXPECT_GE(leftEnd.first, from.y);
  EXPECT_LT(leftEnd.second, from.Bottom());
  EXPECT_GE(rightEnd.first, to.y);
  EXPECT_LT(rightEnd.second, to.Bottom());
  EXPECT_FALSE(Overlap(dataset::ShipMapLabelBox(4), DoorRect(*node)));
}

}  // namespace
