// The same-size blit's head: refusals, clipping, the choice between the run path and the
// per-pixel path, and the guards against bad images.
#include "runtime/softrender/blit_memimg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/image/blend_graph.h"
#include "runtime/image/display_state.h"
#include "tests/runtime/softrender/loop_sets.h"
#include "tests/support/memimg_fixture.h"

namespace {

using testsupport::FillRandom;
using testsupport::OwnedMemImg;
using testsupport::ReadPixel;
using testsupport::WritePixel;

// The fixture saves the whole global draw state before each test and copies it back afterwards, so
// the draw area, blend mode and parameter a test sets never reach the next test.
class BlitMemImgTest : public ::testing::Test {
 protected:
  // The copy is taken before anything is changed, so TearDown restores the caller's state. Each
  // test then starts from blend mode 0 with parameter 0, which the keyed test below names copy,
  // and a white bright colour.
  void SetUp() override {
    saved_ = rt::GetDrawState();
    rt::DrawState& s = rt::GetDrawState();
    s.blendMode = 0;
    s.blendParam = 0;
    s.brightColor = 0xFFFFFF;
  }
  // This one assignment also restores drawArea, which most tests overwrite without putting it
  // back.
  void TearDown() override { rt::GetDrawState() = saved_; }

  // Writing through WritePixel lets this helper fill 16-bit, 32-bit and 8-bit images alike, with
  // no knowledge of pitch or pixel size.
  static void Fill(rt::MEMIMG* m, uint32_t v) {
    for (int y = 0; y < m->height; ++y) {
      for (int x = 0; x < m->width; ++x) WritePixel(*m, x, y, v);
    }
  }
  // The drawn pixels as a mask of the destination: 1 where the value is `marker`.
  static std::vector<int> Marked(const rt::MEMIMG& m, uint32_t marker) {
    std::vector<int> out;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) out.push_back(ReadPixel(m, x, y) == marker);
    }
    return out;
  }

  rt::DrawState saved_;
};

// Each pairing must leave the destination untouched. Only pixel (0, 0) is read, because a 4 x 4
// source drawn at (0, 0) inside the 8 x 8 area would have covered it.
TEST_F(BlitMemImgTest, RefusesImagesItCannotDraw) {
  struct Case {
    const char* what;
    int srcKind, destKind, destPalette, destAlpha;
  } cases[] = {
      {"kinds differ", 1, 0, 0, 0},
      {"paletted destination", 1, 1, 1, 0},
      {"destination with alpha", 1, 1, 0, 1},
      {"8-bit images", 2, 2, 0, 0},
      {"Z buffers", 3, 3, 0, 0},
  };
  // The area spans the whole destination, so any pixel left at 0x22 is a refusal of the image
  // kinds and not a clip.
  rt::GetDrawState().drawArea = RECT{0, 0, 8, 8};
  for (const Case& c : cases) {
    OwnedMemImg src, dest;
    ASSERT_EQ(rt::InitMemImg(src.get(), 4, 4, -1, 0, c.srcKind, 0, 0, 0), 0);
    ASSERT_EQ(rt::InitMemImg(dest.get(), 8, 8, -1, 0, c.destKind, c.destPalette, c.destAlpha, 0), 0);
    Fill(src.get(), 0x11);
    Fill(dest.get(), 0x22);
    rt::BlitMemImg(dest.get(), src.get(), 0, 0, 0, nullptr);
    EXPECT_EQ(ReadPixel(dest.img, 0, 0), 0x22u) << c.what;
  }
}

