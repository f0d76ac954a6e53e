/*
 * Checks ProcessMessage, WaitTime and EndLibrary on the headless runtime, whose fake window system
 * queues events and whose virtual clock makes waits take no real time. Each fixture test starts
 * the library in window mode and queues events for quitting, closing, activation, wheel turns,
 * dropped files or display changes. It then reads the results from return values, the fake window
 * system, the runtime's state or its log. The last test checks, without a runtime, how key and
 * character input map to character codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/system/clock.h"
#include "platform/system/thread.h"
#include "runtime/api.h"
#include "runtime/core/library_lock.h"
#include "runtime/core/memory.h"
#include "runtime/core/startup/startup.h"
#include "runtime/core/startup/main_window.h"
#include "tests/support/headless_runtime.h"

namespace {

using namespace std::chrono_literals;
using platform::WindowEventType;
using testing_support::HeadlessRuntime;

class MessagePumpTest : public ::testing::Test {
 protected:
  // rt_ is constructed before SetUp runs, so its fakes are in place before InitLibrary.
  void SetUp() override {
    ChangeWindowMode(1);
    ASSERT_EQ(InitLibrary(), 0);
  }
  void QueueMany(int n) {
    for (int i = 0; i < n; ++i) windows().Queue(WindowEventType::kOther);
  }
  platform::FakeWindowSystem& windows() { return rt_.windows(); }
  HeadlessRuntime rt_;
};

TEST_F(MessagePumpTest, OtherThreadsHandleFivePerCallTheGameThreadAll) {
  QueueMany(6);
  std::thread other([this] {
    // The fake hands events only to the thread named here, so this second thread's pump receives
    // them.
    windows().SetTakingThread(platform::CurrentThreadId());
    EXPECT_EQ(ProcessMessage(), 0);
    // A thread other than the game thread handles at most five events per call, which leaves one
    // of the six.
    EXPECT_EQ(windows().QueuedCount(), 1u);
    windows().SetTakingThread(0);
  });
  other.join();
  windows().SetTakingThread(platform::CurrentThreadId());
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(windows().QueuedCount(), 0u);

  // Five, then one, then an empty pass: all six in one call.
  QueueMany(6);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(windows().QueuedCount(), 0u);
}

TEST_F(MessagePumpTest, AfterQuitEveryCallFails) {
  windows().Queue(WindowEventType::kQuit);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(ProcessMessage(), -1);
  // After a quit the wait returns almost at once instead of spending the full second.
  const uint32_t before = rt_.clock().Milliseconds();
  EXPECT_EQ(WaitTime(1000), 0);
  EXPECT_LT(rt_.clock().Milliseconds() - before, 100u);
  EXPECT_EQ(EndLibrary(), 0);
  EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(MessagePumpTest, ClosingTheWindowEndsIt) {
  windows().Queue(WindowEventType::kClose);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(windows().window(), nullptr);
  EXPECT_EQ(rt::GetRuntimeState().ending, 4);
  EXPECT_EQ(EndLibrary(), 0);
}

TEST_F(MessagePumpTest, WaitTimePumpsForTheTime) {
  const uint32_t before = rt_.clock().Milliseconds();
  EXPECT_EQ(WaitTime(50), 0);
  EXPECT_GE(rt_.clock().Milliseconds() - before, 50u);
  windows().Queue(WindowEventType::kClose);
  // The close is handled during the wait: WaitTime still returns 0, but the window end flag is
  // set.
  EXPECT_EQ(WaitTime(100000), 0);
  EXPECT_EQ(rt::GetWindowEndFlag(), 1);
}

// Virtual time that counts the sleeps of the thread that made it, and after a given number
// of them has the window activated again.
class ReactivatingClock final : public platform::Clock {
 public:
  ReactivatingClock(platform::FakeWindowSystem& windows, int sleepsBefore)
      : windows_(windows), sleepsBefore_(sleepsBefore), thread_(platform::CurrentThreadId()) {}
  // Time is atomic because any thread may sleep on this clock. Only the creating thread's sleeps
  // are counted, so sleeps_ is touched by that thread alone.
  uint32_t Milliseconds() override { return static_cast<uint32_t>(us_.load() / 1000); }
  uint64_t Microseconds() override { return us_.load(); }
  void Sleep(uint32_t ms) override {
    us_ += uint64_t{ms} * 1000;
    if (platform::CurrentThreadId() != thread_) return;
    // The sleep numbered sleepsBefore queues an activation with value 1.
    if (++sleeps_ == sleepsBefore_) windows_.Queue(WindowEventType::kActivate, 1);
  }
  int sleeps() const { return sleeps_; }

 private:
  platform::FakeWindowSystem& windows_;
  const int sleepsBefore_;
  const uint32_t thread_;
  std::atomic<uint64_t> us_{0};
  int sleeps_ = 0;
};

TEST_F(MessagePumpTest, InactiveApplicationBlocksUntilActiveAgain) {
  // The activation comes only once the pump has slept 30 times: a pump that returned while
  // the application was inactive would come back with fewer sleeps and still inactive.
  ReactivatingClock clock(windows(), 30);
  platform::SetClock(&clock);
  // Value 0 makes the application inactive, and ProcessMessage keeps sleeping until the activation
  // arrives.
  windows().Queue(WindowEventType::kActivate, 0);
  const int result = ProcessMessage();
  // The runtime's clock goes back before the expectations, so the runtime never keeps this local
  // clock after the test.
  platform::SetClock(&rt_.clock());
  EXPECT_EQ(result, 0);
  EXPECT_GE(clock.sleeps(), 30);
  EXPECT_EQ(rt::GetWindowActiveFlag(), 1);
}

TEST_F(MessagePumpTest, WheelTurnsAddUpUntilRead) {
  // Turns reach the window with the pointer over it.
  const platform::Rect client = windows().window()->client;
  windows().SetCursor(client.left + 10, client.top + 10);
  windows().Queue(WindowEventType::kWheel, 1);
  windows().Queue(WindowEventType::kWheel, 3);
  windows().Queue(WindowEventType::kWheel, -2);
  windows().Queue(WindowEventType::kWheel, 1);
  ProcessMessage();
  EXPECT_EQ(GetMouseWheel(), 2);
  // Reading the wheel clears the total.
  EXPECT_EQ(GetMouseWheel(), 0);
}

TEST_F(MessagePumpTest, DroppedFilesAreKeptUpToTheLimitAndFreedAtTheEnd) {
  for (int i = 0; i < rt::kMaxDroppedFiles + 3; ++i) {
    platform::WindowEvent drop;
    drop.type = WindowEventType::kDropFile;
    drop.text = "/tmp/file" + std::to_string(i);
    windows().Queue(drop);
  }
  ProcessMessage();
  // Only the first kMaxDroppedFiles drops are kept; the ones past the limit are discarded and do
  // not replace earlier ones.
  ASSERT_EQ(rt::DroppedFiles().size(), static_cast<size_t>(rt::kMaxDroppedFiles));
  EXPECT_EQ(rt::DroppedFiles().front(), "/tmp/file0");
  EndLibrary();
  EXPECT_TRUE(rt::DroppedFiles().empty());
}

TEST_F(MessagePumpTest, DisplayChangeToTwentyFourBitsClosesTheWindowOnce) {
  windows().Queue(WindowEventType::kDisplayChange, 1920, 1080, 24);
  // A second change of the same kind must not start another close.
  windows().Queue(WindowEventType::kDisplayChange, 1920, 1080, 24);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(windows().window(), nullptr);
  const std::string log = rt_.Log();
  const std::string close = "ウインドウを閉じようとしています";
  size_t first = log.find(close);
  ASSERT_NE(first, std::string::npos);
  // Searching again from just past the first hit finds no second closing message.
  EXPECT_EQ(log.find(close, first + 1), std::string::npos);
}

TEST_F(MessagePumpTest, EndingWhileTheMessageThreadWaitsForTheLockDoesNotHang) {
  rt::LockLibrary();
  // The message thread queues for the lock this test holds; this polls up to 2000 times until it
  // has.
  for (int i = 0; i < 2000 && rt::GetLibraryLockInfo().queueLength == 0; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(rt::GetLibraryLockInfo().queueLength, 1);
  // Ending while the message thread waits for the lock must make it give up and end, leaving the
  // queue empty.
  rt::EndLibraryImpl();
  EXPECT_EQ(rt::GetWindowState().messageThreadEnded.load(), 1);
  EXPECT_EQ(rt::GetLibraryLockInfo().queueLength, 0);
  // The test's own acquisition is still held and is released here.
  rt::UnlockLibrary();
}

struct CharCase {
  int input;
  int code;
};

TEST(WindowProcCharCodes, KeysAndCharactersGiveTheirCodes) {
  const CharCase keys[] = {{platform::kVkDelete, 16}, {platform::kVkLeft, 29},
                           {platform::kVkRight, 28},  {platform::kVkUp, 30},
                           {platform::kVkDown, 31},   {platform::kVkReturn, -1},
                           {'A', -1}};
  // Delete and the four arrow keys map to codes; other keys, Return included, give -1.
  for (const CharCase& c : keys) EXPECT_EQ(rt::CharCodeOfKeyDown(c.input), c.code) << c.input;
  // A line feed becomes a carriage return. The listed control codes and the bytes from space
  // upward, including 0x82 and 0xFC, pass through unchanged, and 7 and 0 give -1.
  const CharCase chars[] = {{'\n', '\r'}, {'\r', '\r'}, {8, 8},      {9, 9},    {16, 16},
                            {27, 27},     {7, -1},      {0, -1},     {' ', ' '}, {0x82, 0x82},
                            {0xFC, 0xFC}};
  for (const CharCase& c : chars) EXPECT_EQ(rt::CharCodeOfChar(c.input), c.code) << c.input;
}

}  // namespace
