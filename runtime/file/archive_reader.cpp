/*
 * Reads files out of archives in two modes. A resident archive reads the whole file into an image;
 * FinishArchiveLoad XOR-decodes the image once the read ends. A streamed archive keeps only the
 * header and the information block, and reads each file's bytes on demand. All table access goes
 * through bounds-checked offsets into the information block. Lookups walk directory records with
 * search keys that are compared to the upper-case name copies, and then restore the archive's
 * current directory. An ArchiveFile reads from a decoded buffer (compressed), from the image
 * (resident) or from the shared plain file; async reads stay pending until the next read, seek or
 * idle check completes them. Any function that touches tables or the image calls WaitArchiveLoad
 * first.
 */
#include "runtime/file/archive_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/file/file_paths.h"
#include "runtime/file/lz_decode.h"
#include "runtime/file/plain_file.h"

namespace rt {

namespace {

// Both separators count, so inner paths may be written with either one.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The piece buffer of a streamed archive holds this much at most (and the whole archive
// file when it is smaller); it never holds less than kLeastPiece, so a piece always has room
// beside the start of a code held over from the one before.
constexpr size_t kMostPiece = 128 * 1024;
constexpr size_t kLeastPiece = 256;

// The decoded buffer the last file closed left, for the next compressed file to decode into:
// files opened one after another (every picture and sound of a screen) reuse one block
// instead of taking fresh memory, and its pages, for each.
struct SpareBuffer {
  unsigned char* block = nullptr;
  size_t capacity = 0;
};
// There is one spare for all archives, and ReleaseArchiveBuffers frees it.
SpareBuffer g_spare;

// A decoded buffer with room for size bytes: the spare one when it has the room and is not
// more than twice as large (a small file kept open never holds on to a large block).
unsigned char* TakeDecodeBuffer(size_t size, size_t* capacity) {
  // An empty file still asks for one byte, never for zero.
  size = std::max<size_t>(size, 1);
  // Example: a 1000-byte spare serves sizes from 500 to 1000. For a size of 499, 1000/2 is 500,
  // which is more than 499, so a fresh block is taken and the spare stays where it is.
  if (g_spare.block && g_spare.capacity >= size && g_spare.capacity / 2 <= size) {
    unsigned char* block = g_spare.block;
    *capacity = g_spare.capacity;
    // The spare is handed over, not shared: clearing it keeps it from being given out twice or
    // freed while it is in use.
    g_spare = SpareBuffer{};
    return block;
  }
  *capacity = size;
  return static_cast<unsigned char*>(RT_ALLOC(size));
}

// Keeps a closed file's decoded buffer as the spare one, in place of the one before.
void GiveBackDecodeBuffer(unsigned char* block, size_t capacity) {
  // Only one spare is kept, so the one before is freed even when it is larger.
  if (!block) return;
  if (g_spare.block) MemFree(g_spare.block);
  g_spare.block = block;
  g_spare.capacity = capacity;
}

// Every table access is checked against the information block, which may be corrupt.
const unsigned char* InfoAt(const Archive* a, uint64_t offset, uint64_t size) {
  // The offset is checked first and the size against the remainder, so no sum can wrap. Example:
  // with infoSize 100, offset 90 and size 16, the remainder is 10, so the result is null.
  if (offset > a->header.infoSize || size > a->header.infoSize - offset) return nullptr;
  return a->info + offset;
}

const unsigned char* DirRecord(const Archive* a, uint32_t dir) {
  // dir is a byte offset from the directory table's start, and 0 is the root record. It is widened
  // to 64 bits so that the sum cannot wrap.
  return InfoAt(a, uint64_t{a->header.dirTable} + dir, kArchiveDirRecordSize);
}

const unsigned char* FileEntry(const Archive* a, uint64_t entry) {
  // An entry is likewise a byte offset from the file table's start.
  return InfoAt(a, uint64_t{a->header.fileTable} + entry, a->entrySize);
}

// The name entry of a file entry: its unit count, upper-case copy and stored copy.
struct NameView {
  uint16_t units;
  uint16_t check;
  const unsigned char* upper;
  const unsigned char* stored;
};

bool NameOf(const Archive* a, const unsigned char* entry, NameView* view) {
  // The name entry holds a header with the unit count and check, then two copies of units*4 bytes
  // each. Example: 3 units give 12 upper-case bytes followed by 12 stored bytes, 24 in all.
  uint32_t offset = GetLe32(entry + kEntryName);
  const unsigned char* head = InfoAt(a, offset, kArchiveNameEntryHeaderSize);
  if (!head) return false;
  view->units = GetLe16(head);
  view->check = GetLe16(head + 2);
  const uint64_t bytes = uint64_t{view->units} * 4;
  const unsigned char* body = InfoAt(a, uint64_t{offset} + kArchiveNameEntryHeaderSize, bytes * 2);
  if (!body) return false;
  view->upper = body;
  view->stored = body + bytes;
  return true;
}

// Copies a NUL-padded name of the given byte room into text, always terminated.
void CopyName(const unsigned char* name, size_t room, char* text, size_t textSize) {
  // Stops at the room, at textSize-1 or at a NUL, whichever comes first; textSize must be at least
  // 1. Example: room 8 holding "ABCDEFGH" with no NUL and textSize 5 gives "ABCD".
  size_t n = 0;
  while (n < room && n + 1 < textSize && name[n] != '\0') {
    text[n] = static_cast<char>(name[n]);
    ++n;
  }
  text[n] = '\0';
}

bool IsDirectoryEntry(const unsigned char* entry) {
  return (GetLe32(entry + kEntryAttributes) & kArchiveAttrDirectory) != 0;
}

// The entry of directory dir with the key's name and the wanted kind; -1 when none.
int64_t FindChild(const Archive* a, uint32_t dir, const ArchiveSearchKey& key, bool directory) {
  const unsigned char* record = DirRecord(a, dir);
  if (!record) return -1;
  // Entries follow the record's first entry at entrySize strides. The result is a file-table byte
  // offset that FileEntry accepts.
  const uint32_t count = GetLe32(record + kDirEntryCount);
  const uint64_t first = GetLe32(record + kDirFirstEntry);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t offset = first + uint64_t{i} * a->entrySize;
    const unsigned char* entry = FileEntry(a, offset);
    // Later entries lie further still, so once one is outside the block, none of the rest can be
    // in it.
    if (!entry) return -1;
    if (IsDirectoryEntry(entry) != directory) continue;
    NameView name;
    // An entry with a broken name is only skipped, unlike one that lies outside the block.
    if (!NameOf(a, entry, &name)) continue;
    // The unit count and check are a cheap filter before the full compare of the upper-case copy.
    if (name.units != key.units || name.check != key.check) continue;
    if (std::memcmp(name.upper, key.name, size_t{key.units} * 4) == 0) {
      return static_cast<int64_t>(offset);
    }
  }
  return -1;
}

// Frees whatever the open had taken and zeroes the archive, so a later open's test for a held file
// or image passes again. It logs only when a reason is given; a failed PlainFileOpen passes none.
int FailOpen(Archive* a, const char* path, const char* why) {
  if (a->file) PlainFileClose(a->file);
  if (a->info) MemFree(a->info);
  if (a->image) MemFree(a->image);
  if (a->piece) MemFree(a->piece);
  std::memset(a, 0, sizeof *a);
  if (why) LogAddFormat("アーカイブファイル %s を開けません: %s\n", path, why);
  return -1;
}

// Reads and checks the header and the information block through a->file.
int ReadHeaderAndInfo(Archive* a, const char* path) {
  a->fileSize = PlainFileSize(a->file);
  unsigned char header[kArchiveHeaderSize];
  if (a->fileSize < static_cast<int64_t>(kArchiveHeaderSize) ||
      ArchiveReadDecoded(a->file, 0, header, sizeof header, a->key) != kArchiveHeaderSize) {
    return FailOpen(a, path, "ヘッダがありません");
  }
  // If the magic does not match under the prepared key, the header is read once more under the
  // fallback key. A second mismatch is refused below.
  if (GetLe16(header + kHeaderMagic) != kArchiveMagic) {
    PrepareFallbackArchiveKey(a->key);
    ArchiveReadDecoded(a->file, 0, header, sizeof header, a->key);
  }
  ArchiveHeader& h = a->header;
  h.magic = GetLe16(header + kHeaderMagic);
  h.version = GetLe16(header + kHeaderVersion);
  h.infoSize = GetLe32(header + kHeaderInfoSize);
  h.dataStart = GetLe32(header + kHeaderDataStart);
  h.infoOffset = GetLe32(header + kHeaderInfoOffset);
  h.fileTable = GetLe32(header + kHeaderFileTable);
  h.dirTable = GetLe32(header + kHeaderDirTable);
  if (h.magic != kArchiveMagic) return FailOpen(a, path, "アーカイブファイルではありません");
  if (h.version >= kArchiveVersionLimit) return FailOpen(a, path, "対応していないバージョンです");
  a->entrySize = h.version >= kArchiveVersionCompressed ? kArchiveFileEntrySizeV2
                                                        : kArchiveFileEntrySizeV1;
  // The sums are taken in 64 bits so that 32-bit fields cannot wrap. Because fileTable must be
  // below infoSize, infoSize is at least 1 when the block is allocated.
  const uint64_t fileSize = static_cast<uint64_t>(a->fileSize);
  if (uint64_t{h.infoOffset} + h.infoSize > fileSize || h.dataStart > fileSize ||
      h.fileTable >= h.infoSize || uint64_t{h.dirTable} + kArchiveDirRecordSize > h.infoSize) {
    return FailOpen(a, path, "情報テーブルが壊れています");
  }
  a->info = static_cast<unsigned char*>(RT_ALLOC(h.infoSize));
  if (!a->info) return FailOpen(a, path, "メモリの確保に失敗しました");
  if (ArchiveReadDecoded(a->file, h.infoOffset, a->info, h.infoSize, a->key) != h.infoSize) {
    return FailOpen(a, path, "情報テーブルを読み込めません");
  }
  // The root record must name an entry of the file table.
  const unsigned char* root = DirRecord(a, 0);
  // root cannot be null here: the check above makes the root record fit inside the block.
  if (!FileEntry(a, GetLe32(root + kDirOwnEntry))) {
    return FailOpen(a, path, "情報テーブルが壊れています");
  }
  // Every walk starts at the root record.
  a->currentDir = 0;
  return 0;
}

// For a resident archive still loading, this blocks until the read ends and the image is decoded;
// otherwise it does nothing.
void WaitArchiveLoad(Archive* a) {
  if (!a->loading) return;
  PlainFileWaitIdle(a->file);
  FinishArchiveLoad(a);
}

void FillEntryFindData(const Archive* a, const unsigned char* entry, const NameView& name,
                       FindData* data) {
  *data = FindData{};
  // The stored copy keeps the name's own case; its room is units*4 bytes.
  CopyName(name.stored, size_t{name.units} * 4, data->name, sizeof data->name);
  data->directory = IsDirectoryEntry(entry) ? 1 : 0;
  data->sizeLow = data->directory ? 0 : GetLe32(entry + kEntryDataSize);
  // Entry sizes are 32-bit, so the high half is always 0.
  data->sizeHigh = 0;
  FileTimeToDate(GetLe64(entry + kEntryCreationTime), &data->creationDate);
  FileTimeToDate(GetLe64(entry + kEntryLastWriteTime), &data->lastWriteDate);
}

void FillPseudoFindData(const char* name, FindData* data) {
  *data = FindData{};
  std::strcpy(data->name, name);
  data->directory = 1;
}

// Finishes a pending read once its bytes are in: decodes them, and for a compressed file
// expands them into the decoded buffer.
void CompletePending(ArchiveFile* f) {
  if (f->pending == kPendingNone) return;
  Archive* a = f->archive;
  PlainFileWaitIdle(a->file);
  // The XOR takes the archive-file position the bytes were read from, which is kept as
  // pendingFilePosition.
  ArchiveXor(f->pendingBuffer, f->pendingSize, f->pendingFilePosition, a->key);
  if (f->pending == kPendingCompressed) {
    if (ArchiveDecompress(f->compressedBuffer, f->compressedSize, f->decoded, f->dataSize) !=
        f->dataSize) {
      LogAdd("アーカイブ内のファイルの圧縮データが壊れています\n");
      // Corrupt data leaves an empty file, so later reads return 0 rather than stale bytes.
      f->dataSize = 0;
    }
    // Once expanded, the compressed copy is no longer needed.
    MemFree(f->compressedBuffer);
    f->compressedBuffer = nullptr;
  }
  f->pending = kPendingNone;
  f->pendingBuffer = nullptr;
  f->pendingSize = 0;
}

// Reads the compressed bytes of a streamed archive's file through the archive's piece buffer
// and XORs and decodes each piece as it arrives, while it is still in the cache. True when
// the whole file decoded to its size.
bool ReadAndDecodeInPieces(ArchiveFile* f) {
  Archive* a = f->archive;
  if (!a->piece) {
    // The piece size is fileSize clamped to [256, 128 KB]: 100 bytes gives 256, 40 KB gives 40 KB,
    // and 2 MB gives 128 KB. It is allocated once per archive and freed by CloseArchive.
    a->pieceSize = static_cast<size_t>(
        std::clamp<int64_t>(a->fileSize, int64_t{kLeastPiece}, int64_t{kMostPiece}));
    a->piece = static_cast<unsigned char*>(RT_ALLOC(a->pieceSize));
    if (!a->piece) return false;
  }
  LzPieceDecoder decoder(f->decoded, f->dataSize);
  uint64_t left = f->compressedSize;
  // The first read seeks to the file's data; after it, -1 makes ArchiveReadDecoded read on from
  // where the file stands.
  int64_t position = static_cast<int64_t>(f->dataPosition);  // then on from where it stands
  size_t held = 0;
  for (;;) {
    // The read fills the room left after the bytes held over, capped by what is still to read.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(a->pieceSize - held, left));
    if (want > 0) {
      if (ArchiveReadDecoded(a->file, position, a->piece + held, want, a->key) !=
          static_cast<int64_t>(want)) {
        return false;
      }
      position = -1;
      held += want;
      left -= want;
    }
    // The decoder gets every held byte and whether no more will come. It returns how many it used,
    // and Result turns non-negative once decoding ends.
    const int64_t used = decoder.Decode(a->piece, held, left == 0);
    if (used < 0) return false;
    if (decoder.Result() >= 0) return decoder.Result() == int64_t{f->dataSize};
    // No bytes used and none left to read means no progress is possible, so the loop stops instead
    // of spinning.
    if (used == 0 && want == 0) return false;
    held -= static_cast<size_t>(used);
    // The unused tail moves to the front so that the next read appends after it.
    std::memmove(a->piece, a->piece + used, held);
  }
}

}  // namespace

