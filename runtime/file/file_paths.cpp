#include "runtime/file/file_paths.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/filesystem.h"
#include "runtime/file/archive_format.h"
#include "runtime/file/stream.h"

namespace rt {

namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool PathExists(const std::string& path) {
  return platform::GetFileSystem().Status(path).kind != platform::FileKind::kMissing;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Folder listings kept for the case-blind look-ups: a stage's load looks for dozens of
// files in the same few folders, most of them in no folder at all. A listing is used again
// only while its folder's stamps (last write, and last change for a folder renamed into
// its place) are the ones it was taken under, and it is kept only when that write is well
// in the past: the system stamps a folder with a coarse clock, so a name added within the
// same tick as the listing could leave the stamp unchanged, and only a stamp older than
// the listing by more than the tick guarantees that any later write shows as a new stamp.
constexpr int64_t kSettledSeconds = 1;
constexpr int kKeptListings = 8;

struct FolderListing {
  const platform::FileSystem* files = nullptr;
  std::string folder;
  platform::FileMoment lastWrite;
  platform::FileMoment lastChange;
  std::vector<std::string> names;
};

struct ListingCache {
  std::mutex lock;
  FolderListing kept[kKeptListings];
  int next = 0;
};

ListingCache& Listings() {
  static ListingCache cache;
  return cache;
}

bool SameMoment(const platform::FileMoment& a, const platform::FileMoment& b) {
  return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

bool Settled(const platform::FileMoment& stamp, const platform::FileMoment& now) {
  return now.seconds - stamp.seconds > kSettledSeconds;
}

// The smallest listed name that equals name apart from case (by bytes, so the choice does
// not depend on the folder's order).
bool MatchNoCase(const std::vector<std::string>& names, const std::string& name, std::string* found) {
  bool any = false;
  for (const std::string& listed : names) {
    if (!NameEqualsNoCase(listed.c_str(), name.c_str())) continue;
    if (!any || listed < *found) *found = listed;
    any = true;
  }
  return any;
}

// The name in directory dir, whose status is given, that equals name apart from case; the
// smallest by bytes when several do. When other is given and the folder's names were read,
// *otherMissing tells whether no name there equals other apart from case either.
bool FindNameNoCase(const std::string& dir, const platform::FileStatus& status, const std::string& name,
                    std::string* found, const std::string* other = nullptr, bool* otherMissing = nullptr) {
  std::string otherFound;
  const auto lookForOther = [&](const std::vector<std::string>& names) {
    if (other) *otherMissing = !MatchNoCase(names, *other, &otherFound);
  };
  platform::FileSystem& files = platform::GetFileSystem();
  static const std::string kHere = ".";
  const std::string& folder = dir.empty() ? kHere : dir;
  ListingCache& cache = Listings();
  if (status.kind == platform::FileKind::kFolder) {
    std::lock_guard<std::mutex> hold(cache.lock);
    for (const FolderListing& kept : cache.kept) {
      if (kept.files == &files && kept.folder == folder && SameMoment(kept.lastWrite, status.lastWrite) &&
          SameMoment(kept.lastChange, status.lastChange)) {
        lookForOther(kept.names);
        return MatchNoCase(kept.names, name, found);
      }
    }
  }
  std::vector<std::string> names;
  if (!files.ListFolder(folder, &names)) return false;
  const bool any = MatchNoCase(names, name, found);
  lookForOther(names);
  const platform::FileMoment now = platform::FileSystemNow();
  if (status.kind == platform::FileKind::kFolder && Settled(status.lastWrite, now)) {
    std::lock_guard<std::mutex> hold(cache.lock);
    // An older listing of the same folder is replaced, else the slot kept longest.
    FolderListing* slot = nullptr;
    for (FolderListing& kept : cache.kept) {
      if (kept.files == &files && kept.folder == folder) slot = &kept;
    }
    if (!slot) {
      slot = &cache.kept[cache.next];
      cache.next = (cache.next + 1) % kKeptListings;
    }
    slot->files = &files;
    slot->folder = folder;
    slot->lastWrite = status.lastWrite;
    slot->lastChange = status.lastChange;
    slot->names = std::move(names);
  }
  return any;
}

bool FindNameNoCase(const std::string& dir, const std::string& name, std::string* found,
                    const std::string* other = nullptr, bool* otherMissing = nullptr) {
  return FindNameNoCase(dir, platform::GetFileSystem().Status(dir.empty() ? "." : dir), name, found, other,
                        otherMissing);
}

}  // namespace

std::string ToSystemPath(const char* path) {
  std::string out;
  if (!path) return out;
  out.assign(path);
  // Only the bytes ahead are looked at, so those changed behind never count as lead bytes.
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsSjisPair(&out[i])) {
      ++i;
    } else if (out[i] == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

int NameEqualsNoCase(const char* a, const char* b) {
  while (*a && *b) {
    if (IsSjisPair(a)) {
      if (a[0] != b[0] || a[1] != b[1]) return 0;
      a += 2;
      b += 2;
      continue;
    }
    if (FoldCase(*a) != FoldCase(*b)) return 0;
    ++a;
    ++b;
  }
  return *a == '\0' && *b == '\0';
}

size_t PrefixNoCase(const char* a, const char* b) {
  size_t i = 0;
  while (b[i]) {
    if (IsSjisPair(b + i)) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return 0;
      i += 2;
      continue;
    }
    if (a[i] == '\0' || FoldCase(a[i]) != FoldCase(b[i])) return 0;
    ++i;
  }
  return i;
}

PathCaseFound ResolvePathCaseFound(const std::string& path, std::string* resolved, const std::string* sibling,
                                   bool* siblingMissing) {
  if (siblingMissing) *siblingMissing = false;
  if (path.empty()) {
    *resolved = path;
    return PathCaseFound::kNothing;
  }
  platform::FileSystem& files = platform::GetFileSystem();
  if (PathExists(path)) {
    *resolved = path;
    return PathCaseFound::kWhole;
  }
  // '/' is never the trail byte of a double-byte character, so it always separates; empty
  // names (separators in a row, at the start or at the end) are skipped.
  const auto trimEnd = [&path](size_t end) {
    while (end > 0 && path[end - 1] == '/') --end;
    return end;
  };
  const size_t lastEnd = trimEnd(path.size());
  // The deepest folder on the path there as written, looked for upwards: the folders above
  // a folder that is there are all there too. Most often it is the path's own folder.
  size_t thereEnd = 0;  // the end of its path; 0: the root or the working folder
  platform::FileStatus thereStatus;
  std::string prefix;
  for (size_t end = lastEnd; end > 0;) {
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) break;
    end = trimEnd(slash);
    if (end == 0) break;
    prefix.assign(path, 0, end);
    thereStatus = files.Status(prefix);
    if (thereStatus.kind != platform::FileKind::kMissing) {
      thereEnd = end;
      break;
    }
  }
  // From there down, each name as written or else the name in its folder that equals it
  // apart from case. The first name below was found missing as written by the look
  // upwards (or by the look at the whole path, when no separator ends it).
  std::string current = thereEnd > 0 ? std::move(prefix) : std::string(path[0] == '/' ? "/" : "");
  const size_t firstStart = path.find_first_not_of('/', thereEnd);
  const bool firstKnownMissing = lastEnd == path.size() || path.find('/', firstStart) < lastEnd;
  bool first = true;
  for (size_t i = thereEnd; i < lastEnd;) {
    size_t j = path.find('/', i);
    if (j == std::string::npos || j > lastEnd) j = lastEnd;
    if (j == i) {
      ++i;
      continue;
    }
    const std::string name = path.substr(i, j - i);
    const bool mayBeThere = !(first && firstKnownMissing);
    const bool listedWithStatus = first && thereEnd > 0;
    first = false;
    i = j + 1;
    if (name == "." || name == "..") {
      current = JoinPath(current, name);
      continue;
    }
    if (mayBeThere) {
      std::string candidate = JoinPath(current, name);
      if (PathExists(candidate)) {
        current = std::move(candidate);
        continue;
      }
    }
    std::string found;
    // The last name's folder is listed to look for it: the sibling is looked for there too.
    const bool last = j == lastEnd;
    const std::string* other = last && siblingMissing ? sibling : nullptr;
    const bool listed = listedWithStatus ? FindNameNoCase(current, thereStatus, name, &found, other, siblingMissing)
                                         : FindNameNoCase(current, name, &found, other, siblingMissing);
    if (!listed) {
      *resolved = path;
      return last ? PathCaseFound::kFolderOnly : PathCaseFound::kNothing;
    }
    if (siblingMissing) *siblingMissing = false;
    current = JoinPath(current, found);
  }
  *resolved = current;
  return PathCaseFound::kWhole;
}

bool ResolvePathCase(const std::string& path, std::string* resolved) {
  return ResolvePathCaseFound(path, resolved) == PathCaseFound::kWhole;
}

void MakeAbsoluteSystemPath(const std::string& systemPath, const std::string& workingFolder, std::string* out) {
  std::string result;
  result.reserve(workingFolder.size() + systemPath.size() + 1);
  if (systemPath.empty() || systemPath[0] != '/') {
    result = workingFolder;
    while (!result.empty() && result.back() == '/') result.pop_back();
  }
  const std::string_view p(systemPath);
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    const std::string_view component = p.substr(i, j - i);
    i = j + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      size_t cut = result.rfind('/');
      result.resize(cut == std::string::npos ? 0 : cut);
      continue;
    }
    result += '/';
    result += component;
  }
  if (result.empty()) result.push_back('/');
  *out = std::move(result);
}

