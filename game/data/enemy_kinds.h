// The enemy kinds: what `Enemy.kind` holds and the first byte of a stage's enemy record, and
// the one table of what each kind is. The spawner, the enemy update, the rounds, the HUD, the
// sight tests, the asset lists, the stage editor and the data-set builder all read a kind's
// row; a kind's own behaviour is the routine its row names, which draws with the row's sheets
// and asks the row's flags, so that a variant of a kind is a row and its art.
#pragma once
#include <cstdint>

namespace enemy_kind {
constexpr int kEmptyRecord = 0;  // a record that places an enemy that never acts
constexpr int kSoldier = 1;
constexpr int kReinforcedSoldier = 2;
constexpr int kFixedCamera = 3;
constexpr int kSweepingCamera = 4;
constexpr int kFixedGunCamera = 5;
constexpr int kSweepingGunCamera = 6;
constexpr int kDroneAcross = 7;
constexpr int kDroneUpDown = 8;
constexpr int kGunDroneAcross = 9;
constexpr int kGunDroneUpDown = 10;
constexpr int kTurret = 11;
constexpr int kBombSoldier = 12;
constexpr int kFlower = 13;
constexpr int kLaserPointer = 14;
constexpr int kDischargeUp = 15;
constexpr int kDischargeDown = 16;
constexpr int kSlime = 17;
constexpr int kFairy = 18;
// Two kinds with a box and sheets of their own but no behaviour: never updated or drawn.
constexpr int kIdleFigureA = 19;
constexpr int kIdleFigureB = 20;
constexpr int kSpawner = 21;  // emits flowers
constexpr int kLast = kSpawner;
}  // namespace enemy_kind

// Sheet numbers n of the enemy sprites: graph slot 30 + n. The group of slots a screen change
// frees runs to the last sheet a row lists (asset_lists.cpp), and no further.
namespace enemy_sheet {
constexpr int kFirstSlot = 30;
constexpr int kSoldierA = 1, kSoldierB = 2, kReinforcedA = 3, kReinforcedB = 4;
constexpr int kSurveillanceCamera = 5, kGunCamera = 6, kTurret = 7, kDrone = 8;
constexpr int kDischargeTube = 10, kBombSoldier = 11, kFlower = 12, kLaserPointer = 13, kSlime = 14;
constexpr int kFairy = 15, kFairyGlow = 16, kIdleFigureA1 = 17, kIdleFigureA2 = 18, kIdleFigureB1 = 19;
constexpr int kIdleFigureB2 = 20, kSpawner = 21, kEmergingFlower = 22;
constexpr int Slot(int sheet) { return kFirstSlot + sheet; }
}  // namespace enemy_sheet

// Which update runs a kind: the foot soldiers' behaviour modes, the machines' or the
// creatures'; none: never updated or drawn.
enum class EnemyFamily : uint8_t { kNone, kInfantry, kMachine, kCreature };
// The routine a kind's update runs; its family follows from it.
enum class EnemyRoutine : uint8_t {
  kNone,
  kFootSoldier,
  kFixedCamera, kSweepingCamera, kDrone, kTurret, kLaserPointer, kDischargeTube,
  kBombSoldier, kFlower, kSlime, kFairy, kSpawner
};
constexpr EnemyFamily FamilyOfRoutine(EnemyRoutine routine) {
  switch (routine) {
    case EnemyRoutine::kNone: return EnemyFamily::kNone;
    case EnemyRoutine::kFootSoldier: return EnemyFamily::kInfantry;
    case EnemyRoutine::kFixedCamera:
    case EnemyRoutine::kSweepingCamera:
    case EnemyRoutine::kDrone:
    case EnemyRoutine::kTurret:
    case EnemyRoutine::kLaserPointer:
    case EnemyRoutine::kDischargeTube: return EnemyFamily::kMachine;
    case EnemyRoutine::kBombSoldier:
    case EnemyRoutine::kFlower:
    case EnemyRoutine::kSlime:
    case EnemyRoutine::kFairy:
    case EnemyRoutine::kSpawner: return EnemyFamily::kCreature;
  }
  return EnemyFamily::kNone;
}

