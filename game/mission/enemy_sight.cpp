/*
 * Decides whether an enemy finds the player, by eyes or by a beam, and turns a find into an alert
 * or a catch. The player is in screen coordinates, so each enemy's world point is converted with
 * the scroll before any comparison. Sight checks range, then whether map object boxes cut the
 * lines from the eye to the player's head and foot, then the view cone. A beam marches a point 10
 * pixels at a time until a box stops it or it passes its reach, is drawn, and its segment is
 * tested against the player's box. Both share the out-of-reach and lighting rules, and both end in
 * CatchPlayer under the stealth rule or in StartAlert followed by a renewed countdown.
 */
#include "game/mission/enemy_sight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "game/mission/enemies.h"
#include "game/mission/map_objects.h"
#include "game/data/asset_lists.h"
#include "game/data/enemy_kinds.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/movement_rules.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "runtime/api.h"

namespace {

constexpr int kStealthRule = 1;
using sight::kBeamReach;

struct Point {
  float x, y;
};

// Whether the segment a–b (an object's or the player's edge) crosses the sight or beam
// segment from e to q, both ends included; parallel lines never cross.
bool Crosses(Point a, Point b, Point e, Point q) {
  // d is the cross product of the two directions; it is zero for parallel or collinear segments,
  // which are then never counted as crossing. s and t are the positions of the meeting point along
  // each segment, and both must lie in 0 to 1.
  const float d = (a.x - b.x) * (q.y - e.y) - (a.y - b.y) * (q.x - e.x);
  if (d == 0.0f) return false;
  const float s = ((b.y - e.y) * (q.x - e.x) - (b.x - e.x) * (q.y - e.y)) / d;
  const float t = ((b.y - e.y) * (a.x - b.x) - (b.x - e.x) * (a.y - b.y)) / d;
  return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

// Any of the four edges crossing the line hides the target. A line lying wholly inside the box
// crosses none of them.
bool HiddenByBox(const ScreenBox& b, Point e, Point q) {
  const Point lt{static_cast<float>(b.left), static_cast<float>(b.top)};
  const Point lb{static_cast<float>(b.left), static_cast<float>(b.bottom)};
  const Point rt{static_cast<float>(b.right), static_cast<float>(b.top)};
  const Point rb{static_cast<float>(b.right), static_cast<float>(b.bottom)};
  return Crosses(lt, lb, e, q) || Crosses(lt, rt, e, q) || Crosses(lb, rb, e, q) || Crosses(rt, rb, e, q);
}

int Direction(Point e, Point q) {
  // Whole degrees from 0 to 359 with y growing downward. atan2 gives -180 to 180, so a point
  // straight above gives -90, which becomes 270.
  int a = static_cast<int>(std::atan2(q.y - e.y, q.x - e.x) * 180.0f / 3.141592f);
  if (a < 0) a += 360;
  return a;
}

// The player is out of every enemy's reach: entering a hiding place, hiding still from an
// enemy that has not noticed, invisible, or in a result pose.
bool PlayerOutOfReach(const Enemy& e) {
  if (player.action == player_action::kEnteringHideSpot) return true;
  // Hiding still only works on an enemy in neither mode 2 nor mode 3, the noticed and attack modes
  // of a foot soldier.
  if (player.hiding != 0 && !player.Moving() && e.mode != 2 && e.mode != 3) return true;
  if (player.selectedGadget == gadget::kInvisibility) return true;
  return player.action >= player_action::kGoal && player.action <= player_action::kResultLast;
}

bool Lit() {
  // The light-reversal gadget flips the meaning of isLit.
  const bool reversed = player.selectedGadget == gadget::kLightReversal;
  return reversed ? player.isLit == 0 : player.isLit != 0;
}

// The countdown is read as a signed 16-bit value, and only a positive one counts as running.
bool AlertRunning() { return static_cast<int16_t>(game.mission.alertCountdown) > 0; }

void StartAlert(int index) {
  // Order of an alert's start: the shell's detection count, the alert music, the once-per-stage
  // reinforcements, then every foot soldier but the finder set to search.
  ++game.shell.detections;
  PlayBgm(kAlertMusic, kPlayLoop);
  SpawnReinforcements();
  AlertAllInfantry(index);
}

}  // namespace

bool EnemySightTest(int index, int eyeX, int eyeY, int range, int halfAngle, uint8_t darkSight) {
  Enemy& e = enemies[index];
  const int ex = e.x - game.mission.scrollX, ey = e.y + game.mission.scrollY;
  // Range is measured from the enemy's point, not from the eye offset.
  const int dx = player.x - ex, dy = player.y - ey;
  const int distance = static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
  bool headSeen = false, footSeen = false;
  if (distance < range) {
    const Point eye{static_cast<float>(ex + eyeX), static_cast<float>(ey + eyeY)};
    // The head sits 30 pixels above the player's point, or 10 when crouching; the foot sits 30
    // below.
    const Point head{static_cast<float>(player.x), static_cast<float>(player.y - (player.crouching != 0 ? 10 : 30))};
    const Point foot{static_cast<float>(player.x), static_cast<float>(player.y + 30)};
    headSeen = footSeen = true;
    // Stops early once both lines are blocked.
    for (int i = 0; i < game.mission.mapObjectCount && (headSeen || footSeen); ++i) {
      const MapObject& o = pools.mapObjects[i];
      // Only objects whose active value is exactly 1 block sight, and ladders never do.
      if (o.active != 1 || o.kind == tile::kLadder) continue;
      const ScreenBox box = ObjectScreenBox(o);
      if (headSeen && HiddenByBox(box, eye, head)) headSeen = false;
      if (footSeen && HiddenByBox(box, eye, foot)) footSeen = false;
    }
    const float low = e.viewAngle - static_cast<float>(halfAngle), high = e.viewAngle + static_cast<float>(halfAngle);
    const auto inCone = [&](Point q) {
      const float a = static_cast<float>(Direction(eye, q));
      return a >= low && a <= high;
    };
    // A line counts only while its direction lies between viewAngle minus and plus halfAngle.
    if (!inCone(head)) headSeen = false;
    if (!inCone(foot)) footSeen = false;
  }
  // Being out of reach cancels a sighting even outside range, so the checks below see nothing.
  if (PlayerOutOfReach(e)) headSeen = footSeen = false;
  if (player.action >= player_action::kDoorExit || (!headSeen && !footSeen) || player.life < 1) return false;
  // In darkness nothing is seen unless an alert is running or the caller passes darkSight.
  if (!Lit() && !AlertRunning() && darkSight == 0) return false;

  const EnemyKindRow* row = FindEnemyKind(e.kind);
  // Rows without alertsOnSight still report a find and turn toward the player, but raise nothing.
  if (row != nullptr && row->alertsOnSight) {
    // A stealth mission catches the player at once unless the enemy is in sub-state 10. Otherwise
    // the first find starts the alert and every find resets the countdown to its full length.
    if (game.shell.missionRules[kStealthRule] != 0 && e.subState != 10) {
      CatchPlayer();
    } else {
      if (game.mission.alertCountdown == 0) StartAlert(index);
      game.mission.alertCountdown = kAlertFrames;
    }
  }
  // Faces the player: 0 when the player is level with the enemy or to its right.
  e.facing = player.x >= ex ? 0 : 1;
  return true;
}

// The angle argument is unnamed and never read.
int BeamTest(int index, float startX, float startY, float aimX, float aimY, float, uint8_t quiet) {
  Enemy& e = enemies[index];
  const EnemyKindRow* row = FindEnemyKind(e.kind);
  const bool goggled = row != nullptr && row->beamSeenWithGoggles;
  // A goggled row's beam shows only with the goggles selected, green. Any other row's beam shows
  // only without them, red.
  const bool visible = goggled ? player.selectedGadget == gadget::kGoggles : player.selectedGadget != gadget::kGoggles;
  const unsigned int colour = goggled ? GetColor(128, 255, 128) : GetColor(255, 128, 128);

  Point p{startX, startY};
  const float gx = aimX - startX, gy = aimY - startY;
  // length is a hundredth of the aim distance, which makes each step exactly 10 pixels along the
  // aim. Aiming 300 pixels right gives length 3 and stepX of 15 / 1.5 = 10.
  const float length = std::sqrt(gx * gx + gy * gy) * 0.01f;
  // An aim on the start gives no direction: the beam ends where it starts.
  if (length > 0.0f) {
    const float stepX = (gx / 20.0f) / (length / 2.0f), stepY = (gy / 20.0f) / (length / 2.0f);
    const auto beyondReach = [&](Point q) {
      const float rx = q.x - startX, ry = q.y - startY;
      return std::sqrt(rx * rx + ry * ry) > kBeamReach;
    };
    // The march's points are walked once without obstacles to find how far it can go; only
    // what lies near that stretch is then tested at every step (a stage holds hundreds of
    // objects, and a beam passes a handful).
    int steps = 0;
    Point low = p, high = p;
    // The point that first passes kBeamReach is counted, so an unstopped beam ends just beyond the
    // reach.
    for (Point q = p;;) {
      q.x += stepX;
      q.y += stepY;
      ++steps;
      low = {std::min(low.x, q.x), std::min(low.y, q.y)};
      high = {std::max(high.x, q.x), std::max(high.y, q.y)};
      if (beyondReach(q)) break;
    }
    const auto far = [&](const BeamStop& b) {
      // Uses the same 5-pixel margin as the march test, so any box that some step could touch is
      // kept.
      return !(b.left < high.x + 5 && low.x - 5 < b.right && b.top < high.y + 5 && low.y - 5 < b.bottom);
    };
    // Kept between calls so its storage is reused; it is cleared on every call.
    static std::vector<BeamStop> near;
    near.clear();
    for (int i = 0; i < game.mission.mapObjectCount; ++i) {
      const MapObject& o = pools.mapObjects[i];
      if (!IsSolidActive(o) || o.kind == tile::kLadder) continue;
      const BeamStop b{static_cast<float>(o.x + o.boxLeft), static_cast<float>(o.y + o.boxTop),
                       static_cast<float>(o.x + o.boxRight), static_cast<float>(o.y + o.boxBottom)};
      if (!far(b)) near.push_back(b);
    }
    const auto shotsFrom = static_cast<std::ptrdiff_t>(near.size());
    AppendShotBeamStops(near);
    // Only the appended shot boxes are filtered here, because the map objects were already
    // filtered before being added.
    near.erase(std::remove_if(near.begin() + shotsFrom, near.end(), far), near.end());
    // On the last counted step the beam ends at p with a dot drawn; a stop leaves p at the first
    // blocked point with no dot.
    for (int step = 1;; ++step) {
      p.x += stepX;
      p.y += stepY;
      bool stopped = false;
      for (const BeamStop& b : near) {
        if (b.left < p.x + 5 && p.x - 5 < b.right && b.top < p.y + 5 && p.y - 5 < b.bottom) {
          stopped = true;
          break;
        }
      }
      if (stopped) break;
      if (step == steps) {
        if (visible) {
          DrawCircle(static_cast<int>(p.x) - game.mission.scrollX, static_cast<int>(p.y) + game.mission.scrollY, 2,
                     colour, 1);
        }
        break;
      }
    }
  }
  // Both ends are truncated to whole pixels before the scroll converts them to the screen,
  // matching the player's coordinates.
  const Point s{static_cast<float>(static_cast<int>(startX) - game.mission.scrollX),
                static_cast<float>(static_cast<int>(startY) + game.mission.scrollY)};
  const Point end{static_cast<float>(static_cast<int>(p.x) - game.mission.scrollX),
                  static_cast<float>(static_cast<int>(p.y) + game.mission.scrollY)};
  if (visible) DrawLine(static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(end.x), static_cast<int>(end.y), colour);

  if (PlayerOutOfReach(e)) return 0;
  const float left = static_cast<float>(player.x - 10), right = static_cast<float>(player.x + 10);
  // The player's box is 20 pixels wide. Its sides always run from 23 above to 23 below the point,
  // but its top edge drops to the point itself when crouching.
  const float top = static_cast<float>(player.crouching != 0 ? player.y : player.y - 23);
  const float sideTop = static_cast<float>(player.y - 23), bottom = static_cast<float>(player.y + 23);
  const bool crossed = Crosses({left, sideTop}, {left, bottom}, s, end) || Crosses({left, top}, {right, top}, s, end) ||
                       Crosses({left, bottom}, {right, bottom}, s, end) ||
                       Crosses({right, sideTop}, {right, bottom}, s, end);
  // Darkness defeats a beam even during an alert, unlike sight.
  if (!crossed || !Lit()) return 0;
  // While the enemy's beamCooldown is nonzero a crossing finds nothing.
  if (player.life <= 0 || e.beamCooldown != 0 || player.action >= player_action::kDoorExit) return 0;
  // A quiet beam reports the find without catching or alerting. Only loud finds count in
  // vrDiscoveries.
  if (game.shell.missionRules[kStealthRule] != 0 && e.subState != 10 && quiet == 0) {
    CatchPlayer();
  } else if (quiet == 0) {
    if (game.mission.alertCountdown == 0) StartAlert(index);
    game.mission.alertCountdown = kAlertFrames;
    ++game.mission.vrDiscoveries;
  }
  return 1;
}
