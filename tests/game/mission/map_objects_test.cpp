/*
 * Exercises the map-object and decor pools in two ways. Most tests spawn objects straight into the
 * pools and call UpdateMapObjects or UpdateDecorObjects by hand, setting player fields each frame.
 * They check boxes, solidity, crumbling and vanishing timers, pickups, VR goal switching and the
 * light probe. The rest load a built stage record through MissionHarness and hold keys frame by
 * frame, so the real frame loop decides when a goal, an alert, an event trigger or a scene trigger
 * acts. The fixture's harness boots the game before the fixture's body sets play state and clears
 * the stage state.
 */
#include "game/mission/map_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "game/mission/mission_pools.h"
#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/image_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

class MapObjectsTest : public ::testing::Test {
 protected:
  // Runs after h_ is built, so the harness's boot frame has already played; the play state is set
  // and the stage state cleared on top of it.
  MapObjectsTest() {
    game.shell.gameState = STATE_STAGE_PLAY;
    ResetStageState();
  }
  // Returns the slot at mapObjectCount − 1, which is the new object only when the spawn appended
  // to the end; with a full pool, or when a freed slot was reused, it names some other slot.
  MapObject& Spawn(int kind, int cellX, int cellY) {
    SpawnMapObject(kind, cellX, cellY, 0);
    return pools.mapObjects[game.mission.mapObjectCount - 1];
  }
  MissionHarness h_;
};

struct BoxCase {
  int kind;
  int left, top, right, bottom;
  bool solid;
};

TEST_F(MapObjectsTest, BoxesAndSolidityByKind) {
  // Cell (3, 4) lands at (120, 160), 40 pixels a cell; each row gives a kind, its box as left,
  // top, right, bottom, and whether it blocks. Kinds with an all-zero box still spawn active.
  const BoxCase cases[] = {
      {1, 0, 0, 0, 0, false},    {14, 0, 0, 0, 0, true},    {20, 5, 5, 35, 65, false},
      {25, 0, 0, 40, 40, true},  {30, 0, 0, 40, 20, true},  {35, 0, 0, 80, 40, true},
      {38, 0, 0, 120, 40, true}, {41, 0, 0, 40, 80, true},  {44, 0, 0, 40, 120, true},
      {47, 0, 0, 80, 80, true},  {61, 0, 0, 80, 20, true},  {64, 0, 0, 0, 0, false},
      {65, 0, 0, 40, 40, false}, {83, 0, 0, 80, 40, true},  {86, 30, 20, 40, 25, false},
      {87, 0, 20, 40, 25, false}, {88, 0, 20, 20, 25, false}, {99, 0, 0, 0, 0, false},
      {150, 0, 0, 0, 0, false},  {93, 0, 0, 0, 0, true},    {77, 0, 0, 40, 40, true},
  };
  for (const BoxCase& c : cases) {
    const MapObject& o = Spawn(c.kind, 3, 4);
    EXPECT_EQ(o.x, 120);
    EXPECT_EQ(o.y, 160);
    EXPECT_EQ(o.active, 1);
    EXPECT_EQ(o.boxLeft, c.left) << c.kind;
    EXPECT_EQ(o.boxTop, c.top) << c.kind;
    EXPECT_EQ(o.boxRight, c.right) << c.kind;
    EXPECT_EQ(o.boxBottom, c.bottom) << c.kind;
    EXPECT_EQ(o.solid != 0, c.solid) << c.kind;
  }
}

TEST_F(MapObjectsTest, AFullPoolDropsTheRequestAndAFreedSlotIsTakenAgain) {
  // Fills every slot with kind 25, wrapping to a new row every 60 cells, so the next request has
  // nowhere to go and slot 0 keeps its kind.
  for (int i = 0; i < kMapObjectSlots; ++i) SpawnMapObject(25, i % 60, i / 60, 0);
  EXPECT_EQ(game.mission.mapObjectCount, kMapObjectSlots);
  SpawnMapObject(26, 0, 0, 0);
  EXPECT_EQ(pools.mapObjects[0].kind, 25);
  // Clearing active frees slot 7, and the next spawn takes it without raising the count.
  pools.mapObjects[7].active = 0;
  SpawnMapObject(26, 0, 0, 0);
  EXPECT_EQ(pools.mapObjects[7].kind, 26);
  EXPECT_EQ(game.mission.mapObjectCount, kMapObjectSlots) << "the count stays within the pool";
  // Three more decor spawns than slots: the last slot keeps the x of cell kDecorSlots − 1, so the
  // overflowing requests are dropped rather than written over it.
  for (int i = 0; i < kDecorSlots + 3; ++i) SpawnDecorObject(190, i, 0, 0);
  EXPECT_EQ(pools.decorObjects[kDecorSlots - 1].x, (kDecorSlots - 1) * 40);
}

