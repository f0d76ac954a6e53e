// Where the player's files live: the user's data folder, found from XDG_DATA_HOME or HOME,
// never the folder the game was started in (the build's), and the files an earlier version
// left there moved over once, never over a file already in the new place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "game/data/user_files.h"
#include "platform/system/instance_lock.h"
#include "runtime/api.h"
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

  // The data folder under XDG_DATA_HOME=<temp>/xdg with settings that assign the keys in reverse,
  // and a VR record file in the working folder, where an earlier version kept it; the folder.
  std::string SettingsInFolderAndRecordsToMove() const {
    const std::string folder = File("xdg/stealth");
    std::filesystem::create_directories(folder);
    std::string settings(50, '\0');
    for (int i = 1; i <= 8; ++i) settings[static_cast<size_t>(i)] = static_cast<char>(9 - i);
    WriteFileBytes(folder + "/pre.dat", settings);
    WriteFileBytes(File("time.dat"), "old records");
    return folder;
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

// Each reason there is no folder is told as it is, naming what the game knows of it.
TEST_F(UserFolderTest, NoFolderIsToldWithWhatTheGameKnows) {
  const std::string tooLong = "/" + std::string(4237, 'a');
  const struct {
    const char* name;
    const char* xdg;  // nullptr unset
    const char* home;
    std::string error;   // in the standard error
    std::string detail;  // the notice's second line begins so
  } kCases[] = {
      {"neither set", nullptr, nullptr, "neither XDG_DATA_HOME nor HOME is set",
       "環境変数 HOME か XDG_DATA_HOME を設定してください。"},
      {"a relative XDG_DATA_HOME, no HOME", "relative/data", nullptr,
       "XDG_DATA_HOME (relative/data) is not an absolute path", "XDG_DATA_HOME が絶対パスでなく、HOME もありません：relative/data"},
      {"a path too long", tooLong.c_str(), nullptr, "File name too long",
       "フォルダを作れません（パスが長すぎます）：/aaaa"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUserDataFolder(nullptr);
    ResetUserFiles();
    const ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
    const ScopedEnv homeEnv("HOME", c.home);
    bool opened = true;
    const std::string errors = Open(&opened);
    EXPECT_FALSE(opened);
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    ASSERT_NE(UserFileNotice(1), nullptr);
    EXPECT_TRUE(std::string(UserFileNotice(1)).starts_with(c.detail)) << UserFileNotice(1);
  }
}

// The folder is locked before anything in it is read or any old file moved into it: with
// another copy on it, this one takes nothing from it and moves nothing; and nothing of the
// lock is left in the folder the game was started in.
TEST_F(UserFolderTest, AnotherCopyOnTheDataFolderTakesNothingFromIt) {
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("xdg").c_str());
  const std::string folder = SettingsInFolderAndRecordsToMove();
  platform::InstanceLock otherCopy;
  ASSERT_TRUE(otherCopy.AcquireFile(folder + "/instance.lock"));

  bool opened = true;
  const std::string errors = Open(&opened);
  EXPECT_FALSE(opened);
  EXPECT_NE(errors.find("another copy of the game is running on " + folder), std::string::npos) << errors;
  // The copy stops, and the lock's reason is the only one it gives: no write is tried.
  testing::internal::CaptureStderr();
  ReadSettingsFile();
  WriteSaveRecord("data/save1.dat", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(UserFileNotice(), nullptr);
  EXPECT_NE(game.files.keyAssign[1], 8) << "the settings were not read";
  EXPECT_EQ(ReadFileBytes(File("time.dat")), "old records") << "nothing moved";
  EXPECT_FALSE(std::filesystem::exists(folder + "/time.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/data"));
  for (const auto& entry : std::filesystem::directory_iterator(File(""))) {
    EXPECT_EQ(entry.path().filename().string().find("lock"), std::string::npos) << entry.path();
  }

  // The other copy gone, this folder is this copy's.
  otherCopy.Release();
  SetUserDataFolder(nullptr);
  EXPECT_EQ(Open(&opened).find("another copy"), std::string::npos);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ReadFileBytes(folder + "/time.dat"), "old records");
}

// A folder no lock can be made in (here one that others may write in) is read, but this copy
// writes and moves nothing into it, and the player is told why.
TEST_F(UserFolderTest, AFolderThatCannotBeLockedIsReadButNeverWritten) {
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("xdg").c_str());
  const std::string folder = SettingsInFolderAndRecordsToMove();
  const std::string settings = ReadFileBytes(folder + "/pre.dat");
  chmod(folder.c_str(), 0777);

  bool opened = false;
  const std::string errors = Open(&opened);
  EXPECT_TRUE(opened);
  EXPECT_NE(errors.find("cannot lock the folder for the user's files " + folder + ": other users may write in it"),
            std::string::npos)
      << errors;
  EXPECT_STREQ(UserFileNotice(), "保存先のフォルダをロックできないため、設定やセーブデータは保存されません。");
  EXPECT_EQ(std::string(UserFileNotice(1)), "ほかのユーザーも書き込めるフォルダです：" + folder);
  ReadSettingsFile();
  EXPECT_EQ(game.files.keyAssign[1], 8) << "the settings are read";
  testing::internal::CaptureStderr();
  WriteSaveRecord("data/save1.dat", 1);
  EnsureUserDirectories();
  const std::string writes = testing::internal::GetCapturedStderr();
  EXPECT_NE(writes.find("data/save1.dat: not written"), std::string::npos) << writes;
  EXPECT_FALSE(std::filesystem::exists(folder + "/data"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/time.dat"));
  EXPECT_EQ(ReadFileBytes(File("time.dat")), "old records");
  EXPECT_EQ(ReadFileBytes(folder + "/pre.dat"), settings);
  chmod(folder.c_str(), 0700);
}

TEST_F(UserFolderTest, AFolderThatCannotBeMadeIsToldAndNothingIsWritten) {
  WriteFileBytes(File("blocked"), "a file where the data home should be");
  const ScopedEnv xdgEnv("XDG_DATA_HOME", File("blocked").c_str());
  bool opened = true;
  const std::string errors = Open(&opened);
  EXPECT_FALSE(opened);
  EXPECT_NE(errors.find("cannot make the folder for the user's files"), std::string::npos) << errors;
  EXPECT_TRUE(std::string(UserFileNotice(1)).starts_with("フォルダを作れません（途中にフォルダでないものがあります）："))
      << UserFileNotice(1);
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
  // The first and last of each kind of slot, each moved with its own bytes; a relative link
  // moves as a link to the same file, which it still reaches from the new folder.
  const struct {
    const char* name;
    std::string bytes;
  } moved[] = {
      {"data/save1.dat", "old save 1"}, {"data/save3.dat", "old save 3"}, {"stage/01.stg", "old stage 1"},
      {"stage/15.stg", "old stage 15"}, {"time.dat", "old records"},     {"data/save2.dat", "shared save"},
  };
  std::filesystem::create_directories(File("data"));
  std::filesystem::create_directories(File("stage"));
  for (const auto& m : moved) {
    if (std::string(m.name) != "data/save2.dat") WriteFileBytes(File(m.name), m.bytes);
  }
  WriteFileBytes(File("shared_save.dat"), "shared save");
  std::filesystem::create_symlink("../shared_save.dat", File("data/save2.dat"));
  WriteFileBytes(File("archive.dat"), "the build's own");

  const std::string errors = Open();
  EXPECT_EQ(ReadFileBytes(folder + "/pre.dat"), "new settings") << "the new place wins";
  EXPECT_EQ(ReadFileBytes(File("pre.dat")), "old settings") << "the old is kept";
  EXPECT_NE(errors.find("pre.dat: kept in"), std::string::npos) << errors;
  for (const auto& m : moved) {
    SCOPED_TRACE(m.name);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(File(m.name))));
    EXPECT_NE(errors.find(std::string(m.name) + ": moved from"), std::string::npos) << errors;
    EXPECT_EQ(ReadFileBytes(folder + "/" + m.name), m.bytes);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/data/save2.dat")) << "still a link";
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

// A notice naming a path too long for its box keeps the reason at its start and the folder's
// own name at its end, and fits the box.
TEST_F(UserFolderRunTest, ANoticeOfALongPathFitsItsBox) {
  // A name longer than any the file system takes, in a path that the game names whole.
  const std::string tooLong = "/" + std::string(300, 'a') + "/" + std::string(3000, 'b');
  const ScopedEnv xdgEnv("XDG_DATA_HOME", tooLong.c_str());
  testing::internal::CaptureStderr();
  WriteBootData();
  Start();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(UserFileNotice(1), nullptr);
  const std::string shown = FitNoticeLine(UserFileNotice(1));
  EXPECT_TRUE(shown.starts_with("フォルダを作れません（パスが長すぎます）：/aaa")) << shown;
  EXPECT_TRUE(shown.ends_with("bbb/stealth")) << shown;
  EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  EXPECT_LE(GetDrawStringWidth(shown.c_str(), -1), 580);
  EXPECT_GE(GetDrawStringWidth(shown.c_str(), -1), 560) << "the room is used";
  // A line that fits is shown as it is.
  EXPECT_EQ(FitNoticeLine("設定を読み込めませんでした。"), "設定を読み込めませんでした。");
}

}  // namespace
