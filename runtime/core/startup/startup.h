// Start-up and shut-down of the runtime, and the system information it logs. Start-up lies
// above every subsystem: it starts and ends them in their order, and installs the calls they
// make up into it (runtime/core/startup_hooks.h).
#pragma once
#include <cstdint>

#include "runtime/core/runtime_state.h"

namespace rt {

// The version start-up writes to the log.
constexpr char kRuntimeVersion[] = "1.00a";
// The DirectX version kept for other code: 7.0, recorded without detection.
constexpr int32_t kDirectXVersion = 0x70000;
// The processor clock is measured over this long.
constexpr uint32_t kCpuClockMeasureMs = 100;
// The high-resolution counter counts microseconds, and is always there.
constexpr int64_t kPerfCounterFrequency = 1000000;

int InitLibraryImpl();
int EndLibraryImpl();
int InitCom();
void LogSystemInfo();
void BringWindowToFront(int topmost);

// Installs the pump, the window procedure, the window's style, the screen log and the
// shut-down as the entries of startup_hooks.h, and the fonts as those of
// runtime/display/font_hooks.h.
void InstallStartupHooks();

}  // namespace rt
