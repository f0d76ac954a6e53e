#include "platform/system/file_rights.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace platform {

void PrintTo(const RightsChange& change, std::ostream* out) {
  *out << (change.who == RightsChange::Who::kOldOwner   ? "old owner "
           : change.who == RightsChange::Who::kNewOwner ? "new owner "
                                                        : "members of")
       << (change.who == RightsChange::Who::kMembers ? "" : std::to_string(change.user));
  for (const uint32_t group : change.groups) *out << " " << group;
  *out << ": gained requests 0x" << std::hex << change.gained << ", lost 0x" << change.lost << std::dec;
}

}  // namespace platform

namespace {

using platform::FileSettings;
using platform::RequestOf;
using platform::Requests;
using platform::RightsChange;
using testing_support::ScopedTempDir;

// The users and groups the files are made of: owners, named users, a user named nowhere, and
// the groups.
constexpr uint32_t kOwners[] = {1234, 1000, 65534};
constexpr uint32_t kNamedUsers[] = {1234, 1000, 65534, 4242};
constexpr uint32_t kStranger = 5555;
constexpr uint32_t kGroups[] = {4321, 65534, 777, 1234};
constexpr uint32_t kNewOwner = 65534;
constexpr uint32_t kNoEntryId = 0xFFFFFFFF;
constexpr uint32_t kGroupOfNone = 5555;  // the primary group of a user in none of kGroups

constexpr Requests kSingles = (1u << 1) | (1u << 2) | (1u << 4);

// A file's access list as the system keeps it: tag, rights, id.
std::string ListBytes(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries) {
  std::string bytes;
  const auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& [tag, rights, id] : entries) {
    put(tag, 2);
    put(rights, 2);
    put(id, 4);
  }
  return bytes;
}

// A user asking: its id and the groups it is in.
struct Asker {
  uint32_t uid;
  std::vector<gid_t> groups;
};

// What each asker may ask of each file, as the system answers in a child process of the
// asker's ids (a few at a time): per asker, per file, the requests granted.
std::vector<std::vector<Requests>> SystemsAnswers(const std::string& folder, const std::vector<std::string>& files,
                                                  const std::vector<Asker>& askers) {
  constexpr size_t kAtOnce = 4;
  std::vector<std::vector<Requests>> answers(askers.size(), std::vector<Requests>(files.size()));
  for (size_t first = 0; first < askers.size(); first += kAtOnce) {
    std::vector<std::pair<pid_t, int>> children;
    for (size_t a = first; a < askers.size() && a < first + kAtOnce; ++a) {
      int pipeEnds[2];
      EXPECT_EQ(pipe(pipeEnds), 0);
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        close(pipeEnds[0]);
        const Asker& asker = askers[a];
        const gid_t primary = asker.groups.empty() ? kGroupOfNone : asker.groups.front();
        if (setgroups(asker.groups.size(), asker.groups.data()) != 0 || setresgid(primary, primary, primary) != 0 ||
            setresuid(asker.uid, asker.uid, asker.uid) != 0) {
          _exit(10);
        }
        const int at = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        std::vector<unsigned char> granted(files.size());
        for (size_t f = 0; f < files.size(); ++f) {
          for (unsigned asked = 1; asked <= 7; ++asked) {
            if (faccessat(at, files[f].c_str(), static_cast<int>(asked), AT_EACCESS) == 0) {
              granted[f] |= 1u << (asked - 1);
            }
          }
        }
        size_t sent = 0;
        while (sent < granted.size()) {
          const ssize_t n = write(pipeEnds[1], granted.data() + sent, granted.size() - sent);
          if (n <= 0) _exit(11);
          sent += static_cast<size_t>(n);
        }
        _exit(0);
      }
      close(pipeEnds[1]);
      children.emplace_back(child, pipeEnds[0]);
    }
    for (size_t c = 0; c < children.size(); ++c) {
      const auto [child, from] = children[c];
      std::vector<unsigned char> granted(files.size());
      size_t got = 0;
      while (got < granted.size()) {
        const ssize_t n = read(from, granted.data() + got, granted.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      close(from);
      int status = 0;
      EXPECT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(got, granted.size());
      for (size_t f = 0; f < files.size(); ++f) answers[first + c][f] = static_cast<Requests>(granted[f]) << 1;
    }
  }
  return answers;
}

std::string Printed(const FileSettings& file, uint32_t uid, uint32_t gid) {
  char said[96];
  std::snprintf(said, sizeof said, "%u:%u %03o made %u:%u, list", file.uid, file.gid, file.bits, uid, gid);
  std::string printed = said;
  for (const auto& [name, value] : file.attributes) {
    for (size_t at = 4; at + 8 <= value.size(); at += 8) {
      const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(value[at + i])); };
      const uint32_t id = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
      printed += " " + std::to_string(byte(0)) + ":" + std::to_string(byte(2)) +
                 (id == kNoEntryId ? std::string() : ":" + std::to_string(id));
    }
  }
  return printed;
}

