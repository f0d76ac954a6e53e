/*
 * Turns a tree of named entries into one archive image and can pack a directory on disk straight
 * into an archive file. LoadDirectory and LoadInto read folders recursively into WriterEntry
 * trees, and AddWriterFile grows a tree from slash-separated paths. BuildArchive lays the tree out
 * breadth first, with each folder's children in one block sorted by name ignoring case. It then
 * writes file data after the header, followed by the name table, entry table and directory table,
 * fills the header last and XORs the whole image with the key. PackDirectory chains loading,
 * building and writing.
 */
#include "tools/archive/archive_writer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/system/filesystem.h"
#include "runtime/file/archive_format.h"
#include "runtime/file/archive_key.h"
#include "runtime/file/file_paths.h"
#include "runtime/file/plain_file.h"
#include "tools/archive/lz_encode.h"

namespace archive_tool {

namespace {

// One per archive entry, in entry-table order; source points into the tree passed to BuildArchive,
// and nameOffset is the entry's byte offset in the name table.
struct FlatEntry {
  const WriterEntry* source;
  uint32_t nameOffset = 0;
  uint32_t dirRecord = 0;  // directories: index of their record
};

// ownEntry, parent and firstEntry hold indices here; they become byte offsets only when the
// directory table is written.
struct FlatDir {
  const WriterEntry* source;
  uint32_t ownEntry;
  uint32_t parent;  // record index, or kArchiveNoParent
  uint32_t firstEntry = 0;
  uint32_t count = 0;
};

// Upper-casing both names makes the sort ignore case, so names that differ only in case end up
// next to each other.
bool NameLess(const WriterEntry& a, const WriterEntry& b) {
  return rt::UpperCaseName(a.name.c_str()) < rt::UpperCaseName(b.name.c_str());
}

// Appends a 4-byte header (unit count, check), the search key's units*4 bytes, then the name
// zero-padded or cut to that same length.
void AppendName(std::string* table, const std::string& name) {
  rt::ArchiveSearchKey key;
  size_t consumed = 0;
  rt::MakeArchiveSearchKey(name.c_str(), &key, &consumed);
  const size_t bytes = size_t{key.units} * 4;
  unsigned char head[rt::kArchiveNameEntryHeaderSize];
  rt::PutLe16(head, key.units);
  rt::PutLe16(head + 2, key.check);
  table->append(reinterpret_cast<const char*>(head), sizeof head);
  table->append(reinterpret_cast<const char*>(key.name), bytes);
  std::string stored = name;
  stored.resize(bytes, '\0');
  table->append(stored);
}

// A failed open or a bad stream gives false; an empty file reads as empty data.
bool ReadWholeFile(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *data = buffer.str();
  return !in.bad();
}

uint64_t FileTimeOf(const platform::FileMoment& moment) {
  return rt::UnixTimeToFileTime(moment.seconds, moment.nanoseconds);
}

// Recurses into subfolders and appends each child to dir->children only after it has fully loaded;
// the first failure stops the walk with error set.
bool LoadInto(const std::string& path, WriterEntry* dir, std::string* error) {
  platform::FileSystem& files = platform::GetFileSystem();
  std::vector<std::string> listed;
  if (!files.ListFolder(path, &listed)) {
    *error = "cannot read directory " + path;
    return false;
  }
  std::vector<std::string> names;
  for (std::string& name : listed) {
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  for (const std::string& name : names) {
    const std::string full = path + "/" + name;
    const platform::FileStatus status = files.Status(full);
    if (status.kind == platform::FileKind::kMissing) {
      *error = "cannot read " + full;
      return false;
    }
    WriterEntry child;
    child.name = name;
    child.lastWriteTime = FileTimeOf(status.lastWrite);
    child.lastAccessTime = FileTimeOf(status.lastAccess);
    // Creation time is set equal to the last write time.
    child.creationTime = child.lastWriteTime;
    if (status.kind == platform::FileKind::kFolder) {
      child.directory = true;
      if (!LoadInto(full, &child, error)) return false;
    } else if (status.kind == platform::FileKind::kFile) {
      if (!ReadWholeFile(full, &child.data)) {
        *error = "cannot read " + full;
        return false;
      }
    } else {
      // Anything that is neither a folder nor a file is skipped silently.
      continue;
    }
    dir->children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

// Empty segments are skipped, so "a//b/c" makes folders a and b and file c. A path ending in '/'
// adds nothing. A file whose name is already present is added again rather than replaced.
void AddWriterFile(WriterEntry* root, const std::string& path, const std::string& data) {
  WriterEntry* dir = root;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (slash == std::string::npos) {
      if (name.empty()) return;
      WriterEntry file;
      file.name = name;
      file.data = data;
      dir->children.push_back(std::move(file));
      return;
    }
    start = slash + 1;
    if (name.empty()) continue;
    auto it = std::find_if(dir->children.begin(), dir->children.end(),
                           [&](const WriterEntry& e) { return e.directory && e.name == name; });
    if (it == dir->children.end()) {
      WriterEntry sub;
      sub.name = name;
      sub.directory = true;
      dir->children.push_back(std::move(sub));
      // The new folder becomes the last child, so the walk goes on inside it.
      it = dir->children.end() - 1;
    }
    dir = &*it;
  }
}

bool BuildArchive(const WriterEntry& root, const WriteOptions& options, std::string* out,
                  std::string* error) {
  // Versions run from 1 up to one below kArchiveVersionLimit.
  if (options.version < 1 || options.version >= rt::kArchiveVersionLimit) {
    *error = "version must be 1, 2 or 3";
    return false;
  }
  // Only versions with compressed-size fields can hold packed data, so lower versions always store
  // files as they are.
  const bool compressing = options.version >= rt::kArchiveVersionCompressed &&
                           options.compression != Compression::kNever;
  const size_t entrySize = options.version >= rt::kArchiveVersionCompressed
                               ? rt::kArchiveFileEntrySizeV2
                               : rt::kArchiveFileEntrySizeV1;

  // Entries: the root's own first, then each directory's children together, directories
  // taken breadth first, children sorted by name.
  std::vector<FlatEntry> entries;
  std::vector<FlatDir> dirs;
  std::vector<std::vector<const WriterEntry*>> sortedChildren;
  // The root takes entry 0 and directory record 0, and has no parent.
  entries.push_back({&root});
  dirs.push_back({&root, 0, rt::kArchiveNoParent});
  // dirs grows while it is being walked, because each folder found is queued behind the ones
  // already there, which gives the breadth-first order.
  for (size_t d = 0; d < dirs.size(); ++d) {
    std::vector<const WriterEntry*> children;
    for (const WriterEntry& child : dirs[d].source->children) children.push_back(&child);
    std::stable_sort(children.begin(), children.end(),
                     [](const WriterEntry* a, const WriterEntry* b) { return NameLess(*a, *b); });
    // Once sorted, names that clash ignoring case sit next to each other; a file and a folder with
    // the same name still pass.
    for (size_t k = 1; k < children.size(); ++k) {
      if (rt::NameEqualsNoCase(children[k - 1]->name.c_str(), children[k]->name.c_str()) &&
          children[k - 1]->directory == children[k]->directory) {
        *error = "two names differ only in case: " + children[k]->name;
        return false;
      }
    }
    dirs[d].firstEntry = static_cast<uint32_t>(entries.size());
    dirs[d].count = static_cast<uint32_t>(children.size());
    for (const WriterEntry* child : children) {
      rt::ArchiveSearchKey key;
      size_t consumed = 0;
      // A name has to be non-empty, contain no '/', and be wholly consumed by the search-key
      // builder.
      if (child->name.empty() || child->name.find('/') != std::string::npos ||
          rt::MakeArchiveSearchKey(child->name.c_str(), &key, &consumed) != 0 ||
          consumed != child->name.size()) {
        *error = "name not allowed in an archive: " + child->name;
        return false;
      }
      FlatEntry entry{child};
      if (child->directory) {
        entry.dirRecord = static_cast<uint32_t>(dirs.size());
        // entries.size() is the index this child takes when it is pushed below.
        dirs.push_back({child, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(d)});
      }
      entries.push_back(entry);
    }
  }

  std::string names;
  for (FlatEntry& entry : entries) {
    entry.nameOffset = static_cast<uint32_t>(names.size());
    AppendName(&names, entry.source->name);
  }

  // File data, behind the header.
  std::string archive(rt::kArchiveHeaderSize, '\0');
  std::string table(entries.size() * entrySize, '\0');
  for (size_t k = 0; k < entries.size(); ++k) {
    const WriterEntry& source = *entries[k].source;
    unsigned char* e = reinterpret_cast<unsigned char*>(table.data()) + k * entrySize;
    rt::PutLe32(e + rt::kEntryName, entries[k].nameOffset);
    rt::PutLe32(e + rt::kEntryAttributes, source.directory ? rt::kArchiveAttrDirectory : 0);
    rt::PutLe64(e + rt::kEntryCreationTime, source.creationTime);
    rt::PutLe64(e + rt::kEntryLastAccessTime, source.lastAccessTime);
    rt::PutLe64(e + rt::kEntryLastWriteTime, source.lastWriteTime);
    // Stays kArchiveStored for folders and for files kept unpacked.
    uint32_t compressedSize = rt::kArchiveStored;
    if (source.directory) {
      // A folder's data offset points to its record in the directory table: record 2 gives
      // 2*kArchiveDirRecordSize.
      rt::PutLe32(e + rt::kEntryDataOffset,
                  static_cast<uint32_t>(entries[k].dirRecord * rt::kArchiveDirRecordSize));
      rt::PutLe32(e + rt::kEntryDataSize, 0);
    } else {
      // Offsets count from the end of the header, so the first file gets 0.
      const uint64_t offset = archive.size() - rt::kArchiveHeaderSize;
      if (source.data.size() > 0xFFFFFFFFu || offset > 0xFFFFFFFFu) {
        *error = "archive too large";
        return false;
      }
      rt::PutLe32(e + rt::kEntryDataOffset, static_cast<uint32_t>(offset));
      rt::PutLe32(e + rt::kEntryDataSize, static_cast<uint32_t>(source.data.size()));
      std::string packed;
      if (compressing) {
        packed = LzEncode(reinterpret_cast<const unsigned char*>(source.data.data()),
                          source.data.size());
      }
      // kAlways keeps the packed bytes even when they are larger; otherwise packing is used only
      // if it shrinks the file, so a 1000-byte file that packs to 1200 is stored plain.
      if (compressing && (options.compression == Compression::kAlways ||
                          packed.size() < source.data.size())) {
        compressedSize = static_cast<uint32_t>(packed.size());
        archive += packed;
      } else {
        archive += source.data;
      }
    }
    // Only V2-sized entries have room for a compressed size.
    if (entrySize == rt::kArchiveFileEntrySizeV2) {
      rt::PutLe32(e + rt::kEntryCompressedSize, compressedSize);
    }
  }

  std::string dirTable(dirs.size() * rt::kArchiveDirRecordSize, '\0');
  for (size_t d = 0; d < dirs.size(); ++d) {
    unsigned char* r = reinterpret_cast<unsigned char*>(dirTable.data()) +
                       d * rt::kArchiveDirRecordSize;
    // Entry indices are scaled by entrySize and record indices by kArchiveDirRecordSize, turning
    // them into byte offsets within their tables.
    rt::PutLe32(r + rt::kDirOwnEntry, static_cast<uint32_t>(dirs[d].ownEntry * entrySize));
    rt::PutLe32(r + rt::kDirParent, dirs[d].parent == rt::kArchiveNoParent
                                        ? rt::kArchiveNoParent
                                        : static_cast<uint32_t>(dirs[d].parent *
                                                                rt::kArchiveDirRecordSize));
    rt::PutLe32(r + rt::kDirEntryCount, dirs[d].count);
    rt::PutLe32(r + rt::kDirFirstEntry, static_cast<uint32_t>(dirs[d].firstEntry * entrySize));
  }

  // Measured from the start of the archive, header included, since data already follows the
  // header.
  const uint64_t infoOffset = archive.size();
  const uint64_t infoSize = names.size() + table.size() + dirTable.size();
  // Every header field is 32-bit, so the whole image must stay below 4 GiB.
  if (infoOffset + infoSize > 0xFFFFFFFFu) {
    *error = "archive too large";
    return false;
  }
  archive += names;
  archive += table;
  archive += dirTable;

  // The header is written last, once every size is known; the file and directory table offsets are
  // relative to the info block.
  unsigned char* h = reinterpret_cast<unsigned char*>(archive.data());
  rt::PutLe16(h + rt::kHeaderMagic, rt::kArchiveMagic);
  rt::PutLe16(h + rt::kHeaderVersion, options.version);
  rt::PutLe32(h + rt::kHeaderInfoSize, static_cast<uint32_t>(infoSize));
  rt::PutLe32(h + rt::kHeaderDataStart, static_cast<uint32_t>(rt::kArchiveHeaderSize));
  rt::PutLe32(h + rt::kHeaderInfoOffset, static_cast<uint32_t>(infoOffset));
  rt::PutLe32(h + rt::kHeaderFileTable, static_cast<uint32_t>(names.size()));
  rt::PutLe32(h + rt::kHeaderDirTable, static_cast<uint32_t>(names.size() + table.size()));

  unsigned char key[rt::kArchiveKeySize];
  if (options.fallbackKey) {
    rt::PrepareFallbackArchiveKey(key);
  } else {
    rt::PrepareArchiveKey(options.keyString.c_str(), key);
  }
  // The XOR covers the entire image, header included, starting at stream position 0.
  rt::ArchiveXor(archive.data(), archive.size(), 0, key);
  *out = std::move(archive);
  return true;
}

bool LoadDirectory(const std::string& path, WriterEntry* root, std::string* error) {
  *root = WriterEntry{};
  root->directory = true;
  return LoadInto(path, root, error);
}

bool PackDirectory(const std::string& directory, const std::string& archivePath,
                   const WriteOptions& options, std::string* error) {
  WriterEntry root;
  if (!LoadDirectory(directory, &root, error)) return false;
  std::string bytes;
  if (!BuildArchive(root, options, &bytes, error)) return false;
  // Any existing file is truncated. Open and write failures show up in the stream state checked
  // after close.
  std::ofstream out(archivePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write " + archivePath;
    return false;
  }
  return true;
}

}  // namespace archive_tool
