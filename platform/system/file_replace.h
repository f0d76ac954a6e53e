// Replacing a file whole: the new bytes go into a temporary file of its own beside the file,
// which is flushed to the disk and then renamed over the old file. A failure at any step
// leaves the old file as it was and removes the temporary file, so a user's file is never
// left empty or half written. Only a regular file is ever replaced (or a missing one made):
// a folder, device, FIFO or socket at the end of the path's links is refused, and so is a
// file the writer may not write (one without any write bit is the player's read-only mark,
// kept against the superuser too). The new file keeps what the old one had: its owner and
// group, every extended attribute (its access list among them) or no write at all, and its
// permission bits. Where the process may not give it the owner or group, it is written only
// if that lets no one read, write or run it (or do some of these at once) who could not
// before, nor takes any of that from anyone; else it is refused, naming on the standard
// error everyone who would gain or lose. Each temporary file has a
// name no one else's file has (".<name>.<16 hex digits>.replacing"), made exclusively and
// never used twice; only such a name that no replacement still holds is cleared as what a
// killed copy left, so no file the program did not make is ever removed. The program
// replaces through the POSIX replacer; tests install the failing double to make any one
// step fail as the system would.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// kFollow: the path's links could not be followed, they end in what is never replaced, or
// they lead elsewhere at the rename than when the write began. kAccess: the writer may not
// write the file. kKeep: the new file cannot have what the old one had.
enum class ReplaceStep { kNone, kFollow, kAccess, kCreate, kKeep, kWrite, kFlush, kClose, kRename };
// "follow", "access", "create", "keep", "write", "flush", "close", "rename" ("" for kNone).
const char* ReplaceStepName(ReplaceStep step);

// What is at the end of a path's links.
enum class EndKind { kMissing, kFile, kFolder, kDevice, kFifo, kSocket };

// Where a replacement of a path lands.
struct ReplaceTarget {
  int error = 0;     // the links could not be followed (ELOOP, ENAMETOOLONG, ...)
  std::string end;   // the path itself when it is no link; else the end with its folder resolved
  EndKind kind = EndKind::kMissing;
  // Only a regular file is replaced, and only a missing one made.
  bool Replaceable() const { return error == 0 && (kind == EndKind::kFile || kind == EndKind::kMissing); }
};

struct ReplaceResult {
  ReplaceStep failedStep = ReplaceStep::kNone;
  int error = 0;  // the errno value of the failed step: EISDIR for an end that is a folder,
                  // EINVAL for a device, FIFO or socket, ESTALE for links that lead
                  // elsewhere at the rename; EACCES for a file the writer may not write
  // The end refused (kFollow: its kind neither kFile nor kMissing, or the links' new end).
  std::string end;
  EndKind endKind = EndKind::kMissing;
  bool ok() const { return failedStep == ReplaceStep::kNone; }
};

// What a file has beside its bytes, as a replacement gives it to the new file.
struct FileSettings {
  bool regular = false;  // false: no regular file is there (the rest is empty)
  uint32_t uid = 0;
  uint32_t gid = 0;
  uint32_t bits = 0;  // the permission bits
  std::vector<std::pair<std::string, std::string>> attributes;  // every extended attribute, by name in order
  bool operator==(const FileSettings&) const = default;
};

// A replacement whose bytes come over time (a download): the temporary file it writes and
// the file it will take the place of.
struct PendingReplace {
  std::string path;
  std::string temporary;
  // The file whose mode, owner, group and attributes the new file takes, at Begin and again
  // at Finish (after the flush too where they changed during it), so that a file narrowed
  // meanwhile stays narrow.
  std::string like;
  int handle = -1;  // -1 once finished or abandoned
  bool replace = true;  // false: the rename never goes over a file already at path
  // The path Begin was given: its links are followed again before the rename ("" for a move).
  std::string given;
};

class FileReplacer {
 public:
  virtual ~FileReplacer() = default;
  // Makes size bytes the whole content of the file at path (made when missing). A symbolic
  // link at path stays: the file it leads to is the one replaced (made when the link
  // dangles), so a link the user made is never swapped for a plain file. An end that is no
  // regular file is refused (kFollow, the end and its kind in the result), and a hard-linked
  // file's other names keep the old content: the new file is a file of its own.
  ReplaceResult Replace(const std::string& path, const void* bytes, size_t size);
  // What Replace and Begin would replace at path.
  ReplaceTarget Target(const std::string& path);
  // Moves the user's small file at from to to, never over anything at to (EEXIST). Within one
  // file system it is renamed in one step; across two its bytes go into a temporary file
  // beside to with what from has (as a replacement keeps it), which takes the name only once
  // it is whole and flushed, and from is removed last, so a move cut short at any point
  // leaves from whole and to either absent or whole.
  // A symbolic link moves as a link to the file at the end of its chain, by that file's own
  // path; a link that leads nowhere stays (ENOENT, or ELOOP for a loop).
  // 0, or an errno value.
  int Move(const std::string& from, const std::string& to);

