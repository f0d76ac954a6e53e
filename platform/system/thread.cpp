/*
 * Gives each thread its kernel thread id, fetched once and then cached.
 */
#include "platform/system/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t CurrentThreadId() {
  thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
  return id;
}

}  // namespace platform
