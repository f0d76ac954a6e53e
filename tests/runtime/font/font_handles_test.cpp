/*
 * Tests font creation and handles on FontTest's software screen. It covers cell and cache sizes,
 * the requests and face fallbacks sent to the fake glyph source, slot and check-value rules,
 * deletion, recreation, and the default font that follows the default settings. As used here,
 * CreateFontToHandle takes face, size, thickness, font type, charset, edge size, italic, requested
 * slot and check value, and -1 picks the default. A handle holds the check value ORed with 0x2000
 * in its high half and the slot in its low bits. The lookups tested refuse any value that does not
 * match a live font.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/api.h"
#include "runtime/font/font.h"
#include "tests/runtime/font/font_fixture.h"
#include "tests/support/headless_runtime.h"

namespace {

using font_testing::FontTest;

// Inputs to ComputeFontCellSize and the cell it must give. Bit 0 of fontType is the edge bit.
struct CellCase {
  int maxCharWidth, height, fontType, edgeSize;
  int cellWidth, cellHeight;
};

TEST(FontCellSizeTest, CellWidthAndHeightRules) {
  const CellCase cases[] = {
      {16, 16, 0, 1, 24, 16},  // max width + 2 rounded up to 8
      {6, 16, 0, 1, 16, 16},   // never below the cell height
      {6, 17, 0, 1, 18, 18},   // odd height made even; the width follows it off the grid of 8
      {22, 16, 0, 1, 24, 16},  // 24 stays 24
      {23, 16, 0, 1, 32, 16},
      {16, 16, 1, 2, 24, 20},  // edge: 2 x edge on both
      {16, 16, 0, 3, 24, 16},  // an edge size without the edge bit adds nothing
      {16, 15, 3, 1, 24, 18},  // 15 + 2 = 17, made even
  };
  for (const CellCase& c : cases) {
    int w = 0, h = 0;
    // For example, width 16 with edge size 2 on type 1 gives 16 + 2 + 4 = 22, rounded to 24, and a
    // height of 16 + 4 = 20.
    rt::ComputeFontCellSize(c.maxCharWidth, c.height, c.fontType, c.edgeSize, &w, &h);
    EXPECT_EQ(w, c.cellWidth) << c.maxCharWidth << " " << c.height << " " << c.fontType << " " << c.edgeSize;
    EXPECT_EQ(h, c.cellHeight) << c.maxCharWidth << " " << c.height << " " << c.fontType << " " << c.edgeSize;
  }
}

TEST(FontCellSizeTest, MemoryCacheCellCount) {
  struct Case {
    // A setting of 0 sizes the cache as 0x50000 / (cellWidth * cellWidth), held between 20 and
    // 2024. A non-zero setting is used as it is, up to 2024.
    int cellWidth, setting, cells;
  } cases[] = {
      {24, 0, 0x50000 / (24 * 24)},
      {200, 0, 20},    // at least 20
      {8, 0, 2024},    // capped
      {24, 5, 5},      // the setting as it stands
      {24, 3000, 2024},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::MemoryCacheCellCount(c.cellWidth, c.setting), c.cells) << c.cellWidth;
}

TEST_F(FontTest, CreatedFontCarriesItsMetricsAndDefaults) {
  // Every argument but italic is left to its default.
  const int font = rt::CreateFontToHandle(nullptr, -1, -1, -1, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  // The type bits hold 0x20000000, which is the 0x2000 ORed into the check value and shifted up
  // 16.
  EXPECT_EQ(static_cast<uint32_t>(font) & 0x78000000u, 0x20000000u);
  const rt::FontRecord* record = rt::GetFontRecord(font);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, 16);
  EXPECT_EQ(record->thickness, 6);
  EXPECT_EQ(record->fontType, 0);
  EXPECT_EQ(record->edgeSize, 1);
  EXPECT_EQ(record->charsetIndex, rt::kFontCharsetShiftJis);
  EXPECT_STREQ(record->faceName, "");
  EXPECT_EQ(record->cellWidth, 24);
  EXPECT_EQ(record->cellHeight, 16);
  EXPECT_EQ(record->cacheBitsPerPixel, 1);
  EXPECT_EQ(record->cache.cellCount, 0x50000 / (24 * 24));
  // The cell array has one entry past cellCount, and its position is -1.
  EXPECT_EQ(record->cache.cells[record->cache.cellCount].position, -1);
  // The drawing screen waits for the first blended or anti-aliased string.
  EXPECT_EQ(record->drawScreen, -1);
  EXPECT_EQ(record->drawScreenPending, 1);
  // Exactly one request reaches the glyph source: the default face in Shift-JIS at height 16, with
  // weight 600 for thickness 6.
  ASSERT_EQ(source_.requests.size(), 1u);
  EXPECT_EQ(source_.requests[0].faceName, "ＭＳ ゴシック");
  EXPECT_EQ(source_.requests[0].height, 16);
  EXPECT_EQ(source_.requests[0].weight, 600);
  EXPECT_EQ(source_.requests[0].charset, platform::kCharsetShiftJis);

  // An edge size above 1 turns the edge on; anti-aliased and edge fonts cache 8 bits.
  const int edged = rt::CreateFontToHandle(nullptr, 12, 2, 2, -1, 3, 0, -1, -1);
  ASSERT_NE(edged, -1);
  EXPECT_EQ(rt::GetFontRecord(edged)->fontType, 3);
  EXPECT_EQ(rt::GetFontRecord(edged)->cacheBitsPerPixel, 8);
}

TEST_F(FontTest, FaceFallbacksWhenTheSourceCannotMakeAFont) {
  source_.failCreate = true;
  // For an italic font with no face, the default face is tried in Shift-JIS with italic, then in
  // the default charset without italic, then with an empty face name. All three fail.
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 16, 4, 0, 1, -1, 1, -1, -1), -1);
  ASSERT_EQ(source_.requests.size(), 3u);
  EXPECT_EQ(source_.requests[0].faceName, "ＭＳ ゴシック");
  EXPECT_EQ(source_.requests[0].charset, platform::kCharsetShiftJis);
  EXPECT_TRUE(source_.requests[0].italic);
  EXPECT_EQ(source_.requests[1].faceName, "ＭＳ ゴシック");
  EXPECT_EQ(source_.requests[1].charset, platform::kCharsetDefault);
  EXPECT_FALSE(source_.requests[1].italic);
  EXPECT_EQ(source_.requests[2].faceName, "");
  EXPECT_FALSE(source_.requests[2].italic);
  EXPECT_NE(Log().find("フォントの作成に失敗しました"), std::string::npos);

  source_.requests.clear();
  // A named face with charset index 2 is tried as Hangul, then the default charset, then
  // Shift-JIS, always under its own name.
  EXPECT_EQ(rt::CreateFontToHandle("ＭＳ 明朝", 16, 4, 0, 2, -1, 0, -1, -1), -1);
  ASSERT_EQ(source_.requests.size(), 3u);
  EXPECT_EQ(source_.requests[0].charset, platform::kCharsetHangul);
  EXPECT_EQ(source_.requests[1].charset, platform::kCharsetDefault);
  EXPECT_EQ(source_.requests[2].charset, platform::kCharsetShiftJis);
  for (const auto& request : source_.requests) EXPECT_EQ(request.faceName, "ＭＳ 明朝");
  EXPECT_NE(Log().find("指定のフォントの作成に失敗しました"), std::string::npos);
  // A failed creation leaves no slot taken.
  EXPECT_EQ(rt::GetFontState().table.count(), 0);
}

TEST_F(FontTest, SlotRules) {
  std::vector<int> fonts;
  // Free slots are handed out from 0 upward.
  for (int i = 0; i < rt::kFontSlots; ++i) fonts.push_back(rt::CreateFontToHandle(nullptr, 8, 1, 0, -1, -1, 0, -1, -1));
  for (int i = 0; i < rt::kFontSlots; ++i) EXPECT_EQ(rt::HandleSlot(fonts[i]), i);
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 8, 1, 0, -1, -1, 0, -1, -1), -1);
  EXPECT_NE(Log().find("作成できるフォントハンドル数 40 の限界を超えました"), std::string::npos);

  // An occupied slot is refused without a word; a freed one can be asked for with a check.
  const std::string before = Log();
  // Slot 5 is in use, so the request fails and the log stays unchanged.
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 8, 1, 0, -1, -1, 0, 5, -1), -1);
  EXPECT_EQ(Log(), before);
  ASSERT_EQ(rt::DeleteFontToHandle(fonts[5]), 0);
  EXPECT_EQ(rt::CheckFontHandleValid(fonts[5]), 0);
  EXPECT_EQ(rt::DeleteFontToHandle(fonts[5]), -1);
  const int again = rt::CreateFontToHandle(nullptr, 8, 1, 0, -1, -1, 0, 5, 77);
  // With check value 77 in slot 5, the handle is ((77 | 0x2000) << 16) | 5.
  EXPECT_EQ(again, ((77 | 0x2000) << 16) | 5);
  EXPECT_EQ(rt::CheckFontHandleValid(again), 1);
  // kFontSlots is one past the last slot.
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 8, 1, 0, -1, -1, 0, rt::kFontSlots, -1), -1);
}

TEST_F(FontTest, HandleLookupsRefuseStaleAndForeignValues) {
  const int font = rt::CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  // The same slot and check value, but 0x08000000 in the type bits.
  const int foreign = (font & ~0x78000000) | 0x08000000;  // a graph's type bits
  // Each bad value fails every lookup: -1, wrong type bits, a flipped check bit, and font + 1, the
  // next slot, which holds no font.
  for (int bad : {-1, foreign, font ^ 0x00010000, font + 1}) {
    EXPECT_EQ(rt::GetFontRecord(bad), nullptr) << bad;
    EXPECT_EQ(rt::GetFontSizeToHandle(bad), -1);
    EXPECT_EQ(rt::SetFontSpaceToHandle(2, bad), -1);
    EXPECT_EQ(rt::GetFontStateToHandle(nullptr, nullptr, nullptr, bad), -1);
  }
  char face[rt::kFontFaceNameSize];
  int size = 0, thickness = 0;
  EXPECT_EQ(rt::GetFontStateToHandle(face, &size, &thickness, font), 0);
  EXPECT_STREQ(face, "");
  EXPECT_EQ(size, 16);
  EXPECT_EQ(thickness, 6);
}

TEST_F(FontTest, DeletionSetsTheOwnersFlagAndFreesTheDrawingScreen) {
  const int font = rt::CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1);
  int deleted = 1;
  // Registering the flag clears it to 0, and deletion sets it to 1.
  ASSERT_EQ(rt::SetFontDeleteFlag(font, &deleted), 0);
  EXPECT_EQ(deleted, 0);
  // Setting up the cache makes the font's drawing screen, which deletion must also free.
  ASSERT_EQ(rt::SetupFontCacheToHandle(font), 0);
  const int screen = rt::GetFontRecord(font)->drawScreen;
  ASSERT_NE(rt::GetSurface2D(screen), nullptr);
  EXPECT_EQ(rt::DeleteFontToHandle(font), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(rt::GetSurface2D(screen), nullptr);
}

TEST_F(FontTest, DrawingScreenIsMadeAgainAfterTheGraphLayerDeletedIt) {
  const int font = rt::CreateFontToHandle(nullptr, 16, 6, 2, -1, -1, 0, -1, -1);
  rt::FontRecord* record = rt::GetFontRecord(font);
  ASSERT_EQ(rt::SetupFontCacheToHandle(font), 0);
  const int first = record->drawScreen;
  ASSERT_NE(first, -1);
  // Deleting every surface from outside the font marks its drawing screen pending again.
  rt::DeleteAllSurface2D();
  EXPECT_EQ(record->drawScreenPending, 1);
  ASSERT_EQ(rt::SetupFontCacheToHandle(font), 0);
  EXPECT_EQ(record->drawScreenPending, 0);
  EXPECT_NE(record->drawScreen, first);
  const rt::Surface2D* surface = rt::GetSurface2D(record->drawScreen);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->width, font_testing::kScreenWidth);
  EXPECT_EQ(rt::GetSurfaceData(surface->surfaceData)->create.alphaChannel, 1);  // anti-aliased font
}

TEST_F(FontTest, RecreateAllFontsKeepsEveryHandle) {
  const int a = rt::CreateFontToHandle(nullptr, 12, 2, 0, -1, -1, 0, -1, -1);
  const int b = rt::CreateFontToHandle("ＭＳ 明朝", 20, 7, 3, -1, 2, 1, -1, -1);
  const int c = rt::CreateFontToHandle(nullptr, 9, 1, 0, -1, -1, 0, 30, 1000);
  ASSERT_EQ(rt::SetFontSpaceToHandle(3, b), 0);
  int owner = 0;
  rt::SetFontDeleteFlag(b, &owner);
  // The counter is read here so the test can show that recreation does not advance it.
  const uint32_t counter = rt::GetFontState().checkCounter;

  // Each font is rebuilt in its own slot with its own check value, so the old handles stay valid.
  ASSERT_EQ(rt::RecreateAllFonts(), 0);
  for (int font : {a, b, c}) EXPECT_EQ(rt::CheckFontHandleValid(font), 1) << font;
  const rt::FontRecord* rb = rt::GetFontRecord(b);
  EXPECT_STREQ(rb->faceName, "ＭＳ 明朝");
  EXPECT_EQ(rb->size, 20);
  EXPECT_EQ(rb->thickness, 7);
  EXPECT_EQ(rb->fontType, 3);
  EXPECT_EQ(rb->edgeSize, 2);
  EXPECT_EQ(rb->italic, 1);
  EXPECT_EQ(rb->space, 3);
  EXPECT_EQ(rt::GetFontSizeToHandle(c), 9);
  EXPECT_EQ(rt::GetFontState().checkCounter, counter);
  // The owner keeps its font: no deletion is reported, and a later one still is.
  EXPECT_EQ(owner, 0);
  rt::DeleteFontToHandle(b);
  EXPECT_EQ(owner, 1);
}

TEST_F(FontTest, DefaultFontFollowsTheDefaultSettings) {
  // Setting a default size creates the default font on demand.
  ASSERT_EQ(rt::SetFontSizeImpl(12), 0);
  const int first = rt::GetDefaultFontHandle();
  ASSERT_NE(first, -1);
  EXPECT_EQ(rt::GetFontSizeToHandle(first), 12);
  // The same size again leaves the font alone.
  rt::SetFontSizeImpl(12);
  EXPECT_EQ(rt::GetDefaultFontHandle(), first);
  // A changed thickness replaces the default font, and the old handle goes invalid.
  rt::SetFontThicknessImpl(2);
  const int second = rt::GetDefaultFontHandle();
  EXPECT_NE(second, first);
  EXPECT_EQ(rt::CheckFontHandleValid(first), 0);
  EXPECT_EQ(rt::GetFontRecord(second)->thickness, 2);
  // -1 brings back size 16. The replaced fonts do not pile up, so one font stays in the table.
  rt::SetFontSizeImpl(-1);
  EXPECT_EQ(rt::GetFontSizeToHandle(rt::GetDefaultFontHandle()), 16);
  EXPECT_EQ(rt::GetFontState().table.count(), 1);

  // The default space written here is carried into the rebuilt default font. Thickness -1 again
  // means 6, not the 2 set earlier.
  rt::GetFontState().defaults.space = 4;
  rt::SetDefaultFontState(nullptr, 14, -1);
  EXPECT_EQ(rt::GetFontRecord(rt::GetDefaultFontHandle())->thickness, 6);
  EXPECT_EQ(rt::GetFontRecord(rt::GetDefaultFontHandle())->space, 4);
}

TEST_F(FontTest, InitFontSystemRebuildsTheDefaultFontWithItsSettings) {
  rt::SetFontSizeImpl(12);
  rt::SetFontThicknessImpl(2);
  const int other = rt::CreateFontToHandle(nullptr, 20, 6, 0, -1, -1, 0, -1, -1);
  // Every font is deleted and only the default is rebuilt, still at size 12 and thickness 2.
  ASSERT_EQ(rt::InitFontSystem(), 0);
  EXPECT_EQ(rt::CheckFontHandleValid(other), 0);
  EXPECT_EQ(rt::GetFontState().table.count(), 1);
  const rt::FontRecord* record = rt::GetFontRecord(rt::GetDefaultFontHandle());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, 12);
  EXPECT_EQ(record->thickness, 2);
  EXPECT_GE(testing_support::FindInOrder(Log(), {"フォントの初期化を行います", "フォントの初期化は正常に終了しました"}), 0);
}

TEST_F(FontTest, FontsNeedStartedGraphics) {
  // With the pure-software flag cleared and no other screen set up, every font call fails before
  // any request reaches the glyph source.
  rt::SetScreenFlag(rt::ScreenFlag::kPureSoftware, 0);
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 16, 6, 0, -1, -1, 0, -1, -1), -1);
  EXPECT_EQ(rt::InitFontSystem(), -1);
  EXPECT_EQ(rt::SetDefaultFontState(nullptr, 12, 2), -1);
  EXPECT_TRUE(source_.requests.empty());
}

TEST_F(FontTest, OversizedRequestsFailCleanly) {
  // The cache of a huge font cannot be had; the slot stays free.
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 100000, 6, 0, -1, -1, 0, -1, -1), -1);
  // An edge size of 1 << 30 fails too, again without taking a slot.
  EXPECT_EQ(rt::CreateFontToHandle(nullptr, 16, 6, 1, -1, 1 << 30, 0, -1, -1), -1);
  EXPECT_EQ(rt::GetFontState().table.count(), 0);
}

}  // namespace
