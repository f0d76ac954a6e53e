#include "tools/dataset/stage_route.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <utility>
#include <cstring>
#include <queue>

namespace stage_route {
namespace {

constexpr int kLadder = tile::kLadder;
constexpr int kGoal = tile::kGoal;
constexpr int kWaitingGoal = tile::kWaitingGoal;
using movement::kClimbStep;
using movement::kConveyorStep;
using movement::kCrumbleFrames;
using movement::kFirstJumpPower;
using movement::kLadderStepDown;
using movement::kLedgeClimbAhead;
using movement::kLedgeClimbFrames;
using movement::kLedgeClimbUp;
using movement::kLedgeRoom;
using movement::kMaxFallStep;
using movement::kMaxJumpPower;
using movement::kPitfallFrames;
using movement::kShutterFrames;
using movement::kSneakSpeed;
constexpr int kMoveFrameLimit = 900;
constexpr int kShutterKey = tile::kShutterKey;
constexpr int kFirstShutterItem = tile::kOneTimePickupFirst;
constexpr int kTarget = tile::kTarget;
// The longest run of cells a walk crosses without stopping (crumbling floors, pitfalls).
constexpr int kMaxCrossing = 12;

bool IsShutter(int code) { return code == 58 || (code >= 66 && code <= 74); }
bool IsVanishing(int code) { return code >= 79 && code <= 81; }
// Floors a route crosses but never stops on.
bool IsRestless(int code) { return code >= 59 && code <= 62; }
// Floors that move the player (carrying belts, jump pads): no move may stand on them.
bool IsConveyor(int code) { return code == tile::kConveyorRight || code == tile::kConveyorLeft; }
using tile::IsJumpPad;
using tile::IsPipe;

// Codes that become map objects (the others are empty, the start, decor or enemies).
bool IsMapObject(int code) {
  return code > tile::kLastDoor && code <= tile::kLastMapObject && (code < tile::kStartFirst || code > tile::kStartLast);
}

bool Overlap(int l1, int t1, int r1, int b1, int l2, int t2, int r2, int b2) {
  return l1 < r2 && l2 < r1 && t1 < b2 && t2 < b1;
}

// The player's state that the movement reads, in world pixels.
struct Body {
  int x = 0;
  int y = 0;
  int fallStep = 0;
  int fallFrames = 0;
  int jumpPower = 0;
  bool jumping = false;
  bool springing = false;  // thrown up by a jump pad
  bool jumpLatch = false;
  bool rising = false;
  bool headBump = false;
  bool airborne = false;
  bool onGround = false;
  bool landed = false;  // an object carried the player this frame
  bool onLadderTop = false;
  bool climbing = false;
  bool contact = false;  // set by the map objects after the previous frame's move
  bool reach = false;
  int ladderX = -1;
  int carrier = -1;  // spawn order of what carried the player this frame
  int facing = 0;    // 0 right, 1 left
  bool ledgeFound = false;
  int ledgeSide = 0;        // the facing when it was found
  StageMap::Solid ledge{};  // the block found, then hung from
  bool hanging = false;
  bool ledgeClimb = false;  // climbing up from hanging
  int ledgeClimbFrames = 0;
  bool pipeReach = false;
  bool crawling = false;
};

struct Input {
  int direction = 0;
  bool sneak = false;  // half speed while standing
  bool jump = false;
  bool up = false;
  bool down = false;
  bool interact = false;
};

bool Touches(const Body& b, const StageMap::Hazard& h) {
  auto hits = [&h](int l, int t, int r, int bo) { return Overlap(l, t, r, bo, h.left, h.top, h.right, h.bottom); };
  switch (h.reach) {
    case StageMap::Reach::kKillBox: return hits(b.x - 12, b.y - 30, b.x + 12, b.y + 40);
    case StageMap::Reach::kElectricBox: return hits(b.x - 15, b.y - 20, b.x + 15, b.y + 39);
    case StageMap::Reach::kAnyBox:
      return hits(b.x - 12, b.y - 40, b.x + 12, b.y - 20) || hits(b.x - 20, b.y - 25, b.x + 20, b.y + 20) ||
             hits(b.x - 12, b.y + 5, b.x + 12, b.y + 39);
  }
  return false;
}

class Mover {
 public:
  explicit Mover(const StageMap& map, RouteState state = {}) : map_(map), state_(state) {}

  const RouteState& State() const { return state_; }
  // Called with the player's point at the end of every frame.
  void Watch(std::function<void(int x, int y)> watch) { watch_ = std::move(watch); }
  // Targets broken by rounds the player fired.
  void Broke(uint64_t targets) {
    state_.collected |= targets;
    picked_ |= targets;
  }
  // Bits picked up since the mover started.
  uint64_t Picked() const { return picked_; }
  // Whether a shutter has started to open and is not open yet.
  bool Opening() const { return opening_ != 0; }
  // A hazard touched the player.
  bool Hurt() const { return hurt_; }
  // A jump pad threw the player or a conveyor carried it: where a move ends then depends on
  // how long the direction is held.
  bool Carried() const { return carried_; }
  // The player hung from a floor that gives way.
  bool GrabbedRestless() const { return grabbedRestless_; }
  // What the player met since the mover started (Met bits).
  uint32_t Met() const { return met_; }
  // The floor (its spawn order) that gave way under the player; -1 none.
  int Fallen() const { return fallen_; }
  void GiveWay(int order) { fallen_ = order; }

  // The ladder tests of the map objects, from the player's position.
  void TouchLadders(Body& b) const {
    b.contact = false;
    b.reach = false;
    // The cells whose ladder either test can take: left edges from x − 80 to x + 40, tops from
    // y − 120 to y + 39.
    const int c0 = std::max(0, (b.x - 80) / kCellSize), c1 = std::min(kColumns - 1, (b.x + 40) / kCellSize);
    const int r0 = std::max(0, (b.y - 120) / kCellSize), r1 = std::min(kRows - 1, (b.y + 39) / kCellSize);
    if (!map_.LadderIn(c0, r0, c1, r1)) return;
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) {
        if (!map_.IsLadder(c, r)) continue;
        const int left = c * kCellSize, top = r * kCellSize;
        if (Overlap(b.x - 20, b.y - 40, b.x + 20, b.y + 5, left - 20, top - 5, left + 60, top + 80)) {
          b.contact = true;
        }
        if (b.x + 5 > left + 15 && b.x - 5 < left + 25 && b.y > top - 39 && b.y < top + 80) {
          b.reach = true;
          b.ladderX = left + 20;
        }
      }
    }
  }

  // The tile code of what carries the player (0 nothing).
  int CarrierCode(const Body& b) const {
    return b.carrier < 0 ? 0 : map_.Code(b.carrier % kColumns, b.carrier / kColumns);
  }

