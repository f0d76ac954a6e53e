#include "platform/system/file_replace.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system/filesystem.h"
#include "platform/system/whole_file.h"

namespace platform {
namespace {

PosixFileReplacer g_posixReplacer;
std::atomic<FileReplacer*> g_replacer{&g_posixReplacer};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The whole of the regular file at path (a link followed); 0 or an errno value.
int ReadSource(const std::string& path, std::vector<uint8_t>* bytes) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    bytes->resize(bytes->size() + 1);
    const WholeRead read = ReadWholeFile(path, bytes->data(), bytes->size());
    if (read.status != WholeReadStatus::kRead) return read.error != 0 ? read.error : EINVAL;
    // One byte of room more than the length: a file that grew meanwhile is read again.
    if (static_cast<int64_t>(read.got) == read.size) {
      bytes->resize(read.got);
      return 0;
    }
    bytes->resize(static_cast<size_t>(read.size));
  }
  return EAGAIN;
}

}  // namespace

const char* ReplaceStepName(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::kNone:
      return "";
    case ReplaceStep::kFollow:
      return "follow";
    case ReplaceStep::kAccess:
      return "access";
    case ReplaceStep::kCreate:
      return "create";
    case ReplaceStep::kKeep:
      return "keep";
    case ReplaceStep::kWrite:
      return "write";
    case ReplaceStep::kFlush:
      return "flush";
    case ReplaceStep::kClose:
      return "close";
    case ReplaceStep::kRename:
      return "rename";
  }
  return "";
}

namespace {

// Times the new file takes the old one's settings again where they changed during its flush.
constexpr int kSettingsRetakes = 3;

ReplaceResult Failure(ReplaceStep step, int error) {
  ReplaceResult result;
  result.failedStep = step;
  result.error = error;
  return result;
}

EndKind KindAt(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return EndKind::kMissing;
  if (S_ISREG(st.st_mode)) return EndKind::kFile;
  if (S_ISDIR(st.st_mode)) return EndKind::kFolder;
  if (S_ISFIFO(st.st_mode)) return EndKind::kFifo;
  if (S_ISSOCK(st.st_mode)) return EndKind::kSocket;
  return EndKind::kDevice;
}

// The path with its folder's links and dots resolved, so that the player reads where the file
// is; as it is when the folder cannot be resolved.
std::string WithRealFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  char real[PATH_MAX];
  if (slash == std::string::npos || realpath(FolderOf(path).c_str(), real) == nullptr) return path;
  const std::string folder(real);
  return (folder == "/" ? "" : folder) + path.substr(slash);
}

}  // namespace

ReplaceResult FileReplacer::Replace(const std::string& path, const void* bytes, size_t size) {
  return WriteWhole(path, bytes, size, "");
}

ReplaceTarget FileReplacer::Target(const std::string& path) {
  ReplaceTarget target;
  target.error = FollowLinks(path, &target.end);
  if (target.error != 0) return target;
  if (target.end != path) target.end = WithRealFolder(target.end);
  target.kind = KindAt(target.end);
  return target;
}

int FileReplacer::Move(const std::string& from, const std::string& to) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) {
    // Any hop of the chain may lead through the folder being left ("../x" from it, a second
    // link beside it), which the player may delete once the files moved: the new link names
    // the file itself.
    std::string target;
    if (const int error = FollowLinks(from, &target); error != 0) return error;
    struct stat leadsTo {};
    if (stat(target.c_str(), &leadsTo) != 0) return errno;
    char* resolved = realpath(from.c_str(), nullptr);
    if (resolved == nullptr) return errno;
    const std::string first(resolved);
    std::free(resolved);
    if (const int error = MakeLink(first, to); error != 0) return error;
    Remove(from);
    return 0;
  }
  const int renamed = RenameNoReplace(from, to);
  if (renamed != EXDEV) return renamed;
  std::vector<uint8_t> bytes;
  if (const int error = ReadSource(from, &bytes); error != 0) return error;
  const ReplaceResult placed = WriteWhole(to, bytes.data(), bytes.size(), from);
  if (!placed.ok()) return placed.error;
  Remove(from);
  return 0;
}

ReplaceResult FileReplacer::WriteWhole(const std::string& path, const void* bytes, size_t size,
                                       const std::string& movedFrom) {
  PendingReplace pending;
  ReplaceResult result = movedFrom.empty() ? Begin(path, &pending) : BeginAt(path, movedFrom, false, &pending);
  if (result.ok()) result = Append(&pending, bytes, size);
  if (result.ok()) result = Finish(&pending);
  return result;
}

namespace {

// The refusal of the end of a path's links: what is there is never replaced.
ReplaceResult Refused(const ReplaceTarget& target, int error) {
  ReplaceResult refused = Failure(ReplaceStep::kFollow, error);
  refused.end = target.end;
  refused.endKind = target.kind;
  return refused;
}

int KindError(EndKind kind) { return kind == EndKind::kFolder ? EISDIR : EINVAL; }

}  // namespace

