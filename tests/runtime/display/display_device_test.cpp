// The display on the recording device: which display start-up picks, screen modes, the
// output surfaces and the flip, failures part-way through, and a device that loses its
// surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/display_device_recording.h"
#include "platform/window/window_fake.h"
#include "runtime/api.h"
#include "runtime/core/window.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/graph_manager.h"
#include "runtime/display/screen_flip.h"
#include "runtime/display/screen_mode.h"
#include "runtime/display/screen_present.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "tests/support/display_fixture.h"

namespace {

using platform::RecordingDisplayDevice;
using testing_support::FindInOrder;
using testing_support::MakePicture;
using testing_support::Picture;
using testing_support::Rgb;
using testing_support::Rgba;
using testing_support::RunningDisplay;

// A 16 x 16 picture in four flat quarters.
Picture Quarters() {
  Picture p{16, 16, std::vector<Rgba>(256)};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      p.At(x, y) = x < 8 ? (y < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                         : (y < 8 ? Rgba{0, 0, 255, 255} : Rgba{0, 0, 0, 255});
    }
  }
  return p;
}

// The window's client area on the fake desktop.
platform::Rect Client(RunningDisplay& display) { return display.runtime().windows().window()->ClientRect(); }

// Moves the window's client area to x, y on the desktop, and tells the runtime as the window
// system does.
void MoveWindow(RunningDisplay& display, int x, int y) {
  platform::FakeWindow* window = display.runtime().windows().window();
  const platform::Rect c = window->client;
  window->client = platform::Rect{x, y, x + c.Width(), y + c.Height()};
  display.runtime().windows().Queue(platform::WindowEventType::kMove, x, y);
  ProcessMessage();
}

RECT DrawArea() {
  RECT r{};
  rt::GetDrawArea(&r);
  return r;
}
std::array<int, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

const rt::SurfaceData* StoreOf(int graph) {
  const rt::GraphRecord* record = rt::GetGraphRecord(graph);
  if (!record || record->surfaceCount < 1) return nullptr;
  const rt::Surface2D* piece = rt::GetSurface2D(static_cast<int>(record->surfaceHandles[0]));
  return piece ? rt::GetSurfaceData(piece->surfaceData) : nullptr;
}

TEST(DisplayDeviceStartUpTest, TakesTheDeviceWhenItCanBeHad) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  const rt::ScreenState& s = rt::GetScreenStateRecord();
  EXPECT_EQ(s.path.Device(), &device);
  EXPECT_FALSE(s.path.PureSoftware());
  EXPECT_EQ(rt::IsDirectDrawUsed(), 1);
  EXPECT_EQ(s.path.ScreenBits(), 32);
  EXPECT_TRUE(device.hasClipper());
  EXPECT_EQ(device.CountCalls("SetDisplayMode"), 0);  // a window does not change the display
  const rt::OutputSurfaces& out = rt::GetOutputSurfaces();
  EXPECT_NE(out.primarySurface, nullptr);
  EXPECT_NE(out.backSurface, nullptr);
  EXPECT_NE(out.workSurface, nullptr);
  EXPECT_NE(out.zBufferSurface, nullptr);
  EXPECT_EQ(out.presenter, nullptr);  // the window belongs to the device
  EXPECT_GE(FindInOrder(display.runtime().Log(), {"成功", "初期化に成功しました", "カラー情報",
                                                   "各スクリーンメモリの配置位置", "PrimaryBuffer : VIDEOMEMORY"}),
            0);

  DrawBox(100, 100, 300, 200, GetColor(10, 200, 30), 1);
  ASSERT_EQ(FlipScreen(), 0);
  const platform::Rect client = Client(display);
  ASSERT_EQ(device.shownWidth, client.Width());
  EXPECT_EQ(Rgb(device.ShownPixel(150, 150)), 0x0AC81Eu);
  EXPECT_EQ(Rgb(device.ShownPixel(50, 50)), 0u);
}