  // The first object in spawn order that carries the player, as its top; -1 none.
  int Carrier(Body& b, bool* ladder) const {
    const int left = b.x - 12, top = b.y + 5, right = b.x + 12, bottom = b.y + 39;
    // The earliest block in spawn order; a ladder earlier in the order wins over it.
    int bestOrder = kColumns * kRows;
    int best = map_.FirstCarrierTop(left, top, right, bottom, &bestOrder, state_.open, fallen_);
    *ladder = false;
    if (!b.climbing && !b.contact && !b.rising) {
      const int c0 = std::max(0, left / kCellSize), c1 = std::min(kColumns - 1, (right - 1) / kCellSize);
      const int r0 = std::max(0, top / kCellSize), r1 = std::min(kRows - 1, (bottom - 1) / kCellSize);
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          if (map_.IsLadder(c, r) && r * kColumns + c < bestOrder) {
            bestOrder = r * kColumns + c;
            best = r * kCellSize;
            *ladder = true;
          }
        }
      }
    }
    b.carrier = best >= 0 ? bestOrder : -1;
    return best;
  }

  void Frame(Body& b, const Input& in) {
    // Gravity.
    b.fallStep = std::min(b.fallStep + b.fallFrames, kMaxFallStep);
    b.y += b.fallStep;
    b.fallStep = 0;
    b.fallFrames = b.climbing || b.hanging || b.crawling ? 0 : b.fallFrames + 1;

    // The ledge search and the pipe probe, in the air (and along a pipe).
    const bool inAir = b.jumping || b.springing || b.airborne;
    b.ledgeFound = inAir && SearchLedge(b);
    b.pipeReach = false;
    if (inAir || b.crawling) {
      b.pipeReach = map_.PipeWithinReach(b.x, b.y);
      if (!b.pipeReach) b.crawling = false;
    }

    // Landing.
    bool ladder = false;
    const int top = Carrier(b, &ladder);
    b.landed = top >= 0;
    if (top >= 0) {
      b.y = top - 38;
      b.onGround = true;
      b.onLadderTop = ladder;
      b.fallFrames = 0;
      b.jumpPower = 0;
      b.jumping = b.rising = b.headBump = b.airborne = b.climbing = b.crawling = false;
      const int code = ladder ? kLadder : map_.Code(b.carrier % kColumns, b.carrier / kColumns);
      b.springing = IsJumpPad(code);
      if (b.springing) {
        b.jumpPower = movement::kJumpPadPower[code - tile::kJumpPadFirst];
        carried_ = true;
      }
      if (IsConveyor(code)) carried_ = true;
    } else {
      b.onLadderTop = false;
      if (!b.jumping && !b.springing && !b.climbing) {
        b.airborne = true;
        b.onGround = false;
      }
    }

    // Jump: a longer hold gives a higher jump.
    if (in.jump && !b.airborne && !b.springing && !b.climbing && !b.ledgeClimb && (!b.jumpLatch || b.jumpPower != 0)) {
      b.jumpLatch = true;
      if (!b.jumping) {
        b.jumping = true;
        b.jumpPower = kFirstJumpPower;
        b.onGround = false;
      }
      if (b.jumpPower < kMaxJumpPower) ++b.jumpPower;
    } else {
      b.jumpLatch = false;
    }

    if (b.jumping || b.springing) {
      HeadCheck(b);
      if (b.headBump) {
        b.fallStep = 0;
        b.jumpPower = 0;
        b.rising = false;
      } else {
        b.fallStep -= b.jumpPower;
      }
      b.rising = b.jumpPower - b.fallFrames >= 0;
    }

    // Ladders.
    bool touched = b.contact;
    const bool free = !b.hanging && !b.ledgeClimb;
    if (in.up && free && b.contact && b.reach) {
      b.climbing = true;
      b.jumping = b.springing = b.rising = false;
      b.y -= kClimbStep;
      b.x = b.ladderX;
      HeadCheck(b);
    } else if (in.down && free && b.reach && (b.climbing || b.onLadderTop)) {
      touched = true;
      b.y += b.climbing ? kClimbStep : kLadderStepDown;
      b.x = b.ladderX;
      b.climbing = true;
      b.jumping = b.springing = b.rising = false;
      b.onLadderTop = false;
    }

    // Walking: a conveyor under the player carries it first, then the keys move it, and a
    // wall ahead pushes it back by the step (and the conveyor's, when it carried that way).
    // Hanging and climbing onto a ledge keep the player where it is.
    if (free) {
      const int stand = b.landed ? CarrierCode(b) : 0;
      const int before = b.x;
      if (stand == 75) Step(b, 1, kConveyorStep);
      if (stand == 76) Step(b, -1, kConveyorStep);
      int speed = 0;
      if (in.direction != 0 && !b.climbing) {
        b.facing = in.direction < 0 ? 1 : 0;
        const bool sneaking = in.sneak && !b.airborne && !b.jumping;
        speed = b.crawling ? 1 : sneaking ? kSneakSpeed : kRunSpeed;
        Step(b, in.direction, speed);
      }
      const int moved = b.x - before;
      if (moved != 0) {
        const int way = moved > 0 ? 1 : -1;
        const bool carriedThatWay = (way > 0 && stand == 75) || (way < 0 && stand == 76);
        if (BlockedSideways(b, way)) b.x -= way * (speed + (carriedThatWay ? kConveyorStep : 0));
      }
    }

    GrabAndHang(b, in);
    if (!touched) b.climbing = false;
    MapObjects(b);
    // The sprite routine ends the climb onto a ledge.
    if (b.ledgeClimb && ++b.ledgeClimbFrames > kLedgeClimbFrames) {
      b.ledgeClimb = b.hanging = false;
      b.x += b.facing == 1 ? -kLedgeClimbAhead : kLedgeClimbAhead;
      b.y -= kLedgeClimbUp;
    }
    Note(b);
    if (watch_) watch_(b.x, b.y);
  }

  // Interact in the air takes a pipe within reach, else the ledge found on the side the
  // player faces; up while hanging climbs when the strip above the ledge is free, down lets
  // go; jump drops from a pipe.
  void GrabAndHang(Body& b, const Input& in) {
    const bool inAir = b.jumping || b.springing || b.airborne;
    if (inAir && in.interact) {
      if (b.pipeReach && !b.hanging) {
        b.crawling = true;
        b.jumping = b.springing = b.rising = false;
        b.jumpPower = b.fallFrames = b.fallStep = 0;
      } else if (b.ledgeFound && b.ledgeSide == b.facing) {
        b.hanging = true;
        b.jumping = b.springing = b.rising = false;
        b.jumpPower = b.fallFrames = b.fallStep = 0;
        b.y = (b.ledge.order / kColumns) * kCellSize + kCellSize;
        const int code = map_.Code(b.ledge.order % kColumns, b.ledge.order / kColumns);
        grabbedRestless_ = grabbedRestless_ || IsRestless(code);
      }
    }
    if (b.hanging && !b.ledgeClimb) {
      if (in.down) {
        b.hanging = false;
      } else if (in.up) {
        const StageMap::Solid& l = b.ledge;
        const int left = b.facing == 1 ? l.right - 40 : l.left + 3, right = b.facing == 1 ? l.right : l.left + 37;
        if (!map_.SolidOverlapsExcept(left, l.top - kLedgeRoom, right, l.top, l.order, state_.open, fallen_)) {
          b.ledgeClimb = true;
          b.ledgeClimbFrames = 0;
        }
      }
    }
    if (b.crawling && in.jump) b.crawling = false;
  }

  // The map objects' part of a frame, after the player moved: ladders, then in spawn order
  // the shutters and the pickups, then the hazards.
  void MapObjects(Body& b) {
    TouchLadders(b);
    const uint64_t before = state_.collected;
    const std::vector<StageMap::Area>& pickups = map_.Pickups();
    uint64_t now = 0;
    for (const StageMap::Area& a : pickups) {
      if (Overlap(b.x - 20, b.y - 25, b.x + 20, b.y + 20, a.left, a.top, a.right, a.bottom)) now |= uint64_t{1} << a.bit;
    }
    const std::vector<StageMap::Shutter>& shutters = map_.Shutters();
    for (size_t i = 0; i < shutters.size(); ++i) {
      const uint32_t bit = uint32_t{1} << i;
      const StageMap::Shutter& s = shutters[i];
      if ((opening_ & bit) != 0) {
        if (++openFrames_[i] >= kShutterFrames) {
          opening_ &= ~bit;
          state_.open |= bit;
        }
        continue;
      }
      if ((state_.open & bit) != 0) continue;
      // A key picked up this frame counts for the shutters after it in spawn order.
      uint64_t held = before;
      for (const StageMap::Area& a : pickups) {
        if ((now >> a.bit & 1) != 0 && a.order < s.order) held |= uint64_t{1} << a.bit;
      }
      if ((held >> s.key & 1) == 0) continue;
      const int left = s.column * kCellSize, top = s.row * kCellSize;
      if (Overlap(b.x - 15, b.y - 20, b.x + 15, b.y + 39, left - 20, top, left + 60, top + s.zoneBottom)) {
        opening_ |= bit;
        openFrames_[i] = 1;
      }
    }
    picked_ |= now;
    state_.collected |= now;
    for (int h : map_.HazardsNear(b.x, b.y)) hurt_ = hurt_ || Touches(b, map_.Hazards()[static_cast<size_t>(h)]);
  }

 private:
  // The first solid block in spawn order whose top corner is in front of the hands, free
  // above and under no block over the head; remembers it in `b.ledge`.
  bool SearchLedge(Body& b) const {
    const int fl = b.facing == 1 ? b.x - 25 : b.x + 20, fr = fl + 5, ft = b.y - 35, fb = b.y - 30;
    const int out = b.facing == 1 ? -10 : 10;
    if (!map_.SolidOverlaps(fl, ft, fr, fb, state_.open, fallen_)) return false;
    for (const StageMap::Solid& s : map_.SolidsOverlapping(fl, ft, fr, fb, state_.open, fallen_)) {
      if (ft >= s.top + 10) continue;
      if (map_.SolidOverlapsExcept(fl + out, ft - 20, fr + out, fb, s.order, state_.open, fallen_)) continue;
      if (map_.SolidOverlaps(b.x - 12, b.y - 60, b.x + 12, b.y - 20, state_.open, fallen_)) continue;
      b.ledge = s;
      b.ledgeSide = b.facing;
      return true;
    }
    return false;
  }

  // Notes what the frame met.
  void Note(const Body& b) {
    if (b.landed) {
      const int code = CarrierCode(b);
      if (IsConveyor(code)) met_ |= kMetConveyor;
      if (IsJumpPad(code)) met_ |= kMetJumpPad;
      if (code == 59 || code == 60) met_ |= kMetCrumbling;
      if (code == 61 || code == 62) met_ |= kMetPitfall;
    }
    if (b.crawling) met_ |= kMetPipe;
    if (b.hanging) met_ |= kMetLedge;
    if (opening_ != 0) met_ |= kMetShutter;
    met_ |= map_.ThingsNear(b.x, b.y) & (b.landed ? ~0u : ~static_cast<uint32_t>(kMetTerminal));
  }

  void HeadCheck(Body& b) const {
    const int bottom = map_.SolidBottom(b.x - 12, b.y - 40, b.x + 12, b.y - 20, state_.open, fallen_);
    if (bottom >= 0) {
      b.headBump = true;
      b.y = bottom + 42;
      b.fallFrames = 0;
    }
  }

  // A step that the edges of the stage allow.
  void Step(Body& b, int direction, int speed) const {
    if (direction > 0 ? b.x < map_.WidthPixels() - 20 : b.x > 5) b.x += direction * speed;
  }

  bool BlockedSideways(const Body& b, int direction) const {
    const int left = b.x - 20, right = b.x + 20;
    if (!map_.SolidOverlaps(left, b.y - 25, right, b.y + 20, state_.open, fallen_)) return false;
    // Only a block the player has not already passed pushes it back.
    return direction > 0 ? map_.SolidOverlaps(left + 10, b.y - 25, right, b.y + 20, state_.open, fallen_)
                         : map_.SolidOverlaps(left, b.y - 25, right - 10, b.y + 20, state_.open, fallen_);
  }

  const StageMap& map_;
  RouteState state_;
  uint64_t picked_ = 0;
  uint32_t opening_ = 0;
  int openFrames_[kMaxShutters] = {};
  bool hurt_ = false;
  bool carried_ = false;
  bool grabbedRestless_ = false;
  uint32_t met_ = 0;
  int fallen_ = -1;
  std::function<void(int, int)> watch_;
};

