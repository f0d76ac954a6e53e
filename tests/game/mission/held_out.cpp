/*
 * Measures how often a stored key plan still finishes its way when its timing is moved. Each
 * replay loads the way once into a harness, snapshots it, and plays every draw from that snapshot:
 * ReplayHeldOut uses a fixed table of seed pairs, while ReplayFresh derives seeds from one given
 * seed and moves the plan by each draw shape in turn, restoring the snapshot and reseeding the
 * game's generator before each play. The held-out counts live in a name-and-number text file that
 * ReadHeldOutShares reads and WriteHeldOutShares replaces, and ReadWayCounts parses similar files
 * holding a fixed count of numbers per way name.
 */
#include "tests/game/mission/held_out.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "runtime/core/random.h"

#include "tests/game/mission/mission_harness.h"

namespace mission_test {

const std::array<HeldOutDraw, kHeldOutDraws>& HeldOutDraws() {
  // Constant seed pairs, so every run of ReplayHeldOut measures a plan on the same draws and a
  // stored share stays comparable between runs.
  static constexpr std::array<HeldOutDraw, kHeldOutDraws> kDraws = {{
      {0x48a2bd73u, 0xdf4d8ce9u},
      {0x5ac3efe3u, 0xe1215abau},
      {0x4939c2d2u, 0x97ec3466u},
      {0xe0e5f695u, 0xdbfcf84cu},
      {0x866039c9u, 0x1ea408b5u},
      {0xe1c96209u, 0x054635f0u},
      {0x784fc64fu, 0x5821655du},
      {0x97a28bc3u, 0xf36696aeu},
      {0xc7e1c534u, 0x35999482u},
      {0x76895e9au, 0x512355c9u},
  }};
  return kDraws;
}

namespace {

// The harness at the way's start, taken as a snapshot to play each draw from; false, with the
// failure noted, when the stage does not load.
bool StartOfWay(MissionHarness& h, const StageWay& way, MissionSnapshot* start, std::vector<std::string>* failures) {
  if (!LoadWay(h, way)) {
    failures->push_back("the stage does not load");
    return false;
  }
  // Taken once after loading, so each draw restarts from the loaded stage without loading it
  // again.
  start->Take();
  return true;
}

}  // namespace

HeldOutShare ReplayHeldOut(const StageWay& way, const KeyPlan& plan) {
  HeldOutShare share;
  MissionHarness h;
  MissionSnapshot start;
  if (!StartOfWay(h, way, &start, &share.failures)) return share;
  for (int d = 0; d < kHeldOutDraws; ++d) {
    const HeldOutDraw& draw = HeldOutDraws()[static_cast<size_t>(d)];
    std::string why;
    // PlayMovedDraw gets the start snapshot and both seeds of the draw; a failing draw is noted
    // with its index from 0 and the reason given.
    if (PlayMovedDraw(h, way, plan, start, draw.shiftSeed, draw.randomSeed, &why) == PlayWatch::kFinished) {
      ++share.finished;
    } else {
      share.failures.push_back("draw " + std::to_string(d) + ": " + why);
    }
  }
  return share;
}

const char* DrawShapeName(DrawShape shape) {
  switch (shape) {
    case DrawShape::kUniform:
      return "uniform";
    case DrawShape::kLate:
      return "late";
    case DrawShape::kFingers:
      return "fingers";
  }
  // Reached only by a value outside the named shapes.
  return "";
}

KeyPlan MovedAs(DrawShape shape, const KeyPlan& plan, uint32_t seed) {
  switch (shape) {
    case DrawShape::kUniform:
      // The uniform shape shifts the plan by kHandShift; the late and fingers shapes take only the
      // seed.
      return plan.Jittered(seed, kHandShift);
    case DrawShape::kLate:
      return plan.Late(seed);
    case DrawShape::kFingers:
      return plan.Fingered(seed);
  }
  return plan;
}

FreshShare ReplayFresh(const StageWay& way, const KeyPlan& plan, uint32_t seed) {
  FreshShare share;
  MissionHarness h;
  MissionSnapshot start;
  if (!StartOfWay(h, way, &start, &share.failures)) return share;
  // The shapes draw their seeds one after another, so a shape added last leaves the draws of
  // those before it as they were for the same seed.
  std::mt19937 seeds(seed);
  // Shape s, draw d takes outputs 2*(s*kFreshDraws+d) and the next one from seeds, counting from
  // 0; with kFreshDraws 5, shape 1's draw 0 takes outputs 10 and 11.
  for (int s = 0; s < kShapeCount; ++s) {
    const DrawShape shape = kDrawShapes[s];
    for (int d = 0; d < kFreshDraws; ++d) {
      const uint32_t keySeed = seeds(), randomSeed = seeds();
      // Each draw restores the start and then seeds the game's generator, so draws differ only by
      // their two seeds.
      start.Restore();
      rt::SeedRandom(randomSeed);
      std::string why;
      if (PlayPlan(h, way, MovedAs(shape, plan, keySeed), &why) == PlayWatch::kFinished) {
        // Finishes are counted per shape, in kDrawShapes order.
        ++share.finished[static_cast<size_t>(s)];
      } else {
        share.failures.push_back(std::string(DrawShapeName(shape)) + " draw " + std::to_string(d) + ": " + why);
      }
    }
  }
  return share;
}

std::string ShareCommand(const StageWay& way) {
  // Only text for messages; the command is not run here.
  return "build/opt/tests/game/mission/plan_shares " + way.FileName() + " (built by make opt-build)";
}

std::string HeldOutSharesPath() { return PlanFolder() + "/held_out_shares.txt"; }

std::map<std::string, int> ReadHeldOutShares() {
  std::map<std::string, int> shares;
  // A missing file reads as no shares: the stream fails and the loop never runs.
  std::ifstream in(HeldOutSharesPath());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    int finished = 0;
    // Lines whose name or count do not parse are skipped; a repeated name keeps its last count.
    if (words >> name >> finished) shares[name] = finished;
  }
  return shares;
}

