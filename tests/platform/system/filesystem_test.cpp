/*
 * Tests the platform file-system layer, both the real one from GetFileSystem and a
 * FailingFileSystem double installed with SetFileSystem. A fixture gives each test its own
 * temporary folder and helpers that make files of every kind. The tests check that only regular
 * files open and nothing blocks, that positional reads stop at the end, how folders are made and
 * listed, and where temporary files are placed. The double is made to fail reads from a chosen
 * byte, then healed.
 */
#include "platform/system/filesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::FailingFileSystem;
using platform::FileKind;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

class FileSystemTest : public ::testing::Test {
 protected:
  // Passing nullptr on teardown means a double set by one test is not left in force for the next.
  ~FileSystemTest() override { platform::SetFileSystem(nullptr); }

  // A file, a folder, a FIFO with no writer and links to the file and the FIFO.
  void MakeEveryKind() {
    WriteFileBytes(dir_.File("file"), "0123456789");
    std::filesystem::create_directory(dir_.File("folder"));
    // Opening a FIFO that has no writer for reading would block, so this entry checks that
    // OpenForReading refuses it without waiting.
    ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir_.File("file"), dir_.File("link-to-file"));
    std::filesystem::create_symlink(dir_.File("fifo"), dir_.File("link-to-fifo"));
  }

  // "0123456789" as the file "file", opened on the file system in force: its handle.
  int OpenTenBytes() {
    WriteFileBytes(dir_.File("file"), "0123456789");
    // The size pointer is nullptr because these callers never use the size.
    return platform::GetFileSystem().OpenForReading(dir_.File("file"), nullptr);
  }

  ScopedTempDir dir_;
};

// Only regular files open, and the open of anything else returns at once: a FIFO without a
// writer or a device would otherwise hold the reader.
TEST_F(FileSystemTest, OnlyRegularFilesOpenAndNothingWaits) {
  MakeEveryKind();
  const struct {
    std::string path;
    FileKind kind;
    int openError;  // 0: opens
  } kCases[] = {
      {dir_.File("file"), FileKind::kFile, 0},
      {dir_.File("link-to-file"), FileKind::kFile, 0},
      {dir_.File("folder"), FileKind::kFolder, EISDIR},
      {dir_.File("fifo"), FileKind::kOther, EINVAL},
      {dir_.File("link-to-fifo"), FileKind::kOther, EINVAL},
      {"/dev/zero", FileKind::kOther, EINVAL},
      {dir_.File("absent"), FileKind::kMissing, ENOENT},
      {dir_.File("file/below-a-file"), FileKind::kMissing, ENOTDIR},
  };
  platform::FileSystem& files = platform::GetFileSystem();
  for (const auto& c : kCases) {
    EXPECT_EQ(files.Status(c.path).kind, c.kind) << c.path;
    // The value 99 is a marker: reading 10 afterwards proves OpenForReading wrote the size.
    // Clearing errno keeps a stale code from matching the expected one.
    uint64_t size = 99;
    errno = 0;
    const int handle = files.OpenForReading(c.path, &size);
    if (c.openError == 0) {
      ASSERT_GE(handle, 0) << c.path;
      EXPECT_EQ(size, 10u) << c.path;
      EXPECT_EQ(files.Close(handle), 0) << c.path;
    } else {
      EXPECT_EQ(handle, -1) << c.path;
      EXPECT_EQ(errno, c.openError) << c.path;
    }
  }
  EXPECT_EQ(files.Status(dir_.File("file")).size, 10u);
}

