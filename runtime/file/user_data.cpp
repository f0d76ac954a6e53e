/*
 * Argument-checked wrappers over platform calls for user data: reading a whole file, moving a file
 * without replacing an existing target, naming and creating a per-name user data folder, and
 * locking a folder for this running copy. Each function first rejects null or empty arguments with
 * errno EINVAL and then passes the platform's error code through errno. Reading, folder creation
 * and locking log their failures, except for a missing file. The functions share no state.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/instance_lock.h"
#include "platform/system/whole_file.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/file/file_access.h"

namespace rt {

// A null buffer is allowed only with size 0. On success the byte count comes back. A missing file
// returns kFileContentsMissing without a log entry, so probing for an optional file stays quiet.
// errno is set from the platform result even on success.
int64_t FileReadContentsImpl(const char* path, void* buffer, size_t size) {
  if (path == nullptr || *path == '\0' || (buffer == nullptr && size != 0)) {
    errno = EINVAL;
    return kFileContentsUnreadable;
  }
  const platform::WholeRead read = platform::ReadWholeFile(path, buffer, size);
  errno = read.error;
  switch (read.status) {
    case platform::WholeReadStatus::kRead:
      return read.size;
    case platform::WholeReadStatus::kMissing:
      return kFileContentsMissing;
    case platform::WholeReadStatus::kNotAFile:
      LogAddFormat("%s はファイルではありません in FileReadContents\n", path);
      // errno is set again after logging, since the log call may change it.
      errno = read.error;
      return kFileContentsNotAFile;
    case platform::WholeReadStatus::kBrokenLink:
      LogAddFormat("%s はたどれないリンクです (%s) in FileReadContents\n", path, std::strerror(read.error));
      errno = read.error;
      return kFileContentsUnreadable;
    case platform::WholeReadStatus::kFailed:
      break;
  }
  LogAddFormat("ファイル %s の読み込みに失敗しました (%s) in FileReadContents\n", path, std::strerror(read.error));
  errno = read.error;
  return kFileContentsUnreadable;
}

// Returns 0 or -1 with the platform's error in errno; nothing is logged.
int FileMoveNoReplaceImpl(const char* from, const char* to) {
  if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0') {
    errno = EINVAL;
    return -1;
  }
  const int error = platform::MoveFileNoReplace(from, to);
  errno = error;
  return error == 0 ? 0 : -1;
}

// Returns -1 for bad arguments or when no folder is known (ENOENT), and -2 when the path is too
// long or the folders cannot be made. The buffer is emptied first, so a -1 result leaves an empty
// string.
int GetUserDataFolderImpl(const char* name, char* buffer, size_t size) {
  if (name == nullptr || *name == '\0' || buffer == nullptr || size == 0) {
    errno = EINVAL;
    return -1;
  }
  buffer[0] = '\0';
  const std::string folder = platform::UserDataFolder(name);
  if (folder.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Even a path too long for the buffer is named, as far as it fits.
  std::snprintf(buffer, size, "%s", folder.c_str());
  // With size 10, a 10-character folder fails, because its NUL needs an 11th byte; the buffer then
  // holds the first 9 characters, the log shows them, and the call returns -2 with ENAMETOOLONG.
  if (folder.size() >= size) {
    LogAddFormat("フォルダ %s のパスが長すぎます in GetUserDataFolder\n", buffer);
    errno = ENAMETOOLONG;
    return -2;
  }
  // Folders are created only once the path is known to fit, so a path that is too long creates
  // nothing.
  const int error = platform::MakeFolders(folder);
  if (error != 0) {
    LogAddFormat("フォルダ %s を作れませんでした (%s) in GetUserDataFolder\n", folder.c_str(), std::strerror(error));
    errno = error;
    return -2;
  }
  return 0;
}

// Returns 0 when this copy holds the folder alone, 1 when another copy holds it, a kUserFolder
// code for each refusal, and -1 otherwise.
int LockUserDataFolderImpl(const char* folder) {
  if (folder == nullptr || *folder == '\0') {
    errno = EINVAL;
    return -1;
  }
  std::string problem;
  // The refusal starts as kSystemError, so if the platform leaves it unset the result falls
  // through to -1.
  platform::FolderRefusal refusal = platform::FolderRefusal::kSystemError;
  const platform::InstanceCheck check = platform::LockFolderForThisCopy(folder, &problem, &refusal);
  // errno is captured right after the lock call and restored after the log call.
  const int error = errno;
  if (check == platform::InstanceCheck::kAlone) return 0;
  LogAddFormat("%s in LockUserDataFolder\n", problem.c_str());
  errno = error;
  if (check == platform::InstanceCheck::kAnotherCopy) return 1;
  switch (refusal) {
    case platform::FolderRefusal::kNotAFolder:
      return kUserFolderNotAFolder;
    case platform::FolderRefusal::kAnotherUsers:
      return kUserFolderAnotherUsers;
    case platform::FolderRefusal::kOthersMayWrite:
      return kUserFolderOthersMayWrite;
    case platform::FolderRefusal::kSystemError:
      break;
  }
  return -1;
}

}  // namespace rt
