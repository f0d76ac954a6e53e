#include "game/mission/player_movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/mission/map_objects.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/save_layout.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using mission_test::PlayResult;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

using mission_test::kFloorRow;
// The standing player's centre above a floor whose top is at y.
constexpr int StandingY(int floorTop) { return floorTop - 38; }

// A one-screen room: a floor along row 10, the start at column 5 above it.
StageRecordBuilder RoomStartingAtColumn5() {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Tile(5, kFloorRow - 1, 95);
  return b;
}

class MovementTest : public ::testing::Test {
 protected:
  // Loads the stage and lets the player settle on the floor.
  void Start(const StageRecordBuilder& b, int settle = 10) {
    ASSERT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(settle);
  }

  MissionHarness h_;
};

TEST_F(MovementTest, ThePlayerLandsOnTheFloorAndStands) {
  Start(RoomStartingAtColumn5());
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40));
  EXPECT_EQ(player.x, 5 * 40 + 20);
  EXPECT_EQ(player.onGround, 1);
  EXPECT_EQ(player.flight, Flight::kNone);
  EXPECT_EQ(pools.mapObjects[player.standOn].kind, 25);
}

struct WalkCase {
  const char* name;
  std::vector<int> keys;
  int frames;
  int dx;
  int facing;
};

TEST_F(MovementTest, WalkSpeedByMode) {
  const WalkCase cases[] = {{"Run", {key::kRight}, 20, 80, 0},
                            {"RunLeft", {key::kLeft}, 20, -80, 1},
                            {"Sneak", {key::kRight, key::kA}, 20, 40, 0},
                            {"Crouch", {key::kRight, key::kDown}, 20, 20, 0}};
  Start(RoomStartingAtColumn5());
  for (const WalkCase& c : cases) {
    const int x0 = player.x;
    const PlayResult r = h_.Play(c.frames, [&c](int) { return c.keys; });
    EXPECT_EQ(r.player.x - x0, c.dx) << c.name;
    EXPECT_EQ(r.player.facing, c.facing) << c.name;
    EXPECT_EQ(r.player.y, StandingY(kFloorRow * 40)) << c.name << ": stays on the floor";
    h_.Hold(2);
  }
}

TEST_F(MovementTest, WallsStopTheWalk) {
  StageRecordBuilder b = RoomStartingAtColumn5();
  b.Tile(8, kFloorRow - 1, 25).Tile(8, kFloorRow - 2, 25);
  Start(b);
  h_.Hold(40, {key::kRight});
  EXPECT_LE(player.x + 20, 8 * 40 + 4) << "the body stays out of the wall";
  EXPECT_GE(player.x + 20, 8 * 40 - 4);
}

TEST_F(MovementTest, JumpPowerGrowsWithTheHold) {
  for (int hold : {1, 5, 11, 20}) {
    Start(RoomStartingAtColumn5());
    int peak = player.y;
    const int floorY = player.y;
    h_.Hold(hold, {key::kX});
    EXPECT_EQ(player.jumpPower, std::min(8 + hold, 19)) << hold;
    for (int f = 0; f < 80 && (player.flight == Flight::kJump || f == 0); ++f) {
      peak = std::min(peak, player.y);
      h_.Hold(1);
    }
    peak = std::min(peak, player.y);
    EXPECT_EQ(player.y, floorY) << "lands again";
    EXPECT_LT(peak, floorY - 20) << hold;
    h_.Hold(5);
  }
}

