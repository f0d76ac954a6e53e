// The kind table held against what the routines do with it: every kind's pictures, read from
// the frame its routine draws, every drone's travel, and the effects of a round its row asks
// for. Each expectation is read from the kind's row, so that a routine reading the wrong part
// of its row fails here, whatever the row says.
//
// These are tests of one kind's routine alone, not of play: each row empties the enemy slots
// and puts a single enemy of the kind in a bare room, in the state under test set directly,
// so that what is drawn or done is that kind's alone. The stages and their enemies are played
// as a player meets them by the campaign and plan tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/data/enemy_kinds.h"
#include "game/mission/enemies.h"
#include "game/mission/shots.h"
#include "runtime/api.h"
#include "runtime/core/random.h"
#include "tests/game/mission/enemy_fixture.h"
#include "tests/support/image_fixture.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::kPlayerStandY;
using enemy_test::kStandY;
using enemy_test::Room;
using R = EnemyRoutine;

// One state in which a routine draws: how a fresh enemy of the kind is put into it, and which
// of its row's sheets (their places in the row's `sheets`) the routine draws it with.
struct DrawnState {
  R routine;
  const char* name;
  void (*set)(Enemy&);
  std::vector<int> sheets;
  bool looksAsPlaced = false;  // the very picture of the enemy as placed (a wreck's)
};

void Placed(Enemy&) {}
void Wrecked(Enemy& e) {
  e.state = kEnemyDefeated;
  e.timer2 = 50;  // past its first sparks
}
void Defeated(Enemy& e) { e.state = kEnemyDefeated; }
void Jammed(Enemy& e) { e.stunTimer = 50; }
void Emitted(Enemy& e, int frames) {
  e.recordByte1 = 1;
  e.timer2 = static_cast<uint16_t>(frames);
}

const DrawnState kDrawnStates[] = {
    {R::kNone, "placed", Placed, {}},
    {R::kFootSoldier, "standing", Placed, {0}},
    {R::kFootSoldier, "walking", [](Enemy& e) { e.initialBehaviour = 2; }, {0}},
    {R::kFootSoldier, "looking around", [](Enemy& e) { e.initialBehaviour = 1; }, {0}},
    {R::kFootSoldier, "dozing at his post", [](Enemy& e) { e.initialBehaviour = 4; }, {1}},
    {R::kFootSoldier, "smoking", [](Enemy& e) { e.initialBehaviour = 5; }, {0}},
    {R::kFootSoldier, "playing music", [](Enemy& e) { e.initialBehaviour = 6; }, {0}},
    {R::kFootSoldier, "noticing", [](Enemy& e) { e.mode = 2; }, {0}},
    {R::kFootSoldier, "firing the rifle", [](Enemy& e) { e.mode = 3; }, {0}},
    {R::kFootSoldier, "firing his own weapon",
     [](Enemy& e) {
       e.mode = 3;
       e.attackBehaviour = 1;
       e.equipment = 1;
     },
     {1}},
    {R::kFootSoldier, "in attack behaviour 2",
     [](Enemy& e) {
       e.mode = 3;
       e.attackBehaviour = 2;
     },
     {1}},
    {R::kFootSoldier, "sniping in an alert",
     [](Enemy& e) {
       e.mode = 4;
       e.alertBehaviour = 3;
     },
     {1}},
    {R::kFootSoldier, "suspicious", [](Enemy& e) { e.mode = 5; }, {0}},
    {R::kFootSoldier, "asleep from a dart", [](Enemy& e) { e.state = kEnemyAsleep; }, {0}},
    {R::kFootSoldier, "knocked down", [](Enemy& e) { e.state = kEnemyKnockedOut; }, {0}},
    {R::kFixedCamera, "watching", Placed, {0}},
    {R::kFixedCamera, "jammed", Jammed, {0}},
    {R::kFixedCamera, "wrecked", Wrecked, {0}, true},
    {R::kSweepingCamera, "watching", Placed, {0}},
    {R::kSweepingCamera, "jammed", Jammed, {0}},
    {R::kSweepingCamera, "wrecked", Wrecked, {0}, true},
    {R::kDrone, "flying", Placed, {0}},
    {R::kDrone, "jammed", Jammed, {0}},
    {R::kDrone, "wrecked", Wrecked, {0}, true},
    {R::kTurret, "watching", Placed, {0}},
    {R::kTurret, "jammed", Jammed, {0}},
    {R::kTurret, "wrecked: no longer drawn", Wrecked, {}},
    {R::kLaserPointer, "watching", Placed, {0}},
    {R::kDischargeTube, "discharging", Placed, {0}},
    {R::kBombSoldier, "standing", Placed, {0}},
    {R::kBombSoldier, "walking", [](Enemy& e) { e.subState = 2; }, {0}},
    {R::kBombSoldier, "exploding", Defeated, {0}},
    {R::kFlower, "watching", Placed, {0}},
    {R::kFlower, "firing", [](Enemy& e) { e.subState = 1; }, {0}},
    {R::kFlower, "defeated", Defeated, {0}},
    {R::kFlower, "emerging from a spawner", [](Enemy& e) { Emitted(e, 20); }, {1}},
    {R::kFlower, "half out of a spawner", [](Enemy& e) { Emitted(e, 60); }, {1}},
    {R::kFlower, "out of a spawner", [](Enemy& e) { Emitted(e, 90); }, {1}},
    {R::kSlime, "crawling", Placed, {0}},
    {R::kSlime, "chasing", [](Enemy& e) { e.subState = 1; }, {0}},
    {R::kSlime, "defeated", Defeated, {0}},
    {R::kFairy, "floating, glowing", Placed, {0, 1}},
    {R::kFairy, "chasing, glowing", [](Enemy& e) { e.subState = 1; }, {0, 1}},
    {R::kFairy, "defeated, glowing", Defeated, {0, 1}},
    {R::kSpawner, "waiting", Placed, {0}},
    {R::kSpawner, "charging", [](Enemy& e) { e.cycleCount = 150; }, {0}},
    {R::kSpawner, "defeated", Defeated, {0}},
};