// Which of the player's rounds meet a kind at all: the kinetic ones (darts, bullets, the laser,
// the ring), the energy ones (spark, plasma, pulse), or both. It is what `Enemy.life` holds:
// 100 (kinetic), -1 (no life: energy) or 0 (both). Nothing subtracts from that value, so it
// is no toughness: what a round does to a kind it meets is the row's darts, defeatedBy,
// jammedBySparks and walkingBomb.
enum class RoundsMet : uint8_t { kKinetic, kEnergy, kKineticAndEnergy };
constexpr int kNoLife = -1;
constexpr int LifeValueOf(RoundsMet rounds) {
  return rounds == RoundsMet::kKinetic ? 100 : rounds == RoundsMet::kEnergy ? kNoLife : 0;
}
constexpr bool KineticRoundsMeet(int life) { return life >= 0; }
constexpr bool EnergyRoundsMeet(int life) { return life <= 0; }
static_assert(KineticRoundsMeet(LifeValueOf(RoundsMet::kKinetic)) && !EnergyRoundsMeet(LifeValueOf(RoundsMet::kKinetic)) &&
              !KineticRoundsMeet(LifeValueOf(RoundsMet::kEnergy)) && EnergyRoundsMeet(LifeValueOf(RoundsMet::kEnergy)) &&
              KineticRoundsMeet(LifeValueOf(RoundsMet::kKineticAndEnergy)) &&
              EnergyRoundsMeet(LifeValueOf(RoundsMet::kKineticAndEnergy)));

// How the spawner sets a new enemy's view: not at all; 180 degrees facing left, else 0; the
// record's first parameter (a camera's or a laser's angle), its cycle started by the facing; or
// a drone's look down at 150 or 30 degrees, with its travel set from the second parameter.
enum class SpawnView : uint8_t { kNone, kAlongFacing, kFromParam1, kDroneLook };

// What the darts do to a kind: nothing, both darts put it to sleep, or only the strong dart.
enum class DartSleep : uint8_t { kNone, kAnyDart, kStrongDartOnly };
// Which heavy rounds defeat a kind (one the kinetic rounds meet): none, the laser's, or the
// laser's and the armour-piercing ones.
enum class HeavyRounds : uint8_t { kNone, kLaser, kLaserAndPiercing };

// How the data-set builder's sight model reckons with a placed kind: a guard's cone of sight;
// a fixed beam, a laser's fixed beam (from above its point, with the laser's own gap), a
// sweeping beam; a drone's beams, flying across or up and down; the turret's line along its
// floor; a discharge tube's reach; a fairy's flight across floors; a creature's crawl.
enum class SightModel : uint8_t {
  kNone, kGuard, kFixedBeam, kLaserBeam, kSweepingBeam, kDroneAcross, kDroneUpDown, kTurretLine, kDischarge, kFairy,
  kCreature
};
// The sight model follows from the routine, and for a drone from its travel.
constexpr SightModel SightOfRoutine(EnemyRoutine routine, bool travelsUpDown) {
  switch (routine) {
    case EnemyRoutine::kNone: return SightModel::kNone;
    case EnemyRoutine::kFootSoldier: return SightModel::kGuard;
    case EnemyRoutine::kFixedCamera: return SightModel::kFixedBeam;
    case EnemyRoutine::kSweepingCamera: return SightModel::kSweepingBeam;
    case EnemyRoutine::kDrone: return travelsUpDown ? SightModel::kDroneUpDown : SightModel::kDroneAcross;
    case EnemyRoutine::kTurret: return SightModel::kTurretLine;
    case EnemyRoutine::kLaserPointer: return SightModel::kLaserBeam;
    case EnemyRoutine::kDischargeTube: return SightModel::kDischarge;
    case EnemyRoutine::kFairy: return SightModel::kFairy;
    case EnemyRoutine::kBombSoldier:
    case EnemyRoutine::kFlower:
    case EnemyRoutine::kSlime:
    case EnemyRoutine::kSpawner: return SightModel::kCreature;
  }
  return SightModel::kNone;
}

// The radar's mark: a dot, or a dot with a tick on the side the enemy faces.
enum class RadarMark : uint8_t { kDot, kDotAndFacing };

// When the asset lists load a sheet: when a kind listing it is in the stage's enemy table;
// for every stage, whatever it holds (the soldiers come through the doors as reinforcements);
// or again on every call, after every other sheet.
enum class SheetLoad : uint8_t { kWhenPlaced, kEveryStage, kAgainLast };
struct EnemySheetFile {
  int sheet = 0;  // 0: none
  const char* path = nullptr;
  SheetLoad load = SheetLoad::kWhenPlaced;
};

// Hit box of a kind: left, top, right, bottom offsets from (x, y).
struct EnemyHitBox {
  int left, top, right, bottom;
};

// A name and its help line, as the stage editor lists them.
struct NamedEntry {
  const char* name = nullptr;
  const char* help = nullptr;
};

// The enemy settings the stage editor lets one change for a kind (the others are greyed).
namespace edit_setting {
constexpr uint8_t kEquipment = 1, kFacing = 2, kParam1 = 4, kParam2 = 8, kBehaviours = 16;
}
// The stage editor's help lines of a parameter: on its settings row, and while its value is
// stepped (null: none).
struct ParamHelp {
  const char* row = nullptr;
  const char* stepping = nullptr;
};
// How the stage editor words a placed enemy's facing: not at all, as the way it looks, or as
// the way it moves first.
enum class FacingWords : uint8_t { kNone, kLooks, kMovesFirst };
// A cell of an enemy sheet the stage editor draws for a placed kind, at an offset from its
// cell's corner; mirrored with a left facing, and a camera's cell chosen by its angle.
struct EditorPicture {
  int sheet = 0;  // 0: none
  int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
  bool mirrored = false;
  bool byAngle = false;
};

