#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/filesystem.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& directory, const std::string& name) {
  Release();
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += InstanceLockFileName(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // flock rather than fcntl locks: flock locks belong to the open file, so a second open in
  // the same process is refused too, and closing some other descriptor never drops them.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  close(fd_);
  fd_ = -1;
}

namespace {

constexpr char kHomeLockFolder[] = ".rtlib";

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Why a lock in directory could not be made, for the player.
std::string LockProblem(const std::string& directory, int error) {
  return "cannot make the single-instance lock in \"" + (directory.empty() ? std::string("(none)") : directory) +
         "\": " + std::strerror(error);
}

}  // namespace

std::string DefaultInstanceLockDirectory() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir && *runtimeDir) return runtimeDir;
  const std::string home = HomeDirectory();
  if (home.empty()) {
    errno = ENOENT;
    return "";
  }
  const std::string directory = home + "/" + kHomeLockFolder;
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  if (lstat(directory.c_str(), &st) != 0) return "";
  // A link or a folder of someone else's could be written by them.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    errno = EACCES;
    return "";
  }
  if ((st.st_mode & 077) != 0 && chmod(directory.c_str(), 0700) != 0) return "";
  return directory;
}

InstanceCheck CheckSingleInstance(InstanceLock* userLock, InstanceLock* folderLock, const std::string& name,
                                  std::string* problem) {
  problem->clear();
  const std::string directory = DefaultInstanceLockDirectory();
  if (directory.empty() || !userLock->Acquire(directory, name)) {
    const int error = errno;
    if (!directory.empty() && error == EWOULDBLOCK) return InstanceCheck::kAnotherCopy;
    *problem = LockProblem(directory.empty() ? "~/" + std::string(kHomeLockFolder) : directory, error);
  }
  if (folderLock->Acquire(".", name)) return InstanceCheck::kAlone;
  const int error = errno;
  if (error == EWOULDBLOCK) {
    userLock->Release();
    return InstanceCheck::kAnotherCopy;
  }
  if (!problem->empty()) *problem += "; ";
  *problem += LockProblem(platform::CurrentDirectory(), error);
  return userLock->Held() ? InstanceCheck::kAlone : InstanceCheck::kNoLock;
}

std::string InstanceLockFileName(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char file[64];
  std::snprintf(file, sizeof file, "rtlib-instance-%016llx.lock",
                static_cast<unsigned long long>(hash));
  return file;
}

}  // namespace platform
