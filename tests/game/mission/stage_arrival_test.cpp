// Standing still at a way into a built-in stage, with every enemy of the stage in place:
// the ways in where a beam, a soldier or a creature once met the player at once. Every way
// in of every stage is met in the long program.
#include "tests/game/mission/stage_arrival.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/dataset/stage_maps.h"

namespace mission_test {
namespace {

struct WayIn {
  const char* path;
  int door;  // 0: the start
};

void StandAtEach(const std::vector<WayIn>& ways) {
  for (const WayIn& w : ways) {
    const dataset::StageInfo* stage = nullptr;
    for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
      if (s.path == w.path) stage = &s;
    }
    ASSERT_NE(stage, nullptr) << w.path;
    bool found = false;
    for (const dataset::Arrival& a : dataset::ArrivalsOf(*stage)) {
      if (a.door != w.door || a.landing >= 0) continue;
      found = true;
      StandStillAtArrival(*stage, a);
    }
    EXPECT_TRUE(found) << w.path << " has no way in by door " << w.door;
  }
}

TEST(StageArrivalTest, ThreeSecondsAtTheWaysInThatOnceMetAnEnemy) {
  // A laser along the floor, a laser in the VR sneaking mission, soldiers in view, a creature.
  StandAtEach({{"bin/6-3", 1}, {"bin/vr_1-6", 0}, {"bin/1-3", 1}, {"bin/2-4", 1}, {"bin/m_3-2", 2}, {"bin/m_2-7", 2}, {"bin/8-1", 0}});
}

TEST(StageArrivalTest, TheWaysInThatOnceLeftThePlayerUnderTheHud) {
  // Under the weapon panel at the foot of a stage three screens high, a start there on a stage
  // one screen wide; against the life bar.
  StandAtEach({{"bin/1-5", 1}, {"bin/m_3-2", 0}, {"bin/3-3", 1}});
}

}  // namespace
}  // namespace mission_test
