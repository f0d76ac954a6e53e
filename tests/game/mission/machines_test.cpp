#include "game/mission/machines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "game/mission/creatures.h"
#include "game/mission/shots.h"
#include "tests/game/mission/enemy_fixture.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::kFloorRow;
using enemy_test::kPlayerStandY;
using enemy_test::kStandY;
using enemy_test::Room;

TEST(MachineBeamCycle, OnFlickeringAndDarkCounts) {
  struct Case {
    int kind, param2;
    std::vector<int> on, off;
  };
  const std::vector<Case> cases = {
      {3, 40, {0, 39, 43, 53, 63, 73}, {40, 42, 44, 74, 79, 80, 120}},
      {5, 40, {0, 39, 43, 73}, {41, 80, 120}},
      {4, 40, {0, 39, 43, 73}, {40, 80}},
      {14, 40, {0, 39, 43, 181, 190}, {40, 80, 180}},
      {3, 0, {0, 1, 500}, {}},
  };
  for (const Case& c : cases) {
    for (int n : c.on) EXPECT_TRUE(MachineBeamOn(c.kind, n, c.param2)) << "kind " << c.kind << " count " << n;
    for (int n : c.off) EXPECT_FALSE(MachineBeamOn(c.kind, n, c.param2)) << "kind " << c.kind << " count " << n;
  }
}

TEST(EnemySpawn, EachKindStartsWithItsLifeViewAndCounters) {
  struct Case {
    int kind, facing, param1, param2;
    int life;
    float view;
    int cycleCount, droneParam;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, 0, 100, 180, 0, 0},  {2, 0, 0, 0, 100, 0, 0, 0},    {3, 0, 45, 0, -1, 45, 0, 0},
      {4, 1, 120, 0, -1, 120, 1, 0}, {7, 1, 80, 1, -1, 150, 0, 2},  {10, 0, 80, 0, -1, 30, 0, 3},
      {11, 1, 0, 0, -1, 180, 0, 0},  {12, 0, 0, 0, 0, 0, 0, 0},     {13, 0, 0, 0, 100, 0, 0, 0},
      {14, 0, 200, 0, -1, 200, 0, 0}, {15, 0, 0, 60, -1, 0, 0, 0},  {17, 0, 0, 0, 100, 0, 0, 0},
      {18, 0, 0, 0, 100, 0, 0, 0},   {21, 0, 0, 0, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A spawner test, not play: each kind is made alone in an empty pool, so it lands in slot 0.
    ResetEnemies();
    SpawnEnemy(c.kind, 3, 4, 0, 0, static_cast<int16_t>(c.facing), static_cast<int16_t>(c.param1),
               static_cast<int16_t>(c.param2), 1, 2, 3, 4);
    const Enemy& e = enemies[0];
    EXPECT_EQ(e.state, kEnemyActive) << "kind " << c.kind;
    EXPECT_EQ(e.x, 140);
    EXPECT_EQ(e.y, 180);
    EXPECT_EQ(e.life, c.life) << "kind " << c.kind;
    EXPECT_EQ(e.viewAngle, c.view) << "kind " << c.kind;
    EXPECT_EQ(e.cycleCount, c.cycleCount) << "kind " << c.kind;
    EXPECT_EQ(e.droneParam, c.droneParam) << "kind " << c.kind;
    EXPECT_EQ(e.alpha, 255);
    EXPECT_EQ(e.pendingFacing, kNoPendingTurn);
    EXPECT_EQ(e.initialBehaviour, c.kind <= 2 ? 1 : 0) << "behaviours only for soldiers";
    EXPECT_EQ(e.alertBehaviour, c.kind <= 2 ? 4 : 0);
  }
}

