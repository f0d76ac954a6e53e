// The player's action states: what `player.action` holds.
#pragma once

namespace player_action {
constexpr int kFree = 0;
constexpr int kOnWire = 7;
constexpr int kLedgeClimb = 8;
constexpr int kFlinch = 9;
constexpr int kKnockedBack = 10;
constexpr int kAiming = 11;
constexpr int kReloading = 12;
constexpr int kWeaponChange = 13;
constexpr int kEnteringHideSpot = 21;  // never seen by the enemies
constexpr int kPoseLoop = 22;          // the eight cells of the appearing pose, over and over
constexpr int kTerminal = 23;
constexpr int kNoGravity = 24;  // the story's helicopter pose
constexpr int kLanded = 25;     // after a story scene's landing, for 105 frames
constexpr int kUnseen = 26;     // nothing is drawn
constexpr int kDoorExit = 40;
constexpr int kDown = 51;
constexpr int kGoal = 52;
constexpr int kResultFade = 54;
constexpr int kResultShown = 55;
constexpr int kResultLast = 56;  // the result poses end here
constexpr int kGameOverFade = 57;
constexpr int kCaught = 58;
constexpr int kStartPose = 59;
constexpr int kLeavingPose = 60;  // the start pose run backwards, then nothing
}  // namespace player_action
