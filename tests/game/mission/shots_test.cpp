/*
 * Exercises the shot pool through its public calls: SpawnShot fills fixed slots, each UpdateShots
 * call advances every live shot by one frame, and hits on map objects, enemies and the player are
 * judged from the state those frames leave. The pools, the enemies, the player and the mission
 * state are globals, so each table-driven loop resets what it uses before every case. The damage
 * and difficulty tests also restore the shared settings they change.
 */
#include "game/mission/shots.h"

#include <gtest/gtest.h>

#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/mission/mission_pools.h"
#include "game/mission/player_movement.h"
#include "game/data/game_data.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;

using mission_test::CountShots;
using mission_test::FindShot;

// One screen with a floor far below; the player stands at the left.
class ShotsTest : public ::testing::Test {
 protected:
  // Every test starts from this one loaded stage; ResetShots comes last so the pool is empty
  // whatever loading and the held frames left in it.
  ShotsTest() {
    StageRecordBuilder b;
    b.Row(12, 0, 19, 25).Tile(1, 11, 95);
    EXPECT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(5);
    ResetShots();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) UpdateShots();
  }
  // SpawnMapObject appends, so the new object is the last counted one; the reference is only
  // meaningful if the spawn succeeded.
  MapObject& Place(int kind, int cellX, int cellY) {
    SpawnMapObject(kind, cellX, cellY, 0);
    return pools.mapObjects[game.mission.mapObjectCount - 1];
  }
  MissionHarness h_;
};

TEST_F(ShotsTest, TheFiftyFirstShotIsDropped) {
  // Every slot is taken by a distinct kind-30 shot, so the next spawn has nowhere to go and is
  // dropped without any error.
  for (int i = 0; i < kShotSlots; ++i) SpawnShot(30, 100 + i, 100, 0, 0.0f, 0.0f, 0);
  EXPECT_EQ(CountShots(30), kShotSlots);
  SpawnShot(27, 10, 10, 0, 400.0f, 0.0f, 0);
  EXPECT_EQ(CountShots(27), 0);
  RemoveShotsOfKind(30);
  EXPECT_EQ(CountShots(30), 0);
  // Speeds are truncated toward zero (400.7 gives 400, -3.9 gives -3), a new shot starts fully
  // opaque, and startX keeps the spawn x.
  SpawnShot(27, 10, 10, 0, 400.7f, -3.9f, 1);
  const Shot* s = FindShot(27);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->speedX, 400) << "speeds are truncated";
  EXPECT_EQ(s->speedY, -3);
  EXPECT_EQ(s->alpha, 255);
  EXPECT_EQ(s->startX, 10);
}

TEST_F(ShotsTest, PlayerRoundsAgainstMapObjects) {
  struct Case {
    int round, object;
    int objectActive;  // after the hit
    bool roundGoesOn;
  };
  // Each row gives the round kind, the object kind, the object's active value after the hit and
  // whether the round still exists after eight frames.
  const Case cases[] = {
      {2, 89, 0, false},  {0, 89, 1, false}, {10, 89, 0, false}, {8, 89, 0, true},
      {8, 90, 0, true},   {2, 90, 1, false}, {3, 90, 0, false},  {3, 92, 0, false},
      {12, 92, 2, false}, {12, 89, 2, false}, {0, 82, 0, false}, {8, 82, 0, true},
      {8, 25, 1, false},  {3, 25, 1, false}, {0, 20, 1, false},  {1, 20, 1, false},
      {2, 20, 2, false},  {12, 20, 2, false}, {8, 20, 2, true},
  };
  for (const Case& c : cases) {
    // The map objects are cleared first, so Place returns the only object and index reuse cannot
    // point at an earlier case's object.
    ResetStageState();
    ResetShots();
    MapObject& o = Place(c.object, 10, 5);  // x 400..440, y 200..240
    SpawnShot(c.round, 300, 220, 0, 20.0f, 0.0f, 0);
    int noises = 0;
    // A noise shot lives only two frames, so it is counted after every frame rather than once at
    // the end.
    for (int f = 0; f < 8; ++f) {
      Run(1);
      noises += CountShots(27);
    }
    EXPECT_EQ(o.active, c.objectActive) << "round " << c.round << " object " << c.object;
    EXPECT_EQ(CountShots(c.round) == 1, c.roundGoesOn) << "round " << c.round << " object " << c.object;
    if (c.object == 82) {
      EXPECT_GT(noises, 0) << "a broken crate makes a noise";
    }
  }
}

