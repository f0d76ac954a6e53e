// Plays a key log headless and prints what the play came to, one "name value" line each, as a
// stored log's expectations (hand_plays/<name>.expect) take them.
//
// usage: hand_play_replay <key log> [data set directory] [--last-frame=<png>]
// The data set directory defaults to the build's (the dataset target's output); the last frame
// the replay showed is written as a PNG when asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_record.h"
#include "tests/game/mission/hand_play.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  constexpr std::string_view kLastFrame = "--last-frame=";
  std::vector<std::string> paths;
  std::string lastFramePath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kLastFrame)) {
      lastFramePath = arg.substr(kLastFrame.size());
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.empty() || paths.size() > 2) {
    std::cerr << "usage: hand_play_replay <key log> [data set directory] [--last-frame=<png>]\n";
    return 2;
  }
  // The replay runs in a folder of its own: the paths given are taken from here.
  for (std::string& p : paths) p = std::filesystem::absolute(p).string();
  if (!lastFramePath.empty()) lastFramePath = std::filesystem::absolute(lastFramePath).string();
  platform::KeyLog log;
  std::string error;
  if (!platform::ParseKeyLog(testing_support::ReadFileBytes(paths[0]), &log, &error)) {
    std::cerr << paths[0] << ": " << error << "\n";
    return 1;
  }
  std::string png;
  const mission_test::HandPlayOutcome outcome =
      mission_test::ReplayKeyLog(log, paths.size() == 2 ? paths[1] : DATA_SET_DIR, lastFramePath.empty() ? nullptr : &png);
  for (const std::string& line : outcome.Lines()) std::cout << line << "\n";
  if (!lastFramePath.empty()) testing_support::WriteFileBytes(lastFramePath, png);
  return ::testing::Test::HasFailure() ? 1 : 0;
}
