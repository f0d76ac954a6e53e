#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/file_replace.h"
#include "platform/system/file_rights.h"

namespace platform {
namespace {

// A temporary file is named ".<name>.<kUniqueDigits hex digits><kTemporarySuffix>" beside the
// file <name> it replaces.
constexpr char kTemporarySuffix[] = ".replacing";
constexpr size_t kUniqueDigits = 16;
// The longest name a folder holds; a long name's temporary file takes the start of it.
constexpr size_t kNameMax = 255;
constexpr size_t kStemMax = kNameMax - 2 - kUniqueDigits - (sizeof kTemporarySuffix - 1);
// Names tried before a create gives up (each one never seen before: one clash is all but
// impossible already).
constexpr int kNameAttempts = 8;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
// A replacement's file until it has what the old one had: its maker's alone.
constexpr mode_t kMakersOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// Reads of a list or a value that grew between asking its size and taking it.
constexpr int kAttributeAttempts = 4;
constexpr size_t kLinkBytes = 4096;

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ".<name>." for the file at path.
std::string TemporaryStem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string stem = ".";
  stem.append(name, 0, kStemMax);
  stem += '.';
  return stem;
}

// kUniqueDigits hex digits no other call of this or any other process gives.
std::string UniqueDigits() {
  static std::atomic<uint64_t> calls{0};
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    value = (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
            (static_cast<uint64_t>(now.tv_sec) << 20);
  }
  // Two calls of one process never give the same digits, whatever the random source gave.
  value ^= calls.fetch_add(1) * 0x9E3779B97F4A7C15ull;
  char digits[kUniqueDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

bool IsTemporaryOf(const std::string& name, const std::string& stem) {
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (name.size() != stem.size() + kUniqueDigits + suffix || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) {
    return false;
  }
  for (size_t i = stem.size(); i < stem.size() + kUniqueDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes the temporary files of the file at path that a replacement killed midway left: a
// regular file under the name a temporary file of path takes that no one holds. A
// replacement holds its temporary file's lock from the moment it is made; the system lets
// the lock go when the process ends, however it ends.
void ClearLeftTemporaries(const std::string& path) {
  const std::string folder = DirectoryOf(path);
  const std::string stem = TemporaryStem(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> left;
  while (const dirent* entry = readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, stem)) left.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : left) {
    const std::string temporary = folder + "/" + name;
    const int fd = open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {}, named {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(temporary.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      unlink(temporary.c_str());
    }
    close(fd);
  }
}

// As many links in a row as the system itself follows.
constexpr int kMaxLinkHops = 40;

// The attribute name of the file at like not carried to the new file: said, and the write refused.
int NotCarried(const std::string& like, const std::string& name, int error) {
  std::fprintf(stderr,
               "file replace: %s is not written: its attribute %s cannot be carried to the new file (%s); "
               "the file is left as it is\n",
               like.c_str(), name.c_str(), std::strerror(error));
  return error;
}

// Makes the new file at handle the old one's owner's and group's where the process may;
// else the new file stays its maker's, and the errno of the refusal comes back.
int KeepOwner(int handle, const FileSettings& old) {
  struct stat made {};
  if (fstat(handle, &made) != 0) return errno;
  if ((made.st_uid == old.uid && made.st_gid == old.gid) || fchown(handle, old.uid, old.gid) == 0) return 0;
  const int error = errno;
  // The group alone may still be kept: one of the writer's own.
  if (made.st_gid != old.gid) fchown(handle, static_cast<uid_t>(-1), old.gid);
  return error;
}

// What of its owner and group the new file lacks: where that would hand anyone a right to the
// file or take one, said on the standard error and refused (the fchown's error); else 0 to
// write, and the note to say once the new file is in place.
int OwnerLost(const std::string& like, const FileSettings& old, const struct stat& made, int error, std::string* note) {
  const bool owner = made.st_uid != old.uid, group = made.st_gid != old.gid;
  if (!owner && !group) return 0;
  const char* what = owner && group ? "owner and group" : owner ? "owner" : "group";
  if (const std::string why = WhoseRightsChange(old, made.st_uid, made.st_gid); !why.empty()) {
    std::fprintf(stderr,
                 "file replace: %s is not written: its %s (%u:%u) cannot be kept (%s), and as the writer's %u:%u %s; "
                 "the file is left as it is\n",
                 like.c_str(), what, old.uid, old.gid, std::strerror(error), static_cast<unsigned>(made.st_uid),
                 static_cast<unsigned>(made.st_gid), why.c_str());
    return error;
  }
  *note = "file replace: " + like + " loses its " + what + " (" + std::to_string(old.uid) + ":" +
          std::to_string(old.gid) + ": " + std::strerror(error) + "); the new file's are " +
          std::to_string(made.st_uid) + ":" + std::to_string(made.st_gid) + "\n";
  return 0;
}

}  // namespace

int PosixFileReplacer::MayReplace(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // A file no one may write is the player's mark that it stays as it is: the superuser,
  // whom the system would let write it, keeps it too.
  if ((st.st_mode & kWriteBits) == 0) return EACCES;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int PosixFileReplacer::FollowLinks(const std::string& path, std::string* target) {
  *target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == kMaxLinkHops) return ELOOP;
    char link[kLinkBytes];
    const ssize_t n = readlink(target->c_str(), link, sizeof link);
    if (n <= 0) return n < 0 ? errno : EINVAL;
    if (static_cast<size_t>(n) == sizeof link) return ENAMETOOLONG;
    const std::string next(link, static_cast<size_t>(n));
    // A relative link leads from the folder it is in.
    *target = next.front() == '/' ? next : DirectoryOf(*target) + "/" + next;
  }
}

int PosixFileReplacer::CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                                       int* handle) {
  ClearLeftTemporaries(path);
  struct stat old {};
  const bool replacing = lstat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Its maker's alone until it has the old file's attributes and bits, so that its content
  // is never more open than the old file's.
  const mode_t mode = replacing ? kMakersOnly : kNewFileMode;
  const std::string stem = DirectoryOf(path) + "/" + TemporaryStem(path);
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    *temporary = stem + UniqueDigits() + kTemporarySuffix;
    fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  // A new file no one else can have locked yet: the lock tells it from what a killed
  // replacement left.
  flock(fd, LOCK_EX | LOCK_NB);
  // Writable by its maker whatever the umask, so that the old file's attributes can be set.
  if (replacing) fchmod(fd, kMakersOnly);
  *handle = fd;
  return 0;
}

int PosixFileReplacer::AttributeNames(const std::string& path, int handle, std::vector<std::string>* names) {
  names->clear();
  std::vector<char> list;
  for (int attempt = 0; attempt < kAttributeAttempts; ++attempt) {
    ssize_t size = ListAttributes(path, handle, nullptr, 0);
    // A file system that keeps none.
    if (size < 0) return errno == ENOTSUP ? 0 : errno;
    list.resize(static_cast<size_t>(size) + 1);
    size = ListAttributes(path, handle, list.data(), list.size());
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) return errno;
    for (ssize_t at = 0; at < size;) {
      const std::string name(list.data() + at);
      at += static_cast<ssize_t>(name.size()) + 1;
      if (!name.empty()) names->push_back(name);
    }
    return 0;
  }
  return ERANGE;
}

int PosixFileReplacer::AttributeValue(const std::string& path, int handle, const std::string& name,
                                      std::string* value) {
  for (int attempt = 0; attempt < kAttributeAttempts; ++attempt) {
    ssize_t size = GetAttribute(path, handle, name, nullptr, 0);
    if (size < 0) return errno;
    value->resize(static_cast<size_t>(size) + 1);
    size = GetAttribute(path, handle, name, value->data(), value->size());
    if (size < 0 && errno == ERANGE) continue;
    if (size < 0) return errno;
    value->resize(static_cast<size_t>(size));
    return 0;
  }
  return ERANGE;
}

ssize_t PosixFileReplacer::ListAttributes(const std::string& path, int handle, char* list, size_t size) {
  return handle >= 0 ? flistxattr(handle, list, size) : llistxattr(path.c_str(), list, size);
}

ssize_t PosixFileReplacer::GetAttribute(const std::string& path, int handle, const std::string& name, char* value,
                                        size_t size) {
  return handle >= 0 ? fgetxattr(handle, name.c_str(), value, size)
                     : lgetxattr(path.c_str(), name.c_str(), value, size);
}

int PosixFileReplacer::SettingsOf(const std::string& path, FileSettings* settings) {
  *settings = FileSettings{};
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  settings->regular = true;
  settings->uid = st.st_uid;
  settings->gid = st.st_gid;
  settings->bits = st.st_mode & kPermissionBits;
  std::vector<std::string> names;
  if (const int error = AttributeNames(path, -1, &names); error != 0) return NotCarried(path, "list", error);
  std::sort(names.begin(), names.end());
  std::string value;
  for (const std::string& name : names) {
    if (const int error = AttributeValue(path, -1, name, &value); error != 0) {
      if (error == ENODATA) continue;  // gone meanwhile
      return NotCarried(path, name, error);
    }
    settings->attributes.emplace_back(name, value);
  }
  return 0;
}

int PosixFileReplacer::KeepWhatItHad(int handle, const std::string& like, FileSettings* taken, std::string* note) {
  note->clear();
  FileSettings old;
  if (const int error = SettingsOf(like, &old); error != 0) return error;
  *taken = old;
  if (!old.regular) return 0;
  // The owner first: a change of owner may drop attributes the system ties to it.
  const int ownerError = KeepOwner(handle, old);
  std::vector<std::string> has;
  if (const int error = AttributeNames("", handle, &has); error != 0) return NotCarried(like, "list", error);
  // None the old file lacks: an access list the folder gives its new files would open the
  // file to those the old one kept out.
  const auto had = [&old](const std::string& name) {
    return std::any_of(old.attributes.begin(), old.attributes.end(),
                       [&name](const auto& attribute) { return attribute.first == name; });
  };
  for (const std::string& name : has) {
    if (!had(name) && fremovexattr(handle, name.c_str()) != 0 && errno != ENODATA) return NotCarried(like, name, errno);
  }
  // The access list last: it may take from the writer the right to set the others.
  std::vector<std::pair<std::string, std::string>> attributes = old.attributes;
  std::stable_partition(attributes.begin(), attributes.end(),
                        [](const auto& attribute) { return attribute.first != kAccessListAttribute; });
  std::string made;
  for (const auto& [name, value] : attributes) {
    if (fsetxattr(handle, name.c_str(), value.data(), value.size(), 0) != 0) {
      const int error = errno;
      // One the system gave the new file already (a security label) needs no setting.
      if (AttributeValue("", handle, name, &made) != 0 || made != value) return NotCarried(like, name, error);
    }
  }
  // A file system without permission bits keeps its own.
  fchmod(handle, old.bits);
  if (ownerError == 0) return 0;
  struct stat now {};
  if (fstat(handle, &now) != 0) return errno;
  return OwnerLost(like, old, now, ownerError, note);
}

int PosixFileReplacer::Write(int handle, const uint8_t* bytes, size_t size, size_t* written) {
  ssize_t n;
  do {
    n = write(handle, bytes, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  *written = static_cast<size_t>(n);
  return 0;
}

int PosixFileReplacer::Flush(int handle) { return SyncToDisk(handle); }

int PosixFileReplacer::SyncToDisk(int handle) {
  int result;
  do {
    result = fsync(handle);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// Linux releases the descriptor even when close reports an error, so it is never retried.
int PosixFileReplacer::Close(int handle) { return close(handle) == 0 ? 0 : errno; }

int PosixFileReplacer::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileReplacer::RenameNoReplace(const std::string& from, const std::string& to) {
  int error = RenameExclusive(from, to);
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without the flag: a second name made only where none is, then the first
  // one dropped.
  if ((error = HardLink(from, to)) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return error;
  // Nor with links (some network shares and user-space file systems): the end looked at
  // once more, and renamed over only while nothing is there.
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return Rename(from, to);
}

int PosixFileReplacer::RenameExclusive(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int PosixFileReplacer::HardLink(const std::string& from, const std::string& to) {
  return link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PosixFileReplacer::MakeLink(const std::string& target, const std::string& to) {
  return symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void PosixFileReplacer::Remove(const std::string& path) { unlink(path.c_str()); }

void PosixFileReplacer::FlushDirectoryOf(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncToDisk(fd);
  close(fd);
}

}  // namespace platform