TEST(EnemySpawn, AFullTableDropsTheThirtyFirst) {
  ResetEnemies();
  for (int i = 0; i < 31; ++i) SpawnEnemy(1, i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(enemies[29].x, 29 * 40 + 20);
  int used = 0;
  for (const Enemy& e : enemies) used += e.state != 0 ? 1 : 0;
  EXPECT_EQ(used, 30);
  // A freed slot is taken again, the first free one first.
  enemies[7].state = 0;
  SpawnEnemy(3, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(enemies[7].kind, 3);
  ResetEnemies();
}

class MachineTest : public EnemyTest {
 protected:
  void SetUp() override { Load(Room()); }
};

TEST_F(MachineTest, AFixedCameraCountsACycleOf2TimesItsParameterPlus41) {
  Enemy& cam = Put(3, 400, 100, 0, 90, 40);
  PlacePlayer(100, kPlayerStandY);
  Update(120);
  EXPECT_EQ(cam.cycleCount, 120);
  Update(1);
  EXPECT_EQ(cam.cycleCount, 0);
}

TEST_F(MachineTest, ARotatingCameraCountsACycleOf2TimesItsParameterPlus1) {
  // Its beam is back on at a count of 81, which its counter never reaches: after its 40
  // lit frames the beam flickers and stays off until the count starts again.
  for (const int kind : {4, 6}) {
    SCOPED_TRACE(kind);
    ResetEnemies();  // one machine on its own for each row: a rule's test, not a road
    Enemy& cam = Put(kind, 400, 100, 1, 100, 40);
    PlacePlayer(100, kPlayerStandY);
    player.isLit = 0;
    Update(80);
    EXPECT_EQ(cam.timer2, 80);
    Update(1);
    EXPECT_EQ(cam.timer2, 0);
    Update(81);
    EXPECT_EQ(cam.timer2, 0) << "the second cycle is as long";
  }
}

TEST_F(MachineTest, ARotatingCameraSweepsBetween30And150AndHoldsAfterASighting) {
  Enemy& cam = Put(4, 400, 100, 1, 100);
  PlacePlayer(100, kPlayerStandY);
  player.isLit = 0;
  float lowest = 1000, highest = -1000;
  for (int f = 0; f < 2000; ++f) {
    Update(1);
    lowest = std::min(lowest, cam.viewAngle);
    highest = std::max(highest, cam.viewAngle);
  }
  EXPECT_NEAR(lowest, 30.0f, 0.3f);
  EXPECT_NEAR(highest, 150.0f, 0.3f);
  const float before = cam.viewAngle;
  cam.beamCooldown = 100;
  Update(99);
  EXPECT_EQ(cam.viewAngle, before) << "holds still while cooling down";
  Update(2);
  EXPECT_NE(cam.viewAngle, before);
}

TEST_F(MachineTest, ACameraThatSpotsThePlayerRaisesTheAlertAndCoolsDown100Frames) {
  Enemy& cam = Put(3, 400, 100, 0, 90);
  PlacePlayer(400, kPlayerStandY);
  Update(1);
  EXPECT_EQ(game.mission.alertCountdown, 2000);
  EXPECT_EQ(cam.beamCooldown, 100);
  game.mission.alertCountdown = 5;
  Update(99);
  EXPECT_EQ(game.mission.alertCountdown, 5) << "no hit while cooling down";
  Update(2);
  EXPECT_EQ(game.mission.alertCountdown, 2000);
}

// The look a searching player takes before stepping on: a flash of the flicker that ends the
// beam's on part would find him. Neither the beam's steady on part nor its dark part counts,
// and the look raises no alarm.
TEST_F(MachineTest, AFlickerFindsThePlayerOnlyWhileItFlickersAcrossHim) {
  struct Case {
    const char* what;
    int kind, param2, count, playerX;
    bool stunned;
    bool finds;
  };
  const std::vector<Case> cases = {
      {"a fixed camera's flicker, between flashes", 3, 40, 45, 400, false, true},
      {"a fixed camera's flicker, on a flash", 3, 40, 43, 400, false, true},
      {"the flicker's last frame", 3, 40, 79, 400, false, true},
      {"the beam steadily on", 3, 40, 39, 400, false, false},
      {"the beam off", 3, 40, 80, 400, false, false},
      {"a beam that never switches off", 3, 0, 45, 400, false, false},
      {"a flicker beside the player", 3, 40, 45, 100, false, false},
      {"a jammed camera", 3, 40, 45, 400, true, false},
      {"a gun camera's flicker", 5, 40, 45, 400, false, true},
      {"a sweeping camera's flicker", 4, 40, 45, 400, false, true},
      {"a sweeping camera dark", 6, 40, 80, 400, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEnemies();  // one camera on its own for each row: a rule's test, not a road
    Enemy& cam = Put(c.kind, 400, 100, 0, 90, c.param2);
    (c.kind == 4 || c.kind == 6 ? cam.timer2 : cam.cycleCount) = static_cast<uint16_t>(c.count);
    cam.stunTimer = c.stunned ? 10 : 0;
    PlacePlayer(c.playerX, kPlayerStandY);
    game.mission.alertCountdown = 0;
    EXPECT_EQ(CameraFlickerFindsPlayer(0), c.finds);
    EXPECT_EQ(game.mission.alertCountdown, 0);
    EXPECT_EQ(cam.beamCooldown, 0);
  }
}

TEST_F(MachineTest, AJammedMachineNeitherMovesNorLooks) {
  Enemy& drone = Put(7, 400, 200, 0, 80);
  Enemy& cam = Put(3, 400, 100, 0, 90);
  drone.stunTimer = 50;
  cam.stunTimer = 50;
  PlacePlayer(400, kPlayerStandY);
  Update(50);
  EXPECT_EQ(drone.x, 400);
  EXPECT_EQ(game.mission.alertCountdown, 0);
  Update(1);
  EXPECT_EQ(drone.x, 401);
  EXPECT_EQ(game.mission.alertCountdown, 2000);
}

TEST_F(MachineTest, AHorizontalDroneMoves81PixelsWaits101FramesAndTurns) {
  Enemy& drone = Put(7, 400, 200, 0, 80);
  PlacePlayer(100, kPlayerStandY);
  player.isLit = 0;
  Update(81);
  EXPECT_EQ(drone.x, 481);
  Update(100);
  EXPECT_EQ(drone.facing, 0);
  EXPECT_EQ(drone.x, 481);
  Update(1);
  EXPECT_EQ(drone.facing, 1);
  EXPECT_EQ(drone.viewAngle, 150.0f);
  Update(81);
  EXPECT_EQ(drone.x, 400);
}

TEST_F(MachineTest, ATurretWhoseTargetStepsAwayReturnsToWatching) {
  Enemy& turret = Put(11, 400, kStandY, 0, 300);
  PlacePlayer(600, kStandY);
  Update(1);
  EXPECT_EQ(turret.subState, 10) << "alarm";
  EXPECT_EQ(game.mission.alertCountdown, 0) << "the turret's beam is quiet";
  PlacePlayer(100, kPlayerStandY - 200);
  Update(2);
  EXPECT_EQ(turret.subState, 0);
  PlacePlayer(600, kStandY);
  Update(3);
  EXPECT_EQ(turret.subState, 11) << "firing while the player stays in line";
}

TEST_F(MachineTest, WreckedMachinesStayInTheirSlot) {
  Enemy& cam = Put(3, 400, 100, 0, 90);
  cam.state = kEnemyDefeated;
  PlacePlayer(400, kPlayerStandY);
  Update(300);
  EXPECT_EQ(cam.state, kEnemyDefeated);
  EXPECT_EQ(game.mission.alertCountdown, 0) << "a wreck looks at nothing";
  EXPECT_GE(cam.timer2, 10);
  EXPECT_LE(cam.timer2, 100);
}

// Kinds 0, 19 and 20 take a slot but have no behaviour: the update leaves them as they were,
// in the air, while a soldier, a camera and a slime put there change in the same frames.
// Every row of the kind table: a kind with a routine changes in its update, one without is
// never updated; and a kind the stage editor offers has a routine, so that none placed stands
// still.
TEST_F(MachineTest, EveryKindWithARoutineChangesInItsUpdateAndOnlyThose) {
  const auto fields = [](const Enemy& e) {
    return std::vector<double>{double(e.x),     double(e.y),         double(e.timer),    double(e.timer2),
                               double(e.cycleCount), double(e.modeTimer), double(e.fallSpeed), double(e.inAir),
                               double(e.subState),   double(e.facing),    double(e.viewAngle)};
  };
  PlacePlayer(100, kPlayerStandY);
  for (const EnemyKindRow& row : kEnemyKinds) {
    const bool routine = row.routine != EnemyRoutine::kNone;
    if (row.editor.name != nullptr) {
      EXPECT_TRUE(routine) << "the editor offers kind " << row.kind << ", which never acts";
    }
    ResetEnemies();
    Enemy& e = Put(row.kind, 300, 100, 0, 90, 40);
    const std::vector<double> before = fields(e);
    Update(5);
    EXPECT_EQ(fields(e) != before, routine) << "kind " << row.kind;
    EXPECT_EQ(e.state, kEnemyActive) << "kind " << row.kind;
  }
}

class CreatureTest : public EnemyTest {
 protected:
  void SetUp() override { Load(Room()); }
};

TEST_F(CreatureTest, AChasingSlimeKeepsChasingAPlayerWithinEightyDegreesOfItsView) {
  // A slime looking right, high in the air with nothing between it and the player, is
  // chasing; its next frame is one of its re-checks.
  const struct {
    const char* what;
    int dx, dy;  // the player's place from the slime
    int subState;
  } cases[] = {
      {"level with it", 100, 30, 1},
      {"45 to 68 degrees below its view", 40, 70, 1},
      {"almost straight below", 10, 150, 0},
      {"out of range", 400, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEnemies();  // one slime on its own for each row: a rule's test, not a road
    Enemy& slime = Put(17, 300, 100, 0);
    slime.subState = 1;
    slime.timer = 4;
    PlacePlayer(300 + c.dx, 100 + c.dy);
    player.isLit = 0;
    Update(1);
    EXPECT_EQ(slime.subState, c.subState);
  }
}

TEST_F(CreatureTest, TheSpawnerEmitsEvery200FramesBesideItselfFacingBack) {
  Enemy& spawner = Put(21, 5 * 40 + 20, kStandY, 0);
  PlacePlayer(700, kPlayerStandY);
  Update(199);
  int flowers = 0;
  for (const Enemy& e : enemies) flowers += e.kind == 13 ? 1 : 0;
  EXPECT_EQ(flowers, 0);
  Update(1);
  const Enemy* flower = nullptr;
  for (const Enemy& e : enemies) {
    if (e.kind == 13 && e.state == kEnemyActive) flower = &e;
  }
  ASSERT_NE(flower, nullptr);
  EXPECT_EQ(flower->x, 6 * 40 + 20) << "the cell on its facing side";
  EXPECT_EQ(flower->facing, 1) << "facing the spawner";
  EXPECT_EQ(flower->recordByte1, 1);
  EXPECT_EQ(spawner.param1, 100) << "a parameter of 0 is taken as 100";
}

TEST_F(CreatureTest, ASpawnerAtTheLeftEdgeFacingLeftEmitsInsideTheStage) {
  Put(21, 20, kStandY, 1, 10);
  PlacePlayer(700, kPlayerStandY);
  Update(20);
  const Enemy* flower = nullptr;
  for (const Enemy& e : enemies) {
    if (e.kind == 13) flower = &e;
  }
  ASSERT_NE(flower, nullptr);
  EXPECT_EQ(flower->x, 20) << "column 0, not -1";
}

TEST_F(CreatureTest, AnEmittedFlowerMaterialisesFallsAndLeavesBelowTheScreen) {
  ResetMapObjectPools();
  SpawnEnemy(13, 10, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  Enemy& flower = enemies[0];
  PlacePlayer(100, kPlayerStandY);
  Update(81);
  EXPECT_EQ(flower.y, 2 * 40 + 20) << "still while it materialises";
  Update(1);
  EXPECT_GT(flower.y, 2 * 40 + 20);
  Update(200);
  EXPECT_EQ(flower.state, 0);
}

// A slime that fell out of the stage leaves its slot on the first frame it is more than
// 200 px below the stage's bottom, for the spawners and reinforcements to take.
TEST_F(CreatureTest, ASlimeFallenBelowTheStageLeavesItsSlot) {
  ResetMapObjectPools();
  Enemy& slime = Put(17, 300, 100, 0);
  PlacePlayer(700, kPlayerStandY);
  player.isLit = 0;
  const int limit = game.mission.stageScreensY * 600 + 200;
  int before = slime.y;
  for (int f = 0; f < 400 && slime.state != kEnemyFree; ++f) {
    before = slime.y;
    Update(1);
  }
  EXPECT_EQ(slime.state, kEnemyFree);
  EXPECT_LE(before, limit) << "not earlier";
  EXPECT_GT(slime.y, limit);
  SpawnEnemy(12, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(&slime, &enemies[0]);
  EXPECT_EQ(slime.kind, 12) << "the slot is taken again";
}

TEST_F(CreatureTest, TheTouchOverlapsBothBoxes) {
  PlacePlayer(400, 300);
  // The touch box is x 410..420, y 310..351.
  struct Case {
    const char* name;
    int left, top, right, bottom;
    bool touches;
  };
  const std::vector<Case> cases = {
      {"overlapping", 405, 305, 415, 315, true},
      {"wholly inside", 412, 320, 418, 330, true},
      {"covering it", 300, 200, 500, 400, true},
      {"left of it", 380, 300, 410, 340, false},
      {"right of it, its left edge beyond the box", 421, 300, 460, 340, false},
      {"far right, wide", 430, 300, 900, 340, false},
      {"below it", 405, 351, 425, 380, false},
      {"above it", 405, 250, 425, 310, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TouchesPlayer(c.left, c.top, c.right, c.bottom), c.touches) << c.name;
}

TEST_F(CreatureTest, TheFairyStepsAtMostTwoPixelsAndTheBombSoldierTurnsAtTheEdge) {
  Enemy& fairy = Put(18, 400, 200, 0);
  PlacePlayer(100, 100);
  const int x0 = fairy.x, y0 = fairy.y;
  Update(2);
  EXPECT_EQ(fairy.subState, 1);
  EXPECT_GE(fairy.x, x0 - 4);
  EXPECT_GE(fairy.y, y0 - 4);
  EXPECT_LT(fairy.x, x0);
  EXPECT_EQ(fairy.facing, 1);

  Enemy& bomb = Put(12, 780, kFloorRow * 40 - 24, 0);
  bomb.subState = 2;
  Update(10);
  EXPECT_EQ(bomb.facing, 1) << "turned at the stage's right edge";
  EXPECT_LT(bomb.x, 786);
}

TEST_F(CreatureTest, DefeatedCreaturesPlayTheirEndAndFreeTheSlot) {
  struct Case {
    int kind, frames;
  };
  for (const Case c : {Case{12, 15}, Case{13, 33}, Case{17, 25}, Case{18, 41}}) {
    ResetEnemies();
    Enemy& e = Put(c.kind, 400, 200, 0);
    e.state = kEnemyDefeated;
    e.timer = 0;
    Update(c.frames - 1);
    EXPECT_EQ(e.state, kEnemyDefeated) << "kind " << c.kind;
    Update(1);
    EXPECT_EQ(e.state, 0) << "kind " << c.kind;
  }
}

// A shot an enemy's end spawned, placed from the point of its blast.
struct Spawned {
  int kind, dx, dy, facing, speedX;
  bool operator==(const Spawned&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Spawned& s) {
    return out << "shot " << s.kind << " at " << s.dx << "," << s.dy << " facing " << s.facing << " speed " << s.speedX;
  }
};

// A defeated spawner goes off as the creatures that explode end: once, a blast and the noise
// circle a blast makes at the same point, facing as it faces, and then its slot is freed; one
// about to emit emits no more. Before every frame of each creature's end a paused frame runs,
// which changes nothing: no timer, no shot, no slot freed, nothing emitted.
TEST_F(CreatureTest, ADefeatedSpawnerGoesOffAsAnExplodingCreatureEndsAndAPausedFrameChangesNothing) {
  struct Case {
    const char* name;
    int kind;
    bool explodes;
    int blastX, blastY;  // the blast's point from the enemy's
    int blastFrame;      // the frame of its end that spawns it
    int frames;          // its end, to the frame that frees the slot
  };
  const Case cases[] = {
      {"the bomb soldier", 12, true, 0, 0, 4, 15},
      {"a placed flower", 13, true, -20, -20, 1, 33},
      {"the spawner", 21, true, 0, 0, 1, 33},
      {"the slime", 17, false, 0, 0, 0, 25},
      {"the fairy", 18, false, 0, 0, 0, 41},
  };
  const std::vector<Spawned> blast = {{shot_kind::kExplosion, 0, 0, 1, 0},
                                      {shot_kind::kNoise, 0, 0, 1, kShotNoiseRadius}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A test of one kind's end alone, not of play: each row empties the enemy and shot slots
    // and puts a single enemy in the bare room, defeated directly, so that what its end does
    // is its own. The stages' enemies are met as a player meets them in the campaign tests.
    ResetEnemies();
    for (Shot& s : shots) s = Shot{};
    Enemy& e = Put(c.kind, 400, 200, 1, 10);
    // A spawner's next frame would emit. The slime and the fairy start their fades as their
    // first picture is drawn, paused or not, from values a new enemy already has.
    if (c.kind == 21) e.cycleCount = 19;
    e.state = kEnemyDefeated;
    e.timer = 0;
    std::vector<Spawned> spawned;
    std::vector<int> spawnedOn;
    int frames = 0;
    bool pauseChanged = false, emitted = false;
    while (e.state == kEnemyDefeated && frames < 100) {
      Enemy enemiesBefore[kEnemyCount];
      Shot shotsBefore[kShotSlots];
      std::memcpy(enemiesBefore, enemies, sizeof enemiesBefore);
      std::memcpy(shotsBefore, shots, sizeof shotsBefore);
      game.mission.paused = 1;
      Update(1);
      game.mission.paused = 0;
      pauseChanged = pauseChanged || std::memcmp(enemiesBefore, enemies, sizeof enemiesBefore) != 0 ||
                     std::memcmp(shotsBefore, shots, sizeof shotsBefore) != 0;
      Update(1);
      ++frames;
      for (int i = 0; i < kShotSlots; ++i) {
        const Shot& s = shots[i];
        if (s.active == 0 || shotsBefore[i].active != 0) continue;
        spawned.push_back({s.kind, s.x - (e.x + c.blastX), s.y - (e.y + c.blastY), s.facing, s.speedX});
        spawnedOn.push_back(frames);
      }
      for (const Enemy& other : enemies) emitted = emitted || (&other != &e && other.state != kEnemyFree);
    }
    EXPECT_FALSE(pauseChanged) << "a paused frame changed its end";
    EXPECT_FALSE(emitted);
    EXPECT_EQ(e.state, kEnemyFree);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(spawned, c.explodes ? blast : std::vector<Spawned>{});
    EXPECT_EQ(spawnedOn, std::vector<int>(spawned.size(), c.blastFrame));
  }
}

}  // namespace