int MakeAbsolutePath(const char* path, std::string* out) {
  const std::string p = ToSystemPath(path);
  MakeAbsoluteSystemPath(p, p.empty() || p[0] != '/' ? platform::CurrentDirectory() : std::string(), out);
  return 0;
}

int SplitPath(const char* path, std::string* fileName, std::string* directory) {
  const char* split = nullptr;
  for (const char* p = path; *p; ++p) {
    if (IsSjisPair(p)) {
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '/') split = p;
  }
  if (fileName) *fileName = split ? std::string(split + 1) : std::string(path);
  if (directory) *directory = split ? std::string(path, static_cast<size_t>(split - path)) : "";
  return 0;
}

int WildcardMatch(const char* pattern, const char* name) {
  const char* p = pattern;
  const char* n = name;
  for (;;) {
    if (*p == '\0' && *n == '\0') return 0;
    if (IsSjisPair(p)) {
      if (n[0] != p[0] || n[0] == '\0' || n[1] != p[1]) return -1;
      p += 2;
      n += 2;
    } else if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return 0;
      while (*n != '\0' && *n != *p) ++n;
      if (*n == '\0') return -1;
      continue;
    } else if (*p == '?') {
      if (*n == '\0') return -1;
      ++p;
      ++n;
    } else {
      if (*p != *n) return -1;
      ++p;
      ++n;
    }
    if ((*p != '\0') != (*n != '\0')) return -1;
  }
}