struct EnemyKindRow {
  int kind = 0;
  RoundsMet rounds = RoundsMet::kEnergy;
  EnemyRoutine routine = EnemyRoutine::kNone;
  // What the machines' and the spawner's routines ask: shoots instead of raising the alarm (a
  // camera, a drone); travels up and down, else across (a drone); discharges downward, else
  // upward (a tube); the kind it emits (the spawner).
  bool armed = false;
  bool travelsUpDown = false;
  bool dischargesDown = false;
  int emits = 0;
  SpawnView view = SpawnView::kNone;
  // Takes the record's four behaviours, and is sent searching when an alert starts: the
  // soldiers, and the empty record as the kinds below 3.
  bool readsBehaviours = false;
  bool hasBox = false;
  EnemyHitBox box = {};
  DartSleep darts = DartSleep::kNone;
  HeavyRounds defeatedBy = HeavyRounds::kNone;
  bool jammedBySparks = false;        // spark rounds stun it, and plasma rounds longer
  bool walkingBomb = false;           // spark rounds set it going; metal rounds blow it up first
  bool alertsOnSight = false;         // seeing the player starts an alert (or ends a stealth mission)
  bool beamSeenWithGoggles = false;   // its beam shows only through the goggles, in green
  bool wreckedByTerminal = false;     // a control terminal switches it off
  RadarMark radar = RadarMark::kDot;
  EnemySheetFile sheets[3] = {};
  // The stage editor's entry (no name: the editor does not offer the kind), the settings it
  // offers (edit_setting), their help lines and the picture of a placed one.
  NamedEntry editor = {};
  uint8_t editorSettings = 0;
  FacingWords facingWords = FacingWords::kNone;
  const char* facingHelp = nullptr;  // while the facing is chosen; null: the general line
  ParamHelp param1 = {}, param2 = {};
  EditorPicture pictures[2] = {};
};

