/*
 * Implements the file layer on POSIX and Linux calls. Reading checks the path, opens it and checks
 * it again. Positional reads retry after interruptions. statx gives the status, with a fallback
 * when there is no birth time. mkostemp makes temporary files. OpenForReading returns plain
 * descriptors that ReadAt and Close take. Failures show as -1 with errno set, except in
 * MakeFolder, which returns the errno value.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/system/filesystem.h"

namespace platform {

static_assert(kSystemPathSize == PATH_MAX, "the path buffers must hold every path the system gives");

namespace {

FileMoment MomentOf(const statx_timestamp& t) { return FileMoment{t.tv_sec, t.tv_nsec}; }

FileKind KindOf(unsigned mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

}  // namespace

std::string CurrentDirectory() {
  char buf[kSystemPathSize];
  // When the path does not fit the buffer, or cannot be had at all, the caller gets an empty
  // string.
  if (!getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

int PosixFileSystem::OpenForReading(const std::string& path, uint64_t* size) {
  // Looked at before the open: opening a FIFO waits for a writer, and a device may act on it.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // O_NONBLOCK keeps the open from waiting if a FIFO took the path's place after the stat.
  // O_NOCTTY keeps a terminal from becoming this process's controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The path may have been replaced between the look and the open.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

int64_t PosixFileSystem::ReadAt(int file, void* buffer, size_t size, uint64_t position) {
  size_t done = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (done < size) {
    // pread leaves the descriptor's offset alone, so reads at different positions on one handle do
    // not disturb each other.
    const ssize_t n = pread(file, out + done, size - done, static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error after some bytes gives back the count so far. With size 100, a first pread of 60
      // and then EIO, the result is 60.
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    // A zero-byte read means end of file, so the result may be shorter than size.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int PosixFileSystem::Close(int file) { return close(file) == 0 ? 0 : -1; }

FileStatus PosixFileSystem::Status(const std::string& path) {
  FileStatus status;
  struct statx sx {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return status;
  status.kind = KindOf(sx.stx_mode);
  status.size = sx.stx_size;
  status.lastWrite = MomentOf(sx.stx_mtime);
  status.lastAccess = MomentOf(sx.stx_atime);
  status.lastChange = MomentOf(sx.stx_ctime);
  // Some file systems fill no birth time and clear STATX_BTIME in the mask. In that case the last
  // write stands in as the creation time, as FileStatus documents.
  status.created = (sx.stx_mask & STATX_BTIME) ? MomentOf(sx.stx_btime) : status.lastWrite;
  return status;
}

FileMoment FileSystemNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return FileMoment{now.tv_sec, now.tv_nsec};
}

bool PosixFileSystem::ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* d = opendir(path.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) names->emplace_back(e->d_name);
  closedir(d);
  return true;
}

int PosixFileSystem::MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 ? 0 : errno; }

int PosixFileSystem::CreateTemporaryFile(std::string* path) {
  const char* base = std::getenv("TMPDIR");
  std::string name = (base && *base) ? base : "/tmp";
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name += "/tmpXXXXXX";
  // mkostemp creates the file exclusively, so no other process can slip in between.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (path) *path = name;
  return fd;
}

}  // namespace platform
