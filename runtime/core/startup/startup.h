// Start-up and shut-down of the runtime, and the system information it logs. Start-up lies
// above every subsystem: it starts and ends them in their order, and first installs every
// call a floor makes up into a floor above it.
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

// Installs the calls up the floors, each lending floor's own: the software renderer's, the
// movies' and the display's into the graph table (image/graph_table.h), the fonts' into the
// display (display/font_hooks.h) and the input (input/key_input_draw.h), start-up's into
// the core (core/startup_hooks.h). Start-up runs it first; a program that uses the runtime's
// floors without starting it calls it itself.
void InstallUpwardCalls();

}  // namespace rt
