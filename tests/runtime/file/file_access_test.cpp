/*
 * Tests the file layer that opens "data/file.txt" either as a plain file or, once the archive
 * extension is set, from "file.txt" inside data.akn. It checks that line reads, sizes, end-of-file
 * reports and read counts agree across plain and archive sources, in both synchronous and
 * asynchronous modes. It also covers replacing a file's contents and the public entry points that
 * set the archive options.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include <string>
#include <vector>

#include "runtime/api.h"
#include "runtime/file/file_access.h"
#include "file_test_fixture.h"
#include "tests/support/archive_fixture.h"

namespace {

using archive_tool::Compression;
using testing_support::ArchiveOptions;
using testing_support::WriteArchive;
using testing_support::WriteFileBytes;

// Where a file is read from: each holds the same bytes at "data/file.txt".
enum class Source { kPlain, kPlainAsync, kArchiveStored, kArchiveCompressed, kArchiveAsync };
const Source kSources[] = {Source::kPlain, Source::kPlainAsync, Source::kArchiveStored,
                           Source::kArchiveCompressed, Source::kArchiveAsync};

class FileAccessTest : public file_test::FileTest {
 protected:
  // Removes both the archive and the plain file first, so only the chosen source holds
  // "data/file.txt". The archive stores the file at its root under the empty key string. The
  // archive layer is set up again and the "akn" extension is set again on each call.
  rt::StreamHandle OpenWith(Source source, const std::string& bytes) {
    rt::InitArchiveLayer();
    std::remove("data.akn");
    std::remove("data/file.txt");
    switch (source) {
      case Source::kPlain:
      case Source::kPlainAsync:
        ::mkdir("data", 0755);
        WriteFileBytes("data/file.txt", bytes);
        break;
      case Source::kArchiveStored:
        WriteArchive("data.akn", {{"file.txt", bytes}}, ArchiveOptions("", 2, Compression::kNever));
        break;
      case Source::kArchiveCompressed:
      case Source::kArchiveAsync:
        WriteArchive("data.akn", {{"file.txt", bytes}}, ArchiveOptions("", 2, Compression::kAlways));
        break;
    }
    rt::SetArchiveExtensionImpl("akn");
    const bool async = source == Source::kPlainAsync || source == Source::kArchiveAsync;
    return rt::FileOpenImpl("data/file.txt", async ? 1 : 0);
  }

  std::vector<std::string> Lines(Source source, const std::string& bytes, int bufferSize) {
    const rt::StreamHandle h = OpenWith(source, bytes);
    EXPECT_NE(h, 0u);
    std::vector<std::string> lines;
    // The buffer has 8 extra '#' bytes after bufferSize, so a write past the given size is caught.
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 8, '#');
    // Stops after 1000 lines, so a reader that never returns a negative count cannot loop forever.
    for (int guard = 0; guard < 1000; ++guard) {
      const int n = rt::FileReadLineImpl(buffer.data(), bufferSize, h);
      if (n < 0) break;
      // Each piece must be NUL-terminated right after its n bytes.
      EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
      EXPECT_EQ(buffer[static_cast<size_t>(bufferSize)], '#') << "written past the buffer";
      lines.emplace_back(buffer.data(), static_cast<size_t>(n));
    }
    rt::FileCloseImpl(h);
    return lines;
  }
};

TEST_F(FileAccessTest, ReadLineTable) {
  const std::string longLine(600, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    int bufferSize;
    std::vector<std::string> lines;
  };
  // Only CR LF ends a line, and it is dropped; a lone CR or LF stays in the text. A piece holds at
  // most bufferSize - 1 bytes, so "ABCDE" with size 4 gives "ABC" and "DE", and the 600-byte line
  // gives 255, 255 and 90. A double-byte character is never split unless the buffer has room for
  // only one byte.
  const Case cases[] = {
      {"CR LF", "AB\r\nCD", 256, {"AB", "CD"}},
      {"pieces of a short buffer", "ABCDE\r\n", 4, {"ABC", "DE"}},
      {"lone LF stays", "A\nB\r\n", 256, {"A\nB"}},
      {"lone CR stays", "A\rB", 256, {"A\rB"}},
      {"empty lines", "\r\n\r\nX", 256, {"", "", "X"}},
      {"long line in pieces", longLine + "\r\nend", 256,
       {longLine.substr(0, 255), longLine.substr(0, 255), longLine.substr(0, 90), "end"}},
      {"double-byte characters are not split", "あいう\r\nえ", 4, {"あ", "い", "う", "え"}},
      {"a trail byte that looks like LF", "ソ\r\n", 256, {"ソ"}},
      {"a lone lead byte at the end", std::string("AB\r\n\x82"), 256, {"AB", "\x82"}},
      {"a lone lead byte after text", std::string("AB\x82"), 256, {"AB", "\x82"}},
      {"room for one byte only", "あ", 2, {"\x82", "\xA0"}},
      {"empty file", "", 256, {}},
  };
  for (Source source : kSources) {
    for (const Case& c : cases) {
      EXPECT_EQ(Lines(source, c.bytes, c.bufferSize), c.lines)
          << c.what << " from source " << static_cast<int>(source);
    }
  }
}

TEST_F(FileAccessTest, SizeAndEnd) {
  for (Source source : kSources) {
    const rt::StreamHandle h = OpenWith(source, "0123456789");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(rt::FileGetSizeByPathImpl("data/file.txt"), 10);
    EXPECT_EQ(rt::FileEofImpl(h), 0);
    char buffer[10];
    EXPECT_GT(rt::FileReadImpl(buffer, 7, h), 0u);
    // Waits for an asynchronous read to finish before the end-of-file check.
    while (rt::StreamIdleCheck(h) == 0) {
    }
    EXPECT_EQ(rt::FileEofImpl(h), 0);
    EXPECT_EQ(rt::StreamTell(h), 7) << "FileEof keeps the position";
    rt::FileReadImpl(buffer, 3, h);
    while (rt::StreamIdleCheck(h) == 0) {
    }
    // All 10 bytes have now been read, so end of file is 1.
    EXPECT_EQ(rt::FileEofImpl(h), 1);
    rt::FileCloseImpl(h);

    const rt::StreamHandle empty = OpenWith(source, "");
    ASSERT_NE(empty, 0u);
    // An empty file is at its end before any read.
    EXPECT_EQ(rt::FileEofImpl(empty), 1);
    EXPECT_EQ(rt::FileGetSizeByPathImpl("data/file.txt"), 0);
    rt::FileCloseImpl(empty);
  }
  EXPECT_EQ(rt::FileGetSizeByPathImpl("missing.txt"), -1);
  EXPECT_EQ(rt::FileGetSizeByPathImpl("data/missing.txt"), -1);
}

TEST_F(FileAccessTest, ReadIsOneElementOfTheWholeSize) {
  // Plain files count elements, archives count bytes.
  char buffer[16];
  rt::StreamHandle h = OpenWith(Source::kPlain, "0123456789");
  // A plain file returns the element count: one element of 4 bytes, then 0 because 16 bytes are
  // asked for and only 6 remain.
  EXPECT_EQ(rt::FileReadImpl(buffer, 4, h), 1u);
  EXPECT_EQ(rt::FileReadImpl(buffer, 16, h), 0u);
  rt::FileCloseImpl(h);
  h = OpenWith(Source::kArchiveStored, "0123456789");
  // An archive returns bytes: 4, then the 6 that remain.
  EXPECT_EQ(rt::FileReadImpl(buffer, 4, h), 4u);
  EXPECT_EQ(rt::FileReadImpl(buffer, 16, h), 6u);
  rt::FileCloseImpl(h);
}

// Replacing a file's contents: an empty buffer may be absent, a missing one with a size or
// a missing path is refused and leaves the old file as it was.
TEST_F(FileAccessTest, ReplaceContents) {
  struct Case {
    const char* what;
    const char* buffer;
    size_t size;
    bool pathGiven;
    int result;
    std::string after;
  };
  const Case cases[] = {
      {"new contents", "abc", 3, true, 0, "abc"},
      {"empty, no buffer", nullptr, 0, true, 0, ""},
      {"empty, a buffer", "x", 0, true, 0, ""},
      {"no buffer for 3 bytes", nullptr, 3, true, -1, "old"},
      {"no path", "abc", 3, false, -1, "old"},
  };
  const std::string path = dir_.File("save.dat");
  for (const Case& c : cases) {
    WriteFileBytes(path, "old");
    // errno is cleared, so an EINVAL seen afterwards comes from this call.
    errno = 0;
    // An empty path string stands for no path.
    EXPECT_EQ(FileReplaceContents(c.pathGiven ? path.c_str() : "", c.buffer, c.size), c.result) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(errno, EINVAL) << c.what;
    }
    EXPECT_EQ(testing_support::ReadFileBytes(path), c.after) << c.what;
  }
}

TEST_F(FileAccessTest, FacadeEntries) {
  WriteArchive("data.akn", {{"script.txt", "line one\r\nline two\r\n"}}, ArchiveOptions("pela_vix"));
  EXPECT_EQ(SetUseArchive(1), 0);
  EXPECT_EQ(SetArchiveExtension("akn"), 0);
  EXPECT_EQ(SetArchiveKeyString("pela_vix"), 0);
  // The size is 20, two lines of 8 characters each plus CR LF.
  EXPECT_EQ(FileGetSizeByPath("data\\script.txt"), 20);
  const FileHandle h = FileOpen("data\\script.txt", 0);
  ASSERT_NE(h, 0u);
  char line[64];
  // The returned count of 8 excludes the CR LF.
  EXPECT_EQ(FileReadLine(line, sizeof line, h), 8);
  EXPECT_STREQ(line, "line one");
  EXPECT_EQ(FileEof(h), 0);
  char rest[64] = {};
  // Through the archive, FileRead returns the byte count, here 10.
  EXPECT_EQ(FileRead(rest, 10, h), 10u);
  EXPECT_STREQ(rest, "line two\r\n");
  EXPECT_EQ(FileEof(h), 1);
  // Reading a line at the end of the file returns -1.
  EXPECT_EQ(FileReadLine(line, sizeof line, h), -1);
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(FileOpen("data\\missing.txt", 0), 0u);
  // A null key string is accepted and returns 0.
  EXPECT_EQ(SetArchiveKeyString(nullptr), 0);
}

}  // namespace
