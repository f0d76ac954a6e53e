#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system/whole_file.h"

namespace platform {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

int CloseKeepingError(int fd, int error) {
  close(fd);
  return error;
}

// Copies the regular file from into a new file at to; to is made only when nothing is there.
int CopyIntoNewFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (fstat(in, &st) != 0) return CloseKeepingError(in, errno);
  if (!S_ISREG(st.st_mode)) return CloseKeepingError(in, EINVAL);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) return CloseKeepingError(in, errno);
  std::vector<char> chunk(64 * 1024);
  int error = 0;
  for (;;) {
    const ssize_t n = read(in, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = write(out, chunk.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = errno;
      else done += w;
    }
    if (error != 0) break;
  }
  if (error == 0 && fsync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  close(in);
  // A copy cut short is no copy: the original stays the only one.
  if (error != 0) unlink(to.c_str());
  return error;
}

}  // namespace

WholeRead ReadWholeFile(const std::string& path, void* buffer, size_t capacity) {
  WholeRead result;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    result.error = errno;
    result.status = result.error == ENOENT || result.error == ENOTDIR ? WholeReadStatus::kMissing
                                                                       : WholeReadStatus::kFailed;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    result.status = WholeReadStatus::kNotAFile;
    return result;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    result.status = result.error == ENOENT ? WholeReadStatus::kMissing : WholeReadStatus::kFailed;
    return result;
  }
  // The path may have been replaced between the look and the open.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.error = EINVAL;
    result.status = WholeReadStatus::kNotAFile;
    close(fd);
    return result;
  }
  result.size = static_cast<int64_t>(st.st_size);
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (result.got < capacity) {
    const ssize_t n = read(fd, bytes + result.got, capacity - result.got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.error = errno;
      result.status = WholeReadStatus::kFailed;
      close(fd);
      return result;
    }
    if (n == 0) break;
    result.got += static_cast<size_t>(n);
  }
  close(fd);
  result.status = WholeReadStatus::kRead;
  return result;
}

int MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EXDEV && error != EINVAL && error != ENOSYS) return error;
  const int copied = CopyIntoNewFile(from, to);
  if (copied != 0) return copied;
  return unlink(from.c_str()) == 0 ? 0 : errno;
}

int MakeFolders(const std::string& path) {
  for (size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string UserDataFolder(const std::string& name) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(dataHome)) return std::string(dataHome) + "/" + name;
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return std::string(home) + "/.local/share/" + name;
  return std::string();
}

}  // namespace platform
