// Directory search, current directory, file dates and temporary files of the plain layer,
// and the plain layer's stream-table operations.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/system/filesystem.h"
#include "runtime/core/memory.h"
#include "runtime/file/file_paths.h"
#include "runtime/file/plain_file.h"

namespace rt {

namespace {

// Seconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;
// File times count 100 ns units, so one second is ten million of them; UnixTimeToFileTime divides
// nanoseconds by 100 to get the same unit.
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

// One directory search. PlainFindFirst lists and sorts the matching names once, and next is the
// index of the name PlainFindNext hands out next. An empty directory means the current one, and
// nextLive links the record into the list of open searches.
struct PlainFind {
  std::string directory;
  std::vector<std::string> names;
  size_t next = 0;
  PlainFind* nextLive = nullptr;
};

// The open searches, guarded by the mutex. A FindHandle is a PlainFind address, and Next and Close
// only use an address found on this list; any other handle gets -1.
struct PlainFindState {
  std::mutex mutex;
  PlainFind* live = nullptr;
};

PlainFindState& FindState() {
  static PlainFindState state;
  return state;
}

// Walks the whole open-search list under the lock; the cost grows with the number of searches left
// open.
bool IsLiveFind(PlainFind* find) {
  std::lock_guard<std::mutex> guard(FindState().mutex);
  for (PlainFind* p = FindState().live; p; p = p->nextLive) {
    if (p == find) return true;
  }
  return false;
}

// The name is cut to kFindNameSize - 1 bytes and always ends in a NUL, so a 300-byte name keeps
// 259. If the entry has vanished since listing, only the name is set and the rest stays zero from
// the reset. A 5 GiB size (0x140000000) splits into sizeHigh 1 and sizeLow 0x40000000.
void FillFindData(const std::string& directory, const std::string& name, FindData* data) {
  *data = FindData{};
  size_t n = std::min(name.size(), kFindNameSize - 1);
  std::memcpy(data->name, name.data(), n);
  data->name[n] = '\0';
  std::string full = directory.empty() ? name : directory + "/" + name;
  const platform::FileStatus status = platform::GetFileSystem().Status(full);
  if (status.kind == platform::FileKind::kMissing) return;
  data->directory = status.kind == platform::FileKind::kFolder ? 1 : 0;
  data->sizeLow = static_cast<uint32_t>(status.size);
  data->sizeHigh = static_cast<uint32_t>(status.size >> 32);
  FileTimeToDate(UnixTimeToFileTime(status.created.seconds, status.created.nanoseconds), &data->creationDate);
  FileTimeToDate(UnixTimeToFileTime(status.lastWrite.seconds, status.lastWrite.nanoseconds), &data->lastWriteDate);
}

// Slot adapters: the table holds handles, the layer record addresses.
StreamHandle SlotOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  // A failed open returns null, which PlainFileHandle turns into 0, the handle that is never a
  // valid stream.
  return PlainFileHandle(PlainFileOpen(path, cacheFlag, unused, asyncFlag));
}
// Each slot adapter turns the handle back into a record here. A handle that names no open file
// gets -1 (or 0 elements for read) instead of reaching a closed file.
PlainFile* Live(StreamHandle handle) { return FindPlainFile(handle); }
int SlotClose(StreamHandle h) {
  PlainFile* f = Live(h);
  return f ? PlainFileClose(f) : -1;
}
int64_t SlotTell(StreamHandle h) {
  PlainFile* f = Live(h);
  return f ? PlainFileTell(f) : -1;
}
int SlotSeek(StreamHandle h, int64_t offset, int origin) {
  PlainFile* f = Live(h);
  return f ? PlainFileSeek(f, offset, origin) : -1;
}
size_t SlotRead(void* buffer, size_t elementSize, size_t count, StreamHandle h) {
  PlainFile* f = Live(h);
  return f ? PlainFileRead(buffer, elementSize, count, f) : 0;
}
int SlotEof(StreamHandle h) {
  PlainFile* f = Live(h);
  return f ? PlainFileEof(f) : -1;
}
int SlotIdleCheck(StreamHandle h) {
  PlainFile* f = Live(h);
  return f ? PlainFileIdleCheck(f) : -1;
}

}  // namespace

// The path is put into system form and its letter case matched to the entries on disk before the
// directory changes.
int PlainSetCurrentDir(const char* path) {
  if (!path) return -1;
  std::string resolved;
  ResolvePathCase(ToSystemPath(path), &resolved);
  return platform::ChangeDirectory(resolved) ? 0 : -1;
}

// Fails with an empty buffer when the system gives no directory or the path and its NUL need more
// than kStreamPathSize bytes. A path of kStreamPathSize characters fails; one character shorter
// fits.
int PlainGetCurrentDir(char* buffer) {
  if (!buffer) return -1;
  std::string current = platform::CurrentDirectory();
  if (current.empty() || current.size() + 1 > kStreamPathSize) {
    buffer[0] = '\0';
    return -1;
  }
  std::memcpy(buffer, current.c_str(), current.size() + 1);
  return 0;
}

