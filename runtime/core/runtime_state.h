// The runtime's state record, the system information start-up gathers into it, and the fatal
// end. Every subsystem may read the record or end the program; start-up
// (runtime/core/startup/) fills the record.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

// This platform is none of the Windows kinds the OS kind otherwise names.
constexpr int32_t kOsKindOther = -1;

struct SystemInfo {
  int32_t osKind = kOsKindOther;
  std::string osDescription;
  int hasTsc = 0;
  int mmx = 0;
  int32_t cpuMHz = 0;
  uint64_t cpuTicksPerSecond = 0;
  std::string cpuName;
  int32_t directXVersion = 0;
};

struct RuntimeState {
  int initialising = 0;
  int initialised = 0;
  int ending = 0;  // 1 from the first step of shut-down; 4 after a close request
  int com = 0;
  int perfCounter = 0;
  int64_t perfFrequency = 0;
  std::string startDir;
  SystemInfo system;
};

RuntimeState& GetRuntimeState();

// Logs the message, shuts the runtime down (the shut-down start-up installs, see
// startup_hooks.h) and ends the program.
[[noreturn]] void FatalExit(const char* message);
[[noreturn]] void FatalExitFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

const char* GetOsDescription();
int GetMmxAvailable();

}  // namespace rt