int64_t ArchiveReadDecoded(PlainFile* file, int64_t filePosition, void* buffer, size_t size,
                           const unsigned char key[kArchiveKeySize]) {
  // A negative position reads from where the file stands; the XOR still takes the true starting
  // position.
  if (filePosition < 0) {
    filePosition = PlainFileTell(file);
  } else {
    PlainFileSeek(file, filePosition, kSeekSet);
  }
  if (PlainFileRead(buffer, 1, size, file) == 0) return 0;
  const int64_t got = PlainFileWaitIdle(file);
  // Returns the bytes that arrived, and 0 on any failure.
  if (got <= 0) return 0;
  ArchiveXor(buffer, static_cast<size_t>(got), static_cast<uint64_t>(filePosition), key);
  return got;
}

int OpenArchiveWhole(Archive* a, const char* path, const char* keyString, int asyncFlag) {
  // Refuses an archive that already holds a file or an image.
  if (a->image || a->file) return -1;
  std::memset(a, 0, sizeof *a);
  PrepareArchiveKey(keyString, a->key);
  a->file = PlainFileOpen(path, 0, 1, 1);
  if (!a->file) return FailOpen(a, path, nullptr);
  // ReadHeaderAndInfo has already cleaned up through FailOpen on failure.
  if (ReadHeaderAndInfo(a, path) != 0) return -1;
  a->image = static_cast<unsigned char*>(RT_ALLOC(static_cast<size_t>(a->fileSize)));
  if (!a->image) return FailOpen(a, path, "メモリの確保に失敗しました");
  PlainFileSeek(a->file, 0, kSeekSet);
  // The whole file, header included, is read so that FinishArchiveLoad can XOR it from position 0.
  PlainFileRead(a->image, 1, static_cast<size_t>(a->fileSize), a->file);
  a->loading = 1;
  a->resident = 1;
  // Without asyncFlag the load is finished here; otherwise FinishArchiveLoad or WaitArchiveLoad
  // finishes it later.
  if (!asyncFlag) WaitArchiveLoad(a);
  return 0;
}

