#include "platform/system/file_replace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "runtime/api.h"
#include "runtime/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::EndKind;
using platform::FailingFileReplacer;
using platform::PendingReplace;
using platform::ReplaceResult;
using platform::ReplaceStep;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

const std::string kOld(512, 'o');
const std::string kNew = [] {
  std::string bytes(512, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  return bytes;
}();

// Files in the directory besides the one named.
int OtherFiles(const std::string& directory, const std::string& name) {
  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename() != name) ++others;
  }
  return others;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  ~FileReplaceTest() override { platform::SetFileReplacer(nullptr); }

  ReplaceResult Replace(const std::string& name, const std::string& bytes) {
    return platform::GetFileReplacer().Replace(dir_.File(name), bytes.data(), bytes.size());
  }

  ScopedTempDir dir_;
};

TEST_F(FileReplaceTest, MakesAndReplacesWholeFiles) {
  ASSERT_TRUE(Replace("save.dat", kOld).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("save.dat")), kOld);
  ASSERT_TRUE(Replace("save.dat", kNew.substr(0, 50)).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("save.dat")), kNew.substr(0, 50)) << "a shorter content leaves no tail";
  ASSERT_TRUE(Replace("save.dat", "").ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("save.dat")), "");
  EXPECT_EQ(OtherFiles(dir_.path(), "save.dat"), 0) << "no temporary file is left";
}

// The names a temporary file of the file at path may take.
bool IsTemporaryName(const std::string& name, const std::string& of) {
  return std::regex_match(name, std::regex("\\." + std::regex_replace(of, std::regex("\\."), "\\.") +
                                           "\\.[0-9a-f]{16}\\.replacing"));
}

mode_t PermissionBits(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A write killed midway in a child process: what it left beside the file.
std::string KilledWriteLeaves(const std::string& path) {
  FailingFileReplacer dying;
  const pid_t child = fork();
  if (child == 0) {
    dying.DieAt(ReplaceStep::kWrite, 100);
    dying.Replace(path, kNew.data(), kNew.size());
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    const std::string name = entry.path().filename();
    if (IsTemporaryName(name, std::filesystem::path(path).filename())) return name;
  }
  return "";
}

// Each replacement writes a temporary file under a name of its own, never one a user could
// have: what a killed write left is cleared at the file's next write, and nothing else is.
TEST_F(FileReplaceTest, OnlyWhatAKilledWriteLeftIsCleared) {
  WriteFileBytes(dir_.File("pre.dat"), kOld);
  const std::string left = KilledWriteLeaves(dir_.File("pre.dat"));
  ASSERT_FALSE(left.empty()) << "the killed write left its temporary file";
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kOld);
  const struct {
    const char* name;
    const char* what;
  } kUsers[] = {
      {"pre.dat.tmp", "the name every write once took"},
      {".pre.dat.tmp", "a hidden one"},
      {".pre.dat.0123456789ABCDEF.replacing", "capital digits"},
      {".pre.dat.0123456789abcde.replacing", "one digit short"},
      {".pre.dat.0123456789abcdef.replacing.txt", "a longer name"},
      {"x.pre.dat.0123456789abcdef.replacing", "another start"},
  };
  for (const auto& user : kUsers) WriteFileBytes(dir_.File(user.name), user.what);
  // The game's own names, but no file it made: a folder and a link.
  std::filesystem::create_directories(dir_.File(".pre.dat.00000000000000aa.replacing/inside"));
  std::filesystem::create_symlink("pre.dat.tmp", dir_.File(".pre.dat.00000000000000bb.replacing"));
  // Another replacement of the same file, still writing.
  PendingReplace writing;
  ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File("pre.dat"), &writing).ok());
  EXPECT_TRUE(IsTemporaryName(std::filesystem::path(writing.temporary).filename(), "pre.dat")) << writing.temporary;

  ASSERT_TRUE(Replace("pre.dat", kNew).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kNew);
  EXPECT_FALSE(FileExists(dir_.File(left))) << "what the killed write left";
  for (const auto& user : kUsers) EXPECT_EQ(ReadFileBytes(dir_.File(user.name)), user.what) << user.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File(".pre.dat.00000000000000aa.replacing/inside")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(".pre.dat.00000000000000bb.replacing")));
  EXPECT_TRUE(FileExists(writing.temporary)) << "a write in progress is no litter";
  ASSERT_TRUE(platform::GetFileReplacer().Append(&writing, kOld.data(), kOld.size()).ok());
  ASSERT_TRUE(platform::GetFileReplacer().Finish(&writing).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kOld);
  EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 8) << "the user's six names, the folder and the link";
}

// Two replacements of one file at once never share a temporary file: each finished one
// leaves the file whole, and the last to finish stays.
TEST_F(FileReplaceTest, TwoReplacementsOfOneFileEachPutAWholeBody) {
  WriteFileBytes(dir_.File("out.bin"), kOld);
  WriteFileBytes(dir_.File("out.bin.tmp"), "the user's");
  platform::FileReplacer& replacer = platform::GetFileReplacer();
  const std::string first = kNew.substr(0, 20), second = kNew.substr(100, 300);
  PendingReplace a, b;
  ASSERT_TRUE(replacer.Begin(dir_.File("out.bin"), &a).ok());
  ASSERT_TRUE(replacer.Begin(dir_.File("out.bin"), &b).ok());
  EXPECT_NE(a.temporary, b.temporary);
  ASSERT_TRUE(replacer.Append(&a, first.data(), 5).ok());
  ASSERT_TRUE(replacer.Append(&b, second.data(), second.size()).ok());
  ASSERT_TRUE(replacer.Append(&a, first.data() + 5, first.size() - 5).ok());
  ASSERT_TRUE(replacer.Finish(&a).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("out.bin")), first);
  ASSERT_TRUE(replacer.Finish(&b).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("out.bin")), second);
  EXPECT_EQ(ReadFileBytes(dir_.File("out.bin.tmp")), "the user's");
  EXPECT_EQ(OtherFiles(dir_.path(), "out.bin"), 1);

  // A folder under the name every write once took stands in no write's way.
  std::filesystem::create_directories(dir_.File("save1.dat.tmp"));
  ASSERT_TRUE(Replace("save1.dat", kNew).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("save1.dat")), kNew);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("save1.dat.tmp")));
}

// Moves the file at from to to as between two drives (each folder a file system of its own):
// 0 or an errno value.
int MoveBetweenDrives(const std::string& from, const std::string& to) {
  FailingFileReplacer twoDrives;
  twoDrives.SplitFolders(true);
  platform::SetFileReplacer(&twoDrives);
  const int moved = platform::GetFileReplacer().Move(from, to);
  platform::SetFileReplacer(nullptr);
  return moved;
}

