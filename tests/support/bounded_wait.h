// Waits bounded in real time for tests that wait on the loopback: they wait for events, and the
// bound only keeps a broken test from hanging.
#pragma once
#include <functional>
// <thread> brings the clocks; <chrono> itself does not compile with the CP932 execution
// character set.
#include <thread>

namespace testing_support {

constexpr char kLoopback[] = "127.0.0.1";
// Far beyond what a loaded machine takes.
constexpr int kWaitMs = 120000;

// Real time, whatever clock the runtime reads.
inline bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace testing_support
