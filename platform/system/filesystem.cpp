#include "platform/system/filesystem.h"

#include <unistd.h>

#include <climits>

namespace platform {

static_assert(kSystemPathSize == PATH_MAX, "the path buffers must hold every path the system gives");

std::string CurrentDirectory() {
  char buf[kSystemPathSize];
  if (!getcwd(buf, sizeof buf)) return std::string();
  return buf;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace platform
