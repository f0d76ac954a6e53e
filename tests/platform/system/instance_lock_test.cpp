#include "platform/system/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/scoped_env.h"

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

using testing_support::ScopedEnv;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(InstanceLock, WithoutARuntimeFolderTheLockGoesInAPrivateFolderAtHome) {
  testing_support::ScopedTempDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv home("HOME", dir.path().c_str());
  const std::string folder = dir.File(".rtlib");

  EXPECT_EQ(platform::DefaultInstanceLockDirectory(), folder);
  EXPECT_EQ(ModeOf(folder), 0700u);
  platform::InstanceLock lock;
  EXPECT_TRUE(lock.Acquire(platform::DefaultInstanceLockDirectory(), "game"));
  lock.Release();

  // A folder left open to others is closed again.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(platform::DefaultInstanceLockDirectory(), folder);
  EXPECT_EQ(ModeOf(folder), 0700u);

  // A link could lead anywhere, a folder of others' too: neither is taken.
  std::remove((folder + "/" + platform::InstanceLockFileName("game")).c_str());
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  mkdir(dir.File("elsewhere").c_str(), 0700);
  ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), folder.c_str()), 0);
  errno = 0;
  EXPECT_EQ(platform::DefaultInstanceLockDirectory(), "");
  EXPECT_EQ(errno, EACCES);
}

struct CheckOutcome {
  platform::InstanceCheck check = platform::InstanceCheck::kNoLock;
  std::string problem;
};

// Runs the start-up check in a child process with lockFolder as its runtime folder and
// workFolder as its working directory. Run by root, the child becomes an ordinary user
// first, for whom the folders' modes count.
CheckOutcome CheckInChild(const std::string& lockFolder, const std::string& workFolder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    setenv("XDG_RUNTIME_DIR", lockFolder.c_str(), 1);
    constexpr uid_t kNobody = 65534;
    if (chdir(workFolder.c_str()) != 0 || (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))) {
      _exit(1);
    }
    platform::InstanceLock userLock;
    platform::InstanceLock folderLock;
    std::string problem;
    const char check = static_cast<char>(platform::CheckSingleInstance(&userLock, &folderLock, "game", &problem));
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

// A lock that cannot be made never stops the program unseen: with one of the two locks it
// runs, with neither it says why (naming the folders), and another copy is refused.
TEST(InstanceLock, StartUpCheckRunsWithOneLockAndTellsWhyWithNone) {
  testing_support::ScopedTempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string lockFolder = dir.File("run");
  const std::string workFolder = dir.File("work");
  const std::string lockFile = "/" + platform::InstanceLockFileName("game");
  using platform::InstanceCheck;
  const struct {
    const char* name;
    mode_t lockFolderMode, workFolderMode;
    bool othersLockFile;  // the runtime folder holds a lock file the child cannot open
    bool heldInWorkFolder;  // another copy holds the working directory's lock
    InstanceCheck check;
    std::vector<std::string> named;  // folders the problem names
  } cases[] = {
      {"both locks", 0777, 0777, false, false, InstanceCheck::kAlone, {}},
      {"another user's lock file", 0777, 0777, true, false, InstanceCheck::kAlone, {lockFolder}},
      {"read-only runtime folder", 0555, 0777, false, false, InstanceCheck::kAlone, {lockFolder}},
      {"read-only working folder", 0777, 0555, false, false, InstanceCheck::kAlone, {workFolder}},
      {"both read-only", 0555, 0555, false, false, InstanceCheck::kNoLock, {lockFolder, workFolder}},
      {"another copy", 0777, 0777, false, true, InstanceCheck::kAnotherCopy, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mkdir(lockFolder.c_str(), 0700);
    mkdir(workFolder.c_str(), 0700);
    if (c.othersLockFile) {
      testing_support::WriteFileBytes(lockFolder + lockFile, "");
      chmod((lockFolder + lockFile).c_str(), 0);
    }
    platform::InstanceLock other;
    if (c.heldInWorkFolder) {
      ASSERT_TRUE(other.Acquire(workFolder, "game"));
      chmod((workFolder + lockFile).c_str(), 0666);
    }
    chmod(lockFolder.c_str(), c.lockFolderMode);
    chmod(workFolder.c_str(), c.workFolderMode);

    const CheckOutcome outcome = CheckInChild(lockFolder, workFolder);
    EXPECT_EQ(outcome.check, c.check);
    EXPECT_EQ(outcome.problem.empty(), c.named.empty()) << outcome.problem;
    for (const std::string& folder : c.named) {
      EXPECT_NE(outcome.problem.find("\"" + folder + "\""), std::string::npos) << outcome.problem;
    }

    other.Release();
    chmod(lockFolder.c_str(), 0700);
    chmod(workFolder.c_str(), 0700);
    std::remove((lockFolder + lockFile).c_str());
    std::remove((workFolder + lockFile).c_str());
    rmdir(lockFolder.c_str());
    rmdir(workFolder.c_str());
  }
}

}  // namespace