  // The same as Replace in pieces. Begin makes the temporary file (beside the file a link at
  // path leads to), or refuses as Replace does; Append writes bytes to it; Finish gives it
  // what the old file has by then, flushes, gives it again what the old file has if that
  // changed during the flush (and flushes again; kKeep, EAGAIN, where it keeps changing),
  // closes and renames it into place; Abandon closes and removes it. A failure of Append or
  // Finish abandons the replacement too, so the old file stays in every case but a Finish
  // that succeeded.
  // Finish follows path's links again: where they lead elsewhere now (ESTALE, the new end
  // named in the result and on the standard error), or to what Begin would refuse, nothing
  // is renamed over; nor is a file made where Begin found none (kRename, EEXIST).
  ReplaceResult Begin(const std::string& path, PendingReplace* pending);
  ReplaceResult Append(PendingReplace* pending, const void* bytes, size_t size);
  ReplaceResult Finish(PendingReplace* pending);
  void Abandon(PendingReplace* pending);

 protected:
  // The system's part of each step; each returns 0 or an errno value.
  // The path the links at path lead to (path itself when it is no link); ELOOP for a loop.
  virtual int FollowLinks(const std::string& path, std::string* target) = 0;
  // Whether the one who writes may replace the regular file at path: EACCES for a file
  // without any write bit (the player's read-only mark, the superuser's writes included) or
  // one the writer may not write, EROFS on a read-only file system; 0 when no regular file
  // is there.
  virtual int MayReplace(const std::string& path) = 0;
  // A new, empty file beside path under a name never used before, that no one else has
  // opened: only its maker may open it while there is a regular file at like (whose
  // permissions KeepWhatItHad gives it), else with the bits the umask leaves.
  virtual int CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                              int* handle) = 0;
  // Gives the new file at handle what the regular file at like has beside its bytes (nothing
  // when there is none), and puts in taken what like had: every extended attribute and none
  // other (the access list too, so it is never more open than the old one), its owner and
  // group, and its permission bits. Where the process may not give the owner or group, the
  // new file stays its writer's only if no one gains by it any right to read, write or run
  // the file nor loses one, whatever groups each one is in: note then holds what the standard
  // error is to say once the new file has taken the old one's place ("" where it keeps both);
  // else the fchown's errno comes back, the reason named on the standard error. An attribute
  // that cannot be carried is named on the standard error, and its errno returned.
  virtual int KeepWhatItHad(int handle, const std::string& like, FileSettings* taken, std::string* note) = 0;
  // What the file at path has beside its bytes (links not followed), as KeepWhatItHad takes it.
  virtual int SettingsOf(const std::string& path, FileSettings* settings) = 0;
  // Writes some of the bytes (at least one unless it fails).
  virtual int Write(int handle, const uint8_t* bytes, size_t size, size_t* written) = 0;
  // Returns once the file's content is on the disk.
  virtual int Flush(int handle) = 0;
  virtual int Close(int handle) = 0;
  // Puts from in the place of to in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Gives from the name to in one step when nothing is at to (EEXIST otherwise); EXDEV when
  // the two lie on different file systems. Where the file system has neither a rename that
  // never replaces nor hard links, to is looked at once more and from renamed there while
  // nothing is: only what is made in between those two steps could be renamed over.
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes a symbolic link at to holding target, when nothing is at to.
  virtual int MakeLink(const std::string& target, const std::string& to) = 0;
  virtual void Remove(const std::string& path) = 0;
  // Makes the rename itself last, where the file system allows it.
  virtual void FlushDirectoryOf(const std::string& path) = 0;

 private:
  // The bytes into a temporary file beside path, put in its place: as Replace when movedFrom
  // is empty, else never over anything there (path's links not followed), with what the file
  // at movedFrom has.
  ReplaceResult WriteWhole(const std::string& path, const void* bytes, size_t size, const std::string& movedFrom);
  // Begin at path itself, its links already followed; the new file takes what like has.
  ReplaceResult BeginAt(const std::string& path, const std::string& like, bool replace, PendingReplace* pending);
  // The refusal of a replacement whose path's links lead elsewhere now than to the file it
  // began on, or to what is not replaced; none when they still lead there.
  ReplaceResult StillTheEnd(const PendingReplace& pending);
  // The refusal of an end whose links were followed: what is never replaced (kFollow), or a
  // file the writer may not write (kAccess); none for a regular file it may write or none.
  ReplaceResult RefusalOf(const ReplaceTarget& target);
};

