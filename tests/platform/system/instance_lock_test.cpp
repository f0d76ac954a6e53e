#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

TEST(InstanceLock, OneHolderPerName) {
  testing_support::ScopedTempDir dir;
  platform::InstanceLock first;
  platform::InstanceLock second;
  platform::InstanceLock other;
  ASSERT_TRUE(first.Acquire(dir.path(), "game"));
  errno = 0;
  EXPECT_FALSE(second.Acquire(dir.path(), "game"));
  EXPECT_EQ(errno, EWOULDBLOCK) << "a refusal for another holder is told apart";
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(other.Acquire(dir.path(), "another game"));
  first.Release();
  EXPECT_TRUE(second.Acquire(dir.path(), "game"));
}

TEST(InstanceLock, ReleasedWhenTheHolderGoes) {
  testing_support::ScopedTempDir dir;
  {
    platform::InstanceLock held;
    ASSERT_TRUE(held.Acquire(dir.path(), "game"));
  }
  platform::InstanceLock next;
  EXPECT_TRUE(next.Acquire(dir.path(), "game"));
}

TEST(InstanceLock, AnyNameMakesAShortSafeFileName) {
  const std::string names[] = {"", "RTWNDCLS", std::string(256, '\x83'), "a/b/../c", "サイレント"};
  for (const std::string& name : names) {
    const std::string file = platform::InstanceLockFileName(name);
    EXPECT_LT(file.size(), 64u);
    EXPECT_EQ(file.find('/'), std::string::npos);
  }
  EXPECT_NE(platform::InstanceLockFileName("a"), platform::InstanceLockFileName("b"));
}