TEST_F(ShotsTest, RoundsAgainstEnemiesFollowTheLifeValue) {
  struct Case {
    int round, kind, life, subState;
    int state;  // after
    bool roundGoesOn;
    int stun;
  };
  // Each row gives the round, the enemy kind, its life and subState, the expected state, whether
  // the round survives, and the expected stunTimer. For example, round 0 against kind 1 with life
  // 100 leaves the enemy in state 5 and stops the round.
  const Case cases[] = {
      {0, 1, 100, 0, 5, false, 0},  {0, 2, 100, 0, 1, true, 0},   {1, 2, 100, 0, 5, false, 0},
      {10, 1, 100, 0, 4, false, 0}, {2, 1, 100, 0, 1, true, 0},   {3, 13, 100, 0, 2, true, 0},
      {3, 2, 100, 0, 1, true, 0},   {8, 17, 100, 0, 2, true, 0},  {8, 19, 100, 0, 2, true, 0},
      // The laser alone defeats the kinds from 19 on; the armour-piercing round only 13, 17, 18.
      {3, 17, 100, 0, 2, true, 0},  {3, 18, 100, 0, 2, true, 0},  {3, 19, 100, 0, 1, true, 0},
      {8, 20, 100, 0, 2, true, 0},  {1, 1, 100, 0, 5, false, 0},  {10, 2, 100, 0, 4, false, 0},
      {10, 13, 100, 0, 1, true, 0},
      {2, 12, 0, 0, 2, true, 0},    {2, 12, 0, 3, 1, true, 0},    {0, 3, -1, 0, 1, true, 0},
      {4, 3, -1, 0, 1, false, 200}, {4, 11, -1, 0, 1, false, 0},  {4, 1, 100, 0, 1, true, 0},
      {5, 11, -1, 0, 1, false, 250}, {5, 7, -1, 0, 1, false, 400}, {5, 12, 0, 0, 1, false, 250},
      // The spawner has no hit box: it is never hit.
      {4, 21, -1, 0, 1, true, 0},   {5, 21, -1, 0, 1, true, 0},
  };
  for (const Case& c : cases) {
    ResetShots();
    ResetEnemies();
    Enemy& e = enemies[0];
    e.kind = c.kind;
    e.life = c.life;
    e.state = 1;
    e.subState = static_cast<uint8_t>(c.subState);
    // The round starts 120 pixels to the left at 20 per frame, so it reaches the enemy well within
    // the nine frames run.
    e.x = 420;
    e.y = 215;
    // The timer is set to a nonzero value so that a state change, which resets it to zero, can be
    // seen.
    e.timer = 33;
    SpawnShot(c.round, 300, 220, 0, 20.0f, 0.0f, 0);
    Run(9);
    EXPECT_EQ(e.state, c.state) << "round " << c.round << " enemy " << c.kind;
    EXPECT_EQ(CountShots(c.round) == 1, c.roundGoesOn) << "round " << c.round << " enemy " << c.kind;
    EXPECT_EQ(e.stunTimer, c.stun) << "round " << c.round << " enemy " << c.kind;
    if (c.state != 1) {
      EXPECT_EQ(e.timer, 0) << "a state change restarts the timer";
    }
  }
}

TEST_F(ShotsTest, ASparkWakesTheBombSoldierTowardThePlayer) {
  ResetEnemies();
  Enemy& e = enemies[0];
  e = Enemy{};
  e.kind = 12;
  e.life = 0;
  e.state = 1;
  // Both positions are offset by scrollX, so the spark and the soldier stay 120 apart wherever the
  // camera is.
  e.x = 420 + game.mission.scrollX;
  e.y = 215;
  e.subState = 0;
  e.facing = 0;
  SpawnShot(4, 300 + game.mission.scrollX, 220, 0, 20.0f, 0.0f, 0);
  Run(9);
  EXPECT_EQ(e.subState, 1);
  EXPECT_EQ(e.facing, 0) << "the player is to its left";
}