std::optional<Spot> SpotOf(const Body& b) {
  if ((b.x - kCellSize / 2) % kCellSize != 0 || (b.y + 38) % kCellSize != 0) return std::nullopt;
  const Spot s{(b.x - kCellSize / 2) / kCellSize, (b.y + 38) / kCellSize - 1};
  if (s.column < 0 || s.column >= kColumns || s.row < 0 || s.row >= kRows) return std::nullopt;
  return s;
}

// Lets the player fall from a position until it rests; nothing when it falls out.
std::optional<Body> Fall(const StageMap& map, int x, int y) {
  Mover mover(map);
  Body b;
  b.x = x;
  b.y = y;
  mover.TouchLadders(b);
  for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
    mover.Frame(b, Input{});
    if (b.y > map.HeightPixels() + 80) return std::nullopt;
    if (b.landed && frame > 0) return b;
  }
  return std::nullopt;
}

std::optional<Spot> Settle(const StageMap& map, int x, int y) {
  const std::optional<Body> b = Fall(map, x, y);
  return b ? SpotOf(*b) : std::nullopt;
}

// The map objects' standard test of a player at world (x, y) against the cell at (left, top).
bool StandardTest(int x, int y, int left, int top) {
  return x + 10 > left && x - 10 < left + kCellSize && y + 20 > top && y - 20 < top + kCellSize;
}

bool TouchesDoorAt(const StageMap& map, int x, int y, int door) {
  const int c = x / kCellSize, r = y / kCellSize;
  for (int row = r - 1; row <= r + 1; ++row) {
    for (int column = c - 1; column <= c + 1; ++column) {
      if (map.Code(column, row) == door && StandardTest(x, y, column * kCellSize, row * kCellSize)) return true;
    }
  }
  return false;
}

// The goal's own test (goal::Takes). A waiting goal counts once every target has been touched.
bool TouchesGoalAt(const StageMap& map, int x, int y, const RouteState& state) {
  const uint64_t targets = map.AllTargets();
  const bool open = map.TargetCount() <= kMaxTargets && (state.collected & targets) == targets;
  const int c = x / kCellSize, r = y / kCellSize;
  for (int row = r - 1; row <= r + 1; ++row) {
    for (int column = c - 2; column <= c + 1; ++column) {
      const int code = map.Code(column, row);
      if ((code == kGoal || (code == kWaitingGoal && open)) &&
          goal::Takes(x, y, column * kCellSize, row * kCellSize)) {
        return true;
      }
    }
  }
  return false;
}

bool TouchesDoor(const StageMap& map, Spot s, int door) { return TouchesDoorAt(map, s.WorldX(), s.WorldY(), door); }

bool TouchesGoal(const StageMap& map, Spot s, const RouteState& state) {
  return TouchesGoalAt(map, s.WorldX(), s.WorldY(), state);
}

}  // namespace

// ---- StageMap ----

StageMap::StageMap(const uint8_t* record, int character)
    : cellBoxes_(kColumns * kRows), cellNear_(kColumns * kRows), cellHazards_(kColumns * kRows), pipeCells_(kColumns * kRows, false) {
  std::memcpy(grid_, record, sizeof grid_);
  screensX_ = std::clamp<int>(record[stage_record::kScreensX], 1, 3);
  screensY_ = std::clamp<int>(record[stage_record::kScreensY], 1, 3);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int code = Code(column, row);
      if (!IsMapObject(code)) continue;
      const int x = column * kCellSize, y = row * kCellSize, order = row * kColumns + column;
      if (IsVanishing(code)) {
        // Sometimes there, sometimes not: a route keeps clear of it.
        hazards_.push_back({x, y, x + kCellSize, y + kCellSize, Reach::kAnyBox});
        continue;
      }
      AddSolid(column, row, code);
      if (IsPipe(code)) {
        const ObjectBox box = BoxForKind(code);
        pipes_.push_back({x + box.left, y + box.top, x + box.right, y + box.bottom, 0, order});
        pipeCells_[column * kRows + row] = true;
      } else if (code == tile::kGlass || code == tile::kFragileBlock || code == tile::kToughBlock) {
        // Within 20 pixels of the player's box (x − 20 .. x + 20, y − 40 .. y + 39).
        const ObjectBox box = BoxForKind(code);
        near_.push_back({x + box.left - 40, y + box.top - 59, x + box.right + 40, y + box.bottom + 60,
                         code == tile::kGlass ? kMetGlass : kMetBreakable});
      } else if (code == tile::kTerminal) {
        // The terminal's reach: the map objects' standard test.
        near_.push_back({x - 10, y - 20, x + 50, y + 60, kMetTerminal});
      }
      if (code >= 21 && code <= 24) {
        static constexpr int kZones[4][4] = {{0, 40, -20, 0}, {0, 40, 40, 60}, {40, 60, 5, 35}, {-20, 0, 5, 35}};
        const int* z = kZones[code - 21];
        hazards_.push_back({x + z[0], y + z[2], x + z[1], y + z[3], Reach::kKillBox});
      } else if (code == 77) {
        hazards_.push_back({x + 5, y - 10, x + 35, y, Reach::kElectricBox});
      } else if (code == kShutterKey || (code >= kFirstShutterItem && code <= kFirstShutterItem + 8)) {
        if (character == 1 && code == tile::kStoryPickup) continue;
        // The pickup box, less the item's bobbing of up to 5 pixels down.
        const int bit = code == kShutterKey ? 0 : code - kFirstShutterItem + 1;
        pickups_.push_back({x + 6, y + 15, x + 33, y + 40, bit, order});
      } else if (code == kTarget) {
        if (targetCount_ < kMaxTargets) {
          const ObjectBox box = BoxForKind(code);
          targets_.push_back({x + box.left, y + box.top, x + box.right, y + box.bottom, kFirstTargetBit + targetCount_, order});
        }
        ++targetCount_;
      }
    }
  }
  Index();
}

