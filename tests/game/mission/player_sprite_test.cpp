/*
 * Tests for the player sprite routine, in three kinds. Some check that ChoosePlayerCell picks a
 * cell and its place from the player record alone. Some draw through a MissionHarness and count
 * sight-coloured pixels in the presenter's last frame. The rest call DrawPlayer over and over and
 * check the timers and timed actions it advances each frame. Every test works on the global
 * `player` and `game`, which outlive a test, so tests reset `player` to `Player{}` and put back
 * any `game` field they change.
 */
#include "game/mission/player_sprite.h"

#include <gtest/gtest.h>

#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "runtime/api.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/mission/player_figure.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
namespace key = platform::key;

// Fixture for tests that draw or run frames: a runtime from the harness, and the player at (400,
// 300) on a stage one screen high.
class PlayerSpriteTest : public ::testing::Test {
 protected:
  // The body runs after `h_` is built, so these values are the state each test starts from.
  PlayerSpriteTest() {
    player.x = 400;
    player.y = 300;
    // The camera test below sets this pair the same way and puts it back to 1 when it ends.
    game.mission.stageScreensY = game.mission.stageFlags[1] = 1;
  }
  MissionHarness h_;
};

// Angles fall in bands of 15: -14..14 give column 0, -15..-29 give 1, -30..-44 give 2 and -45 or
// below give 3; 15..29 give 4, 30..44 give 5 and 45 or above give 6. All come from sheet 2, row 5.
TEST(PlayerCell, AimAngleChoosesTheCell) {
  player = Player{};
  player.action = player_action::kAiming;
  const int cases[][2] = {{0, 0}, {14, 0}, {-14, 0}, {-15, 1}, {-29, 1}, {-30, 2}, {-44, 2}, {-45, 3},
                          {-60, 3}, {15, 4}, {29, 4}, {30, 5}, {44, 5}, {45, 6}, {60, 6}};
  for (const auto& c : cases) {
    player.aimAngle = static_cast<int16_t>(c[0]);
    const PlayerCell cell = ChoosePlayerCell();
    EXPECT_EQ(cell.sheet, 2);
    EXPECT_EQ(cell.row, 5);
    EXPECT_EQ(cell.column, c[1]) << "angle " << c[0];
  }
  // Reset because `player` is global; the next test would otherwise start out aiming.
  player = Player{};
}

// One expected pose: `set` changes a fresh player, and the other fields give the cell and where it
// is drawn.
struct CellCase {
  const char* name;
  void (*set)();
  int sheet, row, column;
  int x, y;
  bool mirrored;
};

// With the player at (400, 300), most cells are placed at (340, 246), 60 left and 54 up. Crouching
// while moving right shifts to x 320, hanging facing left to x 325, and a late ledge climb to
// (355, 204). "Terminal" faces left yet is expected unmirrored.
const CellCase kCells[] = {
    {"Idle", [] {}, 1, 0, 0, 340, 246, false},
    {"IdleFacingLeft", [] { player.facing = 1; }, 1, 0, 0, 340, 246, true},
    {"Running", [] { player.walkCounter = 10; }, 1, 1, 3, 340, 249, false},
    {"RunningLast", [] { player.walkCounter = 48; }, 1, 2, 7, 340, 249, false},
    {"Sneaking", [] { player.walkCounter = 5; player.sneaking = 1; }, 2, 0, 1, 340, 245, false},
    {"CrouchStill", [] { player.crouching = 1; }, 1, 3, 3, 340, 246, false},
    {"CrouchMovingRight", [] { player.crouching = 1; player.walkCounter = 7; }, 2, 3, 1, 320, 246, false},
    {"Rising", [] { player.flight = Flight::kJump; player.rising = 1; player.cycle40 = 25; }, 1, 5, 2, 340, 246, false},
    {"Falling", [] { player.flight = Flight::kFall; player.cycle40 = 35; }, 1, 3, 5, 340, 246, false},
    {"LedgeHangLeft", [] { player.hanging = 1; player.facing = 1; }, 1, 6, 0, 325, 246, true},
    {"LedgeClimbLate", [] { player.action = 8; player.actionTimer = 20; }, 1, 6, 3, 355, 204, false},
    {"Climbing", [] { player.climbing = 1; player.climbFrame = 13; }, 3, 5, 2, 340, 246, false},
    {"Terminal", [] { player.action = 23; player.facing = 1; }, 1, 0, 7, 340, 246, false},
    {"Flinch", [] { player.action = 9; player.actionTimer = 9; }, 2, 4, 3, 340, 246, false},
    {"HidingStill", [] { player.hiding = 1; }, 3, 6, 4, 340, 246, false},
    {"WeaponChange", [] { player.action = 13; player.actionTimer = 22; }, 2, 7, 1, 340, 246, false},
};

