/*
 * Wraps the platform file replacer for the runtime. FileReplaceContentsImpl writes a file's whole
 * contents through it and logs why a failed replacement was not done, and FileReplaceTargetImpl
 * reports where a path leads and what kind of thing is there. Both reject a null or empty path
 * with EINVAL and report other failures as -1 with errno set.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/system/file_replace.h"
#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/file/file_access.h"

namespace rt {
namespace {

// Maps the replacer's kind of the path's end to the runtime's target code; a value outside the
// listed kinds falls back to the device code.
int TargetCode(platform::EndKind kind) {
  switch (kind) {
    case platform::EndKind::kMissing: return kFileTargetMissing;
    case platform::EndKind::kFile: return kFileTargetRegular;
    case platform::EndKind::kFolder: return kFileTargetFolder;
    case platform::EndKind::kDevice: return kFileTargetDevice;
    case platform::EndKind::kFifo: return kFileTargetFifo;
    case platform::EndKind::kSocket: return kFileTargetSocket;
  }
  return kFileTargetDevice;
}

// The word naming the end's kind in the log; any kind not listed reads as a file.
const char* KindWords(platform::EndKind kind) {
  switch (kind) {
    case platform::EndKind::kFolder: return "フォルダ";
    case platform::EndKind::kDevice: return "デバイス";
    case platform::EndKind::kFifo: return "FIFO";
    case platform::EndKind::kSocket: return "ソケット";
    default: return "ファイル";
  }
}

}  // namespace

int FileReplaceContentsImpl(const char* path, const void* buffer, size_t size) {
  // A null buffer is allowed only with size 0, an empty write.
  if (path == nullptr || *path == '\0' || (buffer == nullptr && size != 0)) {
    errno = EINVAL;
    return -1;
  }
  const platform::ReplaceResult result = platform::GetFileReplacer().Replace(path, buffer, size);
  if (result.ok()) return 0;
  // A non-empty end with ESTALE means the link target moved during the write; a non-empty end
  // otherwise means the end is not a regular file; no end means a step of the replacement failed.
  if (!result.end.empty() && result.error == ESTALE) {
    LogAddFormat("ファイル %s は書き込みませんでした (書き込みの間にリンクの行き先が %s に変わりました) in FileReplaceContents\n",
                 path, result.end.c_str());
  } else if (!result.end.empty()) {
    LogAddFormat("ファイル %s は書き込みませんでした (%s は%sで、ファイルではありません) in FileReplaceContents\n", path,
                 result.end.c_str(), KindWords(result.endKind));
  } else {
    LogAddFormat("ファイル %s の書き込みに失敗しました (%s: %s) in FileReplaceContents\n", path,
                 platform::ReplaceStepName(result.failedStep), std::strerror(result.error));
  }
  // The caller reports in its own words, from errno.
  errno = result.error;
  return -1;
}

int FileReplaceTargetImpl(const char* path, char* buffer, size_t size) {
  if (path == nullptr || *path == '\0' || buffer == nullptr || size == 0) {
    errno = EINVAL;
    return -1;
  }
  const platform::ReplaceTarget target = platform::GetFileReplacer().Target(path);
  // Cleared before the error check, so the caller finds an empty string on failure too.
  buffer[0] = '\0';
  if (target.error != 0) {
    errno = target.error;
    return -1;
  }
  // Truncates to leave room for the terminator: size 4 and end "abcdef" give "abc".
  const size_t length = std::min(target.end.size(), size - 1);
  std::memcpy(buffer, target.end.data(), length);
  buffer[length] = '\0';
  return TargetCode(target.kind);
}

}  // namespace rt