ReplaceResult FileReplacer::Begin(const std::string& path, PendingReplace* pending) {
  const ReplaceTarget target = Target(path);
  if (target.error != 0) return Failure(ReplaceStep::kFollow, target.error);
  if (const ReplaceResult refused = RefusalOf(target); !refused.ok()) return refused;
  // A file made at a missing end while the bytes come is the player's: the rename never goes over it.
  const ReplaceResult begun = BeginAt(target.end, target.end, target.kind != EndKind::kMissing, pending);
  if (begun.ok()) pending->given = path;
  return begun;
}

ReplaceResult FileReplacer::BeginAt(const std::string& path, const std::string& like, bool replace,
                                    PendingReplace* pending) {
  pending->path = path;
  pending->like = like;
  pending->replace = replace;
  pending->given.clear();
  pending->temporary.clear();
  pending->handle = -1;
  int handle = -1;
  if (const int error = CreateTemporary(path, like, &pending->temporary, &handle); error != 0) {
    return Failure(ReplaceStep::kCreate, error);
  }
  pending->handle = handle;
  FileSettings taken;
  // What the new file lacks is said at the end, where it is taken again.
  std::string note;
  if (const int error = KeepWhatItHad(handle, like, &taken, &note); error != 0) {
    Abandon(pending);
    return Failure(ReplaceStep::kKeep, error);
  }
  return {};
}

ReplaceResult FileReplacer::StillTheEnd(const PendingReplace& pending) {
  const ReplaceTarget now = Target(pending.given);
  if (now.error != 0) return Failure(ReplaceStep::kFollow, now.error);
  if (now.end != pending.path) {
    std::fprintf(stderr,
                 "file replace: %s is not written: its links lead to %s now, not to %s as when the write began; "
                 "both are left as they are\n",
                 pending.given.c_str(), now.end.c_str(), pending.path.c_str());
    return Refused(now, ESTALE);
  }
  return RefusalOf(now);
}

ReplaceResult FileReplacer::RefusalOf(const ReplaceTarget& target) {
  if (!target.Replaceable()) return Refused(target, KindError(target.kind));
  if (const int error = MayReplace(target.end); error != 0) return Failure(ReplaceStep::kAccess, error);
  return {};
}

ReplaceResult FileReplacer::Append(PendingReplace* pending, const void* bytes, size_t size) {
  if (pending->handle < 0) return Failure(ReplaceStep::kWrite, EBADF);
  const auto* next = static_cast<const uint8_t*>(bytes);
  size_t left = size;
  while (left > 0) {
    size_t written = 0;
    int error = Write(pending->handle, next, left, &written);
    if (error == 0 && written == 0) error = EIO;
    if (error != 0) {
      Abandon(pending);
      return Failure(ReplaceStep::kWrite, error);
    }
    next += written;
    left -= written;
  }
  return {};
}

ReplaceResult FileReplacer::Finish(PendingReplace* pending) {
  if (pending->handle < 0) return Failure(ReplaceStep::kClose, EBADF);
  ReplaceStep failed = ReplaceStep::kNone;
  // Kept again at the end: what the old file has may have been narrowed while the bytes came
  // (a download's end is frames after its start), and the new file is never wider.
  FileSettings taken;
  // Said once the new file is in place: a write refused after it says nothing of it.
  std::string note;
  int error = KeepWhatItHad(pending->handle, pending->like, &taken, &note);
  if (error != 0) {
    failed = ReplaceStep::kKeep;
  } else if ((error = Flush(pending->handle)) != 0) {
    failed = ReplaceStep::kFlush;
  }
  // And once more where they changed during the flush, which takes long for a large file.
  for (int round = 0; failed == ReplaceStep::kNone; ++round) {
    FileSettings now;
    if ((error = SettingsOf(pending->like, &now)) != 0) {
      failed = ReplaceStep::kKeep;
    } else if (now == taken) {
      break;
    } else if (round == kSettingsRetakes) {
      std::fprintf(stderr,
                   "file replace: %s is not written: its owner, group, permissions or attributes kept changing "
                   "while the new file was flushed; the file is left as it is\n",
                   pending->like.c_str());
      error = EAGAIN;
      failed = ReplaceStep::kKeep;
    } else if ((error = KeepWhatItHad(pending->handle, pending->like, &taken, &note)) != 0) {
      failed = ReplaceStep::kKeep;
    } else if ((error = Flush(pending->handle)) != 0) {
      failed = ReplaceStep::kFlush;
    }
  }
  // Closed whatever happened before, so that no descriptor outlives a failure.
  const int closeError = Close(pending->handle);
  pending->handle = -1;
  if (failed == ReplaceStep::kNone && closeError != 0) {
    failed = ReplaceStep::kClose;
    error = closeError;
  }
  // What the links lead to may have changed while the bytes came (a link's end made a link
  // elsewhere, a file made read-only): the rename would go over what the player made since.
  if (failed == ReplaceStep::kNone && !pending->given.empty()) {
    const ReplaceResult refused = StillTheEnd(*pending);
    if (!refused.ok()) {
      Remove(pending->temporary);
      return refused;
    }
  }
  if (failed == ReplaceStep::kNone &&
      (error = pending->replace ? Rename(pending->temporary, pending->path)
                                : RenameNoReplace(pending->temporary, pending->path)) != 0) {
    failed = ReplaceStep::kRename;
  }
  if (failed != ReplaceStep::kNone) {
    Remove(pending->temporary);
    return Failure(failed, error);
  }
  FlushDirectoryOf(pending->path);
  if (!note.empty()) std::fputs(note.c_str(), stderr);
  return {};
}