// A press of the direction the player faces walks from its first frame after a landing: a
// jump's landing holds no state of its own, whatever the keys before it (a walk, the sneak
// key) and however soon the press follows.
TEST_F(MovementTest, APressAfterALandingWalksFromItsFirstFrame) {
  struct Case {
    const char* name;
    bool sneak;
    bool walkingJump;  // right held through the jump, else a standing jump after the walk
    int rest;          // frames between the landing and the press
  };
  const Case cases[] = {{"standing jump", false, false, 0}, {"walking jump", false, true, 0},
                        {"sneaking", true, false, 0},       {"walking jump, sneaking", true, true, 0},
                        {"a frame later", false, false, 1}, {"later still", true, true, 5}};
  for (const Case& c : cases) {
    Start(RoomStartingAtColumn5());
    const std::vector<int> gait = c.sneak ? std::vector<int>{key::kA} : std::vector<int>{};
    std::vector<int> walk = gait;
    walk.push_back(key::kRight);
    for (int f = 0; f < 10; ++f) h_.Frame(walk);
    std::vector<int> jump = c.walkingJump ? walk : gait;
    jump.push_back(key::kX);
    for (int f = 0; f < 6; ++f) h_.Frame(jump);
    for (int f = 0; f < 100 && player.InAir(); ++f) h_.Frame(gait);
    ASSERT_FALSE(player.InAir()) << c.name;
    for (int f = 0; f < c.rest; ++f) h_.Frame(gait);
    ASSERT_EQ(player.facing, 0) << c.name;
    const int speed = c.sneak ? movement::kSneakSpeed : movement::kRunSpeed;
    for (int f = 0; f < 45; ++f) {
      const int x = player.x;
      h_.Frame(walk);
      ASSERT_EQ(player.x - x, speed) << c.name << ", frame " << f << " of the press";
    }
  }
}

TEST_F(MovementTest, FallingSpeedIsCappedAt15) {
  StageRecordBuilder b;
  b.Tile(5, 0, 95).Row(14, 0, 19, 25);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  int last = player.y;
  int fastest = 0;
  for (int f = 0; f < 80 && player.onGround == 0; ++f) {
    h_.Hold(1);
    fastest = std::max(fastest, player.y - last);
    last = player.y;
  }
  EXPECT_EQ(fastest, 15);
  EXPECT_EQ(player.y, StandingY(14 * 40));
}

TEST_F(MovementTest, FallingOutOfTheStageIsTheEnd) {
  StageRecordBuilder b;
  b.Tile(5, 0, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(120);
  // Down (51); without game-over music the game-over sequence goes on to its fade (57).
  EXPECT_EQ(player.action, 57);
  EXPECT_EQ(player.life, 0);
  EXPECT_EQ(game.shell.incapacitations, 1);
}

TEST_F(MovementTest, CrouchingUnderALowCeilingStaysCrouched) {
  StageRecordBuilder b = RoomStartingAtColumn5();
  b.Row(kFloorRow - 2, 6, 8, 30);  // 40 x 20 ledges just above the crouching player
  Start(b);
  h_.Hold(1, {key::kDown});
  EXPECT_EQ(player.crouching, 1);
  h_.Hold(30, {key::kDown, key::kRight});
  ASSERT_EQ(player.x, 250);
  h_.Hold(2);
  EXPECT_EQ(player.crouching, 1) << "under the ledges";
  h_.Hold(2, {key::kRight});
  EXPECT_EQ(player.x, 252) << "still crouching: a pixel a frame";
  h_.Hold(140, {key::kDown, key::kRight});
  h_.Hold(2);
  EXPECT_EQ(player.crouching, 0) << "out in the open";
}

TEST_F(MovementTest, ConveyorsCarryAndSpringsThrow) {
  StageRecordBuilder b = RoomStartingAtColumn5();
  b.Tile(5, kFloorRow, 75).Tile(6, kFloorRow, 0);
  Start(b);
  const int x0 = player.x;
  h_.Hold(10);
  EXPECT_EQ(player.x - x0, 20) << "2 pixels a frame to the right";

  StageRecordBuilder s = RoomStartingAtColumn5();
  s.Tile(5, kFloorRow, 85).Tile(6, kFloorRow, 0);
  ASSERT_TRUE(h_.LoadStage(s.bytes()));
  int peak = player.y;
  bool sprung = false;
  for (int f = 0; f < 60; ++f) {
    h_.Hold(1);
    sprung = sprung || player.jumpPower == 30;
    peak = std::min(peak, player.y);
  }
  EXPECT_TRUE(sprung) << "kind 85 throws with power 30";
  EXPECT_LT(peak, StandingY(kFloorRow * 40) - 300);

  // A player who went down falls onto the pad and stays there. Down lasts while the
  // game-over music plays; the harness plays none, so each frame starts down again.
  ASSERT_TRUE(h_.LoadStage(s.bytes()));
  player.life = 0;
  for (int f = 0; f < 60; ++f) {
    player.action = player_action::kDown;
    player.actionTimer = 0;
    h_.Hold(1);
    ASSERT_NE(player.flight, Flight::kPadThrow) << "frame " << f;
  }
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40)) << "lies on the pad";
}