TEST(DisplayDeviceStartUpTest, FallsBackToTheSoftwareDisplayWithoutADevice) {
  RecordingDisplayDevice device;
  device.refuseContext = true;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  const rt::ScreenState& s = rt::GetScreenStateRecord();
  EXPECT_EQ(s.path.Device(), nullptr);
  EXPECT_TRUE(s.path.PureSoftware());
  EXPECT_GE(FindInOrder(display.runtime().Log(),
                        {"オブジェクトの取得に失敗しました", "ソフトウエアレンダリングモードに変更します",
                         "DirectDraw 関連の初期化は正常に終了しました"}),
            0);
  DrawBox(0, 0, 10, 10, GetColor(255, 0, 0), 1);
  FlipScreen();
  EXPECT_EQ(Rgb(display.runtime().presenter().Last().Pixel(5, 5)), 0xFF0000u);
}

TEST(DisplayDeviceStartUpTest, SoftwareRequestKeepsTheDeviceUntouched) {
  RecordingDisplayDevice device;
  testing_support::HeadlessRuntime runtime;
  platform::SetDisplayDeviceOverride(&device);
  SetSoftwareRenderRequest(1);
  ChangeWindowMode(1);
  const int started = InitLibrary();
  platform::SetDisplayDeviceOverride(nullptr);
  ASSERT_EQ(started, 0);
  EXPECT_TRUE(rt::GetScreenStateRecord().path.PureSoftware());
  EXPECT_EQ(rt::GetScreenStateRecord().path.Device(), nullptr);
  EXPECT_TRUE(device.calls.empty());
}

// A Z buffer that cannot be made fails the mode change: the surfaces made before it are
// released, and start-up goes on with the software display.
TEST(DisplayDeviceStartUpTest, FailureHalfWayReleasesEverythingMade) {
  RecordingDisplayDevice device;
  device.failingCalls = {"AttachZBuffer"};
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  EXPECT_TRUE(rt::GetScreenStateRecord().path.PureSoftware());
  EXPECT_GT(device.CountCalls("CreateSurface"), 3);
  EXPECT_EQ(device.liveSurfaceCount(), 0);
  EXPECT_GE(FindInOrder(display.runtime().Log(), {"Ｚバッファの作成に失敗しました", "DirectDrawSurface の初期化に失敗しました",
                                                   "ソフトウエアレンダリングモードに変更します"}),
            0);
}

TEST(DisplayDeviceStartUpTest, EndReleasesEverySurface) {
  RecordingDisplayDevice device;
  {
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started());
    ASSERT_NE(display.LoadPicture("q.png", Quarters()), -1);
    EXPECT_GT(device.liveSurfaceCount(), 5);
  }
  EXPECT_EQ(device.liveSurfaceCount(), 0);
  EXPECT_FALSE(device.hasClipper());
}

// Screen modes after start-up in full screen, one device per case.
struct ModeCase {
  const char* name;
  std::vector<RecordingDisplayDevice::RefusedMode> refused;
  int width, height, bits, refresh;
  int result;
  int screenWidth, screenHeight, screenBits;
  int displayModeCalls;  // SetDisplayMode calls the change makes
};

class ModeChangeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeChangeTest, FullScreen) {
  const ModeCase& c = GetParam();
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  ASSERT_EQ(ChangeWindowMode(0), 0);
  EXPECT_EQ(device.cooperativeLevel(), platform::CooperativeLevel::kFullScreenExclusive);
  EXPECT_EQ(device.GetDisplayMode().width, 800);
  device.refusedModes = c.refused;
  const int before = device.CountCalls("SetDisplayMode");
  EXPECT_EQ(SetScreenMode(c.width, c.height, c.bits, c.refresh), c.result);
  int w = 0, h = 0;
  rt::GetScreenSize(&w, &h);
  EXPECT_EQ(w, c.screenWidth);
  EXPECT_EQ(h, c.screenHeight);
  EXPECT_EQ(rt::GetScreenStateRecord().path.ScreenBits(), c.screenBits);
  EXPECT_EQ(device.CountCalls("SetDisplayMode") - before, c.displayModeCalls);
  if (c.displayModeCalls > 0) {
    EXPECT_EQ(device.GetDisplayMode().width, c.screenWidth);
    EXPECT_EQ(device.GetDisplayMode().format.bits, c.screenBits);
  }
  // Both buffers of the chain start black, and drawing reaches the screen by Flip.
  SetDrawScreen(kDrawScreenBack);
  DrawBox(0, 0, 8, 8, GetColor(255, 255, 255), 1);
  const int flips = device.CountCalls("Flip");
  ASSERT_EQ(FlipScreen(), 0);
  EXPECT_EQ(device.CountCalls("Flip"), flips + 1);
  EXPECT_EQ(device.shownWidth, c.screenWidth);
  EXPECT_EQ(device.ShownPixel(4, 4), c.screenBits == 16 ? 0xFFFFu : 0xFFFFFFFFu);
  EXPECT_EQ(Rgb(device.ShownPixel(20, 20)), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeChangeTest,
    ::testing::Values(
        ModeCase{"Same32", {}, 1024, 768, 32, 60, 0, 1024, 768, 32, 1},
        ModeCase{"Depth16", {}, 800, 600, 16, 60, 0, 800, 600, 16, 1},
        ModeCase{"RefreshRefusedRetriedWithout", {{0, 0, 0, 75}}, 800, 600, 32, 75, 0, 800, 600, 32, 2},
        // The mode from before comes back; the call reports the refusal.
        ModeCase{"RefusedKeepsTheOldMode", {{1024, 768, 0, -1}}, 1024, 768, 32, 60, -1, 800, 600, 32, 3},
        // Neither the new nor the old mode: 640 x 480 x 16.
        ModeCase{"FallsBackTo640x480x16", {{1024, 768, 0, -1}, {800, 600, 0, -1}}, 1024, 768, 32, 60, -2, 640,
                 480, 16, 5},
        ModeCase{"Depth24Refused", {}, 800, 600, 24, 60, -1, 800, 600, 32, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(DisplayDeviceModeTest, WindowModeKeepsTheDesktopAndScalesTheFlip) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  EXPECT_EQ(device.cooperativeLevel(), platform::CooperativeLevel::kNormal);
  SetWindowScale(0.5);
  DrawBox(0, 0, 400, 300, GetColor(0, 0, 255), 1);
  ASSERT_EQ(FlipScreen(), 0);
  const platform::Rect client = Client(display);
  ASSERT_EQ(client.Width(), 400);
  // The whole back surface onto the client area, halved.
  ASSERT_FALSE(device.calls.empty());
  const platform::DeviceCall* blt = nullptr;
  for (const auto& call : device.calls) {
    if (call.name == "Blt") blt = &call;
  }
  ASSERT_NE(blt, nullptr);
  EXPECT_EQ(blt->args, (std::vector<int64_t>{client.left, client.top, client.left + 400, client.top + 300, 0, 0, 800,
                                             600}));
  EXPECT_EQ(Rgb(device.ShownPixel(100, 100)), 0x0000FFu);
  EXPECT_EQ(Rgb(device.ShownPixel(300, 200)), 0u);
  EXPECT_EQ(device.CountCalls("SetDisplayMode"), 0);
}

TEST(DisplayDeviceFlipTest, VerticalBlankWaitFollowsTheFlag) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  // Start-up turns the wait on.
  EXPECT_EQ(rt::GetWaitVSyncFlag(), 1);
  int waits = device.vblankWaits;
  FlipScreen();
  EXPECT_EQ(device.vblankWaits, waits + 1);
  EXPECT_TRUE(device.lastShowWaited);
  rt::SetWaitVSyncFlag(0);
  EXPECT_EQ(rt::GetWaitVSyncFlag(), 0);
  waits = device.vblankWaits;
  FlipScreen();
  EXPECT_EQ(device.vblankWaits, waits);
  EXPECT_FALSE(device.lastShowWaited);

  // On the front screen a flip copies nothing and waits one blank.
  rt::SetWaitVSyncFlag(1);
  SetDrawScreen(kDrawScreenFront);
  const int blts = device.CountCalls("Blt");
  waits = device.vblankWaits;
  EXPECT_EQ(FlipScreen(), 0);
  EXPECT_EQ(device.CountCalls("Blt"), blts);
  EXPECT_EQ(device.vblankWaits, waits + 1);
}

// The part of the window's client area that the draws since `shownBefore` and `drawsBefore`
// reached: the shown pixels that changed, and where the device's 3D side drew on `target`
// (the primary when null; the double records those draws without drawing them): the pixels
// whose centres lie inside the vertices' bounds, cut to the viewport. Empty: {0, 0, 0, 0}.
using Area = std::array<int, 4>;
Area Reached(const RecordingDisplayDevice& device, const std::vector<uint8_t>& shownBefore, size_t drawsBefore,
             const platform::DeviceSurface* target = nullptr) {
  Area a{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  auto add = [&](int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    a = Area{std::min(a[0], left), std::min(a[1], top), std::max(a[2], right), std::max(a[3], bottom)};
  };
  const int bytes = device.shownBits / 8;
  if (bytes > 0 && shownBefore.size() == device.shownPixels.size()) {
    for (int y = 0; y < device.shownHeight; ++y) {
      for (int x = 0; x < device.shownWidth; ++x) {
        const size_t at = (static_cast<size_t>(y) * device.shownWidth + x) * bytes;
        if (std::memcmp(&shownBefore[at], &device.shownPixels[at], static_cast<size_t>(bytes)) != 0) {
          add(x, y, x + 1, y + 1);
        }
      }
    }
  }
  for (size_t i = drawsBefore; i < device.draws.size(); ++i) {
    const RecordingDisplayDevice::RecordedDraw& d = device.draws[i];
    EXPECT_EQ(d.state.target, target ? target : rt::GetOutputSurfaces().primarySurface);
    const int size = platform::VertexSize(d.layout);
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int v = 0; v < d.count; ++v) {
      float xy[2];
      std::memcpy(xy, d.vertices.data() + static_cast<size_t>(v) * size, sizeof xy);
      left = std::min(left, xy[0]);
      top = std::min(top, xy[1]);
      right = std::max(right, xy[0]);
      bottom = std::max(bottom, xy[1]);
    }
    const platform::Viewport3D& vp = d.state.viewport;
    add(std::max(static_cast<int>(std::ceil(left)), vp.x), std::max(static_cast<int>(std::ceil(top)), vp.y),
        std::min(static_cast<int>(std::ceil(right)), vp.x + vp.width),
        std::min(static_cast<int>(std::ceil(bottom)), vp.y + vp.height));
  }
  return a[0] == INT_MAX ? Area{0, 0, 0, 0} : a;
}

// In a window the runtime draws on the front screen in desktop coordinates (the primary is
// the whole desktop to it): the device's surfaces and its 3D side alike put each draw into
// the client area where it was drawn, cut to the draw area, and the 3D side takes the
// viewport that goes with it. In full screen the two coordinates are one. A window partly
// off the desktop cuts the draw area to the part on it, and never widens the caller's.
TEST(DisplayDeviceFlipTest, FrontScreenDrawsShowAtOnce) {
  const struct {
    const char* what;
    bool with3D, fullScreen;
  } devices[] = {
      {"a device without a 3D side, in a window", false, false},
      {"a device with its 3D side, in a window", true, false},
      {"a device with its 3D side, in full screen", true, true},
  };
  for (const auto& device3D : devices) {
    SCOPED_TRACE(device3D.what);
    RecordingDisplayDevice device(device3D.with3D);
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started());
    if (device3D.fullScreen) {
      ASSERT_EQ(ChangeWindowMode(0), 0);
      ASSERT_EQ(Client(display).left, 0);
    } else {
      const platform::Rect client = Client(display);
      ASSERT_TRUE(client.left != 0 && client.top != 0) << "the window lies where desktop and client coordinates differ";
    }
    ASSERT_EQ(rt::GetScreenStateRecord().path.DeviceRendering(), device3D.with3D);
    const int graph = display.LoadPicture("q.png", Quarters());
    ASSERT_NE(graph, -1);
    SetDrawScreen(kDrawScreenFront);
    // A box of its own colour (so that no draw hides in the last one's pixels) cut by an area.
    auto cutBox = [](RECT area, RECT box, unsigned colour) {
      rt::SetDrawArea(area.left, area.top, area.right, area.bottom);
      const int result = DrawBox(box.left, box.top, box.right, box.bottom, colour, 1);
      rt::SetDrawArea(0, 0, 800, 600);
      return result;
    };
    const struct {
      const char* what;
      bool offDesktop;  // drawn with the window at -100, -50
      std::function<int()> draw;
      Area reached;
    } draws[] = {
        {"a box", false, [] { return DrawBox(10, 10, 20, 20, GetColor(255, 255, 0), 1); }, {10, 10, 20, 20}},
        {"a graph", false, [&] { return DrawGraph(40, 40, graph, 0); }, {40, 40, 56, 56}},
        {"a box cut by the draw area", false,
         [&] { return cutBox({105, 0, 800, 108}, {100, 100, 120, 120}, GetColor(0, 255, 255)); }, {105, 100, 120, 108}},
        {"off the desktop: a box over the part off it", true,
         [] { return DrawBox(0, 0, 120, 60, GetColor(255, 0, 255), 1); }, {100, 50, 120, 60}},
        {"off the desktop: a box cut by the draw area", true,
         [&] { return cutBox({300, 300, 310, 310}, {290, 290, 320, 320}, GetColor(0, 0, 255)); }, {300, 300, 310, 310}},
        {"off the desktop: a draw area given corner first", true,
         [&] { return cutBox({310, 310, 60, 40}, {0, 0, 400, 400}, GetColor(255, 128, 0)); }, {100, 50, 310, 310}},
        {"off the desktop: a draw area wholly off it", true,
         [&] { return cutBox({0, 0, 80, 40}, {0, 0, 400, 400}, GetColor(128, 255, 0)); }, {0, 0, 0, 0}},
    };
    for (const auto& d : draws) {
      // A full screen does not move.
      if (d.offDesktop && device3D.fullScreen) continue;
      if (d.offDesktop) MoveWindow(display, -100, -50);
      const std::vector<uint8_t> shown = device.shownPixels;
      const size_t drawn = device.draws.size();
      EXPECT_EQ(d.draw(), 0) << d.what;
      EXPECT_EQ(Reached(device, shown, drawn), d.reached) << d.what;
      EXPECT_EQ(device.draws.size() > drawn, device3D.with3D && d.reached != (Area{0, 0, 0, 0}))
          << d.what << ": drawn by the 3D side";
    }
    if (!device3D.with3D) {
      EXPECT_EQ(Rgb(device.ShownPixel(15, 15)), 0xFFFF00u);
    }
    EXPECT_EQ(display.runtime().Log().find("ビューポートのセットに失敗しました"), std::string::npos);
  }
}

// The front screen's cut to the desktop lasts only while the window sticks out of it and the
// front screen is drawn on: the next target, the window back on the desktop and a full screen
// each take the area the caller asked for again.
TEST(DisplayDeviceFlipTest, TheFrontScreensCutLastsOnlyWhileTheWindowSticksOut) {
  for (const bool with3D : {false, true}) {
    SCOPED_TRACE(with3D ? "a device with its 3D side" : "a device without a 3D side");
    RecordingDisplayDevice device(with3D);
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started());
    rt::GetWindowState().session.desktop = platform::DesktopInfo{1024, 768, 32};
    MoveWindow(display, 500, 400);
    SetDrawScreen(kDrawScreenFront);
    EXPECT_EQ(Corners(DrawArea()), (Area{0, 0, 524, 368}));
    SetDrawScreen(kDrawScreenBack);
    EXPECT_EQ(Corners(DrawArea()), (Area{0, 0, 800, 600}));
    MoveWindow(display, 112, 84);
    const std::vector<uint8_t> shown = device.shownPixels;
    const size_t drawn = device.draws.size();
    EXPECT_EQ(DrawBox(600, 450, 610, 460, GetColor(255, 255, 0), 1), 0);
    EXPECT_EQ(FlipScreen(), 0);
    EXPECT_EQ(Reached(device, shown, drawn, rt::GetOutputSurfaces().backSurface), (Area{600, 450, 610, 460}));

    // Switched to a full screen from a window sticking out.
    MoveWindow(display, 500, 400);
    SetDrawScreen(kDrawScreenFront);
    ASSERT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(Corners(DrawArea()), (Area{0, 0, 800, 600}));
  }
}