// The expected rectangle is the source's rectangle at (x, y), cut by the draw area and by the 10 x
// 8 destination. For "cut by the area", the 4 x 3 source at (2, 1) spans [2, 6) x [1, 4); the area
// starts at (3, 2), leaving [3, 6) x [2, 4). For "negative area", the source spans [-1, 3) x [-1,
// 2), and the destination's edge, not the area, cuts it to [0, 3) x [0, 2).
TEST_F(BlitMemImgTest, ClipsToTheDrawAreaAndToTheDestination) {
  struct Case {
    const char* what;
    RECT area;
    int x, y;
    RECT drawn;  // the destination pixels expected to change
  } cases[] = {
      {"inside", {0, 0, 10, 8}, 2, 1, {2, 1, 6, 4}},
      {"cut by the area", {3, 2, 10, 8}, 2, 1, {3, 2, 6, 4}},
      {"partly left and above", {0, 0, 10, 8}, -2, -1, {0, 0, 2, 2}},
      {"wholly outside the area", {0, 0, 5, 5}, 6, 6, {0, 0, 0, 0}},
      // A draw area larger than the destination must not let the blit write past it.
      {"area beyond the destination", {0, 0, 100, 100}, 8, 6, {8, 6, 10, 8}},
      {"negative area", {-50, -50, 4, 4}, -1, -1, {0, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    OwnedMemImg src, dest;
    ASSERT_EQ(rt::CreateMemImg(src.get(), 4, 3, 1), 0);
    ASSERT_EQ(rt::CreateMemImg(dest.get(), 10, 8, 1), 0);
    Fill(src.get(), 0xAB);
    Fill(dest.get(), 0);
    rt::GetDrawState().drawArea = c.area;
    rt::BlitMemImg(dest.get(), src.get(), c.x, c.y, 0, nullptr);
    // The expected mask is built in the same row-major order Marked uses.
    std::vector<int> expected;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        expected.push_back(x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom);
      }
    }
    EXPECT_EQ(Marked(dest.img, 0xAB), expected) << c.what;
  }
}

// At INT_MAX - 1, adding the source width of 4 passes INT_MAX. At INT_MIN the source lies wholly
// left of and above the destination. An all-zero mask shows neither call drew anything.
TEST_F(BlitMemImgTest, FarPositionsDoNotOverflow) {
  OwnedMemImg src, dest;
  ASSERT_EQ(rt::CreateMemImg(src.get(), 4, 4, 1), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 8, 8, 1), 0);
  Fill(src.get(), 0xAB);
  Fill(dest.get(), 0);
  rt::GetDrawState().drawArea = RECT{0, 0, 8, 8};
  rt::BlitMemImg(dest.get(), src.get(), INT_MAX - 1, INT_MAX - 1, 0, nullptr);
  rt::BlitMemImg(dest.get(), src.get(), INT_MIN, INT_MIN, 0, nullptr);
  EXPECT_EQ(Marked(dest.img, 0xAB), std::vector<int>(64, 0));
}

// The blend image is an 8-bit image the size of the source. Every factor is 255 except at source
// (1, 0), where it is 0. With the table built so entry i equals i, the factor read is the stored
// byte.
TEST_F(BlitMemImgTest, BlendImageIsReadAtSourceCoordinatesAndMustCoverTheSource) {
  OwnedMemImg src, dest, graph, smallGraph;
  ASSERT_EQ(rt::CreateMemImg(src.get(), 4, 2, 1), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 8, 4, 1), 0);
  ASSERT_EQ(rt::InitMemImg(graph.get(), 4, 2, -1, 0, rt::kMemImgKind8, 0, 0, 0), 0);
  ASSERT_EQ(rt::InitMemImg(smallGraph.get(), 3, 2, -1, 0, rt::kMemImgKind8, 0, 0, 0), 0);
  rt::BuildBlendGraphTable(128, 255);  // entry i = i
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      WritePixel(src.img, x, y, 0x00FFFFFF);
      graph->pixels[y * graph->pitch + x] = static_cast<uint8_t>(x == 1 && y == 0 ? 0 : 255);
    }
  }
  Fill(dest.get(), 0);
  rt::GetDrawState().drawArea = RECT{0, 0, 8, 4};
  // The source's left column is clipped away; source column 1 (factor 0) lands at x = 0.
  rt::BlitMemImg(dest.get(), src.get(), -1, 0, 0, graph.get());
  EXPECT_EQ(ReadPixel(dest.img, 0, 0), 0u);
  // Full white at factor 255 lands as 0xFE per channel on black, not 0xFF. This shows factor 255
  // still goes through the blend.
  EXPECT_EQ(ReadPixel(dest.img, 1, 0), 0x00FEFEFEu);
  EXPECT_EQ(ReadPixel(dest.img, 0, 1), 0x00FEFEFEu);

  Fill(dest.get(), 0);
  // The 3-wide blend image is one column short of the 4-wide source. The whole destination must
  // stay 0: 32 pixels, all marked.
  rt::BlitMemImg(dest.get(), src.get(), 0, 0, 0, smallGraph.get());
  EXPECT_EQ(Marked(dest.img, 0), std::vector<int>(32, 1)) << "a blend image smaller than the source draws nothing";
}

