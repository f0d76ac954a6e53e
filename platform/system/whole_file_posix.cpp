#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/system/file_replace.h"
#include "platform/system/whole_file.h"

namespace platform {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// As many links in a row as the system itself follows.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

WholeRead ReadWholeFile(const std::string& path, void* buffer, size_t capacity) {
  WholeRead result;
  struct stat st {};
  // Only nothing at the path is missing: a link is there even when what it leads to is not
  // (a drive not mounted, a loop), and a missing file would be made anew over it.
  if (lstat(path.c_str(), &st) != 0) {
    result.error = errno;
    result.status = result.error == ENOENT || result.error == ENOTDIR ? WholeReadStatus::kMissing
                                                                       : WholeReadStatus::kFailed;
    return result;
  }
  if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
    result.error = errno;
    result.status = WholeReadStatus::kBrokenLink;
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
  return GetFileReplacer().Move(from, to);
}

std::string ResolvedPath(const std::string& path) {
  std::string walked = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    if (char* resolved = realpath(walked.c_str(), nullptr)) {
      std::string result(resolved);
      std::free(resolved);
      return result;
    }
    // The end is missing, or a link to nothing: what is named there is where a write lands.
    char link[PATH_MAX];
    const ssize_t n = readlink(walked.c_str(), link, sizeof link);
    if (n > 0 && static_cast<size_t>(n) < sizeof link) {
      const std::string next(link, static_cast<size_t>(n));
      walked = next.front() == '/' ? next : FolderOf(walked) + "/" + next;
      continue;
    }
    char* folder = realpath(FolderOf(walked).c_str(), nullptr);
    if (folder == nullptr) return std::string();
    const std::string inFolder(folder);
    std::free(folder);
    const size_t slash = walked.find_last_of('/');
    return (inFolder == "/" ? "" : inFolder) + "/" + walked.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  return std::string();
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
