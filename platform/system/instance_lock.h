// The check against a second running instance: a lock file that one process at a time can
// hold. The lock dies with its process, so a crashed instance never blocks the next start.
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
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A folder only this user can write, so that no one else can take the lock first:
// $XDG_RUNTIME_DIR when set, else ".rtlib" in the user's home, made with mode 0700 (and made
// 0700 again when it is the user's own but more open). "" when there is none (errno: why).
std::string DefaultInstanceLockDirectory();

enum class InstanceCheck {
  kAlone,        // this copy may run
  kAnotherCopy,  // another running copy holds the lock
  kNoLock,       // no lock could be made at all
};

// The start-up check of the program: one lock in the user's lock folder and one in the
// working directory beside the user files, so that a copy started in the same folder with
// another lock folder is refused too. A copy for which only one of the two can be made runs:
// the one made still keeps a second copy off the same user files. problem receives what went
// wrong with a lock that could not be made, naming its folder ("" when nothing did).
InstanceCheck CheckSingleInstance(InstanceLock* userLock, InstanceLock* folderLock, const std::string& name,
                                  std::string* problem);
// The lock file's name for an instance name: names of any length and bytes map to a short,
// safe file name.
std::string InstanceLockFileName(const std::string& name);

}  // namespace platform