// The new file has the old one's permission bits (a private file stays private), the file a
// link leads to included; the temporary file is never wider than the old file; a new file
// takes what the umask leaves.
TEST_F(FileReplaceTest, TheNewFileKeepsThePermissionBits) {
  std::filesystem::create_directories(dir_.File("elsewhere"));
  std::filesystem::create_symlink(dir_.File("elsewhere/target.dat"), dir_.File("link.dat"));
  const mode_t before = umask(022);
  for (const mode_t umaskNow : {022, 077}) {
    umask(umaskNow);
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
      for (const char* name : {"save1.dat", "link.dat"}) {
        SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode) + " umask " + std::to_string(umaskNow));
        const std::string file = std::string(name) == "link.dat" ? dir_.File("elsewhere/target.dat") : dir_.File(name);
        std::filesystem::remove(file);
        WriteFileBytes(file, kOld);
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        PendingReplace pending;
        ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File(name), &pending).ok());
        EXPECT_EQ(PermissionBits(pending.temporary) & ~mode, 0u) << "the bytes are never more open than they were";
        ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kNew.data(), kNew.size()).ok());
        ASSERT_TRUE(platform::GetFileReplacer().Finish(&pending).ok());
        EXPECT_EQ(PermissionBits(file), mode);
        EXPECT_EQ(ReadFileBytes(file), kNew);
      }
    }
    // Narrowed while the bytes came: the new file has the bits the old one has at the end.
    WriteFileBytes(dir_.File("narrowed.dat"), kOld);
    ASSERT_EQ(chmod(dir_.File("narrowed.dat").c_str(), 0644), 0);
    PendingReplace narrowing;
    ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File("narrowed.dat"), &narrowing).ok());
    ASSERT_TRUE(platform::GetFileReplacer().Append(&narrowing, kNew.data(), kNew.size()).ok());
    ASSERT_EQ(chmod(dir_.File("narrowed.dat").c_str(), 0600), 0);
    ASSERT_TRUE(platform::GetFileReplacer().Finish(&narrowing).ok());
    EXPECT_EQ(PermissionBits(dir_.File("narrowed.dat")), 0600u) << "narrowed while the bytes came";
    std::filesystem::remove(dir_.File("new.dat"));
    ASSERT_TRUE(Replace("new.dat", kNew).ok());
    EXPECT_EQ(PermissionBits(dir_.File("new.dat")), 0666u & ~umaskNow);
    // A move between two drives makes its copy with the moved file's bits.
    std::filesystem::remove(dir_.File("elsewhere/moved.dat"));
    WriteFileBytes(dir_.File("private.dat"), kOld);
    ASSERT_EQ(chmod(dir_.File("private.dat").c_str(), 0600), 0);
    ASSERT_EQ(MoveBetweenDrives(dir_.File("private.dat"), dir_.File("elsewhere/moved.dat")), 0);
    EXPECT_EQ(PermissionBits(dir_.File("elsewhere/moved.dat")), 0600u);
    EXPECT_EQ(ReadFileBytes(dir_.File("elsewhere/moved.dat")), kOld);
  }
  umask(before);
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("link.dat")));
}

// What a file has beside its bytes and its permission bits: owner, group and every extended
// attribute (the access list among them), by name.
struct Kept {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t bits = 0;
  std::map<std::string, std::string> attributes;
  bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Kept& kept) {
  out << kept.uid << ":" << kept.gid << " mode " << std::oct << kept.bits << std::dec;
  for (const auto& [name, value] : kept.attributes) out << " " << name << "(" << value.size() << " bytes)";
  return out;
}

Kept WhatItHas(const std::string& path) {
  Kept kept;
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  kept.uid = st.st_uid;
  kept.gid = st.st_gid;
  kept.bits = st.st_mode & 07777;
  char names[4096];
  const ssize_t size = llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[1024];
    const ssize_t length = lgetxattr(path.c_str(), names + at, value, sizeof value);
    EXPECT_GE(length, 0) << names + at;
    kept.attributes[names + at] = std::string(value, static_cast<size_t>(std::max<ssize_t>(length, 0)));
  }
  return kept;
}

// An access list as the system keeps it in "system.posix_acl_access": a version, then entries
// of a tag, the rights (4 read, 2 write, 1 run) and a user or group id, little-endian.
constexpr uint16_t kOwnerEntry = 0x01, kUserEntry = 0x02, kGroupEntry = 0x04, kNamedGroupEntry = 0x08,
                   kMaskEntry = 0x10, kOthersEntry = 0x20;
struct AclEntry {
  uint16_t tag;
  uint16_t rights;
  uint32_t id;
};
std::string AccessList(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  const auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.rights, 2);
    put(entry.id, 4);
  }
  return bytes;
}
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr uid_t kSomeone = 1234;
constexpr gid_t kSomeGroup = 4321;

// The new file has what the old one had beside its bytes, and so has the temporary file from
// the start (it is never more open than the old one): its owner, its group (a setgid folder's
// group is the folder's, not the file's), an access list that keeps a user out or lets one in,
// and no access list where the folder gives its new files one that lets a user in, the
// user's own attributes; the file a link leads to included, and a copy that moves a file
// between two drives. Rows the system lets the test make only as the superuser (another
// owner) or as a member of two groups (the setgid folder) are skipped otherwise, and said so.
TEST_F(FileReplaceTest, TheNewFileKeepsWhatTheOldOneHad) {
  WriteFileBytes(dir_.File("probe"), "");
  if (setxattr(dir_.File("probe").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the test folder's file system keeps no user attributes: " << std::strerror(errno);
  }
  const bool root = geteuid() == 0;
  const std::string denies = AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 0, kSomeone}, {kGroupEntry, 4, kNoId},
                                         {kMaskEntry, 4, kNoId}, {kOthersEntry, 4, kNoId}});
  const std::string grants = AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 6, kSomeone}, {kGroupEntry, 0, kNoId},
                                         {kMaskEntry, 6, kNoId}, {kOthersEntry, 0, kNoId}});
  const bool lists = setxattr(dir_.File("probe").c_str(), kAccessList, denies.data(), denies.size(), 0) == 0;
  if (!lists) std::printf("the test folder's file system keeps no access lists: those rows are skipped\n");
  // A group of the test's other than its own, for a setgid folder.
  gid_t other = root ? kSomeGroup : getegid();
  if (!root) {
    gid_t groups[64];
    const int count = getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
      if (groups[i] != getegid()) other = groups[i];
    }
  }
  std::filesystem::create_directories(dir_.File("plain"));
  std::filesystem::create_directories(dir_.File("shared"));
  // A folder that gives its new files an access list letting a user in.
  std::filesystem::create_directories(dir_.File("giving"));
  if (lists) {
    ASSERT_EQ(setxattr(dir_.File("giving").c_str(), "system.posix_acl_default", grants.data(), grants.size(), 0), 0);
  }
  const bool setgid = other != getegid() && chown(dir_.File("shared").c_str(), static_cast<uid_t>(-1), other) == 0 &&
                      chmod(dir_.File("shared").c_str(), 02775) == 0;
  if (!root) std::printf("not the superuser: the row of another owner is skipped\n");
  if (!setgid) std::printf("no second group to give a folder: the setgid folder's row is skipped\n");
  const struct {
    const char* name;
    const char* folder;
    mode_t mode;
    std::string accessList;  // "" none
    bool note;               // a user attribute
    bool otherOwner;         // kSomeone's, group kSomeGroup
  } kRows[] = {
      {"an entry that keeps a user out", "plain", 0644, denies, false, false},
      {"an entry that lets a user in", "plain", 0600, grants, false, false},
      {"a user attribute", "plain", 0640, "", true, false},
      {"an access list and a user attribute", "plain", 0644, denies, true, false},
      {"another owner", "plain", 0640, "", false, true},
      {"another owner with an access list", "plain", 0640, grants, true, true},
      {"the file's own group in a setgid folder", "shared", 0660, "", false, false},
      {"no access list in a folder that gives one", "giving", 0640, "", false, false},
      {"its own access list in a folder that gives another", "giving", 0644, denies, false, false},
  };
  for (const auto& row : kRows) {
    const bool giving = std::string(row.folder) == "giving";
    if (((!row.accessList.empty() || giving) && !lists) || (row.otherOwner && !root) ||
        (std::string(row.folder) == "shared" && !setgid)) {
      continue;
    }
    const std::string file = dir_.File(std::string(row.folder) + "/save1.dat");
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (throughLink ? " through a link" : ""));
      std::filesystem::remove(file);
      WriteFileBytes(file, kOld);
      ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), getegid()), 0);
      ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
      if (row.otherOwner) { ASSERT_EQ(chown(file.c_str(), kSomeone, kSomeGroup), 0); }
      if (giving) { ASSERT_EQ(removexattr(file.c_str(), kAccessList), 0) << "the player took the folder's list away"; }
      if (!row.accessList.empty()) {
        ASSERT_EQ(setxattr(file.c_str(), kAccessList, row.accessList.data(), row.accessList.size(), 0), 0);
      }
      if (row.note) { ASSERT_EQ(setxattr(file.c_str(), "user.note", "mine", 4, 0), 0); }
      const Kept had = WhatItHas(file);
      std::filesystem::remove(dir_.File("link.dat"));
      std::filesystem::create_symlink(file, dir_.File("link.dat"));
      PendingReplace pending;
      ASSERT_TRUE(platform::GetFileReplacer().Begin(throughLink ? dir_.File("link.dat") : file, &pending).ok());
      EXPECT_EQ(WhatItHas(pending.temporary), had) << "the temporary file, before any byte is in it";
      ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kNew.data(), kNew.size()).ok());
      ASSERT_TRUE(platform::GetFileReplacer().Finish(&pending).ok());
      EXPECT_EQ(WhatItHas(file), had);
      EXPECT_EQ(ReadFileBytes(file), kNew);
    }
  }
  // An entry that keeps a user out, added while the bytes came: the new file has it.
  if (lists) {
    const std::string file = dir_.File("plain/narrowed.dat");
    WriteFileBytes(file, kOld);
    PendingReplace pending;
    ASSERT_TRUE(platform::GetFileReplacer().Begin(file, &pending).ok());
    ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kNew.data(), kNew.size()).ok());
    ASSERT_EQ(setxattr(file.c_str(), kAccessList, denies.data(), denies.size(), 0), 0);
    const Kept had = WhatItHas(file);
    ASSERT_TRUE(platform::GetFileReplacer().Finish(&pending).ok());
    EXPECT_EQ(WhatItHas(file), had) << "narrowed while the bytes came";
  }
  // A move between two drives makes its copy with what the moved file has.
  if (lists) {
    std::filesystem::create_directories(dir_.File("elsewhere"));
    WriteFileBytes(dir_.File("moved.dat"), kOld);
    ASSERT_EQ(setxattr(dir_.File("moved.dat").c_str(), kAccessList, denies.data(), denies.size(), 0), 0);
    ASSERT_EQ(setxattr(dir_.File("moved.dat").c_str(), "user.note", "mine", 4, 0), 0);
    if (root) { ASSERT_EQ(chown(dir_.File("moved.dat").c_str(), kSomeone, kSomeGroup), 0); }
    const Kept had = WhatItHas(dir_.File("moved.dat"));
    ASSERT_EQ(MoveBetweenDrives(dir_.File("moved.dat"), dir_.File("elsewhere/moved.dat")), 0);
    EXPECT_EQ(WhatItHas(dir_.File("elsewhere/moved.dat")), had);
    EXPECT_FALSE(FileExists(dir_.File("moved.dat")));
  }
}

