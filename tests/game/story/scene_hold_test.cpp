// The scenes that hold the player, started in the actions a player can be in when it touches
// a scene's trigger: the scene reaches its talk and ends, and the player is left in a state
// it can go on from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/loadouts.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/data/upward_calls.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"
#include "platform/input/input.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/story/story_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::kFloorRow;
using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;
namespace act = player_action;

constexpr int kTerminalTile = 11, kHidingTile = 64, kLadderTile = 65, kBlock = 25, kStart = 95;

// A floor along row 10 with the start at column 3; a terminal at column 6 and a hiding
// place at column 10; a ceiling at row 4 for the wire to catch.
StageRecordBuilder Floor() {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, kBlock).Tile(3, kFloorRow - 1, kStart).Row(4, 0, 19, kBlock);
  b.Tile(6, kFloorRow - 1, kTerminalTile).Tile(10, kFloorRow - 2, kHidingTile);
  return b;
}

// The start at column 5; a wall three cells high (its top at row 5) from column 8, a
// ladder in column 14 up to an upper floor at row 5.
StageRecordBuilder WallAndLadder() {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, kBlock).Tile(5, kFloorRow - 1, kStart);
  for (int row = 5; row <= 7; ++row) b.Row(row, 8, 11, kBlock);
  b.Column(14, 5, 9, kLadderTile).Row(5, 15, 17, kBlock);
  return b;
}

// A shaft one cell wide between two columns of blocks; the player falls into it.
StageRecordBuilder Shaft() {
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, kBlock).Column(4, 2, 9, kBlock).Column(6, 2, 9, kBlock).Tile(5, 0, kStart);
  return b;
}

void Walk(MissionHarness& h, int x) {
  for (int f = 0; f < 200 && player.x < x; ++f) h.Hold(1, {key::kRight});
  h.Hold(2);
}

void ArmWire() {
  player.weapons[loadout::kWireWeapon] = 1;
  player.selectedWeapon = loadout::kWireWeapon;
}

// Jumps at the wall ahead and grabs its edge.
bool GrabTheLedge(MissionHarness& h) {
  h.Hold(6, {key::kRight});
  for (int f = 0; f < 40 && player.hanging == 0; ++f) {
    if (f < 12) {
      h.Hold(1, {key::kX, key::kRight, key::kC});
    } else {
      h.Hold(1, {key::kC, key::kRight});
    }
  }
  return player.hanging != 0;
}

struct Action {
  const char* name;
  // Only the player's own keys end it (or the lock would leave it hanging).
  bool keysEnd;
  StageRecordBuilder (*room)();
  // Keys that bring the player into the action; true once it is in it.
  bool (*enter)(MissionHarness& h);
};