// The player at screen (220, 220) with its body box round that point.
void PlayerAt220() {
  player.x = 220;
  player.y = 220;
  player.bodyBox[0] = 200;
  player.bodyBox[1] = 240;
  player.bodyBox[2] = 195;
  player.bodyBox[3] = 240;
}

// Runs the map objects' update for frames with the player standing on the given slot.
void RunObjects(int frames, int standOn) {
  for (int f = 0; f < frames; ++f) {
    player.standOn = standOn;
    UpdateMapObjects();
  }
}

// Kind 59 counts from the first frame stood on: 1 + 70 + 1 = 72 frames to break, then 128 more
// reach a timer of 200 and it returns with the timer cleared. Kind 60 counts only frames stood on
// and keeps the count across the gap: 30 + 42 = 72, and it does not return.
TEST_F(MapObjectsTest, CrumblingBlocks) {
  MapObject& once = Spawn(59, 0, 5);
  RunObjects(1, 0);
  RunObjects(70, kNoObject);
  EXPECT_EQ(once.active, 1) << "still there at frame 71";
  RunObjects(1, kNoObject);
  EXPECT_EQ(once.active, 2) << "breaks at 72 even after the player left";
  EXPECT_EQ(once.solid, 1);
  RunObjects(127, kNoObject);
  EXPECT_EQ(once.active, 2);
  RunObjects(1, kNoObject);
  EXPECT_EQ(once.active, 1) << "back when its timer reaches 200";
  EXPECT_EQ(once.timers[0], 0);

  ResetStageState();
  MapObject& held = Spawn(60, 0, 5);
  RunObjects(30, 0);
  RunObjects(100, kNoObject);
  EXPECT_EQ(held.active, 1) << "only crumbles while stood on";
  RunObjects(42, 0);
  EXPECT_EQ(held.active, 0) << "gone for good";
}

// An idle returning crumbling block blinks every 10 of 20 frames, and stays in sight while it
// does: what stands on it is seen to stand on something.
TEST_F(MapObjectsTest, AnIdleCrumblingBlockBlinksWithoutVanishing) {
  // A 40 × 360 sheet of nine 40-pixel cells, all light grey, so the block shows high green
  // whichever cell is drawn; the stage has a floor along row 10, a start at column 3 and the block
  // at cell (12, 5).
  testing_support::Picture sheet;
  sheet.width = 40;
  sheet.height = 9 * 40;
  sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), {240, 240, 240, 255});
  h_.WriteData("csx/1/59.png", testing_support::MakePng(sheet));
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95).Tile(12, 5, 59);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(60);  // past the stage's fade-in
  std::set<int> shades;
  for (int f = 0; f < 20; ++f) {
    h_.Hold(1);
    // Samples the block's centre, world (500, 220), turned into screen coordinates with scrollX
    // and scrollY.
    const uint32_t p =
        h_.runtime().presenter().Last().Pixel(12 * 40 + 20 - game.mission.scrollX, 5 * 40 + 20 + game.mission.scrollY);
    // Green is bits 8 to 15 of the packed pixel.
    const int green = (p >> 8) & 0xFF;
    EXPECT_GT(green, 120) << "frame " << f << ": the block is not in sight";
    shades.insert(green);
  }
  // Over 20 frames the green takes exactly two values, both above 120, so the block dims instead
  // of disappearing.
  EXPECT_EQ(shades.size(), 2u) << "the block blinks";
}

TEST_F(MapObjectsTest, VanishingBlocksByPeriod) {
  for (int kind : {79, 80, 81}) {
    ResetStageState();
    MapObject& o = Spawn(kind, 0, 0);
    // For kind 79 the block is solid for 74 frames and off on the 75th with active 2, then 75 more
    // frames bring it back; kinds 80 and 81 do the same over 250 and 350 frames.
    const int period = kind == 79 ? 150 : kind == 80 ? 250 : 350;
    RunObjects(period / 2 - 1, kNoObject);
    EXPECT_EQ(o.solid, 1);
    RunObjects(1, kNoObject);
    EXPECT_EQ(o.solid, 0) << kind;
    EXPECT_EQ(o.active, 2);
    RunObjects(period - period / 2, kNoObject);
    EXPECT_EQ(o.solid, 1) << kind;
    EXPECT_EQ(o.active, 1);
  }
}