TEST_F(ShotsTest, AnAimedBulletAtThePlayersOwnPositionKeepsADirection) {
  player.invulnTimer = 5;  // let it fly past
  // Converts the player's screen position to world coordinates: x adds scrollX and y subtracts
  // scrollY.
  const int wx = player.x + game.mission.scrollX, wy = player.y - game.mission.scrollY;
  SpawnShot(22, wx, wy, 1, 15.0f, 0.0f, 0);
  Run(1);
  const Shot* s = FindShot(22);
  ASSERT_NE(s, nullptr);
  // The expected coordinates are those one UpdateShots frame gives: with the flag set, a bullet
  // spawned on the player still moves left instead of having no direction.
  EXPECT_EQ(s->x, wx - 20);
  EXPECT_EQ(s->y, wy);
  // An ordinary one flies toward the player's body.
  ResetShots();
  SpawnShot(22, wx + 200, wy, 0, 15.0f, 0.0f, 0);
  Run(1);
  s = FindShot(22);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, wx + 180);
  EXPECT_EQ(s->value2, 2);
  // With invulnerability cleared, the bullet hits on its way in, costs 15 life and makes the
  // player flinch.
  player.invulnTimer = 0;
  Run(12);
  EXPECT_EQ(CountShots(22), 0);
  EXPECT_EQ(player.life, 100 - 15);
  EXPECT_EQ(player.action, player_action::kFlinch);
}

TEST_F(ShotsTest, ABarrierAbsorbsAimedBullets) {
  player.invulnTimer = 5;
  const int wx = player.x + game.mission.scrollX, wy = player.y - game.mission.scrollY;
  // The barrier sits between the player and the bullet coming from the right, so the bullet is
  // removed before it reaches the player.
  SpawnShot(7, wx + 100, wy + 20, 1, 0.0f, 0.0f, 0);
  SpawnShot(22, wx + 300, wy + 20, 0, 15.0f, 0.0f, 0);
  Run(13);
  EXPECT_EQ(CountShots(22), 0);
  EXPECT_EQ(CountShots(7), 1);
  EXPECT_EQ(player.life, 100);
  Run(200);
  EXPECT_EQ(CountShots(7), 0) << "a barrier stands 200 frames";
}

TEST_F(ShotsTest, DamageRules) {
  struct Case {
    int difficulty, damage, life, gadget, rations, newAction;
    int lifeAfter, actionAfter, rationsAfter;
  };
  // On difficulty 1 the damage is raised: 15 becomes 19, 20 becomes 26 and 35 becomes 45. A fatal
  // hit with rations selected (gadget 1) and in stock sets life to 50 and uses one ration.
  // Otherwise life drops to 0 and action 9 becomes 51, while action 10 stays.
  const Case cases[] = {
      {0, 20, 100, 0, 0, 9, 80, 9, 0},   {1, 15, 100, 0, 0, 9, 81, 9, 0},  {1, 35, 100, 0, 0, 9, 55, 9, 0},
      {1, 20, 100, 0, 0, 9, 74, 9, 0},   {0, 20, 10, 1, 1, 9, 50, 9, 0},   {0, 20, 10, 2, 1, 9, 0, 51, 1},
      {0, 20, 10, 1, 0, 9, 0, 51, 0},    {0, 20, 10, 0, 0, 10, 0, 10, 0},  {0, 20, 50, 0, 0, 10, 30, 10, 0},
      {0, 20, 10, 1, 2, 10, 50, 10, 1},
  };
  for (const Case& c : cases) {
    game.shell.difficulty = static_cast<uint8_t>(c.difficulty);
    player.life = c.life;
    player.selectedGadget = static_cast<uint8_t>(c.gadget);
    player.gadgets[1] = static_cast<uint16_t>(c.rations);
    player.action = 0;
    player.invulnTimer = 0;
    // Both flags are set so each case proves that any hit clears them.
    player.climbing = player.hanging = 1;
    SpawnShot(11, 10, 10, 0, 0.0f, 0.0f, 0);
    DamagePlayer(c.damage, c.newAction);
    EXPECT_EQ(player.life, c.lifeAfter) << c.difficulty << " " << c.damage << " " << c.life;
    EXPECT_EQ(player.action, c.actionAfter) << c.difficulty << " " << c.damage << " " << c.life;
    EXPECT_EQ(player.gadgets[1], c.rationsAfter);
    EXPECT_EQ(player.climbing, 0);
    EXPECT_EQ(player.hanging, 0);
    EXPECT_EQ(CountShots(11), 0) << "a hit ends the wire";
  }
  // The difficulty is a shared global, so it is restored before the VR check, where each hit is
  // counted.
  game.shell.difficulty = 0;
  game.shell.gameMode = kModeVr;
  player.life = 100;
  DamagePlayer(20, 9);
  EXPECT_EQ(game.mission.vrHitsTaken, 1);
}

