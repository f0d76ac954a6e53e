// The system clock for the benches that time the game's own frame loop: every reading of the
// time first calls Mark(), where a bench notes what was spent up to a moment it watches for
// (the game thread's first reading after a present).
#pragma once
#include <cstdint>

#include "platform/system/clock.h"

namespace bench_support {

class MarkingClock : public platform::Clock {
 public:
  uint32_t Milliseconds() override {
    Mark();
    return system_.Milliseconds();
  }
  uint64_t Microseconds() override {
    Mark();
    return system_.Microseconds();
  }
  void Sleep(uint32_t ms) override { system_.Sleep(ms); }

 protected:
  virtual void Mark() = 0;

 private:
  platform::SystemClock system_;
};

}  // namespace bench_support
