/*
 * Tests of the drawing primitives on a started software display, checked by reading back-screen
 * pixels and the frames the window presenter records. The fixture loads a 6 x 4 sprite whose left
 * column is black. SmallSprite builds its pixels and SpriteRgb gives the same colour as a packed
 * 0xRRGGBB number, so each draw can be compared pixel by pixel. Several tests switch to the front
 * screen, set a blend graph or change the draw area, and then read back whatever the runtime's
 * draw state does after that.
 */
#include "runtime/display/draw_primitives.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/api.h"
#include "runtime/image/display_state.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/screen_flip.h"
#include "runtime/display/draw_backend.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "tests/support/display_fixture.h"

namespace {

using testing_support::Picture;
using testing_support::Rgb;
using testing_support::Rgba;
using testing_support::RunningDisplay;

constexpr uint32_t kRed = 0xFF0000;

// A 6 x 4 picture: black in the left column (the transparent colour), the rest coloured by
// position.
Picture SmallSprite() {
  Picture p;
  p.width = 6;
  p.height = 4;
  p.pixels.resize(24);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Black is used only where x is 0. Every other pixel has a nonzero blue of 200, so no other
      // pixel can be mistaken for the transparent colour.
      p.At(x, y) = x == 0 ? Rgba{0, 0, 0, 255} : Rgba{uint8_t(40 * x), uint8_t(50 * y + 20), 200, 255};
    }
  }
  return p;
}

uint32_t SpriteRgb(int x, int y) {
  // This must match SmallSprite. For example, (3, 2) gives red 120 and green 120 with blue 200,
  // which is 0x7878C8.
  return x == 0 ? 0 : uint32_t(40 * x) << 16 | uint32_t(50 * y + 20) << 8 | 200;
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.started());
    sprite_ = display_.LoadPicture("sprite.png", SmallSprite());
    ASSERT_NE(sprite_, -1);
  }
  // This covers the whole 800 x 600 back screen with a filled box, so untouched pixels keep a
  // known background colour.
  void FillBack(unsigned color) { DrawBox(0, 0, 800, 600, color, 1); }
  uint32_t Back(int x, int y) { return Rgb(display_.BackPixel(x, y)); }
  platform::RecordingPresenter& presenter() { return display_.runtime().presenter(); }

  RunningDisplay display_;
  int sprite_ = -1;
};

TEST_F(DrawTest, GraphIsCopiedAndItsBlackSkippedWhenTransparent) {
  FillBack(GetColor(255, 0, 0));
  // The first draw is transparent and so skips the black column. The second is opaque and copies
  // all 24 pixels.
  EXPECT_EQ(DrawGraph(10, 20, sprite_, 1), 0);
  EXPECT_EQ(DrawGraph(30, 20, sprite_, 0), 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(Back(10 + x, 20 + y), x == 0 ? kRed : SpriteRgb(x, y)) << x << "," << y;
      EXPECT_EQ(Back(30 + x, 20 + y), SpriteRgb(x, y)) << x << "," << y;
    }
  }
  // Column 16 is one past the sprite drawn at 10, which is 6 wide, so the background must still
  // show there.
  EXPECT_EQ(Back(16, 20), kRed);
  EXPECT_EQ(DrawGraph(0, 0, 0x08007777, 0), -1);
}

