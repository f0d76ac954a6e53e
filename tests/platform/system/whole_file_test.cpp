#include "platform/system/whole_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::WholeRead;
using platform::WholeReadStatus;
using testing_support::ReadFileBytes;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

// Whatever sits at the path, the read returns at once: a FIFO without a writer, a device or a
// socket is never opened for reading (an open or a read of one would wait for ever).
TEST(WholeFileTest, OnlyRegularFilesAreReadAndNothingWaits) {
  ScopedTempDir dir;
  WriteFileBytes(dir.File("file"), "abcdef");
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
  std::filesystem::create_symlink(dir.File("file"), dir.File("link-to-file"));
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  WriteFileBytes(dir.File("not-a-folder"), "x");

  const struct {
    std::string path;
    WholeReadStatus status;
    std::string bytes;
  } kCases[] = {
      {dir.File("file"), WholeReadStatus::kRead, "abcd"},
      {dir.File("link-to-file"), WholeReadStatus::kRead, "abcd"},
      {dir.File("absent"), WholeReadStatus::kMissing, ""},
      {dir.File("not-a-folder/file"), WholeReadStatus::kMissing, ""},
      {dir.File("folder"), WholeReadStatus::kNotAFile, ""},
      {dir.File("fifo"), WholeReadStatus::kNotAFile, ""},
      {dir.File("link-to-fifo"), WholeReadStatus::kNotAFile, ""},
      {socketPath, WholeReadStatus::kNotAFile, ""},
      {"/dev/zero", WholeReadStatus::kNotAFile, ""},
  };
  for (const auto& c : kCases) {
    char buffer[4] = {};
    const WholeRead read = platform::ReadWholeFile(c.path, buffer, sizeof buffer);
    EXPECT_EQ(read.status, c.status) << c.path;
    EXPECT_EQ(std::string(buffer, read.got), c.bytes) << c.path;
    if (c.status == WholeReadStatus::kRead) {
      EXPECT_EQ(read.size, 6) << "the whole length, beyond the buffer";
    }
  }
  EXPECT_EQ(platform::ReadWholeFile(dir.File("folder"), nullptr, 0).error, EISDIR);
  close(sock);
}

TEST(WholeFileTest, AMoveNeverReplacesAFileAlreadyThere) {
  ScopedTempDir dir;
  WriteFileBytes(dir.File("old"), "old bytes");
  WriteFileBytes(dir.File("taken"), "new place");
  EXPECT_EQ(platform::MoveFileNoReplace(dir.File("old"), dir.File("taken")), EEXIST);
  EXPECT_EQ(ReadFileBytes(dir.File("old")), "old bytes");
  EXPECT_EQ(ReadFileBytes(dir.File("taken")), "new place");

  EXPECT_EQ(platform::MoveFileNoReplace(dir.File("old"), dir.File("free")), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("old")));
  EXPECT_EQ(ReadFileBytes(dir.File("free")), "old bytes");
}

TEST(WholeFileTest, MadeFoldersAreTheUsersOnly) {
  ScopedTempDir dir;
  const std::string deep = dir.File("a/b/c");
  ASSERT_EQ(platform::MakeFolders(deep), 0);
  struct stat st {};
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::MakeFolders(deep), 0) << "already there";
  WriteFileBytes(dir.File("file"), "x");
  EXPECT_EQ(platform::MakeFolders(dir.File("file")), ENOTDIR);
}

TEST(WholeFileTest, TheDataFolderFollowsXdgDataHomeThenHome) {
  const struct {
    const char* xdg;
    const char* home;
    std::string folder;
  } kCases[] = {
      {"/x/data", "/home/u", "/x/data/game"},
      {nullptr, "/home/u", "/home/u/.local/share/game"},
      {"", "/home/u", "/home/u/.local/share/game"},
      {"relative/data", "/home/u", "/home/u/.local/share/game"},  // not absolute: ignored
      {nullptr, nullptr, ""},
      {"", "", ""},
      {"relative", "also-relative", ""},
  };
  for (const auto& c : kCases) {
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(platform::UserDataFolder("game"), c.folder) << (c.xdg ? c.xdg : "(unset)") << ", "
                                                          << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