// Choosing a cell reads only the player record: no runtime is needed.
TEST(PlayerCell, CellAndPlaceByRule) {
  for (const CellCase& c : kCells) {
    // A fresh record each pass, so each case's `set` adds only its own fields.
    player = Player{};
    player.x = 400;
    player.y = 300;
    c.set();
    const PlayerCell cell = ChoosePlayerCell();
    EXPECT_TRUE(cell.drawn) << c.name;
    EXPECT_EQ(cell.sheet, c.sheet) << c.name;
    EXPECT_EQ(cell.row, c.row) << c.name;
    EXPECT_EQ(cell.column, c.column) << c.name;
    EXPECT_EQ(cell.x, c.x) << c.name;
    EXPECT_EQ(cell.y, c.y) << c.name;
    EXPECT_EQ(cell.mirrored, c.mirrored) << c.name;
  }
  player = Player{};
}

// A player at rest shows at rest: every cell the sprite routine draws for a player standing
// still, crouched or hidden in the box (the whole idle cycle of each character, either way it
// faces) holds the figure over the player's point with its feet where the player's are. A cell
// posed elsewhere in its frame would show the player stepping to and fro with no key held.
TEST(PlayerCell, EveryCellShownAtRestShowsTheFigureWhereThePlayerStands) {
  struct Rest {
    const char* name;
    void (*set)();
  };
  const Rest rests[] = {
      {"standing", [] {}},
      {"crouched", [] { player.crouching = 1; }},
      {"in the box", [] { player.hiding = 1; }},
  };
  // 3 characters × 3 rests × 2 facings × 5 poses × 60 timer values make 5,400 cells checked.
  constexpr int kPoses = 5, kLongestPose = 60;
  // The character is saved, so it can be put back on both ways out of the loop.
  const uint8_t character = game.shell.character;
  for (int ch = 0; ch < 3; ++ch) {
    game.shell.character = static_cast<uint8_t>(ch);
    for (const Rest& r : rests) {
      for (int facing = 0; facing < 2; ++facing) {
        for (int pose = 0; pose < kPoses; ++pose) {
          for (int t = 0; t < kLongestPose; ++t) {
            player = Player{};
            player.x = 400;
            player.y = 300;
            player.facing = facing;
            player.idlePose = static_cast<int16_t>(pose);
            player.idleTimer = static_cast<int16_t>(t);
            r.set();
            const PlayerCell cell = ChoosePlayerCell();
            const mission_test::FigurePlace f = mission_test::DrawnFigure();
            ASSERT_TRUE(f.drawn);
            const std::string where = "character " + std::to_string(ch) + ", " + r.name + ", facing " +
                                      (facing == 0 ? "right" : "left") + ", idle pose " + std::to_string(pose) +
                                      " at " + std::to_string(t) + ": sheet " + std::to_string(cell.sheet) + " row " +
                                      std::to_string(cell.row) + " column " + std::to_string(cell.column);
            // The figure's centre must lie within the slack of the player's x, and its feet within
            // their slack of the player's feet.
            EXPECT_NEAR(f.x, player.x, mission_test::kFigureSlackX) << where;
            EXPECT_NEAR(f.feet, player.y + mission_test::kFigureFeetBelowCentre, mission_test::kFigureSlackFeet) << where;
            // Stops at the first failing cell, after restoring the character and player, so one
            // bad pose reports once and not thousands of times.
            if (::testing::Test::HasFailure()) {
              game.shell.character = character;
              player = Player{};
              return;
            }
          }
        }
      }
    }
  }
  game.shell.character = character;
  player = Player{};
}