// The cells whose points may lie in the rectangle, so that a frame looks only at what is
// registered for the player's cell.
void StageMap::Index() {
  ladderSums_.assign(static_cast<size_t>((kColumns + 1) * (kRows + 1)), 0);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      ladderSums_[static_cast<size_t>((r + 1) * (kColumns + 1) + c + 1)] =
          (IsLadder(c, r) ? 1 : 0) + ladderSums_[static_cast<size_t>(r * (kColumns + 1) + c + 1)] +
          ladderSums_[static_cast<size_t>((r + 1) * (kColumns + 1) + c)] - ladderSums_[static_cast<size_t>(r * (kColumns + 1) + c)];
    }
  }
  const auto enter = [](std::vector<std::vector<int>>& cells, int index, int left, int top, int right, int bottom) {
    for (int c = std::max(0, left / kCellSize); c <= std::min(kColumns - 1, right / kCellSize); ++c) {
      for (int r = std::max(0, top / kCellSize); r <= std::min(kRows - 1, bottom / kCellSize); ++r) cells[c * kRows + r].push_back(index);
    }
  };
  for (int i = 0; i < static_cast<int>(near_.size()); ++i) {
    const Near& n = near_[static_cast<size_t>(i)];
    enter(cellNear_, i, n.left, n.top, n.right, n.bottom);
  }
  // Every box the hazards test reaches at most 20 pixels across and 40 up and down from the
  // player's point.
  for (int i = 0; i < static_cast<int>(hazards_.size()); ++i) {
    const Hazard& h = hazards_[static_cast<size_t>(i)];
    enter(cellHazards_, i, h.left - 20, h.top - 40, h.right + 20, h.bottom + 40);
  }
}

bool StageMap::LadderIn(int c0, int r0, int c1, int r1) const {
  c0 = std::max(c0, 0), r0 = std::max(r0, 0), c1 = std::min(c1, kColumns - 1), r1 = std::min(r1, kRows - 1);
  if (c0 > c1 || r0 > r1) return false;
  const auto at = [this](int c, int r) { return ladderSums_[static_cast<size_t>(r * (kColumns + 1) + c)]; };
  return at(c1 + 1, r1 + 1) - at(c0, r1 + 1) - at(c1 + 1, r0) + at(c0, r0) > 0;
}

const std::vector<int>& StageMap::HazardsNear(int x, int y) const {
  static const std::vector<int> kNone;
  if (x < 0 || y < 0 || x >= kColumns * kCellSize || y >= kRows * kCellSize) return kNone;
  return cellHazards_[(x / kCellSize) * kRows + y / kCellSize];
}

uint64_t StageMap::AllTargets() const {
  const int n = std::min(targetCount_, kMaxTargets);
  return n == 0 ? 0 : ((n == 64 - kFirstTargetBit ? ~uint64_t{0} : (uint64_t{1} << n) - 1) << kFirstTargetBit);
}

void StageMap::FireOnlyAwayFrom(std::vector<std::pair<int, int>> points, int radius) {
  quietPoints_ = std::move(points);
  quietRadius_ = radius;
}

uint64_t StageMap::TargetsInLine(int x, int y, int direction) const {
  for (const auto& [qx, qy] : quietPoints_) {
    if (std::hypot(qx - x, qy - y) < quietRadius_) return 0;
  }
  uint64_t bits = RoundLine(x, y, direction);
  if (aimSlack_ > 0 && bits != 0) {
    if (!LevelAround(x, y, aimSlack_)) return 0;
    bits &= RoundLine(x - aimSlack_, y, direction) & RoundLine(x + aimSlack_, y, direction);
  }
  return bits;
}

bool StageMap::LevelAround(int x, int y, int slack) const {
  const int feet = y + movement::kFeetBelowCentre;
  const int left = x - slack, right = x + slack;
  for (int c = std::max(0, left / kCellSize); c <= (right - 1) / kCellSize && c < kColumns; ++c) {
    const int cl = std::max(left, c * kCellSize), cr = std::min(right, (c + 1) * kCellSize);
    // A block the height of a step beside the spot: a player who drifts onto it stands a
    // cell higher and fires over the line. A wall taller than that only stops him.
    const bool step = SolidOverlaps(cl, feet - kCellSize, cr, feet) && !SolidOverlaps(cl, feet - 2 * kCellSize, cr, feet - kCellSize);
    if (step) return false;
  }
  for (int fx = left; fx < right; fx += 4) {
    if (!SolidOverlaps(fx, feet, fx + 4, feet + 1)) return false;
  }
  return true;
}

uint64_t StageMap::RoundLine(int x, int y, int direction) const {
  const int top = y - kRoundAbove - kRoundHalfHeight, bottom = y - kRoundAbove + kRoundHalfHeight;
  uint64_t bits = 0;
  for (const Area& t : targets_) {
    const int ahead = ((t.left + t.right) / 2 - x) * direction;
    if (ahead <= kRoundNearest || ahead > kRoundReach || t.top >= bottom || t.bottom <= top) continue;
    const bool blocked = direction > 0 ? SolidOverlaps(x, top, t.left, bottom) : SolidOverlaps(t.right, top, x, bottom);
    if (!blocked) bits |= uint64_t{1} << t.bit;
  }
  return bits;
}

uint64_t StageMap::TargetsShotFrom(Spot s) const {
  if (targets_.empty()) return 0;
  return TargetsInLine(s.WorldX(), s.WorldY(), -1) | TargetsInLine(s.WorldX(), s.WorldY(), 1);
}

int StageMap::Code(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
  return grid_[row * kColumns + column];
}

void StageMap::AddSolid(int column, int row, int code) {
  const ObjectBox shape = BoxForKind(code);
  if (!shape.solid || shape.right <= shape.left || shape.bottom <= shape.top) return;
  const int x = column * kCellSize, y = row * kCellSize;
  int gate = -1;
  if (IsShutter(code) && shutters_.size() < static_cast<size_t>(kMaxShutters)) {
    // Shutters past the last one the state can hold stay shut.
    gate = static_cast<int>(shutters_.size());
    const int key = code == 58 ? 0 : code - 65;
    shutters_.push_back({column, row, key, code == 58 ? 100 : 80, row * kColumns + column});
  }
  const Box box{x + shape.left, y + shape.top, x + shape.right, y + shape.bottom, row * kColumns + column, gate};
  const int index = static_cast<int>(boxes_.size());
  boxes_.push_back(box);
  for (int r = box.top / kCellSize; r <= (box.bottom - 1) / kCellSize && r < kRows; ++r) {
    for (int c = box.left / kCellSize; c <= (box.right - 1) / kCellSize && c < kColumns; ++c) {
      cellBoxes_[c * kRows + r].push_back(index);
    }
  }
}

const std::vector<int>& StageMap::BoxesIn(int column, int row) const {
  static const std::vector<int> kNone;
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return kNone;
  return cellBoxes_[column * kRows + row];
}

bool StageMap::SolidOverlaps(int left, int top, int right, int bottom, uint32_t open, int fallen) const {
  for (int r = std::max(0, top / kCellSize); r <= (bottom - 1) / kCellSize && r < kRows; ++r) {
    for (int c = std::max(0, left / kCellSize); c <= (right - 1) / kCellSize && c < kColumns; ++c) {
      for (int i : BoxesIn(c, r)) {
        const Box& b = boxes_[i];
        if (Away(b, open, fallen)) continue;
        if (Overlap(left, top, right, bottom, b.left, b.top, b.right, b.bottom)) return true;
      }
    }
  }
  return false;
}

int StageMap::FirstCarrierTop(int left, int top, int right, int bottom, int* order, uint32_t open, int fallen) const {
  int best = -1;
  int first = kColumns * kRows;
  if (order == nullptr) order = &first;
  *order = kColumns * kRows;
  for (int r = std::max(0, top / kCellSize); r <= (bottom - 1) / kCellSize && r < kRows; ++r) {
    for (int c = std::max(0, left / kCellSize); c <= (right - 1) / kCellSize && c < kColumns; ++c) {
      for (int i : BoxesIn(c, r)) {
        const Box& b = boxes_[i];
        if (Away(b, open, fallen)) continue;
        if (b.order < *order && Overlap(left, top, right, bottom, b.left, b.top, b.right, b.bottom)) {
          *order = b.order;
          // The object's own position, not its box top, is where the player lands.
          best = (b.order / kColumns) * kCellSize;
        }
      }
    }
  }
  return best;
}

