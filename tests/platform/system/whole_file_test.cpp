#include "platform/system/whole_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/system/file_replace.h"
#include "platform/system/filesystem.h"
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
  std::filesystem::create_symlink(dir.File("absent"), dir.File("dangling-link"));
  std::filesystem::create_symlink("loop-b", dir.File("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.File("loop-b"));

  const struct {
    std::string path;
    WholeReadStatus status;
    std::string bytes;
  } kCases[] = {
      {dir.File("file"), WholeReadStatus::kRead, "abcd"},
      {dir.File("link-to-file"), WholeReadStatus::kRead, "abcd"},
      {dir.File("absent"), WholeReadStatus::kMissing, ""},
      {dir.File("not-a-folder/file"), WholeReadStatus::kMissing, ""},
      // A link is there even when nothing is where it leads: never missing, lest it be made anew.
      {dir.File("dangling-link"), WholeReadStatus::kBrokenLink, ""},
      {dir.File("loop-a"), WholeReadStatus::kBrokenLink, ""},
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

// Within one file system and across two (the replacer's double puts each folder on its
// own), a move never replaces what is at its destination and leaves no temporary file; a
// link moves as a link to the same file, and one that leads nowhere stays where it is.
TEST(WholeFileTest, AMoveNeverReplacesAnythingAlreadyThere) {
  const struct {
    const char* name;
    bool twoFileSystems;
    std::string from;  // "file", or "link:<target>" for a symbolic link holding target
    bool taken;
    int error;
  } kCases[] = {
      {"one file system", false, "file", false, 0},
      {"one file system, taken", false, "file", true, EEXIST},
      {"two file systems", true, "file", false, 0},
      {"two file systems, taken", true, "file", true, EEXIST},
      {"relative link", false, "link:../shared/pre.dat", false, 0},
      {"relative link, two file systems", true, "link:../shared/pre.dat", false, 0},
      {"relative link, taken", false, "link:../shared/pre.dat", true, EEXIST},
      {"dangling link", false, "link:../shared/absent", false, ENOENT},
      {"link loop", false, "link:pre.dat", false, ELOOP},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::filesystem::create_directories(dir.File("old"));
    std::filesystem::create_directories(dir.File("new"));
    std::filesystem::create_directories(dir.File("shared"));
    WriteFileBytes(dir.File("shared/pre.dat"), "shared bytes");
    const std::string from = dir.File("old/pre.dat");
    const std::string to = dir.File("new/pre.dat");
    const bool link = c.from.starts_with("link:");
    if (link) {
      std::filesystem::create_symlink(c.from.substr(5), from);
    } else {
      WriteFileBytes(from, "old bytes");
    }
    if (c.taken) WriteFileBytes(to, "new place");
    platform::FailingFileReplacer twoDrives;
    twoDrives.SplitFolders(c.twoFileSystems);
    platform::SetFileReplacer(&twoDrives);
    EXPECT_EQ(platform::MoveFileNoReplace(from, to), c.error);
    platform::SetFileReplacer(nullptr);

    const std::string moved = link ? "shared bytes" : "old bytes";
    if (c.error == 0) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(from)));
      EXPECT_EQ(ReadFileBytes(to), moved);
      EXPECT_EQ(std::filesystem::is_symlink(to), link);
      if (link) { EXPECT_EQ(std::filesystem::read_symlink(to), std::filesystem::canonical(dir.File("shared/pre.dat"))); }
    } else {
      EXPECT_EQ(std::filesystem::is_symlink(from), link);
      if (!link) { EXPECT_EQ(ReadFileBytes(from), moved); }
      EXPECT_EQ(c.taken ? ReadFileBytes(to) : std::string(), c.taken ? "new place" : "");
      EXPECT_EQ(std::filesystem::exists(to), c.taken);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("new")), {}), c.error == 0 || c.taken ? 1 : 0)
        << "no temporary file is left";
    EXPECT_EQ(ReadFileBytes(dir.File("shared/pre.dat")), "shared bytes");
  }
}