const Action kActions[] = {
    {"standing", false, Floor, [](MissionHarness&) { return player.action == act::kFree; }},
    {"aiming", true, Floor,
     [](MissionHarness& h) {
       h.Hold(3, {key::kZ});
       return player.action == act::kAiming;
     }},
    {"crouching", false, Floor,
     [](MissionHarness& h) {
       h.Hold(3, {key::kDown});
       return player.crouching != 0;
     }},
    {"sneaking", false, Floor,
     [](MissionHarness& h) {
       h.Hold(5, {key::kRight, key::kA});
       return player.sneaking != 0;
     }},
    {"in the air", false, Floor,
     [](MissionHarness& h) {
       h.Hold(4, {key::kX});
       return player.flight == Flight::kJump;
     }},
    {"holding the gadget key", false, Floor,
     [](MissionHarness& h) {
       h.Hold(4, {key::kQ});
       return player.gadgetKeyFrames != 0;
     }},
    {"at a terminal", false, Floor,
     [](MissionHarness& h) {
       Walk(h, 6 * 40 + 20);
       h.Hold(1, {key::kUp});
       return player.action == act::kTerminal;
     }},
    {"entering a hiding place", true, Floor,
     [](MissionHarness& h) {
       Walk(h, 10 * 40 + 20);
       h.Hold(1, {key::kUp});
       h.Hold(5);
       return player.action == act::kEnteringHideSpot;
     }},
    {"inside a hiding place", true, Floor,
     [](MissionHarness& h) {
       Walk(h, 10 * 40 + 20);
       h.Hold(1, {key::kUp});
       h.Hold(40);
       return player.action == act::kEnteringHideSpot && player.inHideSpot != 0;
     }},
    {"throwing the wire", true, Floor,
     [](MissionHarness& h) {
       ArmWire();
       h.Hold(1, {key::kZ});
       return player.action == act::kOnWire && player.wirePhase == 1;
     }},
    {"hanging on the wire", true, Floor,
     [](MissionHarness& h) {
       ArmWire();
       h.Hold(1, {key::kZ});
       h.Hold(30);
       return player.action == act::kOnWire && player.wirePhase == 2;
     }},
    {"hanging from a ledge", false, WallAndLadder, [](MissionHarness& h) { return GrabTheLedge(h); }},
    {"climbing onto a ledge", false, WallAndLadder,
     [](MissionHarness& h) {
       if (!GrabTheLedge(h)) return false;
       h.Hold(1, {key::kUp});
       return player.action == act::kLedgeClimb;
     }},
    {"on a ladder", false, WallAndLadder,
     [](MissionHarness& h) {
       Walk(h, 14 * 40 + 20);  // under the wall, which stands clear of the floor
       h.Hold(10, {key::kUp});
       return player.climbing != 0;
     }},
    {"braced in a shaft", false, Shaft,
     [](MissionHarness& h) {
       for (int f = 0; f < 20 && player.straddling == 0; ++f) h.Hold(1, {key::kUp, key::kC});
       return player.straddling != 0;
     }},
};

struct HeldScene {
  int scene;
  int character;
  bool ending;  // ends in the ending's start instead of going back to play
  // Entered in every action; else only in those that the player's keys alone end. The hold
  // and the release are the same for every scene: the stand-still talk, which waits for the
  // player, and the shortest scene take every action, the others those the hold must settle.
  bool everyAction;
  int maxFrames;
};

// One scene of each make: a meeting that waits before its talk (9 and 13 are made alike), one
// that talks at once, the two with a second character beside the player, the stand-still
// talk, and an ending (15 is made like 16).
const HeldScene kScenes[] = {
    {14, 0, false, true, 1500},  {110, 0, false, true, 1500}, {110, 2, false, false, 1500},
    {7, 0, false, false, 1500},  {8, 0, false, false, 2500},  {10, 0, false, false, 1500},
    {16, 1, true, false, 3000},
};

constexpr int kTalks[] = {19, 21, 23, 26, 28, 29, 30, 40, 41, 42, 43, 46, 47, 62, 63, 64};

class SceneHoldTest : public ::testing::TestWithParam<HeldScene> {};

