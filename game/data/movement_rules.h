// The distances and timings of the player's movement and of the floors that open or give
// way under it, and the reach of the guards' eyes and the machines' beams: mission play
// moves the player and sees by them, and the data-set builder's route and watch checks walk
// its stages by the same numbers, so that a route it proves is one the player can take
// unseen. Pixels, frames and degrees.
#pragma once

namespace movement {

// Gravity: the fall step grows by the frames fallen, up to this many pixels a frame.
constexpr int kMaxFallStep = 15;
// A jump starts with this upward speed and gains one a held frame up to the most.
constexpr int kFirstJumpPower = 8;
constexpr int kMaxJumpPower = 19;
// A jump pad throws the player up with its power: the pads tile::kJumpPadFirst.. in order.
constexpr int kJumpPadPower[3] = {20, 25, 30};

// Ground speeds: running, sneaking (or hidden in the box), crawling or crouched.
constexpr int kRunSpeed = 4;
constexpr int kSneakSpeed = 2;
constexpr int kCrawlSpeed = 1;
// What a conveyor belt carries the player by.
constexpr int kConveyorStep = 2;

// The player's centre stands this far above the top of what carries it.
constexpr int kFeetBelowCentre = 38;
// A head bump puts the centre this far below the ceiling's bottom.
constexpr int kHeadBelowCeiling = 42;

// A ladder is climbed this far a frame; stepping onto it from its top drops the player this far.
constexpr int kClimbStep = 2;
constexpr int kLadderStepDown = 25;

// Climbing onto a ledge needs this much room above it, ends when its timer passes the frames
// given (36 frames in all) and leaves the player this far ahead and up.
constexpr int kLedgeRoom = 70;
constexpr int kLedgeClimbFrames = 35;
constexpr int kLedgeClimbAhead = 36;
constexpr int kLedgeClimbUp = 60;

// A shutter rises this far a frame from the frame it is started and is open at its height.
constexpr int kShutterRiseStep = 10;
constexpr int kShutterOpenHeight = 120;
constexpr int kShutterFrames = kShutterOpenHeight / kShutterRiseStep;
// A crumbling block gives way this many frames after it first carried the player, a pitfall
// once the player has stood on it this long.
constexpr int kCrumbleFrames = 72;
constexpr int kPitfallFrames = 60;

}  // namespace movement

namespace goal {

// The goal's picture covers its own cell and the next one to the right, a cell high. Its middle
// stretch, kTakesFrom..kTakesTo pixels from the cell's left edge, is where the goal takes the
// player, and only that stretch is lit in the picture: its margins either side are plainly no
// part of the goal.
constexpr int kPictureWidth = 80;
constexpr int kPictureHeight = 40;
constexpr int kTakesFrom = 20;
constexpr int kTakesTo = 60;
// The player's point is widened as the map objects' standard test widens it.
constexpr int kReachX = 10;
constexpr int kReachY = 20;

// Whether the goal whose cell's top-left corner is (left, top) takes a player whose point is
// (x, y) (screen or world pixels, the same for both): the player, widened, overlaps the lit
// stretch.
constexpr bool Takes(int x, int y, int left, int top) {
  return x + kReachX > left + kTakesFrom && x - kReachX < left + kTakesTo && y + kReachY > top &&
         y - kReachY < top + kPictureHeight;
}

}  // namespace goal

namespace sight {

// A soldier sees this far, within this many degrees either side of its facing, from an eye
// this far above its point.
constexpr int kGuardRange = 350;
constexpr int kGuardHalfAngle = 25;
constexpr int kGuardEyeAbove = 50;
// A camera's or a laser's beam reaches this far.
constexpr int kBeamReach = 600;

}  // namespace sight