// The laser sight of an aim, traced as play traces it (straight down while braced): shown
// whatever pose the aim is drawn in, in its own colour through the dark and the invisibility
// shimmer, and never while the goggles are on.
TEST_F(PlayerSpriteTest, EveryAimShowsItsSightButThroughTheGoggles) {
  struct Case {
    const char* name;
    void (*set)();
    bool shown;
  };
  // Only the goggles, or not aiming at all, hide the sight. Darkness, invisibility, crouching,
  // bracing and jumping all still show it.
  const Case cases[] = {
      {"standing", [] {}, true},
      {"standing in the dark", [] { player.isLit = 0; }, true},
      {"standing, invisible", [] { player.selectedGadget = gadget::kInvisibility; }, true},
      {"crouched", [] { player.crouching = 1; }, true},
      {"braced between walls", [] { player.straddling = 1; player.flight = Flight::kFall; }, true},
      {"in a jump", [] { player.flight = Flight::kJump; player.rising = 1; }, true},
      {"with the goggles", [] { player.selectedGadget = gadget::kGoggles; }, false},
      {"braced, with the goggles",
       [] {
         player.straddling = 1;
         player.flight = Flight::kFall;
         player.selectedGadget = gadget::kGoggles;
       },
       false},
      {"not aiming", [] { player.action = player_action::kFree; }, false},
  };
  for (const Case& c : cases) {
    // Each case starts lit and aiming at angle 20. `set` then changes only what it names.
    player = Player{};
    player.x = 400;
    player.y = 300;
    player.isLit = 1;
    player.aimAngle = 20;
    player.action = player_action::kAiming;
    c.set();
    // The aim is traced before drawing, as play does, so the sight has a line to draw; then one
    // frame is drawn and flipped into the recording presenter.
    StartAimTrace();
    TraceAimLine();
    ClearDrawScreen();
    DrawPlayer();
    FlipScreen();
    const platform::RecordingPresenter::Frame& f = h_.runtime().presenter().Last();
    int sight = 0;
    for (int y = 0; y < f.height; ++y) {
      // The top byte of each pixel is masked off, so only the colour is compared.
      for (int x = 0; x < f.width; ++x) sight += (f.Pixel(x, y) & 0xFFFFFF) == 0xFF4040 ? 1 : 0;
    }
    EXPECT_EQ(sight > 0, c.shown) << c.name << ": " << sight << " pixels of the sight's colour";
  }
  player = Player{};
}

// The same played: braced in a shaft one cell wide, the fire key raises the aim, and the
// frame shown holds the sight from below the feet straight down to the floor.
TEST_F(PlayerSpriteTest, AnAimTakenBracedShowsItsSightStraightDown) {
  testing_support::StageRecordBuilder b;
  // Walls in columns 4 and 6, rows 2 to 9, leave a shaft one cell wide in column 5 above the floor
  // row.
  b.Row(mission_test::kFloorRow, 0, 19, 25).Column(4, 2, 9, 25).Column(6, 2, 9, 25).Tile(5, 0, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  // Up to 20 frames of up+C, stopping as soon as the player braces; the assert below fails if it
  // never does.
  for (int f = 0; f < 20 && player.straddling == 0; ++f) h_.Hold(1, {key::kUp, key::kC});
  ASSERT_NE(player.straddling, 0);
  // Only slot 0 holds a weapon, so the fire key has something to aim.
  for (uint16_t& w : player.weapons) w = kNotOwned;
  player.weapons[0] = 5;
  player.selectedWeapon = 0;
  h_.Hold(2, {key::kZ});
  ASSERT_EQ(player.action, player_action::kAiming);
  ASSERT_NE(player.straddling, 0);
  const platform::RecordingPresenter::Frame& f = h_.runtime().presenter().Last();
  int below = 0;
  // Scans the player's column from 31 px below `player.y` down to the floor's top edge (40 px per
  // cell).
  for (int y = player.y + 31; y < mission_test::kFloorRow * 40; ++y) {
    below += (f.Pixel(player.x, y) & 0xFFFFFF) == 0xFF4040 ? 1 : 0;
  }
  EXPECT_GT(below, 0) << "the sight below the braced player";
}

TEST_F(PlayerSpriteTest, TimedStatesEndOnTheSpritesClock) {
  struct Case {
    int action, frames, after;
  };
  // Each action ends to 0 on exactly its frame count. For example, action 9 is still 9 after 24
  // draws and becomes 0 on the 25th.
  for (const Case& c : {Case{9, 25, 0}, Case{13, 31, 0}, Case{23, 51, 0}, Case{12, 41, 0}}) {
    player.action = c.action;
    player.actionTimer = 0;
    for (int f = 0; f < c.frames - 1; ++f) DrawPlayer();
    EXPECT_EQ(player.action, c.action) << c.action << " one frame early";
    DrawPlayer();
    EXPECT_EQ(player.action, c.after) << c.action;
    EXPECT_EQ(player.actionTimer, 0);
  }
}

// After 36 frames of climbing, a left-facing player at (400, 300) ends at (364, 240), 36 px left
// and 60 px up, no longer hanging.
TEST_F(PlayerSpriteTest, LedgeClimbMovesTheePlayerOntoTheLedge) {
  player.action = 8;
  player.hanging = 1;
  player.facing = 1;
  for (int f = 0; f < 36; ++f) DrawPlayer();
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.hanging, 0);
  EXPECT_EQ(player.x, 364);
  EXPECT_EQ(player.y, 240);
}

