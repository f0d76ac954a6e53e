#include "platform/system/file_rights.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

namespace platform {
namespace {

constexpr unsigned kAllRights = kReadRight | kWriteRight | kRunRight;

// Who may do what with a file: its access list, or its permission bits where the system looks
// at no list. Rights are 4 read, 2 write, 1 run.
struct Rights {
  unsigned owner = 0;
  unsigned group = 0;  // the owning group's, the mask taken off
  unsigned others = 0;
  std::vector<std::pair<uint32_t, unsigned>> users;   // named users' entries, the mask taken off
  std::vector<std::pair<uint32_t, unsigned>> groups;  // named groups' entries, the mask taken off
};

// The access list's entries, as the system keeps them: a version, then entries of a tag, the
// rights and an id, little-endian.
constexpr uint32_t kAccessListVersion = 2;
constexpr unsigned kOwnerTag = 0x01, kUserTag = 0x02, kGroupTag = 0x04, kNamedGroupTag = 0x08, kMaskTag = 0x10,
                   kOthersTag = 0x20;
constexpr size_t kAccessEntryBytes = 8;

uint32_t LittleEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

// The rights the file's settings give; false where its access list cannot be read.
bool RightsOf(const FileSettings& file, Rights* rights) {
  *rights = Rights{};
  rights->owner = (file.bits >> 6) & kAllRights;
  rights->group = (file.bits >> 3) & kAllRights;
  rights->others = file.bits & kAllRights;
  const auto list = std::find_if(file.attributes.begin(), file.attributes.end(),
                                 [](const auto& attribute) { return attribute.first == kAccessListAttribute; });
  if (list == file.attributes.end()) return true;
  const std::string& bytes = list->second;
  if (bytes.size() < 4 || (bytes.size() - 4) % kAccessEntryBytes != 0 ||
      LittleEndian(bytes, 0, 4) != kAccessListVersion) {
    return false;
  }
  Rights listed = *rights;
  unsigned mask = kAllRights;
  for (size_t at = 4; at < bytes.size(); at += kAccessEntryBytes) {
    const unsigned tag = LittleEndian(bytes, at, 2), bits = LittleEndian(bytes, at + 2, 2) & kAllRights;
    const uint32_t id = LittleEndian(bytes, at + 4, 4);
    switch (tag) {
      case kOwnerTag: listed.owner = bits; break;
      case kUserTag: listed.users.emplace_back(id, bits); break;
      case kGroupTag: listed.group = bits; break;
      case kNamedGroupTag: listed.groups.emplace_back(id, bits); break;
      case kMaskTag: mask = bits; break;
      case kOthersTag: listed.others = bits; break;
      default: return false;
    }
  }
  // The system skips the list where the bits give its group class (the mask) no right at all:
  // a named user or a member of a named group then holds what the bits give the others.
  if ((file.bits & S_IRWXG) == 0) return true;
  listed.group &= mask;
  for (auto& user : listed.users) user.second &= mask;
  for (auto& group : listed.groups) group.second &= mask;
  *rights = std::move(listed);
  return true;
}

// The requests rights grant: each set of them asked at once.
Requests Grants(unsigned rights) {
  Requests requests = 0;
  for (unsigned asked = 1; asked <= kAllRights; ++asked) {
    if ((asked & rights) == asked) requests |= RequestOf(asked);
  }
  return requests;
}

bool IsIn(const std::vector<uint32_t>& groups, uint32_t group) {
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// What one neither the owner nor a named user may ask, in the groups given. Every entry of a
// group it is in counts, the owning group's and a named entry for the same group alike; a
// request is granted where one entry grants the whole of it. In none of them it holds the
// others' rights.
Requests AsMember(const Rights& rights, uint32_t owningGroup, const std::vector<uint32_t>& in) {
  bool member = false;
  Requests granted = 0;
  if (IsIn(in, owningGroup)) {
    member = true;
    granted |= Grants(rights.group);
  }
  for (const auto& [group, bits] : rights.groups) {
    if (!IsIn(in, group)) continue;
    member = true;
    granted |= Grants(bits);
  }
  return member ? granted : Grants(rights.others);
}

// What the user may ask of the file were it owner's and owningGroup's, in the groups given.
Requests AsUser(const Rights& rights, uint32_t owner, uint32_t owningGroup, uint32_t user,
                const std::vector<uint32_t>& in) {
  if (user == owner) return Grants(rights.owner);
  for (const auto& [named, bits] : rights.users) {
    if (named == user) return Grants(bits);
  }
  return AsMember(rights, owningGroup, in);
}

// The requests of a change worth telling: each right alone, and rights asked at once where no
// fewer of them change (who may no longer read and write at once may no longer read, write and
// run at once either).
Requests Telling(Requests changed) {
  Requests telling = 0;
  for (unsigned asked = 1; asked <= kAllRights; ++asked) {
    if ((changed & RequestOf(asked)) == 0) continue;
    bool fewerChanged = false;
    for (unsigned part = (asked - 1) & asked; part != 0; part = (part - 1) & asked) {
      if ((changed & RequestOf(part)) != 0) fewerChanged = true;
    }
    if (!fewerChanged) telling |= RequestOf(asked);
  }
  return telling;
}

std::string RightsWords(unsigned bits) {
  static constexpr std::pair<unsigned, const char*> kWords[] = {
      {kReadRight, "read"}, {kWriteRight, "write"}, {kRunRight, "run"}};
  std::string words;
  for (const auto& [bit, word] : kWords) {
    if ((bits & bit) == 0) continue;
    if (!words.empty()) words += (bits & (bit - 1)) != 0 ? ", " : " and ";
    words += word;
  }
  return words;
}

// "the right to read and write it", "the right to read it, and to write and run it at once".
std::string RequestWords(Requests changed) {
  const Requests telling = Telling(changed);
  unsigned alone = 0;
  std::vector<std::string> parts;
  for (unsigned asked = 1; asked <= kAllRights; ++asked) {
    if ((telling & RequestOf(asked)) == 0) continue;
    if ((asked & (asked - 1)) == 0) {
      alone |= asked;
    } else {
      parts.push_back(RightsWords(asked) + " it at once");
    }
  }
  if (alone != 0) parts.insert(parts.begin(), RightsWords(alone) + " it");
  std::string words = "the right to ";
  for (size_t i = 0; i < parts.size(); ++i) words += (i == 0 ? "" : ", and to ") + parts[i];
  return words;
}

std::string GroupsWords(const std::vector<uint32_t>& groups) {
  std::string words = groups.size() == 1 ? "members of group " : "members of groups ";
  for (size_t i = 0; i < groups.size(); ++i) {
    if (i > 0) words += i + 1 == groups.size() ? " and " : ", ";
    words += std::to_string(groups[i]);
  }
  return words;
}

}  // namespace

bool RightsChanges(const FileSettings& old, uint32_t uid, uint32_t gid, std::vector<RightsChange>* changes) {
  changes->clear();
  Rights rights;
  if (!RightsOf(old, &rights)) return false;
  // The groups whose members' rights may differ: the two owning groups, and of the named
  // groups one of each entry (the others of the same entry are as good as it).
  std::vector<uint32_t> groups = {old.gid};
  if (gid != old.gid) groups.push_back(gid);
  std::vector<std::pair<uint32_t, unsigned>> named = rights.groups;
  std::sort(named.begin(), named.end());
  unsigned entriesSeen = 0;
  for (const auto& [group, bits] : named) {
    if (group == old.gid || group == gid || (entriesSeen & (1u << bits)) != 0) continue;
    entriesSeen |= 1u << bits;
    groups.push_back(group);
  }
  // Every choice of them, the fewest groups first.
  std::vector<unsigned> choices(1u << groups.size());
  std::iota(choices.begin(), choices.end(), 0u);
  std::stable_sort(choices.begin(), choices.end(),
                   [](unsigned a, unsigned b) { return std::popcount(a) < std::popcount(b); });

  RightsChange oldOwner{RightsChange::Who::kOldOwner, old.uid, {}, 0, 0};
  RightsChange newOwner{RightsChange::Who::kNewOwner, uid, {}, 0, 0};
  std::vector<RightsChange> members;
  Requests toldGained = 0, toldLost = 0;
  const auto add = [](RightsChange* change, Requests before, Requests after) {
    change->gained |= after & ~before;
    change->lost |= before & ~after;
  };
  for (const unsigned choice : choices) {
    std::vector<uint32_t> in;
    for (size_t i = 0; i < groups.size(); ++i) {
      if ((choice >> i) & 1) in.push_back(groups[i]);
    }
    if (uid != old.uid) {
      for (RightsChange* owner : {&oldOwner, &newOwner}) {
        add(owner, AsUser(rights, old.uid, old.gid, owner->user, in), AsUser(rights, uid, gid, owner->user, in));
      }
    }
    if (gid == old.gid) continue;
    RightsChange change{RightsChange::Who::kMembers, 0, in, 0, 0};
    add(&change, AsMember(rights, old.gid, in), AsMember(rights, gid, in));
    if ((Telling(change.gained) & ~toldGained) == 0 && (Telling(change.lost) & ~toldLost) == 0) continue;
    toldGained |= Telling(change.gained);
    toldLost |= Telling(change.lost);
    members.push_back(std::move(change));
  }
  for (RightsChange* owner : {&oldOwner, &newOwner}) {
    if (owner->gained != 0 || owner->lost != 0) changes->push_back(*owner);
  }
  changes->insert(changes->end(), members.begin(), members.end());
  return true;
}

std::string WhoseRightsChange(const FileSettings& old, uint32_t uid, uint32_t gid) {
  std::vector<RightsChange> changes;
  if (!RightsChanges(old, uid, gid, &changes)) return "its access list cannot be read, so no one can tell who would gain";
  std::string said;
  for (const RightsChange& change : changes) {
    std::string who = change.who == RightsChange::Who::kOldOwner   ? "its owner " + std::to_string(change.user)
                      : change.who == RightsChange::Who::kNewOwner ? "user " + std::to_string(change.user)
                                                                   : GroupsWords(change.groups);
    std::string what;
    if (change.gained != 0) what = "gain " + RequestWords(change.gained);
    if (change.lost != 0) what += (what.empty() ? "lose " : " and lose ") + RequestWords(change.lost);
    said += (said.empty() ? "" : ", ") + who + " would " + what;
  }
  return said;
}

}  // namespace platform
