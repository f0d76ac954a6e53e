// Linked into the test programs that ask for the built-in stages (tests/CMakeLists.txt): they
// take the stages the data-set builder made instead of making them again in every process.
#include "tools/dataset/stage_maps.h"

namespace {

[[maybe_unused]] const bool kTaken = [] {
  dataset::TakeMadeStagesFrom(MADE_STAGES_FILE);
  return true;
}();

}  // namespace
