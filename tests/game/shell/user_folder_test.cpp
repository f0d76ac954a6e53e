// Where the player's files live: the user's data folder, found from XDG_DATA_HOME or HOME,
// never the folder the game was started in (the build's), and the files an earlier version
// left there moved over once, never over a file already in the new place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/shell/data/user_files.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScopedEnv;
using testing_support::WriteFileBytes;

class UserFolderTest : public shell_test::ShellTest {
 protected:
  // The game finds its folder as at start-up, not as the tests choose it.
  UserFolderTest() { SetUserDataFolder(nullptr); }
  ~UserFolderTest() override { SetUserDataFolder(""); }

  // Opens the folder as start-up does; what went to the standard error.
  static std::string Open(bool* opened = nullptr) {
    testing::internal::CaptureStderr();
    const bool ok = OpenUserDataFolder();
    if (opened != nullptr) *opened = ok;
    return testing::internal::GetCapturedStderr();
  }

  // Nothing of the player's in the working folder (the build's run folder).
  bool WorkingFolderUntouched() const {
    for (const char* name : {"pre.dat", "data", "stage", "time.dat"}) {
      if (std::filesystem::exists(File(name))) return false;
    }
    return true;
  }
};

TEST_F(UserFolderTest, TheFolderComesFromXdgDataHomeElseHome) {
  const struct {
    const char* name;
    const char* xdg;  // under the test's folder; nullptr unset
    const char* home;
    const char* folder;
  } kCases[] = {
      {"XDG_DATA_HOME", "xdg", "home", "xdg/stealth"},
      {"HOME alone", nullptr, "home", "home/.local/share/stealth"},
      {"an empty XDG_DATA_HOME", "", "home", "home/.local/share/stealth"},
  };
  for (const auto& c : kCases) {
    SetUserDataFolder(nullptr);
    const std::string xdg = c.xdg != nullptr && *c.xdg != '\0' ? File(c.xdg) : "";
    const ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg != nullptr ? xdg.c_str() : nullptr);
    const ScopedEnv homeEnv("HOME", File(c.home).c_str());
    bool opened = false;
    Open(&opened);
    EXPECT_TRUE(opened) << c.name;
    EXPECT_EQ(std::string(UserDataFolder()), File(c.folder)) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(File(c.folder))) << c.name << ": made on first use";

    game.files.bgmVolume = 40;
    WriteSettingsFile();
    EXPECT_EQ(ReadFileBytes(File(std::string(c.folder) + "/pre.dat")).size(), 50u) << c.name;
    EnsureUserDirectories();
    EXPECT_TRUE(std::filesystem::is_directory(File(std::string(c.folder) + "/data"))) << c.name;
    EXPECT_TRUE(WorkingFolderUntouched()) << c.name;
  }
}

TEST_F(UserFolderTest, WithNeitherVariableThePlayerIsToldAndNothingIsWritten) {
  const ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
  const ScopedEnv homeEnv("HOME", nullptr);
  bool opened = true;
  const std::string errors = Open(&opened);
  EXPECT_FALSE(opened);
  EXPECT_NE(errors.find("neither XDG_DATA_HOME nor HOME is set"), std::string::npos) << errors;
  ASSERT_NE(UserFileNotice(), nullptr);
  EXPECT_STREQ(UserFileNotice(), "保存先のフォルダがないため、設定やセーブデータは保存されません。");

  testing::internal::CaptureStderr();
  ReadSettingsFile();
  EnsureUserDirectories();
  WriteSaveRecord("data/save1.dat", 1);
  const std::string writes = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(WorkingFolderUntouched());
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_NE(writes.find("data/save1.dat: not written"), std::string::npos) << writes;
  EXPECT_STREQ(UserFileNotice(), "セーブデータを保存できませんでした（保存先のフォルダがありません）。");
}

TEST_F(UserFolderTest, AFolderThatCannotBeMadeIsToldAndNothingIsWritten) {
  WriteFileBytes(File("blocked"), "a file where the data home should be");
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("blocked").c_str());
  bool opened = true;
  const std::string errors = Open(&opened);
  EXPECT_FALSE(opened);
  EXPECT_NE(errors.find("cannot make the folder for the user's files"), std::string::npos) << errors;
  testing::internal::CaptureStderr();
  ReadSettingsFile();
  WriteSaveRecord("data/save1.dat", 1);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(WorkingFolderUntouched());
  EXPECT_EQ(ReadFileBytes(File("blocked")), "a file where the data home should be");
}

// The files of the folder the game was started in move over once; a file already in the new
// place wins, and the old one is kept where it was, both said on the standard error.
TEST_F(UserFolderTest, OldFilesMoveOnceAndNeverOverANewOne) {
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("xdg").c_str());
  const std::string folder = File("xdg/stealth");
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "/pre.dat", "new settings");
  WriteFileBytes(File("pre.dat"), "old settings");
  std::filesystem::create_directories(File("data"));
  WriteFileBytes(File("data/save2.dat"), "old save");
  std::filesystem::create_directories(File("stage"));
  WriteFileBytes(File("stage/12.stg"), "old stage");
  WriteFileBytes(File("time.dat"), "old records");
  WriteFileBytes(File("archive.dat"), "the build's own");

  const std::string errors = Open();
  EXPECT_EQ(ReadFileBytes(folder + "/pre.dat"), "new settings") << "the new place wins";
  EXPECT_EQ(ReadFileBytes(File("pre.dat")), "old settings") << "the old is kept";
  EXPECT_NE(errors.find("pre.dat: kept in"), std::string::npos) << errors;
  for (const char* name : {"data/save2.dat", "stage/12.stg", "time.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(File(name))) << name;
    EXPECT_NE(errors.find(std::string(name) + ": moved from"), std::string::npos) << errors;
  }
  EXPECT_EQ(ReadFileBytes(folder + "/data/save2.dat"), "old save");
  EXPECT_EQ(ReadFileBytes(folder + "/stage/12.stg"), "old stage");
  EXPECT_EQ(ReadFileBytes(folder + "/time.dat"), "old records");
  EXPECT_EQ(ReadFileBytes(File("archive.dat")), "the build's own") << "only the player's files move";

  // The next start finds nothing more to move and changes nothing.
  SetUserDataFolder(nullptr);
  const std::string again = Open();
  EXPECT_EQ(again.find("moved"), std::string::npos) << again;
  EXPECT_EQ(ReadFileBytes(folder + "/pre.dat"), "new settings");
  EXPECT_EQ(ReadFileBytes(File("pre.dat")), "old settings");
}

// The whole start: the game reads and writes its settings in the data folder.
class UserFolderRunTest : public shell_test::GameRunTest {
 protected:
  UserFolderRunTest() { SetUserDataFolder(nullptr); }
  ~UserFolderRunTest() override { SetUserDataFolder(""); }
};

TEST_F(UserFolderRunTest, TheGameStartsOnTheSettingsOfTheDataFolder) {
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("xdg").c_str());
  std::string settings(50, '\0');
  for (int i = 1; i <= 8; ++i) settings[static_cast<size_t>(i)] = static_cast<char>(i);
  settings[9] = 30;
  std::filesystem::create_directories(File("xdg/stealth"));
  WriteFileBytes(File("xdg/stealth/pre.dat"), settings);
  StartToTitle();
  EXPECT_EQ(game.files.bgmVolume, 30);
  EXPECT_TRUE(std::filesystem::is_directory(File("xdg/stealth/data")));
  EXPECT_FALSE(std::filesystem::exists(File("pre.dat")));
  EXPECT_FALSE(std::filesystem::exists(File("data")));
}

}  // namespace