// A link in the folder the game was started from moves as a link to the file at the end of
// its chain, whatever leads there through that folder: the player may delete the folder
// once its files moved, and every moved link still leads to its file.
TEST(WholeFileTest, AMovedLinkOutlivesTheFolderItWasMovedFrom) {
  ScopedTempDir dir;
  for (const char* folder : {"start", "data", "shared"}) std::filesystem::create_directory(dir.File(folder));
  WriteFileBytes(dir.File("shared_pre.dat"), "beside the start folder");
  WriteFileBytes(dir.File("shared/pre.dat"), "in a shared folder");
  std::filesystem::create_symlink("pre.dat", dir.File("shared/hop.dat"));
  std::filesystem::create_symlink("../shared_pre.dat", dir.File("start/hop.dat"));
  std::filesystem::create_directory_symlink("../shared", dir.File("start/shared-folder"));
  const struct {
    const char* name;
    std::string link;  // what the link in the start folder holds
    std::string bytes;
  } kCases[] = {
      {"up from the start folder", "../shared_pre.dat", "beside the start folder"},
      {"up and down", "../shared/pre.dat", "in a shared folder"},
      {"a chain outside", "../shared/hop.dat", "in a shared folder"},
      {"a link beside it in the start folder", "hop.dat", "beside the start folder"},
      {"a folder link in the start folder", "shared-folder/pre.dat", "in a shared folder"},
      {"absolute", dir.File("shared/pre.dat"), "in a shared folder"},
      {"absolute, through the start folder", dir.File("start/../shared_pre.dat"), "beside the start folder"},
  };
  // As the game moves them: from the start folder it runs in, by names relative to it.
  ASSERT_TRUE(platform::ChangeDirectory(dir.File("start")));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_symlink(c.link, std::string(c.name));
    EXPECT_EQ(platform::MoveFileNoReplace(std::string("./") + c.name, dir.File("data/") + c.name), 0);
  }
  ASSERT_TRUE(platform::ChangeDirectory(dir.path()));
  std::filesystem::remove_all(dir.File("start"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string moved = dir.File("data/") + c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(moved));
    EXPECT_EQ(ReadFileBytes(moved), c.bytes) << std::filesystem::read_symlink(moved);
  }
}

// A move across file systems killed before the copy takes its name (half written, whole but
// not flushed, flushed but not named) leaves the old file whole and nothing at the new
// place; the next start's move finishes the work.
TEST(WholeFileTest, AMoveAcrossFileSystemsKilledMidwayLosesNothing) {
  const std::string bytes(50, 'p');
  const struct {
    const char* name;
    platform::ReplaceStep step;
    size_t written;
  } kCases[] = {
      {"half copied", platform::ReplaceStep::kWrite, 20},
      {"copied, not flushed", platform::ReplaceStep::kFlush, 0},
      {"copied, not named", platform::ReplaceStep::kRename, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    std::filesystem::create_directories(dir.File("old"));
    std::filesystem::create_directories(dir.File("new"));
    const std::string from = dir.File("old/pre.dat");
    const std::string to = dir.File("new/pre.dat");
    WriteFileBytes(from, bytes);
    platform::FailingFileReplacer twoDrives;
    twoDrives.SplitFolders(true);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      twoDrives.DieAt(c.step, c.written);
      platform::SetFileReplacer(&twoDrives);
      platform::MoveFileNoReplace(from, to);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the move died where asked";
    EXPECT_EQ(ReadFileBytes(from), bytes);
    EXPECT_FALSE(std::filesystem::exists(to)) << "no partial file takes the name";

    platform::SetFileReplacer(&twoDrives);
    EXPECT_EQ(platform::MoveFileNoReplace(from, to), 0);
    platform::SetFileReplacer(nullptr);
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ReadFileBytes(to), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("new")), {}), 1) << "the litter is gone";
  }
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
