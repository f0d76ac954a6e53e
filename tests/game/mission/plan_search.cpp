// Searches key plans for the stages on the characters' roads and the VR missions, and stores
// them in the source tree (tests/game/mission/plans/). `plan_search --list` names the ways;
// `plan_search WAY [FRAMES]` searches one (WAY as the plan's file name) and prints one line:
// the plan found and what it used, or where and how the player fails (a stage fault); FRAMES
// bounds the frames the search plays (300000 by default, about a minute). `--margin N` before
// WAY searches as a player who waits with margin (SearchWay), for a plan that finishes with
// slack where the first one only just did; `--draws N` plays each piece in N moved draws
// (SearchWay). The plan keeps its margin and draws, which search it again (by default the
// stored plan's). Where the search finds nothing, the stored plan is kept if
// it still passes on the stage as it is now the proof its search gave it (PassesProof; one
// proven on an earlier version of the stage then takes the stage's hash); else the way is a
// fault, with the stored plan's first failing draw: the stored plan stays for the tests to
// fail on, and the status is 1. `plan_search --map WAY`
// prints the stage. `--fresh-seed N` before WAY keeps a plan found only when it finishes the
// fresh draws of N (held_out.h) as a plan must; one that falls short is not stored, and the
// status is 1. `--retime` before WAY searches nothing: the stored plan, found before the
// searching player left a finger's lateness round its shots and weapon changes, is played
// with them as it leaves them now (WithFingersLag) and stored so when it still passes its proof
// and the fresh draws (with --fresh-seed); else it stays as it was, and the status is 1.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/mission/held_out.h"
#include "tests/game/mission/search_player.h"
#include "tools/dataset/stage_route.h"