namespace enemy_kind_rows {
using namespace enemy_kind;
using enum RadarMark;
using enum SheetLoad;
using Routine = EnemyRoutine;
using Rounds = RoundsMet;
using View = SpawnView;
using Darts = DartSleep;
using Words = FacingWords;
namespace es = enemy_sheet;
namespace setting = edit_setting;

constexpr EnemyHitBox kSoldierBox{-15, -55, 15, 20}, kMachineBox{-20, -10, 20, 20}, kSmallBox{-10, -10, 10, 20};
constexpr EnemySheetFile kSurveillanceCameraSheet{es::kSurveillanceCamera, "gsx/camera01.png", kWhenPlaced};
constexpr EnemySheetFile kGunCameraSheet{es::kGunCamera, "gsx/camera02.png", kWhenPlaced};
constexpr EnemySheetFile kDroneSheet{es::kDrone, "gsx/camera03.png", kAgainLast};
constexpr EnemySheetFile kTubeSheet{es::kDischargeTube, "gsx/ele01.png", kWhenPlaced};
constexpr EnemySheetFile kFlowerSheet{es::kFlower, "gsx/enemy_mad.png", kWhenPlaced};
constexpr EnemySheetFile kEmergingFlowerSheet{es::kEmergingFlower, "patch/enemy_mad2.png", kWhenPlaced};
constexpr uint8_t kCameraSettings = setting::kFacing | setting::kParam1 | setting::kParam2;
constexpr uint8_t kMoverSettings = setting::kFacing | setting::kParam1;
constexpr const char* kCameraFacingHelp = "カメラが最初に動く方向";
constexpr ParamHelp kAcrossTravelHelp{"UADが移動する距離を設定します。", "UADが左右に移動する距離。"};
constexpr ParamHelp kUpDownTravelHelp{"UADが移動する距離を設定します。", "UADが上下に移動する距離。"};
constexpr ParamHelp kAcrossStartHelp{"UADが最初に移動する方向（左右）を設定します。", "UADが最初に左右どちらに移動するか。(0:右　1:左)"};
constexpr ParamHelp kUpDownStartHelp{"UADが最初に移動する方向（上下）を設定します。", "UADが最初に上下どちらに移動するか。(0:下　1:上)"};
constexpr EditorPicture kSurveillanceCameraPicture{es::kSurveillanceCamera, -20, -25, 0, 0, 80, 80, false, true};
constexpr EditorPicture kGunCameraPicture{es::kGunCamera, -20, -25, 0, 0, 80, 80, false, true};
constexpr EditorPicture kDronePicture{es::kDrone, -20, -25, 0, 0, 80, 80, true, false};

// One row a kind, indexed by kind.
inline constexpr EnemyKindRow kRows[] = {
    // The empty record's enemy is never updated; it is spawned and alerted as the soldiers are.
    {.kind = kEmptyRecord, .rounds = Rounds::kKinetic, .view = View::kAlongFacing, .readsBehaviours = true, .alertsOnSight = true},
    {.kind = kSoldier, .rounds = Rounds::kKinetic, .routine = Routine::kFootSoldier, .view = View::kAlongFacing, .readsBehaviours = true, .hasBox = true, .box = kSoldierBox,
     .darts = Darts::kAnyDart, .alertsOnSight = true, .radar = kDotAndFacing,
     .sheets = {{es::kSoldierA, "gsx/enemy_01.png", kEveryStage}, {es::kSoldierB, "gsx/enemy_02.png", kEveryStage}},
     .editor = {"歩兵", "通常歩兵。麻酔弾で眠らせることが出来る。様々な行動パターンを持つ。"},
     .editorSettings = setting::kEquipment | setting::kFacing | setting::kBehaviours, .facingWords = Words::kLooks,
     .pictures = {{es::kSoldierA, -40, -55, 0, 0, 120, 108, true, false}}},
    {.kind = kReinforcedSoldier, .rounds = Rounds::kKinetic, .routine = Routine::kFootSoldier, .view = View::kAlongFacing, .readsBehaviours = true, .hasBox = true,
     .box = kSoldierBox, .darts = Darts::kStrongDartOnly, .alertsOnSight = true, .radar = kDotAndFacing,
     .sheets = {{es::kReinforcedA, "gsx/enemy_03.png", kEveryStage}, {es::kReinforcedB, "gsx/enemy_04.png", kEveryStage}},
     .editor = {"強化・歩兵", "強化された歩兵。強化麻酔弾で眠らせることが出来る。様々な行動パターンを持つ。"},
     .editorSettings = setting::kEquipment | setting::kFacing | setting::kBehaviours, .facingWords = Words::kLooks,
     .pictures = {{es::kReinforcedA, -40, -55, 0, 0, 120, 108, true, false}}},
    {.kind = kFixedCamera, .rounds = Rounds::kEnergy, .routine = Routine::kFixedCamera, .view = View::kFromParam1, .hasBox = true, .box = kMachineBox,
     .jammedBySparks = true, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kSurveillanceCameraSheet},
     .editor = {"固定監視カメラ", "向きが固定された監視カメラ。見つかると警戒モードに入ってしまう。"},
     .editorSettings = kCameraSettings, .facingWords = Words::kNone, .facingHelp = kCameraFacingHelp,
     .param1 = {"監視カメラが向いている角度を決定します。", "カメラの向いている角度。(常に固定)"}, .param2 = {"監視カメラが動作している時間を決定します。", "カメラの、動作と故障を繰り返す時間。(1秒は60)"},
     .pictures = {kSurveillanceCameraPicture}},
    {.kind = kSweepingCamera, .rounds = Rounds::kEnergy, .routine = Routine::kSweepingCamera, .view = View::kFromParam1, .hasBox = true,
     .box = kMachineBox, .jammedBySparks = true, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kSurveillanceCameraSheet},
     .editor = {"旋回監視カメラ", "旋回して監視するカメラ。見つかると警戒モードに入ってしまう。"},
     .editorSettings = kMoverSettings, .facingWords = Words::kMovesFirst, .facingHelp = kCameraFacingHelp,
     .param1 = {"監視カメラが最初に向いている角度を決定します。", "カメラが最初に向いている角度。"},
     .pictures = {kSurveillanceCameraPicture}},
    {.kind = kFixedGunCamera, .rounds = Rounds::kEnergy, .routine = Routine::kFixedCamera, .armed = true, .view = View::kFromParam1, .hasBox = true,
     .box = kMachineBox, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kGunCameraSheet},
     .editor = {"固定ガンカメラ", "向きが固定されたガンカメラ。見つかると発砲してくる。警戒モードには入らない。"},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst, .facingHelp = kCameraFacingHelp,
     .param1 = {"監視カメラが向いている角度を決定します。", "カメラの向いている角度。(常に固定)"}, .param2 = {"監視カメラが動作している時間を決定します。", "カメラの、動作と故障を繰り返す時間。(1秒は60)"},
     .pictures = {kGunCameraPicture}},
    {.kind = kSweepingGunCamera, .rounds = Rounds::kEnergy, .routine = Routine::kSweepingCamera, .armed = true, .view = View::kFromParam1, .hasBox = true,
     .box = kMachineBox, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kGunCameraSheet},
     .editor = {"旋回ガンカメラ", "旋回して監視するガンカメラ。見つかると発砲してくる。警戒モードには入らない。"},
     .editorSettings = kMoverSettings, .facingWords = Words::kMovesFirst, .facingHelp = kCameraFacingHelp,
     .param1 = {"監視カメラが最初に向いている角度を決定します。", "カメラが最初に向いている角度。"},
     .pictures = {kGunCameraPicture}},
    {.kind = kDroneAcross, .rounds = Rounds::kEnergy, .routine = Routine::kDrone, .view = View::kDroneLook, .hasBox = true, .box = kMachineBox,
     .jammedBySparks = true, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kDroneSheet},
     .editor = {"横UAD", "空中浮遊し、横移動しながら監視するカメラ。見つかると警戒モードに入ってしまう。"},
     .editorSettings = kMoverSettings, .facingWords = Words::kMovesFirst, .param1 = kAcrossTravelHelp, .param2 = kAcrossStartHelp,
     .pictures = {kDronePicture}},
    {.kind = kDroneUpDown, .rounds = Rounds::kEnergy, .routine = Routine::kDrone, .travelsUpDown = true, .view = View::kDroneLook, .hasBox = true, .box = kMachineBox,
     .jammedBySparks = true, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kDroneSheet},
     .editor = {"縦UAD", "空中浮遊し、縦移動しながら監視するカメラ。見つかると警戒モードに入ってしまう。"},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst, .param1 = kUpDownTravelHelp, .param2 = kUpDownStartHelp,
     .pictures = {kDronePicture}},
    {.kind = kGunDroneAcross, .rounds = Rounds::kEnergy, .routine = Routine::kDrone, .armed = true, .view = View::kDroneLook, .hasBox = true,
     .box = kMachineBox, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kDroneSheet},
     .editor = {"横ガンUAD", "空中浮遊し、横移動しながら監視するガンカメラ。見つかると発砲してくる。警戒モードには入らない。"},
     .editorSettings = kMoverSettings, .facingWords = Words::kMovesFirst, .param1 = kAcrossTravelHelp, .param2 = kAcrossStartHelp,
     .pictures = {kDronePicture}},
    {.kind = kGunDroneUpDown, .rounds = Rounds::kEnergy, .routine = Routine::kDrone, .armed = true, .travelsUpDown = true, .view = View::kDroneLook, .hasBox = true,
     .box = kMachineBox, .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {kDroneSheet},
     .editor = {"縦ガンUAD", "空中浮遊し、縦移動しながら監視するガンカメラ。見つかると発砲してくる。警戒モードには入らない。"},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst, .param1 = kUpDownTravelHelp, .param2 = kUpDownStartHelp,
     .pictures = {kDronePicture}},
    {.kind = kTurret, .rounds = Rounds::kEnergy, .routine = Routine::kTurret, .view = View::kAlongFacing, .hasBox = true, .box = kMachineBox,
     .alertsOnSight = true, .wreckedByTerminal = true,
     .sheets = {{es::kTurret, "gsx/turret.png", kWhenPlaced}},
     .editor = {"タレット", "左右を交互に向きながら監視する無人機銃。見つかると発砲してくる。警戒モードには入らない。"},
     .editorSettings = kMoverSettings, .facingWords = Words::kMovesFirst,
     .param1 = {"タレットが現在の方向を向いている時間を設定します。", "タレットが向いている方向を維持する時間。(1秒は60)"},
     .pictures = {{es::kTurret, -30, -5, 0, 0, 100, 40, true, false}}},
    {.kind = kBombSoldier, .rounds = Rounds::kKineticAndEnergy, .routine = Routine::kBombSoldier, .hasBox = true, .box = {-14, 0, 14, 24}, .walkingBomb = true,
     .alertsOnSight = true, .sheets = {{es::kBombSoldier, "gsx/enemy_bomb.png", kWhenPlaced}},
     .editor = {"ボム兵", "スパーク弾で起動できる歩く爆弾。メタル弾で撃つと爆発させ、周囲の壊せるブロックを破壊する。"},
     .editorSettings = 0, .facingWords = Words::kMovesFirst,
     .pictures = {{es::kBombSoldier, 0, 9, 160, 0, 40, 40, false, false}}},
    // Its second sheet is the art of a flower a spawner emits (the spawner loads it too).
    {.kind = kFlower, .rounds = Rounds::kKinetic, .routine = Routine::kFlower, .hasBox = true, .box = kSmallBox, .defeatedBy = HeavyRounds::kLaserAndPiercing,
     .alertsOnSight = true, .sheets = {kFlowerSheet, kEmergingFlowerSheet},
     .editor = {"リュネラ", "機械仕掛けの花。プレイヤーが灯りに入ると、地形貫通の炎の弾を撃ってくる。"},
     .editorSettings = setting::kFacing, .facingWords = Words::kMovesFirst,
     .pictures = {{es::kFlower, 10, -3, 0, 0, 40, 40, true, false}}},
    {.kind = kLaserPointer, .rounds = Rounds::kEnergy, .routine = Routine::kLaserPointer, .view = View::kFromParam1, .hasBox = true, .box = kSmallBox,
     .alertsOnSight = true, .beamSeenWithGoggles = true,
     .sheets = {{es::kLaserPointer, "patch/enemy_pointa.png", kWhenPlaced}},
     .editor = {"レーザーポインタ", "肉眼で確認できない光線で監視するカメラ。暗視ゴーグルを装備することで光線を視認できる。"},
     .editorSettings = setting::kParam1 | setting::kParam2, .facingWords = Words::kMovesFirst,
     .param1 = {"レーザーポインタが向いている角度を設定します。", "レーザーポインタが向いている角度。(常に固定)"}, .param2 = {"レーザーポインタが動作している時間を設定します。", "レーザーポインタの、動作と故障を繰り返す時間。(1秒は60)"},
     .pictures = {{es::kLaserPointer, 0, -10, 0, 0, 40, 40, true, false}}},
    {.kind = kDischargeUp, .rounds = Rounds::kEnergy, .routine = Routine::kDischargeTube, .hasBox = true, .box = kSmallBox, .alertsOnSight = true,
     .sheets = {kTubeSheet},
     .editor = {"放電管-上向き", "上に向かって電撃を放つ管。電撃に触れるとダメージと騒音を発生してしまう。"},
     .editorSettings = setting::kParam1 | setting::kParam2, .facingWords = Words::kMovesFirst,
     .param1 = {"放電の大きさを設定します。", "放電の大きさ。(0:小　1:大)"}, .param2 = {"放電している時間を設定します。", "放電時間。(1秒は60)"},
     .pictures = {{es::kDischargeTube, 0, 0, 0, 0, 40, 40, false, false}}},
    {.kind = kDischargeDown, .rounds = Rounds::kEnergy, .routine = Routine::kDischargeTube, .dischargesDown = true, .hasBox = true, .box = kSmallBox,
     .alertsOnSight = true, .sheets = {kTubeSheet},
     .editor = {"放電管-下向き", "下に向かって電撃を放つ管。電撃に触れるとダメージと騒音を発生してしまう。"},
     .editorSettings = setting::kParam1 | setting::kParam2, .facingWords = Words::kMovesFirst,
     .param1 = {"放電の大きさを設定します。", "放電の大きさ。(0:小　1:大)"}, .param2 = {"放電している時間を設定します。", "放電時間。(1秒は60)"},
     .pictures = {{es::kDischargeTube, 0, 0, 0, 120, 40, 40, false, false}}},
    {.kind = kSlime, .rounds = Rounds::kKinetic, .routine = Routine::kSlime, .hasBox = true, .box = {-15, -2, 15, 19},
     .defeatedBy = HeavyRounds::kLaserAndPiercing, .sheets = {{es::kSlime, "gsx/enemy_slaim.png", kWhenPlaced}},
     .editor = {"スライム", "ソーマの力によって生み出された、妖怪の出来損ない。プレイヤーが暗闇にいても索敵範囲内なら向かって来る。"},
     .editorSettings = setting::kFacing, .facingWords = Words::kMovesFirst,
     .pictures = {{es::kSlime, 0, 8, 0, 0, 40, 40, true, false}}},
    {.kind = kFairy, .rounds = Rounds::kKinetic, .routine = Routine::kFairy, .hasBox = true, .box = {-15, -40, 15, 20},
     .defeatedBy = HeavyRounds::kLaserAndPiercing,
     .sheets = {{es::kFairy, "gsx/enemy_yousei_1.png", kWhenPlaced}, {es::kFairyGlow, "gsx/enemy_yousei_2.png", kWhenPlaced}},
     .editor = {"妖精", "ソーマの力によって生み出された妖怪。特殊な弾丸で倒すことが出来る。"},
     .editorSettings = setting::kFacing, .facingWords = Words::kMovesFirst,
     .pictures = {{es::kFairyGlow, -30, -50, 0, 0, 120, 108, true, false}, {es::kFairy, -30, -50, 0, 0, 120, 108, true, false}}},
    {.kind = kIdleFigureA, .rounds = Rounds::kEnergy, .hasBox = true, .box = kSoldierBox, .defeatedBy = HeavyRounds::kLaser,
     .sheets = {{es::kIdleFigureA1, "patch/m_oruha1.png", kWhenPlaced}, {es::kIdleFigureA2, "gsx/m_oruha2.png", kWhenPlaced}},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst},
    {.kind = kIdleFigureB, .rounds = Rounds::kEnergy, .hasBox = true, .box = kSoldierBox, .defeatedBy = HeavyRounds::kLaser,
     .sheets = {{es::kIdleFigureB1, "patch/o_tevani1.png", kWhenPlaced}, {es::kIdleFigureB2, "gsx/o_tevani2.png", kWhenPlaced}},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst},
    // The spawner has no box: no round nor map object meets it. It needs the flower's sheet for
    // the flowers it emits.
    {.kind = kSpawner, .rounds = Rounds::kEnergy, .routine = Routine::kSpawner, .emits = kFlower, .defeatedBy = HeavyRounds::kLaser,
     .sheets = {{es::kSpawner, "patch/pirel.png", kWhenPlaced}, kFlowerSheet,
                kEmergingFlowerSheet},
     .editorSettings = kCameraSettings, .facingWords = Words::kMovesFirst},
};
}  // namespace enemy_kind_rows