TEST_P(SceneHoldTest, TheSceneReachesItsTalkAndEndsWhateverThePlayerWasDoing) {
  const HeldScene& s = GetParam();
  for (const Action& a : kActions) {
    if (!s.everyAction && !a.keysEnd) continue;
    SCOPED_TRACE(a.name);
    MissionHarness h;
    for (int n : kTalks) story_test::WriteScript(h, n, story_test::ScriptText({"talk_1\tA", "key_wait", "end"}));
    ASSERT_TRUE(h.LoadStage(a.room().bytes()));
    h.Hold(10);
    game.shell.character = static_cast<uint8_t>(s.character);
    ASSERT_TRUE(a.enter(h)) << "the player is in the action";
    // The trigger's own call and the rest of its frame, in which the scene takes hold: the
    // trigger is met after the player's update, so no frame of play runs between.
    StartStoryScene(s.scene);
    ASSERT_TRUE(game.storyScene);
    story_test::PlayerFrame(0);
    ASSERT_EQ(player.locked, 1);
    const StoryScene* started = game.storyScene.get();
    bool talked = false;
    int f = 0;
    for (; f < s.maxFrames && game.storyScene.get() == started && game.storyScene->scene() == s.scene; ++f) {
      talked = talked || static_cast<bool>(game.eventPlayer);
      h.Frame(f % 2 == 0 ? std::vector<int>{key::kZ} : std::vector<int>{});
    }
    EXPECT_TRUE(talked) << "the scene reached its talk";
    ASSERT_LT(f, s.maxFrames) << "the scene ended; the player's action is " << player.action;
    if (s.ending) {
      EXPECT_EQ(game.shell.gameState, STATE_ENDING_START);
      continue;
    }
    EXPECT_EQ(game.shell.gameState, STATE_STAGE_PLAY);
    EXPECT_EQ(player.locked, 0) << "released";
    // Left alone, the player comes to rest in a state its keys can leave.
    h.Hold(40);
    const int rest = player.action;
    EXPECT_TRUE(rest == act::kFree || (rest == act::kOnWire && player.wirePhase == 2) ||
                (rest == act::kEnteringHideSpot && player.inHideSpot != 0))
        << "action " << rest << ", wire " << player.wirePhase;
  }
}

INSTANTIATE_TEST_SUITE_P(, SceneHoldTest, ::testing::ValuesIn(kScenes), [](const auto& info) {
  return "Scene" + std::to_string(info.param.scene) + "Character" + std::to_string(info.param.character);
});

// A held player still falls, and may land on a talk's trigger while the scene waits: that talk
// pauses the mission until its end. The scene's own talk waits for it rather than replacing
// it, so the pause is lifted and both talks are seen.
TEST(SceneHoldTalkTest, AMissionTalkBegunDuringASceneIsNotReplacedByTheScenes) {
  constexpr int kMissionTalk = 32, kTalkTrigger = 15, kSceneTalk = 19;
  MissionHarness h;
  for (int n : {kMissionTalk, kSceneTalk}) story_test::WriteScript(h, n, story_test::ScriptText({"talk_1\tA", "key_wait", "end"}));
  game.shell.eventTable[0][0][0] = kMissionTalk;
  StageRecordBuilder b;
  b.Row(kFloorRow, 0, 19, kBlock).Tile(5, 0, kStart).Tile(5, kFloorRow - 1, kTalkTrigger);
  ASSERT_TRUE(h.LoadStage(b.bytes()));
  h.Hold(1);
  ASSERT_LT(player.y, 200) << "still falling from the top";
  StartStoryScene(7);
  story_test::PlayerFrame(0);
  for (int f = 0; f < 100 && game.mission.paused == 0; ++f) h.Hold(1);
  ASSERT_TRUE(game.eventPlayer) << "the fall ended on the trigger";
  ASSERT_EQ(game.eventPlayer->scriptNumber(), kMissionTalk);
  h.Hold(100);  // past the frame at which the scene's own talk is due
  ASSERT_TRUE(game.eventPlayer);
  EXPECT_EQ(game.eventPlayer->scriptNumber(), kMissionTalk) << "the mission's talk is not replaced";
  bool sceneTalked = false;
  for (int f = 0; f < 1500 && (game.storyScene || game.eventPlayer); ++f) {
    sceneTalked = sceneTalked || (game.eventPlayer && game.eventPlayer->scriptNumber() == kSceneTalk);
    h.Frame(f % 2 == 0 ? std::vector<int>{key::kZ} : std::vector<int>{});
  }
  EXPECT_TRUE(sceneTalked) << "the scene's talk follows";
  EXPECT_FALSE(game.storyScene);
  EXPECT_EQ(game.mission.paused, 0) << "the mission's talk lifted its pause";
  EXPECT_EQ(player.locked, 0);
  const int x = player.x;
  h.Hold(5, {key::kRight});
  EXPECT_EQ(player.x, x + 20) << "play goes on";
}

}  // namespace
