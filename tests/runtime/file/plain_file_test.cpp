/*
 * Tests the runtime's plain-file layer over the platform file system. It covers element reads,
 * seeks, cached and async modes, case-blind path look-up, the layer's handle table, path
 * normalising, temporary files and folder searches. PlainFileTest swaps in FailingFileSystem to
 * inject errors. ReversedListings and WholeSecondStamps wrap PosixFileSystem to vary the listing
 * order and the precision of stamps. Many tests repeat each case in all four kModes. After an
 * async read, PlainFileWaitIdle must be called before the buffer is looked at.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/system/filesystem.h"
#include "runtime/file/file_paths.h"
#include "runtime/file/plain_file.h"
#include "file_test_fixture.h"
#include "tests/support/archive_fixture.h"

namespace {

using testing_support::WriteFileBytes;

class PlainFileTest : public file_test::FileTest {
 protected:
  void TearDown() override {
    // The file system pointer may still point at failing_ or at a test's local wrapper, neither of
    // which outlives the test, so it is reset first.
    platform::SetFileSystem(nullptr);
    FileTest::TearDown();
  }
  // Makes the file system's call fail with error (reads from byte unreadableFrom on).
  void Fail(platform::FailingFileSystem::Call call, int error, uint64_t unreadableFrom = 0) {
    platform::SetFileSystem(&failing_);
    failing_.FailAt(call, error, unreadableFrom);
  }

  platform::FailingFileSystem failing_;
};

// cache and async go straight into PlainFileOpen's second and fourth arguments.
struct Mode {
  const char* name;
  int cache;
  int async;
};
const Mode kModes[] = {{"direct", 0, 0}, {"cached", 1, 0}, {"async", 0, 1}, {"cached async", 1, 1}};

// Folders listed in the reverse of the system's order.
class ReversedListings final : public platform::PosixFileSystem {
 public:
  bool ListFolder(const std::string& path, std::vector<std::string>* names) override {
    if (!PosixFileSystem::ListFolder(path, names)) return false;
    std::reverse(names->begin(), names->end());
    return true;
  }
};

// A file system that stamps whole seconds, as many do: names added within the second a
// folder was listed in leave its stamps as they were.
class WholeSecondStamps final : public platform::PosixFileSystem {
 public:
  platform::FileStatus Status(const std::string& path) override {
    platform::FileStatus status = PosixFileSystem::Status(path);
    for (platform::FileMoment* m : {&status.created, &status.lastWrite, &status.lastAccess, &status.lastChange}) {
      m->nanoseconds = 0;
    }
    return status;
  }
};

TEST_F(PlainFileTest, ElementReadsStopAtTheEndInEveryMode) {
  WriteFileBytes("ten.bin", "0123456789");
  for (const Mode& m : kModes) {
    rt::PlainFile* f = rt::PlainFileOpen("ten.bin", m.cache, 1, m.async);
    ASSERT_NE(f, nullptr) << m.name;
    char out[16] = {};
    // Three 4-byte elements are asked for from 10 bytes. Two whole ones come back, only their 8
    // bytes reach out (which reads "01234567"), and the position stops at 8.
    EXPECT_EQ(rt::PlainFileRead(out, 4, 3, f), 2u) << m.name;
    rt::PlainFileWaitIdle(f);
    EXPECT_EQ(std::string(out), "01234567") << m.name;
    EXPECT_EQ(rt::PlainFileTell(f), 8) << m.name;
    EXPECT_EQ(rt::PlainFileEof(f), 0) << m.name;
    // With no whole element left, nothing is read and PlainFileEof turns to -1. The position stays
    // at 8, as the next read of "89" shows.
    EXPECT_EQ(rt::PlainFileRead(out, 4, 1, f), 0u) << m.name;
    EXPECT_EQ(rt::PlainFileEof(f), -1) << m.name;
    EXPECT_EQ(rt::PlainFileRead(out, 1, 5, f), 2u) << m.name;
    rt::PlainFileWaitIdle(f);
    EXPECT_EQ(std::string(out, 2), "89") << m.name;
    EXPECT_EQ(rt::PlainFileIdleCheck(f), 1) << m.name;
    EXPECT_EQ(rt::PlainFileClose(f), 0) << m.name;
  }
}

TEST_F(PlainFileTest, ScatteredReadsMatchTheFileInEveryMode) {
  const std::string content = testing_support::RandomBytes(3 * rt::kPlainFileCacheSize + 777, 9);
  WriteFileBytes("big.bin", content);
  // Reads of 70,000 bytes from these offsets include neighbouring starts and starts near the end,
  // where the read is cut short. Only the n bytes returned are compared.
  const int64_t offsets[] = {0, 5, 131072, 131071, 300000, 393000, 1, 200000};
  for (const Mode& m : kModes) {
    rt::PlainFile* f = rt::PlainFileOpen("big.bin", m.cache, 1, m.async);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rt::PlainFileSize(f), static_cast<int64_t>(content.size()));
    std::string out(70000, '\0');
    for (int64_t offset : offsets) {
      // Two reads in a row, the second one starting where the first ended (from the cache).
      for (int pass = 0; pass < 2; ++pass) {
        // The second pass does not seek, so it starts where the first pass ended.
        if (pass == 0) rt::PlainFileSeek(f, offset, rt::kSeekSet);
        const int64_t at = rt::PlainFileTell(f);
        const size_t n = rt::PlainFileRead(out.data(), 1, out.size(), f);
        rt::PlainFileWaitIdle(f);
        ASSERT_EQ(out.compare(0, n, content, static_cast<size_t>(at), n), 0)
            << m.name << " at " << at;
      }
    }
    rt::PlainFileClose(f);
  }
}

TEST_F(PlainFileTest, SeeksAreClampedToTheFile) {
  WriteFileBytes("ten.bin", "0123456789");
  for (const Mode& m : kModes) {
    rt::PlainFile* f = rt::PlainFileOpen("ten.bin", m.cache, 1, m.async);
    ASSERT_NE(f, nullptr);
    // Positions before the start clamp to 0 and positions past the end clamp to the size, and both
    // seeks still return 0.
    EXPECT_EQ(rt::PlainFileSeek(f, -5, rt::kSeekSet), 0);
    EXPECT_EQ(rt::PlainFileTell(f), 0);
    EXPECT_EQ(rt::PlainFileSeek(f, 100, rt::kSeekCurrent), 0);
    EXPECT_EQ(rt::PlainFileTell(f), 10);
    char c;
    EXPECT_EQ(rt::PlainFileRead(&c, 1, 1, f), 0u);
    // Three before the end of ten bytes is offset 7, which holds '7'.
    EXPECT_EQ(rt::PlainFileSeek(f, -3, rt::kSeekEnd), 0);
    EXPECT_EQ(rt::PlainFileRead(&c, 1, 1, f), 1u);
    rt::PlainFileWaitIdle(f);
    EXPECT_EQ(c, '7');
    rt::PlainFileClose(f);
  }
}

TEST_F(PlainFileTest, AReadReportsWhatItReallyRead) {
  WriteFileBytes("shrinks.bin", std::string(1000, 'x'));
  rt::PlainFile* direct = rt::PlainFileOpen("shrinks.bin", 0, 1, 0);
  rt::PlainFile* async = rt::PlainFileOpen("shrinks.bin", 0, 1, 1);
  // The file shrinks after both handles are open, so the count must come from the read itself.
  ASSERT_EQ(::truncate("shrinks.bin", 400), 0);
  std::string out(1000, '\0');
  EXPECT_EQ(rt::PlainFileRead(out.data(), 1, 1000, direct), 400u);
  EXPECT_EQ(rt::PlainFileTell(direct), 400);
  rt::PlainFileRead(out.data(), 1, 1000, async);
  // For the async handle, the count comes from PlainFileWaitIdle.
  EXPECT_EQ(rt::PlainFileWaitIdle(async), 400);
  rt::PlainFileClose(direct);
  rt::PlainFileClose(async);
}

// Nothing but a regular file opens, and nothing waits: a FIFO without a writer or a device
// is refused before it is opened.
TEST_F(PlainFileTest, WhatIsNotAFileFailsAtOnceAndAThreadedOpenSaysSo) {
  ::mkdir("adir", 0755);
  ASSERT_EQ(::mkfifo("afifo", 0600), 0);
  // A missing name, a directory, a FIFO with no writer and a character device. A plain open of the
  // FIFO would block until a writer came.
  const char* const kPaths[] = {"missing.bin", "adir", "afifo", "/dev/zero"};
  for (const char* path : kPaths) {
    for (const Mode& m : kModes) {
      StartLog();
      EXPECT_EQ(rt::PlainFileOpen(path, m.cache, 1, m.async), nullptr) << path << " " << m.name;
      const bool logged = LogText().find("ファイルのオープンに失敗しました") != std::string::npos;
      // The failure is logged only in cached or async modes; a direct open fails without a log
      // line.
      EXPECT_EQ(logged, m.cache || m.async) << path << " " << m.name;
    }
  }
}

// A disk error midway: a read delivers the bytes before the bad spot and counts only those.
TEST_F(PlainFileTest, AReadErrorDeliversOnlyTheBytesBeforeIt) {
  WriteFileBytes("ten.bin", "0123456789");
  // Reads fail with EIO from byte 6 on.
  Fail(platform::FailingFileSystem::Call::kRead, EIO, 6);
  for (const Mode& m : kModes) {
    rt::PlainFile* f = rt::PlainFileOpen("ten.bin", m.cache, 1, m.async);
    ASSERT_NE(f, nullptr) << m.name;
    char out[12] = {};
    // Three 4-byte elements are wanted. Sync modes count one whole element, yet the two bytes of
    // the second before the bad spot are delivered too. WaitIdle gives 6 in every mode.
    const size_t elements = rt::PlainFileRead(out, 4, 3, f);
    EXPECT_EQ(rt::PlainFileWaitIdle(f), 6) << m.name;
    EXPECT_EQ(std::string(out), "012345") << m.name;
    if (!m.async) {
      EXPECT_EQ(elements, 1u) << m.name;
      EXPECT_EQ(rt::PlainFileTell(f), 6) << m.name;
      // At the bad spot nothing is read and the position stays at 6. PlainFileEof stays 0, because
      // the error is not the end of the file.
      EXPECT_EQ(rt::PlainFileRead(out, 1, 4, f), 0u) << m.name << ": a read at the bad spot";
      EXPECT_EQ(rt::PlainFileTell(f), 6) << m.name;
      EXPECT_EQ(rt::PlainFileEof(f), 0) << m.name;
    }
    EXPECT_EQ(rt::PlainFileClose(f), 0) << m.name;
  }
}

TEST_F(PlainFileTest, GamePathsFindFilesWhateverTheirCase) {
  ::mkdir("Data", 0755);
  ::mkdir("Data/Sub", 0755);
  WriteFileBytes("Data/Sub/File.TXT", "found");
  // A directory named with one double-byte character whose trail byte is '\\'.
  const std::string sjisDir = "表";
  ASSERT_EQ(sjisDir.size(), 2u);
  ASSERT_EQ(sjisDir[1], '\\');
  ::mkdir(sjisDir.c_str(), 0755);
  WriteFileBytes(sjisDir + "/a.txt", "sjis");
  // Two names that differ in case only: the smallest by bytes is the one, whatever the
  // folder's order.
  ::mkdir("Twins", 0755);
  WriteFileBytes("Twins/Data.txt", "Data");
  WriteFileBytes("Twins/DATA.TXT", "DATA");
  struct Case {
    std::string path;
    const char* expected;  // null: the path names no file
  };
  // For "twins/data.txt" neither name matches as written, so "DATA.TXT" is chosen, since 'A'
  // (0x41) sorts before 'a' (0x61). "Twins/Data.txt" exists as written and opens as it is.
  const Case cases[] = {
      {"Data/Sub/File.TXT", "found"},
      {"data\\sub\\file.txt", "found"},
      {"DATA/SUB/FILE.txt", "found"},
      {dir_.path() + "/data/SUB/file.TXT", "found"},
      // Only a name below a folder there as written differs in case.
      {"Data/sub/FILE.TXT", "found"},
      {dir_.path() + "/Data/Sub/file.txt", "found"},
      {"Data//sub///File.TXT", "found"},
      // ".." taken after a folder found whatever its case.
      {"data/../DATA/sub/file.txt", "found"},
      {sjisDir + "\\a.txt", "sjis"},
      {sjisDir + "\\A.TXT", "sjis"},
      {"twins/data.txt", "DATA"},
      {"Twins/Data.txt", "Data"},
      // A name missing at each depth.
      {"Data/Sub/Nope.txt", nullptr},
      {"Data/Nope/File.TXT", nullptr},
      {"nope/sub/file.txt", nullptr},
      {dir_.path() + "/nope/Sub/File.TXT", nullptr},
  };
  ReversedListings reversed;
  // nullptr restores the default file system. The reversed wrapper shows that the choice among
  // case twins does not follow the listing order.
  platform::FileSystem* const orders[] = {nullptr, &reversed};
  for (platform::FileSystem* files : orders) {
    platform::SetFileSystem(files);
    const char* order = files ? "reversed listings" : "the system's listings";
    for (const Case& c : cases) {
      for (const Mode& m : kModes) {
        rt::PlainFile* f = rt::PlainFileOpen(c.path.c_str(), m.cache, 1, m.async);
        if (!c.expected) {
          EXPECT_EQ(f, nullptr) << c.path << " " << m.name << ", " << order;
          continue;
        }
        ASSERT_NE(f, nullptr) << c.path << " " << m.name << ", " << order;
        char out[8] = {};
        // At most seven bytes are read, so out stays terminated for EXPECT_STREQ.
        rt::PlainFileRead(out, 1, sizeof out - 1, f);
        rt::PlainFileWaitIdle(f);
        EXPECT_STREQ(out, c.expected) << c.path << ", " << order;
        rt::PlainFileClose(f);
      }
    }
  }
}

TEST_F(PlainFileTest, StaleHandlesAreRefusedByTheLayerOperations) {
  WriteFileBytes("a.bin", "abc");
  const rt::StreamFileOperations& ops = rt::PlainLayerOperations();
  // Zero is open's failure value here.
  const rt::StreamHandle h = ops.open("a.bin", 0, 1, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ops.close(h), 0);
  char c;
  EXPECT_EQ(ops.read(&c, 1, 1, h), 0u);
  EXPECT_EQ(ops.tell(h), -1);
  EXPECT_EQ(ops.close(h), -1);
  // A handle that was never issued is refused as well.
  EXPECT_EQ(ops.seek(12345, 0, 0), -1);
}

TEST_F(PlainFileTest, NormalisePathTable) {
  struct Case {
    const char* path;
    const char* base;
    int result;
    const char* expected;
  };
  // Backslashes count as separators, and a leading one goes to the root. ".." above the root stays
  // at "/", case is kept, a doubled separator is refused with -1, and a null path gives the base.
  const Case cases[] = {
      {"../x", "/A/B", 0, "/A/x"},
      {"..\\x", "/A/B/", 0, "/A/x"},
      {"x/./y", "/A", 0, "/A/x/y"},
      {"\\root", "/A/B", 0, "/root"},
      {"/root/../etc", "/A", 0, "/etc"},
      {"../../../..", "/A/B", 0, "/"},
      {"Mixed/Case", "/Base", 0, "/Base/Mixed/Case"},
      {"a//b", "/A", -1, ""},
      {nullptr, "/A/B", 0, "/A/B"},
  };
  for (const Case& c : cases) {
    char out[rt::kStreamPathSize] = {};
    EXPECT_EQ(rt::NormalisePath(c.path, out, c.base), c.result) << (c.path ? c.path : "null");
    if (c.result == 0) {
      EXPECT_STREQ(out, c.expected) << (c.path ? c.path : "null");
    }
  }
  char out[rt::kStreamPathSize];
  // With a null base, the relative path resolves against dir_'s path.
  ASSERT_EQ(rt::NormalisePath("x", out, nullptr), 0);
  EXPECT_EQ(std::string(out), dir_.path() + "/x");
  // kStreamPathSize characters leave no room for the terminator, so the path is refused.
  const std::string tooLong(rt::kStreamPathSize, 'a');
  EXPECT_EQ(rt::NormalisePath(tooLong.c_str(), out, "/"), -1);
}

TEST_F(PlainFileTest, TemporaryFilesAreNewAndWritable) {
  char path1[rt::kStreamPathSize];
  char path2[rt::kStreamPathSize];
  const int fd1 = rt::CreateTempFile(path1);
  const int fd2 = rt::CreateTempFile(path2);
  ASSERT_GE(fd1, 0);
  ASSERT_GE(fd2, 0);
  EXPECT_STRNE(path1, path2);
  EXPECT_EQ(::write(fd1, "abc", 3), 3);
  struct stat st;
  ASSERT_EQ(::stat(path1, &st), 0);
  EXPECT_EQ(st.st_size, 3);
  ::close(fd1);
  ::close(fd2);
  ::unlink(path1);
  ::unlink(path2);

  // When temp-file creation fails, the path buffer is left exactly as it was.
  Fail(platform::FailingFileSystem::Call::kCreateTemporary, EMFILE);
  char untouched[rt::kStreamPathSize] = "untouched";
  EXPECT_EQ(rt::CreateTempFile(untouched), -1);
  EXPECT_STREQ(untouched, "untouched");
}

// A folder the system will not list: neither a search nor a name in another case finds
// anything in it, while a name in its own case still opens.
TEST_F(PlainFileTest, AFolderThatCannotBeListedFindsNothing) {
  ::mkdir("Data", 0755);
  WriteFileBytes("Data/File.txt", "x");
  // Listing fails, so only a name that exists exactly as written can open. Case-blind matches and
  // searches both need the listing.
  Fail(platform::FailingFileSystem::Call::kList, EIO);
  rt::FindData data;
  EXPECT_EQ(rt::PlainFindFirst("Data/*", &data), -1);
  EXPECT_EQ(rt::PlainFileOpen("data/file.txt", 0, 1, 0), nullptr);
  rt::PlainFile* f = rt::PlainFileOpen("Data/File.txt", 0, 1, 0);
  EXPECT_NE(f, nullptr);
  rt::PlainFileClose(f);
}

// Folder listings of the case-blind look-up are used again while the folder is unchanged,
// and a name added later is found whether the folder was written long ago or just now.
TEST_F(PlainFileTest, AListedFolderShowsNamesAddedLater) {
  ::mkdir("Old", 0755);
  WriteFileBytes("Old/First.txt", "1");
  // Backdating the folder by an hour puts its write time well apart from the moment it is listed.
  const timespec anHourAgo{std::time(nullptr) - 3600, 0};
  const timespec stamps[2] = {anHourAgo, anHourAgo};
  ASSERT_EQ(::utimensat(AT_FDCWD, "Old", stamps, 0), 0);
  platform::SetFileSystem(&failing_);
  const auto opens = [](const char* path) {
    rt::PlainFile* f = rt::PlainFileOpen(path, 0, 1, 0);
    rt::PlainFileClose(f);
    return f != nullptr;
  };
  ASSERT_TRUE(opens("Old/first.TXT"));
  // The folder has not changed: its listing is not taken again.
  failing_.FailAt(platform::FailingFileSystem::Call::kList, EIO);
  EXPECT_TRUE(opens("Old/FIRST.txt"));
  failing_.Heal();
  // Adding a file changes the folder's write time, so the kept listing must be taken again.
  WriteFileBytes("Old/Second.txt", "2");
  EXPECT_TRUE(opens("Old/second.txt"));
  // A folder written within the same moment as its listing, on stamps of nanoseconds and
  // of whole seconds. Where the second turned between the two writes, the folder's stamp
  // changed after all: the case is tried again in another folder.
  WholeSecondStamps wholeSeconds;
  int folders = 0;
  platform::FileSystem* const clocks[] = {&failing_, &wholeSeconds};
  for (platform::FileSystem* files : clocks) {
    platform::SetFileSystem(files);
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string folder = "New" + std::to_string(folders++);
      ::mkdir(folder.c_str(), 0755);
      WriteFileBytes(folder + "/First.txt", "1");
      // The folder's write time in whole seconds, read before the first open lists it.
      const int64_t listedIn = files->Status(folder).lastWrite.seconds;
      ASSERT_TRUE(opens((folder + "/first.txt").c_str()));
      WriteFileBytes(folder + "/Second.txt", "2");
      EXPECT_TRUE(opens((folder + "/second.txt").c_str()))
          << folder << (files == &wholeSeconds ? ", whole-second stamps" : ", nanosecond stamps");
      // If the second turned before Second.txt was written, the folder did not stay in the
      // listing's second. The case is then retried in a fresh folder, up to three times per clock.
      if (files->Status(folder).lastWrite.seconds == listedIn) break;
    }
  }
}

TEST_F(PlainFileTest, FindListsMatchingNamesInOrder) {
  ::mkdir("imgs", 0755);
  ::mkdir("imgs/Sub.png", 0755);
  WriteFileBytes("imgs/b.PNG", "12345");
  WriteFileBytes("imgs/a.png", "1");
  WriteFileBytes("imgs/README", "");
  WriteFileBytes("imgs/c.bmp", "");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Names come in case-blind order, so "Sub.png" follows "b.PNG". "*.*" also matches names without
  // a dot and the "." and ".." entries. A missing folder finds nothing.
  const Case cases[] = {
      {"imgs/*.png", {"a.png", "b.PNG", "Sub.png"}},
      {"IMGS\\?.PNG", {"a.png", "b.PNG"}},
      {"imgs/*.*", {".", "..", "a.png", "b.PNG", "c.bmp", "README", "Sub.png"}},
      {"imgs/readme", {"README"}},
      {"imgs/*.wav", {}},
      {"nodir/*", {}},
  };
  for (const Case& c : cases) {
    rt::FindData data;
    std::vector<std::string> names;
    // -1 means nothing was found. Otherwise data already holds the first name.
    const rt::FindHandle find = rt::PlainFindFirst(c.pattern, &data);
    if (find != -1) {
      do names.emplace_back(data.name);
      while (rt::PlainFindNext(find, &data) == 0);
      EXPECT_EQ(rt::PlainFindClose(find), 0);
    }
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  rt::FindData data;
  const rt::FindHandle find = rt::PlainFindFirst("imgs/b.png", &data);
  ASSERT_NE(find, -1);
  EXPECT_EQ(data.sizeLow, 5u);
  EXPECT_EQ(data.directory, 0);
  // The file was written during the test, so only a lower bound on the year is checked.
  EXPECT_GE(data.lastWriteDate.year, 2020);
  rt::PlainFindClose(find);
  const rt::FindHandle sub = rt::PlainFindFirst("imgs/sub.png", &data);
  ASSERT_NE(sub, -1);
  EXPECT_EQ(data.directory, 1);
  rt::PlainFindClose(sub);
  // A handle that is already closed is refused.
  EXPECT_EQ(rt::PlainFindClose(sub), -1);
}

TEST_F(PlainFileTest, FileTimesBecomeLocalDates) {
  const time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
  struct tm local{};
  // Year, month, day and hour are checked against localtime_r, so the test holds in any time zone
  // whose offset is whole hours.
  localtime_r(&when, &local);
  rt::FileDate date;
  rt::FileTimeToDate(rt::UnixTimeToFileTime(when, 0), &date);
  EXPECT_EQ(date.year, local.tm_year + 1900);
  EXPECT_EQ(date.month, local.tm_mon + 1);
  EXPECT_EQ(date.day, local.tm_mday);
  EXPECT_EQ(date.hour, local.tm_hour);
  EXPECT_EQ(date.minute, 13);
  EXPECT_EQ(date.second, 20);
  EXPECT_EQ(rt::UnixTimeToFileTime(0, 0), 116444736000000000ULL);
}

}  // namespace