TEST_F(BlitMemImgTest, RunPathOnlyForFlagOneWholeSourceAndValidTable) {
  // At parameter 128 the per-pixel path takes the half blend and the run path the general
  // rule, so the result shows which path drew.
  OwnedMemImg src, dest;
  // The last argument builds the image with a run table. With transparent colour 0 and both source
  // pixels white, the run table holds only drawn pixels.
  ASSERT_EQ(rt::InitMemImg(src.get(), 2, 1, -1, 0x00000000, 1, 0, 0, 1), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 4, 1, 1), 0);
  WritePixel(src.img, 0, 0, 0x00FFFFFF);
  WritePixel(src.img, 1, 0, 0x00FFFFFF);
  rt::RebuildMemImgRunTable(src.get());
  rt::DrawState& s = rt::GetDrawState();
  s.blendMode = 1;
  s.blendParam = 128;
  const uint32_t destValue = 0x00010101;
  // The destination channel 0x01 halves to 0, so the half blend leaves 0x7F from the source alone.
  // The general rule gives 1 + 127 = 0x80. The two results differ by one per channel, which tells
  // the two paths apart.
  const uint32_t halfOnDest = ((0x00FFFFFFu >> 1) & 0x7F7F7F) + ((destValue >> 1) & 0x7F7F7F);  // 0x7F7F7F
  const uint32_t generalOnDest = 0x00808080;  // 1 + floor(254 * 128 / 256) per channel
  struct Case {
    const char* what;
    int flag;
    bool tableValid;
    RECT area;
    uint32_t expected;
  } cases[] = {
      {"flag 1, whole source, valid table", 1, true, {0, 0, 4, 1}, generalOnDest},
      {"flag 2", 2, true, {0, 0, 4, 1}, halfOnDest},
      {"table not valid", 1, false, {0, 0, 4, 1}, halfOnDest},
      {"clipped", 1, true, {0, 0, 1, 1}, halfOnDest},
  };
  for (const Case& c : cases) {
    Fill(dest.get(), destValue);
    // The validity flag is set directly, with no rebuild, so in each case only this flag, the draw
    // flag or the area decides the path.
    src->runTableValid = c.tableValid;
    // The area {0, 0, 1, 1} cuts the 2-pixel source. That alone pushes the blit onto the per-pixel
    // path even with flag 1 and a valid table.
    s.drawArea = c.area;
    rt::BlitMemImg(dest.get(), src.get(), 0, 0, c.flag, nullptr);
    // Only pixel (0, 0) is read. It lies inside every case's area.
    EXPECT_EQ(ReadPixel(dest.img, 0, 0), c.expected) << c.what;
  }
}

TEST_F(BlitMemImgTest, ACorruptRunTableNeverWritesPastTheRow) {
  OwnedMemImg src, dest;
  ASSERT_EQ(rt::InitMemImg(src.get(), 3, 2, -1, 0, 1, 0, 0, 1), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 3, 2, 1), 0);
  Fill(src.get(), 0xAB);
  Fill(dest.get(), 0);
  // Opaque runs of 64 pixels in a row three pixels wide, and no row ends at all.
  std::fill(src->runTable, src->runTable + (3 + rt::kRunTableRowSlack) * 2, uint8_t{0x7F});
  src->runTableValid = 1;
  rt::GetDrawState().drawArea = RECT{0, 0, 3, 2};
  rt::BlitMemImg(dest.get(), src.get(), 0, 0, 1, nullptr);
  // The last pixel of row 0 must still be drawn. A run longer than the row is cut at the row's
  // width rather than making the blit skip the row.
  EXPECT_EQ(ReadPixel(dest.img, 2, 0), 0xABu);
}

TEST_F(BlitMemImgTest, AnOverlargePaletteCountIsHarmless) {
  OwnedMemImg src, dest;
  // The source is a 32-bit paletted image. Each pixel is a one-byte index into paletteTable, whose
  // entries take 4 bytes each.
  ASSERT_EQ(rt::InitMemImg(src.get(), 2, 1, -1, 0, 1, 1, 0, 0), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 2, 1, 1), 0);
  // The count is far above the 256 entries an 8-bit index can reach. The draw must still map index
  // 255 through the table.
  src->paletteCount = 100000;
  const uint32_t entry = 0x00123456;
  std::memcpy(src->paletteTable + 4 * 255, &entry, 4);
  src->pixels[0] = 255;
  src->pixels[1] = 255;
  rt::GetDrawState().drawArea = RECT{0, 0, 2, 1};
  rt::BlitMemImg(dest.get(), src.get(), 0, 0, 0, nullptr);
  // Both pixels hold index 255, so destination pixel 1 must equal entry 255.
  EXPECT_EQ(ReadPixel(dest.img, 1, 0), entry);
}