void FileReplacer::Abandon(PendingReplace* pending) {
  if (pending->handle < 0) return;
  Close(pending->handle);
  pending->handle = -1;
  Remove(pending->temporary);
}

void FailingFileReplacer::FailAt(ReplaceStep step, int error, size_t bytesBeforeFailure) {
  step_ = step;
  error_ = error;
  bytesBeforeFailure_ = bytesBeforeFailure;
  die_ = false;
}

void FailingFileReplacer::DieAt(ReplaceStep step, size_t bytesBeforeDeath) {
  FailAt(step, EIO, bytesBeforeDeath);
  die_ = true;
}

int FailingFileReplacer::Failure(ReplaceStep step) const {
  if (step_ != step) return 0;
  if (die_) raise(SIGKILL);
  return error_;
}

int FailingFileReplacer::MayReplace(const std::string& path) {
  const int error = Failure(ReplaceStep::kAccess);
  return error != 0 ? error : PosixFileReplacer::MayReplace(path);
}

int FailingFileReplacer::KeepWhatItHad(int handle, const std::string& like, FileSettings* taken, std::string* note) {
  const int error = Failure(ReplaceStep::kKeep);
  return error != 0 ? error : PosixFileReplacer::KeepWhatItHad(handle, like, taken, note);
}

int FailingFileReplacer::CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                                         int* handle) {
  if (const int error = Failure(ReplaceStep::kCreate); error != 0) return error;
  writtenSoFar_ = 0;
  const int error = PosixFileReplacer::CreateTemporary(path, like, temporary, handle);
  if (error == 0) lastTemporary_ = *temporary;
  return error;
}

int FailingFileReplacer::Write(int handle, const uint8_t* bytes, size_t size, size_t* written) {
  if (step_ == ReplaceStep::kWrite) {
    if (writtenSoFar_ >= bytesBeforeFailure_) return Failure(ReplaceStep::kWrite);
    if (size > bytesBeforeFailure_ - writtenSoFar_) size = bytesBeforeFailure_ - writtenSoFar_;
  }
  const int error = PosixFileReplacer::Write(handle, bytes, size, written);
  if (error == 0) writtenSoFar_ += *written;
  return error;
}

int FailingFileReplacer::Flush(int handle) {
  const int error = Failure(ReplaceStep::kFlush);
  return error != 0 ? error : PosixFileReplacer::Flush(handle);
}

int FailingFileReplacer::Close(int handle) {
  const int error = PosixFileReplacer::Close(handle);
  const int failure = Failure(ReplaceStep::kClose);
  return failure != 0 ? failure : error;
}

int FailingFileReplacer::Rename(const std::string& from, const std::string& to) {
  const int error = Failure(ReplaceStep::kRename);
  return error != 0 ? error : PosixFileReplacer::Rename(from, to);
}

int FailingFileReplacer::SyncToDisk(int handle) {
  if (watchSyncs_) watchSyncs_(handle);
  return PosixFileReplacer::SyncToDisk(handle);
}

int FailingFileReplacer::RenameNoReplace(const std::string& from, const std::string& to) {
  if (splitFolders_ && FolderOf(from) != FolderOf(to)) return EXDEV;
  const int error = Failure(ReplaceStep::kRename);
  return error != 0 ? error : PosixFileReplacer::RenameNoReplace(from, to);
}

int FailingFileReplacer::RenameExclusive(const std::string& from, const std::string& to) {
  return renameError_ != 0 ? renameError_ : PosixFileReplacer::RenameExclusive(from, to);
}

int FailingFileReplacer::HardLink(const std::string& from, const std::string& to) {
  return linkError_ != 0 ? linkError_ : PosixFileReplacer::HardLink(from, to);
}

ssize_t FailingFileReplacer::ListAttributes(const std::string& path, int handle, char* list, size_t size) {
  if (listError_ == 0) return PosixFileReplacer::ListAttributes(path, handle, list, size);
  errno = listError_;
  return -1;
}

FileReplacer& GetFileReplacer() { return *g_replacer.load(); }
void SetFileReplacer(FileReplacer* replacer) { g_replacer.store(replacer ? replacer : &g_posixReplacer); }

}  // namespace platform
