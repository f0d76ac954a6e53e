#include "game/shell/mission_frame.h"
#include "game/story/story_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/save_layout.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "runtime/input/input_devices.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

struct CameraCase {
  int screensX, screensY;
  int startX, startY;  // world, as the loader leaves them
  int scrollX, scrollY;
  int playerX, playerY;  // screen
};

TEST(MissionFrameCamera, EntryCameraAndClamp) {
  const CameraCase cases[] = {
      {1, 1, 620, 360, 0, 0, 620, 360},            // one screen: no camera
      {3, 3, 2380, 1760, 1600, -1200, 780, 560},   // near the far corner: clamped
      {3, 3, 100, 40, 0, 0, 100, 40},              // near the origin: clamped to 0
      {2, 2, 900, 700, 600, -400, 300, 300},       // inside: the start at (300, 300)
      {2, 1, 1500, 200, 800, 0, 700, 200},         // wide only
      {1, 3, 500, 1500, 0, -1200, 500, 300},       // tall only
      {4, 4, 2380, 1760, 0, 0, 2380, 1760},        // a record claiming four screens: no camera
      {0, 0, 100, 40, -800, 600, 900, 640},        // claiming none: held at play's crossed bounds
  };
  for (const CameraCase& c : cases) {
    game.mission.stageScreensX = game.mission.stageFlags[0] = static_cast<uint8_t>(c.screensX);
    game.mission.stageScreensY = game.mission.stageFlags[1] = static_cast<uint8_t>(c.screensY);
    game.mission.scrollX = game.mission.scrollY = 0;
    player.x = c.startX;
    player.y = c.startY;
    PlaceCameraAtStart();
    EXPECT_EQ(game.mission.scrollX, c.scrollX) << c.screensX << "x" << c.screensY << " at " << c.startX;
    EXPECT_EQ(game.mission.scrollY, c.scrollY) << c.screensX << "x" << c.screensY << " at " << c.startY;
    EXPECT_EQ(player.x, c.playerX);
    EXPECT_EQ(player.y, c.playerY);
    EXPECT_EQ(player.x + game.mission.scrollX, c.startX) << "world position kept";
    EXPECT_EQ(player.y - game.mission.scrollY, c.startY);
  }
  mission_test::ResetGameGlobals();
}

class MissionFrameTest : public ::testing::Test {
 protected:
  MissionHarness h_;
};

TEST_F(MissionFrameTest, LitStagesLightThePlayerDarkStagesDoNot) {
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(3);
  EXPECT_EQ(player.isLit, 1);
  const uint32_t litPixel = h_.runtime().presenter().Last().Pixel(700, 100);

  b.Lights(false).Tile(15, 5, 190);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(3);
  EXPECT_EQ(player.isLit, 0) << "the lamp is far away";
  EXPECT_NE(h_.runtime().presenter().Last().Pixel(20, 590), litPixel) << "the darkness box";
  for (int f = 0; f < 200 && player.isLit == 0; ++f) h_.Hold(1, {key::kRight});
  EXPECT_EQ(player.isLit, 1) << "walking into the lamp's light";
}

TEST_F(MissionFrameTest, PauseFreezesTheFrameAndTheSky) {
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(4);
  EXPECT_EQ(game.mission.skyLayerX[1] - game.mission.skyLayerX[0], 800);
  const int sky = game.mission.skyLayerX[0];
  EXPECT_LT(sky, 0) << "the sky drifts a pixel every second frame";
  game.mission.paused = 1;
  const int idle = player.idleTimer;
  h_.Hold(6);
  EXPECT_EQ(game.mission.skyLayerX[0], sky);
  EXPECT_EQ(player.idleTimer, idle);
}

