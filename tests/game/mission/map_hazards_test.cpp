// The map's traps and switches met in play: spikes, the electric floor, the shutters with
// and without their key, the pitfall's timing, the control terminal and the spreading fire.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "platform/input/input.h"
#include "runtime/api.h"
#include "tests/game/mission/enemy_fixture.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::kFloorRow;
using enemy_test::kPlayerStandY;
using enemy_test::kStandY;
using testing_support::StageRecordBuilder;
namespace key = platform::key;
namespace act = player_action;

// The hazard column spans x 200 to 239; a player past x 240 has walked beyond it.
constexpr int kHazardColumn = 5;

// Linear search over the used map-object slots that returns the first slot of the given kind, or
// -1. Callers index the pool with the result directly, so the kind must be present.
int SlotOfKind(int kind) {
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    if (pools.mapObjects[i].kind == kind) return i;
  }
  return -1;
}

// Looks for an active shot of kind 27 at exactly the given stage position. WalkUntilHit converts
// the player's screen position to stage coordinates by adding scrollX and subtracting scrollY.
bool NoiseAt(int x, int y) {
  for (const Shot& s : shots) {
    if (s.active != 0 && s.kind == 27 && s.x == x && s.y == y) return true;
  }
  return false;
}

// One hazard row. The action, noise and passable fields are checked only on the branch that
// matches the damage field.
struct HazardCase {
  std::string name;
  int code, row;                 // laid at column kHazardColumn (the floor cell for row 10)
  std::function<void()> key;     // what the player holds, null for nothing
  int damage;                    // of the first hit, 0 for none
  int action;                    // the player's state after it
  bool noise;                    // a noise at the player's feet with the hit
  bool passable;                 // the player walks past the object
};

class MapHazardsTest : public EnemyTest {
 protected:
  // Walks right (at most the frames given) and returns the first hit's damage.
  int WalkUntilHit(int frames, int* action, bool* noise) {
    // Each Hold runs one frame with right held. Life is compared frame by frame, so only the first
    // hit's damage is returned, together with the action and noise on that frame.
    for (int f = 0; f < frames; ++f) {
      const int before = player.life;
      h_.Hold(1, {key::kRight});
      if (player.life != before) {
        *action = player.action;
        *noise = NoiseAt(player.x + game.mission.scrollX, player.y - game.mission.scrollY);
        return before - player.life;
      }
    }
    return 0;
  }
};

TEST_F(MapHazardsTest, WhatEachHazardDoesToAPlayerWalkingIntoIt) {
  const HazardCase cases[] = {
      {"spikes", 21, kFloorRow, nullptr, 200, act::kFlinch, false, false},
      {"electric block", 77, kFloorRow, nullptr, 20, act::kKnockedBack, true, false},
      {"shutter without its key", 58, kFloorRow - 2, nullptr, 0, 0, false, false},
      {"shutter with the key", 58, kFloorRow - 2, [] { game.shell.missionRules[7] = 1; }, 0, 0, false, true},
      {"item shutter without its item", 66, kFloorRow - 2, nullptr, 0, 0, false, false},
      {"item shutter with its item", 66, kFloorRow - 2, [] { game.files.checkpoint[61] = 1; }, 0, 0, false, true},
  };
  for (const HazardCase& c : cases) {
    SCOPED_TRACE(c.name);
    StageRecordBuilder b = enemy_test::Room();
    b.Tile(kHazardColumn, c.row, c.code);
    Load(b);
    // Both key flags are global, so each row clears them before its own key lambda sets one.
    game.shell.missionRules[7] = 0;
    game.files.checkpoint[61] = 0;
    if (c.key) c.key();
    // The spikes deal 200, which is more than the default life of 100 and so could not be measured
    // from it.
    player.life = 300;  // so that the spikes' hit can be measured
    int action = 0;
    bool noise = false;
    const int damage = WalkUntilHit(100, &action, &noise);
    EXPECT_EQ(damage, c.damage);
    if (c.damage != 0) {
      EXPECT_EQ(action, c.action);
      EXPECT_EQ(noise, c.noise);
      continue;
    }
    // The rows that reach this point deal no damage: a shutter's slot must be non-solid and active
    // 2 when opened, and solid and active 1 when closed.
    const MapObject& o = pools.mapObjects[SlotOfKind(c.code)];
    EXPECT_EQ(o.solid == 0, c.passable);
    EXPECT_EQ(o.active, c.passable ? 2 : 1);
    // 240 is the left edge of column 6, just past the shutter.
    EXPECT_EQ(player.x > (kHazardColumn + 1) * 40, c.passable) << "player at " << player.x;
  }
}