std::string UpperCaseName(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (IsSjisPair(p)) {
      out += p[0];
      out += p[1];
      ++p;
      continue;
    }
    out += FoldCase(*p);
  }
  return out;
}

int NormalisePath(const char* path, char* out, const char* base) {
  std::string b;
  if (base) {
    b = ToSystemPath(base);
  } else {
    char current[kStreamPathSize] = {};
    StreamGetCurrentDir(current);
    b = current;
  }
  std::string result;
  if (!path) {
    result = b;
  } else {
    std::string p = ToSystemPath(path);
    size_t i = 0;
    if (!p.empty() && p[0] == '/') {
      i = 1;
    } else {
      result = b;
      while (!result.empty() && result.back() == '/') result.pop_back();
    }
    while (i < p.size()) {
      size_t j = p.find('/', i);
      if (j == std::string::npos) j = p.size();
      std::string component = p.substr(i, j - i);
      if (component.empty()) return -1;
      i = j + 1;
      if (component == ".") continue;
      if (component == "..") {
        size_t cut = result.rfind('/');
        result.resize(cut == std::string::npos ? 0 : cut);
        continue;
      }
      result += '/';
      result += component;
    }
    if (result.empty()) result.push_back('/');
  }
  if (result.size() + 1 > kStreamPathSize) return -1;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 0;
}

}  // namespace rt