// A pad's throw and a fall are ways off the ground of their own: the jump key turns neither
// into a jump, and a landing ends each.
TEST_F(MovementTest, NoJumpStartsDuringAThrowOrAFall) {
  StageRecordBuilder pad = RoomStartingAtColumn5();
  pad.Tile(5, kFloorRow, 85);
  ASSERT_TRUE(h_.LoadStage(pad.bytes()));
  for (int f = 0; f < 60 && player.flight != Flight::kPadThrow; ++f) h_.Hold(1);
  ASSERT_EQ(player.flight, Flight::kPadThrow);
  for (int f = 0; f < 10; ++f) {
    h_.Hold(1, {key::kX, key::kRight});
    ASSERT_EQ(player.flight, Flight::kPadThrow) << "frame " << f << " of the throw, jump key held";
  }
  for (int f = 0; f < 120 && player.flight == Flight::kPadThrow; ++f) h_.Hold(1, {key::kRight});
  EXPECT_EQ(player.flight, Flight::kNone);
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40)) << "landed on the floor past the pad";

  // The floor ends at column 7; a lower one runs from column 8 at row 13.
  StageRecordBuilder edge;
  edge.Row(kFloorRow, 0, 7, 25).Row(13, 8, 19, 25).Tile(5, kFloorRow - 1, 95);
  Start(edge);
  for (int f = 0; f < 60 && player.flight == Flight::kNone; ++f) h_.Hold(1, {key::kRight});
  ASSERT_EQ(player.flight, Flight::kFall) << "walked off the edge";
  for (int f = 0; f < 3; ++f) {
    h_.Hold(1, {key::kX});
    ASSERT_EQ(player.flight, Flight::kFall) << "frame " << f << " of the fall, jump key held";
    EXPECT_EQ(player.jumpPower, 0);
  }
  for (int f = 0; f < 80 && player.flight == Flight::kFall; ++f) h_.Hold(1);
  EXPECT_EQ(player.flight, Flight::kNone);
  EXPECT_EQ(player.y, StandingY(13 * 40)) << "landed on the lower floor";
}

TEST_F(MovementTest, LadderClimbAndStepDown) {
  // Ladder cells in column 8 from row 5 down to row 9; an upper floor at row 5 on each side.
  StageRecordBuilder b = RoomStartingAtColumn5();
  b.Column(8, 5, 9, 65).Row(5, 4, 7, 25).Row(5, 9, 12, 25);
  Start(b);
  h_.Hold(30, {key::kRight});
  ASSERT_EQ(player.x, 8 * 40 + 20);
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.climbing, 1);
  EXPECT_EQ(player.x, 8 * 40 + 20) << "snapped to the ladder";
  const int y0 = player.y;
  h_.Hold(10, {key::kUp});
  EXPECT_EQ(player.y, y0 - 20) << "2 pixels a frame";
  h_.Hold(80, {key::kUp});
  h_.Hold(10);
  EXPECT_EQ(player.climbing, 0);
  EXPECT_EQ(player.y, StandingY(5 * 40)) << "on top of the ladder";
  h_.Hold(1, {key::kDown});
  EXPECT_EQ(player.climbing, 1) << "down steps onto the ladder from its top";
  EXPECT_EQ(player.y, StandingY(5 * 40) + 25);
  h_.Hold(100, {key::kDown});
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40));
}