// A copy between two device surfaces writes only into its destination, whichever of the two
// ways start-up chose (the device's 1:1 copy, or through the surfaces' device contexts): a
// rectangle reaching past any edge of the destination leaves the pixels beyond as they were,
// and the rows before and after, where a row run past its end would land.
TEST(DisplayDeviceCopyTest, ACopyReachingPastAnEdgeWritesOnlyIntoTheDestination) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  auto make = [&](int width, int height) {
    platform::SurfaceDesc desc;
    desc.kind = platform::SurfaceKind::kOffscreenPlain;
    desc.width = width;
    desc.height = height;
    desc.format = platform::Xrgb8888Format();
    return device.CreateSurface(desc);
  };
  constexpr int kSourceW = 14, kSourceH = 12, kDestW = 10, kDestH = 8;
  constexpr uint32_t kUntouched = 0xABCDEF;
  platform::DeviceSurface* source = make(kSourceW, kSourceH);
  platform::DeviceSurface* dest = make(kDestW, kDestH);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(dest, nullptr);
  auto sourcePixel = [](int x, int y) { return static_cast<uint32_t>(0x100000 * (x + 1) + 0x100 * (y + 1) + 1); };
  platform::LockedPixels locked;
  ASSERT_EQ(device.Lock(source, nullptr, &locked), 0);
  for (int y = 0; y < kSourceH; ++y) {
    for (int x = 0; x < kSourceW; ++x) {
      const uint32_t v = sourcePixel(x, y);
      std::memcpy(locked.pixels + y * locked.pitch + x * 4, &v, 4);
    }
  }
  device.Unlock(source);

  const struct {
    const char* what;
    int x, y;
    RECT rect;
  } copies[] = {
      {"past the left edge", -3, 2, {0, 0, 6, 4}},
      {"past the top edge", 2, -3, {0, 0, 6, 4}},
      {"past the right edge", 7, 2, {0, 0, 6, 4}},
      {"past the bottom edge", 2, 6, {0, 0, 6, 4}},
      {"past the right and bottom edges from inside the source", 6, 5, {5, 4, 13, 10}},
      {"past every edge", -2, -3, {0, 0, kSourceW, kSourceH}},
  };
  for (const int method : {0, 1}) {
    for (const auto& c : copies) {
      SCOPED_TRACE(std::string(method == 0 ? "the device's copy, " : "through device contexts, ") + c.what);
      ASSERT_EQ(device.ColorFill(dest, nullptr, kUntouched), 0);
      EXPECT_EQ(rt::CopySurfaceRect(dest, source, c.x, c.y, &c.rect, method), 0);
      ASSERT_EQ(device.Lock(dest, nullptr, &locked), 0);
      int wrong = 0;
      for (int y = 0; y < kDestH; ++y) {
        for (int x = 0; x < kDestW; ++x) {
          const int sx = c.rect.left + x - c.x, sy = c.rect.top + y - c.y;
          const bool copied = sx >= c.rect.left && sx < c.rect.right && sy >= c.rect.top && sy < c.rect.bottom;
          uint32_t v = 0;
          std::memcpy(&v, locked.pixels + y * locked.pitch + x * 4, 4);
          const uint32_t expected = copied ? sourcePixel(sx, sy) : kUntouched;
          if ((v & 0xFFFFFF) != expected && ++wrong <= 3) {
            ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << v << ", expected " << expected;
          }
        }
      }
      EXPECT_EQ(wrong, 0);
      device.Unlock(dest);
    }
  }
}

