// The plays by hand kept as key logs (hand_plays/<name>.keylog, recorded in a real window with
// tests/support/hand_play.sh), each played again headless over the built data set; what it
// comes to must hold every line of hand_plays/<name>.expect (lines as hand_play_replay prints
// them: "road 1-1:door2", "stage 1-2", ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/input_record.h"
#include "tests/game/mission/hand_play.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kPlaysDir = std::string(SOURCE_DIR) + "/tests/game/mission/hand_plays";

std::vector<std::string> StoredPlays() {
  std::vector<std::string> names;
  if (fs::is_directory(kPlaysDir)) {
    for (const fs::directory_entry& e : fs::directory_iterator(kPlaysDir)) {
      if (e.path().extension() == ".keylog") names.push_back(e.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Without them the replays below would be no test at all.
TEST(HandPlays, AreStored) { EXPECT_FALSE(StoredPlays().empty()) << "no key logs in " << kPlaysDir; }

class HandPlayReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(HandPlayReplay, ReachesWhatThePlayReached) {
  const std::string base = kPlaysDir + "/" + GetParam();
  ASSERT_TRUE(fs::exists(base + ".expect")) << base << ".keylog has no .expect beside it";
  platform::KeyLog log;
  std::string error;
  ASSERT_TRUE(platform::ParseKeyLog(testing_support::ReadFileBytes(base + ".keylog"), &log, &error)) << error;
  ASSERT_TRUE(log.seedKnown) << "the log has no seed";
  const mission_test::HandPlayOutcome outcome = mission_test::ReplayKeyLog(log, DATA_SET_DIR);
  ASSERT_FALSE(HasFatalFailure());
  std::string all;
  for (const std::string& line : outcome.Lines()) all += "\n  " + line;
  for (const std::string& unmet : mission_test::UnmetExpectations(outcome, testing_support::ReadFileBytes(base + ".expect"))) {
    ADD_FAILURE() << GetParam() << ": " << unmet << "; the replay came to:" << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, HandPlayReplay, ::testing::ValuesIn(StoredPlays()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HandPlayReplay);

}  // namespace
