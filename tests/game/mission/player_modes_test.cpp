#include "game/mission/player_modes.h"

#include <gtest/gtest.h>

#include "game/mission/map_objects.h"
#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "platform/input/input.h"
#include "runtime/api.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

using mission_test::kFloorRow;

// A floor along row 10, the start at column 3; a door (code 2, two cells high) at column 6
// leading to area 3, sub-stage 4; a hiding place at column 10.
StageRecordBuilder DoorRoom() {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Tile(3, kFloorRow - 1, 95).Tile(6, kFloorRow - 2, 2).Door(2, 3, 4);
  b.Tile(10, kFloorRow - 2, 64);
  return b;
}

class ModesTest : public ::testing::Test {
 protected:
  void Start(const StageRecordBuilder& b) {
    ASSERT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(10);
  }
  // Walks right until the player's x reaches the column's centre.
  void WalkToColumn(int column) {
    for (int f = 0; f < 200 && player.x < column * 40 + 20; ++f) h_.Hold(1, {key::kRight});
    h_.Hold(2);
  }

  MissionHarness h_;
};

TEST_F(ModesTest, TheDoorIsTouchedOnlyInFrontOfIt) {
  Start(DoorRoom());
  EXPECT_EQ(player.touchingDoor, 0);
  WalkToColumn(6);
  EXPECT_EQ(player.touchingDoor, 2);
  WalkToColumn(8);
  EXPECT_EQ(player.touchingDoor, 0);
}

TEST_F(ModesTest, UpAtADoorLeavesThroughItUnlessAnAlertRuns) {
  Start(DoorRoom());
  WalkToColumn(6);
  game.mission.alertCountdown = 100;
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, 0) << "no exit during an alert";
  game.mission.alertCountdown = 0;
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, 40);
  EXPECT_EQ(player.locked, 1);
  EXPECT_EQ(game.shell.nextArea, 3);
  EXPECT_EQ(game.shell.nextSubStage, 4);
  h_.Hold(10, {key::kLeft});
  EXPECT_EQ(player.x, 6 * 40 + 20) << "no control while leaving";
  EXPECT_EQ(pools.mapObjects[player.standOn].kind, 25);
}

TEST_F(ModesTest, TheExitFadeEndsInTheBriefingAtTheDoorsNode) {
  Start(DoorRoom());
  WalkToColumn(6);
  int frames = 0;
  h_.Hold(1, {key::kUp});
  ASSERT_EQ(player.action, 40);
  for (frames = 1; game.shell.gameState == STATE_STAGE_PLAY && frames < 100; ++frames) h_.Hold(1);
  EXPECT_EQ(frames, 50) << "the fade darkens over 50 frames, the first one that of the key";
  EXPECT_EQ(game.shell.gameState, STATE_BRIEFING_MAP);
  EXPECT_NE(game.briefing.get(), nullptr);
  EXPECT_EQ(game.shell.nextArea, 3);
  EXPECT_EQ(game.shell.nextSubStage, 4);
  EXPECT_EQ(player.locked, 0) << "the briefing releases the controls";
}