TEST_F(BlitMemImgTest, ModesThatDrawNothing) {
  OwnedMemImg src, dest;
  ASSERT_EQ(rt::CreateMemImg(src.get(), 2, 2, 1), 0);
  ASSERT_EQ(rt::CreateMemImg(dest.get(), 2, 2, 1), 0);
  Fill(src.get(), 0x00FFFFFF);
  rt::DrawState& s = rt::GetDrawState();
  s.drawArea = RECT{0, 0, 2, 2};
  // Each pair leaves the destination untouched: modes 5 and -1 at parameter 128, and modes 1, 2
  // and 3 at parameter 0.
  const struct { int mode, param; } cases[] = {{5, 128}, {-1, 128}, {1, 0}, {2, 0}, {3, 0}};
  for (const auto& c : cases) {
    Fill(dest.get(), 0x00102030);
    s.blendMode = c.mode;
    s.blendParam = c.param;
    rt::BlitMemImg(dest.get(), src.get(), 0, 0, 0, nullptr);
    EXPECT_EQ(ReadPixel(dest.img, 1, 1), 0x00102030u) << c.mode << " " << c.param;
  }
}

// A source of the key with coloured bars: long stretches of the key between bars, short gaps
// inside them, and rows of the key alone.
void PaintBars(rt::MEMIMG* m, uint32_t key, std::mt19937& rng) {
  for (int y = 0; y < m->height; ++y) {
    for (int x = 0; x < m->width; ++x) {
      const bool bar = y % 9 != 4 && (x % 61 < 23 || (x % 61 > 40 && x % 61 < 47)) && x % 61 != 7;
      uint32_t colour = static_cast<uint32_t>(rng()) & (m->kind == 0 ? 0xFFFF : ~0u);
      if (colour == key) colour ^= 2;
      WritePixel(*m, x, y, bar ? colour : key);
    }
  }
}

// Spans are not built on the first keyed copy of a given image state. They are built on the second
// and returned unchanged while the pixels and key stay the same. MarkMemImgChanged restarts that
// count, and a new key makes the spans be built again.
TEST_F(BlitMemImgTest, KeySpansAreMadeAtTheSecondKeyedCopyAndDroppedWhenThePixelsChange) {
  std::mt19937 rng(7);
  OwnedMemImg src;
  ASSERT_EQ(rt::InitMemImg(src.get(), 200, 100, -1, 0x00FF00FF, 1, 0, 0, 0), 0);
  PaintBars(src.get(), 0x00FF00FF, rng);
  EXPECT_EQ(rt::KeySpansForKeyedCopy(src.get()), nullptr) << "the first copy";
  const rt::KeySpans* spans = rt::KeySpansForKeyedCopy(src.get());
  ASSERT_NE(spans, nullptr) << "the second copy";
  EXPECT_EQ(rt::KeySpansForKeyedCopy(src.get()), spans) << "kept while nothing changes";
  // Row 0: the bars [0, 23) (the single key pixel at 7 kept inside), [41, 47) joined to
  // [61, 84) across a gap of 14, and so on; row 4 is the key alone.
  ASSERT_GE(spans->rowFirst[1] - spans->rowFirst[0], 2);
  EXPECT_EQ(spans->pairs[spans->rowFirst[0]][0], 0);
  EXPECT_EQ(spans->pairs[spans->rowFirst[0]][1], 23);
  EXPECT_EQ(spans->pairs[spans->rowFirst[0] + 1][0], 41);
  EXPECT_EQ(spans->pairs[spans->rowFirst[0] + 1][1], 61 + 23);
  // rowFirst[r] to rowFirst[r + 1] bounds row r's pairs. Equal values for rows 4 and 5 mean row 4,
  // the key alone, has no span.
  EXPECT_EQ(spans->rowFirst[5], spans->rowFirst[4]);

  rt::MarkMemImgChanged(src.get());
  EXPECT_EQ(rt::KeySpansForKeyedCopy(src.get()), nullptr) << "changed: the first copy again";
  ASSERT_NE(rt::KeySpansForKeyedCopy(src.get()), nullptr);
  // The key is changed without MarkMemImgChanged, yet the next call must return spans built for
  // the new key.
  src->transparentColor = 0x00123456;
  EXPECT_EQ(rt::KeySpansForKeyedCopy(src.get())->key, 0x00123456u) << "another key: made again";

  struct Case {
    const char* what;
    int width, height, palette, alpha;
  } refused[] = {
      {"smaller than 128 x 128 pixels", 127, 128, 0, 0},
      {"paletted", 200, 100, 1, 0},
      {"with alpha", 200, 100, 0, 1},
  };
  // Each refused image is asked twice, so a null on the second call means refused, not merely the
  // first copy.
  for (const Case& c : refused) {
    OwnedMemImg other;
    ASSERT_EQ(rt::InitMemImg(other.get(), c.width, c.height, -1, 0, 1, c.palette, c.alpha, 0), 0);
    rt::KeySpansForKeyedCopy(other.get());
    EXPECT_EQ(rt::KeySpansForKeyedCopy(other.get()), nullptr) << c.what;
  }
}

