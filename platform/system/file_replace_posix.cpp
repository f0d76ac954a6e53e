#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/system/file_replace.h"

namespace platform {
namespace {

// A temporary file is named ".<name>.<kUniqueDigits hex digits><kTemporarySuffix>" beside the
// file <name> it replaces.
constexpr char kTemporarySuffix[] = ".replacing";
constexpr size_t kUniqueDigits = 16;
// The longest name a folder holds; a long name's temporary file takes the start of it.
constexpr size_t kNameMax = 255;
constexpr size_t kStemMax = kNameMax - 2 - kUniqueDigits - (sizeof kTemporarySuffix - 1);
// Names tried before a create gives up (each one never seen before: one clash is all but
// impossible already).
constexpr int kNameAttempts = 8;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr mode_t kPermissionBits = 0777;
constexpr size_t kLinkBytes = 4096;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ".<name>." for the file at path.
std::string TemporaryStem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "." + name.substr(0, kStemMax) + ".";
}

// kUniqueDigits hex digits no other call of this or any other process gives.
std::string UniqueDigits() {
  static std::atomic<uint64_t> calls{0};
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    value = (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
            (static_cast<uint64_t>(now.tv_sec) << 20);
  }
  // Two calls of one process never give the same digits, whatever the random source gave.
  value ^= calls.fetch_add(1) * 0x9E3779B97F4A7C15ull;
  char digits[kUniqueDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

bool IsTemporaryOf(const std::string& name, const std::string& stem) {
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (name.size() != stem.size() + kUniqueDigits + suffix || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) {
    return false;
  }
  for (size_t i = stem.size(); i < stem.size() + kUniqueDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes the temporary files of the file at path that a replacement killed midway left: a
// regular file under the name a temporary file of path takes that no one holds. A
// replacement holds its temporary file's lock from the moment it is made; the system lets
// the lock go when the process ends, however it ends.
void ClearLeftTemporaries(const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const std::string stem = TemporaryStem(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> left;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, stem)) left.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : left) {
    const std::string temporary = folder + "/" + name;
    const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(temporary.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlink(temporary.c_str());
    }
    close(fd);
  }
}

// As many links in a row as the system itself follows.
constexpr int kMaxLinkHops = 40;

}  // namespace

int PosixFileReplacer::FollowLinks(const std::string& path, std::string* target) {
  *target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == kMaxLinkHops) return ELOOP;
    char link[kLinkBytes];
    const ssize_t n = readlink(target->c_str(), link, sizeof link);
    if (n <= 0) return n < 0 ? errno : EINVAL;
    if (static_cast<size_t>(n) == sizeof link) return ENAMETOOLONG;
    const std::string next(link, static_cast<size_t>(n));
    // A relative link leads from the folder it is in.
    *target = next.front() == '/' ? next : DirectoryOf(*target) + "/" + next;
  }
}

int PosixFileReplacer::CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                                       int* handle) {
  ClearLeftTemporaries(path);
  struct stat old {};
  const bool replacing = lstat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Made no wider than the old file, so that its content is never more open than it was.
  const mode_t mode = replacing ? old.st_mode & kPermissionBits : kNewFileMode;
  const std::string stem = DirectoryOf(path) + "/" + TemporaryStem(path);
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    *temporary = stem + UniqueDigits() + kTemporarySuffix;
    fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  // A new file no one else can have locked yet: the lock tells it from what a killed
  // replacement left.
  flock(fd, LOCK_EX | LOCK_NB);
  // The umask narrowed the old file's bits; a file system without them keeps the narrower.
  if (replacing) fchmod(fd, mode);
  *handle = fd;
  return 0;
}

int PosixFileReplacer::Write(int handle, const uint8_t* bytes, size_t size, size_t* written) {
  ssize_t n;
  do {
    n = write(handle, bytes, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  *written = static_cast<size_t>(n);
  return 0;
}

int PosixFileReplacer::Flush(int handle) { return SyncToDisk(handle); }

int PosixFileReplacer::SyncToDisk(int handle) {
  int result;
  do {
    result = fsync(handle);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// Linux releases the descriptor even when close reports an error, so it is never retried.
int PosixFileReplacer::Close(int handle) { return close(handle) == 0 ? 0 : errno; }

int PosixFileReplacer::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileReplacer::RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a second name made only where none is, then the first
  // one dropped.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

int PosixFileReplacer::MakeLink(const std::string& target, const std::string& to) {
  return symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void PosixFileReplacer::Remove(const std::string& path) { unlink(path.c_str()); }

void PosixFileReplacer::FlushDirectoryOf(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncToDisk(fd);
  close(fd);
}

}  // namespace platform
