#include "runtime/file/archive_layer.h"

#include <cstring>
#include <utility>

#include "platform/system/filesystem.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/file/file_paths.h"
#include "runtime/file/plain_file.h"

namespace rt {

namespace {

ArchiveLayerState g_state;
// The check value of the next file opened. Kept apart from the state block, which a new start
// clears, so that a handle from before the start names no file opened after it.
uint32_t g_nextCheck = 0;

// Whether a system path names "." or "..".
bool NamesDotFolder(const std::string& path) {
  for (size_t i = 0; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    const size_t length = j - i;
    if ((length == 1 || length == 2) && path.compare(i, length, "..", length) == 0) return true;
    i = j + 1;
  }
  return false;
}

bool IsRegularFile(const std::string& path) {
  return platform::GetFileSystem().Status(path).kind == platform::FileKind::kFile;
}

void GiveBackArchive(int index) {
  ArchiveCacheEntry* entry =
      (index >= 0 && index < kArchiveCacheSize) ? g_state.cache[index] : nullptr;
  if (entry && entry->refCount > 0) --entry->refCount;
}

void Remember(int index, const std::string& archivePath, const std::string& prefix) {
  ArchiveLayerState& st = g_state;
  if (archivePath.size() >= sizeof st.lastArchivePath || prefix.size() >= sizeof st.lastPrefix) {
    st.lastValid = 0;
    return;
  }
  std::memcpy(st.lastArchivePath, archivePath.c_str(), archivePath.size() + 1);
  std::memcpy(st.lastPrefix, prefix.c_str(), prefix.size() + 1);
  st.lastCacheIndex = index;
  st.lastValid = 1;
}

// The look for the archive named after one folder on a path: the path up to the folder's end
// with the archive extension. Its names are kept between looks, so that a walk down a path
// builds no new strings.
struct ArchiveLook {
  enum Found { kArchive, kNone, kFolderMissing };
  std::string candidate;
  std::string folder;
  std::string resolved;  // the archive's file, for kArchive

