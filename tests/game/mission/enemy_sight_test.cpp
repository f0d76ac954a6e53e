/*
 * Checks what enemies see and what beams hit by calling EnemySightTest and BeamTest directly on
 * rooms built through the enemy fixture, with no frames played. Each test sets the scene through
 * shared globals: it places enemies, map objects and shots in their pools and writes flags on the
 * player and the mission, then reads the result and the side effects on those same globals.
 * Table-driven tests reset the pools before each case, because placing an enemy or an obstacle
 * adds to what earlier cases left behind. The alert tests go past the yes-or-no answer to its side
 * effects: the detection count, the alert countdown, reinforcements, music, enemy modes and
 * capture in a stealth mission.
 */
#include "game/mission/enemy_sight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/mission/mission_pools.h"
#include "game/mission/shots.h"
#include "runtime/api.h"
#include "tests/game/mission/enemy_fixture.h"
#include "tests/support/wave_fixture.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::kPlayerStandY;
using enemy_test::kStandY;
using enemy_test::Room;

// With the soldier at x 400 and the player at dx 300 (x 700), column 16 (x 640..680) lies between
// them, which the obstacle cases depend on.
constexpr int kSoldierX = 400;

// A soldier at x 400 on the floor, the player at dx from it, standing unless a case changes it.
struct SightCase {
  const char* name;
  // Look passes a range of 350, so 349 is seen and 350 is not: the reach is strictly less than the
  // range.
  int dx = 200;
  // 0 looks right and 1 looks left: at dx -200, a soldier facing 0 misses the player and one
  // facing 1 sees them.
  int facing = 0;  // of the soldier
  bool lit = true;
  // The cases expect 7 to swap light and dark, 6 to hide the player even during an alert, and 3 to
  // change nothing.
  int gadget = 0;
  bool alert = false;
  // Passed as EnemySightTest's last argument; when nonzero, an unlit player is seen.
  int darkSight = 0;
  bool crouching = false;
  bool hiding = false;
  bool walking = false;
  // Modes 2 and 3 see a player who is hiding still; mode 0 does not.
  int mode = 0;
  // Actions 21, 52 and 40 each leave the player unseen, whatever else holds.
  int action = 0;
  int life = 100;
  // Cells of column 16 (x 640..680) filled with a block (25) or a ladder (65), 0 none: row 8
  // is across the head's line, row 9 across the feet's.
  int headCell = 0, feetCell = 0;
  bool seen = false;
};

class SightTest : public EnemyTest {
 protected:
  void SetUp() override { Load(Room()); }

  // Gives every case a fresh soldier and fresh obstacles. It sets each player flag from the case,
  // so a flag one case sets never leaks into the next.
  bool Look(const SightCase& c) {
    ResetEnemies();
    ResetMapObjectPools();
    if (c.headCell != 0) SpawnMapObject(c.headCell, 16, 8, 0);
    if (c.feetCell != 0) SpawnMapObject(c.feetCell, 16, 9, 0);
    Enemy& e = Put(1, kSoldierX, kStandY, c.facing);
    e.mode = static_cast<uint8_t>(c.mode);
    PlacePlayer(kSoldierX + c.dx, kPlayerStandY);
    player.isLit = c.lit ? 1 : 0;
    player.selectedGadget = static_cast<uint8_t>(c.gadget);
    player.crouching = c.crouching ? 1 : 0;
    player.hiding = c.hiding ? 1 : 0;
    player.movingRight = c.walking ? 1 : 0;
    player.action = c.action;
    player.life = c.life;
    game.mission.alertCountdown = c.alert ? 500 : 0;
    // Rule 1 off, so a sighting is an ordinary alert and not a capture; AlertTest turns it on to
    // get a capture.
    game.shell.missionRules[1] = 0;
    // The arguments, traced by the tests below: the eye sits 0 pixels aside and 50 above the
    // enemy's point, the reach is 350, and the cone's half-width is 25 degrees, giving 155..205
    // looking left.
    return EnemySightTest(IndexOf(e), 0, -50, 350, 25, static_cast<uint8_t>(c.darkSight));
  }
};

