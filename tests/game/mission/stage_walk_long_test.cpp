// Every other size of generated stage, and a stage of each shape, walked from its start to its
// end (see stage_walk.h).
#include "tests/game/mission/stage_walk.h"

namespace {

std::vector<dataset::StageInfo> LargerSizes() {
  std::vector<dataset::StageInfo> stages = mission_test::OnePerSize();
  stages.erase(stages.begin());
  return stages;
}

class StageWalkTest : public ::testing::TestWithParam<dataset::StageInfo> {};

TEST_P(StageWalkTest, WalksFromTheStartToTheEnd) { mission_test::WalkFromTheStartToTheEnd(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EachSize, StageWalkTest, ::testing::ValuesIn(LargerSizes()), mission_test::SizeName);
class ShapeWalkTest : public ::testing::TestWithParam<dataset::StageInfo> {};

TEST_P(ShapeWalkTest, WalksFromTheStartToTheEnd) {
  ASSERT_EQ(dataset::ClassifyShape(dataset::StageRecord(GetParam())), dataset::DrawnShape(GetParam()))
      << GetParam().path << " was drawn in another shape";
  mission_test::WalkFromTheStartToTheEnd(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EachShape, ShapeWalkTest, ::testing::ValuesIn(mission_test::OnePerShape()), mission_test::ShapeName);

}  // namespace