// A hash of a frame's pixels, eight bytes at a time.
uint64_t FrameHash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ word) * 1099511628211ull;
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

class EnemyKindTableTest : public EnemyTest {
 protected:
  void SetUp() override {
    Load(Room());
    // One picture for every sheet, each pixel's colour its own (never black, the transparent
    // colour), so that another cell of a sheet is another picture. Put in one sheet's slot
    // at a time, it shows which sheets a frame is drawn with, whatever the blend.
    testing_support::Picture picture;
    picture.width = picture.height = 1024;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        picture.At(x, y) = {static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(y & 0xFF),
                            static_cast<uint8_t>(0x80 | (x >> 8) << 2 | y >> 8)};
      }
    }
    h_.WriteData("sheet_test.bmp", testing_support::MakeBmp(picture));
    picture_ = LoadGraph(h_.File("sheet_test.bmp").c_str());
    ASSERT_GT(picture_, 0);
    PlacePlayer(100, kPlayerStandY);
    player.isLit = 0;
  }
  void TearDown() override { DeleteGraph(picture_); }

  // The frame the enemy update draws with the picture in the slot of sheet n alone (0: in
  // none), paused so that nothing but the drawing happens.
  uint64_t FrameWithSheet(int n) {
    for (int sheet = 0; sheet <= LastEnemySheet(); ++sheet) {
      game.shell.graphs[enemy_sheet::Slot(sheet)] = n != 0 && sheet == n ? picture_ : 0;
    }
    game.mission.paused = 1;
    rt::SeedRandom(1);  // the same random draws (an emerging flower's line) in every frame
    ClearDrawScreen();
    UpdateEnemies();
    FlipScreen();
    game.mission.paused = 0;
    return FrameHash(h_.runtime().presenter().Last().pixels);
  }
  // The frame with each sheet in turn, from 0 (none) to the last.
  std::vector<uint64_t> FramesOfEverySheet() {
    std::vector<uint64_t> frames;
    for (int n = 0; n <= LastEnemySheet(); ++n) frames.push_back(FrameWithSheet(n));
    return frames;
  }
  static std::string Names(const std::set<int>& sheets) {
    std::string s = "{";
    for (int n : sheets) s += " " + std::to_string(n);
    return s + " }";
  }

  int picture_ = 0;
};

