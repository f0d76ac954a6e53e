/*
 * Tests the library's start and end on a headless runtime with a fake window system, built for
 * each test. One test checks the order of the log lines, the window, the message thread and the
 * screen saver; another checks that start-up fills every hook table. The others cover a second
 * start, restarting after an end, a second instance, the default names, unwinding after a failed
 * window, colour depths and a fatal exit. ProcessMessage() gives 0 while the library runs and -1
 * once it has ended or been refused.
 */
#include "runtime/core/startup/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/system/instance_lock.h"
#include "runtime/api.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/font_hooks.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/input/key_input_draw.h"
#include "tests/support/headless_runtime.h"

namespace {

using testing_support::FindInOrder;
using testing_support::HeadlessRuntime;

// The entries of a table of calls up that are empty.
template <class Table>
long EmptyEntries(const Table& table) {
  using Entry = void (*)();
  // The table is taken to be only function pointers. Its bytes are copied into an array of them,
  // and the null entries are counted; a table of three pointers with one left empty gives 1.
  static_assert(sizeof(Table) % sizeof(Entry) == 0, "a table of function pointers only");
  Entry entries[sizeof(Table) / sizeof(Entry)];
  std::memcpy(entries, &table, sizeof table);
  return std::count(std::begin(entries), std::end(entries), nullptr);
}

class StartupTest : public ::testing::Test {
 protected:
  // A new headless runtime for each test, so no window, lock or log carries over from one test to
  // the next.
  HeadlessRuntime rt_;
  platform::FakeWindowSystem& windows() { return rt_.windows(); }
};

TEST_F(StartupTest, StartsAndEndsInOrderWithTheirLogLines) {
  ChangeWindowMode(1);
  SetMainWindowText("テスト");
  ASSERT_EQ(InitLibrary(), 0);
  ASSERT_NE(windows().window(), nullptr);
  EXPECT_TRUE(windows().window()->shown);
  // The title was set in UTF-8, and the window keeps those same bytes.
  EXPECT_EQ(windows().window()->title, reinterpret_cast<const char*>(u8"テスト"));
  // The screen saver is off while the library runs and comes back on at the end.
  EXPECT_FALSE(windows().screenSaverEnabled);
  EXPECT_TRUE(rt::GetWindowState().messageThread.joinable());
  EXPECT_EQ(ProcessMessage(), 0);
  // The system's description is kept as the log wrote it.
  const std::string os = rt::GetOsDescription();
  EXPECT_FALSE(os.empty());
  EXPECT_NE(rt_.Log().find(os), std::string::npos) << rt_.Log();

  EXPECT_EQ(EndLibrary(), 0);
  EXPECT_EQ(windows().window(), nullptr);
  EXPECT_EQ(rt::GetWindowState().messageThreadEnded.load(), 1);
  EXPECT_TRUE(windows().screenSaverEnabled);
  EXPECT_EQ(ProcessMessage(), -1);

  // FindInOrder is 0 or more only when every line appears in the log, in this order.
  EXPECT_GE(FindInOrder(rt_.Log(), {"システムの情報を出力します", "ＲＴライブラリ Ver1.00a",
                                    "ＣＯＭの初期化... 成功しました",
                                    "ソフトの二重起動検査... 二重起動はされていませんでした",
                                    "ウインドウモード起動用のウインドウを作成します",
                                    "ウインドウを閉じようとしています",
                                    "ウインドウが破棄されようとしています",
                                    "ソフトを終了する準備が整いました", "ＣＯＭを終了... 完了",
                                    "Alloc memory dump"}),
            0)
      << rt_.Log();
}

// Start-up fills every entry through which a floor calls up, whichever floor lends it: an
// entry left empty would read as "no such device" or quietly do nothing.
TEST_F(StartupTest, StartUpFillsEveryCallUpTheFloors) {
  // Every table is emptied first, so an entry found filled afterwards can only have been filled by
  // this InitLibrary().
  rt::GetStartupHooks() = rt::StartupHooks{};
  rt::GetGraphDeviceHooks() = rt::GraphDeviceHooks{};
  rt::GetDisplayFontHooks() = rt::DisplayFontHooks{};
  rt::GetDrawPathHooks() = rt::DrawPathHooks{};
  rt::SetKeyInputCanvas(nullptr);
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  EXPECT_EQ(EmptyEntries(rt::GetStartupHooks()), 0);
  EXPECT_EQ(EmptyEntries(rt::GetGraphDeviceHooks()), 0);
  EXPECT_EQ(EmptyEntries(rt::GetDisplayFontHooks()), 0);
  EXPECT_EQ(EmptyEntries(rt::GetDrawPathHooks()), 0);
  EXPECT_NE(rt::GetKeyInputCanvas(), nullptr);
}

TEST_F(StartupTest, StartsAgainAfterTheEnd) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  ASSERT_EQ(EndLibrary(), 0);
  ASSERT_EQ(InitLibrary(), 0);
  // Each start makes its own window, so two starts give 2.
  EXPECT_EQ(windows().windowsCreated, 2);
  EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(StartupTest, SecondStartWhileRunningIsRefusedAndLeavesTheRuntimeRunning) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // The refused start makes no second window and leaves the first one running.
  EXPECT_EQ(InitLibrary(), -1);
  EXPECT_NE(windows().window(), nullptr);
  EXPECT_EQ(windows().windowsCreated, 1);
  EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(StartupTest, SecondInstanceGetsMinusOneAndTheFirstKeepsItsLock) {
  SetMainWindowText("instance");
  platform::InstanceLock first;
  // The lock is taken before the start, under the same name as the window text. The start is then
  // refused, and the lock stays with its holder.
  ASSERT_TRUE(first.Acquire(rt_.dir().path(), "instance"));

  EXPECT_EQ(InitLibrary(), -1);
  EXPECT_EQ(windows().windowsCreated, 0);
  EXPECT_TRUE(first.Held());
  EXPECT_NE(rt_.Log().find("二重起動されています、ソフトを終了します"), std::string::npos);
  EXPECT_EQ(ProcessMessage(), -1);
  // Ending after a refused start still gives 0. Once the lock is released, a new start succeeds.
  EXPECT_EQ(EndLibrary(), 0);

  first.Release();
  EXPECT_EQ(InitLibrary(), 0);
}

TEST_F(StartupTest, DefaultNameOfTheInstanceCheck) {
  ASSERT_EQ(InitLibrary(), 0);
  EXPECT_EQ(windows().instanceName, "RTWNDCLS");
  EXPECT_EQ(windows().window()->title, "RtLib");
}

TEST_F(StartupTest, FailedWindowUnwindsAndALaterStartSucceeds) {
  windows().failCreate = true;
  EXPECT_EQ(InitLibrary(), -1);
  EXPECT_GE(FindInOrder(rt_.Log(), {"ウインドウの作成に失敗しました", "ＣＯＭを終了... 完了"}), 0)
      << rt_.Log();
  // The failed start gave the instance lock back.
  platform::InstanceLock other;
  // Taking the lock under the runtime's own instance name shows that the failed start released it.
  EXPECT_TRUE(other.Acquire(rt_.dir().path(), windows().instanceName));
  other.Release();
  EXPECT_EQ(EndLibrary(), 0);

  windows().failCreate = false;
  EXPECT_EQ(InitLibrary(), 0);
  EXPECT_EQ(ProcessMessage(), 0);
}

struct DepthCase {
  int desktopBits;
  int windowMode;
  int screenBits;
  int expected;
};

class ColorDepthTest : public StartupTest, public ::testing::WithParamInterface<DepthCase> {};

// The start must fail only when it logs the 24-bit refusal, and it makes a window only when it
// starts.
TEST_P(ColorDepthTest, TwentyFourBitsAreRefused) {
  const DepthCase& c = GetParam();
  windows().desktop.colorBits = c.desktopBits;
  rt::GetScreenStateRecord().requestedBits = c.screenBits;
  ChangeWindowMode(c.windowMode);
  EXPECT_EQ(InitLibrary(), c.expected);
  const bool refused =
      rt_.Log().find("ＲＴライブラリは２４ビットカラーモードに対応していません") != std::string::npos;
  EXPECT_EQ(refused, c.expected == -1);
  EXPECT_EQ(windows().windowsCreated, c.expected == 0 ? 1 : 0);
  EXPECT_EQ(EndLibrary(), 0);
}

// In window mode, a 24-bit desktop is refused. In full screen the same desktop starts with a
// 32-bit screen, and a 24-bit screen is refused in either mode.
INSTANTIATE_TEST_SUITE_P(DesktopAndScreen, ColorDepthTest,
                         ::testing::Values(DepthCase{24, 1, 32, -1}, DepthCase{32, 1, 32, 0},
                                           DepthCase{24, 0, 32, 0}, DepthCase{32, 0, 32, 0},
                                           DepthCase{32, 0, 24, -1}, DepthCase{32, 1, 24, -1}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                           const DepthCase& c = info.param;
                           // The first case is named "Desktop24_Windowed_Screen32_Refused".
                           return "Desktop" + std::to_string(c.desktopBits) +
                                  (c.windowMode != 0 ? "_Windowed" : "_FullScreen") + "_Screen" +
                                  std::to_string(c.screenBits) + (c.expected == 0 ? "_Starts" : "_Refused");
                         });

// Ending without a start, or twice in a row, gives 0 and makes no window.
TEST_F(StartupTest, EndWithoutStartIsHarmless) {
  EXPECT_EQ(EndLibrary(), 0);
  EXPECT_EQ(EndLibrary(), 0);
  EXPECT_EQ(windows().windowsCreated, 0);
}

TEST_F(StartupTest, FatalExitShutsDownAndExitsWithMinusOne) {
  ChangeWindowMode(1);
  // The fatal exit's -1 reaches the parent as exit status 255, its low 8 bits.
  EXPECT_EXIT(
      {
        InitLibrary();
        rt::FatalExitFormat("致命的な誤り %d", 7);
      },
      ::testing::ExitedWithCode(255), "");
  // The log shows the message with 7 filled in, then the window closing, then the memory dump, in
  // that order.
  EXPECT_GE(FindInOrder(rt_.Log(), {"致命的な誤り 7", "ウインドウを閉じようとしています",
                                    "Alloc memory dump"}),
            0)
      << rt_.Log();
}

}  // namespace