int OpenArchiveStream(Archive* a, const char* path, const char* keyString) {
  if (a->file || a->image) return -1;
  std::memset(a, 0, sizeof *a);
  // The plain file stays open, because every file read of a streamed archive goes through it.
  a->file = PlainFileOpen(path, 0, 1, 1);
  if (!a->file) return FailOpen(a, path, nullptr);
  PrepareArchiveKey(keyString, a->key);
  if (ReadHeaderAndInfo(a, path) != 0) return -1;
  a->resident = 0;
  return 0;
}

// A non-blocking poll: it returns 0 while the read still runs, and 1 once it has ended or when no
// load is running.
int FinishArchiveLoad(Archive* a) {
  if (!a->loading) return 1;
  if (!PlainFileIdleCheck(a->file)) return 0;
  // A file that shrank since its size was taken leaves the image short; entries are
  // checked against what really arrived.
  a->imageSize = std::max<int64_t>(PlainFileWaitIdle(a->file), 0);
  PlainFileClose(a->file);
  a->file = nullptr;
  ArchiveXor(a->image, static_cast<size_t>(a->imageSize), 0, a->key);
  a->loading = 0;
  return 1;
}

int CloseArchive(Archive* a) {
  // Waiting first keeps a running read from writing into an image that is about to be freed.
  WaitArchiveLoad(a);
  if (a->file) PlainFileClose(a->file);
  if (a->info) MemFree(a->info);
  if (a->image) MemFree(a->image);
  if (a->piece) MemFree(a->piece);
  std::memset(a, 0, sizeof *a);
  return 0;
}