// One press of Up where a door's reach meets a terminal's or a hiding place's: the door is
// taken and its fade reaches the next stage, or, where the door is out of reach or refused
// (an alert), the feature runs and leaves the player free. The door and terminal cells are
// those of the stage where the two first met (door 240, 320; terminal 200, 360).
TEST(UpFeaturesTest, OnePressOfUpStartsOneFeatureAndNoneHangs) {
  constexpr int kTerminalTile = 11, kHidingTile = 64;
  struct Case {
    const char* name;
    int x;        // the player's x when Up is pressed
    int feature;  // tile beside the door, at column 5
    bool alert;   // an alert runs at the press (the door refuses)
    bool door;    // the door is taken
  };
  const Case kCases[] = {
      {"terminal and door both in reach", 240, kTerminalTile, false, true},
      {"hiding place and door both in reach", 240, kHidingTile, false, true},
      {"terminal and door in reach, alert", 240, kTerminalTile, true, false},
      {"hiding place and door in reach, alert", 240, kHidingTile, true, false},
      {"terminal only", 212, kTerminalTile, false, false},
      {"hiding place only", 212, kHidingTile, false, false},
      {"door only", 268, kTerminalTile, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MissionHarness h;
    StageRecordBuilder b;
    b.Row(kFloorRow, 0, 19, 25).Tile(3, kFloorRow - 1, 95).Tile(6, kFloorRow - 2, 2).Door(2, 3, 4);
    b.Tile(5, c.feature == kHidingTile ? kFloorRow - 2 : kFloorRow - 1, c.feature);
    ASSERT_TRUE(h.LoadStage(b.bytes()));
    h.Hold(10);
    for (int f = 0; f < 100 && player.x < c.x; ++f) h.Hold(1, {key::kRight});
    h.Hold(2);
    ASSERT_EQ(player.x, c.x);
    if (c.alert) game.mission.alertCountdown = 100;
    h.Hold(1, {key::kUp});
    game.mission.alertCountdown = 0;
    if (c.door) {
      EXPECT_EQ(player.action, player_action::kDoorExit);
      bool fading = true;
      for (int f = 0; f < 100 && game.shell.gameState == STATE_STAGE_PLAY; ++f) {
        fading = fading && player.action == player_action::kDoorExit;
        h.Hold(1, {key::kUp});
      }
      EXPECT_TRUE(fading) << "nothing else starts during the fade";
      EXPECT_EQ(game.shell.gameState, STATE_BRIEFING_MAP) << "the fade reaches the next stage";
      EXPECT_EQ(player.locked, 0);
      continue;
    }
    const int action = c.feature == kHidingTile ? player_action::kEnteringHideSpot : player_action::kTerminal;
    EXPECT_EQ(player.action, action);
    // Up stays held while the feature runs: the door beside it is not taken.
    for (int f = 0; f < 45; ++f) {
      h.Hold(1, {key::kUp});
      ASSERT_EQ(player.action, action) << "frame " << f;
    }
    if (action == player_action::kEnteringHideSpot) h.Hold(1, {key::kDown});  // out of the hiding place
    h.Hold(60);
    EXPECT_EQ(player.action, 0);
    EXPECT_EQ(player.locked, 0);
    EXPECT_EQ(player.inHideSpot, 0);
    h.Hold(5, {key::kLeft});
    EXPECT_EQ(player.x, c.x - 20) << "the player is free";
  }
}

// The third character's exit goes to her mission list, where no briefing releases the
// door's lock: the next stage's player is free all the same.
TEST_F(ModesTest, NoDoorsLockOutlivesTheExit) {
  Start(DoorRoom());
  game.shell.character = 2;
  WalkToColumn(6);
  h_.Hold(1, {key::kUp});
  ASSERT_EQ(player.action, player_action::kDoorExit);
  for (int f = 0; f < 100 && game.shell.gameState == STATE_STAGE_PLAY; ++f) h_.Hold(1);
  ASSERT_EQ(game.shell.gameState, STATE_MISSION_BRIEFING);
  ASSERT_TRUE(h_.LoadStage(DoorRoom().bytes()));
  h_.Hold(10);
  const int x = player.x;
  h_.Hold(5, {key::kRight});
  EXPECT_EQ(player.x, x + 20);
  EXPECT_EQ(player.locked, 0);
}

// Up held where a terminal and a hiding place meet: the terminal runs alone, and the hiding
// place is still there to be entered after it, with the menus' keys still answering.
TEST_F(ModesTest, UpHeldAtATerminalBesideAHidingPlaceUsesOnlyTheTerminal) {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Tile(3, kFloorRow - 1, 95).Tile(5, kFloorRow - 1, 11).Tile(6, kFloorRow - 2, 64);
  Start(b);
  for (int f = 0; f < 100 && player.x < 240; ++f) h_.Hold(1, {key::kRight});
  h_.Hold(2);
  ASSERT_EQ(player.x, 240);
  for (int f = 0; f < 50; ++f) {
    h_.Hold(1, {key::kUp});
    ASSERT_EQ(player.action, player_action::kTerminal) << "frame " << f;
    ASSERT_EQ(player.inHideSpot, 0);
  }
  h_.Hold(10);
  ASSERT_EQ(player.action, 0);
  h_.Hold(5, {key::kRight});  // out of the terminal's reach
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, player_action::kEnteringHideSpot) << "the hiding place after the terminal";
  h_.Hold(40);
  h_.Hold(1, {key::kDown});
  h_.Hold(40);
  EXPECT_EQ(player.action, 0);
  h_.Hold(1, {key::kD});
  EXPECT_EQ(game.mission.paused, 1) << "the weapon page opens";
}

