/*
 * Tests the story-scene player by starting each scene of a table in its character and game state,
 * running it with PlayerFrame until the slot no longer holds it, and checking what follows. The
 * checks cover the next scene in the slot, the final game state, the player's lock, and that no
 * talk player is left behind. SetUp writes a short talk script for every script number a scene may
 * start, so the scenes run without the data set's files. Each case calls Start, RunScene and
 * ExpectEndOf in that order, and ExpectEndOf empties both slots so the next case begins clean. The
 * single tests check fade and hold timings, the character mapping of portraits and talks, barrier
 * objects, the staff roll's length and save, and the first mission's landing opening.
 */
#include "game/story/story_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/story/event_script.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/story/story_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using story_test::PlayerFrame;
using story_test::ScriptText;
using story_test::WriteScript;

// Every script number some scene can start; 41, 42 and 43 are the stand-still talks checked below.
// SetUp gives each of them a talk that ends after one confirm.
constexpr int kScriptsOfScenes[] = {1,  2,  3,  4,  5,  7,  8,  11,  19,  21,  23,  26,  28,  29,  30, 31,
                                    40, 41, 42, 43, 46, 47, 62, 63, 64, 101, 102, 103, 104, 140, 141};

// maxFrames bounds RunScene; a scene still running after it makes RunScene return -1, which fails
// the "the scene ends" check.
struct SceneCase {
  const char* name;
  int scene;
  int character;
  int state;         // game state while the scene runs
  int endScene;      // the scene that follows in the slot, or -1 for an empty slot
  int endState;      // the game state at the end
  int maxFrames;
};

// For example, "first opening" (scene 1) must leave scene 2 in the slot with the state still
// STATE_EVENT_ONLY, while "glider" must empty the slot and move on to STATE_STAGE_LOAD.
const SceneCase kSceneCases[] = {
    {"staff roll", 0, 0, STATE_ENDING_START, -1, STATE_UNLOCK_NOTICE, 8000},
    {"first opening", 1, 0, STATE_EVENT_ONLY, 2, STATE_EVENT_ONLY, 1000},
    {"shrine", 2, 0, STATE_EVENT_ONLY, 3, STATE_EVENT_ONLY, 3000},
    {"glider", 3, 0, STATE_EVENT_ONLY, -1, STATE_STAGE_LOAD, 4000},
    {"helicopter drop", 4, 1, STATE_EVENT_ONLY, -1, STATE_STAGE_LOAD, 4000},
    {"second opening", 5, 1, STATE_EVENT_ONLY, 4, STATE_EVENT_ONLY, 3000},
    {"barrier", 7, 0, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"walk in", 8, 0, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 2000},
    {"barrier two", 9, 1, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"stand by", 10, 0, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"first landing", 11, 0, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"second landing", 12, 1, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"power", 13, 1, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"fields", 14, 0, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"pick-up ending", 15, 0, STATE_STAGE_PLAY, -1, STATE_ENDING_START, 5000},
    {"other side ending", 16, 1, STATE_STAGE_PLAY, -1, STATE_ENDING_START, 3000},
    {"shop", 101, 2, STATE_EVENT_ONLY, -1, STATE_STAGE_LOAD, 3000},
    {"stand-still talk", 110, 2, STATE_STAGE_PLAY, -1, STATE_STAGE_PLAY, 1000},
    {"shop ending", 140, 2, STATE_STAGE_PLAY, -1, STATE_ENDING_START, 2000},
};

class StorySceneTest : public ::testing::Test {
 protected:
  // The harness whose data SetUp fills through WriteScript and whose stage and frame loop the
  // landing test drives.
  mission_test::MissionHarness h_;

  void SetUp() override {
    // Every script a scene starts: one line waiting for confirm, then the end.
    for (int n : kScriptsOfScenes) WriteScript(h_, n, ScriptText({"talk_1\tテスト", "key_wait", "end"}));
  }