TEST_F(SightTest, SeenOrNotByRangeConeLightHidingGadgetsAndObstacles) {
  const std::vector<SightCase> cases = {
      {.name = "in front, lit", .seen = true},
      {.name = "349 pixels away", .dx = 349, .seen = true},
      {.name = "350 pixels away is out of range", .dx = 350, .seen = false},
      {.name = "behind a soldier looking right", .dx = -200, .seen = false},
      {.name = "in front of a soldier looking left", .dx = -200, .facing = 1, .seen = true},
      {.name = "dark, no alert", .lit = false, .seen = false},
      {.name = "dark during an alert", .lit = false, .alert = true, .seen = true},
      {.name = "dark, the eyes see in the dark", .lit = false, .darkSight = 1, .seen = true},
      {.name = "light and dark reversed, in the light", .gadget = 7, .seen = false},
      {.name = "light and dark reversed, in the dark", .lit = false, .gadget = 7, .seen = true},
      {.name = "invisible", .gadget = 6, .seen = false},
      {.name = "invisible during an alert", .gadget = 6, .alert = true, .seen = false},
      {.name = "goggles change nothing", .gadget = 3, .seen = true},
      {.name = "crouching in front", .crouching = true, .seen = true},
      {.name = "hiding still", .hiding = true, .seen = false},
      {.name = "hiding but walking", .hiding = true, .walking = true, .seen = true},
      {.name = "hiding still from a soldier that noticed", .hiding = true, .mode = 2, .seen = true},
      {.name = "hiding still from an attacking soldier", .hiding = true, .mode = 3, .seen = true},
      {.name = "entering a hiding place", .action = 21, .seen = false},
      {.name = "at the goal", .action = 52, .seen = false},
      {.name = "leaving by a door", .action = 40, .seen = false},
      {.name = "no life left", .life = 0, .seen = false},
      {.name = "a block hides head and feet", .dx = 300, .headCell = 25, .feetCell = 25, .seen = false},
      {.name = "a block hides the head only", .dx = 300, .headCell = 25, .seen = true},
      {.name = "ladders never hide", .dx = 300, .headCell = 65, .feetCell = 65, .seen = true},
  };
  // Each case's name goes into the failure message, so a broken case is named and the other cases
  // still run.
  for (const SightCase& c : cases) EXPECT_EQ(Look(c), c.seen) << c.name;
}

TEST_F(SightTest, ThePointsAreComparedWithTheConeWithoutWrapping) {
  // Eye and head on one level: direction 0 (right) or 180 (left); a point two pixels above
  // the eye is 359 looking right, outside 0..25, and 181 looking left, inside 155..205.
  Enemy& e = Put(1, kSoldierX, kStandY, 0);
  // kStandY - 50 is the eye's height; adding 30 - 2 puts the head point, 30 above the player's
  // point, two pixels above the eye.
  PlacePlayer(kSoldierX + 100, kStandY - 50 + 30 - 2);
  player.crouching = 0;
  // Feet hidden by blocks so that only the head point counts.
  SpawnMapObject(25, 11, 9, 0);
  SpawnMapObject(25, 8, 9, 0);
  EXPECT_FALSE(EnemySightTest(IndexOf(e), 0, -50, 350, 25, 0)) << "direction 359 looking right";
  e.facing = 1;
  // The cone follows viewAngle, not facing, so both are turned for the look to the left.
  e.viewAngle = 180;
  PlacePlayer(kSoldierX - 100, kStandY - 50 + 30 - 2);
  EXPECT_TRUE(EnemySightTest(IndexOf(e), 0, -50, 350, 25, 0)) << "direction 181 looking left";
}