// Every kind in every state its routine draws in: the sheets in the frame are the ones its
// row lists for that state, and a wreck is the picture the machine had before.
TEST_F(EnemyKindTableTest, EveryKindDrawsEachStateWithTheSheetsItsRowNames) {
  for (const EnemyKindRow& row : kEnemyKinds) {
    int states = 0;
    for (const DrawnState& state : kDrawnStates) {
      if (state.routine != row.routine) continue;
      ++states;
      SCOPED_TRACE("kind " + std::to_string(row.kind) + ", " + state.name);
      std::vector<uint64_t> placed;
      if (state.looksAsPlaced) {
        ResetEnemies();
        Put(row.kind, 400, kStandY, 0, 90, 40);
        placed = FramesOfEverySheet();
      }
      ResetEnemies();
      Enemy& e = Put(row.kind, 400, kStandY, 0, 90, 40);
      state.set(e);
      const std::vector<uint64_t> frames = FramesOfEverySheet();
      std::set<int> drawn, expected;
      for (int n = 1; n < static_cast<int>(frames.size()); ++n) {
        if (frames[n] != frames[0]) drawn.insert(n);
      }
      for (int place : state.sheets) expected.insert(row.sheets[place].sheet);
      EXPECT_EQ(drawn, expected) << "drawn with sheets " << Names(drawn) << ", its row names " << Names(expected);
      if (state.looksAsPlaced) {
        EXPECT_EQ(frames, placed) << "not the picture it had before";
      }
    }
    EXPECT_GT(states, 0) << "kind " << row.kind << ": its routine has no drawn state in this table";
  }
}

// Every drone kind, from either end: it travels its first parameter plus one pixel along the
// way its row says (up and down, else across) and nothing the other way, waits 101 frames,
// turns and comes back; in its beam the player is shot at when its row says it is armed, and
// the alert is raised when not.
TEST_F(EnemyKindTableTest, EveryDroneTravelsAndFiresAsItsRowSays) {
  constexpr int kDistance = 30, kTravel = kDistance + 1, kWait = 101;
  int drones = 0;
  for (const EnemyKindRow& row : kEnemyKinds) {
    if (row.routine != R::kDrone) continue;
    ++drones;
    for (const int start : {0, 1}) {
      SCOPED_TRACE("kind " + std::to_string(row.kind) + (start == 0 ? ", starting right or down" : ", starting left or up"));
      ResetEnemies();
      PlacePlayer(100, kPlayerStandY);
      player.isLit = 0;
      // An across drone starts along its facing, an up-and-down one by its second parameter.
      Enemy& d = Put(row.kind, 400, 200, row.travelsUpDown ? 0 : start, kDistance, row.travelsUpDown ? start : 0);
      const int sign = start == 0 ? 1 : -1;
      const int dx = row.travelsUpDown ? 0 : sign, dy = row.travelsUpDown ? sign : 0;
      Update(kTravel);
      EXPECT_EQ(d.x, 400 + dx * kTravel);
      EXPECT_EQ(d.y, 200 + dy * kTravel);
      Update(kWait - 1);
      EXPECT_EQ(d.x, 400 + dx * kTravel) << "waits";
      EXPECT_EQ(d.y, 200 + dy * kTravel) << "waits";
      Update(1 + kTravel);
      EXPECT_EQ(d.x, 400) << "turned and came back";
      EXPECT_EQ(d.y, 200) << "turned and came back";
      if (!row.travelsUpDown) {
        EXPECT_EQ(d.viewAngle, start == 0 ? 150.0f : 30.0f) << "looks the way it goes";
      }
    }
    ResetEnemies();
    game.mission.alertCountdown = 0;
    Put(row.kind, 400, 200, 0, kDistance);
    PlacePlayer(730, kPlayerStandY);  // in its beam, 30 degrees below the right
    Update(2);  // sees him, then acts
    EXPECT_EQ(mission_test::CountShots(shot_kind::kAimedBullet), row.armed ? 1 : 0) << "kind " << row.kind;
    EXPECT_EQ(game.mission.alertCountdown != 0, !row.armed) << "kind " << row.kind;
    for (Shot& s : shots) s = Shot{};
  }
  EXPECT_GT(drones, 0);
}