  // Frames until the scene in the slot is no longer the one started.
  int RunScene(int scene, int maxFrames) {
    // Compared by pointer, so a new scene created in the slot counts as an end even if it held the
    // same number.
    StoryScene* started = game.storyScene.get();
    for (int f = 0; f < maxFrames; ++f) {
      // Checked before each frame, so 0 means the scene was gone before any frame ran; the tests
      // want more than 0.
      if (game.storyScene.get() != started || !game.storyScene || game.storyScene->scene() != scene) return f;
      PlayerFrame(f);
    }
    // Still the same scene after maxFrames frames.
    return -1;
  }

  // The fields below are reset because an earlier case in the same loop may have left them
  // changed, for example an ending that keeps the player locked.
  static void Start(const SceneCase& c) {
    game.shell.character = static_cast<uint8_t>(c.character);
    game.shell.gameState = c.state;
    game.mission.scrollX = game.mission.scrollY = 0;
    player.action = 0;
    player.locked = 0;
    game.storyScene.Create(c.scene);
    ASSERT_TRUE(game.storyScene);
  }

  // Checks how the case's scene ended and empties both slots.
  static void ExpectEndOf(const SceneCase& c) {
    // A negative endScene means the slot must be empty once the scene ends.
    if (c.endScene < 0) {
      EXPECT_FALSE(game.storyScene);
    } else if (game.storyScene) {
      EXPECT_EQ(game.storyScene->scene(), c.endScene);
    } else {
      // A follow-on scene was expected, but the slot is empty.
      ADD_FAILURE() << "no scene " << c.endScene << " follows";
    }
    EXPECT_EQ(game.shell.gameState, c.endState);
    EXPECT_FALSE(game.eventPlayer) << "no talk scene is left behind";
    // Scenes that end in stage play must hand the player back; the endings must keep him.
    if (c.endState == STATE_STAGE_PLAY) {
      EXPECT_EQ(player.locked, 0) << "released";
    }
    if (c.endState == STATE_ENDING_START) {
      EXPECT_EQ(player.locked, 1) << "the endings keep the player";
    }
    // Emptying both slots here lets the next case in the loop start with neither player running.
    game.storyScene.Delete();
    game.eventPlayer.Delete();
  }
};

TEST_F(StorySceneTest, EveryScenePlaysToItsEnd) {
  for (const SceneCase& c : kSceneCases) {
    SCOPED_TRACE(c.name);
    Start(c);
    EXPECT_GT(RunScene(c.scene, c.maxFrames), 0) << "the scene ends";
    ExpectEndOf(c);
  }
}

// A talk's "end" moves a scene on from whatever step it stands at. Moved past its last step,
// a scene plays the last one, which ends it as it does when the scene is played through.
TEST_F(StorySceneTest, AScenePastItsLastStepEndsByIt) {
  for (const SceneCase& c : kSceneCases) {
    SCOPED_TRACE(c.name);
    Start(c);
    PlayerFrame(0);  // the first frame's set-up puts some scenes back to step 0
    ASSERT_TRUE(game.storyScene);
    // Forty calls go past the last step of every scene in the table, so each must end within 200
    // frames through its last step alone.
    for (int i = 0; i < 40; ++i) game.storyScene->NextStep();
    EXPECT_GT(RunScene(c.scene, 200), 0) << "the scene ends";
    ExpectEndOf(c);
  }
}

// Scene 4 for the second character must leave area 2, sub-stage 4 and a pending opening. Scene 101
// for the third character must reset area, sub-stage and mission number to their starts, whatever
// they held, and then load the stage.
TEST_F(StorySceneTest, OpeningsEndWhereTheirMissionsStart) {
  game.shell.character = 1;
  game.shell.area = 0;
  game.shell.subStage = 0;
  game.shell.gameState = STATE_EVENT_ONLY;
  game.storyScene.Create(4);
  RunScene(4, 4000);
  EXPECT_EQ(game.shell.area, 2);
  EXPECT_EQ(game.shell.subStage, 4);
  EXPECT_EQ(game.mission.openingScenePending, 1);

  game.shell.character = 2;
  game.shell.area = 5;
  game.shell.subStage = 3;
  game.shell.missionNumber = 9;
  game.shell.gameState = STATE_EVENT_ONLY;
  game.storyScene.Create(101);
  RunScene(101, 3000);
  EXPECT_EQ(game.shell.area, 0);
  EXPECT_EQ(game.shell.subStage, 0);
  EXPECT_EQ(game.shell.missionNumber, 1);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
}