class AlertTest : public EnemyTest {
 protected:
  void SetUp() override {
    // Doors at columns 5 and 12 (code 2 in the doorway's upper cell), reinforced soldiers.
    auto b = Room();
    // The Byte write sets the reinforcement setting that SpawnReinforcements uses to put one
    // soldier under each door.
    b.Tile(5, 8, 2).Tile(12, 8, 2).Byte(2926, 2);
    Load(b);
    // The warning track must exist for CheckMusicPlaying to report the alert music.
    h_.WriteData("bzx/warning.ogg", testing_support::PcmWav(testing_support::SineTone(1, 22050, 2.0, 330.0), 1, 22050));
  }
  // Counts only live enemies (state nonzero); kind 2 are the reinforcements.
  int Count(int kind) const {
    int n = 0;
    for (const Enemy& e : enemies) n += e.state != 0 && e.kind == kind ? 1 : 0;
    return n;
  }
};

// Three sightings in turn: the first with no alert running, the second while one runs, the third
// after it has run out.
TEST_F(AlertTest, AFirstSightingStartsTheAlertOnceAndLaterOnesOnlyRenewIt) {
  Enemy& seer = Put(1, kSoldierX, kStandY, 0, 0, 0, {0, 0, 0, 0});
  Enemy& other = Put(1, 100, kStandY, 0);
  other.state = kEnemyAsleep;
  Enemy& knockedOut = Put(1, 150, kStandY, 0);
  knockedOut.state = kEnemyKnockedOut;
  Enemy& camera = Put(3, 300, 100, 0, 90);
  PlacePlayer(kSoldierX + 100, kPlayerStandY);

  ASSERT_TRUE(EnemySightTest(IndexOf(seer), 0, -50, 350, 25, 0));
  EXPECT_EQ(game.shell.detections, 1);
  EXPECT_EQ(game.mission.alertCountdown, 2000);
  EXPECT_EQ(game.mission.reinforcementsCalled, 1);
  EXPECT_EQ(Count(2), 2) << "one reinforced soldier under each door";
  EXPECT_EQ(CheckMusicPlaying(), 1) << "the alert music plays";
  EXPECT_EQ(seer.mode, 0) << "the soldier that saw is left to notice by itself";
  EXPECT_EQ(other.mode, 4) << "an asleep soldier searches once awake";
  EXPECT_EQ(knockedOut.mode, 0);
  EXPECT_EQ(camera.mode, 0);
  for (const Enemy& e : enemies) {
    if (e.state == 0 || e.kind != 2) continue;
    EXPECT_EQ(e.mode, 4) << "reinforcements start searching";
    // 9 * 40 + 20 = 380 is the middle of row 9, just below the door's cell in row 8.
    EXPECT_EQ(e.y, 9 * 40 + 20) << "one row below the door's cell";
    // With the player at x 500, a soldier under the door at column 12 whose x minus 20 exceeds 500
    // faces left (1), and one under column 5 faces right.
    EXPECT_EQ(e.facing, e.x - 20 > player.x ? 1 : 0) << "facing the player";
    EXPECT_EQ(e.alertBehaviour, 2);
  }

  // 700 stands for an alert part-way through. Stopping the music lets the next check show that a
  // renewal does not start it again.
  game.mission.alertCountdown = 700;
  StopMusic();
  ASSERT_TRUE(EnemySightTest(IndexOf(seer), 0, -50, 350, 25, 0));
  EXPECT_EQ(game.shell.detections, 1) << "a running alert is only renewed";
  EXPECT_EQ(game.mission.alertCountdown, 2000);
  EXPECT_EQ(Count(2), 2);
  EXPECT_EQ(CheckMusicPlaying(), 0) << "the music is not restarted";

  // A second alert in the same stage sends no one; a new stage can send them again.
  game.mission.alertCountdown = 0;
  // With the countdown at 0 this is a new alert and is counted, but reinforcementsCalled, still
  // set, keeps more soldiers from coming.
  ASSERT_TRUE(EnemySightTest(IndexOf(seer), 0, -50, 350, 25, 0));
  EXPECT_EQ(game.shell.detections, 2);
  EXPECT_EQ(Count(2), 2) << "reinforcements come once per stage";
  // ResetStageState clears the once-per-stage flag, so a later SpawnReinforcements sends soldiers
  // again.
  ResetStageState();
  EXPECT_EQ(game.mission.reinforcementsCalled, 0);
  SpawnReinforcements();
  EXPECT_EQ(Count(2), 2) << "a new stage sends them again";
}

