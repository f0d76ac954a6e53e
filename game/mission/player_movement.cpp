#include "game/mission/player_movement.h"

#include "game/data/loadouts.h"
#include "game/mission/map_objects.h"
#include "game/mission/player_modes.h"
#include "game/mission/shots.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/hud_layout.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "runtime/api.h"

namespace {

namespace act = player_action;

constexpr int kFallOutY = 680;
constexpr int kInvulnEnd = 100;
constexpr int kWalkCycle = 48, kSneakCycle = 64;
constexpr int kCameraEdge = 390;
constexpr int kLeftLimit = 5, kRightLimit = 780;
constexpr int kSoundFoot = 1;

void BuildBoxes() {
  Player& p = player;
  const int bodyTop = p.crouching != 0 ? p.y + 1 : p.y - 25;
  const int boxes[4][4] = {{p.x - 12, p.x + 12, p.y - 40, p.y - 20},
                           {p.x - 12, p.x + 12, p.y + 5, p.y + 39},
                           {p.x - 20, p.x + 20, bodyTop, p.y + 20},
                           {p.facing == 1 ? p.x - 25 : p.x + 20, p.facing == 1 ? p.x - 20 : p.x + 25, p.y - 35, p.y - 30}};
  int32_t* targets[4] = {p.headBox, p.footBox, p.bodyBox, p.frontBox};
  for (int b = 0; b < 4; ++b) {
    for (int i = 0; i < 4; ++i) targets[b][i] = boxes[b][i];
  }
}

void MakeNoise() {
  SpawnShot(shot_kind::kNoise, player.x + game.mission.scrollX, player.y - game.mission.scrollY, 0,
            static_cast<float>(kStepNoiseRadius), 0.0f, 0);
}

bool CarriesPlayer(const MapObject& o) {
  if (IsSolidActive(o)) return true;
  return o.kind == tile::kLadder && o.solid == 0 && o.active == 1 && player.climbing == 0 && player.ladderContact == 0 &&
         player.rising == 0 && player.action < act::kDoorExit;
}

void Land() {
  Player& p = player;
  bool examined = false;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    MapObject& o = pools.mapObjects[i];
    const ScreenBox box = ObjectScreenBox(o);
    if (CarriesPlayer(o) && Overlaps(box, p.footBox[0], p.footBox[1], p.footBox[2], p.footBox[3])) {
      p.y = o.y + game.mission.scrollY - movement::kFeetBelowCentre;
      FollowPlacedPlayer();
      p.onGround = 1;
      p.groundObject = static_cast<uint16_t>(i);
      p.standOn = i;
      p.fallFrames = 0;
      p.fallStep = 0;
      p.jumpPower = 0;
      p.flight = Flight::kNone;
      p.rising = p.headBump = 0;
      p.climbing = p.straddling = p.crawling = 0;
      if (p.landed == 0 && p.action != act::kStartPose) {
        p.landed = 1;
        PlaySoundEffect(kSoundFoot);
        if (o.kind == tile::kNoisyFloor && p.selectedGadget != gadget::kQuietShoes) MakeNoise();
      }
      if (tile::IsJumpPad(o.kind) && p.action != act::kDown) {
        p.flight = Flight::kPadThrow;
        p.landed = 0;
        o.stepCounter = 1;
        p.jumpPower = movement::kJumpPadPower[o.kind - tile::kJumpPadFirst];
      }
      return;
    }
    examined = true;
  }
  if (!examined) return;
  p.standOn = kNoObject;
  if (!p.OnArc() && p.climbing == 0) {
    p.flight = Flight::kFall;
    p.onGround = 0;
  }
}

// A jump starts (or a held one goes on) from the ground or from the wire's end, never from
// a crouch, a ladder, the box or a fall, nor during a pad's throw.
bool MayJump(const Player& p) {
  const bool stateAllows = p.action == act::kFree || (p.action == act::kOnWire && p.wirePhase == 2);
  const bool footing = p.flight == Flight::kNone || p.flight == Flight::kJump;
  return footing && p.crouching == 0 && p.climbing == 0 && p.hiding == 0 && stateAllows;
}

void Jump() {
  Player& p = player;
  if (!ActionHeld(kInputJump) || !MayJump(p) || (p.jumpLatch != 0 && p.jumpPower == 0)) {
    p.jumpLatch = 0;
    return;
  }
  p.jumpLatch = 1;
  if (p.action == act::kOnWire) EndWire();
  if (p.flight != Flight::kJump) {
    p.landed = 0;
    p.flight = Flight::kJump;
    p.jumpPower = movement::kFirstJumpPower;
    p.onGround = 0;
  }
  if (p.jumpPower < movement::kMaxJumpPower) ++p.jumpPower;
}