TEST_F(ModesTest, HidingPlaceEntersAndLeavesWithDown) {
  Start(DoorRoom());
  WalkToColumn(10);
  EXPECT_EQ(player.hideSpotReach, 1);
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, 21);
  EXPECT_EQ(player.inHideSpot, 1);
  h_.Hold(60);
  EXPECT_EQ(player.actionTimer, 31) << "held inside until down";
  h_.Hold(1, {key::kDown});
  h_.Hold(30);
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(player.inHideSpot, 0);
}

// Inside a hiding place the player stands drawn before it and only down leaves, and down counts
// only once the player waits inside: one let go while the player still goes in is lost, and a
// press of the direction faced does nothing then. Out again, that press walks from the first
// frame the player is free.
TEST_F(ModesTest, OnlyDownAtTheWaitLeavesAHidingPlaceAndAPressAfterWalksAtOnce) {
  Start(DoorRoom());
  WalkToColumn(10);
  ASSERT_EQ(player.facing, 0);
  h_.Hold(1, {key::kUp});
  ASSERT_EQ(player.action, player_action::kEnteringHideSpot);
  h_.Hold(kHideSpotWait - 10);
  h_.Hold(8, {key::kDown});  // let go before the wait
  h_.Hold(20);
  EXPECT_EQ(player.actionTimer, kHideSpotWait) << "an early down is lost";
  const int x = player.x;
  h_.Hold(45, {key::kRight});
  EXPECT_EQ(player.x, x) << "a direction does nothing inside";
  EXPECT_EQ(player.action, player_action::kEnteringHideSpot);

  h_.Hold(1, {key::kDown});
  int leaving = 0;
  for (; leaving < 60 && player.action != 0; ++leaving) h_.Hold(1, {key::kRight});
  EXPECT_EQ(leaving, 24) << "the frames of the way out take no walk";
  EXPECT_EQ(player.x, x);
  for (int f = 0; f < 20; ++f) {
    const int before = player.x;
    h_.Hold(1, {key::kRight});
    ASSERT_EQ(player.x - before, movement::kRunSpeed) << "frame " << f << " after the way out";
  }
}

// A hiding place may be entered with the wire out: the wire is let go on the way in, and the
// player who comes out can still leave by the door.
TEST_F(ModesTest, AWireOutIsLetGoInAHidingPlace) {
  StageRecordBuilder b = DoorRoom();
  b.Row(4, 0, 19, 25);  // a ceiling for the wire to catch
  Start(b);
  player.weapons[11] = 1;
  player.selectedWeapon = 11;
  WalkToColumn(10);
  h_.Hold(1, {key::kZ});
  h_.Hold(30);
  ASSERT_EQ(player.wirePhase, 2);
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, player_action::kEnteringHideSpot);
  EXPECT_EQ(player.wirePhase, 0);
  EXPECT_EQ(mission_test::CountShots(11), 0);
  h_.Hold(40);
  h_.Hold(1, {key::kDown});
  h_.Hold(40);
  ASSERT_EQ(player.action, 0);
  for (int f = 0; f < 100 && player.x > 6 * 40 + 20; ++f) h_.Hold(1, {key::kLeft});
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, player_action::kDoorExit);
}

TEST_F(ModesTest, GadgetKeyShortPressTogglesLongPressPauses) {
  Start(DoorRoom());
  player.selectedGadget = 3;
  h_.Hold(3, {key::kQ});
  h_.Hold(1);
  EXPECT_EQ(player.selectedGadget, 0);
  EXPECT_EQ(player.storedGadget, 3);
  h_.Hold(8, {key::kQ});
  h_.Hold(1);
  EXPECT_EQ(player.selectedGadget, 3) << "8 frames is still a short press";
  EXPECT_EQ(game.mission.paused, 0);
  h_.Hold(9, {key::kQ});
  EXPECT_EQ(game.mission.paused, 1);
  EXPECT_EQ(game.mission.pauseMenuPage, 2);
}

