// The process's working directory.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Room for the longest path the system's calls take, NUL included.
constexpr size_t kSystemPathSize = 4096;

std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);

}  // namespace platform