// What the old file is given while the new one's bytes go to the disk (a large file's flush
// takes long) is what the new file has at the rename: bits narrowed, an entry added that
// keeps a user out, another owner. Where it changes at every flush, the write is refused,
// named, and the old file stays.
TEST_F(FileReplaceTest, WhatTheFileIsGivenDuringTheFlushIsKept) {
  const bool root = geteuid() == 0;
  const std::string file = dir_.File("pre.dat");
  WriteFileBytes(dir_.File("probe"), "");
  const std::string probeList =
      AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 4, kNoId}, {kOthersEntry, 4, kNoId}});
  const bool lists = setxattr(dir_.File("probe").c_str(), kAccessList, probeList.data(), probeList.size(), 0) == 0;
  const std::string keepsOut = AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 0, kSomeone}, {kGroupEntry, 4, kNoId},
                                           {kMaskEntry, 4, kNoId}, {kOthersEntry, 4, kNoId}});
  const struct {
    const char* name;
    bool needsLists;
    bool needsRoot;
    std::function<void()> change;
  } kRows[] = {
      {"bits narrowed", false, false, [&] { ASSERT_EQ(chmod(file.c_str(), 0600), 0); }},
      {"an entry added that keeps a user out", true, false,
       [&] { ASSERT_EQ(setxattr(file.c_str(), kAccessList, keepsOut.data(), keepsOut.size(), 0), 0); }},
      {"another owner", false, true, [&] { ASSERT_EQ(chown(file.c_str(), kSomeone, kSomeGroup), 0); }},
  };
  for (const auto& row : kRows) {
    if ((row.needsLists && !lists) || (row.needsRoot && !root)) {
      std::printf("the row \"%s\" is skipped: %s\n", row.name,
                  row.needsRoot ? "not the superuser" : "the test folder's file system keeps no access lists");
      continue;
    }
    SCOPED_TRACE(row.name);
    std::filesystem::remove(file);
    WriteFileBytes(file, kOld);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    FailingFileReplacer flushing;
    bool changed = false;
    Kept atTheFlush;
    flushing.WatchSyncs([&](int) {
      if (changed) return;
      changed = true;
      row.change();
      atTheFlush = WhatItHas(file);
    });
    platform::SetFileReplacer(&flushing);
    const ReplaceResult replaced = Replace("pre.dat", kNew);
    platform::SetFileReplacer(nullptr);
    ASSERT_TRUE(replaced.ok()) << platform::ReplaceStepName(replaced.failedStep) << ": "
                               << std::strerror(replaced.error);
    EXPECT_TRUE(changed);
    EXPECT_EQ(WhatItHas(file), atTheFlush);
    EXPECT_EQ(ReadFileBytes(file), kNew);
    EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 1) << "the probe only";
  }
  // Changed again at every flush.
  WriteFileBytes(file, kOld);
  FailingFileReplacer restless;
  int flushes = 0;
  restless.WatchSyncs([&](int) { chmod(file.c_str(), ++flushes % 2 == 1 ? 0600 : 0640); });
  platform::SetFileReplacer(&restless);
  testing::internal::CaptureStderr();
  const ReplaceResult refused = Replace("pre.dat", kNew);
  const std::string said = testing::internal::GetCapturedStderr();
  platform::SetFileReplacer(nullptr);
  EXPECT_EQ(refused.failedStep, ReplaceStep::kKeep);
  EXPECT_EQ(refused.error, EAGAIN);
  EXPECT_NE(said.find("file replace: " + file + " is not written"), std::string::npos) << said;
  EXPECT_NE(said.find("kept changing"), std::string::npos) << said;
  EXPECT_EQ(ReadFileBytes(file), kOld);
  EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 1) << "the probe only";
}

// A file the writer may not write is not replaced: one without any write bit (the player's
// read-only mark, which holds against the superuser too), the file a link leads to included,
// and one made so while the bytes came. The old bytes and bits stay and no temporary file is
// left. A move between two drives is no replacement: it keeps a read-only file read-only.
TEST_F(FileReplaceTest, AFileWithoutWritePermissionIsNotReplaced) {
  std::filesystem::create_directories(dir_.File("elsewhere"));
  std::filesystem::create_symlink(dir_.File("elsewhere/target.dat"), dir_.File("link.dat"));
  for (const mode_t mode : {0444, 0400, 0555, 0}) {
    for (const char* name : {"pre.dat", "link.dat"}) {
      char trace[64];
      std::snprintf(trace, sizeof trace, "%s mode %04o", name, static_cast<unsigned>(mode));
      SCOPED_TRACE(trace);
      const bool link = std::string(name) == "link.dat";
      const std::string file = link ? dir_.File("elsewhere/target.dat") : dir_.File(name);
      std::filesystem::remove(file);
      WriteFileBytes(file, kOld);
      ASSERT_EQ(chmod(file.c_str(), mode), 0);
      const ReplaceResult result = Replace(name, kNew);
      EXPECT_EQ(result.failedStep, ReplaceStep::kAccess);
      EXPECT_EQ(result.error, EACCES);
      EXPECT_EQ(ReadFileBytes(file), kOld);
      EXPECT_EQ(PermissionBits(file), mode);
      EXPECT_EQ(OtherFiles(dir_.File("elsewhere"), "target.dat"), 0) << "no temporary file";
      EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 2) << "the folder and the link only";
      if (link) { EXPECT_TRUE(std::filesystem::is_symlink(dir_.File(name))); }
    }
  }
  // Made read-only while the bytes came.
  WriteFileBytes(dir_.File("save1.dat"), kOld);
  PendingReplace pending;
  ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File("save1.dat"), &pending).ok());
  ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kNew.data(), kNew.size()).ok());
  ASSERT_EQ(chmod(dir_.File("save1.dat").c_str(), 0444), 0);
  const ReplaceResult finished = platform::GetFileReplacer().Finish(&pending);
  EXPECT_EQ(finished.failedStep, ReplaceStep::kAccess);
  EXPECT_EQ(finished.error, EACCES);
  EXPECT_EQ(ReadFileBytes(dir_.File("save1.dat")), kOld);
  EXPECT_FALSE(FileExists(pending.temporary));

  ASSERT_EQ(MoveBetweenDrives(dir_.File("save1.dat"), dir_.File("elsewhere/save1.dat")), 0);
  EXPECT_EQ(PermissionBits(dir_.File("elsewhere/save1.dat")), 0444u);
  EXPECT_EQ(ReadFileBytes(dir_.File("elsewhere/save1.dat")), kOld);
}