inline constexpr const EnemyKindRow (&kEnemyKinds)[enemy_kind::kLast + 1] = enemy_kind_rows::kRows;

// The row of a kind, or null for a value that names no kind (a damaged record's).
constexpr const EnemyKindRow* FindEnemyKind(int kind) {
  return kind >= 0 && kind <= enemy_kind::kLast ? &kEnemyKinds[kind] : nullptr;
}
constexpr EnemyFamily FamilyOf(int kind) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  return row != nullptr ? FamilyOfRoutine(row->routine) : EnemyFamily::kNone;
}
constexpr bool IsInfantry(int kind) { return FamilyOf(kind) == EnemyFamily::kInfantry; }
constexpr SightModel SightOf(int kind) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  return row != nullptr ? SightOfRoutine(row->routine, row->travelsUpDown) : SightModel::kNone;
}
constexpr bool WreckedByTerminal(int kind) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  return row != nullptr && row->wreckedByTerminal;
}
// The stage editor's entry of a kind, or null for a kind it does not offer.
constexpr const NamedEntry* EditorEntryOf(int kind) {
  const EnemyKindRow* row = FindEnemyKind(kind);
  return row != nullptr && row->editor.name != nullptr ? &row->editor : nullptr;
}

static_assert([] {
  for (int k = 0; k <= enemy_kind::kLast; ++k) {
    if (kEnemyKinds[k].kind != k) return false;
  }
  return true;
}(), "the enemy-kind table holds one row a kind, in kind order");