// Graphs on video-memory surfaces lose their pixels with the device's surfaces; the flip
// that finds them lost restores them and reloads the graphs from their files.
TEST(DisplayDeviceLostTest, LostSurfacesAtTheFlipComeBackWithTheirPixels) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  const int graph = display.LoadPicture("q.png", Quarters());
  ASSERT_NE(graph, -1);
  ASSERT_NE(StoreOf(graph), nullptr);
  ASSERT_EQ(StoreOf(graph)->software, 0);
  const int made = rt::MakeGraph(16, 16, 0, 0, 0);  // no file: nothing to reload it from
  ASSERT_NE(made, -1);

  device.LoseSurfaces();
  EXPECT_EQ(DrawGraph(0, 0, graph, 0), 0);  // into a lost surface: nothing drawn
  ASSERT_EQ(FlipScreen(), 0);
  EXPECT_GT(device.CountCalls("Restore"), 2);
  EXPECT_FALSE(device.IsLost(StoreOf(graph)->surface));
  EXPECT_EQ(rt::GetGraphRecord(graph)->lost, 0);

  ClearDrawScreen();
  DrawGraph(100, 100, graph, 0);
  FlipScreen();
  EXPECT_EQ(Rgb(device.ShownPixel(102, 102)), 0xFF0000u);
  EXPECT_EQ(Rgb(device.ShownPixel(110, 102)), 0x0000FFu);
  EXPECT_EQ(Rgb(device.ShownPixel(102, 110)), 0x00FF00u);
}

