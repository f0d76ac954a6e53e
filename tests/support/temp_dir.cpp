/*
 * Makes a fresh directory under the system temp path the working directory for the object's life,
 * then returns to the old one and deletes the tree; also reads, writes and tests files as raw
 * bytes.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/filesystem.h"

namespace testing_support {

ScopedTempDir::ScopedTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "rt-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path_ = made ? made : tmpl;
  previous_ = platform::CurrentDirectory();
  platform::ChangeDirectory(path_);
}

ScopedTempDir::~ScopedTempDir() {
  // Leaves before deleting, so the process never sits in a removed directory; removal errors go to
  // ec rather than throwing.
  platform::ChangeDirectory(previous_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace testing_support
