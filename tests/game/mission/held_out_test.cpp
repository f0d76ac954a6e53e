// The held-out draws and the shares kept of them: no search plays those draws, a plan cut
// short falls below the pass, a missing or stale plan is named with the command that searches
// it again, and the table of shares covers every way and holds the set's share.
#include "tests/game/mission/held_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>

namespace {

using mission_test::KeyPlan;
using mission_test::StageWay;

TEST(HeldOutDrawsTest, NoSearchDrawIsAHeldOutOne) {
  std::set<uint32_t> seeds;
  for (const mission_test::HeldOutDraw& d : mission_test::HeldOutDraws()) {
    // The search's draws are numbered: no number reaches these, of its moved changes, its
    // proofs' fingers or its pieces' fingers.
    for (const uint32_t off : {mission_test::MovedDrawSeed(1), mission_test::FingersDrawSeed(1), mission_test::SearchFingersSeed(1)}) {
      EXPECT_NE(d.shiftSeed % mission_test::MovedDrawSeed(1), off % mission_test::MovedDrawSeed(1)) << d.shiftSeed;
    }
    EXPECT_NE((d.randomSeed - mission_test::RandomSeedOfDraw(0)) % (mission_test::RandomSeedOfDraw(1) - mission_test::RandomSeedOfDraw(0)), 0u)
        << d.randomSeed;
    seeds.insert(d.shiftSeed);
    seeds.insert(d.randomSeed);
  }
  EXPECT_EQ(seeds.size(), 2u * mission_test::kHeldOutDraws) << "each draw moves the keys and the chances its own way";

  // And the keys they move differ from every draw the search plays.
  KeyPlan plan;
  for (int i = 0; i < 40; ++i) plan.Append(static_cast<uint16_t>(i % 2 ? mission_test::kKeyRight : 0), 20);
  std::vector<std::vector<int>> searched;
  auto lengths = [](const KeyPlan& p) {
    std::vector<int> out;
    for (const mission_test::KeyRun& r : p.runs) out.push_back(r.frames);
    return out;
  };
  for (int d = 1; d <= mission_test::kProofDraws; ++d) {
    searched.push_back(lengths(plan.Jittered(mission_test::MovedDrawSeed(d), mission_test::kSearchShift)));
  }
  for (const mission_test::HeldOutDraw& d : mission_test::HeldOutDraws()) {
    const std::vector<int> held = lengths(plan.Jittered(d.shiftSeed));
    EXPECT_EQ(std::count(searched.begin(), searched.end(), held), 0) << "seed " << d.shiftSeed;
    EXPECT_NE(held, lengths(plan)) << "seed " << d.shiftSeed << " moves nothing";
  }
}

// A late person presses 0-4 frames late and lets go as late again and up to 2 frames more.
TEST(HeldOutDrawsTest, ALatePersonPressesLateAndHoldsLonger) {
  using mission_test::kKeyRight;
  const uint16_t kJump = mission_test::kKeyJump;
  KeyPlan plan;
  plan.Append(0, 10);
  plan.Append(kKeyRight, 20);
  plan.Append(kKeyRight | kJump, 5);
  plan.Append(kKeyRight, 10);
  plan.Append(0, 10);
  const int ends[] = {10, 30, 35, 45, 55};
  std::set<int> lags, holds;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const KeyPlan late = plan.Late(seed);
    ASSERT_EQ(late.runs.size(), plan.runs.size());
    int at = 0;
    std::vector<int> moved;
    for (size_t i = 0; i < late.runs.size(); ++i) {
      EXPECT_EQ(late.runs[i].keys, plan.runs[i].keys);
      moved.push_back((at += late.runs[i].frames) - ends[i]);
    }
    const int rightLag = moved[0], jumpLag = moved[1];
    for (const int lag : {rightLag, jumpLag}) {
      EXPECT_GE(lag, 0);
      EXPECT_LE(lag, mission_test::kLateStart);
      lags.insert(lag);
    }
    for (const int release : {moved[2], moved[3]}) {
      EXPECT_GE(release - jumpLag, 0) << "seed " << seed;
      EXPECT_LE(release - jumpLag, mission_test::kLateHold) << "seed " << seed;
      holds.insert(release - jumpLag);
    }
    EXPECT_EQ(moved[4], 0) << "the plan ends where it did, without keys";
  }
  EXPECT_EQ(lags.size(), size_t{mission_test::kLateStart + 1}) << "every lag comes up";
  EXPECT_EQ(holds.size(), size_t{mission_test::kLateHold + 1}) << "every longer hold comes up";
}

