// Searches key plans for the stages on the characters' roads and the VR missions, and stores
// them in the source tree (tests/game/mission/plans/). `plan_search --list` names the ways;
// `plan_search WAY [FRAMES]` searches one (WAY as the plan's file name) and prints one line:
// the plan found and what it used, or where and how the player fails (a stage fault); FRAMES
// bounds the frames the search plays (100000 by default, about half a minute). Where the
// search finds nothing, the stored plan is kept if it still belongs to the stage and finishes
// it with its key changes moved; else it is removed.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/mission/search_player.h"

namespace {

// The way's stored plan, when it still belongs to the stage and finishes it with its key
// changes moved.
std::optional<mission_test::StoredPlan> StillSteady(const mission_test::StageWay& way) {
  std::optional<mission_test::StoredPlan> p = mission_test::ReadStoredPlan(way);
  if (!p || p->hash != mission_test::StageHash(way.stage)) return std::nullopt;
  mission_test::MissionHarness h;
  std::string why;
  if (!mission_test::LoadWay(h, way) || !mission_test::FinishesMoved(h, way, p->plan, &why)) return std::nullopt;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  using mission_test::StageWay;
  if (argc >= 2 && std::string(argv[1]) == "--list") {
    for (const StageWay& w : mission_test::RoadAndVrWays()) std::printf("%s\n", w.FileName().c_str());
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: plan_search --list | plan_search WAY [FRAMES]\n");
    return 2;
  }
  const std::optional<StageWay> way = mission_test::WayNamed(argv[1]);
  if (!way) {
    std::fprintf(stderr, "no way named %s\n", argv[1]);
    return 2;
  }
  const long budget = argc >= 3 ? std::atol(argv[2]) : 100000;
  const std::clock_t start = std::clock();
  const mission_test::SearchResult r = mission_test::SearchWay(*way, budget);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const std::string path = mission_test::PlanFolder() + "/" + way->FileName();
  if (r.found) {
    mission_test::StoredPlan p;
    p.stage = way->stage.path;
    p.entryDoor = way->entryDoor;
    p.exitDoor = way->exitDoor;
    p.hash = mission_test::StageHash(way->stage);
    p.use = r.use;
    p.plan = r.plan;
    std::filesystem::create_directories(mission_test::PlanFolder());
    std::ofstream(path) << mission_test::FormatPlan(p);
    std::printf("plan %s: %d frames, hides %d, darts %d, waits %d (searched %ld frames, %.0f s CPU)\n", way->Name().c_str(),
                r.plan.Frames(), r.use.hides, r.use.darts, r.use.waits, r.framesPlayed, seconds);
  } else if (const std::optional<mission_test::StoredPlan> kept = StillSteady(*way)) {
    std::printf("plan %s: %d frames, hides %d, darts %d, waits %d (kept: the stored plan still finishes, moved as well; "
                "the search did not: %s; searched %ld frames, %.0f s CPU)\n",
                way->Name().c_str(), kept->plan.Frames(), kept->use.hides, kept->use.darts, kept->use.waits,
                r.failure.c_str(), r.framesPlayed, seconds);
  } else {
    std::filesystem::remove(path);
    std::printf("fault %s: %s (searched %ld frames, %.0f s CPU)\n", way->Name().c_str(), r.failure.c_str(), r.framesPlayed,
                seconds);
  }
  return 0;
}