void RiseOrFall() {
  Player& p = player;
  if (!p.OnArc()) return;
  CheckHeadBump();
  if (p.headBump != 0) {
    p.fallStep = 0;
    p.jumpPower = 0;
    p.rising = 0;
  } else {
    p.fallStep -= p.jumpPower;
  }
  p.rising = p.jumpPower - p.fallFrames >= 0 ? 1 : 0;
}

// Down crouches a free player standing on the floor (or thrown by a pad), nowhere else.
bool MayCrouch(const Player& p) {
  return p.action == act::kFree && p.wirePhase == 0 && !p.JumpingOrFalling() && p.hanging == 0 && p.climbing == 0 &&
         p.hiding == 0;
}

void Crouch(int pad) {
  Player& p = player;
  if ((pad & kPadDown) != 0 && MayCrouch(p)) {
    p.crouching = 1;
    return;
  }
  if (p.crouching == 0) return;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (IsSolidActive(o) && Overlaps(ObjectScreenBox(o), p.x - 15, p.x + 15, p.y - 25, p.y + 20)) return;
  }
  p.crouching = 0;
}

// A step to the right or left: the camera moves while the player is past the middle of the
// screen and the stage goes on, else the player moves up to the screen's edge.
void StepRight(int speed) {
  if (player.x >= kCameraEdge && game.mission.scrollX < MaxScrollX()) {
    game.mission.scrollX += speed;
    ClampScrollX();
  } else if (player.x < kRightLimit) {
    player.x += speed;
  }
}

void StepLeft(int speed) {
  if (game.mission.scrollX >= 1 && player.x < kCameraEdge) {
    game.mission.scrollX -= speed;
    ClampScrollX();
  } else if (player.x > kLeftLimit) {
    player.x -= speed;
  }
}

void PushBackFromWalls(int worldBefore, int speed, int standKind) {
  Player& p = player;
  const int moved = p.x + game.mission.scrollX - worldBefore;
  if (moved == 0) return;
  const int bodyTop = p.crouching != 0 ? p.y + 1 : p.y - 25;
  const int left = p.x - 20, right = p.x + 20;
  for (int i = 0; i < game.mission.mapObjectCount; ++i) {
    const MapObject& o = pools.mapObjects[i];
    if (!IsSolidActive(o)) continue;
    const ScreenBox b = ObjectScreenBox(o);
    if (!Overlaps(b, left, right, bodyTop, p.y + 20)) continue;
    if (moved > 0 && left + 10 < b.right) {
      p.x -= speed + (standKind == tile::kConveyorRight ? movement::kConveyorStep : 0);
      return;
    }
    if (moved < 0 && right - 10 > b.left) {
      p.x += speed + (standKind == tile::kConveyorLeft ? movement::kConveyorStep : 0);
      return;
    }
  }
}

void Walk(int pad) {
  Player& p = player;
  p.movingRight = 0;
  p.movingLeft = 0;
  if (p.straddling != 0 || p.hanging != 0 || p.fireCounter != 0 || p.action == act::kLedgeClimb) return;
  const int worldBefore = p.x + game.mission.scrollX;
  const int standKind = StoodOnKind();
  if (standKind == tile::kConveyorRight) StepRight(movement::kConveyorStep);
  if (standKind == tile::kConveyorLeft && p.x >= 1) StepLeft(movement::kConveyorStep);

  const bool canWalk = p.climbing == 0 && p.action == act::kFree;
  int speed = 0;
  if (p.crawling != 0 || p.crouching != 0) {
    speed = movement::kCrawlSpeed;
  } else {
    speed = p.sneaking == 0 && p.hiding == 0 ? movement::kRunSpeed : movement::kSneakSpeed;
  }
  bool handled = false;
  if ((pad & kPadLeft) != 0 && canWalk) {
    p.facing = 1;
    p.movingLeft = 1;
    StepLeft(speed);
    handled = true;
  }
  if ((pad & kPadRight) != 0 && canWalk) {
    p.facing = 0;
    p.movingRight = 1;
    StepRight(speed);
    handled = true;
  }
  if (handled) {
    ++p.walkCounter;
  } else {
    p.walkCounter = 0;
    speed = 0;
  }
  PushBackFromWalls(worldBefore, speed, standKind);
}