// A replacement made by the unprivileged user nobody (in its own group and the groups given)
// in a child process: its failed step, error and what it said on the standard error.
struct NobodysWrite {
  ReplaceStep step = ReplaceStep::kNone;
  int error = 0;
  std::string said;
};
constexpr uid_t kNobodysId = 65534;
NobodysWrite ReplaceAsNobody(const std::string& path, const std::string& saidFile, mode_t mask,
                             const std::vector<gid_t>& groups = {}) {
  int result[2];
  EXPECT_EQ(pipe(result), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (freopen(saidFile.c_str(), "w", stderr) == nullptr || setgroups(groups.size(), groups.data()) != 0 ||
        setgid(kNobodysId) != 0 || setuid(kNobodysId) != 0) {
      _exit(10);
    }
    umask(mask);
    const ReplaceResult replaced = platform::GetFileReplacer().Replace(path, kNew.data(), kNew.size());
    const int sent[2] = {static_cast<int>(replaced.failedStep), replaced.error};
    std::fflush(stderr);
    _exit(write(result[1], sent, sizeof sent) == sizeof sent ? 0 : 11);
  }
  close(result[1]);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  int got[2] = {0, 0};
  EXPECT_EQ(read(result[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
  close(result[0]);
  return {static_cast<ReplaceStep>(got[0]), got[1], ReadFileBytes(saidFile)};
}

// A writer that is not the superuser, as the system lets it. Where it may not make the new
// file the old one's owner's or group's, it writes all the same and says so, once and only
// once the new file is in place, only where that gives no one a right to the file (read,
// write, run, or some of them at once) and takes none from anyone, the writer included,
// whatever groups each one is in: the permission bits, the mask, the named users' and groups'
// entries (a member of a group holds the owning group's entry and a named entry for the same
// group together) and the others' rights all weigh. Else the write is refused, naming everyone
// who would gain or lose and every right they would, and nothing that would not change; as
// for a file it may not write or an attribute it may not read (and so cannot carry), the old
// file stays. Its own file of its own group, or of a group it is in, is written without a
// word, under a umask that would take the writer's write bit away too. A write the folder
// refuses at the rename (one where only a file's owner may replace it) says nothing of what
// the new file lacked.
TEST_F(FileReplaceTest, AWriterWhoMayNotKeepWhatTheFileHadSaysSoOrRefuses) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can write as another user";
  WriteFileBytes(dir_.File("probe"), "");
  if (setxattr(dir_.File("probe").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the test folder's file system keeps no user attributes: " << std::strerror(errno);
  }
  const std::string probeList =
      AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 4, kNoId}, {kOthersEntry, 4, kNoId}});
  const bool lists = setxattr(dir_.File("probe").c_str(), kAccessList, probeList.data(), probeList.size(), 0) == 0;
  if (!lists) std::printf("the test folder's file system keeps no access lists: those rows are skipped\n");
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  std::filesystem::create_directories(dir_.File("open"));
  ASSERT_EQ(chmod(dir_.File("open").c_str(), 0777), 0);
  std::filesystem::create_directories(dir_.File("sticky"));
  ASSERT_EQ(chmod(dir_.File("sticky").c_str(), 01777), 0);
  constexpr gid_t kThirdGroup = 777;
  const uid_t n = kNobodysId;
  const struct {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    std::string accessList;  // "" none
    bool note;               // a user attribute
    std::vector<gid_t> groups;  // the writer's besides its own
    mode_t mask;
    ReplaceStep step;
    int error;
    // What the one line on the standard error says: where the owner or group refuses the
    // write, whose rights would change, the whole of it; else a part of the line.
    const char* said;
    bool sticky = false;  // in a folder where only a file's owner may replace it
  } kCases[] = {
      {"a file all may write", 0, 0, 0666, "", false, {}, 022, ReplaceStep::kNone, 0, "loses its owner and group (0:0"},
      {"a file all may write, in a folder where only its owner may replace it", 0, 0, 0666, "", false, {}, 022,
       ReplaceStep::kRename, EPERM, "", true},
      {"a file only its owner may write", 0, 0, 0644, "", false, {}, 022, ReplaceStep::kAccess, EACCES, ""},
      {"an attribute the writer may not read", 0, 0, 0622, "", true, {}, 022, ReplaceStep::kKeep, EACCES,
       "its attribute user.note cannot be carried"},
      {"its own file under the umask 0277", n, n, 0644, "", true, {}, 0277, ReplaceStep::kNone, 0, ""},
      {"its own file of a group it is in", n, kSomeGroup, 0640, "", false, {kSomeGroup}, 022, ReplaceStep::kNone, 0,
       ""},
      {"its own private file of a group it is not in", n, kSomeGroup, 0600, "", false, {}, 022, ReplaceStep::kNone, 0,
       "loses its group (65534:4321"},
      {"its own file the group may read, of a group it is not in", n, kSomeGroup, 0640, "", false, {}, 022,
       ReplaceStep::kKeep, EPERM,
       "members of group 4321 would lose the right to read it, members of group 65534 would gain the right to read it"},
      {"its own file all may read but its group, of a group it is not in", n, kSomeGroup, 0604, "", false, {}, 022,
       ReplaceStep::kKeep, EPERM,
       "members of group 4321 would gain the right to read it, members of group 65534 would lose the right to read it"},
      {"its own file whose mask takes the group's rights", n, kSomeGroup, 0600,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 6, kNoId}, {kMaskEntry, 0, kNoId}, {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kNone, 0, "loses its group (65534:4321"},
      {"its own file whose group has a named entry too, of a group it is not in", n, kSomeGroup, 0660,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 6, kNoId}, {kNamedGroupEntry, 6, kSomeGroup},
                   {kNamedGroupEntry, 6, kNobodysId}, {kMaskEntry, 6, kNoId}, {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kNone, 0, "loses its group (65534:4321"},
      {"its own file whose group's entry gives less than the group's named entry, of a group it is not in", n,
       kSomeGroup, 0660,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 4, kNoId}, {kNamedGroupEntry, 6, kSomeGroup},
                   {kNamedGroupEntry, 6, kNobodysId}, {kMaskEntry, 6, kNoId}, {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kNone, 0, "loses its group (65534:4321"},
      {"its own file all may read but a named group", n, kSomeGroup, 0644,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 4, kNoId}, {kNamedGroupEntry, 0, kThirdGroup},
                   {kMaskEntry, 4, kNoId}, {kOthersEntry, 4, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM,
       "members of groups 4321 and 777 would lose the right to read it, members of groups 65534 and 777 would gain "
       "the right to read it"},
      {"another's file with an entry letting the writer in", kSomeone, kSomeone, 0660,
       AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 6, n}, {kGroupEntry, 6, kNoId}, {kMaskEntry, 6, kNoId},
                   {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would lose the right to read and write it, members of group 1234 would lose the right to "
       "read and write it, members of group 65534 would gain the right to read and write it"},
      {"another's file whose entry lets the writer write but not read", kSomeone, kSomeone, 0660,
       AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 6, kSomeone}, {kUserEntry, 2, n}, {kGroupEntry, 0, kNoId},
                   {kMaskEntry, 6, kNoId}, {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM, "user 65534 would gain the right to read it"},
      {"another's file whose mask takes from its owner's own entry and the writer's", kSomeone, kSomeone, 0620,
       AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 6, kSomeone}, {kUserEntry, 6, n}, {kGroupEntry, 0, kNoId},
                   {kMaskEntry, 2, kNoId}, {kOthersEntry, 0, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would lose the right to read it, user 65534 would gain the right to read it"},
      {"another's file only the others may read and write, whose list the system skips for its empty mask", kSomeone,
       kSomeone, 0006,
       AccessList({{kOwnerEntry, 0, kNoId}, {kUserEntry, 0, n}, {kGroupEntry, 0, kNoId}, {kMaskEntry, 0, kNoId},
                   {kOthersEntry, 6, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would gain the right to read and write it, user 65534 would lose the right to read and write "
       "it, members of group 1234 would gain the right to read and write it, members of group 65534 would lose the "
       "right to read and write it"},
      {"another's file all may write but a named group only read", kSomeone, kSomeone, 0666,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 6, kNoId}, {kNamedGroupEntry, 4, kThirdGroup},
                   {kMaskEntry, 6, kNoId}, {kOthersEntry, 6, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would lose the right to write it, user 65534 would gain the right to write it, members of "
       "groups 1234 and 777 would lose the right to write it, members of groups 65534 and 777 would gain the right "
       "to write it"},
      {"another's file its owner may only read and all others may write", kSomeone, kSomeone, 0466, "", false, {},
       022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would gain the right to write it, user 65534 would lose the right to write it"},
      {"another's file its owner may only read and a named group may write", kSomeone, kSomeone, 0464,
       AccessList({{kOwnerEntry, 4, kNoId}, {kGroupEntry, 4, kNoId}, {kNamedGroupEntry, 6, kSomeGroup},
                   {kMaskEntry, 6, kNoId}, {kOthersEntry, 4, kNoId}}),
       false, {kSomeGroup}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would gain the right to write it, user 65534 would lose the right to write it"},
      {"another's file of a group the writer is in, which the group may only read and its entry write", kSomeone,
       kSomeGroup, 0666,
       AccessList({{kOwnerEntry, 6, kNoId}, {kUserEntry, 6, n}, {kGroupEntry, 4, kNoId}, {kMaskEntry, 6, kNoId},
                   {kOthersEntry, 6, kNoId}}),
       false, {kSomeGroup}, 022, ReplaceStep::kKeep, EPERM, "its owner 1234 would lose the right to write it"},
      {"another's file of a group the writer is in, whose group's two entries let it read and write apart", kSomeone,
       kSomeGroup, 0666,
       AccessList({{kOwnerEntry, 6, kNoId}, {kGroupEntry, 4, kNoId}, {kNamedGroupEntry, 2, kSomeGroup},
                   {kMaskEntry, 6, kNoId}, {kOthersEntry, 6, kNoId}}),
       false, {kSomeGroup}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would lose the right to read and write it at once, user 65534 would gain the right to read "
       "and write it at once"},
      {"another's file all may write, of a group the writer is in", kSomeone, kSomeGroup, 0666, "", false,
       {kSomeGroup}, 022, ReplaceStep::kNone, 0, "loses its owner (1234:4321"},
      {"another's file of a group the writer is in, which the group may also run", kSomeone, kSomeGroup, 0676, "",
       false, {kSomeGroup}, 022, ReplaceStep::kKeep, EPERM,
       "its owner 1234 would gain the right to run it, user 65534 would lose the right to run it"},
      {"another's file whose entry lets the writer write and its owner only read", kSomeone, kSomeone, 0464,
       AccessList({{kOwnerEntry, 4, kNoId}, {kUserEntry, 6, n}, {kGroupEntry, 4, kNoId}, {kMaskEntry, 6, kNoId},
                   {kOthersEntry, 4, kNoId}}),
       false, {}, 022, ReplaceStep::kKeep, EPERM, "user 65534 would lose the right to write it"},
  };
  for (const auto& c : kCases) {
    if (!c.accessList.empty() && !lists) continue;
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.File(c.sticky ? "sticky" : "open");
    const std::string file = folder + "/pre.dat";
    std::filesystem::remove(file);
    WriteFileBytes(file, kOld);
    ASSERT_EQ(chown(file.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (!c.accessList.empty()) {
      ASSERT_EQ(setxattr(file.c_str(), kAccessList, c.accessList.data(), c.accessList.size(), 0), 0);
    }
    if (c.note) { ASSERT_EQ(setxattr(file.c_str(), "user.note", "mine", 4, 0), 0); }
    const Kept had = WhatItHas(file);
    ASSERT_EQ(had.bits, c.mode) << "the access list agrees with the bits";
    const NobodysWrite written = ReplaceAsNobody(file, dir_.File("said"), c.mask, c.groups);
    EXPECT_EQ(written.step, c.step);
    EXPECT_EQ(written.error, c.error);
    if (*c.said == '\0') {
      EXPECT_EQ(written.said, "");
    } else {
      EXPECT_EQ(std::count(written.said.begin(), written.said.end(), '\n'), 1) << "said once:\n" << written.said;
      EXPECT_EQ(written.said.rfind("file replace: " + file, 0), 0u) << written.said;
      if (c.step == ReplaceStep::kKeep && c.error == EPERM) {
        std::smatch why;
        EXPECT_TRUE(std::regex_search(written.said, why,
                                      std::regex("as the writer's [0-9]+:[0-9]+ (.*); the file is left as it is\n")))
            << written.said;
        EXPECT_EQ(why.size() == 2 ? why[1].str() : "", c.said);
      } else {
        EXPECT_NE(written.said.find(c.said), std::string::npos) << written.said;
      }
    }
    if (c.step == ReplaceStep::kNone) {
      EXPECT_EQ(ReadFileBytes(file), kNew);
      // The writer's own, of the old group where it is in it; all else as it was.
      Kept expected = had;
      expected.uid = kNobodysId;
      if (c.gid != kNobodysId && std::find(c.groups.begin(), c.groups.end(), c.gid) == c.groups.end()) {
        expected.gid = kNobodysId;
      }
      EXPECT_EQ(WhatItHas(file), expected);
    } else {
      EXPECT_EQ(ReadFileBytes(file), kOld);
      EXPECT_EQ(WhatItHas(file), had);
      EXPECT_EQ(OtherFiles(folder, "pre.dat"), 0) << "no temporary file";
    }
  }
}

// Links that lead elsewhere by the rename than when the write began are not renamed over:
// the end made a link to another file, the link made to lead to another, a plain file made
// a link; nor is an end made a FIFO meanwhile. Each is refused and named, everything stays.
// Nor is a file the player made where the end was missing: the rename fails and it stays.
// Links that still lead to the same file put the bytes there.
TEST_F(FileReplaceTest, LinksThatLeadElsewhereByTheRenameAreNotRenamedOver) {
  const std::string real = std::filesystem::canonical(dir_.path()).string();
  const auto relink = [&](const char* target, const char* link) {
    std::filesystem::remove(dir_.File(link));
    std::filesystem::create_symlink(target, dir_.File(link));
  };
  const struct {
    const char* name;
    const char* given;
    std::function<void()> change;
    int error;  // 0: written
    EndKind kind;
    std::string end;
    ReplaceStep step = ReplaceStep::kFollow;
    const char* made = nullptr;  // the player's file made by the change, missing at the start
    const char* leadsTo = "end.dat";  // link.dat's end at the start
  } kCases[] = {
      {"the end made a link to another file", "link.dat", [&] { relink("other.dat", "end.dat"); }, ESTALE,
       EndKind::kFile, real + "/other.dat"},
      {"the link made to lead to another file", "link.dat", [&] { relink("other.dat", "link.dat"); }, ESTALE,
       EndKind::kFile, real + "/other.dat"},
      {"a plain file made a link", "end.dat", [&] { relink("other.dat", "end.dat"); }, ESTALE, EndKind::kFile,
       real + "/other.dat"},
      {"the link made to lead nowhere", "link.dat", [&] { relink("none.dat", "link.dat"); }, ESTALE,
       EndKind::kMissing, real + "/none.dat"},
      {"the end made a FIFO", "link.dat",
       [&] {
         std::filesystem::remove(dir_.File("end.dat"));
         ASSERT_EQ(mkfifo(dir_.File("end.dat").c_str(), 0600), 0);
       },
       EINVAL, EndKind::kFifo, real + "/end.dat"},
      {"the link made again to the same end", "link.dat", [&] { relink("end.dat", "link.dat"); }, 0, EndKind::kFile,
       ""},
      {"a file made at the missing end", "made.dat", [&] { WriteFileBytes(dir_.File("made.dat"), "mine"); }, EEXIST,
       EndKind::kMissing, "", ReplaceStep::kRename, "made.dat"},
      {"a file made where the link led nowhere", "link.dat", [&] { WriteFileBytes(dir_.File("made.dat"), "mine"); },
       EEXIST, EndKind::kMissing, "", ReplaceStep::kRename, "made.dat", "made.dat"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"end.dat", "other.dat", "link.dat", "none.dat", "made.dat"}) {
      std::filesystem::remove(dir_.File(name));
    }
    WriteFileBytes(dir_.File("end.dat"), kOld);
    WriteFileBytes(dir_.File("other.dat"), "another");
    relink(c.leadsTo, "link.dat");
    PendingReplace pending;
    ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File(c.given), &pending).ok());
    ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kNew.data(), kNew.size()).ok());
    c.change();
    const std::string linkNow = std::filesystem::read_symlink(dir_.File("link.dat"));
    const std::string endNow = std::filesystem::is_symlink(dir_.File("end.dat"))
                                   ? std::filesystem::read_symlink(dir_.File("end.dat")).string()
                                   : "";
    testing::internal::CaptureStderr();
    const ReplaceResult finished = platform::GetFileReplacer().Finish(&pending);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(FileExists(pending.temporary));
    EXPECT_EQ(std::filesystem::read_symlink(dir_.File("link.dat")), linkNow) << "the link stays";
    EXPECT_EQ(ReadFileBytes(dir_.File("other.dat")), "another");
    EXPECT_FALSE(FileExists(dir_.File("none.dat")));
    if (c.error == 0) {
      EXPECT_TRUE(finished.ok());
      EXPECT_EQ(ReadFileBytes(dir_.File("end.dat")), kNew);
      continue;
    }
    EXPECT_EQ(finished.failedStep, c.step);
    EXPECT_EQ(finished.error, c.error);
    EXPECT_EQ(finished.end, c.end);
    if (c.made) { EXPECT_EQ(ReadFileBytes(dir_.File(c.made)), "mine") << "the player's file keeps its bytes"; }
    EXPECT_EQ(finished.endKind, c.kind);
    if (c.error == ESTALE) { EXPECT_NE(said.find(c.end), std::string::npos) << said; }
    if (!endNow.empty()) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("end.dat"))) << "the end stays a link";
      if (std::filesystem::is_symlink(dir_.File("end.dat"))) {
        EXPECT_EQ(std::filesystem::read_symlink(dir_.File("end.dat")), endNow);
      }
    } else if (c.kind == EndKind::kFifo) {
      EXPECT_TRUE(std::filesystem::is_fifo(dir_.File("end.dat")));
    } else {
      EXPECT_EQ(ReadFileBytes(dir_.File("end.dat")), kOld);
    }
  }
}