  // The folder is path[start, end). kFolderMissing: the folder the archive would stand in
  // is not there, or the folder the archive stands for is not: neither is any folder below,
  // where the next archives would stand, nor the file.
  Found At(const std::string& path, size_t start, size_t end, const char* extension) {
    folder.assign(path, start, end - start);
    candidate.assign(path, 0, end);
    candidate += '.';
    candidate += extension;
    bool folderAbsent = false;
    const PathCaseFound found = ResolvePathCaseFound(candidate, &resolved, &folder, &folderAbsent);
    if (found == PathCaseFound::kWhole && IsRegularFile(resolved)) return kArchive;
    if (found == PathCaseFound::kNothing || (found == PathCaseFound::kFolderOnly && folderAbsent)) {
      return kFolderMissing;
    }
    return kNone;
  }
};

// FindArchiveForPath's answer for an archive found: 0, with what the caller asked for.
int GiveArchive(int index, const std::string& archive, std::string inner, int* cacheIndex, std::string* archivePath,
                std::string* innerPath) {
  if (cacheIndex) *cacheIndex = index;
  if (archivePath) *archivePath = archive;
  if (innerPath) *innerPath = std::move(inner);
  return 0;
}

StreamHandle HandleOf(int slot, uint32_t check) {
  return kArchiveHandleTag | (check << kArchiveHandleCheckShift) | static_cast<uint32_t>(slot);
}

// The handle's record, or null for a value that names no open file: another form, a slot
// beyond the table, an empty slot, or a check value other than its file's.
ArchiveFileHandle* Lookup(StreamHandle handle) {
  if ((handle & ~StreamHandle{kArchiveHandleCheckMask | kArchiveHandleSlotMask}) != kArchiveHandleTag) return nullptr;
  const StreamHandle slot = handle & kArchiveHandleSlotMask;
  if (slot >= static_cast<StreamHandle>(kArchiveLayerMaxFiles)) return nullptr;
  ArchiveFileHandle* h = g_state.files[slot];
  if (!h || HandleOf(static_cast<int>(slot), h->check) != handle) return nullptr;
  return h;
}

ArchiveFindRecord* LookupFind(FindHandle find) {
  for (ArchiveFindRecord* r = g_state.finds; r; r = r->nextLive) {
    if (reinterpret_cast<FindHandle>(r) == find) return r;
  }
  return nullptr;
}

}  // namespace

ArchiveLayerState& GetArchiveLayerState() { return g_state; }

int InitArchiveLayer() {
  while (g_state.finds) ArchiveLayerFindClose(reinterpret_cast<FindHandle>(g_state.finds));
  for (int i = 0; i < kArchiveLayerMaxFiles; ++i) {
    if (g_state.files[i]) ArchiveLayerClose(HandleOf(i, g_state.files[i]->check));
  }
  for (ArchiveCacheEntry*& entry : g_state.cache) {
    if (!entry) continue;
    CloseArchive(&entry->archive);
    MemFree(entry);
    entry = nullptr;
  }
  ReleaseArchiveBuffers();
  std::memset(&g_state, 0, sizeof g_state);
  return 0;
}

void CloseUnreferencedArchives() {
  for (ArchiveCacheEntry*& entry : g_state.cache) {
    if (!entry || entry->refCount >= 1) continue;
    CloseArchive(&entry->archive);
    MemFree(entry);
    entry = nullptr;
    --g_state.cacheCount;
  }
}

int CloseAllArchives() {
  CloseUnreferencedArchives();
  ReleaseArchiveBuffers();
  return 0;
}

int SetArchiveExtensionImpl(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length == 0 || length >= kArchiveExtensionSize) {
    g_state.extension[0] = '\0';
    g_state.extensionLength = 0;
  } else {
    std::memcpy(g_state.extension, text, length + 1);
    g_state.extensionLength = static_cast<int>(length);
  }
  // Archives named after the old extension must not be taken for the new one.
  g_state.lastValid = 0;
  return 0;
}

int SetArchiveKeyStringImpl(const char* text) {
  if (!text) {
    g_state.keyStringSet = 0;
    g_state.keyString[0] = '\0';
    return 0;
  }
  g_state.keyStringSet = 1;
  std::strncpy(g_state.keyString, text, kArchiveKeyStringMax);
  g_state.keyString[kArchiveKeyStringMax] = '\0';
  return 0;
}

int OpenArchiveCached(int hint, const char* archivePath, int resident, int asyncFlag) {
  ArchiveLayerState& st = g_state;
  if (!archivePath || std::strlen(archivePath) >= kStreamPathSize) return -1;
  if (hint >= 0 && hint < kArchiveCacheSize && st.cache[hint] &&
      std::strcmp(st.cache[hint]->path, archivePath) == 0) {
    ++st.cache[hint]->refCount;
    return hint;
  }
  int empty = -1;
  for (int i = 0, seen = 0; i < kArchiveCacheSize && seen < st.cacheCount; ++i) {
    if (!st.cache[i]) {
      empty = i;
      continue;
    }
    ++seen;
    if (std::strcmp(st.cache[i]->path, archivePath) == 0) {
      ++st.cache[i]->refCount;
      return i;
    }
  }
  if (st.cacheCount >= kArchiveCacheSize) {
    CloseUnreferencedArchives();
    if (st.cacheCount >= kArchiveCacheSize) return -1;
    empty = -1;
  }
  int slot = empty;
  for (int i = 0; slot < 0 && i < kArchiveCacheSize; ++i) {
    if (!st.cache[i]) slot = i;
  }
  if (slot < 0) return -1;
  auto* entry = static_cast<ArchiveCacheEntry*>(RT_ALLOC_ZERO(sizeof(ArchiveCacheEntry)));
  if (!entry) return -1;
  const char* key = st.keyStringSet ? st.keyString : nullptr;
  const int opened = resident ? OpenArchiveWhole(&entry->archive, archivePath, key, asyncFlag)
                              : OpenArchiveStream(&entry->archive, archivePath, key);
  if (opened != 0) {
    MemFree(entry);
    return -1;
  }
  entry->refCount = 1;
  std::strcpy(entry->path, archivePath);
  st.cache[slot] = entry;
  ++st.cacheCount;
  return slot;
}

