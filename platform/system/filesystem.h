// The file system as the runtime's file layer and the tools see it: the working directory,
// files opened for reading and read at a position, what is at a path, the names a folder
// lists, new folders and new temporary files. The program works on the POSIX file system;
// tests install the failing double to make any one call fail as the system would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Room for the longest path the system's calls take, NUL included.
constexpr size_t kSystemPathSize = 4096;

std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);

enum class FileKind {
  kMissing,  // nothing there, or it cannot be looked at
  kFile,
  kFolder,
  kOther,  // a FIFO, device or socket
};

// A moment as the system keeps it: seconds and nanoseconds since 1970-01-01 UTC.
struct FileMoment {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
};

struct FileStatus {
  FileKind kind = FileKind::kMissing;
  uint64_t size = 0;
  FileMoment created;  // the last write where the file system keeps no birth time
  FileMoment lastWrite;
  FileMoment lastAccess;
  FileMoment lastChange;  // of the file's own record: its name, owner or mode as well
};

// The system's time now, on the clock the file system stamps its writes with.
FileMoment FileSystemNow();

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens the regular file at path for reading; its handle, or -1 (errno: why). What is not
  // a regular file (a folder, FIFO, device or socket) is refused without waiting on it.
  virtual int OpenForReading(const std::string& path, uint64_t* size) = 0;
  // Reads up to size bytes at position: the bytes read, fewer only at the end of the file or
  // when an error cut the read short, -1 for an error before any byte.
  virtual int64_t ReadAt(int file, void* buffer, size_t size, uint64_t position) = 0;
  // 0, or -1 when the handle would not close.
  virtual int Close(int file) = 0;
  // What is at path, following symbolic links.
  virtual FileStatus Status(const std::string& path) = 0;
  // Every name the folder lists, "." and ".." included, in the folder's own order; false
  // when the folder cannot be read.
  virtual bool ListFolder(const std::string& path, std::vector<std::string>* names) = 0;
  // Makes one folder that others may read; 0, or an errno value (EEXIST when one is there).
  virtual int MakeFolder(const std::string& path) = 0;
  // A new empty file no one else has opened, in the system's temporary folder, open for
  // writing: its handle (path receives its name), or -1.
  virtual int CreateTemporaryFile(std::string* path) = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  int OpenForReading(const std::string& path, uint64_t* size) override;
  int64_t ReadAt(int file, void* buffer, size_t size, uint64_t position) override;
  int Close(int file) override;
  FileStatus Status(const std::string& path) override;
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override;
  int MakeFolder(const std::string& path) override;
  int CreateTemporaryFile(std::string* path) override;
};

// The test double: the POSIX file system with one call made to fail with a chosen error.
// Failing reads fail where they reach the given byte of a file, as a disk with a bad spot:
// the bytes before it are read, whatever the reads' sizes.
class FailingFileSystem final : public PosixFileSystem {
 public:
  enum class Call { kNone, kOpen, kRead, kList, kMakeFolder, kCreateTemporary };
  void FailAt(Call call, int error, uint64_t unreadableFrom = 0);
  // Every call succeeds again.
  void Heal() { call_ = Call::kNone; }

  int OpenForReading(const std::string& path, uint64_t* size) override;
  int64_t ReadAt(int file, void* buffer, size_t size, uint64_t position) override;
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override;
  int MakeFolder(const std::string& path) override;
  int CreateTemporaryFile(std::string* path) override;

 private:
  Call call_ = Call::kNone;
  int error_ = 0;
  uint64_t unreadableFrom_ = 0;
};

// The file system in force: the POSIX one unless a test installed another.
FileSystem& GetFileSystem();
// Installs a file system (nullptr: back to the POSIX one). The caller keeps ownership.
void SetFileSystem(FileSystem* fileSystem);

}  // namespace platform