void ReleaseArchiveBuffers() {
  if (g_spare.block) MemFree(g_spare.block);
  g_spare = SpareBuffer{};
}

int ArchiveChangeDir(Archive* a, const char* path, int keepOnFailure, ArchiveSearchKey* lastKey) {
  WaitArchiveLoad(a);
  if (!a->info || !path) return -1;
  // ".", "..", and a lone separator are handled only as the whole path.
  if (std::strcmp(path, ".") == 0) return 0;
  if ((IsSeparator(path[0]) && path[1] == '\0')) {
    a->currentDir = 0;
    return 0;
  }
  if (std::strcmp(path, "..") == 0) {
    const unsigned char* record = DirRecord(a, a->currentDir);
    if (!record) return -1;
    const uint32_t parent = GetLe32(record + kDirParent);
    // The root's parent is kArchiveNoParent, so ".." at the root fails.
    if (parent == kArchiveNoParent || !DirRecord(a, parent)) return -1;
    a->currentDir = parent;
    return 0;
  }
  const uint32_t start = a->currentDir;
  ArchiveSearchKey key;
  bool keyMade = false;
  const char* p = path;
  while (*p != '\0') {
    // A separator at a component's start, such as a leading one, resets the walk to the root.
    if (IsSeparator(*p)) {
      a->currentDir = 0;
      ++p;
      continue;
    }
    size_t length = 0;
    int64_t entryOffset = -1;
    if (MakeArchiveSearchKey(p, &key, &length) == 0) {
      entryOffset = FindChild(a, a->currentDir, key, true);
    }
    const unsigned char* entry = entryOffset >= 0 ? FileEntry(a, entryOffset) : nullptr;
    // A directory entry's data offset names its own directory record.
    const uint32_t dir = entry ? GetLe32(entry + kEntryDataOffset) : 0;
    if (!entry || !DirRecord(a, dir)) {
      // With keepOnFailure the walk is undone; without it, currentDir stays at the last directory
      // reached.
      if (keepOnFailure) a->currentDir = start;
      return -1;
    }
    a->currentDir = dir;
    keyMade = true;
    p += length;
    if (IsSeparator(*p)) ++p;
  }
  // lastKey gets the key of the last component walked.
  if (lastKey && keyMade) *lastKey = key;
  return 0;
}

