/*
 * Runs the runtime's window-mode API against a headless runtime, whose fake window system exposes
 * the window's client rectangle, flags, title, icon and cursor, and lets a test place the pointer
 * and queue window events. Each test picks the mode and scale, calls InitLibrary, and then
 * inspects the fake window or reads the pointer and wheel back through the public calls. Two
 * parameterised suites cover how the client area follows the window scale and how a desktop
 * pointer position maps onto the 800 x 600 screen in windowed and full-screen modes. The other
 * tests cover scale changes after start-up, cursor visibility, the menu band, logging, mode
 * switches, title and icon.
 */
#include "runtime/core/startup/window_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/api.h"
#include "runtime/core/startup/main_window.h"
#include "tests/support/headless_runtime.h"

namespace {

using platform::WindowEventType;
using testing_support::HeadlessRuntime;

class WindowModeTest : public ::testing::Test {
 protected:
  platform::FakeWindowSystem& windows() { return rt_.windows(); }
  // Every test here calls this only after InitLibrary has made the window.
  platform::FakeWindow& window() { return *rt_.windows().window(); }
  int CountInLog(const std::string& text) {
    const std::string log = rt_.Log();
    int n = 0;
    // Each search resumes one byte past the last match, so overlapping occurrences are counted
    // too.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  // gtest builds a new fixture for each test, so each test starts with its own HeadlessRuntime.
  HeadlessRuntime rt_;
};

struct ScaleCase {
  double scale;
  int width;
  int height;
};

class WindowScaleTest : public WindowModeTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WindowScaleTest, ClientAreaAndPointerFollowTheScale) {
  const ScaleCase& c = GetParam();
  // Mode 1 is windowed; the mode and the scale are set before InitLibrary so that the window is
  // first made at that size.
  ChangeWindowMode(1);
  SetWindowScale(c.scale);
  ASSERT_EQ(InitLibrary(), 0);
  const platform::Rect client = window().client;
  EXPECT_EQ(client.Width(), c.width);
  EXPECT_EQ(client.Height(), c.height);
  // Centred on the 1920 x 1080 desktop.
  EXPECT_EQ(client.left, (1920 - c.width) / 2);
  EXPECT_EQ(client.top, (1080 - c.height) / 2);

  // The pointer 200 x 120 pixels into the client area is that much of the 800 x 600 screen.
  windows().SetCursor(client.left + c.width / 4, client.top + c.height / 5);
  int x = -1;
  int y = -1;
  EXPECT_EQ(GetMousePosition(&x, &y), 0);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 120);
  // A null out-pointer for x must still succeed.
  EXPECT_EQ(GetMousePosition(nullptr, &y), 0);
}

