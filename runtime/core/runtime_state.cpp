/*
 * Owns the single runtime state record and the fatal end. FatalExit logs the message and a line
 * feed, runs the installed shut-down if there is one, tears down the library lock and exits with
 * -1. FatalExitFormat formats the message first.
 */
#include "runtime/core/runtime_state.h"

#include <cstdarg>
#include <cstdlib>

#include "runtime/core/library_lock.h"
#include "runtime/core/log.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/core/strings.h"

namespace rt {
namespace {

RuntimeState g_runtime;

}  // namespace

RuntimeState& GetRuntimeState() { return g_runtime; }

void FatalExit(const char* message) {
  LogAdd(message ? message : "");
  LogAdd("\n");
  if (int (*shutdown)() = GetStartupHooks().endLibrary) shutdown();
  TearDownLibraryLock();
  std::exit(-1);
}

void FatalExitFormat(const char* format, ...) {
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  FormatStringV(buffer, format, args);
  va_end(args);
  FatalExit(buffer);
}

const char* GetOsDescription() { return g_runtime.system.osDescription.c_str(); }
int GetMmxAvailable() { return g_runtime.system.mmx; }

}  // namespace rt