class PosixFileReplacer : public FileReplacer {
 protected:
  int FollowLinks(const std::string& path, std::string* target) override;
  int MayReplace(const std::string& path) override;
  int CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                      int* handle) override;
  int KeepWhatItHad(int handle, const std::string& like, FileSettings* taken, std::string* note) override;
  int SettingsOf(const std::string& path, FileSettings* settings) override;
  int Write(int handle, const uint8_t* bytes, size_t size, size_t* written) override;
  int Flush(int handle) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int MakeLink(const std::string& target, const std::string& to) override;
  void Remove(const std::string& path) override;
  void FlushDirectoryOf(const std::string& path) override;
  // The system's call that puts an open file's or folder's content on the disk, under Flush
  // and FlushDirectoryOf alike.
  virtual int SyncToDisk(int handle);
  // The system's calls under RenameNoReplace: the rename that never replaces, and a second
  // name for a file. 0 or an errno value.
  virtual int RenameExclusive(const std::string& from, const std::string& to);
  virtual int HardLink(const std::string& from, const std::string& to);
  // The system's calls that read extended attributes, of the file at path (links not
  // followed) or of the open file at handle when it is not negative: as listxattr and
  // getxattr, the size or -1 with errno set.
  virtual ssize_t ListAttributes(const std::string& path, int handle, char* list, size_t size);
  virtual ssize_t GetAttribute(const std::string& path, int handle, const std::string& name, char* value,
                               size_t size);

 private:
  // The names of the extended attributes of the file at path, or of the open file at handle
  // when handle is not negative: none where the file system keeps none. 0 or an errno value.
  int AttributeNames(const std::string& path, int handle, std::vector<std::string>* names);
  // The value of the attribute name of the file at path, or of the open file at handle. 0 or
  // an errno value (ENODATA: it has none).
  int AttributeValue(const std::string& path, int handle, const std::string& name, std::string* value);
};

// The test double: the POSIX replacer with one step made to fail with a chosen error. A
// failing write first writes the given number of bytes, as a disk that fills up midway.
class FailingFileReplacer final : public PosixFileReplacer {
 public:
  void FailAt(ReplaceStep step, int error, size_t bytesBeforeFailure = 0);
  // The process is killed at the step instead (a write after the given number of bytes), as
  // by kill -9 or a power cut: for a child process of a test.
  void DieAt(ReplaceStep step, size_t bytesBeforeDeath = 0);
  // Every folder stands on a file system of its own: a rename from one folder into another
  // fails with EXDEV, as between two drives.
  void SplitFolders(bool split) { splitFolders_ = split; }
  // The rename that never replaces answers renameError and a hard link linkError, as on a
  // file system without them (0: the system's own answer).
  void RenamesAndLinksAnswer(int renameError, int linkError) {
    renameError_ = renameError;
    linkError_ = linkError;
  }
  // Every listing of extended attributes answers error (0: the system's own answer).
  void AttributeListsAnswer(int error) { listError_ = error; }
  // Every step succeeds again.
  void Heal() {
    step_ = ReplaceStep::kNone;
    die_ = false;
  }
  // The temporary file of the last replace ("" before the first).
  const std::string& lastTemporary() const { return lastTemporary_; }
  // Called with each handle just before it is synced to the disk (nullptr: no one).
  void WatchSyncs(std::function<void(int handle)> watch) { watchSyncs_ = std::move(watch); }

 protected:
  int MayReplace(const std::string& path) override;
  int CreateTemporary(const std::string& path, const std::string& like, std::string* temporary,
                      int* handle) override;
  int KeepWhatItHad(int handle, const std::string& like, FileSettings* taken, std::string* note) override;
  int Write(int handle, const uint8_t* bytes, size_t size, size_t* written) override;
  int Flush(int handle) override;
  int Close(int handle) override;
  int Rename(const std::string& from, const std::string& to) override;
  int RenameNoReplace(const std::string& from, const std::string& to) override;
  int SyncToDisk(int handle) override;
  int RenameExclusive(const std::string& from, const std::string& to) override;
  int HardLink(const std::string& from, const std::string& to) override;
  ssize_t ListAttributes(const std::string& path, int handle, char* list, size_t size) override;

 private:
  // The error of a step made to fail (0: it runs); a step made to die does not return.
  int Failure(ReplaceStep step) const;

  ReplaceStep step_ = ReplaceStep::kNone;
  bool die_ = false;
  bool splitFolders_ = false;
  int renameError_ = 0;
  int linkError_ = 0;
  int listError_ = 0;
  int error_ = 0;
  size_t bytesBeforeFailure_ = 0;
  size_t writtenSoFar_ = 0;
  std::string lastTemporary_;
  std::function<void(int handle)> watchSyncs_;
};

// The replacer in force: the POSIX one unless a test installed another.
FileReplacer& GetFileReplacer();
// Installs a replacer (nullptr: back to the POSIX one). The caller keeps ownership.
void SetFileReplacer(FileReplacer* replacer);

}  // namespace platform