TEST_F(PlayerSpriteTest, LedgeClimbBringsTheCameraDownOnlyWhenThePlayerEndsHighOnTheScreen) {
  struct Case {
    const char* what;
    int screensHigh, startY, scrollY, endY, endScrollY;
  };
  // The climb lifts the player 60 px. If it ends at y 200 or above, the camera moves up to 60 px
  // toward the top, clamped at 0, and the player moves down the same amount. For example, from 250
  // with scroll -30 the player reaches 190, the scroll moves to 0, and the player ends at 220.
  const Case cases[] = {
      {"high on the screen, camera below the top", 2, 250, -300, 250, -240},
      {"ends at y 200 exactly", 2, 260, -300, 260, -240},
      {"ends at y 201: the camera stays", 2, 261, -300, 201, -300},
      {"camera 30 below the top stops at the top", 2, 250, -30, 220, 0},
      {"camera at the top", 2, 250, 0, 190, 0},
      // Low on the screen the climb leaves the camera where it was.
      {"low on the screen", 3, 540, -600, 480, -600},
      {"one screen high", 1, 250, 0, 190, 0},
  };
  for (const Case& c : cases) {
    game.mission.stageScreensY = game.mission.stageFlags[1] = static_cast<uint8_t>(c.screensHigh);
    game.mission.scrollY = c.scrollY;
    player = Player{};
    player.x = 400;
    player.y = c.startY;
    player.action = 8;
    player.hanging = 1;
    for (int f = 0; f < 36; ++f) DrawPlayer();
    EXPECT_EQ(player.y, c.endY) << c.what;
    EXPECT_EQ(game.mission.scrollY, c.endScrollY) << c.what;
  }
  // Restores the fixture's one-screen stage and a camera at the top.
  game.mission.stageScreensY = game.mission.stageFlags[1] = 1;
  game.mission.scrollY = 0;
}

TEST_F(PlayerSpriteTest, KnockBackRecoversOrGoesDown) {
  // With life left, the knock-back ends in action 0 with `invulnTimer` at 1. At zero life it ends
  // in action 51 with `invulnTimer` at 0.
  for (int life : {30, 0}) {
    player.action = 10;
    player.actionTimer = 0;
    player.life = life;
    player.invulnTimer = 0;
    for (int f = 0; f < 51; ++f) DrawPlayer();
    EXPECT_EQ(player.action, life > 0 ? 0 : 51);
    EXPECT_EQ(player.invulnTimer, life > 0 ? 1 : 0);
  }
}

TEST_F(PlayerSpriteTest, HidingPlaceHoldsAt31) {
  player.action = 21;
  player.inHideSpot = 1;
  // However long the player stays, the timer stops at 31.
  for (int f = 0; f < 100; ++f) DrawPlayer();
  EXPECT_EQ(player.actionTimer, 31);
  // Pushing the timer past 31 lets it run on; within 25 frames the player leaves the pose and the
  // spot.
  player.actionTimer = 32;
  for (int f = 0; f < 25; ++f) DrawPlayer();
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.inHideSpot, 0);
}

TEST_F(PlayerSpriteTest, PausedFramesAdvanceNothing) {
  // While paused, DrawPlayer advances none of the timers, even over 50 frames.
  game.mission.paused = 1;
  player.action = 13;
  for (int f = 0; f < 50; ++f) DrawPlayer();
  EXPECT_EQ(player.actionTimer, 0);
  EXPECT_EQ(player.cycle40, 0);
  EXPECT_EQ(player.idleTimer, 0);
}

TEST_F(PlayerSpriteTest, CountersWrap) {
  // `cycle40` and `idleTimer` both return to 0 after 40 frames, and the wrap steps `idlePose` from
  // 0 to 1.
  for (int f = 0; f < 40; ++f) DrawPlayer();
  EXPECT_EQ(player.cycle40, 0);
  EXPECT_EQ(player.idleTimer, 0);
  EXPECT_EQ(player.idlePose, 1);
  player.fireCounter = 1;
  // `fireCounter` counts from 1 up to 15 in 14 frames and is cleared there to 0.
  for (int f = 0; f < 14; ++f) DrawPlayer();
  EXPECT_EQ(player.fireCounter, 0) << "a shot's counter ends at 15";
}

}  // namespace