// On a file system without the rename that never replaces and without hard links (some
// network shares and user-space file systems), a first save is made all the same: the end is
// looked at once more and renamed to only while nothing is there, so a file the player made
// there while the bytes came is still not renamed over; a file there is replaced, a move is
// made and never goes over a file. Where links work, they stand in for the rename.
TEST_F(FileReplaceTest, AFirstSaveIsMadeWithoutTheNoReplaceRenameAndLinks) {
  const struct {
    const char* name;
    int renameError;
    int linkError;  // 0: links work
  } kFileSystems[] = {
      {"links refused", EINVAL, EPERM},
      {"links not supported", ENOSYS, EOPNOTSUPP},
      {"no link call", EINVAL, ENOSYS},
      {"links only", EINVAL, 0},
  };
  for (const auto& fs : kFileSystems) {
    SCOPED_TRACE(fs.name);
    for (const char* name : {"first.dat", "made.dat", "from.dat", "to.dat", "taken.dat"}) {
      std::filesystem::remove(dir_.File(name));
    }
    FailingFileReplacer share;
    share.RenamesAndLinksAnswer(fs.renameError, fs.linkError);
    platform::SetFileReplacer(&share);
    platform::FileReplacer& replacer = platform::GetFileReplacer();
    const ReplaceResult first = Replace("first.dat", kOld);
    EXPECT_TRUE(first.ok()) << platform::ReplaceStepName(first.failedStep) << ": " << std::strerror(first.error);
    EXPECT_EQ(ReadFileBytes(dir_.File("first.dat")), kOld);
    EXPECT_TRUE(Replace("first.dat", kNew).ok());
    EXPECT_EQ(ReadFileBytes(dir_.File("first.dat")), kNew);

    PendingReplace pending;
    ASSERT_TRUE(replacer.Begin(dir_.File("made.dat"), &pending).ok());
    ASSERT_TRUE(replacer.Append(&pending, kNew.data(), kNew.size()).ok());
    WriteFileBytes(dir_.File("made.dat"), "mine");
    const ReplaceResult made = replacer.Finish(&pending);
    EXPECT_EQ(made.failedStep, ReplaceStep::kRename);
    EXPECT_EQ(made.error, EEXIST);
    EXPECT_EQ(ReadFileBytes(dir_.File("made.dat")), "mine");

    WriteFileBytes(dir_.File("from.dat"), kOld);
    EXPECT_EQ(replacer.Move(dir_.File("from.dat"), dir_.File("to.dat")), 0);
    EXPECT_EQ(ReadFileBytes(dir_.File("to.dat")), kOld);
    EXPECT_FALSE(FileExists(dir_.File("from.dat")));
    WriteFileBytes(dir_.File("from.dat"), kNew);
    WriteFileBytes(dir_.File("taken.dat"), "mine");
    EXPECT_EQ(replacer.Move(dir_.File("from.dat"), dir_.File("taken.dat")), EEXIST);
    EXPECT_EQ(ReadFileBytes(dir_.File("from.dat")), kNew);
    EXPECT_EQ(ReadFileBytes(dir_.File("taken.dat")), "mine");
    platform::SetFileReplacer(nullptr);
    EXPECT_EQ(OtherFiles(dir_.path(), ""), 5) << "no temporary file";
  }
}

