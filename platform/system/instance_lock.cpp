/*
 * Takes exclusive, non-blocking flock locks on lock files the effective user owns, and keeps one
 * lock per process behind a mutex. AcquireFile first releases any lock it holds. It then opens or
 * creates the file without following links, checks the file's kind and owner, and locks it.
 * Release and the destructor unlock and close. LockFolderForThisCopy checks the folder before
 * taking the lock inside it, then records the outcome and message for FolderLockState.
 */
#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return AcquireFile(path + InstanceLockFileName(name));
}

bool InstanceLock::AcquireFile(const std::string& path) {
  Release();
  // The mode 0600 applies only when the file is created; an existing file keeps its own mode.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A link in the lock's place could lead into someone else's hands.
    if (errno == ELOOP) errno = EACCES;
    return false;
  }
  struct stat st {};
  // The owner is compared with the effective uid, the identity the process acts under.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    errno = EACCES;
    return false;
  }
  // flock rather than fcntl locks: flock locks belong to the open file, so a second open in
  // the same process is refused too, and closing some other descriptor never drops them.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved because close could overwrite the flock error the caller must see.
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

std::string InstanceLockFileName(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char file[64];
  // The name is always 36 characters, since the hash is printed as 16 hex digits, which fits the
  // buffer.
  std::snprintf(file, sizeof file, "rtlib-instance-%016llx.lock", static_cast<unsigned long long>(hash));
  return file;
}

namespace {

// This copy's lock on its folder, and how taking it went.
struct FolderLock {
  std::mutex mutex;
  InstanceLock lock;
  std::string folder;
  InstanceCheck state = InstanceCheck::kAlone;
  std::string problem;
};

FolderLock& TheFolderLock() {
  // A function-local static is built on first use, and C++ makes that first construction
  // thread-safe.
  static FolderLock lock;
  return lock;
}

InstanceCheck Refuse(FolderLock& held, const std::string& folder, const char* why, std::string* problem) {
  held.state = InstanceCheck::kNoLock;
  held.problem = "cannot lock the folder \"" + folder + "\" against a second copy: " + why;
  *problem = held.problem;
  return held.state;
}

}  // namespace

InstanceCheck LockFolderForThisCopy(const std::string& folder, std::string* problem, FolderRefusal* refusal) {
  FolderLock& held = TheFolderLock();
  std::lock_guard<std::mutex> guard(held.mutex);
  problem->clear();
  if (refusal != nullptr) *refusal = FolderRefusal::kSystemError;
  // Asking again for the folder already held keeps the lock and succeeds.
  if (held.lock.Held() && held.folder == folder) return InstanceCheck::kAlone;
  // Any earlier lock is dropped before the new folder is checked, so a refused folder leaves this
  // copy with no lock.
  held.lock.Release();
  held.folder = folder;
  // The folder itself may be reached through a link (a drive mounted elsewhere).
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    const int error = errno;
    const InstanceCheck state = Refuse(held, folder, std::strerror(error), problem);
    errno = error;
    return state;
  }
  // The first failing check decides; kSystemError here means every check passed.
  const FolderRefusal why = !S_ISDIR(st.st_mode)      ? FolderRefusal::kNotAFolder
                            : st.st_uid != geteuid()  ? FolderRefusal::kAnotherUsers
                            : (st.st_mode & 022) != 0 ? FolderRefusal::kOthersMayWrite
                                                      : FolderRefusal::kSystemError;
  if (why != FolderRefusal::kSystemError) {
    if (refusal != nullptr) *refusal = why;
    const char* refused = why == FolderRefusal::kNotAFolder     ? "it is no folder"
                          : why == FolderRefusal::kAnotherUsers ? "it belongs to another user"
                                                                : "other users may write in it";
    const InstanceCheck state = Refuse(held, folder, refused, problem);
    errno = EACCES;
    return state;
  }
  if (held.lock.AcquireFile(folder + "/" + kFolderLockFileName)) {
    held.state = InstanceCheck::kAlone;
    held.problem.clear();
    return held.state;
  }
  const int error = errno;
  // EWOULDBLOCK from flock means the file is held, whether by another process or by another
  // descriptor of this one.
  if (error == EWOULDBLOCK) {
    held.state = InstanceCheck::kAnotherCopy;
    held.problem = "another copy is running on the folder \"" + folder + "\"";
    *problem = held.problem;
  } else {
    Refuse(held, folder, std::strerror(error), problem);
  }
  // errno is restored because building the message may have changed it.
  errno = error;
  return held.state;
}

InstanceCheck FolderLockState(std::string* problem) {
  FolderLock& held = TheFolderLock();
  std::lock_guard<std::mutex> guard(held.mutex);
  *problem = held.problem;
  return held.state;
}

}  // namespace platform
