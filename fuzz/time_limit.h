// A target's own limit on the time one input may take, for both of its drivers: libFuzzer
// (the fuzz build) and the replay driver (the sanitizer build under ctest) read the flag
// "-timeout=N" (seconds per input). libFuzzer's own default is twenty minutes, which lets an
// input that takes seconds pass unnoticed among the quick ones.
#pragma once
#include <cstdio>
#include <cstring>
#include <vector>

namespace fuzz_support {

// From LLVMFuzzerInitialize: adds "-timeout=seconds" unless the command line gives one.
inline void DefaultTimeLimit(int* argc, char*** argv, int seconds) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-timeout=", 9) == 0) return;
  }
  static char flag[32];
  std::snprintf(flag, sizeof flag, "-timeout=%d", seconds);
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, flag);
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

}  // namespace fuzz_support