TEST_F(MapHazardsTest, EachSpikeBlockHurtsOnItsSpikedSideOnly) {
  // A block in the air at cell (8, 4); the player is put beside it on one side or the other
  // and the map objects run once.
  constexpr int kCellX = 8, kCellY = 4;
  // The block's cell starts at x 320 and y 160; each Side below sits just outside one face of that
  // cell.
  constexpr int kLeft = kCellX * 40, kTop = kCellY * 40;
  struct Side {
    int x, y;
  };
  const Side above{kLeft + 20, kTop - 50}, below{kLeft + 20, kTop + 80};
  const Side right{kLeft + 65, kTop + 10}, left{kLeft - 25, kTop + 10};
  const struct {
    const char* what;
    int kind;
    Side spiked, far;
  } cases[] = {
      {"spikes up", 21, above, below},
      {"spikes down", 22, below, above},
      {"spikes right", 23, right, left},
      {"spikes left", 24, left, right},
  };
  for (const auto& c : cases) {
    for (const bool onSpikes : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (onSpikes ? ", on the spiked side" : ", on the far side"));
      StageRecordBuilder b = enemy_test::Room();
      b.Tile(kCellX, kCellY, c.kind);
      Load(b);
      const Side at = onSpikes ? c.spiked : c.far;
      PlacePlayer(at.x, at.y);
      player.life = 300;
      player.invulnTimer = 0;
      UpdateMapObjects();
      // A hit on the spiked side takes 200, leaving 100 of the 300.
      EXPECT_EQ(player.life, onSpikes ? 100 : 300);
    }
  }
}

TEST_F(MapHazardsTest, TheElectricFloorSparesAPlayerStillInvulnerable) {
  // Only an invulnerability timer of 0 lets the 20-point shock through, turning 100 life into 80;
  // timers of 1 and 30 both spare the player.
  for (const int invulnerable : {0, 1, 30}) {
    SCOPED_TRACE(invulnerable);
    StageRecordBuilder b = enemy_test::Room();
    b.Tile(kHazardColumn, kFloorRow, 77);
    Load(b);
    // Standing on the electric block.
    PlacePlayer(kHazardColumn * 40 + 20, kPlayerStandY);
    player.invulnTimer = static_cast<uint16_t>(invulnerable);
    UpdateMapObjects();
    EXPECT_EQ(player.life, invulnerable == 0 ? 80 : 100);
  }
}