TEST_F(MapObjectsTest, PickupAmountsAndCaps) {
  struct Case {
    int kind;
    uint16_t* field;
    uint16_t before, after;
  };
  // Each case presets a counter and expects its value after one pickup: 141 gives 3 when unowned
  // but only 1 at 98, stopping at 99; 161 at 5 and 163 at 1 stay as they are.
  const Case cases[] = {
      {141, &player.weapons[0], kNotOwned, 3},  {142, &player.weapons[1], kNotOwned, 2},
      {141, &player.weapons[0], 98, 99},        {152, &player.weapons[11], 5, 6},
      {155, &player.items[0], kNotOwned, 3},    {158, &player.items[3], 1, 3},
      {161, &player.gadgets[1], 5, 5},          {162, &player.gadgets[2], kNotOwned, 1},
      {163, &player.gadgets[3], 1, 1},
  };
  for (const Case& c : cases) {
    ResetStageState();
    *c.field = c.before;
    // Cell (5, 5) puts the item at (200, 200), inside the body box PlayerAt220 sets, so a single
    // update collects it and clears active.
    MapObject& item = Spawn(c.kind, 5, 5);
    PlayerAt220();
    UpdateMapObjects();
    EXPECT_EQ(*c.field, c.after) << c.kind;
    EXPECT_EQ(item.active, 0);
  }
  ResetStageState();
  // Kind 175 raises life to lifeMax: 10 becomes 100.
  player.life = 10;
  player.lifeMax = 100;
  Spawn(175, 5, 5);
  PlayerAt220();
  UpdateMapObjects();
  EXPECT_EQ(player.life, 100);
}

TEST_F(MapObjectsTest, AnItemOutOfReachStaysAndBobs) {
  MapObject& item = Spawn(141, 5, 5);
  // A body box spanning 0 to 40 keeps clear of the item at (200, 200).
  player.bodyBox[0] = 0;
  player.bodyBox[1] = 40;
  player.bodyBox[2] = 0;
  player.bodyBox[3] = 40;
  for (int f = 0; f < 11; ++f) UpdateMapObjects();
  EXPECT_EQ(item.active, 1);
  EXPECT_EQ(item.y, 201) << "moves a pixel every 11th frame";
}

TEST_F(MapObjectsTest, TheLastTargetTurnsVrGoalsOn) {
  // With targetCount 2, the first target set to active 2 is counted on the next update and the
  // goal stays at 98; the second brings the count to 2 and turns the goal into kind 99.
  game.shell.gameMode = kModeVr;
  game.mission.targetCount = 2;
  MapObject& a = Spawn(20, 1, 1);
  MapObject& b = Spawn(20, 3, 1);
  MapObject& goal = Spawn(98, 6, 1);
  a.active = 2;
  UpdateMapObjects();
  EXPECT_EQ(game.mission.stageTargetsDestroyed, 1);
  EXPECT_EQ(goal.kind, 98);
  b.active = 2;
  UpdateMapObjects();
  EXPECT_EQ(game.mission.stageTargetsDestroyed, 2);
  EXPECT_EQ(goal.kind, 99);
}

TEST_F(MapObjectsTest, LightProbeCountsLampsWithinReach) {
  SpawnDecorObject(190, 5, 5, 0);   // radius 140 + 30
  SpawnDecorObject(191, 10, 5, 0);  // radius 50 + 30
  // The lamp at (200, 200) reaches 170 and the small light at (400, 200) reaches 80: x 370 is
  // within both, while 371 is within only the small light's reach, 29 away.
  player.x = 200 + 170;
  player.y = 200;
  player.isLit = 0;
  UpdateDecorObjects();
  EXPECT_EQ(player.isLit, 2) << "170 from the lamp, 30 from the small light";
  player.x = 200 + 171;
  player.isLit = 0;
  UpdateDecorObjects();
  EXPECT_EQ(player.isLit, 1);
}

TEST_F(MapObjectsTest, ReachingAnActiveGoalEndsTheStage) {
  StageRecordBuilder b;
  // Start at column 3 with an active goal 99 at column 8 (x 320); walking right stops on the first
  // frame action turns 52, which must come while x lies past 320 and below 390.
  b.Row(10, 0, 19, 25).Tile(3, 9, 95).Tile(8, 9, 99);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(10);
  for (int f = 0; f < 100 && player.action == 0; ++f) h_.Hold(1, {key::kRight});
  EXPECT_EQ(player.action, 52);
  EXPECT_GT(player.x, 8 * 40);
  EXPECT_LT(player.x - 10, 8 * 40 + 60);
}