int FindArchiveForPath(const char* path, int* cacheIndex, std::string* archivePath,
                       std::string* innerPath, bool* folderMissing) {
  if (folderMissing) *folderMissing = false;
  if (!path) return -1;
  ArchiveLayerState& st = g_state;
  const std::string systemPath = ToSystemPath(path);
  const bool relative = systemPath.empty() || systemPath[0] != '/';
  // Paths with "." or ".." are made absolute by their names, not as the system would walk
  // them through links: what is found missing on the absolute path need not be so on the
  // path as given.
  const bool plainNames = !NamesDotFolder(systemPath);
  const char* extension = st.extensionLength > 0 ? st.extension : kDefaultArchiveExtension;
  ArchiveLook look;

  // A relative path of plain names, while no archive is remembered (its prefix is
  // absolute), is looked for from the working folder as it is written: the working folder
  // is read only when an archive is found, to name it.
  if (relative && plainNames && !st.lastValid && !systemPath.empty()) {
    // Separators in a row count as one, one at the end as none.
    std::string names = systemPath;
    if (names.find("//") != std::string::npos || names.back() == '/') {
      names.clear();
      for (size_t i = 0; i < systemPath.size(); ++i) {
        if (systemPath[i] != '/' || (i + 1 < systemPath.size() && systemPath[i + 1] != '/')) names += systemPath[i];
      }
    }
    bool workingFolderRead = true;
    for (size_t next = names.find('/'), start = 0; next != std::string::npos;
         start = next + 1, next = names.find('/', start)) {
      const ArchiveLook::Found found = look.At(names, start, next, extension);
      if (found == ArchiveLook::kArchive) {
        std::string current = platform::CurrentDirectory();
        if (current.empty()) {
          workingFolderRead = false;
          break;
        }
        while (!current.empty() && current.back() == '/') current.pop_back();
        const std::string archive = current + "/" + look.resolved;
        const int index = OpenArchiveCached(-1, archive.c_str(), 0, 0);
        if (index >= 0) {
          Remember(index, archive, current + "/" + names.substr(0, next));
          return GiveArchive(index, archive, names.substr(next + 1), cacheIndex, archivePath, innerPath);
        }
      }
      if (found == ArchiveLook::kFolderMissing) {
        if (folderMissing) *folderMissing = true;
        return -1;
      }
    }
    // The last name is the file itself, never an archive.
    if (workingFolderRead) return -1;
  }

  // The working folder, read once: a relative path is made absolute from it, and looked
  // for from it down, not from the root. A folder found missing on the absolute path is
  // one on the path as given when the working folder could be read.
  std::string current = relative ? platform::CurrentDirectory() : std::string();
  const bool sameFolders = plainNames && (!relative || !current.empty());
  while (!current.empty() && current.back() == '/') current.pop_back();
  std::string absolute;
  MakeAbsoluteSystemPath(systemPath, current, &absolute);
  size_t position = 0;
  if (!systemPath.empty() && relative && !current.empty() && absolute.size() > current.size() &&
      absolute.compare(0, current.size(), current) == 0 && absolute[current.size()] == '/') {
    position = current.size();
  }

  if (st.lastValid) {
    const size_t n = PrefixNoCase(absolute.c_str(), st.lastPrefix);
    if (n > position && absolute[n] == '/') {
      const int index = OpenArchiveCached(st.lastCacheIndex, st.lastArchivePath, 0, 0);
      if (index >= 0) {
        st.lastCacheIndex = index;
        return GiveArchive(index, st.lastArchivePath, absolute.substr(n + 1), cacheIndex, archivePath, innerPath);
      }
    }
  }

  for (;;) {
    const size_t next = absolute.find('/', position + 1);
    // The last component names the file itself, never an archive.
    if (next == std::string::npos) return -1;
    const ArchiveLook::Found found = look.At(absolute, position + 1, next, extension);
    if (found == ArchiveLook::kArchive) {
      const int index = OpenArchiveCached(-1, look.resolved.c_str(), 0, 0);
      if (index >= 0) {
        Remember(index, look.resolved, absolute.substr(0, next));
        return GiveArchive(index, look.resolved, absolute.substr(next + 1), cacheIndex, archivePath, innerPath);
      }
    }
    if (found == ArchiveLook::kFolderMissing) {
      if (folderMissing) *folderMissing = sameFolders;
      return -1;
    }
    position = next;
  }
}

