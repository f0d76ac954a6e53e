// The check against a second running copy: a lock file that one process at a time can hold.
// The lock dies with its process, so a crashed copy never blocks the next start.
#pragma once
#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock for name (any bytes) in directory. False when another holder has it or
  // the file cannot be made; errno then tells which (EWOULDBLOCK: another holder). Two
  // InstanceLocks of one process also exclude each other.
  bool Acquire(const std::string& directory, const std::string& name);
  // The same for the lock file at path, which must be a plain file of this user's (EACCES
  // for a link or another user's file).
  bool AcquireFile(const std::string& path);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file's name for an instance name: names of any length and bytes map to a short,
// safe file name.
std::string InstanceLockFileName(const std::string& name);

enum class InstanceCheck {
  kAlone,        // this copy holds the lock (or took none)
  kAnotherCopy,  // another running copy holds it
  kNoLock,       // no lock could be made
};

// Why a folder got no lock: a system error (errno), or a folder someone else could lock first.
enum class FolderRefusal {
  kSystemError,
  kNotAFolder,
  kAnotherUsers,
  kOthersMayWrite,
};

// The name of the lock file inside the folder it guards.
constexpr char kFolderLockFileName[] = "instance.lock";

// This copy's one lock: the lock file inside the folder of the user's files, so that two
// copies never work on one folder, wherever each was started. Held until the process ends
// (or the lock of another folder is taken). The folder must be the user's own and closed to
// others' writing, or someone else could take the lock first: another user's folder or one
// others may write in is refused (EACCES) and left as it is. problem receives what went
// wrong, naming the folder ("" when the lock is held); refusal, when given, receives why a
// folder got no lock (kNoLock).
InstanceCheck LockFolderForThisCopy(const std::string& folder, std::string* problem,
                                    FolderRefusal* refusal = nullptr);
// The outcome of this copy's last LockFolderForThisCopy (kAlone before any) and its problem.
InstanceCheck FolderLockState(std::string* problem);

}  // namespace platform