// The last sheet any row lists: the enemy group of graph slots runs from Slot(0) to its slot.
constexpr int LastEnemySheet() {
  int last = 0;
  for (const EnemyKindRow& row : kEnemyKinds) {
    for (const EnemySheetFile& file : row.sheets) last = file.sheet > last ? file.sheet : last;
  }
  return last;
}

// The routines draw with sheets[0] (and the foot soldiers' and the fairy's with sheets[1], the
// flower's emerging one with sheets[1]): a routine's row lists them; the spawner emits a kind
// that exists.
static_assert([] {
  for (const EnemyKindRow& row : kEnemyKinds) {
    const EnemyRoutine r = row.routine;
    if (r != EnemyRoutine::kNone && row.sheets[0].sheet == 0) return false;
    const bool twoSheets = r == EnemyRoutine::kFootSoldier || r == EnemyRoutine::kFairy || r == EnemyRoutine::kFlower;
    if (twoSheets && row.sheets[1].sheet == 0) return false;
    // (The row is indexed here, not found: a sanitized build cannot fold a found row's null test.)
    const bool emitsAKind = row.emits >= 0 && row.emits <= enemy_kind::kLast && kEnemyKinds[row.emits].routine != EnemyRoutine::kNone;
    if (r == EnemyRoutine::kSpawner && !emitsAKind) return false;
  }
  return true;
}(), "every routine finds the sheets it draws with in its row");