// A file system that keeps no extended attributes answers "not supported" to their listing
// (ENOTSUP, which is EOPNOTSUPP here): there is nothing to carry, and a write there is made
// with the old file's bits, as a new file and a write in pieces are.
TEST_F(FileReplaceTest, AFileSystemWithoutAttributesIsWritten) {
  FailingFileReplacer plain;
  plain.AttributeListsAnswer(ENOTSUP);
  platform::SetFileReplacer(&plain);
  WriteFileBytes(dir_.File("pre.dat"), kOld);
  ASSERT_EQ(chmod(dir_.File("pre.dat").c_str(), 0640), 0);
  const ReplaceResult replaced = Replace("pre.dat", kNew);
  EXPECT_TRUE(replaced.ok()) << platform::ReplaceStepName(replaced.failedStep) << ": " << std::strerror(replaced.error);
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kNew);
  EXPECT_EQ(PermissionBits(dir_.File("pre.dat")), 0640u);
  EXPECT_TRUE(Replace("new.dat", kOld).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("new.dat")), kOld);
  PendingReplace pending;
  ASSERT_TRUE(platform::GetFileReplacer().Begin(dir_.File("pre.dat"), &pending).ok());
  ASSERT_TRUE(platform::GetFileReplacer().Append(&pending, kOld.data(), kOld.size()).ok());
  EXPECT_TRUE(platform::GetFileReplacer().Finish(&pending).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kOld);
  EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 1) << "new.dat only";
}

