/*
 * Tests firing through the real frame loop: each test loads a flat stage, gives the player one
 * weapon, and presses Z and the arrow keys frame by frame. It then checks the player's action, aim
 * angle and rounds, the shots spawned, the sounds playing and the aim trace. Two frames of Z start
 * an aim and releasing Z fires; a fire interval must pass before the next aim, so cases wait
 * between shots. Shots, sounds and the player are global, so tests clear shots, re-arm and drain
 * sounds before each check. The last tests call the hand offsets, the aim probe and the
 * mission-start loadout directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/mission/mission_pools.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/game_data.h"
#include "platform/input/input.h"
#include "runtime/api.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/support/stage_fixture.h"

namespace {

using mission_test::MissionHarness;
using testing_support::StageRecordBuilder;
namespace key = platform::key;

using mission_test::kFloorRow;

using mission_test::CountShots;
using mission_test::FindShot;

class WeaponsTest : public ::testing::Test {
 protected:
  // Loads the record, then holds nothing for 10 frames so play is under way before the test
  // presses anything.
  void Start(const StageRecordBuilder& b) {
    ASSERT_TRUE(h_.LoadStage(b.bytes()));
    h_.Hold(10);
  }
  static StageRecordBuilder Flat() {
    StageRecordBuilder b;
    // A floor of code 25 across columns 0..19 on kFloorRow, with start tile 95 on the row above at
    // column 3.
    b.Row(kFloorRow, 0, 19, 25).Tile(3, kFloorRow - 1, 95);
    return b;
  }
  void Arm(int weapon, int rounds) {
    // Every other weapon is marked unowned, so only the armed one can be selected or counted.
    for (uint16_t& w : player.weapons) w = kNotOwned;
    player.weapons[weapon] = static_cast<uint16_t>(rounds);
    player.selectedWeapon = static_cast<int16_t>(weapon);
  }
  // Lets every sound played so far run out.
  void DrainSounds() { h_.runtime().audio().Render(48000 * 2); }
  void AimAndRelease() {
    // Two frames with Z start the aim; the following frame with Z released fires.
    h_.Hold(2, {key::kZ});
    h_.Hold(1);
  }
  // True only when the runtime reports the handle stored for that sound as playing.
  bool Playing(int sound) { return CheckSoundPlaying(game.shell.sounds[sound]) == 1; }

  MissionHarness h_;
};

// The aim keys while aiming: a held key turns the aim a degree a frame; a second press
// within 8 frames of letting the key go snaps the aim to the end of its side.
TEST_F(WeaponsTest, AimKeysTurnADegreeAFrameAndSnapOnASecondPressSoonAfter) {
  struct Step {
    int key;  // 0 none
    int frames;
  };
  const struct {
    const char* what;
    int startAngle;
    std::vector<Step> steps;
    int angle;
  } cases[] = {
      {"up held", 0, {{key::kUp, 10}}, 10},
      {"down held", 0, {{key::kDown, 10}}, -10},
      {"up pressed again 3 frames after", 0, {{key::kUp, 1}, {0, 3}, {key::kUp, 1}}, 60},
      {"up pressed again 8 frames after", 0, {{key::kUp, 1}, {0, 8}, {key::kUp, 1}}, 60},
      {"up pressed again 9 frames after", 0, {{key::kUp, 1}, {0, 9}, {key::kUp, 1}}, 2},
      {"up twice from below level", -20, {{key::kUp, 1}, {0, 2}, {key::kUp, 1}}, 0},
      {"down pressed again 3 frames after", 0, {{key::kDown, 1}, {0, 3}, {key::kDown, 1}}, -60},
      {"down twice from above level", 20, {{key::kDown, 1}, {0, 2}, {key::kDown, 1}}, 0},
      {"down between two ups", 0, {{key::kUp, 1}, {key::kDown, 1}, {key::kUp, 1}}, 1},
  };
  Start(Flat());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Arm(0, 5);
    h_.Hold(2, {key::kZ});
    ASSERT_EQ(player.action, player_action::kAiming);
    // The angle and both tap memories are set for each case, so a tap left from the previous case
    // cannot turn into a snap.
    player.aimAngle = static_cast<int16_t>(c.startAngle);
    player.aimUpTap = player.aimDownTap = 0;
    for (const Step& s : c.steps) {
      if (s.key != 0) {
        h_.Hold(s.frames, {key::kZ, s.key});
      } else {
        h_.Hold(s.frames, {key::kZ});
      }
    }
    EXPECT_EQ(player.aimAngle, c.angle);
    // Fire and let the fire interval run out before the next case aims.
    h_.Hold(30);
  }
}

// The aim is not levelled after a shot: the next plain press of the fire key fires at the
// tilt the last shot left, until a second tap levels it or a new stage starts level.
TEST_F(WeaponsTest, TheAimKeepsItsTiltForTheNextShotUntilLevelledOrANewStage) {
  Start(Flat());
  Arm(0, 9);
  h_.Hold(2, {key::kZ});
  // Twenty frames of down tilt the aim well below level before the release fires.
  h_.Hold(20, {key::kZ, key::kDown});
  h_.Hold(1);
  const int tilt = player.aimAngle;
  ASSERT_LT(tilt, -15);
  // Waits out the fire interval, clears shots, fires once and returns the round's vertical speed,
  // or -1000 when none spawned; a positive speed means the round goes down.
  const auto nextPlainShot = [&] {
    h_.Hold(30);
    ResetShots();
    AimAndRelease();
    const Shot* round = FindShot(0);
    return round == nullptr ? -1000 : round->speedY;
  };
  EXPECT_GT(nextPlainShot(), 0) << "the next shot goes down too";
  EXPECT_EQ(player.aimAngle, tilt);
  EXPECT_GT(nextPlainShot(), 0) << "and the one after";

  // Up tapped twice while aiming levels it.
  h_.Hold(30);
  // Two ups within eight frames of each other: the second press snaps the tilt from below level
  // back to 0.
  h_.Hold(2, {key::kZ});
  h_.Hold(1, {key::kZ, key::kUp});
  h_.Hold(2, {key::kZ});
  h_.Hold(1, {key::kZ, key::kUp});
  h_.Hold(1);
  EXPECT_EQ(player.aimAngle, 0);
  EXPECT_EQ(nextPlainShot(), 0) << "levelled";

  // A new stage starts level.
  h_.Hold(30);
  h_.Hold(2, {key::kZ});
  h_.Hold(20, {key::kZ, key::kUp});
  h_.Hold(1);
  ASSERT_GT(player.aimAngle, 15);
  // Reloading the stage clears the tilt without any tap.
  Start(Flat());
  EXPECT_EQ(player.aimAngle, 0);
  EXPECT_EQ(nextPlainShot(), 0) << "the new stage's first shot";
}

struct WeaponCase {
  int weapon;
  int sound;
  int caseKind;  // 0: none
};

TEST_F(WeaponsTest, EachWeaponUsesARoundSpawnsItsShotSoundsAndMakesNoise) {
  // Each row gives the weapon, the sound its shot plays, and the kind of case shot it throws, or 0
  // for none; weapon 11 is left out because it fires the wire.
  const WeaponCase cases[] = {
      {0, 32, 21}, {1, 32, 21}, {2, 0, 21},  {3, 23, 21}, {4, 10, 23}, {5, 10, 23},
      {6, 33, 23}, {7, 10, 0},  {8, 26, 0},  {9, 23, 0},  {10, 32, 21}, {12, 23, 21},
  };
  Start(Flat());
  for (const WeaponCase& c : cases) {
    ResetShots();
    Arm(c.weapon, 5);
    // Draining first means the gun-set and shot sounds checked below come from this case.
    DrainSounds();
    h_.Hold(2, {key::kZ});
    EXPECT_EQ(player.action, player_action::kAiming) << c.weapon;
    EXPECT_TRUE(Playing(7)) << "the gun-set sound, weapon " << c.weapon;
    h_.Hold(1);
    EXPECT_EQ(player.action, 0) << c.weapon;
    EXPECT_EQ(player.weapons[c.weapon], 4) << c.weapon;
    EXPECT_TRUE(Playing(c.sound)) << c.weapon;
    EXPECT_EQ(CountShots(c.weapon), 1) << c.weapon;
    // Every shot also spawns a noise shot of kind 27 at the player's world x.
    const Shot* noise = FindShot(27);
    ASSERT_NE(noise, nullptr) << c.weapon;
    EXPECT_EQ(noise->speedX, 400);
    EXPECT_EQ(noise->x, player.x + game.mission.scrollX);
    if (c.caseKind != 0) {
      EXPECT_EQ(CountShots(c.caseKind), 1) << c.weapon;
    } else {
      EXPECT_EQ(CountShots(21) + CountShots(23), 0) << c.weapon;
    }
    // The fire interval: the counter runs for 15 frames, and no new aim starts meanwhile.
    EXPECT_NE(player.fireCounter, 0);
    // Three more frames of held Z do not start a new aim, and fifteen idle frames bring the
    // counter back to 0.
    h_.Hold(3, {key::kZ});
    EXPECT_NE(player.action, player_action::kAiming) << "still firing, weapon " << c.weapon;
    h_.Hold(15);
    EXPECT_EQ(player.fireCounter, 0) << c.weapon;
  }
}

// The confirm press that started the stage (or moved a talk on) is the fire key: still held
// when play begins, it neither aims nor fires; the next press does.
TEST_F(WeaponsTest, AFireKeyHeldIntoTheStageFiresNothing) {
  // Loaded without Start's idle frames, so Z is down from the stage's first frames, like the key
  // that began the stage.
  ASSERT_TRUE(h_.LoadStage(Flat().bytes()));
  Arm(0, 5);
  h_.Hold(6, {key::kZ});
  EXPECT_NE(player.action, player_action::kAiming);
  h_.Hold(1);
  EXPECT_EQ(player.weapons[0], 5) << "the release fires nothing";
  h_.Hold(20);
  AimAndRelease();
  EXPECT_EQ(player.weapons[0], 4) << "a new press fires";
}

TEST_F(WeaponsTest, RoundsLeaveTheHandForTheAimBand) {
  struct Case {
    int handSet, angle, facing, dx, dy;
  };
  // Each row gives hand set, angle and facing, then the expected offset; facing 1 mirrors across,
  // though not always exactly (20 against -21 at 30 degrees), and angles fall into bands, so 0 and
  // 14 share an offset.
  const Case cases[] = {
      {1, 0, 0, 35, -20},  {1, 14, 1, -35, -20}, {1, 30, 0, 20, -43}, {1, 30, 1, -21, -43},
      {1, 45, 0, 8, -49},  {1, -15, 1, -35, -3}, {1, -44, 0, 28, 8},  {1, -60, 1, -21, 19},
      {2, 0, 0, 30, -14},  {2, 29, 1, -30, -27}, {2, -45, 1, -20, 24}, {2, 60, 0, 10, -47},
      {3, 50, 0, 30, -14}, {3, -50, 1, -30, -14},
  };
  for (const Case& c : cases) {
    const HandOffset h = HandPosition(c.handSet, c.angle, c.facing);
    EXPECT_EQ(h.dx, c.dx) << c.handSet << " " << c.angle << " " << c.facing;
    EXPECT_EQ(h.dy, c.dy) << c.handSet << " " << c.angle << " " << c.facing;
  }
  Start(Flat());
  Arm(0, 3);
  // With angle 30 and facing 1 set directly, the round must start at the table's offset (-21, -43)
  // from the player's world position.
  player.aimAngle = 30;
  player.facing = 1;
  h_.Hold(2, {key::kZ});
  // Keep the angle: nothing held but the release.
  h_.Hold(1);
  const Shot* round = FindShot(0);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->startX, player.x + game.mission.scrollX - 21);
  EXPECT_EQ(round->startY, player.y - game.mission.scrollY - 43);
  EXPECT_EQ(round->speedX, 17) << "cos(-30°) × 20 truncated";
  EXPECT_EQ(round->speedY, -9) << "sin(-30°) × 20 truncated";
}

// A round flies the way the player faces, also when the player turned on the frame the aim
// began; what is seen to fly the other way is its cartridge case, thrown out behind.
TEST_F(WeaponsTest, TheRoundFliesTheWayThePlayerFacesAndItsCaseTheOtherWay) {
  for (const int facing : {0, 1}) {
    Start(Flat());
    Arm(0, 3);
    // The player starts facing away and turns on the same frame Z goes down, so the round has to
    // take the new facing.
    player.facing = facing == 0 ? 1 : 0;
    const int turn = facing == 0 ? key::kRight : key::kLeft;
    h_.Hold(1, {turn, key::kZ});
    h_.Hold(1, {key::kZ});
    h_.Hold(1);
    EXPECT_EQ(player.facing, facing);
    const Shot* round = FindShot(0);
    ASSERT_NE(round, nullptr) << "facing " << facing;
    EXPECT_EQ(round->facing, facing);
    const int roundX = round->x;
    h_.Hold(4);
    const Shot* flying = FindShot(0);
    const Shot* shell = FindShot(shot_kind::kCase);
    ASSERT_NE(flying, nullptr) << "facing " << facing;
    ASSERT_NE(shell, nullptr) << "facing " << facing;
    // Facing 0 is rightward, so ahead is +x; facing 1 flips the sign.
    const int ahead = facing == 0 ? 1 : -1;
    EXPECT_GT((flying->x - roundX) * ahead, 0) << "facing " << facing << ": the round flies ahead";
    EXPECT_LT((shell->x - shell->startX) * ahead, 0) << "facing " << facing << ": the case flies behind";
  }
}

TEST_F(WeaponsTest, GadgetsChangeFiring) {
  Start(Flat());
  // Endless rounds: no round used.
  Arm(2, 3);
  // With gadget 9 the shot spends no round: 3 stays 3.
  player.selectedGadget = 9;
  AimAndRelease();
  EXPECT_EQ(player.weapons[2], 3);
  EXPECT_EQ(CountShots(2), 1);
  h_.Hold(20);
  // ... but an empty weapon still fires nothing and makes no sound.
  ResetShots();
  // With zero rounds there is no shot, no noise shot 27 and no sound 0, weapon 2's shot sound.
  Arm(2, 0);
  DrainSounds();
  AimAndRelease();
  EXPECT_EQ(CountShots(2), 0);
  EXPECT_EQ(CountShots(27), 0);
  EXPECT_FALSE(Playing(0));
  // The suppressor: sound 4 and no noise.
  ResetShots();
  Arm(2, 3);
  // Gadget 4 swaps weapon 2's sound 0 for sound 4 and drops the noise shot, while the round still
  // flies.
  player.selectedGadget = 4;
  DrainSounds();
  AimAndRelease();
  EXPECT_TRUE(Playing(4));
  EXPECT_FALSE(Playing(0));
  EXPECT_EQ(CountShots(2), 1);
  EXPECT_EQ(CountShots(27), 0);
}

TEST_F(WeaponsTest, TheWireNeedsARoundUsesNoneAndRetractsWithoutAHold) {
  Start(Flat());
  Arm(11, 1);
  player.selectedGadget = 4;
  DrainSounds();
  // A single frame of Z starts the wire, unlike the two-frame aim.
  h_.Hold(1, {key::kZ});
  EXPECT_EQ(player.action, player_action::kOnWire);
  EXPECT_EQ(player.wirePhase, 1);
  EXPECT_EQ(player.weapons[11], 1) << "the wire uses no round";
  EXPECT_TRUE(Playing(36)) << "the wire keeps its own sound under the suppressor";
  h_.Hold(20, {key::kZ});
  ASSERT_EQ(CountShots(11), 1);
  // With nothing held, the wire shot is gone within 60 frames and the player returns to action 0.
  h_.Hold(60);
  EXPECT_EQ(CountShots(11), 0);
  EXPECT_EQ(player.wirePhase, 0);
  EXPECT_EQ(player.action, 0);
  Arm(11, 0);
  h_.Hold(1, {key::kZ});
  EXPECT_EQ(player.wirePhase, 0) << "no wire without a round";
}

TEST_F(WeaponsTest, TheWireCatchesABlockOverhead) {
  StageRecordBuilder b = Flat();
  // A solid row at row 4 gives the wire a block overhead to catch; phase 2 and sound 37 follow.
  b.Row(4, 0, 19, 25);
  Start(b);
  Arm(11, 1);
  DrainSounds();
  h_.Hold(1, {key::kZ});
  h_.Hold(30);
  EXPECT_EQ(player.wirePhase, 2);
  EXPECT_EQ(CountShots(11), 1);
  EXPECT_TRUE(Playing(37));
  h_.Hold(1, {key::kX});
  EXPECT_EQ(player.wirePhase, 0) << "a jump lets go";
  EXPECT_EQ(CountShots(11), 0);
}

TEST_F(WeaponsTest, TheAimTraceStraightDownEndsBelowTheStage) {
  Start(Flat());
  // After Start, the reset removes the floor's map objects, so the probe meets nothing on its way
  // down.
  ResetStageState();  // no map objects at all: an open shaft
  // A probe from (400, 100) with speed (0, 20) steps straight down; its end is expected past 600
  // but no more than 50 plus one 20-pixel step beyond.
  StartAimProbe(2, 400, 100, 0, 0.0f, 20.0f);
  TraceAimLine();
  EXPECT_EQ(aimProbe.active, 0);
  EXPECT_EQ(aimProbe.endX, 400);
  EXPECT_GT(aimProbe.endY, 600);
  EXPECT_LE(aimProbe.endY, 600 + 50 + 20);
}

TEST_F(WeaponsTest, TheAimTraceStopsOnASolidObjectAndTheScreenSide) {
  Start(Flat());
  player.aimAngle = 0;
  player.facing = 0;
  // Starts the trace from the player's level aim, facing right.
  StartAimTrace();
  TraceAimLine();
  EXPECT_GT(aimProbe.endX, 850) << "a level trace over the floor runs off the screen";
  // A probe from x 140 going down has to stop within a few pixels of the floor row's top edge at
  // kFloorRow * 40.
  StartAimProbe(2, 140, 100, 0, 0.0f, 20.0f);
  TraceAimLine();
  EXPECT_GE(aimProbe.endY, kFloorRow * 40 - 5);
  EXPECT_LT(aimProbe.endY, kFloorRow * 40 + 20) << "stops at the floor";
}

TEST_F(WeaponsTest, MissionStartLoadouts) {
  struct Case {
    int mission;
    std::vector<std::pair<int, int>> weapons;
    bool radar;
    int selected;
  };
  // Each row gives the mission, the weapons owned with their rounds, whether gadget 2 is owned,
  // and the weapon selected; missions 6 and 11 own weapon 0 with no rounds.
  const Case cases[] = {
      {1, {{2, 1}, {12, 1}}, false, 2}, {2, {{0, 1}}, false, 0},  {7, {{0, 1}}, false, 0},
      {3, {{12, 1}}, false, 12},        {4, {{0, 2}}, false, 0},  {10, {{0, 1}}, true, 0},
      {11, {{0, 0}}, true, 0},          {19, {{12, 2}}, false, 12}, {21, {{2, 1}}, true, 2},
      {24, {{3, 1}, {9, 1}, {12, 1}}, false, 3}, {6, {{0, 0}}, false, 0},
  };
  for (const Case& c : cases) {
    // Each field starts stale, so the test shows that the loadout clears or overwrites it;
    // weapons[5] shows that unlisted weapons end up unowned.
    player.weapons[5] = 7;
    player.selectedGadget = 3;
    game.shell.missionNumber = static_cast<uint8_t>(c.mission);
    game.shell.detections = 4;
    game.shell.incapacitations = 5;
    game.shell.targetsDestroyed = 6;
    game.mission.stageTargetsDestroyed = 7;
    game.files.saveRecord[61] = game.files.checkpoint[66] = 9;
    player.life = 3;
    GiveMissionStartLoadout(0);
    int owned = 0;
    for (int w = 0; w <= 12; ++w) owned += player.weapons[w] != kNotOwned ? 1 : 0;
    EXPECT_EQ(owned, static_cast<int>(c.weapons.size())) << c.mission;
    for (auto [w, n] : c.weapons) EXPECT_EQ(player.weapons[w], n) << c.mission << " weapon " << w;
    EXPECT_EQ(player.gadgets[2] == 1, c.radar) << c.mission;
    EXPECT_EQ(player.gadgets[0], 1);
    EXPECT_EQ(player.selectedGadget, 0);
    EXPECT_EQ(player.selectedWeapon, c.selected) << c.mission;
    EXPECT_EQ(player.life, 100);
    EXPECT_EQ(game.shell.detections, 0);
    EXPECT_EQ(game.shell.incapacitations, 0);
    EXPECT_EQ(game.shell.targetsDestroyed, 0);
    EXPECT_EQ(game.mission.stageTargetsDestroyed, 0) << "the stage's own count of targets is the fourth";
    EXPECT_EQ(game.files.saveRecord[61], 0);
    EXPECT_EQ(game.files.checkpoint[66], 0);
  }
}

TEST_F(WeaponsTest, TheGrantReadsTheThirdCharactersUnlockBytes) {
  game.shell.character = 2;
  game.shell.missionNumber = 3;
  game.files.prefsFile[36] = 1;  // invisibility
  game.files.prefsFile[38] = 1;  // light reversal
  game.files.prefsFile[28] = 1;  // the first character's endless rounds: not this character's
  // Argument 0 grants nothing; with 1, character 2's bytes 36 and 38 grant gadgets 6 and 7, while
  // byte 28 grants nothing to this character.
  GiveMissionStartLoadout(0);
  EXPECT_EQ(player.gadgets[6], kNotOwned) << "no grant without the flag";
  GiveMissionStartLoadout(1);
  EXPECT_EQ(player.gadgets[6], 1);
  EXPECT_EQ(player.gadgets[7], 1);
  EXPECT_EQ(player.gadgets[9], kNotOwned);
}

}  // namespace
