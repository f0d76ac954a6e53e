// The console report of a benchmark program that also keeps each benchmark's processor time
// per iteration, for the ratios against the peers printed at the end. Processor time, not
// the wall clock: every case runs on the calling thread, so its processor time is the work's
// whatever else the machine runs meanwhile, and ratios of a loaded machine stay honest.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions (--benchmark_repetitions) the median stands for the case; without,
    // its one run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The name and its arguments, without the time kind ("/process_time", ...).
      const std::string name =
          run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times_[name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration && run.iterations != 0 && !times_.count(name)) {
        times_[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // A benchmark's processor time per iteration; negative when it did not run.
  double Time(const char* name) const {
    const auto it = times_.find(name);
    return it == times_.end() || it->second <= 0 ? -1 : it->second;
  }

  // ours' time over theirs'; negative when either did not run.
  double TimeRatio(const char* ours, const char* theirs) const {
    const double a = Time(ours), b = Time(theirs);
    return a < 0 || b < 0 ? -1 : a / b;
  }

  // The table of cases named "<case>/<peer>", one of the peers "ours": ours' time and each
  // other peer's time over ours, one column per peer that ran.
  void PrintPeerTable() const {
    std::map<std::string, std::map<std::string, double>> byCase;
    std::vector<std::string> peers;
    for (const auto& [name, t] : times_) {
      const size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      const std::string peer = name.substr(slash + 1);
      byCase[name.substr(0, slash)][peer] = t;
      if (peer != "ours" && std::find(peers.begin(), peers.end(), peer) == peers.end()) peers.push_back(peer);
    }
    std::sort(peers.begin(), peers.end());
    std::printf("\n%-38s %12s", "case", "ours (us)");
    for (const std::string& peer : peers) std::printf(" %14s", (peer + "/ours").c_str());
    std::printf("\n");
    for (const auto& [c, impls] : byCase) {
      const auto ours = impls.find("ours");
      if (ours == impls.end()) continue;
      std::printf("%-38s %12.1f", c.c_str(), ours->second);
      for (const std::string& peer : peers) {
        const auto p = impls.find(peer);
        if (p == impls.end()) {
          std::printf(" %14s", "-");
        } else {
          std::printf(" %14.2f", p->second / ours->second);
        }
      }
      std::printf("\n");
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace bench_support