// A short press puts a selected gadget away or takes the stored one back, with sound 25;
// with neither there is nothing to change, and no sound.
TEST_F(ModesTest, AShortGadgetPressSoundsOnlyWhenItChangesSomething) {
  const struct {
    const char* name;
    int selected, stored;
    int selectedAfter, storedAfter;
    bool sound;
  } cases[] = {
      // First, while the sound has not played yet.
      {"nothing to change", 0, 0, 0, 0, false},
      {"put away", 3, 0, 0, 3, true},
      {"taken back", 0, 3, 3, 3, true},
  };
  Start(DoorRoom());
  ASSERT_GT(game.shell.sounds[25], 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player.selectedGadget = static_cast<uint8_t>(c.selected);
    player.storedGadget = static_cast<uint8_t>(c.stored);
    h_.Hold(2, {key::kQ});
    h_.Hold(1);
    EXPECT_EQ(player.selectedGadget, c.selectedAfter);
    EXPECT_EQ(player.storedGadget, c.storedAfter);
    EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[25]), c.sound ? 1 : 0);
    EXPECT_EQ(player.gadgetKeyFrames, 0);
    EXPECT_EQ(game.mission.paused, 0);
  }
}

TEST_F(ModesTest, PauseKeyOpensThePauseOncePerPress) {
  Start(DoorRoom());
  h_.Hold(1, {key::kS});
  EXPECT_EQ(game.mission.paused, 1);
  EXPECT_EQ(game.mission.pauseMenuPage, 0);
  const int x = player.x;
  h_.Hold(5, {key::kRight});
  EXPECT_EQ(player.x, x) << "frozen while paused";
  h_.Hold(1, {key::kS});
  EXPECT_EQ(game.mission.paused, 0) << "a new press closes the pause";
  h_.Hold(5, {key::kRight});
  EXPECT_EQ(player.x, x + 20);
}

TEST_F(ModesTest, StraddlingANarrowShaftAndSlidingDown) {
  // A shaft one cell wide between two columns of blocks; the player falls into it.
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Column(4, 2, 9, 25).Column(6, 2, 9, 25).Tile(5, 0, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  bool braced = false;
  for (int f = 0; f < 20 && !braced; ++f) {
    h_.Hold(1, {key::kUp, key::kC});
    braced = player.straddling != 0;
  }
  ASSERT_TRUE(braced);
  const int y = player.y;
  h_.Hold(10);
  EXPECT_EQ(player.y, y) << "braced against gravity";
  h_.Hold(5, {key::kDown});
  EXPECT_EQ(player.y, y + 15);
  EXPECT_EQ(player.sliding, 1);
  h_.Hold(1, {key::kX});
  EXPECT_EQ(player.straddling, 0);
}

// Straddling starts only where no ledge was found: a player who turns away from a ledge
// in the frame it is found, between two walls, neither grabs it nor braces.
TEST_F(ModesTest, NoStraddlingWhereALedgeWasFound) {
  // A shaft one cell wide, its right wall four rows lower than its left: its top is a ledge
  // at the height where both walls are beside the player.
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, 25).Column(4, 1, 9, 25).Column(6, 4, 9, 25).Tile(5, 0, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  ASSERT_EQ(player.facing, 0) << "the ledge lies on the side the player faces";
  // Falls until the first frame in which the grab keys take the ledge.
  mission_test::MissionSnapshot before;
  bool found = false;
  for (int f = 0; f < 60 && !found; ++f) {
    before.Take();
    h_.Frame({key::kUp, key::kC});
    found = player.hanging != 0;
    if (!found) {
      before.Restore();
      h_.Frame({});
    }
  }
  ASSERT_TRUE(found) << "the ledge is grabbed, facing it";
  before.Restore();
  h_.Frame({key::kUp, key::kC, key::kLeft});
  EXPECT_EQ(player.facing, 1);
  EXPECT_EQ(player.hanging, 0) << "the ledge is behind the player";
  EXPECT_EQ(player.straddling, 0);
}

}  // namespace