std::vector<StageMap::Solid> StageMap::SolidsOverlapping(int left, int top, int right, int bottom, uint32_t open, int fallen) const {
  std::vector<Solid> found;
  for (int r = std::max(0, top / kCellSize); r <= (bottom - 1) / kCellSize && r < kRows; ++r) {
    for (int c = std::max(0, left / kCellSize); c <= (right - 1) / kCellSize && c < kColumns; ++c) {
      for (int i : BoxesIn(c, r)) {
        const Box& b = boxes_[i];
        if (Away(b, open, fallen)) continue;
        if (!Overlap(left, top, right, bottom, b.left, b.top, b.right, b.bottom)) continue;
        const bool known = std::any_of(found.begin(), found.end(), [&](const Solid& s) { return s.order == b.order; });
        if (!known) found.push_back({b.left, b.top, b.right, b.bottom, b.order});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const Solid& a, const Solid& b) { return a.order < b.order; });
  return found;
}

bool StageMap::SolidOverlapsExcept(int left, int top, int right, int bottom, int except, uint32_t open, int fallen) const {
  for (const Solid& s : SolidsOverlapping(left, top, right, bottom, open, fallen)) {
    if (s.order != except) return true;
  }
  return false;
}

bool StageMap::PipeWithinReach(int x, int y) const {
  // A pipe's box is 20 pixels into its cell: cells whose top is between y − 70 and y − 40.
  bool near = false;
  for (int c = std::max(0, (x - 15) / kCellSize); c <= std::min(kColumns - 1, (x + 15) / kCellSize) && !near; ++c) {
    for (int r = std::max(0, (y - 70) / kCellSize); r <= std::min(kRows - 1, (y - 40) / kCellSize); ++r) near = near || pipeCells_[c * kRows + r];
  }
  if (!near) return false;
  for (const Area& p : pipes_) {
    if (x - 15 < p.right && x + 15 > p.left && y - 20 > p.top && y - 40 < p.top + 10) return true;
  }
  return false;
}

uint32_t StageMap::ThingsNear(int x, int y) const {
  if (x < 0 || y < 0 || x >= kColumns * kCellSize || y >= kRows * kCellSize) return 0;
  uint32_t met = 0;
  for (int i : cellNear_[(x / kCellSize) * kRows + y / kCellSize]) {
    const Near& n = near_[static_cast<size_t>(i)];
    if (x > n.left && x < n.right && y > n.top && y < n.bottom) met |= n.met;
  }
  return met;
}

int StageMap::SolidBottom(int left, int top, int right, int bottom, uint32_t open, int fallen) const {
  int lowest = -1;
  for (int r = std::max(0, top / kCellSize); r <= (bottom - 1) / kCellSize && r < kRows; ++r) {
    for (int c = std::max(0, left / kCellSize); c <= (right - 1) / kCellSize && c < kColumns; ++c) {
      for (int i : BoxesIn(c, r)) {
        const Box& b = boxes_[i];
        if (Away(b, open, fallen)) continue;
        if (Overlap(left, top, right, bottom, b.left, b.top, b.right, b.bottom)) lowest = std::max(lowest, b.bottom);
      }
    }
  }
  return lowest;
}

// ---- Moves ----

const char* MoveName(MoveKind kind) {
  switch (kind) {
    case MoveKind::kWalk: return "walk";
    case MoveKind::kJump: return "jump";
    case MoveKind::kClimbUp: return "climb up";
    case MoveKind::kClimbDown: return "climb down";
    case MoveKind::kEnterDoor: return "enter door";
    case MoveKind::kTouchGoal: return "touch goal";
    case MoveKind::kLedgeClimb: return "climb onto a ledge";
    case MoveKind::kCrawl: return "crawl along a pipe";
    case MoveKind::kShoot: return "shoot";
    case MoveKind::kSink: return "wait for the floor to give way";
  }
  return "?";
}

std::string Describe(const Move& move) {
  std::string text = MoveName(move.kind);
  if (move.kind == MoveKind::kWalk || move.kind == MoveKind::kJump || move.kind == MoveKind::kSink) {
    text += move.direction < 0 ? " left" : " right";
    if (move.kind == MoveKind::kJump) text += " (jump held " + std::to_string(move.jumpFrames) + " frames)";
    text += " to x " + std::to_string(move.targetX);
  }
  if (move.kind == MoveKind::kShoot) text += move.direction < 0 ? " left" : " right";
  if (move.kind == MoveKind::kLedgeClimb || move.kind == MoveKind::kCrawl) {
    text += move.direction < 0 ? " leftwards" : " rightwards";
    text += " (jump held " + std::to_string(move.jumpFrames) + " frames)";
  }
  if (move.kind == MoveKind::kEnterDoor) {
    text += ' ';
    text += std::to_string(move.door);
  }
  if (move.nudge != 0) text += ", then " + std::to_string(move.nudge) + " pixels to the centre";
  text += ", standing at column " + std::to_string(move.to.column) + ", row " + std::to_string(move.to.row);
  return text;
}

namespace {

struct Outcome {
  std::optional<Spot> to;
  bool restless = false;  // came to rest where no move may end
  int nudge = 0;          // the steps that put the player on the cell's centre (Move::nudge)
};

// The end of a move: the player waits while started shutters open, lands again if one
// opened under it, rides a conveyor to its end, and must then stand at a cell's centre on a
// floor that holds. A player left off a centre (by a conveyor) steps to the nearest one:
// running 4 pixels a frame, sneaking the last 2. At the end of a sink the player stands on
// the floor that gives way until it does.
Outcome Rest(const StageMap& map, Mover& mover, Body& b, bool sink = false) {
  bool nudged = false;
  int goal = 0, from = 0;  // the centre's x while stepping to it, and where the steps began
  int still = 0;
  int stood = 0;  // frames on the floor that gives way
  for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
    if (mover.Hurt() || b.y > map.HeightPixels() + 80) return {};
    Input in;
    if (!mover.Opening() && b.landed) {
      const int code = mover.CarrierCode(b);
      if (IsRestless(code)) {
        if (!sink || mover.Fallen() >= 0) return {std::nullopt, true};
        if (++stood >= (code <= 60 ? kCrumbleFrames : kPitfallFrames)) mover.GiveWay(b.carrier);
      } else if (IsJumpPad(code)) {
        // A jump pad throws the player up again and again.
        return {};
      } else if (!IsConveyor(code)) {
        if (!nudged) {
          const int off = ((b.x - kCellSize / 2) % kCellSize + kCellSize) % kCellSize;
          nudged = true;
          from = b.x;
          goal = off < kCellSize / 2 ? b.x - off : b.x + kCellSize - off;
        }
        if (b.x == goal) return {SpotOf(b), false, goal - from};
        // Steps of 4 and 2 pixels never make up an odd distance.
        if ((goal - b.x) % 2 != 0) return {};
        in.direction = goal > b.x ? 1 : -1;
        in.sneak = std::abs(goal - b.x) < kRunSpeed;
      }
    }
    const int x = b.x;
    mover.Frame(b, in);
    // Held against a wall by a conveyor, or by a wall on the way to the centre.
    still = b.landed && b.x == x && (in.direction != 0 || IsConveyor(mover.CarrierCode(b))) ? still + 1 : 0;
    if (still > 2) return {};
  }
  return {};
}

Outcome Play(const StageMap& map, Spot from, const Move& move, Mover& mover) {
  Body b;
  b.x = from.WorldX();
  b.y = from.WorldY();
  // A settling frame first, so that the ground and the ladder flags are those of a player at
  // rest on the spot.
  mover.TouchLadders(b);
  mover.Frame(b, Input{});
  if (!b.landed || b.x != from.WorldX() || b.y != from.WorldY() || mover.Hurt()) return {};

  switch (move.kind) {
    case MoveKind::kEnterDoor:
      return {TouchesDoor(map, from, move.door) ? std::optional<Spot>(from) : std::nullopt};
    case MoveKind::kTouchGoal:
      return {TouchesGoal(map, from, mover.State()) ? std::optional<Spot>(from) : std::nullopt};
    case MoveKind::kShoot:
      if (move.picked == 0 || (map.TargetsInLine(from.WorldX(), from.WorldY(), move.direction) & move.picked) != move.picked) return {};
      mover.Broke(move.picked);
      return {from};
    case MoveKind::kClimbUp:
    case MoveKind::kClimbDown: {
      const bool up = move.kind == MoveKind::kClimbUp;
      if (up ? !(b.contact && b.reach) : !(b.reach && b.onLadderTop)) return {};
      bool climbed = false;
      int stillFrames = 0;
      for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
        const int y = b.y;
        Input in;
        in.up = up;
        in.down = !up;
        mover.Frame(b, in);
        if (b.y > map.HeightPixels() + 80 || mover.Hurt()) return {};
        climbed = climbed || b.climbing;
        if (climbed && b.landed && !b.climbing) return Rest(map, mover, b);
        stillFrames = b.y == y ? stillFrames + 1 : 0;
        if (stillFrames > 4) return {};  // held under a ceiling
      }
      return {};
    }
    case MoveKind::kWalk:
    case MoveKind::kJump:
    case MoveKind::kSink: {
      if (move.direction == 0) return {};
      int stuck = 0;
      const int jumpFrom = move.kind == MoveKind::kJump ? std::max(0, move.directionLead) : 0;
      const int steerFrom = move.kind == MoveKind::kJump ? std::max(0, -move.directionLead) : 0;
      for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
        Input in;
        const bool steering = frame >= steerFrom && (move.direction > 0 ? b.x < move.targetX : b.x > move.targetX);
        if (steering) in.direction = move.direction;
        in.jump = move.kind == MoveKind::kJump && frame >= jumpFrom && frame < jumpFrom + move.jumpFrames;
        const int x = b.x;
        mover.Frame(b, in);
        if (b.y > map.HeightPixels() + 80 || mover.Hurt()) return {};
        if (steering) {
          stuck = b.x == x ? stuck + 1 : 0;
          // Pushed back by a wall for longer than a jump could take to clear it.
          if (stuck > (move.kind == MoveKind::kJump ? 40 : 2)) return {};
        }
        if (!steering && !in.jump && b.landed) return Rest(map, mover, b, move.kind == MoveKind::kSink);
      }
      return {};
    }
    case MoveKind::kLedgeClimb:
    case MoveKind::kCrawl: {
      if (move.direction == 0) return {};
      const bool climb = move.kind == MoveKind::kLedgeClimb;
      bool held = false;  // hung from the ledge, or crawled along the pipe
      int stuck = 0;      // frames hanging without climbing, or crawling without moving on
      for (int frame = 0; frame < kMoveFrameLimit; ++frame) {
        const int x = b.x;
        Input in;
        if (!held) {
          in.direction = move.direction;
          in.jump = frame < move.jumpFrames;
          in.interact = true;
        } else if (climb) {
          in.up = b.hanging && !b.ledgeClimb;
        } else if (b.crawling) {
          // Along the pipe to the centre of its last cell, where jump lets go of it.
          if (b.x == move.targetX) {
            in.jump = true;
          } else {
            in.direction = move.targetX > b.x ? 1 : -1;
          }
        }
        mover.Frame(b, in);
        if (b.y > map.HeightPixels() + 80 || mover.Hurt() || mover.GrabbedRestless()) return {};
        // The other grab than the one the move is for.
        if (climb ? b.crawling : b.hanging) return {};
        held = held || (climb ? b.hanging : b.crawling);
        if (!held && frame >= move.jumpFrames && b.landed) return {};
        stuck = (b.hanging && !b.ledgeClimb) || (b.crawling && b.x == x) ? stuck + 1 : 0;
        if (stuck > 2) return {};
        if (held && b.landed && !b.hanging && !b.crawling) return Rest(map, mover, b);
      }
      return {};
    }
  }
  return {};
}

}  // namespace

