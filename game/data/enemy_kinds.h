// The enemy kinds: what `Enemy.kind` holds and the first byte of a stage's enemy record.
#pragma once

namespace enemy_kind {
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
constexpr int kSpawner = 21;  // emits flowers
// The foot soldiers are kinds 1 and 2; the cameras, drones and the turret 3 to 11.
constexpr int kLastSoldier = kReinforcedSoldier;
constexpr int kFirstMachine = kFixedCamera, kLastMachine = kTurret;
}  // namespace enemy_kind