TEST_F(MapHazardsTest, TheElectricShockHoldsThePlayerFor51FramesAndTheShutterOpensIn12) {
  StageRecordBuilder b = enemy_test::Room();
  b.Tile(kHazardColumn, kFloorRow, 77);
  Load(b);
  int action = 0;
  bool noise = false;
  ASSERT_EQ(WalkUntilHit(150, &action, &noise), 20);
  const int x = player.x;
  h_.Hold(49, {key::kRight});  // the shock's frames 2 to 50
  EXPECT_EQ(player.action, act::kKnockedBack);
  EXPECT_EQ(player.x, x) << "no control while shocked";
  // Counting the hit frame, the shock has held the player for 50 frames; this 51st frame releases
  // them.
  h_.Hold(1, {key::kRight});
  EXPECT_NE(player.action, act::kKnockedBack);

  b = enemy_test::Room();
  b.Tile(kHazardColumn, kFloorRow - 2, 58);
  Load(b);
  // The key flag is set after Load, before the player walks up to the shutter.
  game.shell.missionRules[7] = 1;
  const MapObject& shutter = pools.mapObjects[SlotOfKind(58)];
  int frames = 0;
  while (shutter.stepCounter == 0 && frames < 150) {
    h_.Hold(1, {key::kRight});
    ++frames;
  }
  // stepCounter rises by 10 a frame, so reaching 120 takes 12 frames; the shutter stays solid
  // through frame 11.
  ASSERT_EQ(shutter.stepCounter, 10) << "rises 10 pixels on the frame it starts";
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[12]), 1);
  h_.Hold(10);
  EXPECT_EQ(shutter.solid, 1);
  h_.Hold(1);
  EXPECT_EQ(shutter.stepCounter, 120);
  EXPECT_EQ(shutter.solid, 0) << "open after 12 frames";
}

TEST_F(MapHazardsTest, APitfallOpensAfter60FramesStoodOnAndClosesOnThe275thFrameOpen) {
  StageRecordBuilder b;
  // The pitfall (code 61) sits at column 3, with column 4 left empty. A second floor two rows
  // lower catches the player after the fall.
  b.Row(kFloorRow, 0, 19, 25).Tile(3, kFloorRow, 0).Tile(4, kFloorRow, 0).Tile(3, kFloorRow, 61);
  b.Row(kFloorRow + 2, 0, 19, 25).Tile(1, kFloorRow - 1, 95);
  Load(b);
  const int slot = SlotOfKind(61);
  const MapObject& pit = pools.mapObjects[slot];
  int stood = 0;
  for (int f = 0; f < 300 && pit.solid != 0; ++f) {
    // Right is held until x reaches 160, column 4's left edge, and nothing is held after that.
    // Every frame on which the player stands on the pitfall's slot is counted.
    h_.Hold(1, {player.x < 4 * 40 ? key::kRight : 0});
    if (player.standOn == slot) ++stood;
  }
  EXPECT_EQ(stood, 60);
  ASSERT_EQ(pit.solid, 0);
  h_.Hold(30);
  EXPECT_GT(player.y, kPlayerStandY + 40) << "fell through";
  // The count starts at 31: the frame on which the pitfall opened plus the 30 frames just run.
  int open = 31;
  while (pit.solid == 0 && open < 400) {
    h_.Hold(1);
    ++open;
  }
  EXPECT_EQ(open, 275);
}

