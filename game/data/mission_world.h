// The mission's world: every field and pool that mission play reads and writes (the game
// record's mission fields, the player, the map-object and decor pools, the enemy table, the
// shots and the aim probe, the effects and debris, the VR result), kept in one object so
// that what a stage's play changes can be reset, saved and restored as a whole.
#pragma once
#include <cstdint>

#include "game/data/player.h"
#include "game/data/stage_format.h"

constexpr int kDoorPairs = 10;
constexpr int kMapColumns = stage_record::kColumns;
constexpr int kMapRows = stage_record::kRows;
constexpr int kStageRecordBytes = stage_record::kBytes;
constexpr int kStageEnemyRecords = stage_record::kEnemyRecordCount;
constexpr int kEnemyRecordBytes = stage_record::kEnemyRecordBytes;

constexpr int kMapObjectSlots = 2700;
constexpr int kDecorSlots = 40;

struct MapObject {
  int32_t kind = 0;
  uint8_t solid = 0;
  int32_t x = 0, y = 0;  // world pixels of the cell's top-left corner
  int16_t active = 0;    // 0 gone (slot free), 1 normal, 2 destroyed / open / burning by kind
  int32_t stepCounter = 0;
  int16_t direction = 0;
  int16_t timers[4] = {};
  int32_t boxLeft = 0, boxRight = 0, boxTop = 0, boxBottom = 0;
};

struct MissionPools {
  MapObject mapObjects[kMapObjectSlots];
  MapObject decorObjects[kDecorSlots];
};

// One enemy of the stage. Coordinates are world pixels.
struct Enemy {
  int32_t kind = 0;  // 1..21
  int32_t life = 0;  // 100, 0 or -1 (no life): which rounds meet it, by its row's `rounds`
  int32_t x = 0, y = 0;
  int32_t speedX = 0, speedY = 0;  // a climb's target point while climbing
  int32_t homeX = 0, homeY = 0;
  uint8_t recordByte1 = 0;  // 1 marks a creature emitted by a spawner
  uint8_t equipment = 0;    // foot soldier's weapon 0..3
  uint8_t droneParam = 0;
  int32_t facing = 0;  // 0 right, 1 left
  int16_t state = 0;   // 0 free, 1 active, 2 destroyed or defeated, 4 knocked out, 5 asleep
  uint16_t claimed = 0;
  int32_t param1 = 0, param2 = 0;
  uint16_t cycleCount = 0;
  uint16_t timer = 0, timer2 = 0;
  uint16_t modeTimer = 0;
  uint16_t stunTimer = 0;
  int32_t alpha = 0;
  uint8_t mode = 0;      // foot soldier's behaviour mode 0..5
  uint8_t subState = 0;  // 10 exempts the enemy from capture in a stealth mission
  uint8_t initialBehaviour = 0, normalBehaviour = 0, attackBehaviour = 0, alertBehaviour = 0;
  int32_t fallSpeed = 0;
  uint8_t inAir = 0;
  uint8_t noGravity = 0;
  float viewAngle = 0;  // degrees: 0 right, 90 down, 180 left, 270 up
  uint8_t pendingFacing = 0;  // 99: no pending turn
  uint8_t pendingTurnTimer = 0;
  uint8_t climbLevel = 0;
  uint16_t beamCooldown = 0;
};

constexpr int kEnemyCount = 30;

constexpr int kShotSlots = 50;

// One shot. Positions are world pixels; the meaning of the counters depends on the kind.
struct Shot {
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  int32_t startX = 0, startY = 0;
  uint16_t active = 0;
  int32_t fall = 0;
  int32_t value1 = 0;  // case sideways speed, aimed bullet x velocity, barrier age
  int32_t value2 = 0;  // aimed bullet y velocity, wire length
  int32_t facing = 0;  // 0 right, 1 left
  uint16_t subCounter = 0;
  uint16_t frames = 0;  // 0 = first frame not yet run
  uint16_t counter1 = 0;
  uint16_t counter2 = 0;
  uint16_t age = 0;
  uint16_t rotation = 0;
  int32_t alpha = 0;
  int32_t lift = 0;
  int32_t started = 0;
  int32_t speedX = 0;  // also a noise circle's radius and an aimed bullet's damage
  int32_t speedY = 0;
  uint8_t owner = 0;  // 1: a player round fired straight down
  double angle = 0;   // radians, for drawing the laser and blaze rounds
};