TEST_F(AlertTest, AStealthMissionCatchesThePlayerUnlessTheEnemyIsExempt) {
  // Rule 1 on makes a sighting a capture (action 58) rather than an alert.
  game.shell.missionRules[1] = 1;
  Enemy& seer = Put(1, kSoldierX, kStandY, 0);
  PlacePlayer(kSoldierX + 100, kPlayerStandY);
  // Set to nonzero values so the capture can be seen to clear them.
  player.actionTimer = 12;
  player.climbing = 1;
  ASSERT_TRUE(EnemySightTest(IndexOf(seer), 0, -50, 350, 25, 0));
  EXPECT_EQ(player.action, 58);
  EXPECT_EQ(player.wasCaught, 1);
  EXPECT_EQ(player.actionTimer, 0);
  EXPECT_EQ(player.climbing, 0);
  EXPECT_EQ(game.mission.alertCountdown, 0) << "no alert";
  EXPECT_EQ(game.shell.detections, 0);

  // The capture moved the player into action 58; placing the player again and clearing wasCaught
  // starts the next check afresh.
  PlacePlayer(kSoldierX + 100, kPlayerStandY);
  player.wasCaught = 0;
  // A subState of 10 exempts the soldier, so even in a stealth mission its sighting starts an
  // alert with the full countdown of 2000.
  seer.subState = 10;
  ASSERT_TRUE(EnemySightTest(IndexOf(seer), 0, -50, 350, 25, 0));
  EXPECT_EQ(player.action, 0) << "an exempt enemy starts an ordinary alert";
  EXPECT_EQ(game.mission.alertCountdown, 2000);

  // The slime sees without any alert or capture.
  game.mission.alertCountdown = 0;
  Enemy& slime = Put(17, kSoldierX, kStandY, 0);
  // The slime looks from its own point (offset 0) and sees in the dark.
  ASSERT_TRUE(EnemySightTest(IndexOf(slime), 0, 0, 350, 25, 1));
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(game.mission.alertCountdown, 0);
}

// The player is behind the soldier by facing but inside the 180 cone. Only facing changes on a
// sighting, so the cone keeps its old angle.
TEST_F(AlertTest, TheSeenPlayerTurnsTheSoldierButNotItsView) {
  Enemy& e = Put(1, kSoldierX, kStandY, 0);
  e.viewAngle = 180;
  PlacePlayer(kSoldierX - 100, kPlayerStandY);
  ASSERT_TRUE(EnemySightTest(IndexOf(e), 0, -50, 350, 25, 0));
  EXPECT_EQ(e.facing, 1);
  EXPECT_EQ(e.viewAngle, 180.0f);
}

// A camera at x 400, y 300 aiming straight down at a player below it.
struct BeamCase {
  const char* name;
  bool lit = true;
  int gadget = 0;
  bool alert = false;
  // Passed as BeamTest's last argument: the beam still hits but raises no alert.
  bool quiet = false;
  bool hiding = false;
  // Any nonzero beamCooldown makes the beam miss.
  int cooldown = 0;
  int playerY = 500;  // 200 below the camera
  // Row 10 spans y 400..440, between the camera at y 300 and the player at y 500.
  int blockRow = -1;  // a block in column 10 at this row, between camera and player
  int code = 25;
  // Kind 7 blocks only on the beam's line (25 aside does not); kind 36 still blocks 45 aside.
  int shotKind = 0;  // a live shot of this kind at 100 below the camera, shotDx aside
  int shotDx = 0;
  int hit = 0;
  bool raisesAlert = false;
};