StreamHandle ArchiveLayerOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  ArchiveLayerState& st = g_state;
  if (!path) return 0;
  int slot = -1;
  for (int i = 0; st.fileCount < kArchiveLayerMaxFiles && i < kArchiveLayerMaxFiles; ++i) {
    if (!st.files[i]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    LogAdd("同時に開けるファイルの数が限界を超えました\n");
    return 0;
  }
  int index = -1;
  std::string inner;
  bool folderMissing = false;
  const bool inArchive = FindArchiveForPath(path, &index, nullptr, &inner, &folderMissing) == 0;
  // A plain file is opened before its record is made: one that is not there costs none,
  // and one in a folder the archive look-up found missing is not looked for again.
  PlainFile* plain = nullptr;
  if (!inArchive) {
    plain = folderMissing ? PlainFileOpenFailed(cacheFlag, asyncFlag) : PlainFileOpen(path, cacheFlag, 1, asyncFlag);
    if (!plain) return 0;
  }
  auto* h = static_cast<ArchiveFileHandle*>(RT_ALLOC_ZERO(sizeof(ArchiveFileHandle)));
  if (!h) {
    if (plain) PlainFileClose(plain);
    if (inArchive) GiveBackArchive(index);
    LogAdd("ファイルの情報を格納するメモリの確保に失敗しました\n");
    return 0;
  }
  bool ok;
  if (!inArchive) {
    h->kind = kHandlePlain;
    h->plain = plain;
    ok = true;
  } else {
    h->kind = kHandleArchive;
    h->cacheIndex = index;
    ok = ArchiveFileOpen(&h->file, &st.cache[index]->archive, inner.c_str(), asyncFlag) == 0;
    if (!ok) GiveBackArchive(index);
  }
  if (!ok) {
    MemFree(h);
    return 0;
  }
  h->check = g_nextCheck;
  g_nextCheck = (g_nextCheck + 1) % kArchiveHandleChecks;
  st.files[slot] = h;
  ++st.fileCount;
  return HandleOf(slot, h->check);
}

int ArchiveLayerClose(StreamHandle handle) {
  ArchiveFileHandle* h = Lookup(handle);
  if (!h) return -1;
  if (h->kind == kHandleArchive) {
    ArchiveFileClose(&h->file);
    GiveBackArchive(h->cacheIndex);
  } else {
    PlainFileClose(h->plain);
  }
  MemFree(h);
  g_state.files[handle & kArchiveHandleSlotMask] = nullptr;
  --g_state.fileCount;
  return 0;
}

int64_t ArchiveLayerTell(StreamHandle handle) {
  ArchiveFileHandle* h = Lookup(handle);
  if (!h) return -1;
  return h->kind == kHandleArchive ? ArchiveFileTell(&h->file) : PlainFileTell(h->plain);
}