std::optional<Spot> Simulate(const StageMap& map, Spot from, const Move& move, RouteState* state) {
  Mover mover(map, state != nullptr ? *state : RouteState{});
  const Outcome out = Play(map, from, move, mover);
  if (out.to && state != nullptr) *state = mover.State();
  return out.to;
}

std::optional<Spot> StartSpot(const StageMap& map) {
  int column = -1, row = -1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int code = map.Code(c, r);
      if (code >= tile::kStartFirst && code <= tile::kStartLast) column = c, row = r;
    }
  }
  if (column < 0) return std::nullopt;
  return Settle(map, column * kCellSize + kCellSize / 2, row * kCellSize);
}

std::optional<Spot> EntrySpot(const StageMap& map, int door) {
  int column = -1, row = -1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (map.Code(c, r) == door) column = c, row = r;
    }
  }
  if (column < 0) return std::nullopt;
  return Settle(map, column * kCellSize + kCellSize / 2, row * kCellSize + kCellSize);
}

std::optional<Spot> LandingSpot(const StageMap& map, int x, int y) {
  // A scene may let go between two cell centres: the spot is the cell under the player's x.
  const std::optional<Body> b = Fall(map, x, y);
  if (!b || (b->y + 38) % kCellSize != 0 || b->x < 0) return std::nullopt;
  const Spot s{b->x / kCellSize, (b->y + 38) / kCellSize - 1};
  if (s.column >= kColumns || s.row < 0 || s.row >= kRows) return std::nullopt;
  return s;
}

std::vector<int> DoorCodes(const StageMap& map) {
  bool seen[10] = {};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int code = map.Code(c, r);
      if (code >= 1 && code <= 9) seen[code] = true;
    }
  }
  std::vector<int> codes;
  for (int code = 1; code <= 9; ++code) {
    if (seen[code]) codes.push_back(code);
  }
  return codes;
}

// ---- Routes ----

namespace {

constexpr int kWalkCost = 1;
constexpr int kFallCost = 3;
constexpr int kClimbCost = 2;
constexpr int kJumpCost = 12;
constexpr int kLedgeClimbCost = 20;
constexpr int kSinkCost = 40;
constexpr int kGrabHolds[] = {12, 6};
constexpr int kJumpHolds[] = {4, 12};
constexpr int kJumpReach = 4;  // columns
// A steady jump (MoveGraph::Jumps::kSteady) lands on its spot with the hold this many frames
// shorter or longer and the direction let go this many pixels earlier or later; holds up to
// kSteadyHoldLast are tried.
constexpr int kSteadyHold = 4;
constexpr int kSteadyRelease = 2 * kRunSpeed;
constexpr int kSteadyHoldLast = 24;

}  // namespace

int MoveCost(const Move& move, Spot from) {
  switch (move.kind) {
    case MoveKind::kWalk: return move.to.row == from.row ? kWalkCost : kFallCost;
    case MoveKind::kJump: return kJumpCost + std::abs(move.targetX - from.WorldX()) / kCellSize;
    case MoveKind::kLedgeClimb: return kLedgeClimbCost;
    case MoveKind::kSink: return kSinkCost;
    case MoveKind::kCrawl: return kJumpCost + std::abs(move.to.column - from.column);
    default: return kClimbCost * (1 + std::abs(move.to.row - from.row));
  }
}

namespace {

// The keys that still matter in a state: those of the shutters it has not opened.
uint64_t KeysThatMatter(const StageMap& map, const RouteState& state) {
  uint64_t keys = 0;
  for (size_t i = 0; i < map.Shutters().size(); ++i) {
    if ((state.open >> i & 1) == 0) keys |= uint64_t{1} << map.Shutters()[i].key;
  }
  return state.collected & keys;
}

}  // namespace

bool MoveGraph::Steady(Spot from, Move& move, const RouteState& state, bool jump) const {
  const auto lands = [&](int frames, int release) {
    Move v = move;
    v.jumpFrames = frames;
    v.targetX = release;
    Mover mover(map_, state);
    const Outcome out = Play(map_, from, v, mover);
    return out.to && *out.to == move.to;
  };
  const int step = kSteadyRelease * move.direction;
  if (!jump) return lands(0, move.targetX - step) && lands(0, move.targetX + step);
  // A hold whose neighbours land there too, the planned one first.
  const int hold = move.jumpFrames;
  for (int i = 0; i <= kSteadyHoldLast; ++i) {
    const int h = i == 0 ? hold : i;
    if (i == hold || h - kSteadyHold < 1) continue;
    if (lands(h - kSteadyHold, move.targetX) && lands(h + kSteadyHold, move.targetX) && lands(h, move.targetX - step) &&
        lands(h, move.targetX + step)) {
      move.jumpFrames = h;
      return true;
    }
  }
  return false;
}