TEST_F(FileSystemTest, ReadsAtAPositionStopAtTheEnd) {
  platform::FileSystem& files = platform::GetFileSystem();
  const int handle = OpenTenBytes();
  ASSERT_GE(handle, 0);
  const struct {
    uint64_t position;
    size_t size;
    std::string bytes;
  } kCases[] = {{0, 4, "0123"}, {7, 10, "789"}, {10, 4, ""}, {50, 4, ""}};
  for (const auto& c : kCases) {
    std::string out(c.size, '\0');
    const int64_t got = files.ReadAt(handle, out.data(), c.size, c.position);
    // The max turns a failed read's -1 into 0, so only bytes reported as read are compared.
    EXPECT_EQ(out.substr(0, static_cast<size_t>(std::max<int64_t>(got, 0))), c.bytes) << c.position;
    EXPECT_EQ(got, static_cast<int64_t>(c.bytes.size())) << c.position;
  }
  EXPECT_EQ(files.Close(handle), 0);
  char c;
  EXPECT_EQ(files.ReadAt(handle, &c, 1, 0), -1) << "a closed handle reads nothing";
}

TEST_F(FileSystemTest, FoldersListEveryNameAndMakeOnce) {
  WriteFileBytes(dir_.File("a"), "");
  ASSERT_EQ(platform::GetFileSystem().MakeFolder(dir_.File("b")), 0);
  EXPECT_EQ(platform::GetFileSystem().MakeFolder(dir_.File("b")), EEXIST);
  EXPECT_EQ(platform::GetFileSystem().MakeFolder(dir_.File("missing/c")), ENOENT);
  std::vector<std::string> names;
  ASSERT_TRUE(platform::GetFileSystem().ListFolder(dir_.path(), &names));
  std::sort(names.begin(), names.end());
  // The listing includes "." and "..", so names alone would not match.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_FALSE(platform::GetFileSystem().ListFolder(dir_.File("missing"), &names));
}

TEST_F(FileSystemTest, TemporaryFilesAreNewAndInTheTemporaryFolder) {
  std::filesystem::create_directory(dir_.File("tmp"));
  const std::string folder = dir_.File("tmp");
  // The doubled slash in TMPDIR checks that the path is joined cleanly. The created file must
  // start with folder + "/tmp", that is, with the tmp folder and then a file name beginning "tmp".
  ScopedEnv tmpdir("TMPDIR", (folder + "//").c_str());
  std::string first, second;
  const int a = platform::GetFileSystem().CreateTemporaryFile(&first);
  const int b = platform::GetFileSystem().CreateTemporaryFile(&second);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(folder + "/tmp", 0), 0u) << first;
  EXPECT_EQ(write(a, "abc", 3), 3);
  EXPECT_EQ(platform::GetFileSystem().Status(first).size, 3u);
  EXPECT_EQ(platform::GetFileSystem().Status(second).size, 0u);
  close(a);
  close(b);
}

// The double fails reads where they reach the bad byte, however the reads are cut.
TEST_F(FileSystemTest, TheDoubleFailsReadsFromTheBadByteOn) {
  FailingFileSystem failing;
  platform::SetFileSystem(&failing);
  // Byte 6 is the bad byte. A read of 4 bytes from position 4 returns the 2 bytes before it. A
  // read starting at byte 6 or 8 fails with -1. A read of 6 bytes from 0 ends just short of it and
  // succeeds.
  failing.FailAt(FailingFileSystem::Call::kRead, EIO, 6);
  platform::FileSystem& files = platform::GetFileSystem();
  const int handle = OpenTenBytes();
  ASSERT_GE(handle, 0);
  const struct {
    uint64_t position;
    size_t size;
    int64_t got;
  } kCases[] = {{0, 6, 6}, {0, 10, 6}, {4, 4, 2}, {6, 1, -1}, {8, 2, -1}};
  for (const auto& c : kCases) {
    char out[10];
    errno = 0;
    EXPECT_EQ(files.ReadAt(handle, out, c.size, c.position), c.got) << c.position << "+" << c.size;
    // Only ranges that reach byte 6 must set EIO; the read of 0..5 leaves errno as it was.
    if (c.position + c.size > 6) {
      EXPECT_EQ(errno, EIO) << c.position << "+" << c.size;
    }
  }
  // After Heal the same handle reads all 10 bytes, so the earlier failures came only from the
  // double.
  failing.Heal();
  char out[10];
  EXPECT_EQ(files.ReadAt(handle, out, 10, 0), 10);
  files.Close(handle);
}

}  // namespace