TEST_F(MapHazardsTest, AControlTerminalSwitchesOffEveryCameraDroneAndTurret) {
  StageRecordBuilder b = enemy_test::Room();
  // With the lights off, no machine sees the player walking to the terminal.
  b.Tile(kHazardColumn, kFloorRow - 1, 11).Lights(false);  // no machine sees the walk there
  Load(b);
  Enemy& camera = Put(3, 600, 100, 0, 90);
  Enemy& gunCamera = Put(6, 600, 100, 0, 90);
  Enemy& drone = Put(9, 560, 200, 0, 40);
  Enemy& turret = Put(11, 700, kStandY, 1, 300);
  Enemy& soldier = Put(1, 760, kStandY, 1, 0, 0, {4, 4, 0, 0});
  Enemy& tube = Put(15, 760, kStandY, 0, 0, 60);
  Enemy& pointer = Put(14, 760, 100, 0, 90);
  // A slot freed on an earlier stage keeps its kind.
  enemies[kEnemyCount - 1].kind = 5;
  for (int f = 0; f < 200 && player.x < kHazardColumn * 40 + 20; ++f) h_.Hold(1, {key::kRight});
  h_.Hold(1);
  ASSERT_EQ(player.terminalReach, 1);
  ASSERT_EQ(player.life, 100);
  h_.Hold(1, {key::kUp});
  EXPECT_EQ(player.action, act::kTerminal);
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[29]), 1);
  // Kinds 3, 6, 9 and 11 end defeated with timer 0, while the soldier and kinds 15 and 14 stay
  // active.
  for (const Enemy* e : {&camera, &gunCamera, &drone, &turret}) {
    EXPECT_EQ(e->state, kEnemyDefeated) << "kind " << e->kind;
    EXPECT_EQ(e->timer, 0) << "kind " << e->kind;
  }
  for (const Enemy* e : {&soldier, &tube, &pointer}) EXPECT_EQ(e->state, kEnemyActive) << "kind " << e->kind;
  EXPECT_EQ(enemies[kEnemyCount - 1].state, kEnemyFree);

  // The wrecks stay where they were and smoke; a lit player in their lines is neither seen
  // nor shot at.
  const int droneX = drone.x;
  // The shots are cleared so that any kind 22 or 26 shot found afterwards would have to come from
  // a wreck.
  ResetShots();
  PlacePlayer(600, kStandY);
  Update(200);
  EXPECT_EQ(game.mission.alertCountdown, 0);
  for (const Shot& s : shots) EXPECT_FALSE(s.active != 0 && (s.kind == 22 || s.kind == 26)) << "shot " << s.kind;
  EXPECT_EQ(drone.x, droneX);
  EXPECT_GE(camera.timer2, 10) << "the wreck's timer runs";
  EXPECT_EQ(camera.state, kEnemyDefeated);
}

TEST_F(MapHazardsTest, ABurningBlockSetsOffTheBombSoldiersInItsCross) {
  StageRecordBuilder b = enemy_test::Room();
  b.Tile(kHazardColumn, kFloorRow - 1, 92).Tile(kHazardColumn + 1, kFloorRow - 1, 92);
  Load(b);
  // The neighbouring burning block is taken as the next slot; the assert confirms it is the block
  // one cell to the right.
  MapObject& block = pools.mapObjects[SlotOfKind(92)];
  const MapObject& neighbour = pools.mapObjects[SlotOfKind(92) + 1];
  ASSERT_EQ(neighbour.x, block.x + 40);
  // A soldier's y of 22 px below the top of the cell above the floor row.
  const int y = (kFloorRow - 1) * 40 + 22;
  Enemy& near = Put(12, block.x - 10, y, 0);  // its box reaches into the cross's arm
  Enemy& far = Put(12, block.x - 40, y, 0);
  Enemy& above = Put(12, block.x + 20, y - 40, 0);
  // Setting active to 2 sets the left block alight.
  block.active = 2;
  for (int f = 0; f < 24; ++f) UpdateMapObjects();
  EXPECT_EQ(near.state, kEnemyActive);
  EXPECT_EQ(neighbour.active, 1);
  // On the 25th frame the fire spreads to the neighbour and defeats the soldiers in the cross. The
  // one 40 px to the left is outside the cross and stays active.
  UpdateMapObjects();
  EXPECT_EQ(neighbour.active, 2) << "the fire spreads on its 25th frame";
  EXPECT_EQ(near.state, kEnemyDefeated);
  EXPECT_EQ(near.timer, 0);
  EXPECT_EQ(above.state, kEnemyDefeated);
  EXPECT_EQ(far.state, kEnemyActive);

  // The shots are cleared so that only blasts from the two defeated soldiers are counted after
  // four enemy frames.
  ResetShots();
  for (int f = 0; f < 4; ++f) UpdateEnemies();
  int blasts = 0;
  for (const Shot& s : shots) blasts += s.active != 0 && s.kind == 31 ? 1 : 0;
  EXPECT_EQ(blasts, 2) << "each goes off on its fourth frame";
}

}  // namespace
