/*
 * Exposes the runtime's public file entries. Each one runs its rt:: counterpart inside
 * rt::WithLibraryLock and hands back that function's result unchanged. Callers outside rt reach
 * stream files, whole-file reads and writes, user data folders and archive settings only through
 * that lock.
 */
#include "runtime/api.h"
#include "runtime/core/library_lock.h"
#include "runtime/file/archive_layer.h"
#include "runtime/file/file_access.h"
#include "runtime/file/stream.h"

FileHandle FileOpen(const char* path, int asyncFlag) {
  return rt::WithLibraryLock([&] { return rt::FileOpenImpl(path, asyncFlag); });
}

int64_t FileGetSizeByPath(const char* path) {
  return rt::WithLibraryLock([&] { return rt::FileGetSizeByPathImpl(path); });
}

int FileClose(FileHandle handle) {
  return rt::WithLibraryLock([&] { return rt::FileCloseImpl(handle); });
}

size_t FileRead(void* buffer, size_t size, FileHandle handle) {
  return rt::WithLibraryLock([&] { return rt::FileReadImpl(buffer, size, handle); });
}

int FileEof(FileHandle handle) {
  return rt::WithLibraryLock([&] { return rt::FileEofImpl(handle); });
}

int FileReadLine(char* buffer, int bufferSize, FileHandle handle) {
  return rt::WithLibraryLock([&] { return rt::FileReadLineImpl(buffer, bufferSize, handle); });
}

int FileReplaceContents(const char* path, const void* buffer, size_t size) {
  return rt::WithLibraryLock([&] { return rt::FileReplaceContentsImpl(path, buffer, size); });
}

// Unlike FileReplaceContents, this takes a non-const buffer and passes it on as is to
// FileReplaceTargetImpl.
int FileReplaceTarget(const char* path, char* buffer, size_t size) {
  return rt::WithLibraryLock([&] { return rt::FileReplaceTargetImpl(path, buffer, size); });
}

int64_t FileReadContents(const char* path, void* buffer, size_t size) {
  return rt::WithLibraryLock([&] { return rt::FileReadContentsImpl(path, buffer, size); });
}

int FileMoveNoReplace(const char* from, const char* to) {
  return rt::WithLibraryLock([&] { return rt::FileMoveNoReplaceImpl(from, to); });
}

// The name and the caller's buffer of size bytes go straight to GetUserDataFolderImpl; nothing is
// checked here.
int GetUserDataFolder(const char* name, char* buffer, size_t size) {
  return rt::WithLibraryLock([&] { return rt::GetUserDataFolderImpl(name, buffer, size); });
}

int LockUserDataFolder(const char* folder) {
  return rt::WithLibraryLock([&] { return rt::LockUserDataFolderImpl(folder); });
}

// The archive settings go through the same library lock as the file entries above.
int SetUseArchive(int flag) {
  return rt::WithLibraryLock([&] { return rt::SetUseArchiveImpl(flag); });
}

int SetArchiveExtension(const char* extension) {
  return rt::WithLibraryLock([&] { return rt::SetArchiveExtensionImpl(extension); });
}

int SetArchiveKeyString(const char* keyString) {
  return rt::WithLibraryLock([&] { return rt::SetArchiveKeyStringImpl(keyString); });
}
