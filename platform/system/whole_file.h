// The user's small files, read and moved whole. A read never waits on what is not a file:
// a FIFO without a writer, a device or a socket at the path is refused before it is opened,
// and the open itself does not block. A move never replaces a file already in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class WholeReadStatus {
  kRead,      // size holds the file's length; got the bytes placed in the buffer
  kMissing,   // nothing at the path, or a part of the path is no folder
  kNotAFile,  // a folder, FIFO, device or socket: left unopened
  kBrokenLink,  // a symbolic link to nothing, or to a loop of links; error tells which
  kFailed,    // there but unreadable (permission, input error); error tells why
};

struct WholeRead {
  WholeReadStatus status = WholeReadStatus::kFailed;
  int error = 0;
  int64_t size = 0;
  size_t got = 0;
};

// Reads at most capacity bytes of the regular file at path.
WholeRead ReadWholeFile(const std::string& path, void* buffer, size_t capacity);

// Moves the user's small file at from to to, never over anything at to: the file replacer's
// Move (file_replace.h), where a move across file systems is told. A symbolic link moves as a
// link to the resolved path of the file at the end of its chain, so that it leads there
// whatever becomes of the folder it was moved from; a link that leads nowhere stays (ENOENT,
// or ELOOP for a loop). 0, or an errno value (EEXIST when to is taken).
int MoveFileNoReplace(const std::string& from, const std::string& to);

// The absolute path with every symbolic link, "." and ".." resolved as the system walks it.
// A last part that is missing is kept as named, after its resolved folder; empty when the
// folder cannot be resolved either.
std::string ResolvedPath(const std::string& path);

// Makes the folder and the folders above it that are missing, only the user may enter the
// new ones. 0, or an errno value.
int MakeFolders(const std::string& path);

// Where the user's files of the program called name belong: $XDG_DATA_HOME/name, or
// $HOME/.local/share/name when XDG_DATA_HOME is unset, empty or not an absolute path.
// Empty when HOME gives no absolute path either.
std::string UserDataFolder(const std::string& name);

}  // namespace platform