// Where each press and release of `bit` falls in the plan, as [press, release) frames.
std::vector<std::pair<int, int>> Presses(const KeyPlan& plan, uint16_t bit) {
  std::vector<std::pair<int, int>> presses;
  int at = 0;
  for (const mission_test::KeyRun& r : plan.runs) {
    const bool held = (r.keys & bit) != 0;
    if (held && (presses.empty() || presses.back().second >= 0)) presses.push_back({at, -1});
    if (!held && !presses.empty() && presses.back().second < 0) presses.back().second = at;
    at += r.frames;
  }
  if (!presses.empty() && presses.back().second < 0) presses.back().second = at;
  return presses;
}

// Fingers late each on its own: every press and release of every key moves by its own draw,
// late only, so keys the plan pressed one after another may swap; no key loses a press.
TEST(HeldOutDrawsTest, FingersLateEachOnTheirOwnSwapKeysButKeepEveryPress) {
  using mission_test::kKeyFire;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  KeyPlan plan;
  plan.Append(0, 10);
  plan.Append(kKeyRight | kKeySneak, 20);
  plan.Append(kKeyLeft | kKeySneak, 2);
  plan.Append(kKeyFire, 12);
  plan.Append(0, 10);
  plan.Append(kKeyRight, 1);
  plan.Append(0, 1);
  plan.Append(kKeyRight, 1);
  const uint16_t keys[] = {kKeyRight, kKeyLeft, kKeySneak, kKeyFire};
  std::set<int> pressLags, releaseLags;
  int fireBeforeTurn = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const KeyPlan moved = plan.Fingered(seed);
    for (const uint16_t bit : keys) {
      const auto was = Presses(plan, bit), now = Presses(moved, bit);
      ASSERT_EQ(now.size(), was.size()) << "key " << bit << ", seed " << seed;
      for (size_t i = 0; i < was.size(); ++i) {
        EXPECT_GE(now[i].second - now[i].first, 1);
        if (i > 0) {
          EXPECT_GT(now[i].first, now[i - 1].second) << "let go between presses, seed " << seed;
        }
        // The taps a frame apart push each other on; the others move by their own draws.
        if (i > 0 && now[i].first == now[i - 1].second + 1) continue;
        pressLags.insert(now[i].first - was[i].first);
        releaseLags.insert(now[i].second - was[i].second);
      }
    }
    const int turn = Presses(moved, kKeyLeft).front().first, fire = Presses(moved, kKeyFire).front().first;
    if (fire < turn) ++fireBeforeTurn;
  }
  EXPECT_EQ(*pressLags.begin(), 0);
  EXPECT_EQ(*pressLags.rbegin(), mission_test::kLateStart);
  EXPECT_EQ(pressLags.size(), size_t{mission_test::kLateStart + 1}) << "every lag comes up";
  EXPECT_EQ(*releaseLags.begin(), 0);
  EXPECT_EQ(*releaseLags.rbegin(), mission_test::kLateStart + mission_test::kLateHold);
  EXPECT_GT(fireBeforeTurn, 0) << "a late turn comes after the fire in some draws";
  // A late person moves whole changes by one lag: never so.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const KeyPlan late = plan.Late(seed);
    EXPECT_LT(Presses(late, kKeyLeft).front().first, Presses(late, kKeyFire).front().first) << "seed " << seed;
  }
}