// A sheet number is one file: a slot holds one picture, so rows listing the same sheet list
// the same path (a variant that took another kind's number would be drawn with that kind's art).
constexpr bool SamePath(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}
static_assert([] {
  for (const EnemyKindRow& a : kEnemyKinds) {
    for (const EnemySheetFile& fa : a.sheets) {
      for (const EnemyKindRow& b : kEnemyKinds) {
        for (const EnemySheetFile& fb : b.sheets) {
          if (fa.sheet != 0 && fa.sheet == fb.sheet && !SamePath(fa.path, fb.path)) return false;
        }
      }
    }
  }
  return true;
}(), "a sheet number names one file in every row that lists it");

// What a round does to a kind happens only to a kind the round meets: a dart or a ring's
// knock-down needs the kinetic rounds, a jam the energy ones, a walking bomb both. (The laser's
// defeat of the kinds from 17 on stays in the rows of 19 to 21, which no kinetic round meets.)
static_assert([] {
  for (const EnemyKindRow& row : kEnemyKinds) {
    const bool kinetic = KineticRoundsMeet(LifeValueOf(row.rounds)), energy = EnergyRoundsMeet(LifeValueOf(row.rounds));
    if (!kinetic && row.darts != DartSleep::kNone) return false;
    if (!energy && row.jammedBySparks) return false;
    if (row.walkingBomb && !(kinetic && energy)) return false;
    if (FamilyOfRoutine(row.routine) == EnemyFamily::kInfantry && !kinetic) return false;  // the ring's
  }
  return true;
}(), "a row's effect of a round is on a kind that round meets");