TEST_F(DrawTest, RectGraphDrawsOnlyItsRectangleAndKeepsTheArea) {
  FillBack(GetColor(255, 0, 0));
  RECT before{};
  rt::GetDrawArea(&before);
  // The part (2, 1)-(5, 3) of the sprite at (100, 100).
  EXPECT_EQ(DrawRectGraph(100, 100, 2, 1, 3, 2, sprite_, 0, 0), 0);
  // The loop reaches one to two pixels past each side, so it also checks that nothing outside the
  // rectangle was touched.
  for (int y = -1; y <= 4; ++y) {
    for (int x = -2; x <= 5; ++x) {
      const bool inside = x >= 0 && x < 3 && y >= 0 && y < 2;
      EXPECT_EQ(Back(100 + x, 100 + y), inside ? SpriteRgb(2 + x, 1 + y) : kRed) << x << "," << y;
    }
  }
  RECT after{};
  rt::GetDrawArea(&after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(DrawTest, RefusedArgumentsThatWouldDivideByZero) {
  // A source rectangle of zero width, and then one of zero height, must be refused with -1 before
  // the draw scales by it.
  EXPECT_EQ(DrawRectGraphStretched(0, 0, 100, 100, 0, 0, 0, 4, sprite_, 0), -1);
  EXPECT_EQ(DrawRectGraphStretched(0, 0, 100, 100, 0, 0, 6, 0, sprite_, 0), -1);
  // A thick line whose two end points are the same has no direction and is refused.
  EXPECT_EQ(rt::DrawThickLine(50, 50, 50, 50, GetColor(255, 255, 255), 3), -1);
}

TEST_F(DrawTest, BoxWithReversedCornersIsTheSameBox) {
  for (const int fill : {1, 0}) {
    ClearDrawScreen();
    DrawBox(10, 10, 20, 16, GetColor(255, 0, 0), fill);
    // The first pass records a 14 x 10 window around the box drawn with ordered corners. The
    // second pass expects the swapped corners to give the same pixels.
    std::vector<uint32_t> ordered;
    for (int y = 8; y < 18; ++y) {
      for (int x = 8; x < 22; ++x) ordered.push_back(Back(x, y));
    }
    ClearDrawScreen();
    DrawBox(20, 16, 10, 10, GetColor(255, 0, 0), fill);
    size_t i = 0;
    for (int y = 8; y < 18; ++y) {
      for (int x = 8; x < 22; ++x) EXPECT_EQ(Back(x, y), ordered[i++]) << fill << ": " << x << "," << y;
    }
    // Right and bottom are outside the box; the outline is on the inside edges.
    EXPECT_EQ(Back(10, 10), kRed);
    EXPECT_EQ(Back(19, 15), kRed);
    // The box from (10, 10) to (20, 16) covers columns 10 to 19 and rows 10 to 15. Column 20 stays
    // black after the clear.
    EXPECT_EQ(Back(20, 15), 0u);
    // Pixel (15, 13) is inside the box but not on its outline, so it is red only when the box is
    // filled.
    EXPECT_EQ(Back(15, 13), fill ? kRed : 0u);
  }
}

TEST_F(DrawTest, ShapesFollowTheirEdgeRules) {
  const unsigned white = GetColor(255, 255, 255);
  // A negative radius draws nothing but still returns success.
  EXPECT_EQ(DrawCircle(100, 100, -3, white, 1), 0);
  EXPECT_EQ(Back(100, 100), 0u);
  // A line runs up to its end point, which it leaves out.
  EXPECT_EQ(DrawLine(10, 50, 14, 50, white), 0);
  EXPECT_EQ(Back(10, 50), 0xFFFFFFu);
  EXPECT_EQ(Back(13, 50), 0xFFFFFFu);
  EXPECT_EQ(Back(14, 50), 0u);
  EXPECT_EQ(DrawPixel(799, 599, white), 0);
  EXPECT_EQ(Back(799, 599), 0xFFFFFFu);
  // (800, 600) lies outside the screen, and the draw is still reported as a success.
  EXPECT_EQ(DrawPixel(800, 600, white), 0);
}

TEST_F(DrawTest, PolygonTypesCheckTheirVertexCounts) {
  const rt::PolygonInputVertex v[4] = {};
  // A triangle list needs a multiple of three vertices, so four are refused. Strips and fans need
  // at least three, so two are refused.
  EXPECT_EQ(rt::DrawPolygon2D(v, 4, rt::kPolygonTriangleList, rt::kPolygonNoTexture, 0), -1);
  EXPECT_EQ(rt::DrawPolygon2D(v, 2, rt::kPolygonTriangleStrip, rt::kPolygonNoTexture, 0), -1);
  EXPECT_EQ(rt::DrawPolygon2D(v, 2, rt::kPolygonTriangleFan, rt::kPolygonNoTexture, 0), -1);
  // With the polygon type 9, four vertices are accepted and the call returns 0.
  EXPECT_EQ(rt::DrawPolygon2D(v, 4, 9, rt::kPolygonNoTexture, 0), 0);
  EXPECT_EQ(rt::DrawPolygon2D(v, 3, rt::kPolygonTriangleList, 0x08007777, 0), -1);
}

TEST_F(DrawTest, BlendGraphSmallerThanTheGraphRefusesTheDraw) {
  Picture tiny;
  tiny.width = 2;
  tiny.height = 2;
  tiny.pixels.assign(4, Rgba{255, 255, 255, 255});
  const int blend = display_.LoadPicture("tiny.png", tiny);
  ASSERT_EQ(rt::SetBlendGraph(blend, 128, 255), 0);
  // The 2 x 2 blend graph is smaller than the 6 x 4 sprite, so the draw is refused. Drawing the
  // blend graph itself, which has the same size, still succeeds.
  EXPECT_EQ(DrawGraph(0, 0, sprite_, 0), -1);
  EXPECT_EQ(DrawGraph(0, 0, blend, 0), 0);
  // This clears the blend graph so that later draws do not use it.
  rt::SetBlendGraph(-1, 0, 0);
}

TEST_F(DrawTest, FlipPresentsTheBackScreen) {
  FillBack(GetColor(0, 0, 255));
  DrawPixel(5, 6, GetColor(255, 0, 0));
  const int shows = presenter().showCount;
  const uint64_t flips = rt::GetScreenFlipCount();
  EXPECT_EQ(FlipScreen(), 0);
  EXPECT_EQ(presenter().showCount, shows + 1);
  EXPECT_EQ(rt::GetScreenFlipCount(), flips + 1);
  const platform::RecordingPresenter::Frame& frame = presenter().Last();
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 600);
  // The frame pixel is masked with 0xFFFFFF so that only its colour is compared and its top byte
  // is ignored.
  EXPECT_EQ(frame.Pixel(5, 6) & 0xFFFFFF, kRed);
  EXPECT_EQ(frame.Pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DrawTest, FlipOnTheFrontScreenShowsNothing) {
  ASSERT_EQ(SetDrawScreen(kDrawScreenFront), 0);
  const int shows = presenter().showCount;
  const uint64_t flips = rt::GetScreenFlipCount();
  // There is no vertical blank to wait for on the software display.
  EXPECT_EQ(FlipScreen(), -1);
  EXPECT_EQ(presenter().showCount, shows);
  EXPECT_EQ(rt::GetScreenFlipCount(), flips + 1);
}

TEST_F(DrawTest, FrontScreenDrawsShowAtOnceOverWhatTheWindowShows) {
  FillBack(GetColor(0, 0, 255));
  FlipScreen();
  ASSERT_EQ(SetDrawScreen(kDrawScreenFront), 0);
  const int shows = presenter().showCount;
  // Reversed corners: the box and the rectangle shown are the ordered ones.
  EXPECT_EQ(DrawBox(30, 30, 20, 20, GetColor(255, 0, 0), 1), 0);
  // A draw on the front screen is presented at once, with one show per draw.
  EXPECT_EQ(presenter().showCount, shows + 1);
  const platform::RecordingPresenter::Frame& frame = presenter().Last();
  // Drawing the box with reversed corners fills columns and rows 20 to 29, so (25, 25) is inside
  // it.
  EXPECT_EQ(frame.Pixel(25, 25) & 0xFFFFFF, kRed);
  // The rest of the window still shows the flipped back screen, which the front image took
  // from the window before the draw.
  EXPECT_EQ(frame.Pixel(100, 100) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Rgb(display_.FrontPixel(100, 100)), 0x0000FFu);
  EXPECT_EQ(Rgb(display_.FrontPixel(25, 25)), kRed);
}

// A large keyed picture drawn again and again is drawn along its key spans; whatever writes
// its pixels in between shows in the next draw.
TEST_F(DrawTest, KeyedGraphShowsItsPixelsAfterEveryKindOfWrite) {
  Picture picture;
  picture.width = 160;
  picture.height = 160;
  picture.pixels.resize(160 * 160);
  for (int y = 0; y < 160; ++y) {
    // The left 40 columns are black, which is the key colour, and the rest is a solid colour.
    for (int x = 0; x < 160; ++x) picture.At(x, y) = x < 40 ? Rgba{0, 0, 0, 255} : Rgba{0, 90, 200, 255};
  }
  const int graph = display_.LoadPicture("bars.png", picture);
  ASSERT_NE(graph, -1);
  // This looks up the graph's surface data again on every call instead of holding one pointer
  // across the writes.
  const auto store = [&] {
    const rt::GraphRecord* record = rt::GetGraphRecord(graph);
    const rt::Surface2D* piece = rt::GetSurface2D(static_cast<int>(record->surfaceHandles[0]));
    return piece->surfaceData;
  };
  struct Case {
    const char* what;
    std::function<void()> write;  // paints the graph's pixel (20, 30) yellow
  } cases[] = {
      {"filled", [&] { ASSERT_EQ(rt::FillGraph(graph, 255, 255, 0, 255), 0); }},
      {"written through a lock",
       [&] {
         int pitch = 0;
         void* pixels = nullptr;
         ASSERT_EQ(rt::LockSurfaceData(store(), &pitch, &pixels, 0, nullptr, nullptr), 0);
         // The lock gives its pitch in bytes, so it is divided by 4 to count 32-bit pixels. Row
         // 30, column 20 is then index 30 * pitch / 4 + 20.
         static_cast<uint32_t*>(pixels)[30 * pitch / 4 + 20] = GetColor(255, 255, 0);
         rt::UnlockSurfaceData(store(), pixels);
       }},
      {"copied from the screen",
       [&] {
         FillBack(GetColor(255, 255, 0));
         // The back screen was just filled yellow, so copying its 160 x 160 corner into the graph
         // makes pixel (20, 30) yellow as well.
         ASSERT_EQ(rt::G_DD_GetDrawScreenGraph(0, 0, 160, 160, rt::GetGraphRecord(graph)), 0);
       }},
  };
  for (const Case& c : cases) {
    // Each case starts with the graph all black, so every pixel counts as key before the write.
    ASSERT_EQ(rt::FillGraph(graph, 0, 0, 0, 255), 0);
    for (int i = 0; i < 3; ++i) {
      FillBack(GetColor(255, 0, 0));
      // The graph is drawn three times at x = -10, so that later draws go along its key spans.
      // Screen (10, 30) shows graph pixel (20, 30), which lies in the black key columns.
      ASSERT_EQ(DrawGraph(-10, 0, graph, 1), 0);
    }
    EXPECT_EQ(Back(10, 30), kRed) << c.what << ": the key is skipped";
    c.write();
    FillBack(GetColor(255, 0, 0));
    ASSERT_EQ(DrawGraph(-10, 0, graph, 1), 0);
    // After the write, the single next draw must show the yellow pixel rather than skip it as key.
    EXPECT_EQ(Back(10, 30), 0xFFFF00u) << c.what;
  }
}

}  // namespace
