// Measures the stored plans' held-out shares (held_out.h) and keeps them in the plans' table.
// `plan_shares WAY...` replays those ways' plans, stores their shares and prints the table;
// `plan_shares --measure WAY...` only prints a line "WAY FINISHED" a way, for runs side by
// side, and `plan_shares --store FILE` stores such lines and prints the table. The table gives
// each plan's share, each group's and the set's, and the ten weakest plans; the status is 1
// when a plan is missing or stale, or does not hold, or the set falls short.
// `plan_shares --fresh SEED WAY...` plays those ways' plans in the fresh draws of SEED and
// prints a line "WAY UNIFORM LATE FINGERS" a way (the draws of each shape finished; those
// that did not finish on the standard error); `plan_shares --fresh-table SEED FILE` prints
// such lines as a table by plan and by group, with the status 1 when a plan falls short of
// the pass in any shape.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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

// The shares of one way in the fresh draws of seed; nothing when it has no current plan.
std::optional<mission_test::FreshShare> MeasureFresh(const StageWay& way, uint32_t seed) {
  std::string why;
  const std::optional<mission_test::StoredPlan> plan = mission_test::CurrentPlan(way, &why);
  if (!plan) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return std::nullopt;
  }
  mission_test::FreshShare share = mission_test::ReplayFresh(way, plan->plan, seed);
  for (const std::string& f : share.failures) std::fprintf(stderr, "%s %s\n", way.FileName().c_str(), f.c_str());
  return share;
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

// The shapes' counts as "9 10 8", or their names, in kDrawShapes' order.
std::string ShapeColumns(const std::array<int, mission_test::kShapeCount>& counts) {
  std::string text;
  for (const int n : counts) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

// Prints the fresh draws' table from lines "WAY UNIFORM LATE FINGERS"; false when a plan is
// missing or falls short in any shape.
bool PrintFreshTable(uint32_t seed, const std::map<std::string, std::array<int, mission_test::kShapeCount>>& shares) {
  using mission_test::kFreshDraws;
  using mission_test::kShapeCount;
  using Counts = std::array<int, kShapeCount>;
  bool holds = true;
  std::map<std::string, std::pair<Counts, int>> groups;  // finished by shape, plans
  std::vector<std::string> groupOrder;
  std::vector<std::string> shortOnes;
  std::string names;
  for (const mission_test::DrawShape shape : mission_test::kDrawShapes) {
    names += std::string(names.empty() ? "" : ", ") + mission_test::DrawShapeName(shape);
  }
  std::printf("fresh draws of seed %u per plan (finished of %d in each shape: %s):\n", seed, kFreshDraws, names.c_str());
  for (const StageWay& way : mission_test::RoadAndVrWays()) {
    const std::string name = way.FileName();
    const std::string group = mission_test::GroupOf(way);
    if (groups.find(group) == groups.end()) groupOrder.push_back(group);
    auto& [groupFinished, groupPlans] = groups[group];
    ++groupPlans;
    const auto it = shares.find(name);
    if (it == shares.end()) {
      std::printf("  %-20s  none measured\n", name.c_str());
      holds = false;
      continue;
    }
    const Counts& counts = it->second;
    const bool plan = std::all_of(counts.begin(), counts.end(), [](int n) { return n >= mission_test::kFreshPass; });
    std::printf("  %-20s ", name.c_str());
    for (const int n : counts) std::printf(" %2d", n);
    std::printf("%s\n", plan ? "" : "  (below the pass)");
    if (!plan) shortOnes.push_back(name);
    holds = holds && plan;
    for (int s = 0; s < kShapeCount; ++s) groupFinished[static_cast<size_t>(s)] += counts[static_cast<size_t>(s)];
  }
  Counts all{};
  int plans = 0;
  auto printRow = [&](const std::string& label, const Counts& finished, int count) {
    std::printf("%-13s", (label + ":").c_str());
    for (int s = 0; s < kShapeCount; ++s) {
      std::printf("%s %s %s", s == 0 ? "" : ",", mission_test::DrawShapeName(mission_test::kDrawShapes[s]),
                  Percent(finished[static_cast<size_t>(s)], count * kFreshDraws).c_str());
    }
    std::printf("\n");
  };
  for (const std::string& name : groupOrder) {
    const auto& [finished, count] = groups[name];
    printRow(name, finished, count);
    for (int s = 0; s < kShapeCount; ++s) all[static_cast<size_t>(s)] += finished[static_cast<size_t>(s)];
    plans += count;
  }
  printRow("all", all, plans);
  std::printf("below the pass (%d of %d in each shape):", mission_test::kFreshPass, kFreshDraws);
  for (const std::string& name : shortOnes) std::printf(" %s", name.c_str());
  std::printf("%s\n", shortOnes.empty() ? " none" : "");
  return holds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fprintf(stderr,
                 "usage: plan_shares WAY... | plan_shares --measure WAY... | plan_shares --store FILE\n"
                 "       plan_shares --fresh SEED WAY... | plan_shares --fresh-table SEED FILE\n");
    return 2;
  }
  if (args[0] == "--fresh" || args[0] == "--fresh-table") {
    if (args.size() < 3) return 2;
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(args[1].c_str(), nullptr, 10));
    if (args[0] == "--fresh-table") {
      std::string why;
      const auto lines = mission_test::ReadWayCounts(args[2], mission_test::kShapeCount, &why);
      if (!lines) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
      }
      std::map<std::string, std::array<int, mission_test::kShapeCount>> fresh;
      for (const auto& [name, counts] : *lines) std::copy(counts.begin(), counts.end(), fresh[name].begin());
      return PrintFreshTable(seed, fresh) ? 0 : 1;
    }
    for (size_t i = 2; i < args.size(); ++i) {
      const std::optional<StageWay> way = mission_test::WayNamed(args[i]);
      if (!way) {
        std::fprintf(stderr, "no way named %s\n", args[i].c_str());
        return 2;
      }
      if (const std::optional<mission_test::FreshShare> share = MeasureFresh(*way, seed)) {
        std::printf("%s %s\n", args[i].c_str(), ShapeColumns(share->finished).c_str());
        std::fflush(stdout);
      }
    }
    return 0;
  }
  std::map<std::string, int> shares = mission_test::ReadHeldOutShares();
  if (args[0] == "--store") {
    if (args.size() != 2) return 2;
    // Every line is read before any is stored: a file with a line of another kind stores none.
    std::string why;
    const auto lines = mission_test::ReadWayCounts(args[1], 1, &why);
    if (!lines) {
      std::fprintf(stderr, "%s; nothing stored\n", why.c_str());
      return 2;
    }
    for (const auto& [name, counts] : *lines) {
      if (counts[0] < 0) shares.erase(name);
      else shares[name] = counts[0];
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