class BeamTestCases : public EnemyTest {
 protected:
  void SetUp() override { Load(Room()); }

  // The beam runs from (380, 300) to (380, 900), 600 long, so a player at y 940 is out of reach.
  int Run(const BeamCase& c) {
    ResetEnemies();
    ResetMapObjectPools();
    if (c.blockRow >= 0) SpawnMapObject(c.code, 9, c.blockRow, 0);
    ResetShots();
    if (c.shotKind != 0) {
      shots[0].kind = c.shotKind;
      shots[0].x = 380 + c.shotDx;
      shots[0].y = 400;
      shots[0].active = 1;
    }
    Enemy& cam = Put(3, 380, 300, 0, 90);
    cam.beamCooldown = static_cast<uint16_t>(c.cooldown);
    PlacePlayer(380, c.playerY);
    player.isLit = c.lit ? 1 : 0;
    player.selectedGadget = static_cast<uint8_t>(c.gadget);
    player.hiding = c.hiding ? 1 : 0;
    game.mission.alertCountdown = c.alert ? 300 : 0;
    // Cleared so the check that follows sees only this case's detection.
    game.shell.detections = 0;
    const int r = BeamTest(IndexOf(cam), 380, 300, 380, 900, 90, c.quiet ? 1 : 0);
    // An alert is counted only when none was running; the renewal case expects no count.
    EXPECT_EQ(game.shell.detections == 1, c.raisesAlert && !c.alert) << c.name;
    if (c.raisesAlert) {
      // The countdown goes back to 2000 whether the alert is new or renewed from 300.
      EXPECT_EQ(game.mission.alertCountdown, 2000) << c.name;
    }
    return r;
  }
};

TEST_F(BeamTestCases, HitOrNotByLightGadgetsObstaclesAndReach) {
  const std::vector<BeamCase> cases = {
      {.name = "lit player in the beam", .hit = 1, .raisesAlert = true},
      {.name = "quiet beam: no alert", .quiet = true, .hit = 1},
      {.name = "dark", .lit = false, .hit = 0},
      {.name = "dark during an alert: beams need light", .lit = false, .alert = true, .hit = 0},
      {.name = "reversed in the light", .gadget = 7, .hit = 0},
      {.name = "reversed in the dark", .lit = false, .gadget = 7, .hit = 1, .raisesAlert = true},
      {.name = "invisible", .gadget = 6, .hit = 0},
      {.name = "hiding still", .hiding = true, .hit = 0},
      {.name = "cooling down", .cooldown = 5, .hit = 0},
      {.name = "a block stops the beam", .blockRow = 10, .hit = 0},
      {.name = "a ladder does not", .blockRow = 10, .code = 65, .hit = 1, .raisesAlert = true},
      {.name = "beyond 600 pixels", .playerY = 300 + 640, .hit = 0},
      {.name = "a wall shot stops the beam", .shotKind = 7, .hit = 0},
      {.name = "a wall shot beside it does not", .shotKind = 7, .shotDx = 25, .hit = 1, .raisesAlert = true},
      {.name = "a shield shot stops it 45 pixels aside", .shotKind = 36, .shotDx = 45, .hit = 0},
      {.name = "other shots do not", .shotKind = 1, .hit = 1, .raisesAlert = true},
      {.name = "renewed during an alert", .alert = true, .hit = 1, .raisesAlert = true},
  };
  for (const BeamCase& c : cases) EXPECT_EQ(Run(c), c.hit) << c.name;
}