// A pause (and a talk, which pauses the mission the same way) leaves the player where it was
// and as it was: the map objects, which tell the player each frame that it touches a ladder,
// stand still while the game is paused, and the player's hold on the ladder must not lapse
// for it, nor for a talk whose trigger pauses the game earlier in the same pass over the map
// objects than the ladder. Lapsed, a pause or a talk dropped a player off a ladder climbed
// halfway, and at a ladder's foot the ladder carried the player up onto its cell the frame
// the pause ended, then let it fall back to the floor.
TEST_F(MovementTest, APauseLeavesThePlayerWhereItWasOnALadder) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> keys;  // frames of keys from the ground at column 5
    int climbing;
  };
  const Case cases[] = {
      {"standing at the ladder's foot", {{key::kRight}}, 0},
      {"halfway up the ladder", {{key::kRight}, {key::kUp}}, 1},
      {"standing on the ladder's top", {{key::kRight}, {key::kUp}, {key::kUp}, {}}, 0},
      {"standing on the floor beside the ladder", {{key::kLeft}}, 0},
  };
  for (const Case& c : cases) {
    // Ladder cells in column 8 from row 5 down to row 9; an upper floor at row 5 on each side.
    StageRecordBuilder b = RoomStartingAtColumn5();
    b.Column(8, 5, 9, 65).Row(5, 4, 7, 25).Row(5, 9, 12, 25);
    Start(b);
    // To the ladder's foot; up the rungs for 40 frames; up onto its top; then let go.
    const int frames[] = {30, 40, 100, 10};
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const std::vector<int>& k = c.keys[i];
      h_.Play(frames[i], [&k](int) { return k; });
    }
    h_.Hold(10);
    const int x = player.x, y = player.y;
    ASSERT_EQ(player.climbing, c.climbing) << c.name;
    h_.Hold(1, {key::kS});
    ASSERT_EQ(game.mission.paused, 1) << c.name;
    h_.Hold(10);
    h_.Hold(1, {key::kS});
    ASSERT_EQ(game.mission.paused, 0) << c.name;
    for (int f = 1; f <= 30; ++f) {
      h_.Hold(1);
      if (player.x == x && player.y == y && player.climbing == c.climbing) continue;
      ADD_FAILURE() << c.name << ", frame " << f << " after the pause: at (" << player.x << ", " << player.y
                    << "), climbing " << int{player.climbing} << "; before it at (" << x << ", " << y << ")";
      break;
    }
  }
}

