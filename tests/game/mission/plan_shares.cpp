// Measures the stored plans' held-out shares (held_out.h) and keeps them in the plans' table.
// `plan_shares WAY...` replays those ways' plans, stores their shares and prints the table;
// `plan_shares --measure WAY...` only prints a line "WAY FINISHED" a way, for runs side by
// side, and `plan_shares --store FILE` stores such lines and prints the table. The table gives
// each plan's share, each group's and the set's, and the ten weakest plans; the status is 1
// when a plan is missing or stale, or does not hold, or the set falls short.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/mission/held_out.h"

namespace {

using mission_test::StageWay;

// The share of one way, measured now; -1 when it has no current plan.
int Measure(const StageWay& way) {
  std::string why;
  const std::optional<mission_test::StoredPlan> plan = mission_test::CurrentPlan(way, &why);
  if (!plan) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return -1;
  }
  const mission_test::HeldOutShare share = mission_test::ReplayHeldOut(way, plan->plan);
  for (const std::string& f : share.failures) std::fprintf(stderr, "%s %s\n", way.FileName().c_str(), f.c_str());
  return share.finished;
}

std::string Percent(int finished, int draws) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d (%.1f%%)", finished, draws, draws ? 100.0 * finished / draws : 0.0);
  return text;
}

// Prints the table of every way's stored share; false when one is missing or does not hold,
// or the set falls short.
bool PrintTable(const std::map<std::string, int>& shares) {
  bool holds = true;
  std::map<std::string, std::pair<int, int>> groups;
  std::vector<std::string> groupOrder;
  std::vector<std::pair<int, std::string>> ranked;
  int finished = 0, draws = 0;
  std::printf("held-out share per plan (draws finished of %d):\n", mission_test::kHeldOutDraws);
  for (const StageWay& way : mission_test::RoadAndVrWays()) {
    const std::string name = way.FileName();
    const std::string group = mission_test::GroupOf(way);
    if (groups.find(group) == groups.end()) groupOrder.push_back(group);
    auto& [groupFinished, groupDraws] = groups[group];
    const auto it = shares.find(name);
    if (it == shares.end()) {
      std::printf("  %-20s  none measured\n", name.c_str());
      holds = false;
      groupDraws += mission_test::kHeldOutDraws;
      draws += mission_test::kHeldOutDraws;
      continue;
    }
    const bool plan = it->second >= mission_test::kHeldOutPlanPass;
    std::printf("  %-20s  %2d%s\n", name.c_str(), it->second, plan ? "" : "  (below the pass)");
    holds = holds && plan;
    groupFinished += it->second;
    groupDraws += mission_test::kHeldOutDraws;
    finished += it->second;
    draws += mission_test::kHeldOutDraws;
    ranked.emplace_back(it->second, name);
  }
  for (const std::string& g : groupOrder) std::printf("%-13s %s\n", (g + ":").c_str(), Percent(groups[g].first, groups[g].second).c_str());
  std::printf("%-13s %s\n", "all:", Percent(finished, draws).c_str());
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::printf("weakest:");
  for (size_t i = 0; i < ranked.size() && i < 10; ++i) std::printf(" %s %d;", ranked[i].second.c_str(), ranked[i].first);
  std::printf("\n");
  return holds && finished * 100 >= mission_test::kHeldOutSetPercent * draws;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fprintf(stderr, "usage: plan_shares WAY... | plan_shares --measure WAY... | plan_shares --store FILE\n");
    return 2;
  }
  std::map<std::string, int> shares = mission_test::ReadHeldOutShares();
  if (args[0] == "--store") {
    if (args.size() != 2) return 2;
    std::ifstream in(args[1]);
    std::string name;
    int finished;
    while (in >> name >> finished) {
      if (finished < 0) shares.erase(name);
      else shares[name] = finished;
    }
  } else {
    const bool measureOnly = args[0] == "--measure";
    for (size_t i = measureOnly ? 1 : 0; i < args.size(); ++i) {
      const std::optional<StageWay> way = mission_test::WayNamed(args[i]);
      if (!way) {
        std::fprintf(stderr, "no way named %s\n", args[i].c_str());
        return 2;
      }
      const int finished = Measure(*way);
      if (measureOnly) {
        std::printf("%s %d\n", args[i].c_str(), finished);
        std::fflush(stdout);
      } else if (finished < 0) {
        shares.erase(args[i]);
      } else {
        shares[args[i]] = finished;
      }
    }
    if (measureOnly) return 0;
  }
  mission_test::WriteHeldOutShares(shares);
  return PrintTable(shares) ? 0 : 1;
}