// Beams along the eight directions from the room's edge: the player stands 570 pixels along,
// and a block or a shield 500 pixels along, at the far end of the march, stops the beam
// whichever way it runs.
TEST_F(BeamTestCases, WhatStandsNearTheFarEndStopsABeamInEveryDirection) {
  enum class Stop { kNone, kBlock, kShield };
  for (const int dirX : {-1, 0, 1}) {
    for (const int dirY : {-1, 0, 1}) {
      if (dirX == 0 && dirY == 0) continue;
      for (const Stop stop : {Stop::kNone, Stop::kBlock, Stop::kShield}) {
        // The beam's geometry alone, on an empty room: each case places its own camera.
        ResetEnemies();
        ResetMapObjectPools();
        ResetShots();
        // Starting at the room's edge, opposite the way the beam runs, keeps the march inside the
        // room.
        const int startX = dirX > 0 ? 20 : dirX < 0 ? 780 : 400;
        const int startY = dirY > 0 ? 10 : dirY < 0 ? 590 : 300;
        // Scales diagonals so distances are measured along the beam. For 500 from (20, 10), each
        // axis gets 353, so the block sits at (373, 363), cell (9, 9), and the player at 570 sits
        // at (423, 413).
        const double unit = dirX != 0 && dirY != 0 ? 1.0 / std::sqrt(2.0) : 1.0;
        const auto along = [&](double d, int dir, int start) { return start + static_cast<int>(d * unit * dir); };
        const int blockX = along(500, dirX, startX), blockY = along(500, dirY, startY);
        if (stop == Stop::kBlock) SpawnMapObject(25, blockX / 40, blockY / 40, 0);
        if (stop == Stop::kShield) {
          shots[0].kind = 36;
          shots[0].x = blockX;
          shots[0].y = blockY;
          shots[0].active = 1;
        }
        Enemy& cam = Put(3, startX, startY, 0, 90);
        PlacePlayer(along(570, dirX, startX), along(570, dirY, startY));
        // The end is 600 along each axis, so a diagonal beam reaches about 848; the quiet flag
        // keeps hits from raising alerts between cases.
        const int hit = BeamTest(IndexOf(cam), static_cast<float>(startX), static_cast<float>(startY),
                                 static_cast<float>(startX + 600 * dirX), static_cast<float>(startY + 600 * dirY), 0, 1);
        EXPECT_EQ(hit, stop == Stop::kNone ? 1 : 0) << "direction " << dirX << ", " << dirY << ", stop "
                                                    << static_cast<int>(stop);
      }
    }
  }
}

TEST_F(BeamTestCases, ABeamAimedAtItsOwnStartEndsThere) {
  Enemy& cam = Put(3, 380, 300, 0, 90);
  // Run twice: once with the player's point on the start and once 10 below it, with the box still
  // holding the start.
  PlacePlayer(380, 300);
  // The player's box holds the start: a beam of no length crosses none of its edges.
  EXPECT_EQ(BeamTest(IndexOf(cam), 380, 300, 380, 300, 90, 0), 0);
  PlacePlayer(380, 310);
  EXPECT_EQ(BeamTest(IndexOf(cam), 380, 300, 380, 300, 90, 0), 0);
}

TEST_F(BeamTestCases, TheQuietBeamNeitherCatchesNorCounts) {
  game.shell.missionRules[1] = 1;
  // The turret's quiet beam hits the player but neither catches them nor adds to vrDiscoveries. A
  // camera's ordinary beam in the same stealth mission catches the player.
  Enemy& turret = Put(11, 380, 300, 0);
  PlacePlayer(380, 360);
  EXPECT_EQ(BeamTest(IndexOf(turret), 380, 300, 380, 900, 90, 1), 1);
  EXPECT_EQ(player.action, 0);
  EXPECT_EQ(game.mission.vrDiscoveries, 0);
  Enemy& cam = Put(3, 380, 300, 0, 90);
  EXPECT_EQ(BeamTest(IndexOf(cam), 380, 300, 380, 900, 90, 0), 1);
  EXPECT_EQ(player.action, 58) << "a camera catches the player in a stealth mission";
}

}  // namespace