TEST_F(StorySceneTest, FirstOpeningTakesItsFadeWaitAndTalk) {
  game.shell.character = 0;
  game.shell.gameState = STATE_EVENT_ONLY;
  game.storyScene.Create(1);
  // PlayerFrame(1) sets confirm on every frame, so it never counts as a new press while the fade
  // and wait are timed.
  for (int f = 0; f < 50; ++f) PlayerFrame(1);
  EXPECT_EQ(game.storyScene->step(), 1) << "a fade in of 5 a frame takes 50 frames";
  for (int f = 0; f < 51; ++f) PlayerFrame(1);
  EXPECT_EQ(game.storyScene->step(), 2);
  PlayerFrame(1);
  ASSERT_TRUE(game.eventPlayer);
  EXPECT_EQ(game.eventPlayer->scriptNumber(), 1);
  // With confirm released throughout, the talk never passes its key_wait, so the scene stays at
  // step 3.
  for (int f = 0; f < 100; ++f) PlayerFrame(0);
  EXPECT_EQ(game.storyScene->step(), 3) << "the hold lasts until confirm";
  game.storyScene.Delete();
  game.eventPlayer.Delete();
}

// Scene 55 is started in event-only play and scene 200 in stage play with the player locked. Each
// must be gone after one frame: the first goes on to the stage load, the second keeps stage play
// and releases the player, and the captured log must name 200.
TEST_F(StorySceneTest, UnknownScenesEndAtOnce) {
  testing::internal::CaptureStderr();
  game.shell.gameState = STATE_EVENT_ONLY;
  game.storyScene.Create(55);
  PlayerFrame(0);
  EXPECT_FALSE(game.storyScene);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD) << "the campaign goes on to the stage";

  game.shell.gameState = STATE_STAGE_PLAY;
  player.locked = 1;
  game.storyScene.Create(200);
  PlayerFrame(0);
  EXPECT_FALSE(game.storyScene);
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY);
  EXPECT_EQ(player.locked, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("200"), std::string::npos) << log;
}

TEST_F(StorySceneTest, AHoldWithoutItsTalkSceneMovesOn) {
  game.shell.gameState = STATE_STAGE_PLAY;
  game.storyScene.Create(13);
  PlayerFrame(0);  // step 0 moves on
  PlayerFrame(0);  // step 1 starts script 21
  ASSERT_TRUE(game.eventPlayer);
  // The talk is deleted under the scene while the scene holds for it; the next frame must still
  // move the scene one step on.
  game.eventPlayer.Delete();
  const int step = game.storyScene->step();
  PlayerFrame(0);
  EXPECT_EQ(game.storyScene->step(), step + 1);
  game.storyScene.Delete();
}

TEST_F(StorySceneTest, StandStillTalkIsTheSeeingCharactersOwn) {
  // Scene 110 waits for the player to stand, then starts the talk of the character who
  // touched its trigger; the third character's shop talk (102) belongs to her opening only.
  const int expected[3] = {41, 42, 43};
  for (int character = 0; character < 3; ++character) {
    SCOPED_TRACE(character);
    game.shell.character = static_cast<uint8_t>(character);
    game.shell.gameState = STATE_STAGE_PLAY;
    // The talk must not start over five frames in this pose, and must start within three frames
    // once action is 0.
    player.action = 25;  // still in the landing pose
    game.storyScene.Create(110);
    for (int f = 0; f < 5; ++f) PlayerFrame(f);
    EXPECT_FALSE(game.eventPlayer) << "no talk before the player stands";
    player.action = 0;
    for (int f = 0; f < 3 && !game.eventPlayer; ++f) PlayerFrame(f);
    ASSERT_TRUE(game.eventPlayer);
    EXPECT_EQ(game.eventPlayer->scriptNumber(), expected[character]);
    EXPECT_EQ(StandStillTalkScript(character), expected[character]);
    game.storyScene.Delete();
    game.eventPlayer.Delete();
  }
}

