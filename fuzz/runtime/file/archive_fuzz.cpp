// Archive opening, directory walks, enumeration and reads over arbitrary archive files, and
// the LZ decoder over arbitrary streams, whole and in pieces (which must agree). Inputs are
// archives written without a key string.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file/archive_reader.h"
#include "runtime/file/lz_decode.h"

namespace {

// Bounds how deep the walk recurses, so a crafted archive with deeply nested directories cannot
// drive the recursion on without end.
constexpr int kMaxDepth = 6;
// Caps the entries handled over the whole walk, "." and ".." included, so a huge or looping
// directory listing stays quick.
constexpr int kMaxEntries = 300;

// Exercises the read paths on one file: a seek to offset 13 that may lie past the end of a short
// file, a seek to 3 bytes before the end, then a rewind and reads to the end with the idle check
// between reads; a file that fails to open is left without a close.
void ReadFile(rt::Archive* archive, const std::string& path, int asyncFlag) {
  rt::ArchiveFile file;
  if (rt::ArchiveFileOpen(&file, archive, path.c_str(), asyncFlag) != 0) return;
  char buffer[512];
  rt::ArchiveFileSeek(&file, 13, rt::kSeekSet);
  rt::ArchiveFileRead(&file, buffer, 7);
  rt::ArchiveFileSeek(&file, -3, rt::kSeekEnd);
  rt::ArchiveFileRead(&file, buffer, sizeof buffer);
  rt::ArchiveFileSeek(&file, 0, rt::kSeekSet);
  while (rt::ArchiveFileRead(&file, buffer, sizeof buffer) > 0) rt::ArchiveFileIdleCheck(&file);
  rt::ArchiveFileClose(&file);
}

void Walk(rt::Archive* archive, const std::string& dir, int depth, int* entries) {
  rt::FindData data;
  rt::ArchiveFind* find = rt::ArchiveFindFirst(archive, (dir + "*").c_str(), &data);
  if (!find) return;
  do {
    // The counter is shared by every level through the pointer, so the limit holds for the walk as
    // a whole; the break still reaches the free below.
    if (++*entries > kMaxEntries) break;
    if (std::strcmp(data.name, ".") == 0 || std::strcmp(data.name, "..") == 0) continue;
    const std::string path = dir + data.name;
    if (data.directory) {
      // Archive paths are separated by backslashes, so a subdirectory's pattern becomes "dir\*" on
      // the next level.
      if (depth < kMaxDepth) Walk(archive, path + "\\", depth + 1, entries);
    } else {
      // The parity of the running entry count alternates the async flag from one file to the next.
      ReadFile(archive, path, *entries & 1);
    }
  } while (rt::ArchiveFindNext(find, &data) == 0);
  rt::ArchiveFindFree(find);
}

const std::string& InputPath() {
  // The process id in the name keeps parallel fuzzing processes from overwriting each other's
  // input file.
  static const std::string path = "/tmp/fuzz_archive_" + std::to_string(getpid()) + ".akn";
  return path;
}

}  // namespace

// The stream decoded in pieces of a size its first byte chooses, as the archive reader
// hands them over; the result must be the whole decode's.
void DecodeInPieces(const uint8_t* data, size_t size, int64_t whole, const std::vector<unsigned char>& wholeOut) {
  if (size == 0) return;
  // The piece size, from 1 to 23 bytes, comes from the stream's first byte, so each input fixes
  // its own split.
  const size_t piece = 1 + data[0] % 23;
  std::vector<unsigned char> out(wholeOut.size());
  rt::LzPieceDecoder decoder(out.data(), out.size());
  std::vector<unsigned char> held;
  size_t next = 0;
  int64_t result = -1;
  for (;;) {
    const size_t take = std::min(piece, size - next);
    // The held buffer keeps the bytes the decoder has not yet consumed, plus the new piece; the
    // consumed prefix is erased after each call.
    held.insert(held.end(), data + next, data + next + take);
    next += take;
    // The last argument tells the decoder that no more input will come.
    const int64_t used = decoder.Decode(held.data(), held.size(), next == size);
    if (used < 0) break;
    if (decoder.Result() >= 0) {
      result = decoder.Result();
      break;
    }
    // A zero take means all input has already been handed over, so a decoder that consumes nothing
    // and gives no result would loop forever.
    if (used == 0 && take == 0) __builtin_trap();  // no progress: the decoder would hang a read
    held.erase(held.begin(), held.begin() + used);
  }
  if (result != whole) __builtin_trap();
  if (result > 0 && std::memcmp(out.data(), wholeOut.data(), static_cast<size_t>(result)) != 0) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> decoded(1 << 16);
  // The whole decode writes into 64 KiB; the piecewise decoder gets an output buffer of the same
  // size.
  const int64_t whole = rt::ArchiveDecompress(data, size, decoded.data(), decoded.size());
  DecodeInPieces(data, size, whole, decoded);

  FILE* out = std::fopen(InputPath().c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  // Pass 0 opens the archive as a stream and pass 1 loads it whole, so both readers walk the same
  // bytes.
  for (int resident = 0; resident < 2; ++resident) {
    rt::Archive archive{};
    const int opened = resident ? rt::OpenArchiveWhole(&archive, InputPath().c_str(), nullptr, 0)
                                : rt::OpenArchiveStream(&archive, InputPath().c_str(), nullptr);
    if (opened != 0) continue;
    int entries = 0;
    Walk(&archive, "", 0, &entries);
    // Changes into a nested path and then up, with differing flags; the results are not checked,
    // only that nothing crashes.
    rt::ArchiveChangeDir(&archive, "a\\b", 0, nullptr);
    rt::ArchiveChangeDir(&archive, "..", 1, nullptr);
    rt::CloseArchive(&archive);
  }
  std::remove(InputPath().c_str());
  return 0;
}