TEST_F(MovementTest, ATalkLeavesThePlayerWhereItWasOnALadder) {
  constexpr int kEvent = 7;
  // A talk that waits for one press of confirm.
  h_.WriteData("evx/" + std::to_string(kEvent) + ".txt", "key_wait\r\nend\r\n");
  uint8_t& seen = game.files.checkpoint[save_byte::kEventsSeen + kEvent];
  // Reads the talk through as a player does: confirm every other frame.
  const auto readThrough = [&] {
    for (int f = 0; f < 2000 && game.eventPlayer; ++f) h_.Hold(1, f % 2 == 0 ? std::initializer_list<int>{key::kZ} : std::initializer_list<int>{});
    return !game.eventPlayer && game.mission.paused == 0;
  };
  // A ladder in column 8 from row `top` down to row 9, an upper floor at row `top` on each side
  // and a talk's trigger in the cell over the ladder's top, whose cell comes before the
  // ladder's in the pass over the map objects; the player walks right to the ladder's foot.
  const auto walkToALadderUnderATalk = [&](int top, uint8_t talkSeen) {
    StageRecordBuilder b = RoomStartingAtColumn5();
    b.Column(8, top, 9, 65).Row(top, 4, 7, 25).Row(top, 9, 12, 25).Tile(8, top - 1, 15);
    Start(b);
    game.shell.eventTable[0][0][0] = kEvent;
    seen = talkSeen;
    h_.Hold(30, {key::kRight});
  };
  {
    // A short ladder (rows 7 to 9): the trigger's column takes in the ladder's foot, so the
    // talk starts as the player stands there once it is no longer seen.
    walkToALadderUnderATalk(7, 1);
    h_.Hold(10);
    ASSERT_EQ(player.x, 8 * 40 + 20);
    const int y = player.y;
    seen = 0;
    h_.Hold(1);
    ASSERT_TRUE(game.eventPlayer) << "the talk starts at the ladder's foot";
    ASSERT_TRUE(readThrough());
    for (int f = 1; f <= 30; ++f) {
      h_.Hold(1);
      if (player.y == y && player.x == 8 * 40 + 20) continue;
      ADD_FAILURE() << "at the ladder's foot, frame " << f << " after the talk: at (" << player.x << ", " << player.y
                    << "); before it at (" << 8 * 40 + 20 << ", " << y << ")";
      break;
    }
  }
  {
    // The tall ladder (rows 5 to 9) with the trigger over its top: the talk starts as the
    // player climbs past it, and up held after it climbs on, 2 pixels a frame.
    walkToALadderUnderATalk(5, 0);
    for (int f = 0; f < 100 && !game.eventPlayer; ++f) h_.Hold(1, {key::kUp});
    ASSERT_TRUE(game.eventPlayer) << "the talk starts on the ladder";
    ASSERT_EQ(player.climbing, 1);
    ASSERT_TRUE(readThrough());
    int y = player.y;
    for (int f = 1; f <= 20; ++f) {
      h_.Hold(1, {key::kUp});
      if (player.y == y - movement::kClimbStep && player.climbing == 1 && player.flight == Flight::kNone) {
        y = player.y;
        continue;
      }
      ADD_FAILURE() << "climbing past the trigger, frame " << f << " after the talk with up held: y " << player.y
                    << " (" << y << " the frame before), climbing " << int{player.climbing} << ", flight "
                    << static_cast<int>(player.flight);
      break;
    }
  }
}

TEST_F(MovementTest, SteppingDownTakesTheLadderStoodOnNotTheLastOneClimbed) {
  // Two ladders from the upper floor (row 5) down to the ground: the player climbs the one in
  // column 8, walks over to the top of the one in column 12 and steps down it.
  StageRecordBuilder b = RoomStartingAtColumn5();
  b.Column(8, 5, 9, 65).Column(12, 5, 9, 65).Row(5, 4, 7, 25).Row(5, 9, 11, 25).Row(5, 13, 15, 25);
  Start(b);
  h_.Hold(30, {key::kRight});
  ASSERT_EQ(player.x, 8 * 40 + 20);
  h_.Hold(100, {key::kUp});
  h_.Hold(10);
  ASSERT_EQ(player.y, StandingY(5 * 40)) << "on the upper floor";
  for (int f = 0; f < 40 && player.x < 12 * 40 + 20; ++f) h_.Hold(1, {key::kRight});
  h_.Hold(10);
  ASSERT_EQ(player.x, 12 * 40 + 20);
  h_.Hold(1, {key::kDown});
  EXPECT_EQ(player.climbing, 1);
  EXPECT_EQ(player.x, 12 * 40 + 20) << "still over the ladder stepped onto";
  h_.Hold(100, {key::kDown});
  EXPECT_EQ(player.x, 12 * 40 + 20);
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40)) << "down on the ground";
}

// A ladder first met from its top: the step down snaps to that ladder, not to whatever
// object the ladder index held before (the stage's first block, in the corner).
TEST_F(MovementTest, StepDownOntoALadderNeverTouchedBefore) {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Row(5, 1, 7, 25).Row(5, 9, 18, 25).Column(8, 5, 9, 65).Tile(11, 4, 95);
  Start(b);
  for (int f = 0; f < 100 && player.x > 8 * 40 + 20; ++f) h_.Hold(1, {key::kLeft});
  h_.Hold(5);
  ASSERT_EQ(player.x, 8 * 40 + 20);
  h_.Hold(1, {key::kDown});
  EXPECT_EQ(player.climbing, 1);
  EXPECT_EQ(player.x, 8 * 40 + 20) << "snapped to the ladder below";
  h_.Hold(100, {key::kDown});
  EXPECT_EQ(player.x, 8 * 40 + 20);
  EXPECT_EQ(player.y, StandingY(kFloorRow * 40)) << "down at the foot of the ladder";
}

