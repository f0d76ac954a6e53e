/*
 * Keeps the file system in force behind an atomic pointer that starts at one POSIX instance for
 * the whole process, and implements the failing double. Each override in the double passes through
 * to the POSIX call unless FailAt chose that call, and then it fails with the chosen error. Close
 * and Status are not overridden, so they never fail on purpose.
 */
#include "platform/system/filesystem.h"

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

PosixFileSystem g_posixFileSystem;
// GetFileSystem and SetFileSystem read and swap this pointer without a lock, so a test may install
// a double while other threads keep calling.
std::atomic<FileSystem*> g_fileSystem{&g_posixFileSystem};

}  // namespace

void FailingFileSystem::FailAt(Call call, int error, uint64_t unreadableFrom) {
  call_ = call;
  error_ = error;
  unreadableFrom_ = unreadableFrom;
}

int FailingFileSystem::OpenForReading(const std::string& path, uint64_t* size) {
  if (call_ != Call::kOpen) return PosixFileSystem::OpenForReading(path, size);
  errno = error_;
  return -1;
}

int64_t FailingFileSystem::ReadAt(int file, void* buffer, size_t size, uint64_t position) {
  if (call_ != Call::kRead || position + size <= unreadableFrom_) {
    return PosixFileSystem::ReadAt(file, buffer, size, position);
  }
  // Bytes before the bad spot are still read. With unreadableFrom 100, position 90 and size 20, 10
  // bytes are read and 10 is returned with errno set. With position 100, no byte is read and the
  // result is -1.
  const size_t readable = position < unreadableFrom_ ? static_cast<size_t>(unreadableFrom_ - position) : 0;
  const int64_t got = readable > 0 ? PosixFileSystem::ReadAt(file, buffer, readable, position) : 0;
  errno = error_;
  return got > 0 ? got : -1;
}

bool FailingFileSystem::ListFolder(const std::string& path, std::vector<std::string>* names) {
  if (call_ != Call::kList) return PosixFileSystem::ListFolder(path, names);
  errno = error_;
  return false;
}

int FailingFileSystem::MakeFolder(const std::string& path) {
  // MakeFolder returns the error value itself instead of setting errno, as the interface asks.
  return call_ == Call::kMakeFolder ? error_ : PosixFileSystem::MakeFolder(path);
}

int FailingFileSystem::CreateTemporaryFile(std::string* path) {
  if (call_ != Call::kCreateTemporary) return PosixFileSystem::CreateTemporaryFile(path);
  errno = error_;
  return -1;
}

FileSystem& GetFileSystem() { return *g_fileSystem.load(); }
void SetFileSystem(FileSystem* fileSystem) { g_fileSystem.store(fileSystem ? fileSystem : &g_posixFileSystem); }

}  // namespace platform