int64_t ArchiveFindEntry(const char* path, Archive* a) {
  WaitArchiveLoad(a);
  if (!a->info || !path) return -1;
  std::string name;
  std::string directory;
  SplitPath(path, &name, &directory);
  if (name.empty()) return -1;
  const uint32_t start = a->currentDir;
  // A path that is more than its name changes directory first. currentDir is restored afterwards
  // either way, so a lookup leaves the archive where it was.
  if (name.size() != std::strlen(path)) {
    // A separator at the very front stands for the root.
    const char* dirPath = directory.empty() ? "/" : directory.c_str();
    if (ArchiveChangeDir(a, dirPath, 1, nullptr) != 0) return -1;
  }
  ArchiveSearchKey key;
  int64_t entry = -1;
  size_t length = 0;
  if (MakeArchiveSearchKey(name.c_str(), &key, &length) == 0) {
    // Only non-directory entries match; the result is their file-table byte offset.
    entry = FindChild(a, a->currentDir, key, false);
  }
  a->currentDir = start;
  return entry;
}

ArchiveFind* ArchiveFindFirst(Archive* a, const char* pattern, FindData* data) {
  WaitArchiveLoad(a);
  if (!a->info || !pattern) return nullptr;
  std::string name;
  std::string directory;
  SplitPath(pattern, &name, &directory);
  if (name.size() + 1 > kArchiveSearchKeySize) return nullptr;
  const uint32_t start = a->currentDir;
  if (name.size() != std::strlen(pattern)) {
    // The directory is upper-cased before the walk, and the pattern below is upper-cased too,
    // because matches are made against the upper-case copies.
    const std::string upperDir = UpperCaseName(directory.c_str());
    if (ArchiveChangeDir(a, upperDir.empty() ? "/" : upperDir.c_str(), 1, nullptr) != 0) {
      return nullptr;
    }
  }
  const uint32_t dir = a->currentDir;
  a->currentDir = start;

  ArchiveFind* find = static_cast<ArchiveFind*>(RT_ALLOC_ZERO(sizeof(ArchiveFind)));
  if (!find) return nullptr;
  find->archive = a;
  const std::string upper = UpperCaseName(name.c_str());
  std::memcpy(find->pattern, upper.c_str(), upper.size() + 1);
  find->dir = dir;
  find->next = 0;
  FindData first;
  // The first match is fetched now; with no match, the record is freed and null is returned.
  if (ArchiveFindNext(find, &first) != 0) {
    MemFree(find);
    return nullptr;
  }
  if (data) *data = first;
  return find;
}