// The effects a row may ask for that only a routine can carry out: a jam (the row's
// jammedBySparks: the routine stands still while the stun timer runs down), a dart's sleep
// (darts: the routine draws the sleeper and wakes it), the walking bomb (walkingBomb: sparks
// set it going, metal rounds blow it up), a defeat by the heavy rounds (defeatedBy) and a
// wreck by the terminal (wreckedByTerminal). The rounds and the terminal set the record's
// fields for any kind; a routine that does not read them ignores the effect, so a row asks
// only for the effects its routine honours.
// A defeat and a wreck both leave the enemy in the defeated state, which the routines read
// two ways: a creature plays its end and its slot is freed; a machine is wrecked, or switched
// off, where it stands, for good. Both families honour a defeat; a wreck by the terminal only
// the machines do (a creature would not stay switched off but die of it). The foot soldier's
// routine has no defeated state: his update draws nothing in it but keeps him falling, and
// never frees his slot.
namespace row_effect {
constexpr uint8_t kJam = 1, kSleep = 2, kWalkingBomb = 4, kDefeat = 8, kTerminalWreck = 16;
}
constexpr uint8_t EffectsHonouredBy(EnemyRoutine routine) {
  switch (routine) {
    case EnemyRoutine::kFixedCamera:
    case EnemyRoutine::kSweepingCamera:
    case EnemyRoutine::kDrone:
    case EnemyRoutine::kTurret: return row_effect::kJam | row_effect::kDefeat | row_effect::kTerminalWreck;
    case EnemyRoutine::kLaserPointer:
    case EnemyRoutine::kDischargeTube: return row_effect::kDefeat | row_effect::kTerminalWreck;
    case EnemyRoutine::kFootSoldier: return row_effect::kSleep;
    case EnemyRoutine::kBombSoldier: return row_effect::kWalkingBomb | row_effect::kDefeat;
    case EnemyRoutine::kFlower:
    case EnemyRoutine::kSlime:
    case EnemyRoutine::kFairy:
    case EnemyRoutine::kSpawner: return row_effect::kDefeat;
    case EnemyRoutine::kNone: return 0;
  }
  return 0;
}
constexpr uint8_t EffectsOfRow(const EnemyKindRow& row) {
  return static_cast<uint8_t>((row.jammedBySparks ? row_effect::kJam : 0) | (row.darts != DartSleep::kNone ? row_effect::kSleep : 0) |
                              (row.walkingBomb ? row_effect::kWalkingBomb : 0) |
                              (row.defeatedBy != HeavyRounds::kNone ? row_effect::kDefeat : 0) |
                              (row.wreckedByTerminal ? row_effect::kTerminalWreck : 0));
}
// A kind without a routine is held only to the effects a routine would carry out for it (the
// jam, the sleep, the walking bomb: refused). A defeat or a wreck would ask it to stop acting,
// and it never acts: it is never updated nor drawn, so in the defeated state it stays as it
// was. Nor does either reach one in play: the rows without a routine (the idle figures) are
// met by the energy rounds only (their life is kNoLife, which no kinetic round meets, so no
// heavy round defeats them) and name no wreck by the terminal.
constexpr uint8_t kEffectsExemptWithoutRoutine = row_effect::kDefeat | row_effect::kTerminalWreck;
constexpr bool RoutineHonoursRow(const EnemyKindRow& row) {
  const uint8_t exempt = row.routine == EnemyRoutine::kNone ? kEffectsExemptWithoutRoutine : 0;
  return (EffectsOfRow(row) & ~(EffectsHonouredBy(row.routine) | exempt)) == 0;
}
static_assert([] {
  for (const EnemyKindRow& row : kEnemyKinds) {
    if (!RoutineHonoursRow(row)) return false;
  }
  return true;
}(), "a row's effect of a round or the terminal is one its routine honours (EffectsHonouredBy)");

// A kind the stage editor offers shows a picture of a placed one, cut from its own sheets.
static_assert([] {
  for (const EnemyKindRow& row : kEnemyKinds) {
    if (row.editor.name == nullptr) continue;
    if (row.pictures[0].sheet == 0) return false;
    for (const EditorPicture& picture : row.pictures) {
      bool own = picture.sheet == 0;
      for (const EnemySheetFile& file : row.sheets) own = own || file.sheet == picture.sheet;
      if (!own) return false;
    }
  }
  return true;
}(), "an offered kind's picture is cut from its own sheets");