// Every field of the record, to see what an update changed.
std::vector<double> Fields(const Enemy& e) {
  return {double(e.kind),      double(e.life),       double(e.x),          double(e.y),          double(e.speedX),
          double(e.speedY),    double(e.homeX),      double(e.homeY),      double(e.recordByte1), double(e.equipment),
          double(e.droneParam), double(e.facing),    double(e.state),      double(e.claimed),     double(e.param1),
          double(e.param2),    double(e.cycleCount), double(e.timer),      double(e.timer2),      double(e.modeTimer),
          double(e.stunTimer), double(e.alpha),      double(e.mode),       double(e.subState),    double(e.initialBehaviour),
          double(e.normalBehaviour), double(e.attackBehaviour), double(e.alertBehaviour), double(e.fallSpeed),
          double(e.inAir),     double(e.noGravity),  double(e.viewAngle),  double(e.pendingFacing),
          double(e.pendingTurnTimer), double(e.climbLevel), double(e.beamCooldown)};
}

// What the table of honoured effects says of each routine is what the routine does, for every
// kind: a jammed enemy's update changes nothing but its stun timer, counted down by one, and
// an enemy put to sleep is drawn asleep and wakes, exactly when its routine honours the
// effect. (The build refuses a row asking for an effect its routine does not honour.)
TEST_F(EnemyKindTableTest, ARoutineHonoursAJamAndASleepExactlyWhenItsTableSaysSo) {
  for (const EnemyKindRow& row : kEnemyKinds) {
    if (row.routine == R::kNone) continue;
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    const uint8_t honoured = EffectsHonouredBy(row.routine);

    ResetEnemies();
    Enemy& jammed = Put(row.kind, 400, kStandY, 0, 90, 40);
    Update(1);  // settled on the floor
    jammed.stunTimer = 200;
    Enemy expected = jammed;
    expected.stunTimer = 199;
    Update(1);
    EXPECT_EQ(Fields(jammed) == Fields(expected), (honoured & row_effect::kJam) != 0) << "the stun timer: " << jammed.stunTimer;

    ResetEnemies();
    Enemy& sleeper = Put(row.kind, 400, kStandY, 0, 90, 40);
    sleeper.state = kEnemyAsleep;
    sleeper.timer = 0;
    bool drawn = false;
    for (int f = 0; f < 500 && sleeper.state == kEnemyAsleep; ++f) {
      if (f == 100) {
        const std::vector<uint64_t> frames = FramesOfEverySheet();
        drawn = frames[static_cast<size_t>(row.sheets[0].sheet)] != frames[0];
      }
      Update(1);
    }
    const bool wakes = sleeper.state == kEnemyActive;
    EXPECT_EQ(wakes && drawn, (honoured & row_effect::kSleep) != 0) << "wakes " << wakes << ", drawn asleep " << drawn;
  }
}

// What the table says of a defeat and a wreck by the terminal is what the routine does, for
// every kind. Both leave the enemy in the defeated state with its timer at 0, as the rounds
// and the terminal do; it is put there in mid-air, as a defeat may find an enemy falling. A
// routine that honours the state ends the enemy (its slot freed) or keeps it a wreck where it
// stands for good, and either way nothing else happens to it: it neither moves, nor comes back,
// nor emits another enemy. A defeat is honoured by either, a terminal's wreck only by the
// wreck. A kind without a routine is never updated, so it stays as it was, whatever its table.
TEST_F(EnemyKindTableTest, ARoutineHonoursADefeatAndATerminalWreckExactlyWhenItsTableSaysSo) {
  constexpr int kInTheAir = 200, kFrames = 600;
  for (const EnemyKindRow& row : kEnemyKinds) {
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    const uint8_t honoured = EffectsHonouredBy(row.routine);
    ResetEnemies();
    for (Shot& s : shots) s = Shot{};
    Enemy& e = Put(row.kind, 400, kInTheAir, 0, 90, 40);
    e.state = kEnemyDefeated;
    e.timer = 0;
    bool freed = false, moved = false, cameBack = false, emitted = false;
    for (int f = 0; f < kFrames && !freed; ++f) {
      Update(1);
      freed = e.state == kEnemyFree;
      if (freed) break;
      moved = moved || e.x != 400 || e.y != kInTheAir;
      cameBack = cameBack || e.state != kEnemyDefeated;
      for (const Enemy& other : enemies) emitted = emitted || (&other != &e && other.state != kEnemyFree);
    }
    const bool quiet = !moved && !cameBack && !emitted;
    const bool ends = freed && quiet, staysAWreck = !freed && quiet;
    const std::string seen = std::string("freed ") + (freed ? "1" : "0") + ", moved " + (moved ? "1" : "0") +
                             ", left the defeated state " + (cameBack ? "1" : "0") + ", emitted " + (emitted ? "1" : "0");
    if (row.routine == R::kNone) {
      EXPECT_TRUE(staysAWreck) << seen;
      continue;
    }
    EXPECT_EQ(ends || staysAWreck, (honoured & row_effect::kDefeat) != 0) << "a defeat: " << seen;
    EXPECT_EQ(staysAWreck, (honoured & row_effect::kTerminalWreck) != 0) << "a terminal's wreck: " << seen;
  }
}