// Whole sources, and views of a part of them (a sheet's cell) drawn along their parent's
// key spans.
TEST_F(BlitMemImgTest, KeyedCopiesAlongTheKeySpansDrawWhatThePixelTestDraws) {
  // Two copies of the same random destination are drawn with flag 2: one given the spans, one not.
  // Their bytes must match exactly. For a part, the view's origin in its parent is passed, so the
  // view walks the parent's spans from that offset.
  struct Case {
    const char* what;
    int kind, mode, param, x, y;
    RECT area;
    RECT part{};  // the view's rectangle in the source; empty: the whole source
  } cases[] = {
      {"whole, 32-bit", 1, 0, 0, 0, 0, {0, 0, 240, 140}},
      {"cut on the left and above", 1, 0, 0, -37, -5, {0, 0, 240, 140}},
      {"cut on the right inside a bar", 1, 0, 0, 55, 60, {0, 0, 240, 140}},
      {"narrow area inside a long gap", 1, 0, 0, -10, 0, {14, 0, 30, 140}},
      {"area starting inside a bar", 1, 0, 0, 3, 2, {50, 10, 170, 90}},
      {"16-bit", 0, 0, 0, -29, 13, {0, 0, 240, 140}},
      {"half blend", 1, 1, 128, 17, -3, {0, 0, 240, 140}},
      {"alpha blend", 1, 1, 77, -61, 8, {0, 0, 240, 140}},
      {"add", 1, 2, 200, 11, 40, {0, 0, 240, 140}},
      {"16-bit subtract", 0, 3, 90, -5, -50, {0, 0, 240, 140}},
      {"a part", 1, 0, 0, 9, 4, {0, 0, 240, 140}, {37, 11, 127, 71}},
      {"a part from the last rows, cut on the left", 1, 2, 48, -20, 30, {0, 0, 240, 140}, {61, 40, 151, 100}},
      {"a 16-bit part, area starting inside a bar", 0, 1, 77, 0, 0, {50, 10, 170, 90}, {5, 3, 105, 93}},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(11);
    // Each key is the colour of the destination's pixel format: a 16-bit value for kind 0 and a
    // 32-bit one otherwise.
    const uint32_t key = c.kind == 0 ? 0xF81F : 0x00FF00FF;
    OwnedMemImg src, viaSpans, viaPixels;
    ASSERT_EQ(rt::InitMemImg(src.get(), 200, 100, -1, key, c.kind, 0, 0, 0), 0);
    ASSERT_EQ(rt::CreateMemImg(viaSpans.get(), 240, 140, c.kind), 0);
    ASSERT_EQ(rt::CreateMemImg(viaPixels.get(), 240, 140, c.kind), 0);
    PaintBars(src.get(), key, rng);
    FillRandom(viaSpans.img, rng);
    // Both destinations start from the same random bytes, so any difference comes from the two
    // draws.
    std::memcpy(viaPixels->pixels, viaSpans->pixels, static_cast<size_t>(viaSpans->pitch) * viaSpans->height);
    // The first call only counts the copy. The second returns the spans used below.
    rt::KeySpansForKeyedCopy(src.get());
    const rt::KeySpans* spans = rt::KeySpansForKeyedCopy(src.get());
    ASSERT_NE(spans, nullptr) << c.what;
    rt::DrawState& s = rt::GetDrawState();
    s.blendMode = c.mode;
    s.blendParam = c.param;
    s.drawArea = c.area;
    rt::MEMIMG part{};
    const rt::MEMIMG* drawn = src.get();
    // A zero part means the whole source. Its left and top of 0 then serve as the span offsets in
    // the blit below.
    if (c.part.right > c.part.left) {
      rt::DeriveMemImg(&part, src.get(), c.part.left, c.part.top, c.part.right - c.part.left,
                       c.part.bottom - c.part.top);
      drawn = &part;
    }
    rt::BlitMemImg(viaSpans.get(), drawn, c.x, c.y, 2, nullptr, spans, c.part.left, c.part.top);
    rt::BlitMemImg(viaPixels.get(), drawn, c.x, c.y, 2, nullptr);
    EXPECT_EQ(std::memcmp(viaSpans->pixels, viaPixels->pixels, static_cast<size_t>(viaSpans->pitch) * viaSpans->height), 0)
        << c.what;
  }
}