int ArchiveLayerSeek(StreamHandle handle, int64_t offset, int origin) {
  ArchiveFileHandle* h = Lookup(handle);
  if (!h) return -1;
  return h->kind == kHandleArchive ? ArchiveFileSeek(&h->file, offset, origin)
                                   : PlainFileSeek(h->plain, offset, origin);
}

size_t ArchiveLayerRead(void* buffer, size_t elementSize, size_t count, StreamHandle handle) {
  ArchiveFileHandle* h = Lookup(handle);
  // A handle that names no file reads nothing; a count of -1 would read as a huge size.
  if (!h) return 0;
  if (h->kind == kHandlePlain) return PlainFileRead(buffer, elementSize, count, h->plain);
  if (elementSize != 0 && count > SIZE_MAX / elementSize) return 0;
  return ArchiveFileRead(&h->file, buffer, elementSize * count);
}

int ArchiveLayerEof(StreamHandle handle) {
  ArchiveFileHandle* h = Lookup(handle);
  if (!h) return -1;
  return h->kind == kHandleArchive ? ArchiveFileEof(&h->file) : PlainFileEof(h->plain);
}

int ArchiveLayerIdleCheck(StreamHandle handle) {
  ArchiveFileHandle* h = Lookup(handle);
  if (!h) return -1;
  return h->kind == kHandleArchive ? ArchiveFileIdleCheck(&h->file)
                                   : PlainFileIdleCheck(h->plain);
}

FindHandle ArchiveLayerFindFirst(const char* pattern, FindData* data) {
  if (!pattern) return -1;
  auto* r = static_cast<ArchiveFindRecord*>(RT_ALLOC_ZERO(sizeof(ArchiveFindRecord)));
  if (!r) return -1;
  int index = -1;
  std::string inner;
  if (FindArchiveForPath(pattern, &index, nullptr, &inner) == 0) {
    r->kind = kHandleArchive;
    r->cacheIndex = index;
    r->archiveFind = ArchiveFindFirst(&g_state.cache[index]->archive, inner.c_str(), data);
    if (!r->archiveFind) {
      GiveBackArchive(index);
      MemFree(r);
      return -1;
    }
  } else {
    r->kind = kHandlePlain;
    r->plainFind = PlainFindFirst(pattern, data);
    if (r->plainFind == -1) {
      MemFree(r);
      return -1;
    }
  }
  r->nextLive = g_state.finds;
  g_state.finds = r;
  return reinterpret_cast<FindHandle>(r);
}

int ArchiveLayerFindNext(FindHandle find, FindData* data) {
  ArchiveFindRecord* r = LookupFind(find);
  if (!r) return -1;
  return r->kind == kHandleArchive ? ArchiveFindNext(r->archiveFind, data)
                                   : PlainFindNext(r->plainFind, data);
}

int ArchiveLayerFindClose(FindHandle find) {
  ArchiveFindRecord* r = LookupFind(find);
  if (!r) return -1;
  for (ArchiveFindRecord** p = &g_state.finds; *p; p = &(*p)->nextLive) {
    if (*p == r) {
      *p = r->nextLive;
      break;
    }
  }
  if (r->kind == kHandleArchive) {
    ArchiveFindFree(r->archiveFind);
    GiveBackArchive(r->cacheIndex);
  } else {
    PlainFindClose(r->plainFind);
  }
  MemFree(r);
  return 0;
}

const StreamFileOperations& ArchiveLayerOperations() {
  static const StreamFileOperations operations = {
      ArchiveLayerOpen,      ArchiveLayerClose,    ArchiveLayerTell,      ArchiveLayerSeek,
      ArchiveLayerRead,      ArchiveLayerEof,      ArchiveLayerIdleCheck, PlainSetCurrentDir,
      PlainGetCurrentDir,    ArchiveLayerFindFirst, ArchiveLayerFindNext, ArchiveLayerFindClose,
  };
  return operations;
}

}  // namespace rt
