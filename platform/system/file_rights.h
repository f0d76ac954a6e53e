// Who may do what with a file, as the system decides it from the permission bits and the access
// list, and whose rights would change were the file another user's and group's with the same
// bits and list: what a replacement weighs before it writes a file whose owner or group it may
// not keep.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/file_replace.h"

namespace platform {

// The extended attribute that holds a file's access list.
constexpr char kAccessListAttribute[] = "system.posix_acl_access";

// What a user may ask of a file: a bit 1 << rights for each set of rights asked at once (4 read,
// 2 write, 1 run, as open and access ask them). Reading and writing at once is a request of its
// own: a user granted each by a different group's entry may not open the file to do both.
using Requests = unsigned;
constexpr unsigned kReadRight = 4, kWriteRight = 2, kRunRight = 1;
constexpr Requests RequestOf(unsigned rights) { return 1u << rights; }

// Those who would gain or lose requests: the old owner or the new one, in whatever groups it is
// in (what it would gain in some of them and what it would lose in some), or the users who are
// neither and hold no named entry of their own, in exactly the given ones of the file's groups
// (the old and the new owning group and the list's named groups).
struct RightsChange {
  enum class Who { kOldOwner, kNewOwner, kMembers };
  Who who = Who::kMembers;
  uint32_t user = 0;              // kOldOwner, kNewOwner
  std::vector<uint32_t> groups;   // kMembers
  Requests gained = 0;
  Requests lost = 0;
  bool operator==(const RightsChange&) const = default;
};

// Whose rights to the file old would change, were it uid's and gid's with the same bits and
// list: the old owner's, the new owner's, then the members': for each right they may gain or
// lose, the first choice of the file's groups (the fewest first) that shows it, with all that
// choice gains and loses. Rights asked at once count where none of them changes alone. Empty
// where no one's change; false where the list cannot be read.
bool RightsChanges(const FileSettings& old, uint32_t uid, uint32_t gid, std::vector<RightsChange>* changes);

// The same in words ("" no one's change): "its owner 1234 would lose the right to write it,
// members of group 65534 would gain the right to read and write it".
std::string WhoseRightsChange(const FileSettings& old, uint32_t uid, uint32_t gid);

}  // namespace platform