int ArchiveFindNext(ArchiveFind* find, FindData* data) {
  if (!find) return -1;
  Archive* a = find->archive;
  WaitArchiveLoad(a);
  const unsigned char* record = DirRecord(a, find->dir);
  if (!record) return -1;
  const bool isRoot = GetLe32(record + kDirParent) == kArchiveNoParent;
  const uint32_t count = GetLe32(record + kDirEntryCount);
  const uint64_t first = GetLe32(record + kDirFirstEntry);
  FindData found;
  for (;;) {
    // next counts 0 for ".", 1 for "..", and 2 onwards for the entries. Example: with count 3, the
    // values 2, 3 and 4 give entries 0 to 2, and 5 returns -1.
    const uint32_t index = find->next;
    if (index == 0 || index == 1) {
      ++find->next;
      const char* pseudo = index == 0 ? "." : "..";
      // The root has no parent, so ".." is not listed there.
      if (index == 1 && isRoot) continue;
      // WildcardMatch gives 0 on a match.
      if (WildcardMatch(find->pattern, pseudo) != 0) continue;
      FillPseudoFindData(pseudo, &found);
      break;
    }
    if (index - 2 >= count) return -1;
    ++find->next;
    const unsigned char* entry = FileEntry(a, first + uint64_t{index - 2} * a->entrySize);
    // An entry outside the block ends the enumeration, while a broken name only skips one.
    if (!entry) return -1;
    NameView name;
    if (!NameOf(a, entry, &name)) continue;
    char upper[kArchiveSearchKeySize];
    CopyName(name.upper, size_t{name.units} * 4, upper, sizeof upper);
    if (WildcardMatch(find->pattern, upper) != 0) continue;
    FillEntryFindData(a, entry, name, &found);
    break;
  }
  if (data) *data = found;
  return 0;
}