// A write replaces a regular file or makes a missing one; a path or a chain of links that
// ends in anything else is refused before anything is made, the end and its kind named.
TEST_F(FileReplaceTest, OnlyARegularFileOrNothingIsReplaced) {
  std::filesystem::create_directories(dir_.File("T/folder/inside"));
  ASSERT_EQ(mkfifo(dir_.File("T/fifo").c_str(), 0600), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir_.File("T/socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A device node only the superuser can make (the null device's numbers: a broken write
  // replaces a node of the test's own, never the system's).
  const bool device = geteuid() == 0 && mknod(dir_.File("T/anode").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const struct {
    const char* end;
    EndKind kind;
    int error;
  } kEnds[] = {
      {"T/folder", EndKind::kFolder, EISDIR},
      {"T/fifo", EndKind::kFifo, EINVAL},
      {"T/socket", EndKind::kSocket, EINVAL},
      {"T/anode", EndKind::kDevice, EINVAL},
  };
  std::filesystem::create_directories(dir_.File("data"));
  std::filesystem::create_symlink("../T/fifo", dir_.File("data/chain.dat"));
  for (const auto& c : kEnds) {
    if (c.kind == EndKind::kDevice && !device) continue;
    const std::string end = dir_.File(c.end);
    // Through links the end is named with its folder resolved.
    const std::string realEnd = std::filesystem::canonical(dir_.File("T")).string() + end.substr(end.find_last_of('/'));
    struct stat was {};
    ASSERT_EQ(lstat(end.c_str(), &was), 0);
    // The end itself, a link to it, a relative link through a folder's "..", a chain.
    std::filesystem::remove(dir_.File("data/pre.dat"));
    std::filesystem::create_symlink(end, dir_.File("data/pre.dat"));
    std::filesystem::remove(dir_.File("data/rel.dat"));
    std::filesystem::create_symlink(std::string("../") + c.end, dir_.File("data/rel.dat"));
    std::filesystem::remove(dir_.File("data/chain.dat"));
    std::filesystem::create_symlink("rel.dat", dir_.File("data/chain.dat"));
    for (const std::string& path : {end, dir_.File("data/pre.dat"), dir_.File("data/rel.dat"), dir_.File("data/chain.dat")}) {
      SCOPED_TRACE(path + " leading to " + c.end);
      const platform::ReplaceTarget target = platform::GetFileReplacer().Target(path);
      const std::string named = path == end ? end : realEnd;
      EXPECT_EQ(target.kind, c.kind);
      EXPECT_EQ(target.end, named);
      EXPECT_FALSE(target.Replaceable());
      const ReplaceResult replaced = platform::GetFileReplacer().Replace(path, kNew.data(), kNew.size());
      PendingReplace pending;
      const ReplaceResult begun = platform::GetFileReplacer().Begin(path, &pending);
      for (const ReplaceResult& result : {replaced, begun}) {
        EXPECT_EQ(result.failedStep, ReplaceStep::kFollow);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.end, named);
        EXPECT_EQ(result.endKind, c.kind);
      }
      EXPECT_EQ(pending.handle, -1);
      struct stat now {};
      ASSERT_EQ(lstat(end.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, was.st_ino) << "the end is the same";
      EXPECT_EQ(now.st_mode, was.st_mode);
      EXPECT_TRUE(std::filesystem::is_symlink(dir_.File("data/pre.dat")));
      EXPECT_EQ(OtherFiles(dir_.File("T"), ""), device ? 4 : 3) << "no temporary file";
    }
  }
  close(listener);
  const platform::ReplaceTarget missing = platform::GetFileReplacer().Target(dir_.File("data/none.dat"));
  EXPECT_EQ(missing.kind, EndKind::kMissing);
  EXPECT_EQ(missing.end, dir_.File("data/none.dat")) << "no link: the path as given";
  EXPECT_TRUE(missing.Replaceable());
}

// The new file's bytes are on the disk before it takes the file's name, and the name is
// made to last once it is taken: the file's sync comes before the rename, the folder's after.
TEST_F(FileReplaceTest, TheBytesAreOnTheDiskBeforeTheNameAndTheNameAfter) {
  WriteFileBytes(dir_.File("save3.dat"), kOld);
  FailingFileReplacer watched;
  struct Sync {
    std::string what;
    std::string bytes;        // the synced file's content ("" for a folder)
    std::string destination;  // what save3.dat held at the sync
  };
  std::vector<Sync> syncs;
  watched.WatchSyncs([&](int handle) {
    char name[4096] = {};
    const std::string fd = "/proc/self/fd/" + std::to_string(handle);
    ASSERT_GT(readlink(fd.c_str(), name, sizeof name - 1), 0);
    const bool folder = std::filesystem::is_directory(name);
    syncs.push_back({name, folder ? "" : ReadFileBytes(name), ReadFileBytes(dir_.File("save3.dat"))});
  });
  platform::SetFileReplacer(&watched);
  ASSERT_TRUE(Replace("save3.dat", kNew).ok());
  ASSERT_EQ(syncs.size(), 2u);
  EXPECT_EQ(syncs[0].what, std::filesystem::weakly_canonical(watched.lastTemporary()).string());
  EXPECT_EQ(syncs[0].bytes, kNew) << "every byte written before the sync";
  EXPECT_EQ(syncs[0].destination, kOld) << "synced before the rename";
  EXPECT_EQ(syncs[1].what, std::filesystem::canonical(dir_.path()).string());
  EXPECT_EQ(syncs[1].destination, kNew) << "the folder synced after the rename";
}

// Whichever step fails, the old file keeps every byte and the temporary file is gone.
TEST_F(FileReplaceTest, FailureAtAnyStepLeavesTheOldFile) {
  struct Case {
    ReplaceStep step;
    int error;
    size_t bytesBefore;
  };
  const Case cases[] = {
      {ReplaceStep::kAccess, EACCES, 0}, {ReplaceStep::kCreate, EACCES, 0},
      {ReplaceStep::kKeep, ENOTSUP, 0},  {ReplaceStep::kWrite, ENOSPC, 0},
      {ReplaceStep::kWrite, ENOSPC, 100}, {ReplaceStep::kWrite, EFBIG, 511},
      {ReplaceStep::kFlush, EIO, 0},     {ReplaceStep::kClose, EIO, 0},
      {ReplaceStep::kRename, EXDEV, 0},
  };
  FailingFileReplacer failing;
  platform::SetFileReplacer(&failing);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::ReplaceStepName(c.step)) + " after " + std::to_string(c.bytesBefore));
    WriteFileBytes(dir_.File("save1.dat"), kOld);
    failing.FailAt(c.step, c.error, c.bytesBefore);
    const ReplaceResult result = Replace("save1.dat", kNew);
    EXPECT_EQ(result.failedStep, c.step);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(ReadFileBytes(dir_.File("save1.dat")), kOld);
    EXPECT_EQ(OtherFiles(dir_.path(), "save1.dat"), 0);
  }
  failing.Heal();
  ASSERT_TRUE(Replace("save1.dat", kNew).ok());
  EXPECT_EQ(ReadFileBytes(dir_.File("save1.dat")), kNew);
}

// The system's own refusals, as a user's machine gives them.
TEST_F(FileReplaceTest, RealFailuresLeaveTheOldFile) {
  const ReplaceResult noDirectory = Replace("missing/save1.dat", kNew);
  EXPECT_EQ(noDirectory.failedStep, ReplaceStep::kCreate);
  EXPECT_EQ(noDirectory.error, ENOENT);

  std::filesystem::create_directories(dir_.File("pre.dat/inside"));
  const ReplaceResult overDirectory = Replace("pre.dat", kNew);
  EXPECT_EQ(overDirectory.failedStep, ReplaceStep::kFollow);
  EXPECT_EQ(overDirectory.error, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("pre.dat/inside")));
  EXPECT_EQ(OtherFiles(dir_.path(), "pre.dat"), 0);
}

