// Screens drawn with the data set's own pictures and compared with golden images kept in the
// "golden" folder beside the test (TEST_SOURCE_DIR names the test's folder).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/data/game_data.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/display_fixture.h"
#include "tests/support/golden_image.h"
#include "tools/dataset/asset_list.h"
#include "tools/dataset/dataset_builder.h"

namespace shell_test {

// Base is the fixture that runs the screen (GameRunTest or one made from it).
template <typename Base = GameRunTest>
class ScreenGolden : public Base {
 protected:
  // Writes the data set's pictures whose paths the filter takes.
  template <typename Filter>
  void WriteAssets(Filter take) {
    for (const dataset::AssetEntry& e : dataset::AssetList()) {
      if (take(e.path)) this->WriteData(e.path, dataset::BuildAsset(e));
    }
  }
  // Writes one picture and loads it into a graph slot, as the screen's set would.
  void LoadAsset(int slot, const std::string& path) {
    WriteAssets([&path](const std::string& p) { return p == path; });
    game.shell.graphs[slot] = LoadGraph(path.c_str());
    ASSERT_GE(game.shell.graphs[slot], 0) << path;
  }

  ::testing::AssertionResult Matches(const std::string& name) {
    const auto& f = this->rt_.presenter().Last();
    return testing_support::MatchesGolden(std::string(TEST_SOURCE_DIR) + "/golden", name,
                                          testing_support::PresentedRgb(f), f.width, f.height);
  }
};

}  // namespace shell_test