TEST_F(MovementTest, LedgeGrabHangAndClimbUp) {
  // A wall three cells high (its top at row 5) a few steps to the right: the player jumps
  // at it and grabs its edge.
  StageRecordBuilder b = RoomStartingAtColumn5();
  for (int row = 5; row <= 7; ++row) b.Row(row, 8, 12, 25);
  Start(b);
  h_.Hold(6, {key::kRight});
  bool hung = false;
  for (int f = 0; f < 40 && !hung; ++f) {
    h_.Hold(1, f < 12 ? std::initializer_list<int>{key::kX, key::kRight, key::kC} : std::initializer_list<int>{key::kC, key::kRight});
    hung = player.hanging != 0;
  }
  ASSERT_TRUE(hung);
  EXPECT_EQ(player.y, 5 * 40 + 40);
  const int hangY = player.y;
  h_.Hold(10);
  EXPECT_EQ(player.y, hangY) << "hanging holds against gravity";
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, 8);
  const int x0 = player.x;
  h_.Hold(40);
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.hanging, 0);
  EXPECT_EQ(player.x, x0 + 36);
  h_.Hold(5);
  EXPECT_EQ(player.y, StandingY(5 * 40)) << "stands on the wall";
}

TEST_F(MovementTest, ALedgeWithABlockAboveCannotBeClimbed) {
  StageRecordBuilder b = RoomStartingAtColumn5();
  for (int row = 5; row <= 7; ++row) b.Row(row, 8, 12, 25);
  b.Tile(8, 3, 25);
  Start(b);
  h_.Hold(6, {key::kRight});
  for (int f = 0; f < 40 && player.hanging == 0; ++f) {
    h_.Hold(1, f < 12 ? std::initializer_list<int>{key::kX, key::kRight, key::kC} : std::initializer_list<int>{key::kC, key::kRight});
  }
  ASSERT_EQ(player.hanging, 1);
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.hanging, 1);
}

TEST_F(MovementTest, TheCameraStopsAtTheStageEndWithoutOvershoot) {
  StageRecordBuilder b;
  b.Size(2, 1).Row(kFloorRow, 0, 39, 25).Tile(25, kFloorRow - 1, 95);
  Start(b);
  ASSERT_EQ(game.mission.scrollX, 25 * 40 + 20 - 300);
  int maxScroll = 0;
  for (int f = 0; f < 150; ++f) {
    const int worldBefore = player.x + game.mission.scrollX;
    h_.Hold(1, {key::kRight});
    maxScroll = std::max(maxScroll, game.mission.scrollX);
    const int step = player.x + game.mission.scrollX - worldBefore;
    ASSERT_TRUE(step == 4 || step == 0) << "frame " << f << " step " << step;
  }
  EXPECT_EQ(maxScroll, 800);
  EXPECT_EQ(game.mission.scrollX, 800);
  EXPECT_GE(player.x, 776);
  h_.Hold(20, {key::kLeft});
  EXPECT_EQ(game.mission.scrollX, 800) << "the player walks back to the middle first";
  h_.Hold(110, {key::kLeft});
  EXPECT_LT(game.mission.scrollX, 800);
}

TEST_F(MovementTest, TheVerticalCameraStopsAtTheStageBottom) {
  StageRecordBuilder b;
  b.Size(1, 2).Tile(5, 2, 95).Row(29, 0, 19, 25);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  int lowest = 0;
  for (int f = 0; f < 200; ++f) {
    h_.Hold(1);
    lowest = std::min(lowest, game.mission.scrollY);
  }
  EXPECT_EQ(lowest, -600);
  EXPECT_EQ(player.y - game.mission.scrollY, StandingY(29 * 40)) << "world position on the floor";
}

}  // namespace