// Matching is case-insensitive: both the pattern and each name are upper-cased, and WildcardMatch
// returns 0 on a match. When nothing matches, -1 comes back and no record is made, so only a
// successful call needs PlainFindClose.
FindHandle PlainFindFirst(const char* pattern, FindData* data) {
  if (!pattern) return -1;
  std::string namePattern;
  std::string directory;
  SplitPath(ToSystemPath(pattern).c_str(), &namePattern, &directory);
  if (namePattern.empty()) return -1;
  // Windows lets "*.*" match names without a dot too.
  if (namePattern == "*.*") namePattern = "*";
  std::string resolvedDir;
  if (!directory.empty() && !ResolvePathCase(directory, &resolvedDir)) return -1;
  if (directory.empty()) resolvedDir.clear();

  std::vector<std::string> listed;
  // An empty directory lists "." but is stored empty, so FillFindData looks up bare names relative
  // to the current directory.
  if (!platform::GetFileSystem().ListFolder(resolvedDir.empty() ? "." : resolvedDir, &listed)) return -1;
  const std::string upperPattern = UpperCaseName(namePattern.c_str());
  std::vector<std::string> names;
  for (std::string& name : listed) {
    if (WildcardMatch(upperPattern.c_str(), UpperCaseName(name.c_str()).c_str()) == 0) names.push_back(std::move(name));
  }
  if (names.empty()) return -1;
  // Directory order on this system is arbitrary; list by name, as Windows does.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Comparing upper-case forms gives a case-insensitive order, so "b.txt" comes before "C.txt".
    return UpperCaseName(a.c_str()) < UpperCaseName(b.c_str());
  });

  // The record comes from the runtime allocator and is built in place, so PlainFindClose must run
  // the destructor by hand before MemFree.
  void* block = RT_ALLOC_ZERO(sizeof(PlainFind));
  if (!block) return -1;
  PlainFind* find = new (block) PlainFind();
  find->directory = resolvedDir;
  find->names = std::move(names);
  // The first name is returned now and next is set to 1, so the first PlainFindNext returns the
  // second name.
  if (data) FillFindData(find->directory, find->names[0], data);
  find->next = 1;
  {
    std::lock_guard<std::mutex> guard(FindState().mutex);
    find->nextLive = FindState().live;
    FindState().live = find;
  }
  return reinterpret_cast<FindHandle>(find);
}

int PlainFindNext(FindHandle handle, FindData* data) {
  PlainFind* find = reinterpret_cast<PlainFind*>(handle);
  // When the handle is not open or every name has been given, next stays where it is, so repeated
  // calls keep returning -1.
  if (!IsLiveFind(find) || find->next >= find->names.size()) return -1;
  if (data) FillFindData(find->directory, find->names[find->next], data);
  ++find->next;
  return 0;
}

// The record is unlinked under the lock. A handle not on the list, such as one already closed or
// -1, returns -1 without freeing anything, so a second close is refused.
int PlainFindClose(FindHandle handle) {
  PlainFind* find = reinterpret_cast<PlainFind*>(handle);
  {
    std::lock_guard<std::mutex> guard(FindState().mutex);
    PlainFind** p = &FindState().live;
    while (*p && *p != find) p = &(*p)->nextLive;
    if (!*p) return -1;
    *p = find->nextLive;
  }
  find->~PlainFind();
  MemFree(find);
  return 0;
}

uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds) {
  // For example, seconds 0 and nanoseconds 0 give 11644473600 × 10^7 = 116444736000000000. Parts
  // below 100 ns are dropped, and times before 1601 come out negative and are clamped to 0.
  int64_t units = (seconds + kFileTimeEpochOffset) * kFileTimeUnitsPerSecond + nanoseconds / 100;
  return units < 0 ? 0 : static_cast<uint64_t>(units);
}

void FileTimeToDate(uint64_t fileTime, FileDate* date) {
  // Fractions of a second are dropped before the epoch offset is removed. When localtime_r fails,
  // the whole date is left zero.
  time_t seconds = static_cast<time_t>(static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond) -
                                       kFileTimeEpochOffset);
  struct tm local{};
  if (!localtime_r(&seconds, &local)) {
    *date = FileDate{};
    return;
  }
  date->year = local.tm_year + 1900;
  date->month = local.tm_mon + 1;
  date->day = local.tm_mday;
  date->hour = local.tm_hour;
  date->minute = local.tm_min;
  date->second = local.tm_sec;
}

// The system creates the file and names it. If the name and its NUL do not fit kStreamPathSize,
// the file is closed and removed, so a caller never gets a descriptor whose path it cannot
// receive.
int CreateTempFile(char* pathOut) {
  std::string name;
  const int handle = platform::GetFileSystem().CreateTemporaryFile(&name);
  if (handle < 0) return -1;
  if (name.size() + 1 > kStreamPathSize) {
    platform::GetFileSystem().Close(handle);
    std::remove(name.c_str());
    return -1;
  }
  if (pathOut) std::memcpy(pathOut, name.c_str(), name.size() + 1);
  return handle;
}

const StreamFileOperations& PlainLayerOperations() {
  // The order must follow StreamFileOperations' slot order: open, close, tell, seek, read, eof,
  // idleCheck, setCurrentDir, getCurrentDir, findFirst, findNext, findClose.
  static const StreamFileOperations operations = {
      SlotOpen,           SlotClose,          SlotTell,       SlotSeek,
      SlotRead,           SlotEof,            SlotIdleCheck,  PlainSetCurrentDir,
      PlainGetCurrentDir, PlainFindFirst,     PlainFindNext,  PlainFindClose,
  };
  return operations;
}

}  // namespace rt