TEST_F(StorySceneTest, SetPortraitMapsWhoByCharacter) {
  struct Case {
    int character, who, slot;
  };
  // Each case is {character, who, expected slot}. For the first character, who 0, 1 and 2 go to
  // slots 0, 1 and 2 and who 4 goes to slot 2; for the third character, who 2 goes to slot 0, 3 to
  // slot 1, and the others to slot 2.
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 4, 2}, {1, 3, 2},
                        {2, 2, 0}, {2, 3, 1}, {2, 4, 2}, {2, 0, 2}, {2, 1, 2}};
  for (const Case& c : cases) {
    game.shell.character = static_cast<uint8_t>(c.character);
    // Built directly rather than in the game's slot, so only SetPortrait acts on it.
    StoryScene s(7);
    s.SetPortrait(static_cast<int16_t>(c.who), 3);
    // Only the mapped slot holds face 3; the other two stay 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.dotFace(i), i == c.slot ? 3 : 0) << c.character << " " << c.who;
  }
}

// Only the objects of kinds 132 and 133 must be switched off; the one of kind 25 stays active, so
// the scene picks objects by kind.
TEST_F(StorySceneTest, BarrierSceneSwitchesOffItsObjects) {
  game.shell.gameState = STATE_STAGE_PLAY;
  game.mission.mapObjectCount = 3;
  pools.mapObjects[0].kind = 132;
  pools.mapObjects[0].active = 1;
  pools.mapObjects[1].kind = 25;
  pools.mapObjects[1].active = 1;
  pools.mapObjects[2].kind = 133;
  pools.mapObjects[2].active = 1;
  game.storyScene.Create(7);
  RunScene(7, 1000);
  EXPECT_EQ(pools.mapObjects[0].active, 0);
  EXPECT_EQ(pools.mapObjects[1].active, 1);
  EXPECT_EQ(pools.mapObjects[2].active, 0);
}

TEST_F(StorySceneTest, StaffRollShowsElevenPagesAndSaves) {
  game.shell.character = 2;
  game.shell.saveSlot = 2;
  game.shell.gameState = STATE_ENDING_START;
  game.storyScene.Create(0);
  const int frames = RunScene(0, 8000);
  // Pages 0, 2 .. 11: each 51 + 51 + 51 + 201 + 51 + 51 + 1 frames, then the music fades.
  EXPECT_EQ(frames, 11 * (51 + 51 + 51 + 201 + 51 + 51 + 1) + 127);
  EXPECT_EQ(game.files.saveRecord[1], 1);
  EXPECT_EQ(game.shell.gameState, STATE_UNLOCK_NOTICE);
}

}  // namespace

namespace {

using testing_support::StageRecordBuilder;

// A stage with a pending opening must start scene 11 on its first frame, then start talk 11 within
// 600 frames while keeping the player locked.
TEST_F(StorySceneTest, FirstMissionOpensWithItsLandingAndTalk) {
  StageRecordBuilder b;
  b.Row(10, 0, 19, 25).Tile(3, 9, 95);
  game.mission.openingScenePending = 1;
  ASSERT_TRUE(h_.LoadStage(b.bytes()));
  h_.Frame({});
  ASSERT_TRUE(game.storyScene);
  EXPECT_EQ(game.storyScene->scene(), 11);
  bool talked = false;
  for (int f = 0; f < 600 && game.storyScene; ++f) {
    h_.Frame({});
    if (game.eventPlayer && game.eventPlayer->scriptNumber() == 11) talked = true;
    if (talked) break;
  }
  // The step, height and flight show where the landing stalled if the talk never came.
  EXPECT_TRUE(talked) << "step " << (game.storyScene ? game.storyScene->step() : -1) << ", y " << player.y
                      << ", flight " << int(player.flight);
  EXPECT_EQ(player.locked, 1);
}

}  // namespace