TEST(InstanceLock, MissingDirectoryFails) {
  platform::InstanceLock lock;
  EXPECT_FALSE(lock.Acquire("/nonexistent/directory/for/lock", "game"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(lock.Held());
}

}  // namespace

namespace {

constexpr uid_t kNobody = 65534;

struct CheckOutcome {
  platform::InstanceCheck check = platform::InstanceCheck::kNoLock;
  std::string problem;
};

// Takes this copy's lock on folder in a child process started in workFolder (a process of
// its own, as a second copy of the game is). Run by root, the child becomes an ordinary user
// first, for whom owners and modes count.
CheckOutcome LockInChild(const std::string& folder, const std::string& workFolder = "/") {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (chdir(workFolder.c_str()) != 0 || (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))) {
      _exit(1);
    }
    std::string problem;
    const char check = static_cast<char>(platform::LockFolderForThisCopy(folder, &problem));
    const std::string message = check + problem;
    const bool written = write(pipeEnds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (message.empty()) return {};
  return {static_cast<platform::InstanceCheck>(message[0]), message.substr(1)};
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The lock is taken in the user's data folder only when no one else could have taken it
// first: the folder must be the user's and closed to others' writing, the lock file a plain
// file of the user's. Whatever is refused is left as it was, and the problem names the folder.
TEST(InstanceLock, TheDataFolderIsLockedOnlyWhereNoOneElseCouldTakeIt) {
  testing_support::ScopedTempDir dir;
  chmod(dir.path().c_str(), 0755);
  const bool root = geteuid() == 0;
  const uid_t user = root ? kNobody : geteuid();
  using platform::InstanceCheck;
  const std::string lockFile = std::string("/") + platform::kFolderLockFileName;
  enum class Setup { kNone, kMissing, kLinkToFolder, kOthersFolder, kHeldByAnotherCopy, kLinkAtLock, kOthersLockFile };
  const struct {
    const char* name;
    mode_t mode;
    Setup setup;
    InstanceCheck check;
    const char* why;  // in the problem ("" none)
  } cases[] = {
      {"private folder", 0700, Setup::kNone, InstanceCheck::kAlone, ""},
      {"others may read and enter", 0705, Setup::kNone, InstanceCheck::kAlone, ""},
      {"others may write", 0702, Setup::kNone, InstanceCheck::kNoLock, "other users may write in it"},
      {"the group may write", 0770, Setup::kNone, InstanceCheck::kNoLock, "other users may write in it"},
      {"read-only", 0500, Setup::kNone, InstanceCheck::kNoLock, "denied"},
      {"reached by a link", 0700, Setup::kLinkToFolder, InstanceCheck::kAlone, ""},
      {"missing", 0700, Setup::kMissing, InstanceCheck::kNoLock, "No such file"},
      {"another user's folder", 0700, Setup::kOthersFolder, InstanceCheck::kNoLock, "belongs to another user"},
      {"another copy holds it", 0700, Setup::kHeldByAnotherCopy, InstanceCheck::kAnotherCopy, "another copy"},
      {"a link at the lock's name", 0700, Setup::kLinkAtLock, InstanceCheck::kNoLock, "denied"},
      {"another user's lock file", 0700, Setup::kOthersLockFile, InstanceCheck::kNoLock, "denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without root no folder or file of another user can be made; the root folder is one.
    if (!root && c.setup == Setup::kOthersLockFile) continue;
    const std::string made = dir.File("data");
    std::string folder = made;
    if (c.setup != Setup::kMissing) {
      ASSERT_EQ(mkdir(made.c_str(), 0700), 0);
      if (root && c.setup != Setup::kOthersFolder) { ASSERT_EQ(chown(made.c_str(), user, user), 0); }
    }
    if (c.setup == Setup::kLinkToFolder) {
      folder = dir.File("link");
      ASSERT_EQ(symlink(made.c_str(), folder.c_str()), 0);
    }
    if (c.setup == Setup::kOthersFolder && !root) folder = "/";
    platform::InstanceLock other;
    if (c.setup == Setup::kHeldByAnotherCopy) {
      ASSERT_TRUE(other.AcquireFile(made + lockFile));
      if (root) { ASSERT_EQ(chown((made + lockFile).c_str(), user, user), 0); }
    }
    if (c.setup == Setup::kLinkAtLock) { ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), (made + lockFile).c_str()), 0); }
    if (c.setup == Setup::kOthersLockFile) {
      testing_support::WriteFileBytes(made + lockFile, "");
      chmod((made + lockFile).c_str(), 0666);
    }
    chmod(made.c_str(), c.mode);

    const CheckOutcome outcome = LockInChild(folder);
    EXPECT_EQ(outcome.check, c.check) << outcome.problem;
    if (*c.why == '\0') {
      EXPECT_EQ(outcome.problem, "");
    } else {
      EXPECT_NE(outcome.problem.find(c.why), std::string::npos) << outcome.problem;
      EXPECT_NE(outcome.problem.find("\"" + folder + "\""), std::string::npos) << outcome.problem;
    }
    if (c.setup != Setup::kMissing) { EXPECT_EQ(ModeOf(made), c.mode) << "the folder's mode is the user's to choose"; }
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere"))) << "no link is followed";

    other.Release();
    chmod(made.c_str(), 0700);
    std::filesystem::remove_all(made);
    std::filesystem::remove(folder == made ? made : folder);
  }
}

// Two copies started in two folders, on one data folder: the second is refused, and neither
// leaves anything in the folder it was started in.
TEST(InstanceLock, ACopyStartedElsewhereOnTheSameDataFolderIsRefused) {
  testing_support::ScopedTempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string data = dir.File("data");
  ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
  for (const char* work : {"a", "b"}) {
    ASSERT_EQ(mkdir(dir.File(work).c_str(), 0777), 0);
  }
  if (geteuid() == 0) { ASSERT_EQ(chown(data.c_str(), kNobody, kNobody), 0); }
  platform::InstanceLock first;  // the first copy, still running
  ASSERT_TRUE(first.AcquireFile(data + "/" + platform::kFolderLockFileName));
  if (geteuid() == 0) chown((data + "/" + platform::kFolderLockFileName).c_str(), kNobody, kNobody);
  EXPECT_EQ(LockInChild(data, dir.File("b")).check, platform::InstanceCheck::kAnotherCopy);
  first.Release();
  EXPECT_EQ(LockInChild(data, dir.File("b")).check, platform::InstanceCheck::kAlone);
  for (const char* work : {"a", "b"}) {
    EXPECT_TRUE(std::filesystem::is_empty(dir.File(work))) << work;
  }
}

}  // namespace