int ArchiveFindFree(ArchiveFind* find) {
  if (!find) return -1;
  MemFree(find);
  return 0;
}

int ArchiveFileOpen(ArchiveFile* f, Archive* a, const char* path, int asyncFlag) {
  WaitArchiveLoad(a);
  std::memset(f, 0, sizeof *f);
  const int64_t entryOffset = ArchiveFindEntry(path, a);
  if (entryOffset < 0) return -1;
  const unsigned char* entry = FileEntry(a, entryOffset);
  f->archive = a;
  f->entry = static_cast<uint32_t>(entryOffset);
  f->dataSize = GetLe32(entry + kEntryDataSize);
  f->dataPosition = uint64_t{a->header.dataStart} + GetLe32(entry + kEntryDataOffset);
  // Versions before compression have no compressed-size field, so kArchiveStored marks the file as
  // stored.
  f->compressedSize = a->header.version >= kArchiveVersionCompressed
                          ? GetLe32(entry + kEntryCompressedSize)
                          : kArchiveStored;
  f->compressed = f->compressedSize != kArchiveStored;
  f->asyncFlag = asyncFlag;
  // Bounds are checked against the bytes that reached the image for a resident archive, and
  // against the file size for a streamed one.
  const uint64_t available = static_cast<uint64_t>(a->resident ? a->imageSize : a->fileSize);
  const uint64_t stored = f->compressed ? f->compressedSize : f->dataSize;
  // A compressed file must hold at least an LZ header, and its size may not exceed
  // compressedSize*kLzMaxExpansion. This keeps a corrupt size from asking for a huge decoded
  // buffer.
  if (f->dataPosition > available || stored > available - f->dataPosition ||
      (f->compressed && (f->compressedSize < kLzHeaderSize ||
                         f->dataSize > uint64_t{f->compressedSize} * kLzMaxExpansion))) {
    LogAddFormat("アーカイブ内のファイル %s の位置が壊れています\n", path);
    std::memset(f, 0, sizeof *f);
    return -1;
  }
  // A stored file needs no buffer: reads copy from the image or the plain file.
  if (!f->compressed) return 0;

  f->decoded = TakeDecodeBuffer(f->dataSize, &f->decodedCapacity);
  if (!f->decoded) {
    std::memset(f, 0, sizeof *f);
    return -1;
  }
  // The image is already decoded, since WaitArchiveLoad ran at the top.
  if (a->resident) {
    if (ArchiveDecompress(a->image + f->dataPosition, f->compressedSize, f->decoded,
                          f->dataSize) != f->dataSize) {
      LogAddFormat("アーカイブ内のファイル %s の圧縮データが壊れています\n", path);
      // Closing hands the decoded buffer back as the spare.
      ArchiveFileClose(f);
      return -1;
    }
    return 0;
  }
  if (asyncFlag) {
    // The read runs on the file's worker meanwhile, so it needs the whole compressed file.
    f->compressedBuffer = static_cast<unsigned char*>(RT_ALLOC(f->compressedSize));
    if (!f->compressedBuffer) {
      ArchiveFileClose(f);
      return -1;
    }
    PlainFileSeek(a->file, static_cast<int64_t>(f->dataPosition), kSeekSet);
    PlainFileRead(f->compressedBuffer, 1, f->compressedSize, a->file);
    // ArchiveFileRead, ArchiveFileSeek or ArchiveFileIdleCheck completes the decode later through
    // CompletePending.
    f->pending = kPendingCompressed;
    f->pendingFilePosition = f->dataPosition;
    f->pendingBuffer = f->compressedBuffer;
    f->pendingSize = f->compressedSize;
    return 0;
  }
  if (!ReadAndDecodeInPieces(f)) {
    LogAddFormat("アーカイブ内のファイル %s の圧縮データが壊れています\n", path);
    ArchiveFileClose(f);
    return -1;
  }
  return 0;
}

