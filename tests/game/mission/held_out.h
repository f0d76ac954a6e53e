// Draws of moved key changes that no search plays. The search proves its plans in draws of its
// own and is fitted to them; replayed in these, a plan shows that it finishes on timings it
// never saw, as a person's hands give them. Their seeds are a table of this file alone, none of
// the form the search's draws take (search_player.h), so no search reaches them.
//
// Each stored plan's share of finished held-out draws is kept beside the plans
// (plans/held_out_shares.txt, written by plan_shares); the tests check each plan's figure
// against a replay and the set's share from the table.
#pragma once
#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/game/mission/search_player.h"

namespace mission_test {

constexpr int kHeldOutDraws = 10;
// A plan holds when this many of its held-out draws finish; the plans together when this
// share (percent) of all their draws does.
constexpr int kHeldOutPlanPass = 9;
constexpr int kHeldOutSetPercent = 97;

struct HeldOutDraw {
  uint32_t shiftSeed = 0;
  uint32_t randomSeed = 0;
};
const std::array<HeldOutDraw, kHeldOutDraws>& HeldOutDraws();

struct HeldOutShare {
  int finished = 0;
  std::vector<std::string> failures;  // "draw 3: seen at frame 812"
  bool Holds() const { return finished >= kHeldOutPlanPass; }
};
// The plan played on the way in every held-out draw, each from the stage as LoadWay leaves it.
HeldOutShare ReplayHeldOut(const StageWay& way, const KeyPlan& plan);

// Fresh draws: a fixed table of draws stays held out only until plans are searched again
// until they pass it; then they are fitted to it as well. `make plans` therefore draws a new
// set every run from a seed it prints (the time), of three shapes, from seeds no search plays:
// every key change moved uniformly up to kHandShift frames either way, a late person
// (KeyPlan::Late), and a person whose fingers are each late on their own (KeyPlan::Fingered).
// A plan is kept only when it finishes kFreshPass of kFreshDraws of each. The tests replay
// the fixed table above, which stays the same from run to run.
constexpr int kFreshDraws = 10;
constexpr int kFreshPass = 9;
enum class DrawShape { kUniform, kLate, kFingers };
constexpr DrawShape kDrawShapes[] = {DrawShape::kUniform, DrawShape::kLate, DrawShape::kFingers};
constexpr int kShapeCount = static_cast<int>(std::size(kDrawShapes));
const char* DrawShapeName(DrawShape shape);  // "uniform", "late", "fingers"
// The plan as a draw of the shape moves it (`seed`: the draw's).
KeyPlan MovedAs(DrawShape shape, const KeyPlan& plan, uint32_t seed);
struct FreshShare {
  std::array<int, kShapeCount> finished{};  // draws of each shape finished, in kDrawShapes' order
  std::vector<std::string> failures;        // "late draw 3: seen at frame 812"
  bool Holds() const {
    return std::all_of(finished.begin(), finished.end(), [](int n) { return n >= kFreshPass; });
  }
};
// The plan played on the way in the fresh draws of every shape that `seed` gives (the same
// draws for every way), each from the stage as LoadWay leaves it.
FreshShare ReplayFresh(const StageWay& way, const KeyPlan& plan, uint32_t seed);

// The table of stored shares: plan file name to finished draws.
std::string HeldOutSharesPath();
std::map<std::string, int> ReadHeldOutShares();
void WriteHeldOutShares(const std::map<std::string, int>& shares);
// Lines "WAY N..." as plan_shares prints them, `counts` whole numbers after each way's plan
// file name, by way. Nothing, with `why` (the file, and the line and what is wrong with it),
// when the file cannot be read or a line is not blank and not such a line of a known way: a
// line of another kind (a failure printed on the standard error) would stop a reader that
// reads on while it can, and the lines after it would be lost unsaid.
std::optional<std::map<std::string, std::vector<int>>> ReadWayCounts(const std::string& path, int counts, std::string* why);
// The command that measures the way's share again and stores it.
std::string ShareCommand(const StageWay& way);

// The four groups the shares are told by: the first story's road, the second's, the third
// character's missions and VR.
std::string GroupOf(const StageWay& way);

}  // namespace mission_test