TEST_F(ShotsTest, PausedShotsNeitherMoveNorAge) {
  SpawnShot(0, 300, 220, 0, 20.0f, 0.0f, 0);
  SpawnShot(27, 300, 220, 0, 400.0f, 0.0f, 0);
  game.mission.paused = 1;
  Run(10);
  EXPECT_EQ(FindShot(0)->x, 300);
  EXPECT_EQ(CountShots(27), 1) << "the noise keeps its age while paused";
  // While paused, the round makes no case shot, because no frame moves it.
  EXPECT_EQ(CountShots(21), 0) << "no case before the round's first moving frame";
  game.mission.paused = 0;
  Run(2);
  EXPECT_EQ(CountShots(27), 0) << "a noise lives two frames";
  // Two unpaused frames at 20 per frame move the round from 300 to 340.
  EXPECT_EQ(FindShot(0)->x, 340);
}

TEST_F(ShotsTest, ANoiseTurnsNearbyFootSoldiers) {
  struct Case {
    int kind, life, state, behaviour, dx;
    bool heard;
    int facing;
  };
  // A dx of 430 is still heard and 431 is not, which marks the edge of the hearing range. Soldiers
  // with behaviour 6, with negative life or in state 5 ignore the noise.
  const Case cases[] = {
      {1, 100, 1, 0, 300, true, 1},  {2, 100, 1, 0, -300, true, 0}, {1, 100, 1, 0, 430, true, 1},
      {1, 100, 1, 0, 431, false, 99},
      {1, 100, 1, 6, 100, false, 99}, {1, -1, 1, 0, 100, false, 99}, {1, 100, 5, 0, 100, false, 99},
      {3, -1, 1, 0, 100, false, 99},
  };
  for (const Case& c : cases) {
    ResetShots();
    ResetEnemies();
    Enemy& e = enemies[0];
    e.kind = c.kind;
    e.life = c.life;
    e.state = static_cast<int16_t>(c.state);
    e.mode = 0;
    e.initialBehaviour = static_cast<uint8_t>(c.behaviour);
    e.x = 1000 + c.dx;
    e.y = 300;
    // Both values are set to markers: hearing sets the facing toward the noise (1 when the noise
    // is to the left) and zeroes the timer.
    e.pendingFacing = 99;
    e.pendingTurnTimer = 7;
    SpawnShot(27, 1000, 300, 0, 400.0f, 0.0f, 0);
    Run(1);
    EXPECT_EQ(e.pendingFacing, c.facing) << c.kind << " " << c.dx << " " << c.behaviour;
    EXPECT_EQ(e.pendingTurnTimer == 0, c.heard) << c.kind << " " << c.dx;
  }
}

TEST_F(ShotsTest, CasesFallBounceAndFade) {
  SpawnShot(21, 200, 100, 0, 0.0f, 0.0f, 0);
  bool bounced = false;
  int lastY = 100;
  // The loop stops once the case is gone, with 300 frames as a cap in case it never fades.
  for (int f = 0; f < 300 && CountShots(21) == 1; ++f) {
    Run(1);
    if (const Shot* s = FindShot(21)) {
      bounced = bounced || s->counter2 > 0;
      lastY = s->y;
    }
  }
  EXPECT_TRUE(bounced);
  EXPECT_EQ(CountShots(21), 0) << "faded out";
  // With 40-pixel cells, 12 * 40 is the top of row 12, where the floor lies.
  EXPECT_LE(lastY, 12 * 40) << "rests on the floor";
}

}  // namespace