// Files of random owners, groups, bits and access lists (half of them with entries mostly
// alike, where few changes and near misses lie), each made another's as a writer who may not
// keep its owner or group would make it: whose rights RightsChanges says would change, and
// how, is whose the system's answers show changed. The old and the new owner: what each
// gains and loses in some of the groups it may be in. The members of the file's groups: each
// choice of groups named shows the change named, and every right any choice gains or loses is
// named for some choice, as is a change of rights asked at once where none of them changes
// alone. Everyone else: nothing changes.
TEST(FileRights, WhoseRightsChangeIsWhatTheSystemAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make files of others and ask as them";
  ScopedTempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string probe = dir.File("probe");
  close(open(probe.c_str(), O_CREAT | O_WRONLY, 0600));
  const std::string probeList = ListBytes({{1, 6, kNoEntryId}, {2, 4, 1000}, {4, 4, kNoEntryId}, {0x10, 4, kNoEntryId}, {0x20, 0, kNoEntryId}});
  if (setxattr(probe.c_str(), platform::kAccessListAttribute, probeList.data(), probeList.size(), 0) != 0) {
    GTEST_SKIP() << "the test folder's file system keeps no access lists: " << std::strerror(errno);
  }
  unlink(probe.c_str());

  constexpr int kFiles = 800;
  std::mt19937 random(104);
  const auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  struct Case {
    FileSettings old;
    uint32_t uid, gid;
  };
  std::vector<Case> cases;
  std::vector<std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    const bool alike = i % 2 == 0;
    const unsigned common = pick(8);
    const auto rights = [&]() -> uint16_t { return static_cast<uint16_t>(alike && pick(10) < 7 ? common : pick(8)); };
    const uint32_t oldUid = kOwners[pick(3)], oldGid = kGroups[pick(4)];
    // The writer's group, or the old one where the writer is in it.
    const uint32_t newGid = pick(2) ? kNewOwner : oldGid;
    if (oldUid == kNewOwner && oldGid == newGid) {
      --i;
      continue;
    }
    mode_t bits = static_cast<mode_t>(rights() << 6 | rights() << 3 | rights());
    std::string list;
    if (pick(10) < 6) {
      std::vector<uint32_t> users(std::begin(kNamedUsers), std::end(kNamedUsers));
      std::vector<uint32_t> groups(std::begin(kGroups), std::end(kGroups));
      std::shuffle(users.begin(), users.end(), random);
      std::shuffle(groups.begin(), groups.end(), random);
      users.resize(pick(3));
      groups.resize(pick(4));
      std::sort(users.begin(), users.end());
      std::sort(groups.begin(), groups.end());
      const uint16_t mask = alike && pick(2) ? 7 : rights();
      std::vector<std::tuple<uint16_t, uint16_t, uint32_t>> entries = {{1, static_cast<uint16_t>(bits >> 6), kNoEntryId}};
      for (const uint32_t user : users) entries.emplace_back(2, rights(), user);
      entries.emplace_back(4, rights(), kNoEntryId);
      for (const uint32_t group : groups) entries.emplace_back(8, rights(), group);
      entries.emplace_back(0x10, mask, kNoEntryId);
      entries.emplace_back(0x20, static_cast<uint16_t>(bits & 7), kNoEntryId);
      list = ListBytes(entries);
      bits = (bits & 0707) | static_cast<mode_t>(mask << 3);
    }
    for (const bool made : {false, true}) {
      const std::string name = std::to_string(i) + (made ? "-made" : "-old");
      const std::string path = dir.File(name);
      const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
      ASSERT_EQ(chown(path.c_str(), made ? kNewOwner : oldUid, made ? newGid : oldGid), 0);
      ASSERT_EQ(chmod(path.c_str(), bits), 0);
      if (!list.empty()) {
        ASSERT_EQ(setxattr(path.c_str(), platform::kAccessListAttribute, list.data(), list.size(), 0), 0);
      }
      files.push_back(name);
    }
    // The settings as the system keeps them (a list it finds the bits say all of is dropped).
    FileSettings old;
    old.regular = true;
    old.uid = oldUid;
    old.gid = oldGid;
    struct stat st {};
    ASSERT_EQ(stat(dir.File(files[files.size() - 2]).c_str(), &st), 0);
    old.bits = st.st_mode & 0777;
    char kept[1024];
    const ssize_t size = getxattr(dir.File(files[files.size() - 2]).c_str(), platform::kAccessListAttribute, kept,
                                  sizeof kept);
    if (size > 0) old.attributes.emplace_back(platform::kAccessListAttribute, std::string(kept, static_cast<size_t>(size)));
    cases.push_back({old, kNewOwner, newGid});
  }
  std::vector<Asker> askers;
  for (const uint32_t uid : {1234u, 1000u, 65534u, 4242u, kStranger}) {
    for (unsigned choice = 0; choice < 16; ++choice) {
      Asker asker{uid, {}};
      for (unsigned g = 0; g < 4; ++g) {
        if ((choice >> g) & 1) asker.groups.push_back(kGroups[g]);
      }
      askers.push_back(asker);
    }
  }
  const std::vector<std::vector<Requests>> answers = SystemsAnswers(dir.path(), files, askers);

  int refused = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Printed(c.old, c.uid, c.gid));
    std::vector<RightsChange> changes;
    ASSERT_TRUE(platform::RightsChanges(c.old, c.uid, c.gid, &changes));
    if (!changes.empty()) ++refused;
    const auto before = [&](size_t a) { return answers[a][2 * i]; };
    const auto after = [&](size_t a) { return answers[a][2 * i + 1]; };
    bool anyChange = false;
    for (size_t a = 0; a < askers.size(); ++a) anyChange |= before(a) != after(a);
    EXPECT_EQ(!changes.empty(), anyChange);

    // The owners, in any groups.
    for (const auto& [who, user] : {std::pair{RightsChange::Who::kOldOwner, c.old.uid},
                                    std::pair{RightsChange::Who::kNewOwner, c.uid}}) {
      RightsChange shown;
      shown.who = who;
      shown.user = user;
      for (size_t a = 0; a < askers.size(); ++a) {
        if (askers[a].uid != user || c.old.uid == c.uid) continue;
        shown.gained |= after(a) & ~before(a);
        shown.lost |= before(a) & ~after(a);
      }
      const auto said = std::find_if(changes.begin(), changes.end(),
                                     [&](const RightsChange& change) { return change.who == who; });
      RightsChange none = shown;
      none.gained = none.lost = 0;
      EXPECT_EQ(said == changes.end() ? none : *said, shown);
    }
    // The members: each choice named, as the system shows it for one in exactly those groups.
    Requests toldGained = 0, toldLost = 0;
    for (const RightsChange& change : changes) {
      if (change.who != RightsChange::Who::kMembers) continue;
      toldGained |= change.gained;
      toldLost |= change.lost;
      std::vector<gid_t> in(change.groups.begin(), change.groups.end());
      std::sort(in.begin(), in.end());
      bool asked = false;
      for (size_t a = 0; a < askers.size(); ++a) {
        std::vector<gid_t> its = askers[a].groups;
        std::sort(its.begin(), its.end());
        if (askers[a].uid != kStranger || its != in) continue;
        asked = true;
        EXPECT_EQ(change.gained, after(a) & ~before(a));
        EXPECT_EQ(change.lost, before(a) & ~after(a));
      }
      EXPECT_TRUE(asked) << "the groups named are the file's";
    }
    // Every other user's change told: each right alone, or rights asked at once that change
    // for someone when none of them does alone.
    for (size_t a = 0; a < askers.size(); ++a) {
      if (askers[a].uid == c.old.uid || askers[a].uid == c.uid) continue;
      const Requests gained = after(a) & ~before(a), lost = before(a) & ~after(a);
      EXPECT_EQ(gained & kSingles & ~toldGained, 0u) << "user " << askers[a].uid;
      EXPECT_EQ(lost & kSingles & ~toldLost, 0u) << "user " << askers[a].uid;
      if (gained != 0 && (gained & kSingles) == 0) { EXPECT_NE(toldGained & ~kSingles, 0u); }
      if (lost != 0 && (lost & kSingles) == 0) { EXPECT_NE(toldLost & ~kSingles, 0u); }
    }
  }
  std::printf("%d of %zu files refused: someone's rights change\n", refused, cases.size());
}

}  // namespace