// Keyed 32-bit draws in whole vectors leave the key's pixels as they were and draw every
// other as the per-pixel rule does (each source pixel drawn alone, as a one-pixel part,
// takes that rule), whatever the row's width and wherever it starts against the vectors:
// rows narrower than a vector, a vector and a few pixels, several; rows of the key alone,
// the key but for the last pixel, the key in the last vector only, mixed.
TEST_F(BlitMemImgTest, KeyedDrawsOfEveryWidthAtEveryAlignmentMatchTheirPixelsDrawnOneByOne) {
  // Row 0 is all key. Row 1 is key except its last pixel, row 2 has key only in its last eight
  // pixels, row 3 has no key, and row 4 is random with about a third keyed. Widths 1 to 29, each
  // placed at x offsets 0 to 9, shift where each row starts against the destination.
  constexpr uint32_t kKey = 0x00FF00FF;
  constexpr int kDestW = 48, kRows = 5;
  struct Rule {
    const char* what;
    int mode, param;
  } rules[] = {{"copy", 0, 0}, {"add", 2, 48}, {"add at 255", 2, 255}, {"subtract", 3, 200}};
  std::mt19937 rng(5);
  OwnedMemImg dest, oneByOne;
  ASSERT_EQ(rt::CreateMemImg(dest.get(), kDestW, kRows, rt::kMemImgKindXRGB), 0);
  ASSERT_EQ(rt::CreateMemImg(oneByOne.get(), kDestW, kRows, rt::kMemImgKindXRGB), 0);
  rt::DrawState& state = rt::GetDrawState();
  state.drawArea = RECT{0, 0, kDestW, kRows};
  // Every loop set the build offers is checked. The Use object selects it for as long as it is in
  // scope.
  for (const auto& [loopsName, loops] : testloops::Available()) {
    const testloops::Use use(loops);
    for (const Rule& rule : rules) {
      state.blendMode = rule.mode;
      state.blendParam = rule.param;
      for (int width = 1; width <= 29; ++width) {
        OwnedMemImg src;
        ASSERT_EQ(rt::InitMemImg(src.get(), width, kRows, -1, kKey, rt::kMemImgKindXRGB, 0, 0, 0), 0);
        for (int x = 0; x < width; ++x) {
          const uint32_t any = static_cast<uint32_t>(rng()) | 1u;
          WritePixel(src.img, x, 0, kKey);
          WritePixel(src.img, x, 1, x == width - 1 ? any : kKey);
          WritePixel(src.img, x, 2, x >= width - 8 ? kKey : any);
          WritePixel(src.img, x, 3, any);
          WritePixel(src.img, x, 4, rng() % 3 == 0 ? kKey : any);
        }
        for (int at = 0; at <= 9; ++at) {
          FillRandom(dest.img, rng);
          // Both destinations start identical before each placement.
          std::memcpy(oneByOne->pixels, dest->pixels, static_cast<size_t>(dest->pitch) * kRows);
          rt::BlitMemImg(dest.get(), src.get(), at, 0, 1, nullptr);
          for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < width; ++x) {
              rt::MEMIMG pixel{};
              // Each source pixel is drawn on its own as a 1 x 1 derived view at its own position,
              // with the same flag and blend state. The second destination thus shows what the
              // per-pixel rule gives for every pixel.
              rt::DeriveMemImg(&pixel, src.get(), x, y, 1, 1);
              rt::BlitMemImg(oneByOne.get(), &pixel, at + x, y, 1, nullptr);
            }
          }
          // ASSERT stops the whole test at the first mismatch. This keeps one wrong loop from
          // printing thousands of failures.
          ASSERT_EQ(std::memcmp(dest->pixels, oneByOne->pixels, static_cast<size_t>(dest->pitch) * kRows), 0)
              << loopsName << " " << rule.what << " width " << width << " at " << at;
        }
      }
    }
  }
}

}  // namespace