const std::vector<Move>& MoveGraph::MovesFrom(Spot here, const RouteState& state) {
  const uint64_t key = static_cast<uint64_t>(here.column * kRows + here.row) | uint64_t{state.open} << 12 |
                       KeysThatMatter(map_, state) << 44;
  if (moves_.size() >= limit_ && moves_.count(key) == 0) {
    exceeded_ = true;
    static const std::vector<Move> kNone;
    return kNone;
  }
  const auto [entry, fresh] = moves_.try_emplace(key);
  std::vector<Move>& moves = entry->second;
  if (!fresh) return moves;
  auto attempt = [&](Move move, bool* restless = nullptr, bool* sprung = nullptr) {
    Mover mover(map_, state);
    const Outcome out = Play(map_, here, move, mover);
    if (restless != nullptr) *restless = out.restless;
    if (sprung != nullptr) *sprung = mover.Carried();
    if (!out.to || (*out.to == here && mover.State().open == state.open)) return false;
    move.to = *out.to;
    move.picked = mover.Picked();
    move.opened = mover.State().open & ~state.open;
    move.nudge = out.nudge;
    move.met = mover.Met();
    moves.push_back(move);
    return true;
  };
  for (int direction : {-1, 1}) {
    // A walk that would stop on a floor that gives way goes on to the first cell that holds.
    // A walk onto a jump pad or a conveyor is tried for a number of cells, each ending
    // somewhere else.
    bool level = false;  // a walk on along the floor
    std::vector<int> restlessCells;  // walks that stopped on a floor that gives way
    for (int cells = 1; cells <= kMaxCrossing; ++cells) {
      Move walk;
      walk.kind = MoveKind::kWalk;
      walk.direction = direction;
      walk.targetX = here.WorldX() + direction * cells * kCellSize;
      bool restless = false, sprung = false;
      bool ok = attempt(walk, &restless, &sprung);
      if (ok && !sprung && steadyJumps_ && moves.back().to.row != here.row && !Steady(here, moves.back(), state, false)) {
        // A fall whose landing a step's difference in letting go changes: the walk goes on.
        moves.pop_back();
        ok = false;
        restless = true;
      }
      if (sprung) {
        // Launches to the same place are one.
        const size_t n = moves.size();
        if (ok && n >= 2 && moves[n - 2].kind == MoveKind::kWalk && moves[n - 2].direction == direction &&
            moves[n - 2].to == moves[n - 1].to) {
          moves.pop_back();
        }
        continue;
      }
      level = ok && moves.back().to.row == here.row;
      if (ok || !restless) break;
      restlessCells.push_back(cells);
    }
    // Or the player stops on that floor and waits for it to give way.
    if (abilities_.sink) {
      for (int cells : restlessCells) {
        Move sink;
        sink.kind = MoveKind::kSink;
        sink.direction = direction;
        sink.targetX = here.WorldX() + direction * cells * kCellSize;
        attempt(sink);
      }
    }
    // Jumps are tried where walking on is blocked or falls within two cells, so that a
    // route can take a run-up to clear a hazard.
    if (level) {
      Move further;
      further.kind = MoveKind::kWalk;
      further.direction = direction;
      further.targetX = here.WorldX() + direction * 2 * kCellSize;
      Mover mover(map_, state);
      const Outcome out = Play(map_, here, further, mover);
      if (out.to && out.to->row == here.row) continue;
    }
    for (int hold : kJumpHolds) {
      for (int columns = 1; columns <= kJumpReach; ++columns) {
        Move jump;
        jump.kind = MoveKind::kJump;
        jump.direction = direction;
        jump.jumpFrames = hold;
        jump.targetX = here.WorldX() + direction * columns * kCellSize;
        if (!attempt(jump) || !steadyJumps_) continue;
        const bool steady = Steady(here, moves.back(), state, true);
        if (!steady) moves.pop_back();
      }
    }
    // Grabs where something is there to grab: a pipe overhead, or a wall ahead too high to
    // jump onto.
    const int ahead = here.column + direction;
    const auto solidCell = [&](int c, int r) {
      return map_.SolidOverlaps(c * kCellSize + 1, r * kCellSize + 1, (c + 1) * kCellSize - 1, (r + 1) * kCellSize - 1, state.open);
    };
    int pipeEnd = -1;  // the last cell of the pipe overhead in this direction
    for (int r = here.row - 4; r <= here.row - 2 && pipeEnd < 0; ++r) {
      for (int c : {here.column, ahead}) {
        if (!IsPipe(map_.Code(c, r))) continue;
        pipeEnd = c;
        while (IsPipe(map_.Code(pipeEnd + direction, r))) pipeEnd += direction;
        break;
      }
    }
    const bool pipeOverhead = pipeEnd >= 0 && pipeEnd != here.column;
    bool ledgeAhead = false;
    // A wall ahead from the floor up to a top four or five cells high, free above, with room
    // in the player's own column up to its top.
    for (int top = here.row - 3; top >= here.row - 4 && !ledgeAhead; --top) {
      bool wall = !solidCell(ahead, top - 1);
      for (int r = top; r <= here.row && wall; ++r) wall = solidCell(ahead, r) && !solidCell(here.column, r);
      ledgeAhead = wall;
    }
    for (MoveKind kind : {MoveKind::kCrawl, MoveKind::kLedgeClimb}) {
      if (!(kind == MoveKind::kCrawl ? pipeOverhead : ledgeAhead && abilities_.hang)) continue;
      for (int hold : kGrabHolds) {
        Move grab;
        grab.kind = kind;
        grab.direction = direction;
        grab.jumpFrames = hold;
        grab.targetX = pipeEnd * kCellSize + kCellSize / 2;
        if (attempt(grab)) break;
      }
    }
  }
  for (MoveKind kind : {MoveKind::kClimbUp, MoveKind::kClimbDown}) {
    Move climb;
    climb.kind = kind;
    attempt(climb);
  }
  return moves;
}

Routes::Tree Routes::Search(MoveGraph& graph, Spot from, const RouteState& start) {
  Tree tree;
  const uint64_t keys = (uint64_t{1} << kFirstTargetBit) - 1;
  using Entry = std::pair<int, int>;  // cost, node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  std::vector<bool> done;
  auto offer = [&](Spot s, RouteState state, int cost, int previous, const Move& via, uint64_t touched) {
    state.collected &= keys;
    const Key key{static_cast<uint64_t>(s.column * kRows + s.row) | uint64_t{state.open} << 12, state.collected};
    const auto [entry, fresh] = tree.indexOf.try_emplace(key, static_cast<int>(tree.nodes.size()));
    const int index = entry->second;
    if (fresh) {
      tree.nodes.push_back(Node{s, state, cost, previous, via, touched});
      done.push_back(false);
    } else if (cost < tree.nodes[index].cost && !done[index]) {
      Node& n = tree.nodes[index];
      n.cost = cost;
      n.previous = previous;
      n.via = via;
      n.touched = touched;
    } else {
      return;
    }
    open.push({cost, index});
  };
  offer(from, start, 0, -1, Move{}, graph.Map().TargetsShotFrom(from));
  while (!open.empty()) {
    const auto [cost, index] = open.top();
    open.pop();
    if (done[index] || cost != tree.nodes[index].cost) continue;
    done[index] = true;
    const Node node = tree.nodes[index];
    for (const Move& move : graph.MovesFrom(node.spot, node.state)) {
      const RouteState next{node.state.open | move.opened, node.state.collected | move.picked};
      offer(move.to, next, cost + MoveCost(move, node.spot), index, move, node.touched | graph.Map().TargetsShotFrom(move.to));
    }
  }
  return tree;
}

Routes::Routes(MoveGraph& graph, Spot from, const RouteState& state)
    : graph_(graph), map_(graph.Map()), from_(from), tree_(Search(graph, from, state)) {}

std::vector<Move> Routes::PathTo(const Tree& tree, int node) {
  std::vector<Move> moves;
  for (int i = node; tree.nodes[i].previous >= 0; i = tree.nodes[i].previous) moves.push_back(tree.nodes[i].via);
  std::reverse(moves.begin(), moves.end());
  return moves;
}

int Routes::BestTouching(const Tree& tree, Target target, bool targetsDone) const {
  RouteState done;
  if (targetsDone) done.collected = map_.AllTargets();
  int best = -1;
  for (int i = 0; i < static_cast<int>(tree.nodes.size()); ++i) {
    const Node& n = tree.nodes[i];
    const bool touches = target.door == 0 ? TouchesGoal(map_, n.spot, done) : TouchesDoor(map_, n.spot, target.door);
    if (touches && (best < 0 || n.cost < tree.nodes[best].cost)) best = i;
  }
  return best;
}

std::vector<Move> Routes::TourToWaitingGoal() const {
  if (map_.TargetCount() > kMaxTargets) return {};
  std::vector<Move> moves;
  uint64_t left = map_.AllTargets();
  // Breaks from `at` the targets left that a round reaches either way.
  auto shoot = [&](Spot at) {
    for (int direction : {-1, 1}) {
      const uint64_t bits = map_.TargetsInLine(at.WorldX(), at.WorldY(), direction) & left;
      if (bits == 0) continue;
      Move m;
      m.kind = MoveKind::kShoot;
      m.direction = direction;
      m.to = at;
      m.picked = bits;
      moves.push_back(m);
      left &= ~bits;
    }
  };
  Spot at = from_;
  RouteState state;
  Tree tree = tree_;
  shoot(at);
  while (left != 0) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(tree.nodes.size()); ++i) {
      if ((tree.nodes[i].touched & left) != 0 && (best < 0 || tree.nodes[i].cost < tree.nodes[best].cost)) best = i;
    }
    if (best < 0) return {};
    for (const Move& m : PathTo(tree, best)) {
      moves.push_back(m);
      shoot(m.to);
    }
    at = tree.nodes[best].spot;
    state = tree.nodes[best].state;
    tree = Search(graph_, at, state);
  }
  const int goal = BestTouching(tree, Target::Goal(), true);
  if (goal < 0) return {};
  const std::vector<Move> leg = PathTo(tree, goal);
  moves.insert(moves.end(), leg.begin(), leg.end());
  Move last;
  last.kind = MoveKind::kTouchGoal;
  last.to = tree.nodes[goal].spot;
  moves.push_back(last);
  return moves;
}