// Leaving by a door marks the room it leads to as found, and the stages that room opens;
// a room index past its area's last is no room and marks nothing.
TEST_F(MissionFrameTest, LeavingByADoorMarksOnlyARoomOfTheArea) {
  struct Case {
    int area, room;
    bool marks;
  };
  const Case cases[] = {{0, 4, true}, {0, 5, false}, {3, 9, true}, {3, 10, false}, {7, 6, true}, {7, 7, false}};
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95);
  for (const Case& c : cases) {
    ASSERT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(2);
    game.shell.character = 0;
    game.shell.nextArea = static_cast<uint8_t>(c.area);
    game.shell.nextSubStage = static_cast<uint8_t>(c.room);
    uint8_t before[sizeof game.files.checkpoint];
    std::memcpy(before, game.files.checkpoint, sizeof before);
    player.action = player_action::kDoorExit;
    for (int f = 0; f < 300 && game.shell.gameState != STATE_BRIEFING_MAP; ++f) h_.Hold(1);
    ASSERT_EQ(game.shell.gameState, STATE_BRIEFING_MAP) << c.area << "/" << c.room;
    if (c.marks) {
      EXPECT_EQ(game.files.checkpoint[save_layout::RoomFound(c.area, c.room)], 1) << c.area << "/" << c.room;
    } else {
      EXPECT_EQ(std::memcmp(before, game.files.checkpoint, sizeof before), 0) << c.area << "/" << c.room;
    }
    game.briefing.Delete();
    std::memset(game.files.checkpoint, 0, sizeof game.files.checkpoint);
  }
}

// A frame reads the pad once, and every part of it acts on that reading: here the stick is
// let go as soon as the pad has been read, so a part that read it again would see it at rest
// (and count a second read), as a key let go while a frame runs would be seen in a window.
TEST_F(MissionFrameTest, EveryPartOfAFrameActsOnTheFramesOneReadingOfThePad) {
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95);
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Hold(10);
  platform::ScriptedInput& input = h_.runtime().input();
  const int pad = input.AddPad();
  ASSERT_EQ(rt::SetUpPads(), 0);
  input.afterPadRead = [&input](int device) { input.SetPadAxes(device, 0, 0); };
  // One frame with the stick where it is as the frame begins; the pad reads it made.
  auto frame = [&](int x, int y, std::vector<int> keys = {}) {
    input.SetPadAxes(pad, x, y);
    const int reads = input.padReads;
    h_.Frame(keys);
    return input.padReads - reads;
  };

  const int start = h_.Snapshot().worldX();
  for (int f = 0; f < 4; ++f) EXPECT_EQ(frame(1000, 0), 1) << "walking, frame " << f;
  EXPECT_EQ(h_.Snapshot().worldX(), start + 4 * movement::kRunSpeed) << "the player walks on the frame's reading";

  EXPECT_EQ(frame(0, 0, {key::kS}), 1);
  ASSERT_EQ(game.mission.paused, 1);
  EXPECT_EQ(frame(0, 0), 1);
  EXPECT_EQ(frame(0, 1000), 1) << "the pause menu";
  EXPECT_EQ(game.shell.menuCursor, 1) << "the menu moves on the frame's reading";
  EXPECT_EQ(frame(0, 0), 1);
  EXPECT_EQ(frame(0, 0, {key::kS}), 1);
  ASSERT_EQ(game.mission.paused, 0);

  player.action = player_action::kDoorExit;
  for (int f = 0; f < 300 && game.shell.gameState != STATE_BRIEFING_MAP; ++f) EXPECT_EQ(frame(0, 0), 1);
  ASSERT_EQ(game.shell.gameState, STATE_BRIEFING_MAP);
  for (int f = 0; f < 40; ++f) EXPECT_EQ(frame(0, f % 2 == 0 ? 1000 : 0), 1) << "the briefing map, frame " << f;
  game.briefing.Delete();
}

TEST_F(MissionFrameTest, TheSceneOnlyStateStartsTheOpeningSceneWhenNoneRuns) {
  // A caller that set state 20 without creating its scene: the character's opening plays.
  game.shell.gameState = STATE_EVENT_ONLY;
  game.shell.character = 1;
  h_.Hold(1);
  ASSERT_TRUE(game.storyScene);
  EXPECT_EQ(game.storyScene->scene(), 5);
  EXPECT_EQ(game.shell.gameState, STATE_EVENT_ONLY);
  game.storyScene.Delete();
}

}  // namespace