TEST(DisplayDeviceLostTest, OneGraphIsRestoredByItsHandle) {
  RecordingDisplayDevice device;
  RunningDisplay display(32, &device);
  ASSERT_TRUE(display.started());
  const int graph = display.LoadPicture("q.png", Quarters());
  ASSERT_NE(StoreOf(graph), nullptr);
  device.LoseSurfaces();
  ASSERT_TRUE(device.IsLost(StoreOf(graph)->surface));
  EXPECT_EQ(rt::RestoreGraphSurfaces(-1), -1);
  EXPECT_EQ(rt::RestoreGraphSurfaces(graph + 1), -1);  // no graph in that slot
  EXPECT_EQ(rt::RestoreGraphSurfaces(graph), 0);
  EXPECT_FALSE(device.IsLost(StoreOf(graph)->surface));
}

TEST(DisplayDeviceObjectTest, ReleasedAndMadeAgainTheDisplayStillShows) {
  // With a device the object stays: making it again does nothing.
  {
    RecordingDisplayDevice device;
    RunningDisplay display(32, &device);
    ASSERT_TRUE(display.started());
    device.calls.clear();
    EXPECT_EQ(rt::CreateDirectDrawObject(), 0);
    EXPECT_TRUE(device.calls.empty());
    // The platform has no video overlay.
    EXPECT_EQ(rt::GetOverlayPixelFormat(), nullptr);
  }
  // The software display lets its stores go and makes them again, pictures and all.
  RunningDisplay display(32, nullptr);
  ASSERT_TRUE(display.started());
  const int graph = display.LoadPicture("q.png", Quarters());
  ASSERT_NE(graph, -1);
  EXPECT_EQ(rt::ReleaseDirectDrawObject(), 0);
  EXPECT_EQ(rt::CreateDirectDrawObject(), 0);
  ClearDrawScreen();
  DrawGraph(100, 100, graph, 0);
  FlipScreen();
  EXPECT_EQ(Rgb(display.runtime().presenter().Last().Pixel(110, 110)), 0x000000u);
  EXPECT_EQ(Rgb(display.runtime().presenter().Last().Pixel(102, 102)), 0xFF0000u);
}

}  // namespace