void WriteHeldOutShares(const std::map<std::string, int>& shares) {
  const std::string path = HeldOutSharesPath();
  // Written to a side file and renamed over the old one, so the path holds a whole file; the inner
  // block closes the stream before the rename.
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary);
    out << "# Held-out draws each stored plan finishes, of " << kHeldOutDraws << " (plan_shares writes this).\n";
    // The map's order writes the names sorted.
    for (const auto& [name, finished] : shares) out << name << " " << finished << "\n";
  }
  std::filesystem::rename(temporary, path);
}

std::optional<std::map<std::string, std::vector<int>>> ReadWayCounts(const std::string& path, int counts, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = path + ": cannot be read";
    return std::nullopt;
  }
  std::map<std::string, std::vector<int>> read;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string name, extra;
    // Lines with no word are skipped; every other line must be a name followed by exactly counts
    // integers.
    if (!(words >> name)) continue;
    std::vector<int> values(static_cast<size_t>(counts));
    bool ok = true;
    // Once a read fails, ok stays false and no further words are read.
    for (int& v : values) ok = ok && static_cast<bool>(words >> v);
    const std::string where = path + " line " + std::to_string(number) + " (\"" + line + "\"): ";
    // With counts 2, "way 3" fails for too few numbers and "way 3 4 5" for the word after them.
    if (!ok || words >> extra) {
      *why = where + "not a plan's name and " + std::to_string(counts) + (counts == 1 ? " number" : " numbers");
      return std::nullopt;
    }
    if (!WayNamed(name)) {
      *why = where + "no way is named " + name;
      return std::nullopt;
    }
    // A name given twice keeps the numbers of its later line.
    read[name] = values;
  }
  return read;
}

std::string GroupOf(const StageWay& way) {
  switch (way.stage.family) {
    case dataset::StageFamily::kFirstStory:
      return "first story";
    case dataset::StageFamily::kSecondStory:
      return "second story";
    case dataset::StageFamily::kThirdStory:
      return "third story";
    case dataset::StageFamily::kVr:
      return "VR";
  }
  // An empty group for a family outside the four named.
  return "";
}

}  // namespace mission_test