// Scales 0 and -1 give the same 800 x 600 as 1.0, so a scale that is not positive counts as no
// scale.
INSTANTIATE_TEST_SUITE_P(Scales, WindowScaleTest,
                         ::testing::Values(ScaleCase{1.0, 800, 600}, ScaleCase{0.8, 640, 480},
                                           ScaleCase{0.5, 400, 300}, ScaleCase{0.0, 800, 600},
                                           ScaleCase{-1.0, 800, 600}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                           const ScaleCase& c = info.param;
                           // gtest names allow only letters, digits and underscores, so the scale
                           // becomes a whole percent with a word for the sign: -1.0 gives
                           // ScaleMinus100Percent_Client800x600.
                           const long percent = std::lround(c.scale * 100);
                           return std::string("Scale") + (percent < 0 ? "Minus" : "") +
                                  std::to_string(percent < 0 ? -percent : percent) + "Percent_Client" +
                                  std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

// The pointer's place on the desktop -> the game's place. The client area shows the screen
// scaled to fit with its aspect kept; over a black bar (or beyond the window) the pointer is
// outside the screen: below 0, or at 800 / 600 or beyond.
struct PointerCase {
  const char* name;
  bool fullScreen;
  // Used only when fullScreen is false.
  double scale;  // window mode
  int desktopWidth, desktopHeight;
  int pointerX, pointerY;  // relative to the client area's top-left
  int gameX, gameY;
};

class PointerMappingTest : public WindowModeTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(PointerMappingTest, PointerLandsWhereThePictureShows) {
  const PointerCase& c = GetParam();
  // The desktop size is set before InitLibrary, so full screen takes it.
  windows().desktop = {c.desktopWidth, c.desktopHeight, 32};
  // Full screen covers the desktop at its own size, as on a display without an 800 x 600 mode.
  windows().screenModesOffered = false;
  if (!c.fullScreen) {
    ChangeWindowMode(1);
    SetWindowScale(c.scale);
  }
  ASSERT_EQ(InitLibrary(), 0);
  const platform::Rect client = window().client;
  windows().SetCursor(client.left + c.pointerX, client.top + c.pointerY);
  // These values cannot be results, so they show whether the call wrote both outputs.
  int x = 12345;
  int y = 12345;
  EXPECT_EQ(GetMousePosition(&x, &y), 0);
  EXPECT_EQ(x, c.gameX);
  EXPECT_EQ(y, c.gameY);

  // A wheel turn counts only over the picture, as it reaches a window only over it.
  const bool inside = c.gameX >= 0 && c.gameX < 800 && c.gameY >= 0 && c.gameY < 600;
  windows().Queue(WindowEventType::kWheel, 1);
  ProcessMessage();
  EXPECT_EQ(GetMouseWheel(), inside ? 1 : 0);
}

// Positions round down: at 1920 x 1080 the picture is 1080 / 600 = 1.8 times larger and 1440 wide,
// with 240-pixel bars, so 960 gives (960 - 240) / 1.8 = 400, 239 gives -0.55 and so -1, and 0
// gives -133.3 and so -134. At 1280 x 1024 the factor is 1.6 with 32-pixel bars, so row 992 gives
// 960 / 1.6 = 600. In window mode at scale 2, column 1600 gives 800 and row 10 gives 5.
INSTANTIATE_TEST_SUITE_P(
    Places, PointerMappingTest,
    ::testing::Values(
        PointerCase{"Window1_TopLeft", false, 1.0, 1920, 1080, 0, 0, 0, 0},
        PointerCase{"Window1_BottomRight", false, 1.0, 1920, 1080, 799, 599, 799, 599},
        PointerCase{"Window1_LeftOfTheWindow", false, 1.0, 1920, 1080, -1, 300, -1, 300},
        PointerCase{"Window2_Middle", false, 2.0, 1920, 1080, 801, 601, 400, 300},
        PointerCase{"Window2_BottomRight", false, 2.0, 1920, 1080, 1599, 1199, 799, 599},
        PointerCase{"Window2_RightOfTheWindow", false, 2.0, 1920, 1080, 1600, 10, 800, 5},
        PointerCase{"Full1024x768_TopLeft", true, 1.0, 1024, 768, 0, 0, 0, 0},
        PointerCase{"Full1024x768_Middle", true, 1.0, 1024, 768, 512, 384, 400, 300},
        PointerCase{"Full1024x768_BottomRight", true, 1.0, 1024, 768, 1023, 767, 799, 599},
        PointerCase{"Full1920x1080_PictureLeftEdge", true, 1.0, 1920, 1080, 240, 0, 0, 0},
        PointerCase{"Full1920x1080_Middle", true, 1.0, 1920, 1080, 960, 540, 400, 300},
        PointerCase{"Full1920x1080_BottomRight", true, 1.0, 1920, 1080, 1679, 1079, 799, 599},
        PointerCase{"Full1920x1080_LeftBar", true, 1.0, 1920, 1080, 239, 150, -1, 83},
        PointerCase{"Full1920x1080_LeftBarFarEdge", true, 1.0, 1920, 1080, 0, 150, -134, 83},
        PointerCase{"Full1920x1080_RightBar", true, 1.0, 1920, 1080, 1680, 150, 800, 83},
        PointerCase{"Full1280x1024_PictureTop", true, 1.0, 1280, 1024, 0, 32, 0, 0},
        PointerCase{"Full1280x1024_Middle", true, 1.0, 1280, 1024, 640, 512, 400, 300},
        PointerCase{"Full1280x1024_BottomRight", true, 1.0, 1280, 1024, 1279, 991, 799, 599},
        PointerCase{"Full1280x1024_TopBar", true, 1.0, 1280, 1024, 640, 31, 400, -1},
        PointerCase{"Full1280x1024_BottomBar", true, 1.0, 1280, 1024, 640, 992, 400, 600}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST_F(WindowModeTest, ScaleChangedAfterStartUpResizesTheWindow) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // After start-up a new scale resizes the window at once, and -1 brings it back to 1.0 and 800
  // pixels.
  EXPECT_EQ(SetWindowScale(0.5), 0);
  EXPECT_EQ(window().client.Width(), 400);
  EXPECT_EQ(window().client.Height(), 300);
  EXPECT_EQ(SetWindowScale(-1), 0);
  EXPECT_EQ(rt::GetWindowScale(), 1.0);
  EXPECT_EQ(window().client.Width(), 800);
}

TEST_F(WindowModeTest, AbsurdScalesStillGiveAWindow) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  const double scales[] = {1e300, 1e-300, std::numeric_limits<double>::quiet_NaN()};
  for (double scale : scales) {
    // Scales this large or small still leave the client between 1 and 16384 pixels wide and at
    // least 1 pixel high.
    SetWindowScale(scale);
    EXPECT_GE(window().client.Width(), 1) << scale;
    EXPECT_LE(window().client.Width(), 16384) << scale;
    EXPECT_GE(window().client.Height(), 1) << scale;
  }
  EXPECT_EQ(rt::GetWindowScale(), 1.0);  // NaN counts as no scale
  SetMouseVisible(1);
  int x = 0;
  // After these resizes the pointer can still be read.
  EXPECT_EQ(GetMousePosition(&x, nullptr), 0);
}

TEST_F(WindowModeTest, LeavingFullScreenDropsAlwaysOnTop) {
  ASSERT_EQ(InitLibrary(), 0);
  // Full screen is kept on top of other windows, and switching to window mode clears that.
  EXPECT_TRUE(window().topmost);
  ChangeWindowMode(1);
  EXPECT_FALSE(window().topmost);
}

TEST_F(WindowModeTest, FullScreenIsTheDefaultAndHidesTheCursor) {
  // Set before start-up, this scale has no effect in full screen: the client stays 800 x 600 and
  // the scale reads back as 1.0.
  SetWindowScale(0.5);
  ASSERT_EQ(InitLibrary(), 0);
  EXPECT_TRUE(window().fullScreen);
  EXPECT_TRUE(window().topmost);
  EXPECT_EQ(window().client.Width(), 800);
  EXPECT_EQ(window().client.Height(), 600);
  EXPECT_FALSE(windows().cursorVisible);
  EXPECT_EQ(rt::GetWindowScale(), 1.0);
  windows().SetCursor(123, 45);
  int x = 0;
  int y = 0;
  // The full-screen client starts at the desktop origin at 800 x 600, so a desktop position is the
  // game position.
  GetMousePosition(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

TEST_F(WindowModeTest, CursorVisibility) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // Window mode shows the cursor unless told otherwise.
  EXPECT_TRUE(windows().cursorVisible);
  SetMouseVisible(0);
  EXPECT_FALSE(windows().cursorVisible);
  SetMouseVisible(1);
  EXPECT_TRUE(windows().cursorVisible);
}

TEST_F(WindowModeTest, NoMenuShowsSoTheMenuBandKeepsAHiddenCursorHidden) {
  ASSERT_EQ(InitLibrary(), 0);
  // Full screen with the pointer in the top band, where a shown menu would bring the cursor
  // back: the window has no menu, whether or not it is enabled.
  windows().SetCursor(300, 10);
  // Lets the runtime see the pointer in the top band before the menu state is checked.
  ProcessMessage();
  for (int enabled : {1, 0, 1}) {
    EXPECT_EQ(rt::SetMenuEnabled(enabled), 0);
    EXPECT_EQ(rt::IsMenuShown(), 0);
    SetMouseVisible(0);
    EXPECT_FALSE(windows().cursorVisible);
  }
}

TEST_F(WindowModeTest, SameModeOnlyLogsTheCall) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // Counts the style-change messages before the repeated call, so the call can be shown to add
  // none.
  const int styleChanges = CountInLog("ウインドウスタイルを");
  EXPECT_EQ(ChangeWindowMode(1), 0);
  // Start-up began a fresh log, so this is the only call in it.
  EXPECT_EQ(CountInLog("ChangeWindowMode実行"), 1);
  EXPECT_EQ(CountInLog("ウインドウスタイルを"), styleChanges);
}

TEST_F(WindowModeTest, SwitchAfterStartUpEndsWithinItsLimit) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // Elapsed time is read from the headless runtime's clock.
  const uint32_t before = rt_.clock().Milliseconds();
  EXPECT_EQ(ChangeWindowMode(0), 0);
  const uint32_t took = rt_.clock().Milliseconds() - before;
  EXPECT_TRUE(window().fullScreen);
  EXPECT_FALSE(windows().cursorVisible);
  // The display reports the switch done when the window system has made it.
  EXPECT_LT(took, rt::kModeChangeWaitLimitMs);
  EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(WindowModeTest, SwitchEndsWhenTheDisplayChangeArrives) {
  ASSERT_EQ(InitLibrary(), 0);
  // A queued 1280 x 1024 display change is what ends the wait, well before the limit; the client
  // stays 800 wide, whatever the reported size.
  windows().Queue(WindowEventType::kDisplayChange, 1280, 1024, 32);
  const uint32_t before = rt_.clock().Milliseconds();
  EXPECT_EQ(ChangeWindowMode(1), 0);
  EXPECT_LT(rt_.clock().Milliseconds() - before, rt::kModeChangeWaitLimitMs);
  EXPECT_FALSE(window().fullScreen);
  EXPECT_EQ(window().client.Width(), 800);
  EXPECT_TRUE(windows().cursorVisible);
}

TEST_F(WindowModeTest, TitleIsShownInUtf8) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  SetMainWindowText("サイレント ver2");
  // Since C++20, u8 literals are char8_t arrays, hence the cast to compare them as char text.
  EXPECT_EQ(window().title, reinterpret_cast<const char*>(u8"サイレント ver2"));
}

TEST_F(WindowModeTest, IconComesFromTheDataSet) {
  SetWindowIcon(101);
  ASSERT_EQ(InitLibrary(), 0);
  // Icon number 101 is read as icon/101.bmp from the runtime's data directory.
  EXPECT_EQ(window().iconPath, rt_.dir().File("icon/101.bmp"));
}

TEST_F(WindowModeTest, AltEnterNeedsModeChangesAllowed) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // A queued Alt+Enter system character, with mode changes not allowed, leaves the window windowed
  // and the mode flag at 1.
  windows().Queue(WindowEventType::kSysChar, '\r');
  ProcessMessage();
  EXPECT_FALSE(window().fullScreen);
  EXPECT_EQ(rt::GetWindowModeFlag(), 1);
}

}  // namespace