// What late fingers hold on a frame depends only on the plan up to it, so the searching player
// can stop a draw after a piece of play and go on with the next: two plans alike up to a frame
// are played alike up to it, whatever follows.
TEST(HeldOutDrawsTest, FingersPlayAPlanAlikeUpToWhereItGoesOnDifferently) {
  using mission_test::kKeyFire;
  using mission_test::kKeyJump;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  KeyPlan piece;
  piece.Append(0, 3);
  piece.Append(kKeySneak, 5);
  piece.Append(kKeyRight | kKeySneak, 20);
  piece.Append(kKeySneak, 7);
  piece.Append(0, 3);
  const int cut = piece.Frames();
  KeyPlan walkOn = piece, jumpBack = piece;
  walkOn.Append(kKeySneak, 5);
  walkOn.Append(kKeyRight | kKeySneak, 30);
  jumpBack.Append(kKeyLeft, 4);
  jumpBack.Append(kKeyLeft | kKeyJump, 9);
  jumpBack.Append(kKeyFire, 2);
  jumpBack.Append(kKeySneak | kKeyRight, 3);
  auto frames = [](const KeyPlan& p) {
    std::vector<uint16_t> out;
    for (const mission_test::KeyRun& r : p.runs) out.insert(out.end(), static_cast<size_t>(r.frames), r.keys);
    return out;
  };
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const std::vector<uint16_t> a = frames(walkOn.Fingered(seed)), b = frames(jumpBack.Fingered(seed));
    ASSERT_GE(a.size(), static_cast<size_t>(cut));
    ASSERT_GE(b.size(), static_cast<size_t>(cut));
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + cut, b.begin())) << "seed " << seed;
  }
}

// The searching player's shot, after a walk the other way, played by late fingers: the old
// direction is let go before the turn, the turning step is sneaked from its first frame to its
// last, and the turn is over before the fire key goes down, in every draw.
TEST(HeldOutDrawsTest, AShotTurnsSneakedAndBeforeItsFireForEveryLateFinger) {
  using mission_test::kKeyFire;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  for (const int direction : {-1, 1}) {
    const uint16_t turn = direction < 0 ? kKeyLeft : kKeyRight, old = direction < 0 ? kKeyRight : kKeyLeft;
    KeyPlan plan;
    plan.Append(old | kKeySneak, 20);
    ASSERT_TRUE(mission_test::FireLevel(direction, [&plan](uint16_t keys) {
      plan.Append(keys);
      return true;
    }));
    for (uint32_t seed = 1; seed <= 500; ++seed) {
      for (const KeyPlan& moved : {plan.Fingered(seed), plan.Late(seed), plan.Jittered(seed)}) {
        const auto step = Presses(moved, turn).front();
        const auto fire = Presses(moved, kKeyFire).front();
        EXPECT_LT(Presses(moved, old).front().second, step.first) << "the old direction let go first, seed " << seed;
        EXPECT_LT(step.second, fire.first) << "the turn over before the fire, seed " << seed;
        const auto sneaks = Presses(moved, kKeySneak);
        EXPECT_TRUE(std::any_of(sneaks.begin(), sneaks.end(), [&step](const auto& s) {
          return s.first < step.first && s.second >= step.second;
        })) << "the step sneaked throughout, seed " << seed;
      }
    }
  }
}

// The searching player's crossings of a ladder's or a door's middle, played by late fingers:
// every frame a direction is held, the step's gait is held too (sneaking, or the down key that
// crouches), and never both directions, in every draw.
TEST(HeldOutDrawsTest, ACrossingWalksEveryStepInItsGaitForEveryLateFinger) {
  using mission_test::kKeyDown;
  using mission_test::kKeyLeft;
  using mission_test::kKeyRight;
  using mission_test::kKeySneak;
  using mission_test::kKeyUp;
  struct Case {
    const char* what;
    uint16_t key, gait;
    bool keyAway;
    std::optional<uint16_t> awayGait;
  };
  const Case cases[] = {
      {"down a ladder, the step away sneaked", kKeyDown, 0, false, kKeySneak},
      {"up a ladder", kKeyUp, kKeySneak, false, std::nullopt},
      {"through a door", kKeyUp, kKeySneak, true, std::nullopt},
  };
  for (const Case& c : cases) {
    mission_test::Crossing crossing;
    crossing.away = kKeyRight;
    crossing.back = kKeyLeft;
    crossing.gait = c.gait;
    crossing.keyAway = c.keyAway;
    crossing.awayGait = c.awayGait;
    crossing.awayFrames = 12;
    crossing.backFrames = 40;
    KeyPlan plan;
    plan.Append(0, 3);
    // As the search plays it: the key held on for a while past the crossing.
    for (int f = 0; f < crossing.Frames() + 8; ++f) plan.Append(crossing.Keys(c.key, f));
    plan.Append(0, 5);
    int frames = 0;
    for (uint32_t seed = 1; seed <= 500; ++seed) {
      for (const KeyPlan& moved : {plan.Fingered(seed), plan.Late(seed), plan.Jittered(seed)}) {
        int frame = 0;
        for (const mission_test::KeyRun& r : moved.runs) {
          const bool walks = (r.keys & (kKeyLeft | kKeyRight)) != 0;
          const bool inGait = (r.keys & (kKeySneak | kKeyDown)) != 0;
          EXPECT_TRUE(!walks || inGait) << c.what << ": a step without its gait at frame " << frame << ", seed " << seed;
          EXPECT_NE(r.keys & (kKeyLeft | kKeyRight), kKeyLeft | kKeyRight) << c.what << ": both ways at frame " << frame << ", seed " << seed;
          frame += r.frames;
          ++frames;
        }
        if (HasFailure()) return;
      }
    }
    EXPECT_GT(frames, 0);
  }
}