void Aim(int pad) {
  Player& p = player;
  if (p.action != act::kAiming) {
    p.aimUpTap = 0;
    p.aimDownTap = 0;
    return;
  }
  StartAimTrace();
  TraceAimLine();
  if ((pad & kPadUp) != 0 && p.aimAngle < 60) {
    ++p.aimAngle;
    p.aimDownTap = 0;
    if (p.aimUpTap >= 1 && p.aimUpTap <= 8) p.aimAngle = p.aimAngle >= 0 ? 60 : 0;
    p.aimUpTap = 9;
  } else if ((pad & kPadDown) != 0 && p.aimAngle > -60) {
    --p.aimAngle;
    p.aimUpTap = 0;
    if (p.aimDownTap >= 1 && p.aimDownTap <= 8) p.aimAngle = p.aimAngle < 1 ? -60 : 0;
    p.aimDownTap = 9;
  } else if ((pad & (kPadUp | kPadDown)) == 0) {
    if (p.aimUpTap > 0) --p.aimUpTap;
    if (p.aimDownTap > 0) --p.aimDownTap;
  }
}

void Footsteps() {
  const Player& p = player;
  if (p.walkCounter != 2 && p.walkCounter != 26) return;
  if (p.InAir() || p.sneaking != 0 || p.crouching != 0 || p.hiding != 0) return;
  PlaySoundEffect(kSoundFoot);
  if (StoodOnKind() == tile::kNoisyFloor && p.selectedGadget != gadget::kQuietShoes) MakeNoise();
}

void FireOrCancel() {
  Player& p = player;
  const bool fire = ActionHeld(kInputFire);
  if (p.fireHeld != 0) {
    // The fire key is held back (the confirm that closed a talk or a menu, or started the
    // stage): until it has been let go once it neither aims nor fires, and an aim raised
    // before the talk is lowered without a shot; the key's release during the talk was the
    // talk's, not the weapon's.
    if (!fire) p.fireHeld = 0;
    if (p.action == act::kAiming) p.action = act::kFree;
    return;
  }
  const bool standingFree = p.action == act::kFree && p.climbing == 0 && p.fireCounter == 0;
  const bool straddleAim = p.flight == Flight::kFall && p.straddling != 0;
  const bool mayAim = p.crouching == 0 && p.hiding == 0 && p.action != act::kEnteringHideSpot;
  if (mayAim && fire && (standingFree || straddleAim)) {
    if (p.selectedWeapon != loadout::kWireWeapon) {
      if (p.action != act::kAiming) {
        PlaySoundEffect(kSoundGunSet);
        StartAimTrace();
      }
      p.action = act::kAiming;
    } else if (p.straddling == 0) {
      FireSelectedWeapon();
    }
    return;
  }
  if (fire && p.action == act::kAiming) return;
  if (ActionHeld(kInputInteract)) {
    if (p.hanging == 0 && p.crouching == 0 && p.wirePhase == 0) {
      // A hiding place is left only by Down: freed here, its pose would end while the player
      // stays hidden, untouchable, and barred from every other hiding place.
      const bool cancellable = p.action != act::kKnockedBack && p.action != act::kEnteringHideSpot;
      if (cancellable && p.action < act::kDoorExit) p.action = act::kFree;
      p.fireCounter = 0;
    }
    return;
  }
  if (p.action == act::kAiming && p.crouching == 0 && p.hiding == 0) FireSelectedWeapon();
}

// A player held by a story scene takes no keys, so nothing only the keys end is left running:
// an aim is lowered without a shot (as the fire key held back after a talk lowers it), and a
// wire on its way out of the hand still leaves it, then catches or comes back by itself.
void HoldStill() {
  if (player.action == act::kAiming) player.action = act::kFree;
  LaunchPendingShot();
}

void EndOfFrame() {
  Player& p = player;
  if (p.ladderContact == 0) p.climbing = 0;
  p.ladderContact = 0;
  p.ladderReach = 0;
  p.terminalReach = 0;
  p.panelReach = 0;
  if (p.selectedGadget == gadget::kBox && p.hiding == 0) {
    p.storedGadget = gadget::kBox;
    p.selectedGadget = gadget::kNone;
  }
}

}  // namespace

void EndWire() {
  player.action = act::kFree;
  player.wirePhase = 0;
  player.fireCounter = 0;
  RemoveShotsOfKind(shot_kind::kWire);
}

bool PlayerAtRest() {
  const Player& p = player;
  if (p.action == act::kOnWire) return p.wirePhase == 2;
  if (p.action == act::kEnteringHideSpot) return p.actionTimer == kHideSpotWait;
  return p.action == act::kFree;
}