std::vector<StuckPlace> StuckPlaces(MoveGraph& graph, const std::vector<Spot>& waysIn, const std::vector<Target>& exits) {
  const StageMap& map = graph.Map();
  const uint64_t keys = (uint64_t{1} << kFirstTargetBit) - 1;
  RouteState targetsDone;
  targetsDone.collected = map.AllTargets();
  struct Node {
    Spot spot;
    RouteState state;
    int wayIn;
  };
  std::vector<Node> nodes;
  std::vector<std::vector<int>> cameFrom;  // [node]: the nodes with a move to it
  std::unordered_map<uint64_t, std::vector<int>> bySpotAndOpen;
  std::vector<int> queue;
  const auto visit = [&](Spot s, RouteState state, int wayIn) {
    state.collected &= keys;
    const uint64_t key = static_cast<uint64_t>(s.column * kRows + s.row) | uint64_t{state.open} << 12;
    std::vector<int>& same = bySpotAndOpen[key];
    for (int i : same) {
      if (nodes[static_cast<size_t>(i)].state.collected == state.collected) return i;
    }
    const int index = static_cast<int>(nodes.size());
    nodes.push_back({s, state, wayIn});
    cameFrom.emplace_back();
    same.push_back(index);
    queue.push_back(index);
    return index;
  };
  for (size_t w = 0; w < waysIn.size(); ++w) visit(waysIn[w], RouteState{}, static_cast<int>(w));
  for (size_t next = 0; next < queue.size(); ++next) {
    const int index = queue[next];
    const Node node = nodes[static_cast<size_t>(index)];
    for (const Move& move : graph.MovesFrom(node.spot, node.state)) {
      const RouteState after{node.state.open | move.opened, node.state.collected | move.picked};
      const int to = visit(move.to, after, node.wayIn);
      cameFrom[static_cast<size_t>(to)].push_back(index);
    }
  }
  // Back from every node that stands at a way out.
  std::vector<bool> leaves(nodes.size(), false);
  std::vector<int> back;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    for (const Target& exit : exits) {
      const RouteState held{n.state.open, n.state.collected | targetsDone.collected};
      if (exit.door == 0 ? TouchesGoal(map, n.spot, held) : TouchesDoor(map, n.spot, exit.door)) leaves[i] = true;
    }
    if (leaves[i]) back.push_back(static_cast<int>(i));
  }
  for (size_t next = 0; next < back.size(); ++next) {
    for (int from : cameFrom[static_cast<size_t>(back[next])]) {
      if (!leaves[static_cast<size_t>(from)]) {
        leaves[static_cast<size_t>(from)] = true;
        back.push_back(from);
      }
    }
  }
  std::vector<StuckPlace> stuck;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (leaves[i]) continue;
    const bool known = std::any_of(stuck.begin(), stuck.end(), [&](const StuckPlace& p) { return p.spot == n.spot; });
    if (!known) stuck.push_back({n.spot, n.state, waysIn[static_cast<size_t>(n.wayIn)]});
  }
  return stuck;
}

std::vector<Move> PlanFromStart(const StageMap& map, Target target, const Abilities& abilities) {
  const std::optional<Spot> start = StartSpot(map);
  if (!start) return {};
  MoveGraph graph(map);
  graph.Allow(abilities);
  return Routes(graph, *start).PlanTo(target);
}

bool ReachableInStraightWalk(const StageMap& map, Target target) {
  const std::optional<Spot> start = StartSpot(map);
  if (!start) return false;
  for (int direction : {-1, 1}) {
    Mover mover(map);
    Body b;
    b.x = start->WorldX();
    b.y = start->WorldY();
    mover.TouchLadders(b);
    int stuck = 0;
    for (int frame = 0; frame < 4 * kMoveFrameLimit && stuck <= kShutterFrames + 2; ++frame) {
      const int x = b.x, y = b.y;
      Input in;
      in.direction = direction;
      mover.Frame(b, in);
      if (b.y > map.HeightPixels() + 80 || mover.Hurt()) break;
      if (b.landed) {
        const bool there = target.door == 0 ? TouchesGoalAt(map, b.x, b.y, mover.State())
                                            : TouchesDoorAt(map, b.x, b.y, target.door);
        if (there) return true;
      }
      stuck = b.x == x && b.y == y ? stuck + 1 : 0;
    }
  }
  return false;
}

uint32_t MetOnPlan(const std::vector<Move>& plan) {
  uint32_t met = 0;
  for (const Move& m : plan) met |= m.met;
  return met;
}

bool Routes::Visits(Spot spot) const {
  return std::any_of(tree_.nodes.begin(), tree_.nodes.end(), [&](const Node& n) { return n.spot == spot; });
}

std::vector<Routes::Place> Routes::Places() const {
  std::vector<Place> places;
  places.reserve(tree_.nodes.size());
  for (const Node& n : tree_.nodes) places.push_back({n.spot, n.state});
  return places;
}

std::vector<bool> Routes::PassesOver(const std::vector<Spot>& cells) const {
  std::vector<bool> passed(cells.size(), false);
  // The body's box at world (x, y) against the pickup box of an item in the cell.
  const auto covers = [](int x, int y, Spot cell) {
    const int left = cell.column * kCellSize, top = cell.row * kCellSize;
    return Overlap(x - 20, y - 25, x + 20, y + 20, left + 6, top + 15, left + 33, top + 40);
  };
  size_t left = cells.size();
  for (const Node& n : tree_.nodes) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!passed[i] && covers(n.spot.WorldX(), n.spot.WorldY(), cells[i])) passed[i] = true, --left;
    }
  }
  // The moves are played again only where they may pass a cell still unfound: their columns
  // lie between where they start, where they end and where the keys are let go.
  for (const Node& n : tree_.nodes) {
    if (left == 0) break;
    for (const Move& m : graph_.MovesFrom(n.spot, n.state)) {
      const int to = m.kind == MoveKind::kWalk || m.kind == MoveKind::kJump || m.kind == MoveKind::kCrawl ? m.targetX / kCellSize : m.to.column;
      const int first = std::min({n.spot.column, m.to.column, to}) - 1, last = std::max({n.spot.column, m.to.column, to}) + 1;
      bool near = false;
      for (size_t i = 0; i < cells.size() && !near; ++i) near = !passed[i] && cells[i].column >= first && cells[i].column <= last;
      if (!near) continue;
      Mover mover(map_, n.state);
      mover.Watch([&](int x, int y) {
        for (size_t i = 0; i < cells.size(); ++i) {
          if (!passed[i] && covers(x, y, cells[i])) passed[i] = true, --left;
        }
      });
      Play(map_, n.spot, m, mover);
    }
  }
  return passed;
}

std::vector<Move> Routes::PlanTo(Target target) const {
  std::vector<Move> moves;
  const int best = BestTouching(tree_, target, false);
  if (best >= 0) {
    moves = PathTo(tree_, best);
    Move last;
    last.kind = target.door == 0 ? MoveKind::kTouchGoal : MoveKind::kEnterDoor;
    last.door = target.door;
    last.to = tree_.nodes[best].spot;
    moves.push_back(last);
  } else if (target.door == 0) {
    moves = TourToWaitingGoal();
  }
  if (moves.empty()) return {};
  // Steps of one walk along a floor become one move; a walk that opens a shutter or ends
  // with steps to a cell's centre stays on its own, since the player stops there.
  std::vector<Move> merged;
  bool lastWasLevelWalk = false;
  Spot at = from_;
  for (const Move& move : moves) {
    const bool levelWalk = move.kind == MoveKind::kWalk && move.to.row == at.row;
    if (levelWalk && lastWasLevelWalk && merged.back().direction == move.direction && merged.back().opened == 0 &&
        merged.back().nudge == 0) {
      const uint64_t picked = merged.back().picked;
      const uint32_t met = merged.back().met;
      merged.back() = move;
      merged.back().picked |= picked;
      merged.back().met |= met;
    } else {
      merged.push_back(move);
    }
    lastWasLevelWalk = levelWalk;
    at = move.to;
  }
  return merged;
}

}  // namespace stage_route