// The searching player's change to a weapon that breaks targets, at the foot of a ladder it
// climbed down (the down key held to the last), played by late fingers: the down key is let go
// before the weapon list's key goes down, in every draw; one still held in the list moves its
// cursor off the weapon chosen, and keeps a crouched player from the change.
TEST(HeldOutDrawsTest, TheWeaponListOpensAfterTheKeysBeforeItForEveryLateFinger) {
  using mission_test::kKeyDown;
  using mission_test::kKeyWeapon;
  // A VR mission whose player starts with darts in hand, which break no target, and a weapon
  // that does.
  const std::optional<StageWay> way = mission_test::WayNamed("vr_3-1.from0.plan");
  ASSERT_TRUE(way);
  mission_test::MissionHarness h;
  ASSERT_TRUE(mission_test::LoadWay(h, *way));
  KeyPlan plan;
  const mission_test::StepKeys step = [&h, &plan](uint16_t keys) {
    mission_test::PlayFrame(h, mission_test::ScanCodes(keys));
    plan.Append(keys);
    return true;
  };
  for (int f = 0; f < 60; ++f) step(0);
  for (int f = 0; f < 20; ++f) step(kKeyDown);
  ASSERT_TRUE(mission_test::TakeTargetWeapon(step));
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    for (const KeyPlan& moved : {plan.Fingered(seed), plan.Late(seed), plan.Jittered(seed)}) {
      EXPECT_LT(Presses(moved, kKeyDown).back().second, Presses(moved, kKeyWeapon).front().first) << "seed " << seed;
    }
  }
}

// The shortest stored plan holds; cut short of the keys that take it out, it ends in the
// stage and falls below the pass.
TEST(HeldOutShareTest, APlanCutShortFallsBelowThePass) {
  // Shortest first; a stage's record (for its hash) is made only for the plans looked at.
  std::vector<std::pair<StageWay, mission_test::StoredPlan>> stored;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    if (const auto p = mission_test::ReadStoredPlan(w)) stored.emplace_back(w, *p);
  }
  std::stable_sort(stored.begin(), stored.end(),
                   [](const auto& a, const auto& b) { return a.second.plan.Frames() < b.second.plan.Frames(); });
  const auto current = std::find_if(stored.begin(), stored.end(),
                                    [](const auto& s) { return s.second.hash == mission_test::StageHash(s.first.stage); });
  ASSERT_NE(current, stored.end()) << "no stored plan matches the data set";
  const std::optional<StageWay> shortest = current->first;
  const std::optional<mission_test::StoredPlan> plan = current->second;
  const mission_test::HeldOutShare whole = mission_test::ReplayHeldOut(*shortest, plan->plan);
  EXPECT_TRUE(whole.Holds()) << shortest->Name() << ": " << whole.finished;

  // Its last runs dropped until, played as it stands, it no longer gets out.
  KeyPlan cut = plan->plan;
  std::string why;
  for (;;) {
    cut.runs.pop_back();
    ASSERT_FALSE(cut.runs.empty());
    mission_test::MissionHarness h;
    ASSERT_TRUE(mission_test::LoadWay(h, *shortest));
    if (mission_test::PlayPlan(h, *shortest, cut, &why) != mission_test::PlayWatch::kFinished) break;
  }
  const mission_test::HeldOutShare share = mission_test::ReplayHeldOut(*shortest, cut);
  EXPECT_FALSE(share.Holds()) << shortest->Name() << ": " << share.finished;
  ASSERT_EQ(share.failures.size(), static_cast<size_t>(mission_test::kHeldOutDraws - share.finished));
  ASSERT_FALSE(share.failures.empty());
  EXPECT_NE(share.failures.front().find("draw "), std::string::npos) << share.failures.front();
}