// A link the user made stays a link: the file it leads to takes the bytes, beside which the
// temporary file is made; a link to nothing gets its file, a loop of links fails untouched.
TEST_F(FileReplaceTest, ALinkStaysAndWhatItLeadsToIsReplaced) {
  std::filesystem::create_directories(dir_.File("elsewhere"));
  std::filesystem::create_directories(dir_.File("user"));
  const struct {
    const char* name;
    std::string link;    // what the link at user/pre.dat holds
    std::string target;  // the file that takes the bytes ("" none)
    bool targetBefore;   // the target holds the old bytes first
    int error;
  } cases[] = {
      {"absolute link", dir_.File("elsewhere/a.dat"), dir_.File("elsewhere/a.dat"), true, 0},
      {"relative link", "../elsewhere/b.dat", dir_.File("elsewhere/b.dat"), true, 0},
      {"link to a link", "chain.dat", dir_.File("elsewhere/a.dat"), true, 0},
      {"dangling link", "../elsewhere/new.dat", dir_.File("elsewhere/new.dat"), false, 0},
      {"link into no folder", "/nonexistent/x", "", false, ENOENT},
      {"loop", "loop.dat", "", false, ELOOP},
  };
  std::filesystem::create_symlink(dir_.File("elsewhere/a.dat"), dir_.File("user/chain.dat"));
  std::filesystem::create_symlink("pre.dat", dir_.File("user/loop.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = dir_.File("user/pre.dat");
    std::filesystem::remove(link);
    std::filesystem::remove(dir_.File("elsewhere/new.dat"));
    std::filesystem::create_symlink(c.link, link);
    if (c.targetBefore) WriteFileBytes(c.target, kOld);
    const ReplaceResult result = platform::GetFileReplacer().Replace(link, kNew.data(), kNew.size());
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.link);
    if (!c.target.empty()) { EXPECT_EQ(ReadFileBytes(c.target), kNew); }
    EXPECT_EQ(OtherFiles(dir_.File("user"), "pre.dat"), 2) << "the chain and the loop only";
  }
}

// A file-size limit of 0 makes the first write fail (as a full disk would) in a child
// process; the parent finds the old save whole.
TEST_F(FileReplaceTest, FileSizeLimitFailsTheWriteMidway) {
  WriteFileBytes(dir_.File("save2.dat"), kOld);
  const std::string path = dir_.File("save2.dat");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(10);
    const ReplaceResult result = platform::GetFileReplacer().Replace(path, kNew.data(), kNew.size());
    if (result.ok()) _exit(11);
    if (result.failedStep != ReplaceStep::kWrite) _exit(12);
    _exit(result.error == EFBIG ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), kOld);
  EXPECT_EQ(OtherFiles(dir_.path(), "save2.dat"), 0);
}

// The runtime's entry logs the failure and leaves errno to the caller.
TEST_F(FileReplaceTest, EntryLogsTheFailureAndKeepsErrno) {
  rt::GetLogState() = rt::LogState{};
  rt::SetLogDirectory(dir_.path());
  rt::LogStart();
  FailingFileReplacer failing;
  failing.FailAt(ReplaceStep::kFlush, EIO);
  platform::SetFileReplacer(&failing);
  WriteFileBytes(dir_.File("pre.dat"), kOld);
  errno = 0;
  EXPECT_EQ(FileReplaceContents("pre.dat", kNew.data(), kNew.size()), -1);
  EXPECT_EQ(errno, EIO);
  const std::string log = ReadFileBytes(dir_.File("Log.txt"));
  rt::GetLogState() = rt::LogState{};
  EXPECT_NE(log.find("pre.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("flush: " + std::string(std::strerror(EIO))), std::string::npos) << log;
  EXPECT_NE(log.find("in FileReplaceContents"), std::string::npos) << log;
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kOld);

  failing.Heal();
  EXPECT_EQ(FileReplaceContents("pre.dat", kNew.data(), kNew.size()), 0);
  EXPECT_EQ(ReadFileBytes(dir_.File("pre.dat")), kNew);
}

// The runtime's entries: what a write would replace, and a refusal logged with the end and
// its kind.
TEST_F(FileReplaceTest, EntriesNameTheEndAWriteWouldReplace) {
  rt::GetLogState() = rt::LogState{};
  rt::SetLogDirectory(dir_.path());
  rt::LogStart();
  std::filesystem::create_directories(dir_.File("T"));
  ASSERT_EQ(mkfifo(dir_.File("T/fifo").c_str(), 0600), 0);
  WriteFileBytes(dir_.File("T/file"), kOld);
  std::filesystem::create_symlink("T/fifo", dir_.File("pre.dat"));
  std::filesystem::create_symlink("T/file", dir_.File("save.dat"));
  std::filesystem::create_symlink("loop.dat", dir_.File("loop.dat"));
  const std::string realT = std::filesystem::canonical(dir_.File("T")).string();
  const struct {
    const char* path;
    int target;
    std::string end;
  } kCases[] = {
      {"pre.dat", kFileTargetFifo, realT + "/fifo"},
      {"save.dat", kFileTargetRegular, realT + "/file"},
      {"T", kFileTargetFolder, "T"},
      {"none.dat", kFileTargetMissing, "none.dat"},
      {"loop.dat", -1, ""},
  };
  for (const auto& c : kCases) {
    char end[4096] = "x";
    EXPECT_EQ(FileReplaceTarget(c.path, end, sizeof end), c.target) << c.path;
    EXPECT_EQ(end, c.end) << c.path;
  }
  char shortEnd[4];
  EXPECT_EQ(FileReplaceTarget("pre.dat", shortEnd, sizeof shortEnd), kFileTargetFifo);
  EXPECT_EQ(std::string(shortEnd), realT.substr(0, 3)) << "cut at the buffer's end";

  errno = 0;
  EXPECT_EQ(FileReplaceContents("pre.dat", kNew.data(), kNew.size()), -1);
  EXPECT_EQ(errno, EINVAL);
  const std::string log = ReadFileBytes(dir_.File("Log.txt"));
  rt::GetLogState() = rt::LogState{};
  EXPECT_NE(log.find(realT + "/fifo"), std::string::npos) << log;
  EXPECT_NE(log.find("FIFO"), std::string::npos) << log;
  struct stat st {};
  ASSERT_EQ(lstat(dir_.File("T/fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(FileReplaceContents("save.dat", kNew.data(), kNew.size()), 0);
  EXPECT_EQ(ReadFileBytes(dir_.File("T/file")), kNew);

  // The link made to lead elsewhere while the bytes went to the disk: the new end is named.
  FailingFileReplacer watched;
  watched.WatchSyncs([&](int) {
    std::filesystem::remove(dir_.File("save.dat"));
    std::filesystem::create_symlink("T/other", dir_.File("save.dat"));
  });
  platform::SetFileReplacer(&watched);
  rt::SetLogDirectory(dir_.path());
  rt::LogStart();
  errno = 0;
  EXPECT_EQ(FileReplaceContents("save.dat", kOld.data(), kOld.size()), -1);
  EXPECT_EQ(errno, ESTALE);
  platform::SetFileReplacer(nullptr);
  const std::string relinked = ReadFileBytes(dir_.File("Log.txt"));
  rt::GetLogState() = rt::LogState{};
  EXPECT_NE(relinked.find("リンクの行き先が " + realT + "/other に変わりました"), std::string::npos) << relinked;
  EXPECT_EQ(ReadFileBytes(dir_.File("T/file")), kNew);
  EXPECT_FALSE(FileExists(dir_.File("T/other")));
}

}  // namespace