int ArchiveFileClose(ArchiveFile* f) {
  // The worker may still be writing into a pending buffer.
  if (f->pending != kPendingNone) PlainFileWaitIdle(f->archive->file);
  // A stored file's null buffer is ignored.
  GiveBackDecodeBuffer(f->decoded, f->decodedCapacity);
  if (f->compressedBuffer) MemFree(f->compressedBuffer);
  std::memset(f, 0, sizeof *f);
  return 0;
}

size_t ArchiveFileRead(ArchiveFile* f, void* buffer, size_t size) {
  // A read still in flight is finished first, so that decoded or pending bytes are in place.
  CompletePending(f);
  // endFlag is set only by a read made at the end, and ArchiveFileEof reports it.
  if (f->endFlag) return 0;
  const uint64_t remaining = f->dataSize - static_cast<uint64_t>(f->position);
  if (remaining == 0) {
    f->endFlag = 1;
    return 0;
  }
  size_t n = static_cast<size_t>(std::min<uint64_t>(size, remaining));
  Archive* a = f->archive;
  if (f->decoded) {
    std::memcpy(buffer, f->decoded + f->position, n);
  } else if (a->resident) {
    std::memcpy(buffer, a->image + f->dataPosition + f->position, n);
  } else {
    const int64_t filePosition = static_cast<int64_t>(f->dataPosition) + f->position;
    // The archive's one plain file is shared by all its open files, so its position is checked
    // before each read.
    if (PlainFileTell(a->file) != filePosition) PlainFileSeek(a->file, filePosition, kSeekSet);
    if (f->asyncFlag) {
      // The bytes arrive later and are XORed by CompletePending, so n counts bytes asked for, not
      // bytes that have arrived.
      PlainFileRead(buffer, 1, n, a->file);
      f->pending = kPendingPlain;
      f->pendingFilePosition = static_cast<uint64_t>(filePosition);
      f->pendingBuffer = static_cast<unsigned char*>(buffer);
      f->pendingSize = n;
    } else {
      // A synchronous read counts only the bytes that arrived, and 0 on failure.
      n = static_cast<size_t>(ArchiveReadDecoded(a->file, -1, buffer, n, a->key));
    }
  }
  f->position += static_cast<int64_t>(n);
  f->endFlag = 0;
  return n;
}

int ArchiveFileSeek(ArchiveFile* f, int64_t offset, int origin) {
  CompletePending(f);
  int64_t target = offset;
  if (origin == kSeekCurrent) target = f->position + offset;
  if (origin == kSeekEnd) target = int64_t{f->dataSize} + offset;
  // Any origin other than current or end is taken from the start. Example: dataSize 100 with
  // kSeekEnd and offset 10 gives 110, which is clamped to 100.
  f->position = std::clamp<int64_t>(target, 0, f->dataSize);
  f->endFlag = 0;
  return 0;
}

int64_t ArchiveFileTell(ArchiveFile* f) { return f->position; }

// Returns -1 only after a read was made at the end.
int ArchiveFileEof(ArchiveFile* f) { return f->endFlag ? -1 : 0; }

// Non-blocking: returns 1 when no read is running, finishing a pending one if it has just ended,
// and 0 while the worker is still busy.
int ArchiveFileIdleCheck(ArchiveFile* f) {
  if (f->pending == kPendingNone) return 1;
  if (!PlainFileIdleCheck(f->archive->file)) return 0;
  CompletePending(f);
  return 1;
}

}  // namespace rt