int MaxScrollX() { return hud_layout::MaxScrollX(game.mission.stageScreensX); }
int MinScrollY() { return hud_layout::MinScrollY(game.mission.stageScreensY); }

void ClampScrollX() {
  if (game.mission.scrollX > MaxScrollX()) {
    player.x += game.mission.scrollX - MaxScrollX();
    game.mission.scrollX = MaxScrollX();
  } else if (game.mission.scrollX < 0) {
    player.x += game.mission.scrollX;
    game.mission.scrollX = 0;
  }
}

void ClampScrollY() {
  if (game.mission.scrollY < MinScrollY()) {
    player.y += MinScrollY() - game.mission.scrollY;
    game.mission.scrollY = MinScrollY();
  } else if (game.mission.scrollY > 0) {
    player.y -= game.mission.scrollY;
    game.mission.scrollY = 0;
  }
}

namespace {

// While the player is high on the screen and the camera below the stage's top, the camera
// and the player move together by dy; false when they stay.
bool FollowNearTop(int dy) {
  if (player.y > 200 || game.mission.scrollY >= 0) return false;
  player.y += dy;
  game.mission.scrollY += dy;
  return true;
}

}  // namespace

void ScrollWithPlayer(int dy) {
  if (game.mission.stageScreensY <= 1) return;
  Player& p = player;
  const bool risingOnArc = p.rising != 0 && p.flight != Flight::kFall;
  if (!FollowNearTop(dy) && p.y > 450 && game.mission.scrollY > MinScrollY() && !risingOnArc) {
    p.y += dy;
    game.mission.scrollY += dy;
  }
  // The step may carry the camera past the top or bottom of the stage.
  ClampScrollY();
}

void UpdateVerticalScroll(int step) {
  if (game.mission.stageScreensY <= 1) return;
  if (FollowNearTop(step)) ClampScrollY();
}

void UpdatePlayer(int pad) {
  Player& p = player;
  if (game.mission.paused == 0) {
    if (p.action != act::kNoGravity) {
      p.fallStep += p.fallFrames;
      if (p.fallStep > movement::kMaxFallStep) p.fallStep = movement::kMaxFallStep;
      if (p.y <= kFallOutY) {
        p.y += p.fallStep;
      } else {
        if (p.action < act::kDown) {
          p.actionTimer = 0;
          p.action = act::kDown;
        }
        p.life = 0;
      }
    }
    ScrollWithPlayer(-p.fallStep);

    p.ledgeFound = p.wallLeft = p.wallRight = p.ductReach = 0;
    if (p.sneaking != 0 ? p.walkCounter >= kSneakCycle + 1 : p.walkCounter >= kWalkCycle + 1) p.walkCounter = 1;
    p.fallStep = 0;
    if (p.invulnTimer != 0 && ++p.invulnTimer > kInvulnEnd) p.invulnTimer = 0;
    const bool held = p.Holding() || p.action == act::kOnWire;
    p.fallFrames = held ? 0 : p.fallFrames + 1;
    if (p.action == act::kOnWire && p.wirePhase == 2 && p.wireAnchor >= 0 && p.wireAnchor < kMapObjectSlots &&
        pools.mapObjects[p.wireAnchor].active != 1) {
      EndWire();
    }
    BuildBoxes();
    SearchLedge();
    ProbeWalls();
    ProbeDuct();
    Land();
    if (p.flight == Flight::kFall) {
      p.landed = 0;
      p.hiding = 0;
      if (p.action == act::kOnWire) p.flight = Flight::kNone;
    }

    // The lock belongs to a door's exit fade or to a story scene. One that outlives both (an
    // exit to the third character's mission list, which no briefing follows; a fade cut short
    // by a fall out of the stage and a restart) would hold the next play's player for good.
    if (p.locked != 0 && p.action != act::kDoorExit && !game.storyScene) p.locked = 0;
    if (p.locked == 0 && p.action < act::kDoorExit) {
      p.sneaking = ActionHeld(kInputSneak) && p.action == act::kFree && !p.JumpingOrFalling() && p.climbing == 0;
      Jump();
      LetGoOfLadder(pad);
      RiseOrFall();
      ClimbLadders(pad);
      Crouch(pad);
      Walk(pad);
      ClimbWire(pad);
      Aim(pad);
      Footsteps();
      FireOrCancel();
      UseWorldFeatures(pad);
      LaunchPendingShot();
      if (p.action < act::kDoorExit) HandlePauseAndGadgetKeys();
    } else if (p.action < act::kDoorExit) {
      HoldStill();
    }
  }
  EndOfFrame();
}
