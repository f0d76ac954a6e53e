// Pictures as the screens a player meets draw them: the staff roll's pages, the new-game
// setup's portraits, the radio call's static, the editor's start markers and the VR host.
// What each shows is there, whole, within the screen, and is the thing itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/dataset/painted_asset.h"

namespace {

using dataset::Canvas;
using dataset::kTransparent;
using dataset::Rect;
using dataset::Rgb;
using dataset_test::DrawCell;
using dataset_test::PaintAsset;

// The pages the roll shows: page 0 is two strips high, so page 1 is never shown.
const std::vector<int> kShownPages = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

int Lit(const Canvas& c, const Rect& r) {
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) n += c.At(x, y) == kTransparent ? 0 : 1;
  return n;
}

// The lines of text in the rows of a box: runs of rows holding anything, apart by 3 empty rows.
int TextLines(const Canvas& c, const Rect& r) {
  int lines = 0, empty = 3;
  for (int y = r.y; y < r.Bottom(); ++y) {
    if (Lit(c, {r.x, y, r.w, 1}) == 0) {
      ++empty;
      continue;
    }
    if (empty >= 3) ++lines;
    empty = 0;
  }
  return lines;
}

// Each page's strip of the names: a heading, and what it credits under it.
TEST(StaffRollArt, EveryHeadingOfTheNamesHasCreditsUnderIt) {
  const Canvas names = PaintAsset("evx/staff.png");
  EXPECT_GE(TextLines(names, {0, 0, 400, 200}), 2) << "the title page";
  for (int page = 2; page < 12; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_GE(TextLines(names, {0, 100 * page, 400, 100}), 2) << "a heading and a line under it";
  }
}

// The roll draws page p's picture from the cell (280 (p mod 3), 200 (p div 3)), 280 x 200.
TEST(StaffRollArt, EachAgentsPicturesShowDifferentMomentsEachWithinItsFrame) {
  for (const char* path : {"evx/staff_oruha.png", "evx/staff_tevani.png", "evx/staff_suvel.png"}) {
    SCOPED_TRACE(path);
    const Canvas sheet = PaintAsset(path);
    std::vector<Canvas> shown;
    for (int page : kShownPages) {
      Canvas cell(280, 200);
      DrawCell(cell, sheet, 280 * (page % 3), 200 * (page / 3), 280, 200, 0, 0);
      shown.push_back(cell);
    }
    // The frame round every picture is whole: nothing of a neighbouring cell shows over it.
    const Rgb frame = shown[0].At(0, 0);
    EXPECT_FALSE(frame == kTransparent);
    for (size_t i = 0; i < shown.size(); ++i) {
      int broken = 0;
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 280; ++x)
          if ((x < 3 || y < 3 || x >= 277 || y >= 197) && !(shown[i].At(x, y) == frame)) ++broken;
      EXPECT_EQ(broken, 0) << "page " << kShownPages[i] << "'s frame";
    }
    // No page repeats another: at least a quarter of the picture differs between any two.
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        int differing = 0;
        for (int y = 3; y < 197; ++y)
          for (int x = 3; x < 277; ++x) differing += shown[i].At(x, y) == shown[j].At(x, y) ? 0 : 1;
        EXPECT_GT(differing, 274 * 194 / 4) << "pages " << kShownPages[j] << " and " << kShownPages[i];
      }
    }
  }
}

// The third story's pages draw a passage at (45, 314) under the picture; the names' strip is
// drawn from x 400, so a passage keeps left of x 355 of its cell. Page 9 draws a 100-row cell
// and two 37-row strips after it, the second over the first's last rows.
TEST(StaffRollArt, TheThirdStorysPassagesFillTheirPagesAndKeepClearOfTheNames) {
  const Canvas times = PaintAsset("evx/staff_time.png");
  struct Drawn {
    Rect source;
    int y;
  };
  std::vector<std::vector<Drawn>> pages;
  for (int p = 2; p <= 6; ++p) pages.push_back({{{0, 135 * (p - 2), 400, 135}, 314}});
  for (int p : {7, 8}) pages.push_back({{{400, 135 * (p - 7), 400, 135}, 314}});
  pages.push_back({{{400, 270, 400, 100}, 314}, {{400, 135, 400, 37}, 444}, {{400, 367, 400, 37}, 477}});
  for (int p : {10, 11}) pages.push_back({{{400, 135 * (p - 7), 400, 135}, 314}});
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 2));
    Canvas screen(800, 600);
    for (const Drawn& d : pages[i]) {
      const Rect& s = d.source;
      EXPECT_GT(Lit(times, s), s.h > 37 ? 1500 : 200) << "rows " << s.y << ".." << s.Bottom() << " hold words";
      EXPECT_EQ(Lit(times, {s.x + 355, s.y, 45, s.h}), 0) << "rows " << s.y << ".." << s.Bottom() << " reach the names";
      DrawCell(screen, times, s.x, s.y, s.w, s.h, 45, d.y);
    }
    // Whatever a later strip is drawn over, it leaves the words of the one before it whole.
    for (size_t k = 1; k < pages[i].size(); ++k) {
      const Drawn& before = pages[i][k - 1];
      Canvas alone(800, 600);
      DrawCell(alone, times, before.source.x, before.source.y, before.source.w, before.source.h, 45, before.y);
      for (int y = before.y; y < before.y + before.source.h; ++y)
        for (int x = 45; x < 445; ++x) {
          if (alone.At(x, y) == kTransparent) continue;
          ASSERT_TRUE(screen.At(x, y) == alone.At(x, y)) << x << ", " << y;
        }
    }
  }
}