TEST_F(MapObjectsTest, AnInactiveGoalOrARunningAlertDoesNotEndTheStage) {
  StageRecordBuilder b;
  // The player starts beside the inactive goal 98 and walks onto the active 99 two cells on; a
  // nonzero alertCountdown holds the goal back, and one frame after the countdown is cleared
  // action turns 52.
  b.Row(10, 0, 19, 25).Tile(7, 9, 95).Tile(8, 9, 98).Tile(10, 9, 99);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(20, {key::kRight});
  EXPECT_EQ(player.action, 0) << "goal 98 is not active";
  game.mission.alertCountdown = 500;
  h_.Hold(20, {key::kRight});
  EXPECT_EQ(player.action, 0);
  game.mission.alertCountdown = 0;
  h_.Hold(1);
  EXPECT_EQ(player.action, 52);
}

// An event trigger cuts a running alert short: one frame is left, so that the gauge's end
// (and the stage music it brings back) comes at the first frame the scene does not hold.
TEST_F(MapObjectsTest, AnEventTriggerLeavesARunningAlertOneFrame) {
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95).Tile(6, 9, 15);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  // Names event 7 for the trigger (code 15 at column 6); the walk stops as soon as its seen flag,
  // checkpoint 147, is set.
  game.shell.eventTable[0][0][0] = 7;
  h_.Hold(10);
  game.mission.alertCountdown = 1000;
  // The event's seen flag marks the frame of the trigger.
  for (int f = 0; f < 60 && game.files.checkpoint[140 + 7] == 0; ++f) h_.Hold(1, {key::kRight});
  ASSERT_NE(game.files.checkpoint[140 + 7], 0);
  // The trigger cut the 1000-frame alert to 1 instead of ending it.
  EXPECT_EQ(game.mission.alertCountdown, 1);
}

// A scene trigger plays the scene the cinema table names once and marks it seen; a number whose
// seen-flag would fall past the save record (a damaged table) plays nothing and writes nothing.
TEST_F(MapObjectsTest, SceneTriggerMarksOnlyFlagsInsideTheSave) {
  struct Case {
    int scene;
    bool plays;
  };
  // The flag is 370 + scene, so scene 141 gives 511 and plays while 142 gives 512 and plays
  // nothing; the cases sit on either side of the end of the save record.
  for (const Case c : {Case{5, true}, Case{141, true}, Case{142, false}, Case{255, false}}) {
    const int flag = 370 + c.scene;
    StageRecordBuilder b;
    b.Row(10, 0, 19, 25).Tile(3, 9, 95).Tile(6, 9, 17);
    ASSERT_TRUE(h_.LoadStage(b.bytes()));
    game.shell.cinemaTable[0][0][0] = static_cast<uint8_t>(c.scene);
    // What the save record is followed by in the game's data.
    int32_t keys[kActionCount + 1], work[kActionCount + 1];
    // Copies of keyAssign and keyAssignWork, so the later memcmps show that a scene number out of
    // range wrote into neither.
    std::memcpy(keys, game.files.keyAssign, sizeof keys);
    std::memcpy(work, game.shell.keyAssignWork, sizeof work);
    h_.Hold(10);
    const auto played = [&] {
      // The flag is read only when it lies inside the save record, so the cases that must not play
      // never read past it.
      return static_cast<bool>(game.storyScene) || (flag < kSaveRecordBytes && game.files.checkpoint[flag] != 0);
    };
    for (int f = 0; f < 60 && !played(); ++f) h_.Hold(1, {key::kRight});
    EXPECT_EQ(played(), c.plays) << c.scene;
    if (!c.plays) {
      EXPECT_GT(player.x, 6 * 40) << "the player walked past the trigger";
    }
    EXPECT_EQ(0, std::memcmp(keys, game.files.keyAssign, sizeof keys)) << c.scene;
    EXPECT_EQ(0, std::memcmp(work, game.shell.keyAssignWork, sizeof work)) << c.scene;
    // Ends any scene and unpauses, so the next case's stage loads and plays from a clear state.
    game.storyScene.Delete();
    game.mission.paused = 0;
  }
}

}  // namespace