// The probe that traces the laser sight: laid out like a shot, never in the pool.
struct AimProbe {
  int32_t kind = 0;
  int32_t x = 0, y = 0;
  int32_t startX = 0, startY = 0;
  uint16_t active = 0;
  int32_t facing = 0;
  int32_t endX = 0, endY = 0;
  int32_t alpha = 0;
  int32_t speedX = 0, speedY = 0;
};

constexpr int kEffectSlots = 40;
constexpr int kDebrisSlots = 30;
constexpr int kDebrisPieceSlots = 30;

struct Effect {
  int32_t x = 0, y = 0;
  int32_t growthX = 0;
  int32_t growthY = 0;  // or the fall speed
  int32_t param = 0;
  int32_t kind = 0;
  uint16_t active = 0;
  int32_t frame = 0;
  int32_t counter = 0;
  int32_t alpha = 0;
  int32_t angle = 0;  // or the spin
  int32_t extra1 = 0, extra2 = 0;
};

struct DebrisPiece {
  int32_t x = 0, y = 0;
  int32_t alpha = 0;
  int32_t fallSpeed = 0;
  int32_t launchSpeed = 0;
  int32_t drift = 0;
};

struct DebrisBurst {
  int32_t kind = 0;
  int32_t param = 0;
  int32_t sourceKind = 0;
  int32_t active = 0;
  DebrisPiece pieces[kDebrisPieceSlots];
  int32_t stepToggle = 0;
  int32_t soundPlayed = 0;
};

// A cleared VR mission's result time and its place among the mission's best times.
struct VrResultPanel {
  uint16_t time[3] = {};  // minutes, seconds, hundredths, penalties included
  uint8_t place = 0;      // 1..3, 0 when slower than all three
};

struct MissionWorld {
  // The game record's mission fields; the shell resets some of them.
  int32_t scrollX = 0, scrollY = 0;
  uint8_t paused = 0;
  int32_t mapObjectCount = 0;
  uint16_t alertCountdown = 0;
  uint16_t alertHold = 0;
  uint8_t reinforcementsCalled = 0;
  int16_t mapGrid[kMapColumns * kMapRows] = {};  // column-major: column * 45 + row
  uint8_t stageBuffer[kStageRecordBytes] = {};
  uint8_t doorDestinations[kDoorPairs][2] = {};
  uint16_t stageEnemyRecords[kStageEnemyRecords][kEnemyRecordBytes] = {};
  uint8_t stageScreensX = 1, stageScreensY = 1;
  uint8_t stageFlags[3] = {1, 1, 0};  // width, height, lights on
  uint16_t targetCount = 0;
  uint16_t stageTargetsDestroyed = 0;
  uint8_t reinforcementType = 0;
  uint8_t stageEventTriggered = 0;
  uint8_t openingScenePending = 0;
  int32_t skyLayerX[2] = {};
  int32_t skyLayerTick = 0;
  int32_t stageFade = 0;
  uint16_t vrDiscoveries = 0, vrHitsTaken = 0;
  uint16_t clockBlink = 0;
  uint8_t mapArea = 0, mapRoom = 0;
  uint8_t pauseMode = 0;
  uint8_t pauseMenuPage = 0;

  Player player;
  MissionPools pools;
  Enemy enemies[kEnemyCount];
  Shot shots[kShotSlots];
  AimProbe aimProbe;
  Effect effects[kEffectSlots];
  DebrisBurst debrisBursts[kDebrisSlots];
  VrResultPanel vrResultPanel;
};
