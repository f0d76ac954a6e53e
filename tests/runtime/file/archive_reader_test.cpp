/*
 * Tests the archive reader against archives built by the test writer. Each test writes an archive,
 * or only its bytes, then opens it resident (the whole file loaded by OpenArchiveWhole) or
 * streamed (OpenArchiveStream). It then compares reads, seeks, directory walks and pattern finds
 * with the bytes that went in. Damaged archives come from Patched: it removes the key XOR, edits a
 * decoded header or table field, and applies the XOR again, so the reader meets a correctly keyed
 * archive with one bad field. The fixture's ReadAll is the shared read path, and it waits out
 * asynchronous reads before it uses their bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/file/archive_format.h"
#include "runtime/file/archive_key.h"
#include "runtime/file/archive_reader.h"
#include "runtime/file/file_paths.h"
#include "file_test_fixture.h"
#include "tests/support/archive_fixture.h"

namespace {

using archive_tool::Compression;
using testing_support::ArchiveFixtureFile;
using testing_support::ArchiveOptions;
using testing_support::CompressibleText;
using testing_support::RandomBytes;
using testing_support::WriteArchive;
using testing_support::WriteFileBytes;

// "表" and "ソ" end in the byte '\\'.
const std::string kSjisFile = "表示.txt";
const std::string kSjisDir = "ソ";

// The tree has names that are prefixes of one another (abc, abcd, abcde), an empty file, a nested
// directory, incompressible random data, a mixed-case name and double-byte names. "empty/" ends in
// a slash, which makes it a directory with no file to read, so every test skips entries that end
// in '/'.
std::vector<ArchiveFixtureFile> TreeFiles() {
  return {
      {"abc", "three"},
      {"abcd", "four"},
      {"abcde", "five"},
      {"zero.dat", ""},
      {"dir/nested/deep.txt", CompressibleText(30000, 1)},
      {"dir/random.bin", RandomBytes(5000, 2)},
      {"dir/Mixed.Case", CompressibleText(600, 3)},
      {"empty/", ""},
      {kSjisFile, "sjis file"},
      {kSjisDir + "/x.txt", CompressibleText(100, 4)},
  };
}

// Turns '/' separators into '\\', but steps over the second byte of each pair that IsSjisPair
// reports, so a trail byte is never rewritten.
std::string ToBackslashes(std::string path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (rt::IsSjisPair(path.c_str() + i)) {
      // Skips the trail byte here; the loop's own ++i then moves past the whole pair.
      ++i;
    } else if (path[i] == '/') {
      path[i] = '\\';
    }
  }
  return path;
}

class ArchiveReaderTest : public file_test::FileTest {
 protected:
  // Reads the whole file at path inside the archive, in chunks of the given size.
  bool ReadAll(rt::Archive* a, const std::string& path, int asyncFlag, size_t chunk,
               std::string* out) {
    rt::ArchiveFile f;
    // Returns false only when the open fails; a damaged file that opens but reads short shows up
    // as short output instead.
    if (rt::ArchiveFileOpen(&f, a, path.c_str(), asyncFlag) != 0) return false;
    out->clear();
    std::string buffer(chunk, '\0');
    for (;;) {
      const size_t n = rt::ArchiveFileRead(&f, buffer.data(), chunk);
      while (rt::ArchiveFileIdleCheck(&f) == 0) std::this_thread::yield();
      if (n == 0) break;
      out->append(buffer, 0, n);
    }
    // After the zero-byte read that ends the loop, the reader is expected to report end of file as
    // -1.
    EXPECT_EQ(rt::ArchiveFileEof(&f), -1);
    rt::ArchiveFileClose(&f);
    return true;
  }

  // The archive is zeroed first, so file and info are null when an open fails, as the bad-header
  // test checks. The resident path passes 0 as the async flag, so the whole load is done when the
  // call returns.
  int Open(rt::Archive* a, const char* path, const char* key, bool resident) {
    std::memset(a, 0, sizeof *a);
    return resident ? rt::OpenArchiveWhole(a, path, key, 0) : rt::OpenArchiveStream(a, path, key);
  }
};

// Covers each version and compression pair, both open modes, and synchronous and asynchronous
// reads. Each file is looked up by its own path, by its backslash form and by its upper-case form,
// so lookup must ignore case and accept either separator.
TEST_F(ArchiveReaderTest, WriterAndReaderRoundTrip) {
  struct Variant {
    int version;
    Compression compression;
  };
  const Variant variants[] = {{1, Compression::kAuto},
                              {2, Compression::kAuto},
                              {2, Compression::kNever},
                              {2, Compression::kAlways}};
  const auto files = TreeFiles();
  for (const Variant& v : variants) {
    WriteArchive("t.akn", files, ArchiveOptions("pela_vix", v.version, v.compression));
    for (bool resident : {false, true}) {
      for (int asyncFlag : {0, 1}) {
        // Labels each failure with the variant, for example "v2 c1 streamed async".
        const std::string what = "v" + std::to_string(v.version) + " c" +
                                 std::to_string(static_cast<int>(v.compression)) +
                                 (resident ? " resident" : " streamed") +
                                 (asyncFlag ? " async" : "");
        rt::Archive a;
        ASSERT_EQ(Open(&a, "t.akn", "pela_vix", resident), 0) << what;
        for (const ArchiveFixtureFile& file : files) {
          if (file.path.back() == '/') continue;
          for (const std::string& path : {file.path, ToBackslashes(file.path),
                                          rt::UpperCaseName(file.path.c_str())}) {
            std::string out;
            ASSERT_TRUE(ReadAll(&a, path, asyncFlag, 4096, &out)) << what << " " << path;
            EXPECT_EQ(out, file.data) << what << " " << path;
          }
        }
        rt::CloseArchive(&a);
      }
    }
  }
}

// The halving comes mostly from the 30000-byte compressible text, because the 5000 random bytes
// hardly shrink.
TEST_F(ArchiveReaderTest, CompressionShrinksTheArchive) {
  const auto files = TreeFiles();
  const std::string stored =
      testing_support::MakeArchiveBytes(files, ArchiveOptions("k", 2, Compression::kNever));
  const std::string packed =
      testing_support::MakeArchiveBytes(files, ArchiveOptions("k", 2, Compression::kAuto));
  EXPECT_LT(packed.size(), stored.size() / 2);
}

TEST_F(ArchiveReaderTest, ReadsFromAnyOffsetAgreeAcrossModes) {
  const std::string data = CompressibleText(50000, 7);
  for (Compression c : {Compression::kNever, Compression::kAlways}) {
    WriteArchive("t.akn", {{"d/file.bin", data}}, ArchiveOptions("pela_vix", 2, c));
    for (bool resident : {false, true}) {
      rt::Archive a;
      ASSERT_EQ(Open(&a, "t.akn", "pela_vix", resident), 0);
      rt::ArchiveFile f;
      ASSERT_EQ(rt::ArchiveFileOpen(&f, &a, "d/file.bin", 0), 0);
      // The offsets go backwards as well as forwards, so a seek must also work behind data already
      // read and decoded.
      for (int64_t offset : {13, 0, 12, 49990, 25000}) {
        EXPECT_EQ(rt::ArchiveFileSeek(&f, offset, rt::kSeekSet), 0);
        char out[20];
        const size_t n = rt::ArchiveFileRead(&f, out, sizeof out);
        // Near the end fewer bytes remain: at 49990 the expected count is min(20, 50000 - 49990) =
        // 10.
        const size_t expected = std::min<size_t>(20, data.size() - static_cast<size_t>(offset));
        ASSERT_EQ(n, expected);
        EXPECT_EQ(std::string(out, n), data.substr(static_cast<size_t>(offset), n)) << offset;
        EXPECT_EQ(rt::ArchiveFileTell(&f), offset + static_cast<int64_t>(n));
      }
      rt::ArchiveFileSeek(&f, -10, rt::kSeekEnd);
      EXPECT_EQ(rt::ArchiveFileTell(&f), 49990);
      // A seek past the end is clamped to the size: -10 from the end gives 49990, and +100 gives
      // 50000.
      rt::ArchiveFileSeek(&f, 100, rt::kSeekEnd);
      EXPECT_EQ(rt::ArchiveFileTell(&f), 50000);
      // From 50000, -60000 would be negative and is clamped to 0.
      rt::ArchiveFileSeek(&f, -60000, rt::kSeekCurrent);
      EXPECT_EQ(rt::ArchiveFileTell(&f), 0);
      rt::ArchiveFileClose(&f);
      rt::CloseArchive(&a);
    }
  }
}

// Compressed files of several read pieces (a streamed archive reads and decodes them piece by
// piece), opened one after another and side by side, so that a decoded buffer a closed file
// left is used again by a file of another size.
TEST_F(ArchiveReaderTest, LargeCompressedFilesReadWholeOneAfterAnotherAndTogether) {
  // The two random files differ in size, 300000 and 290000, so a buffer left by one is reused by a
  // file of another size.
  const std::vector<ArchiveFixtureFile> files = {{"noise", RandomBytes(300000, 5)},
                                                 {"text", CompressibleText(600000, 6)},
                                                 {"noise2", RandomBytes(290000, 7)}};
  WriteArchive("big.akn", files, ArchiveOptions("pela_vix", 2, Compression::kAlways));
  // Asks for one byte more than the file holds and keeps only the count returned, so both a short
  // read and an overlong read fail the comparison.
  const auto readWhole = [](rt::ArchiveFile* f, size_t size) {
    std::string out(size + 1, '\0');
    out.resize(rt::ArchiveFileRead(f, out.data(), out.size()));
    return out;
  };
  for (bool resident : {false, true}) {
    rt::Archive a;
    ASSERT_EQ(Open(&a, "big.akn", "pela_vix", resident), 0);
    // The second round reopens each file after the first round closed them, so it runs on buffers
    // the first round left behind.
    for (int round = 0; round < 2; ++round) {
      for (const ArchiveFixtureFile& file : files) {
        rt::ArchiveFile f;
        ASSERT_EQ(rt::ArchiveFileOpen(&f, &a, file.path.c_str(), 0), 0) << file.path;
        EXPECT_TRUE(readWhole(&f, file.data.size()) == file.data) << file.path << (resident ? " resident" : " streamed");
        rt::ArchiveFileClose(&f);
      }
    }
    // Two files are open at once and read in the reverse order of opening.
    rt::ArchiveFile first, second;
    ASSERT_EQ(rt::ArchiveFileOpen(&first, &a, "noise", 0), 0);
    ASSERT_EQ(rt::ArchiveFileOpen(&second, &a, "noise2", 0), 0);
    EXPECT_TRUE(readWhole(&second, files[2].data.size()) == files[2].data);
    EXPECT_TRUE(readWhole(&first, files[0].data.size()) == files[0].data);
    rt::ArchiveFileClose(&first);
    rt::ArchiveFileClose(&second);
    rt::CloseArchive(&a);
  }
  rt::ReleaseArchiveBuffers();
}

TEST_F(ArchiveReaderTest, AnAsynchronousWholeLoadFinishesBeforeUse) {
  const std::string data = CompressibleText(300000, 5);
  WriteArchive("t.akn", {{"f", data}}, ArchiveOptions("key"));
  rt::Archive a{};
  // Async flag 1 starts the whole load in the background; the call returns 0 at once.
  ASSERT_EQ(rt::OpenArchiveWhole(&a, "t.akn", "key", 1), 0);
  // Any operation waits for the load; FinishArchiveLoad reports it.
  std::string out;
  ASSERT_TRUE(ReadAll(&a, "f", 0, 65536, &out));
  EXPECT_EQ(out, data);
  // FinishArchiveLoad is expected to return 1 once the load is done.
  EXPECT_EQ(rt::FinishArchiveLoad(&a), 1);
  rt::CloseArchive(&a);
  // Closed while loading.
  ASSERT_EQ(rt::OpenArchiveWhole(&a, "t.akn", "key", 1), 0);
  // Closes right after a background open, while the load may still be running.
  rt::CloseArchive(&a);
}

TEST_F(ArchiveReaderTest, ChangeDirWalksAndRestores) {
  WriteArchive("t.akn", TreeFiles(), ArchiveOptions("k"));
  rt::Archive a;
  ASSERT_EQ(Open(&a, "t.akn", "k", false), 0);
  // At the root ".." fails, and currentDir stays 0, the root.
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "..", 1, nullptr), -1);
  EXPECT_EQ(a.currentDir, 0u);
  // Upper case and a backslash still find "dir/nested".
  ASSERT_EQ(rt::ArchiveChangeDir(&a, "DIR\\nested", 1, nullptr), 0);
  const uint32_t nested = a.currentDir;
  EXPECT_NE(nested, 0u);
  // Relative lookups start from the current directory.
  rt::ArchiveFile f;
  ASSERT_EQ(rt::ArchiveFileOpen(&f, &a, "deep.txt", 0), 0);
  rt::ArchiveFileClose(&f);
  // "abc" lives in the root, not in nested, so the relative lookup fails; the leading backslash on
  // the next line makes the same lookup absolute.
  EXPECT_EQ(rt::ArchiveFileOpen(&f, &a, "abc", 0), -1);
  ASSERT_EQ(rt::ArchiveFileOpen(&f, &a, "\\abc", 0), 0);
  rt::ArchiveFileClose(&f);
  // Opening by absolute path leaves the current directory unchanged.
  EXPECT_EQ(a.currentDir, nested);
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "..", 1, nullptr), 0);
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "missing", 1, nullptr), -1);
  const uint32_t dir = a.currentDir;
  // With 0 as the third argument, a failed walk leaves currentDir at the last directory it
  // reached.
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "\\dir\\missing", 0, nullptr), -1);
  EXPECT_EQ(a.currentDir, dir);  // the walk got as far as dir
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "\\", 1, nullptr), 0);
  EXPECT_EQ(a.currentDir, 0u);
  // A trailing backslash is accepted, and the trail byte of kSjisDir is not taken as a separator.
  EXPECT_EQ(rt::ArchiveChangeDir(&a, (kSjisDir + "\\").c_str(), 1, nullptr), 0);
  EXPECT_EQ(rt::ArchiveChangeDir(&a, "\\abc", 1, nullptr), -1) << "a file is no directory";
  // A name the key cannot hold is simply not found.
  const std::string huge(3000, 'n');
  // A 3000-byte name fails in both the directory walk and the entry lookup.
  EXPECT_EQ(rt::ArchiveChangeDir(&a, huge.c_str(), 1, nullptr), -1);
  EXPECT_EQ(rt::ArchiveFindEntry(huge.c_str(), &a), -1);
  rt::CloseArchive(&a);
}

// Formats each hit as its name, then "/" for a directory or ":" and sizeLow for a file, in the
// order the find returns them. A null result from ArchiveFindFirst means no match and yields an
// empty list.
std::vector<std::string> List(rt::Archive* a, const char* pattern) {
  std::vector<std::string> names;
  rt::FindData data;
  rt::ArchiveFind* find = rt::ArchiveFindFirst(a, pattern, &data);
  if (!find) return names;
  do {
    names.push_back(std::string(data.name) + (data.directory ? "/" : "") +
                    (data.directory ? "" : ":" + std::to_string(data.sizeLow)));
  } while (rt::ArchiveFindNext(find, &data) == 0);
  rt::ArchiveFindFree(find);
  return names;
}

TEST_F(ArchiveReaderTest, FindListsEntriesWithPseudoDirectories) {
  WriteArchive("t.akn", TreeFiles(), ArchiveOptions("k"));
  rt::Archive a;
  ASSERT_EQ(Open(&a, "t.akn", "k", false), 0);
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Each listing starts with "./", and below the root it also lists "../". Names follow in stored
  // order. "*.TXT" shows that patterns ignore case, and "abc?" matches exactly one more character.
  // ".." at the root matches nothing, while "dir/.." yields "../".
  const Case cases[] = {
      {"*", {"./", "abc:5", "abcd:4", "abcde:4", "dir/", "empty/", "zero.dat:0",
             kSjisDir + "/", kSjisFile + ":9"}},
      {"dir/*", {"./", "../", "Mixed.Case:600", "nested/", "random.bin:5000"}},
      {"DIR\\*.case", {"Mixed.Case:600"}},
      {"empty/*", {"./", "../"}},
      {"abc?", {"abcd:4"}},
      {"*.TXT", {kSjisFile + ":9"}},
      {"..", {}},
      {"dir/..", {"../"}},
      {"nowhere/*", {}},
      {"*.wav", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(&a, c.pattern), c.names) << c.pattern;
  // Finds with directory parts leave currentDir where it was.
  EXPECT_EQ(a.currentDir, 0u);
  rt::CloseArchive(&a);
}

// Re-encodes an archive after a change to its decoded bytes.
std::string Patched(std::string bytes, const char* keyString,
                    const std::function<void(unsigned char*, size_t)>& change) {
  // Applying the XOR with offset 0 twice restores the bytes, so change sees the decoded archive,
  // and the result is keyed again under the same key.
  unsigned char key[rt::kArchiveKeySize];
  rt::PrepareArchiveKey(keyString, key);
  rt::ArchiveXor(bytes.data(), bytes.size(), 0, key);
  change(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
  rt::ArchiveXor(bytes.data(), bytes.size(), 0, key);
  return bytes;
}

TEST_F(ArchiveReaderTest, BadHeadersFailWithALogLineAndNothingAllocated) {
  StartLog();
  // Records the allocated block count, so every refused open can be checked to free what it took.
  const int blocks = rt::GetMemoryState().count;
  const std::string good = testing_support::MakeArchiveBytes(TreeFiles(), ArchiveOptions("k"));
  uint32_t infoOffset = 0;
  // Here Patched is used only to read the decoded information offset, and its result is discarded.
  Patched(good, "k", [&](unsigned char* p, size_t) {
    infoOffset = rt::GetLe32(p + rt::kHeaderInfoOffset);
  });
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"wrong magic", Patched(good, "k", [](unsigned char* p, size_t) { p[0] = 'X'; })},
      {"version 4", Patched(good, "k", [](unsigned char* p, size_t) { rt::PutLe16(p + 2, 4); })},
      {"short", good.substr(0, 20)},
      {"cut in the information block", good.substr(0, good.size() - 10)},
      {"information block beyond the file",
       Patched(good, "k", [](unsigned char* p, size_t n) {
         // Setting the information offset to the file length puts the block just past the end.
         rt::PutLe32(p + rt::kHeaderInfoOffset, static_cast<uint32_t>(n));
       })},
      {"information size overflowing",
       Patched(good, "k", [](unsigned char* p, size_t) {
         // A size near 2^32 makes offset plus size overflow 32 bits.
         rt::PutLe32(p + rt::kHeaderInfoSize, 0xFFFFFFF0u);
       })},
      {"file table outside", Patched(good, "k", [&](unsigned char* p, size_t n) {
         rt::PutLe32(p + rt::kHeaderFileTable, static_cast<uint32_t>(n));
       })},
      {"directory table outside", Patched(good, "k", [&](unsigned char* p, size_t n) {
         // This offset is relative to the information block, and it leaves only 8 bytes between
         // the directory table and the end of the file.
         rt::PutLe32(p + rt::kHeaderDirTable, static_cast<uint32_t>(n - infoOffset - 8));
       })},
      {"root entry outside", Patched(good, "k", [&](unsigned char* p, size_t n) {
         const uint32_t dirTable = rt::GetLe32(p + rt::kHeaderDirTable);
         // The root directory's own-entry field is set to 0x7FFFFFFF.
         rt::PutLe32(p + infoOffset + dirTable + rt::kDirOwnEntry, 0x7FFFFFFF);
       })},
      {"random bytes", RandomBytes(500, 1)},
  };
  for (const Case& c : cases) {
    WriteFileBytes("bad.akn", c.bytes);
    for (bool resident : {false, true}) {
      const size_t logBefore = LogText().size();
      rt::Archive a;
      EXPECT_EQ(Open(&a, "bad.akn", "k", resident), -1) << c.what;
      EXPECT_EQ(rt::GetMemoryState().count, blocks) << c.what;
      EXPECT_GT(LogText().size(), logBefore) << c.what << ": no log line";
      // Open zeroed the archive, and a refused open must leave these pointers null.
      EXPECT_EQ(a.file, nullptr);
      EXPECT_EQ(a.info, nullptr);
    }
  }
}

TEST_F(ArchiveReaderTest, BadEntriesFailToOpenButTheRestReads) {
  StartLog();
  const std::vector<ArchiveFixtureFile> files = {{"packed", CompressibleText(5000, 1)},
                                                 {"plain", RandomBytes(300, 2)},
                                                 {"good", "good"}};
  const std::string good =
      testing_support::MakeArchiveBytes(files, ArchiveOptions("k", 2, Compression::kAuto));
  // Entries sort as good, packed, plain, behind the root entry.
  auto entryAt = [](unsigned char* p, int index) {
    // Entry address = start of the information block + file table offset + index × the v2 entry
    // size. Index 0 is the root entry, so good, packed and plain are 1, 2 and 3.
    const uint32_t info = rt::GetLe32(p + rt::kHeaderInfoOffset);
    const uint32_t table = rt::GetLe32(p + rt::kHeaderFileTable);
    return p + info + table + rt::kArchiveFileEntrySizeV2 * static_cast<size_t>(index);
  };
  struct Case {
    const char* what;
    const char* broken;
    std::function<void(unsigned char*, size_t)> change;
  };
  const Case cases[] = {
      {"data beyond the file", "plain",
       [&](unsigned char* p, size_t n) { rt::PutLe32(entryAt(p, 3) + 32, static_cast<uint32_t>(n)); }},
      {"size beyond the file", "plain",
       [&](unsigned char* p, size_t) { rt::PutLe32(entryAt(p, 3) + 36, 0xFFFFFF00u); }},
      {"compressed size beyond the file", "packed",
       [&](unsigned char* p, size_t) { rt::PutLe32(entryAt(p, 2) + 40, 0x7FFFFFFFu); }},
      {"decoded size beyond what the stream can hold", "packed",
       [&](unsigned char* p, size_t) { rt::PutLe32(entryAt(p, 2) + 36, 0x7FFFFFFFu); }},
      {"decoded size disagreeing", "packed",
       [&](unsigned char* p, size_t) {
         const uint32_t offset = rt::GetLe32(entryAt(p, 2) + 32);
         // The stream data begins at 24 plus the entry's field at +32. Its first 32-bit field is
         // set to 4999, one less than the 5000 bytes the entry declares.
         rt::PutLe32(p + 24 + offset, 4999);
       }},
      {"code stream cut", "packed",
       [&](unsigned char* p, size_t) {
         const uint32_t offset = rt::GetLe32(entryAt(p, 2) + 32);
         // The stream's second 32-bit field is set to 40, which cuts the code stream short.
         rt::PutLe32(p + 24 + offset + 4, 40);
       }},
      {"name outside", "plain",
       [&](unsigned char* p, size_t) { rt::PutLe32(entryAt(p, 3) + 0, 0x7FFFFFF0u); }},
  };
  for (const Case& c : cases) {
    WriteFileBytes("bad.akn", Patched(good, "k", c.change));
    for (bool resident : {false, true}) {
      for (int asyncFlag : {0, 1}) {
        rt::Archive a;
        ASSERT_EQ(Open(&a, "bad.akn", "k", resident), 0) << c.what;
        std::string out;
        const bool opened = ReadAll(&a, c.broken, asyncFlag, 1024, &out);
        // An asynchronous open of a streamed compressed file finds the damage only once
        // its data is in: the file then reads as empty.
        if (opened) {
          EXPECT_TRUE(asyncFlag && !resident) << c.what;
          EXPECT_EQ(out, "") << c.what;
        }
        // The undamaged entry must still read in full after the broken one.
        ASSERT_TRUE(ReadAll(&a, "good", asyncFlag, 1024, &out)) << c.what;
        EXPECT_EQ(out, "good");
        rt::CloseArchive(&a);
      }
    }
  }
}

// A cut archive is either refused at open, or each of its files opens and reads as a leading
// part of its contents (all of it when the cut spared the file), or fails to open: a cut
// never yields bytes the file does not have.
TEST_F(ArchiveReaderTest, TruncatedArchivesAreRefusedOrReadShort) {
  const std::string good = testing_support::MakeArchiveBytes(TreeFiles(), ArchiveOptions("k"));
  int refused = 0, opened = 0;
  for (const bool resident : {false, true}) {
    // Tries cuts every 97 bytes from length 0, in both open modes.
    for (size_t length = 0; length < good.size(); length += 97) {
      const std::string what = "length " + std::to_string(length) + (resident ? " resident" : " streamed");
      WriteFileBytes("cut.akn", good.substr(0, length));
      rt::Archive a;
      if (Open(&a, "cut.akn", "k", resident) != 0) {
        ++refused;
        continue;
      }
      ++opened;
      for (const ArchiveFixtureFile& file : TreeFiles()) {
        if (file.path.back() == '/') continue;
        std::string out;
        // A file that fails to open is allowed; only the bytes that do come out are checked.
        if (!ReadAll(&a, file.path, 0, 777, &out)) continue;
        EXPECT_LE(out.size(), file.data.size()) << what << " " << file.path;
        // Whatever is read must be a leading part of the file's true contents.
        EXPECT_EQ(out, file.data.substr(0, out.size())) << what << " " << file.path;
      }
      rt::CloseArchive(&a);
    }
  }
  // An archive cut before the end of its header is refused.
  EXPECT_GT(refused, 0);
  // The loop must have run on at least two cut lengths.
  EXPECT_GE(refused + opened, 2);
}

TEST_F(ArchiveReaderTest, TheFallbackKeyOpensWhatevertheKeyString) {
  // The writer is given an empty key string with fallbackKey set; the reader then opens with any
  // key string, null included.
  archive_tool::WriteOptions options = ArchiveOptions("");
  options.fallbackKey = true;
  WriteArchive("t.akn", {{"f.txt", "fallback"}}, options);
  for (const char* key : {"pela_vix", "", static_cast<const char*>(nullptr)}) {
    rt::Archive a;
    ASSERT_EQ(Open(&a, "t.akn", key, false), 0);
    std::string out;
    ASSERT_TRUE(ReadAll(&a, "f.txt", 0, 64, &out));
    EXPECT_EQ(out, "fallback");
    rt::CloseArchive(&a);
  }
  // A wrong key string is not rescued.
  WriteArchive("t.akn", {{"f.txt", "keyed"}}, ArchiveOptions("right"));
  rt::Archive a;
  // A wrong key string is refused with -1; Open zeroes the archive, so the same variable can be
  // opened again.
  EXPECT_EQ(Open(&a, "t.akn", "wrong", false), -1);
  EXPECT_EQ(Open(&a, "t.akn", "right", false), 0);
  rt::CloseArchive(&a);
}

}  // namespace