namespace {

// The way's stored plan, when it still passes on the stage as it is now the proof that the
// search which found it gave it (with its own margin); else why not.
std::optional<mission_test::StoredPlan> StillSteady(const mission_test::StageWay& way, std::string* why) {
  std::optional<mission_test::StoredPlan> p = mission_test::ReadStoredPlan(way);
  if (!p) {
    *why = "no plan stored";
    return std::nullopt;
  }
  mission_test::MissionHarness h;
  if (!mission_test::LoadWay(h, way)) {
    *why = "the stage does not load";
    return std::nullopt;
  }
  if (!mission_test::PassesProof(h, way, p->plan, p->margin, why)) return std::nullopt;
  return p;
}

// The shares of a plan in the fresh draws of a seed, "9 uniform, 10 late, 8 fingers".
std::string FreshCounts(const mission_test::FreshShare& fresh) {
  std::string finished;
  for (int s = 0; s < mission_test::kShapeCount; ++s) {
    finished += std::string(s == 0 ? "" : ", ") + std::to_string(fresh.finished[static_cast<size_t>(s)]) + " " +
                mission_test::DrawShapeName(mission_test::kDrawShapes[s]);
  }
  return finished;
}

// plan_search --retime: the stored plan with a finger's lateness round its shots and weapon
// changes, stored when it passes as a plan the search finds must.
int Retime(const mission_test::StageWay& way, std::optional<uint32_t> freshSeed) {
  std::optional<mission_test::StoredPlan> p = mission_test::ReadStoredPlan(way);
  std::string why;
  if (!p || p->hash != mission_test::StageHash(way.stage)) {
    std::printf("fault %s: no stored plan of the stage as it is now to retime\n", way.Name().c_str());
    return 1;
  }
  const mission_test::KeyPlan retimed = mission_test::WithFingersLag(p->plan);
  {
    // One harness at a time: the fresh draws load their own.
    mission_test::MissionHarness h;
    if (!mission_test::LoadWay(h, way) || !mission_test::PassesProof(h, way, retimed, p->margin, &why)) {
      std::printf("fault %s: retimed (%d frames), the plan fails its proof: %s; kept as it was\n", way.Name().c_str(),
                  retimed.Frames(), why.c_str());
      return 1;
    }
  }
  if (freshSeed) {
    const mission_test::FreshShare fresh = mission_test::ReplayFresh(way, retimed, *freshSeed);
    if (!fresh.Holds()) {
      std::printf("short %s: retimed (%d frames), the plan finishes %s of %d fresh draws of seed %u (first: %s); kept as it was\n",
                  way.Name().c_str(), retimed.Frames(), FreshCounts(fresh).c_str(), mission_test::kFreshDraws, *freshSeed,
                  fresh.failures.empty() ? "" : fresh.failures.front().c_str());
      return 1;
    }
  }
  const int added = retimed.Frames() - p->plan.Frames();
  p->plan = retimed;
  std::ofstream(mission_test::PlanFolder() + "/" + way.FileName()) << mission_test::FormatPlan(*p);
  std::printf("plan %s: %d frames, retimed (%d frames added round its shots, weapon changes and walk stops)\n", way.Name().c_str(),
              p->plan.Frames(), added);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using mission_test::StageWay;
  if (argc >= 2 && std::string(argv[1]) == "--list") {
    for (const StageWay& w : mission_test::RoadAndVrWays()) std::printf("%s\n", w.FileName().c_str());
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--map") {
    // The stage as text, a character a cell: # solid, H ladder, = pipe, ^ spikes, 1-9 doors,
    // S start, G goal, T target, E enemy, h hiding place, * an item, + anything else.
    const std::optional<StageWay> way = mission_test::WayNamed(argv[2]);
    if (!way) return 2;
    const std::string record = dataset::StageRecord(way->stage);
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
    for (int r = 0; r < stage_route::kRows; ++r) {
      std::printf("%2d ", r);
      for (int c = 0; c < stage_route::kColumns; ++c) {
        const int code = map.Code(c, r);
        const int x = c * stage_route::kCellSize, y = r * stage_route::kCellSize;
        char ch = '.';
        if (code >= 1 && code <= 9) ch = static_cast<char>('0' + code);
        else if (code == 65) ch = 'H';
        else if (code >= 21 && code <= 24) ch = '^';
        else if (code >= 95 && code <= 97) ch = 'S';
        else if (code == 98 || code == 99) ch = 'G';
        else if (code == 20) ch = 'T';
        else if (code == 64) ch = 'h';
        else if (code >= 201 && code <= 220) ch = 'E';
        else if (code >= 141 && code <= 189) ch = '*';
        else if (map.SolidOverlaps(x + 1, y + 1, x + stage_route::kCellSize - 1, y + stage_route::kCellSize - 1)) ch = '#';
        else if (map.PipeWithinReach(x + 20, y + 60)) ch = '=';
        else if (code != 0) ch = '+';
        std::putchar(ch);
      }
      std::putchar('\n');
    }
    return 0;
  }
  int margin = -1, draws = -1;
  std::optional<uint32_t> freshSeed;
  bool retime = false;
  while (argc >= 3 && (std::string(argv[1]) == "--margin" || std::string(argv[1]) == "--draws" ||
                       std::string(argv[1]) == "--fresh-seed" || std::string(argv[1]) == "--retime")) {
    const std::string option = argv[1];
    if (option == "--retime") {
      retime = true;
      --argc, ++argv;
      continue;
    }
    if (option == "--fresh-seed") {
      freshSeed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    } else {
      (option == "--margin" ? margin : draws) = std::max(0, std::atoi(argv[2]));
    }
    argc -= 2, argv += 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: plan_search --list | plan_search [--margin N] [--draws N] [--fresh-seed N] [--retime] WAY [FRAMES]\n");
    return 2;
  }
  const std::optional<StageWay> way = mission_test::WayNamed(argv[1]);
  if (!way) {
    std::fprintf(stderr, "no way named %s\n", argv[1]);
    return 2;
  }
  if (margin < 0 || draws < 0) {
    const std::optional<mission_test::StoredPlan> stored = mission_test::ReadStoredPlan(*way);
    if (margin < 0) margin = stored ? stored->margin : 0;
    if (draws < 0) draws = stored ? stored->draws : 0;
  }
  if (retime) return Retime(*way, freshSeed);
  const long budget = argc >= 3 ? std::atol(argv[2]) : 300000;
  const std::clock_t start = std::clock();
  const mission_test::SearchResult r = mission_test::SearchWay(*way, budget, margin, draws);
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const std::string path = mission_test::PlanFolder() + "/" + way->FileName();
  if (r.found && freshSeed) {
    const mission_test::FreshShare fresh = mission_test::ReplayFresh(*way, r.plan, *freshSeed);
    if (!fresh.Holds()) {
      std::printf("short %s: the plan found (%d frames) finishes %s of %d fresh draws of seed %u "
                  "(first: %s); not stored (searched %ld frames)\n",
                  way->Name().c_str(), r.plan.Frames(), FreshCounts(fresh).c_str(), mission_test::kFreshDraws, *freshSeed,
                  fresh.failures.empty() ? "" : fresh.failures.front().c_str(), r.framesPlayed);
      return 1;
    }
  }
  if (r.found) {
    mission_test::StoredPlan p;
    p.stage = way->stage.path;
    p.entryDoor = way->entryDoor;
    p.exitDoor = way->exitDoor;
    p.hash = mission_test::StageHash(way->stage);
    p.use = r.use;
    p.margin = margin;
    p.draws = draws;
    p.plan = r.plan;
    std::filesystem::create_directories(mission_test::PlanFolder());
    std::ofstream(path) << mission_test::FormatPlan(p);
    std::printf("plan %s: %d frames, hides %d, darts %d, waits %d (searched %ld frames, %.0f s CPU)\n", way->Name().c_str(),
                r.plan.Frames(), r.use.hides, r.use.darts, r.use.waits, r.framesPlayed, seconds);
    return 0;
  }
  std::string unsteady;
  if (std::optional<mission_test::StoredPlan> kept = StillSteady(*way, &unsteady)) {
    const bool changed = kept->hash != mission_test::StageHash(way->stage);
    if (changed) {
      kept->hash = mission_test::StageHash(way->stage);
      std::ofstream(path) << mission_test::FormatPlan(*kept);
    }
    std::printf("plan %s: %d frames, hides %d, darts %d, waits %d (kept: the stored plan still finishes%s, moved as well; "
                "the search did not: %s; searched %ld frames, %.0f s CPU)\n",
                way->Name().c_str(), kept->plan.Frames(), kept->use.hides, kept->use.darts, kept->use.waits,
                changed ? " the stage as it is now" : "", r.failure.c_str(), r.framesPlayed, seconds);
    return 0;
  }
  std::printf("fault %s: %s (searched %ld frames, %.0f s CPU); the stored plan: %s\n", way->Name().c_str(), r.failure.c_str(),
              r.framesPlayed, seconds, unsteady.c_str());
  return 1;
}