// The new-game setup draws each agent's portrait from its left edge at x 500: 290 columns of
// the first two, 320 of the third's. Nothing of a figure may reach past the screen's edge.
TEST(ScreenPictures, TheNewGamePortraitsStayWithinTheScreen) {
  const struct {
    const char* path;
    int width;
  } kPortraits[] = {{"evx/oruha.png", 290}, {"evx/tevani.png", 290}, {"evx/suvel.png", 320}};
  for (const auto& p : kPortraits) {
    const Canvas portrait = PaintAsset(p.path);
    EXPECT_GT(Lit(portrait, {0, 0, 300, 600}), 60000) << p.path << " shows a figure";
    EXPECT_EQ(Lit(portrait, {300, 0, p.width - 300 > 0 ? p.width - 300 : 0, 600}), 0) << p.path << " reaches past x 800";
  }
}

// The radio call lays one of two cells of static, 101 x 108 at (100, 244) or (200, 244) of the
// panel sheet, over the caller's face every frame of the call, and heaps them up as it
// connects: each cell holds static, and leaves most of the face to be seen.
TEST(ScreenPictures, TheRadioCallsStaticLeavesTheCallerSeen) {
  const Canvas sheet = PaintAsset("patch/suvel_select.png");
  Canvas cells[2] = {Canvas(101, 108), Canvas(101, 108)};
  for (int k = 0; k < 2; ++k) {
    DrawCell(cells[k], sheet, 100 * (k + 1), 244, 101, 108, 0, 0);
    const int lit = Lit(cells[k], {0, 0, 101, 108});
    EXPECT_GT(lit, 101 * 108 / 20) << "cell " << k << " holds static";
    EXPECT_LT(lit, 101 * 108 / 4) << "cell " << k << " leaves the face seen";
  }
  int differing = 0;
  for (int y = 0; y < 108; ++y)
    for (int x = 2; x < 100; ++x) differing += cells[0].At(x, y) == cells[1].At(x, y) ? 0 : 1;
  EXPECT_GT(differing, 500) << "the two cells flicker between each other";
}

// The editor's start marker of each character is that agent as the player's sprite shows her
// standing in play (the sprite's first cell), below the marker's 16-row label.
TEST(ScreenPictures, EachStartMarkerShowsItsAgentAsThePlayerSeesHer) {
  const Canvas markers = PaintAsset("patch/edit_char.png");
  const char* const kSprites[3] = {"gsx/oruha1.png", "patch/tevani1.png", "patch/suvel1.png"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kSprites[i]);
    const Canvas sprite = PaintAsset(kSprites[i]);
    int figure = 0, other = 0;
    for (int y = 16; y < 108; ++y) {
      for (int x = 0; x < 120; ++x) {
        figure += sprite.At(x, y) == kTransparent ? 0 : 1;
        other += markers.At(120 * i + x, y) == sprite.At(x, y) ? 0 : 1;
      }
    }
    EXPECT_GT(figure, 500) << "the sprite's standing cell holds a figure";
    EXPECT_EQ(other, 0) << "the marker differs from the sprite";
  }
}

// The VR menu draws a 120 x 108 cell of the host's sheet at (-25, 485): the first 25 columns
// fall off the screen. Every cell keeps its figure right of them, and each cell shows the
// same figure, nothing of the cell above it (the talking cell of the lower row has none above).
TEST(ScreenPictures, TheVrHostStaysOnTheScreenAndInItsCell) {
  const Canvas sheet = PaintAsset("patch/qetra.png");
  const int kCells[5][2] = {{0, 0}, {120, 0}, {0, 108}, {120, 108}, {240, 108}};
  auto figure = [&](int cx, int cy, int x, int y) { return !(sheet.At(cx + x, cy + y) == kTransparent); };
  for (const auto& cell : kCells) {
    SCOPED_TRACE(std::to_string(cell[0]) + ", " + std::to_string(cell[1]));
    EXPECT_GT(Lit(sheet, {cell[0], cell[1], 120, 108}), 3000) << "the cell holds the host";
    EXPECT_EQ(Lit(sheet, {cell[0], cell[1], 25, 108}), 0) << "the figure reaches off the screen's left edge";
    int otherOutline = 0;
    for (int y = 0; y < 108; ++y)
      for (int x = 0; x < 120; ++x) otherOutline += figure(cell[0], cell[1], x, y) == figure(240, 108, x, y) ? 0 : 1;
    EXPECT_EQ(otherOutline, 0) << "pixels outside the host's outline";
  }
}

}  // namespace
