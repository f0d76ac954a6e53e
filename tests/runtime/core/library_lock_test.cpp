/*
 * Checks the library lock, which can be taken more than once by the same thread and whose waiters
 * queue and get it in arrival order. It also covers a message-thread variant that leaves the queue
 * once the window has ended, and teardown followed by re-creation on the next use. The tests read
 * the lock's state through GetLibraryLockInfo and wait on its queue length, so each step starts
 * only once the expected threads are really waiting.
 */
#include "runtime/core/library_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Polls once a millisecond for up to 5000 tries, then fails the test if the queue never reached n.
void WaitForQueueLength(int n) {
  for (int i = 0; i < 5000 && rt::GetLibraryLockInfo().queueLength != n; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(rt::GetLibraryLockInfo().queueLength, n);
}

// Letters added by threads in the order they held the library lock.
struct Recorder {
  std::mutex m;
  std::string order;
  void Add(char c) {
    std::lock_guard<std::mutex> g(m);
    order += c;
  }
};

std::thread Waiter(Recorder& rec, char name) {
  return std::thread([&rec, name] {
    rt::LockLibrary();
    rec.Add(name);
    rt::UnlockLibrary();
  });
}

TEST(LibraryLock, WaitersGetTheLockInArrivalOrder) {
  Recorder rec;
  rt::LockLibrary();
  std::vector<std::thread> threads;
  int queued = 0;
  for (char name : std::string("ABC")) {
    threads.push_back(Waiter(rec, name));
    // Waiting until each thread has queued makes A, B, C the arrival order.
    WaitForQueueLength(++queued);
  }
  rt::UnlockLibrary();
  // A newcomer right after the release, whether or not A has woken yet, goes behind C.
  threads.push_back(Waiter(rec, 'D'));
  for (auto& t : threads) t.join();
  EXPECT_EQ(rec.order, "ABCD");
  EXPECT_FALSE(rt::GetLibraryLockInfo().locked);
}

TEST(LibraryLock, NestedAcquisitionFreesOnlyOnTheLastRelease) {
  Recorder rec;
  rt::LockLibrary();
  // The owner id of the calling thread, compared again after the inner release.
  const uint32_t me = rt::GetLibraryLockInfo().owner;
  rt::LockLibrary();
  EXPECT_EQ(rt::GetLibraryLockInfo().recursion, 2u);
  std::thread waiter = Waiter(rec, 'A');
  WaitForQueueLength(1);
  rt::UnlockLibrary();
  // Still held here and the waiter still queued: a release at this level would have freed
  // the lock or handed it to the waiter already, whether or not the waiter has run since.
  const auto held = rt::GetLibraryLockInfo();
  EXPECT_TRUE(held.locked);
  EXPECT_EQ(held.owner, me);
  EXPECT_EQ(held.recursion, 1u);
  EXPECT_EQ(held.queueLength, 1);
  EXPECT_EQ(rec.order, "");
  rt::UnlockLibrary();
  waiter.join();
  EXPECT_EQ(rec.order, "A");
}

TEST(LibraryLock, FreeLockIsTakenWithoutQueueing) {
  rt::LockLibrary();
  auto info = rt::GetLibraryLockInfo();
  EXPECT_TRUE(info.locked);
  EXPECT_EQ(info.queueLength, 0);
  EXPECT_EQ(info.recursion, 1u);
  rt::UnlockLibrary();
  // A free lock reports an owner with all bits set.
  EXPECT_EQ(rt::GetLibraryLockInfo().owner, 0xFFFFFFFFu);
}

TEST(LibraryLock, MessageThreadGivesUpOnceTheWindowEnded) {
  Recorder rec;
  std::atomic<int> windowEnded{0};
  rt::LockLibrary();
  std::atomic<int> result{-1};
  std::thread messageThread([&] {
    // Queues behind the main thread's hold and returns false without the lock if windowEnded is
    // set while it waits.
    bool got = rt::LockLibraryUnlessEnded(windowEnded);
    result = got ? 1 : 0;
    if (got) rt::UnlockLibraryNoYield();
  });
  WaitForQueueLength(1);
  std::thread behind = Waiter(rec, 'B');
  WaitForQueueLength(2);
  windowEnded = 1;
  // The wake comes while the main thread still holds the lock, so the message thread's join can
  // only finish with it giving up.
  rt::WakeLibraryLockWaiters();
  messageThread.join();
  EXPECT_EQ(result.load(), 0);
  // Only B is left in the queue: the message thread left it instead of keeping its place.
  EXPECT_EQ(rt::GetLibraryLockInfo().queueLength, 1);
  rt::UnlockLibrary();
  behind.join();
  EXPECT_EQ(rec.order, "B");
}

TEST(LibraryLock, MessageThreadTakesTheLockWhileTheWindowLives) {
  std::atomic<int> windowEnded{0};
  rt::LockLibrary();
  std::atomic<int> result{-1};
  std::thread messageThread([&] {
    bool got = rt::LockLibraryUnlessEnded(windowEnded);
    result = got ? 1 : 0;
    if (got) rt::UnlockLibraryNoYield();
  });
  WaitForQueueLength(1);
  rt::UnlockLibrary();
  messageThread.join();
  EXPECT_EQ(result.load(), 1);
}

TEST(LibraryLock, TornDownAndCreatedAgain) {
  rt::LockLibrary();
  rt::UnlockLibrary();
  EXPECT_TRUE(rt::GetLibraryLockInfo().created);
  rt::TearDownLibraryLock();
  EXPECT_FALSE(rt::GetLibraryLockInfo().created);
  // WithLibraryLock creates the lock again, runs the callable under it, returns the callable's
  // value and releases the lock afterwards.
  int value = rt::WithLibraryLock([] { return 7; });
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(rt::GetLibraryLockInfo().created);
  EXPECT_FALSE(rt::GetLibraryLockInfo().locked);
}

}  // namespace