TEST(HeldOutShareTest, AMissingOrStalePlanNamesTheSearchCommand) {
  const StageWay way = mission_test::RoadAndVrWays().front();
  mission_test::StoredPlan stale;
  stale.hash = mission_test::StageHash(way.stage) ^ 1u;
  const struct {
    std::optional<mission_test::StoredPlan> stored;
    const char* says;
  } cases[] = {{std::nullopt, "no stored plan"}, {stale, "the stage changed"}};
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(mission_test::CurrentPlan(way, c.stored, &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find("make plans WAYS=" + way.FileName()), std::string::npos) << why;
  }
  mission_test::StoredPlan current = stale;
  current.hash ^= 1u;
  std::string why;
  EXPECT_TRUE(mission_test::CurrentPlan(way, current, &why)) << why;
}

// Each way's row is checked against a replay by the long tests; here the rows together.
TEST(HeldOutShareTest, TheTableCoversEveryWayAndTheSetHolds) {
  const std::map<std::string, int> table = mission_test::ReadHeldOutShares();
  int finished = 0, draws = 0;
  for (const StageWay& w : mission_test::RoadAndVrWays()) {
    const auto row = table.find(w.FileName());
    if (row == table.end()) {
      ADD_FAILURE() << w.Name() << ": no share in the table; measure it with `" << mission_test::ShareCommand(w) << "`";
      continue;
    }
    finished += row->second;
    draws += mission_test::kHeldOutDraws;
  }
  EXPECT_GE(finished * 100, mission_test::kHeldOutSetPercent * draws)
      << finished << " of " << draws << " held-out draws finish; the weakest plans are searched again by `make plans WAYS=...`";
}

// The measuring runs' lines are read whole or not at all: a line of another kind (a failure
// printed on the standard error and gathered with the counts) is refused with its number, and
// nothing read before it is kept.
TEST(HeldOutShareTest, CountLinesAreReadWholeOrRefusedWithTheLine) {
  struct Case {
    const char* text;
    int counts;
    const char* refusal;  // nullptr: read
    std::map<std::string, std::vector<int>> read;
  };
  const Case cases[] = {
      {"vr_2-4.from0.plan 10\n\nk_1-16.from0.plan 9\n", 1, nullptr, {{"vr_2-4.from0.plan", {10}}, {"k_1-16.from0.plan", {9}}}},
      {"vr_2-4.from0.plan 10 9 8\n", 3, nullptr, {{"vr_2-4.from0.plan", {10, 9, 8}}}},
      {"vr_2-4.from0.plan 10\nk_1-16.from0.plan draw 4: hit at frame 1659\nk_1-16.from0.plan 9\n", 1, "line 2", {}},
      {"vr_2-4.from0.plan 10 9\n", 3, "line 1", {}},
      {"vr_2-4.from0.plan 10 9 8 7\n", 3, "line 1", {}},
      {"vr_9-9.from0.plan 10\n", 1, "no way is named vr_9-9.from0.plan", {}},
  };
  const std::string path = testing::TempDir() + "/way_counts.txt";
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    std::string why;
    const auto read = mission_test::ReadWayCounts(path, c.counts, &why);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(read) << c.text << ": " << why;
      EXPECT_EQ(*read, c.read) << c.text;
    } else {
      EXPECT_FALSE(read) << c.text;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
  }
  std::remove(path.c_str());
  std::string why;
  EXPECT_FALSE(mission_test::ReadWayCounts(path, 1, &why)) << "a file that is not there is no empty table";
  EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
}

}  // namespace
