#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/file_replace.h"

namespace platform {
namespace {

constexpr char kTemporarySuffix[] = ".tmp";
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr size_t kLinkBytes = 4096;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenExclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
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

int PosixFileReplacer::CreateTemporary(const std::string& path, std::string* temporary, int* handle) {
  *temporary = path + kTemporarySuffix;
  int fd = OpenExclusive(*temporary);
  // One copy of the program runs at a time, so a temporary file already there was left by
  // a write that never finished (a crash or a power cut): it is litter, not someone's file.
  if (fd < 0 && errno == EEXIST && unlink(temporary->c_str()) == 0) fd = OpenExclusive(*temporary);
  if (fd < 0) return errno;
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

int PosixFileReplacer::Flush(int handle) {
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
  fsync(fd);
  close(fd);
}

}  // namespace platform