// The refusal itself, on rows a new kind might have: a slime that sparks jam, that a dart puts
// to sleep or that is a walking bomb does not build; the same effects on routines that honour
// them do.
constexpr EnemyKindRow kSlimeJammedBySparks{.rounds = RoundsMet::kKineticAndEnergy, .routine = R::kSlime, .jammedBySparks = true};
constexpr EnemyKindRow kSlimeSleepingOnDarts{.rounds = RoundsMet::kKinetic, .routine = R::kSlime, .darts = DartSleep::kAnyDart};
constexpr EnemyKindRow kSlimeWalkingBomb{.rounds = RoundsMet::kKineticAndEnergy, .routine = R::kSlime, .walkingBomb = true};
constexpr EnemyKindRow kDroneJammedBySparks{.routine = R::kDrone, .jammedBySparks = true};
constexpr EnemyKindRow kSoldierSleepingOnDarts{.rounds = RoundsMet::kKinetic, .routine = R::kFootSoldier, .darts = DartSleep::kStrongDartOnly};
static_assert(!RoutineHonoursRow(kSlimeJammedBySparks) && !RoutineHonoursRow(kSlimeSleepingOnDarts) &&
              !RoutineHonoursRow(kSlimeWalkingBomb));
static_assert(RoutineHonoursRow(kDroneJammedBySparks) && RoutineHonoursRow(kSoldierSleepingOnDarts));
// A foot soldier defeated by the laser or wrecked by a terminal, a slime a terminal wrecks or
// a figure without a routine that a dart puts to sleep does not build; a defeat of a creature
// or a machine, a wreck of a machine and a defeat of a kind without a routine (never updated)
// do.
constexpr EnemyKindRow kSoldierDefeatedByTheLaser{.rounds = RoundsMet::kKinetic, .routine = R::kFootSoldier, .defeatedBy = HeavyRounds::kLaser};
constexpr EnemyKindRow kSoldierWreckedByTerminal{.rounds = RoundsMet::kKinetic, .routine = R::kFootSoldier, .wreckedByTerminal = true};
constexpr EnemyKindRow kSlimeWreckedByTerminal{.rounds = RoundsMet::kKinetic, .routine = R::kSlime, .wreckedByTerminal = true};
constexpr EnemyKindRow kFigureSleepingOnDarts{.rounds = RoundsMet::kKinetic, .darts = DartSleep::kAnyDart};
constexpr EnemyKindRow kSpawnerDefeatedByTheLaser{.routine = R::kSpawner, .defeatedBy = HeavyRounds::kLaser};
constexpr EnemyKindRow kTurretDefeatedAndWrecked{.rounds = RoundsMet::kKineticAndEnergy, .routine = R::kTurret,
                                                 .defeatedBy = HeavyRounds::kLaserAndPiercing, .wreckedByTerminal = true};
constexpr EnemyKindRow kFigureDefeatedAndWrecked{.defeatedBy = HeavyRounds::kLaser, .wreckedByTerminal = true};
static_assert(!RoutineHonoursRow(kSoldierDefeatedByTheLaser) && !RoutineHonoursRow(kSoldierWreckedByTerminal) &&
              !RoutineHonoursRow(kSlimeWreckedByTerminal) && !RoutineHonoursRow(kFigureSleepingOnDarts));
static_assert(RoutineHonoursRow(kSpawnerDefeatedByTheLaser) && RoutineHonoursRow(kTurretDefeatedAndWrecked) &&
              RoutineHonoursRow(kFigureDefeatedAndWrecked));

}  // namespace
