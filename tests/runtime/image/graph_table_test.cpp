/*
 * Checks the graph handle table and the records it makes, without a display: device behaviour
 * comes from GraphDeviceHooks whose lambdas read and update the global fake g_fake. SetUp restarts
 * the log in a temporary directory, resets the graph manager and installs the hooks; TearDown
 * resets the manager, hooks and log again. The tests cover handle layout and slot reuse, the
 * full-table exit, failed creation, the creation bytes chosen from settings and device state,
 * names, transfer dispatch, sizes, delete flags, the blend-graph size check, settings, deleting
 * the draw screen, and the rectangle helpers.
 */
#include "runtime/image/graph_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <string>

#include "runtime/api.h"
#include "runtime/core/log.h"
#include "runtime/file/stream.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScopedTempDir;

// State the hooks report or record: depth and size of the screen, which paths are up, the last
// software request (-1 for none), the blend graph (-1 for none), the result both make hooks
// return, and the number of 2D and 3D transfers.
struct FakeDevice {
  int depth = 0;
  int width = 0, height = 0;
  int d3d = 0, software = 0, ddraw = 0, ddrawObject = 0, device3D = 0;
  int softwareRequest = -1;
  int blendGraph = -1;
  int makeResult = 0;
  int transfers2D = 0, transfers3D = 0;
};
// The hook lambdas capture nothing, so they reach the fake through this global.
FakeDevice g_fake;

class GraphTableTest : public ::testing::Test {
 protected:
  // The log is reset, pointed at the temporary directory and started before the manager reset.
  void SetUp() override {
    rt::GetLogState() = rt::LogState{};
    rt::SetLogDirectory(dir_.path());
    rt::LogStart();
    rt::ResetGraphManager();
    // The reset keeps the restore callback, which a start-up earlier in the process installed.
    rt::GetGraphManager().restoreCallback = nullptr;
    g_fake = FakeDevice{};
    rt::GraphDeviceHooks& h = rt::GetGraphDeviceHooks();
    // Replacing the whole hook set first leaves every hook not set below empty.
    h = rt::GraphDeviceHooks{};
    h.screenColorDepth = [] { return g_fake.depth; };
    h.screenSize = [](int* w, int* hh) { *w = g_fake.width, *hh = g_fake.height; };
    // The path is the device with its 3D side while the 3D side is up and the software
    // renderer is not asked for.
    h.deviceRendering = [] { return g_fake.d3d && !g_fake.software ? 1 : 0; };
    h.directDrawUsed = [] { return g_fake.ddraw; };
    h.directDrawObjectExists = [] { return g_fake.ddrawObject; };
    h.current3DDeviceExists = [] { return g_fake.device3D; };
    h.setSoftwareRenderRequest = [](int flag) { g_fake.softwareRequest = flag; };
    h.blendGraphHandle = [] { return g_fake.blendGraph; };
    h.makeGraphTextures = [](rt::GraphRecord*) { return g_fake.makeResult; };
    h.makeGraphSurface2D = [](rt::GraphRecord*) { return g_fake.makeResult; };
    // Both transfer hooks only count the call and report success.
    h.bltImageToGraphSurface2D = [](const rt::ColorFormat*, const rt::DIBSection*, const rt::DIBSection*,
                                    const RECT*, int, int, rt::GraphRecord*, int, const rt::GraphImage*,
                                    const rt::GraphImage*) { return ++g_fake.transfers2D, 0; };
    h.bltImageToGraphTextures = [](const rt::ColorFormat*, const rt::DIBSection*, const rt::DIBSection*,
                                   const RECT*, int, int, rt::GraphRecord*, int, const rt::GraphImage*,
                                   const rt::GraphImage*) { return ++g_fake.transfers3D, 0; };
  }
  void TearDown() override {
    rt::ResetGraphManager();
    rt::GetGraphDeviceHooks() = rt::GraphDeviceHooks{};
    rt::GetLogState() = rt::LogState{};
  }
  // Reads the log file the runtime writes into the temporary directory.
  std::string Log() { return ReadFileBytes(dir_.File("Log.txt")); }
  rt::HandleTable<rt::GraphRecord>& Table() { return rt::GetGraphManager().table; }

  ScopedTempDir dir_;
};

TEST_F(GraphTableTest, AddGraphDataFillsTheRecord) {
  rt::GraphRecord* record = nullptr;
  // The arguments are width, height, the 3D request, where to return the record, the alpha request
  // and the palette request.
  const int h = rt::AddGraphData(30, 20, 0, &record, 0, 0);
  ASSERT_EQ(rt::GetGraphRecord(h), record);
  // Graph handles carry 0x08000000 in the bits 0x78000000.
  EXPECT_EQ(h & 0x78000000, 0x08000000);
  EXPECT_EQ(rt::GetGraphRecordHandle(record), h);
  EXPECT_EQ(record->width, 30);
  EXPECT_EQ(record->height, 20);
  EXPECT_EQ(record->movieHandle, -1);
  EXPECT_EQ(record->deletedFlag, nullptr);
  EXPECT_STREQ(record->name, "");
  EXPECT_EQ(record->create.alphaTest, 1);
  // With the fake screen depth 0, the record takes 16 bits.
  EXPECT_EQ(record->create.colorBitDepth, 16);  // screen depth unknown
}

TEST_F(GraphTableTest, SlotChoiceAndStaleHandles) {
  const int g1 = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  const int g2 = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  const int g3 = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(rt::RemoveGraphData(g2), 0);
  // New records take slots past the mark rather than the freed slot 1, so g4 lands in slot 3.
  const int g4 = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(rt::HandleSlot(g4), 3);
  rt::RemoveGraphData(g3);
  rt::RemoveGraphData(g4);
  // Removing the two top records lowers the mark to 1, past the free slot 1, with only slot 0
  // live.
  EXPECT_EQ(Table().highWaterMark(), 1);
  const int g5 = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(rt::HandleSlot(g5), 1);
  // g5 reuses slot 1, yet the old g2 finds nothing, so a handle names more than its slot and a
  // stale one is refused.
  EXPECT_EQ(rt::GetGraphRecord(g2), nullptr);  // slot 1 was reused
  EXPECT_EQ(rt::RemoveGraphData(g2), -1);
  EXPECT_NE(rt::GetGraphRecord(g1), nullptr);
}

TEST_F(GraphTableTest, FullTableEndsTheProgram) {
  for (int i = 0; i < rt::kGraphSlots; ++i) rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  EXPECT_EQ(Table().count(), rt::kGraphSlots);
  // One record past kGraphSlots ends the process with code 255; it runs in a death-test child,
  // whose log line is then read from the shared file.
  EXPECT_EXIT(
      {
        rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_NE(Log().find("グラフィックの数が許容量を越えました終了します"), std::string::npos);
  // With the mark at the end, a freed slot is found from 0.
  rt::RemoveGraphData(Table().HandleAt(5));
  EXPECT_EQ(rt::HandleSlot(rt::AddGraphData(1, 1, 0, nullptr, 0, 0)), 5);
}

TEST_F(GraphTableTest, FailedMakeGraphLeavesNoRecord) {
  rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  g_fake.makeResult = -1;
  // A failed make removes the new record, leaving count and mark as before, and logs the failure.
  EXPECT_EQ(rt::MakeGraph(8, 8, 0, 0, 0), -1);
  EXPECT_EQ(Table().count(), 1);
  EXPECT_EQ(Table().highWaterMark(), 1);
  EXPECT_NE(Log().find("グラフィックの作成に失敗しました"), std::string::npos);

  // No surface layer installed at all: refused the same way.
  rt::GetGraphDeviceHooks().makeGraphSurface2D = nullptr;
  EXPECT_EQ(rt::MakeGraph(8, 8, 0, 0, 0), -1);
  EXPECT_EQ(Table().count(), 1);

  g_fake.makeResult = 0;
  rt::GetGraphDeviceHooks().makeGraphSurface2D = [](rt::GraphRecord*) { return 0; };
  const int h = rt::MakeGraph(8, 8, 0, 0, 0);
  EXPECT_NE(rt::GetGraphRecord(h), nullptr);
  EXPECT_EQ(Table().count(), 2);
}

TEST_F(GraphTableTest, CreationBytes) {
  struct Case {
    const char* what;
    int d3d, software, ddraw, depthSetting, screenDepth, drawValid, drawValidAlpha;
    int use3DRequest, alpha, palette;
    int use3D, alphaChannel, drawValidByte, alphaTest, depth, paletteByte;
  };
  // A software 2D graph takes the screen depth over the setting, while DirectDraw 2D takes the
  // setting, 24 over 32. A 3D request is dropped when the software renderer is asked for. 3D with
  // alpha is 32 bits on a 16-bit screen unless the setting says otherwise. With the draw-valid
  // settings, alphaChannel is 1 without an alpha request and alphaTest is 0.
  const Case cases[] = {
      {"2D on an unknown screen", 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 16, 1},
      {"2D takes the screen depth", 0, 1, 0, 24, 32, 0, 0, 0, 1, 0, 0, 1, 0, 1, 32, 0},
      {"2D with DirectDraw takes the setting", 0, 0, 1, 24, 32, 0, 0, 0, 0, 0, 0, 0, 0, 1, 24, 0},
      {"3D refused by the software renderer", 1, 1, 1, 0, 32, 0, 0, 1, 0, 0, 0, 0, 0, 1, 32, 0},
      {"3D with alpha is 32-bit", 1, 0, 1, 0, 16, 0, 0, 1, 1, 1, 1, 1, 0, 1, 32, 0},
      {"3D without alpha takes the screen", 1, 0, 1, 0, 16, 0, 0, 1, 0, 1, 1, 0, 0, 1, 16, 0},
      {"3D takes the setting", 1, 0, 1, 24, 16, 0, 0, 1, 1, 1, 1, 1, 0, 1, 24, 0},
      {"draw-valid graphs", 0, 1, 0, 0, 32, 1, 1, 0, 0, 1, 0, 1, 1, 0, 32, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_fake.d3d = c.d3d, g_fake.software = c.software, g_fake.ddraw = c.ddraw, g_fake.depth = c.screenDepth;
    rt::GraphSettings& s = rt::GetGraphManager().settings;
    s.colorBitDepth = c.depthSetting;
    s.drawValidCreate = c.drawValid;
    s.drawValidAlpha = c.drawValidAlpha;
    rt::GraphRecord* r = nullptr;
    rt::AddGraphData(4, 4, c.use3DRequest, &r, c.alpha, c.palette);
    EXPECT_EQ(r->create.use3D, c.use3D);
    EXPECT_EQ(r->create.alphaChannel, c.alphaChannel);
    EXPECT_EQ(r->create.drawValid, c.drawValidByte);
    EXPECT_EQ(r->create.alphaTest, c.alphaTest);
    EXPECT_EQ(r->create.colorBitDepth, c.depth);
    EXPECT_EQ(r->create.palette, c.paletteByte);
  }
}

// The record holds 64 and 256 bytes: longer names are not copied, and a cut name would
// point the restore at another file, so the graph keeps none.
TEST_F(GraphTableTest, NamesAreBounded) {
  const int h = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  rt::GraphRecord* r = rt::GetGraphRecord(h);
  char cwd[rt::kStreamPathSize] = {};
  rt::StreamGetCurrentDir(cwd);
  // The current directory must fit the record's directory field for the comparisons below to hold.
  ASSERT_LT(std::strlen(cwd), sizeof r->directory);

  EXPECT_EQ(rt::SetGraphName(h, "gsx/enemy_01.png"), 0);
  EXPECT_STREQ(r->name, "gsx/enemy_01.png");
  EXPECT_STREQ(r->directory, cwd);

  // 63 characters plus the terminator fill the 64-byte name exactly.
  const std::string longest(63, 'a');
  rt::SetGraphName(h, longest.c_str());
  EXPECT_EQ(r->name, longest);

  const std::string tooLong(64, 'b');
  rt::SetGraphName(h, tooLong.c_str());
  EXPECT_STREQ(r->name, "");
  EXPECT_STREQ(r->directory, "");

  rt::SetGraphName(h, "x.bmp");
  rt::SetGraphName(h, nullptr);
  EXPECT_STREQ(r->name, "");
  // A null name clears a set name; an invalid handle is refused with -1.
  EXPECT_EQ(rt::SetGraphName(-1, "x"), -1);
}

TEST_F(GraphTableTest, BltImageToGraphRecordsTheSource) {
  // With the 3D side up, a graph made with the 3D request goes to the texture transfer and the
  // other to the 2D transfer.
  g_fake.d3d = 1;
  const int h2 = rt::AddGraphData(16, 16, 0, nullptr, 0, 0);
  const int h3 = rt::AddGraphData(16, 16, 1, nullptr, 0, 0);
  const RECT src{3, 4, 10, 12};
  EXPECT_EQ(rt::BltImageToGraph(nullptr, nullptr, nullptr, "a.png", 0, nullptr, nullptr, &src, 0, 0, h2, 0), 0);
  EXPECT_EQ(rt::BltImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &src, 0, 0, h3, 5), 0);
  EXPECT_EQ(g_fake.transfers2D, 1);
  EXPECT_EQ(g_fake.transfers3D, 1);
  const rt::GraphRecord* r = rt::GetGraphRecord(h3);
  EXPECT_EQ(r->offsetX, 3);
  EXPECT_EQ(r->offsetY, 4);
  // The source rectangle's left and top become the record's offsets, and the last argument is
  // stored as the transfer option.
  EXPECT_EQ(r->transferOption, 5u);
  EXPECT_STREQ(rt::GetGraphRecord(h2)->name, "a.png");
  EXPECT_EQ(rt::BltImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &src, 0, 0, -1, 0), -1);
}

TEST_F(GraphTableTest, GraphSize) {
  int w = 0, h = 0;
  // The back screen reports 640 x 480 while the fake screen size is still 0 x 0; the front screen
  // follows the fake's size.
  EXPECT_EQ(rt::GetGraphSize(rt::kBackScreen, &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  g_fake.width = 800, g_fake.height = 600;
  rt::GetGraphSize(rt::kFrontScreen, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  const int g = rt::AddGraphData(7, 9, 0, nullptr, 0, 0);
  // Either output pointer may be null; only the other is written.
  EXPECT_EQ(rt::GetGraphSize(g, &w, nullptr), 0);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(rt::GetGraphSize(g, nullptr, &h), 0);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(rt::GetGraphSize(-3, &w, &h), -1);
}

TEST_F(GraphTableTest, DeleteFlag) {
  const int g = rt::AddGraphData(1, 1, 0, nullptr, 0, 0);
  int flag = -5;
  // Registering the flag sets it to 0 at once; removing the graph sets it to 1.
  EXPECT_EQ(rt::SetGraphDeleteFlag(g, &flag), 0);
  EXPECT_EQ(flag, 0);
  rt::RemoveGraphData(g);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(rt::SetGraphDeleteFlag(g, &flag), -1);
}

TEST_F(GraphTableTest, BlendGraphSize) {
  rt::GraphRecord* small = nullptr;
  rt::AddGraphData(10, 10, 0, &small, 0, 0);
  rt::GraphRecord* big = nullptr;
  const int blend = rt::AddGraphData(20, 10, 0, &big, 0, 0);
  // With blendGraph still -1 there is no blend graph and the check fails.
  EXPECT_EQ(rt::CheckBlendGraphSize(small), -1);  // no blend graph
  g_fake.blendGraph = blend;
  EXPECT_EQ(rt::CheckBlendGraphSize(small), 0);
  EXPECT_EQ(rt::CheckBlendGraphSize(big), 0);
  big->height = 9;
  // Cutting the blend graph to 9 rows makes the 10-row graph too tall for it.
  EXPECT_EQ(rt::CheckBlendGraphSize(small), -1);
}

TEST_F(GraphTableTest, Settings) {
  // 3D is available only with the 3D side up, a current 3D device and no software request.
  EXPECT_EQ(rt::IsGraph3DAvailable(), 0);
  g_fake.d3d = 1, g_fake.device3D = 1;
  EXPECT_EQ(rt::IsGraph3DAvailable(), 1);
  g_fake.software = 1;
  EXPECT_EQ(rt::IsGraph3DAvailable(), 0);

  rt::SetUse3DFlag(0);
  // Turning 3D off asks for the software renderer; with a DirectDraw object present, turning it on
  // asks for nothing.
  EXPECT_EQ(g_fake.softwareRequest, 1);
  EXPECT_EQ(rt::GetGraphManager().settings.use3D, 0);
  g_fake.ddrawObject = 1;
  g_fake.softwareRequest = -1;
  rt::SetUse3DFlag(1);
  EXPECT_EQ(g_fake.softwareRequest, -1);

  struct Case {
    int ddraw, flag, mem, soft;
  };
  // Both setters write systemMemoryImage. Without DirectDraw the memory flag is stored as given
  // and the soft flag gives 1 for 0 and 2 and 0 for 1; with DirectDraw both give 1.
  const Case cases[] = {{0, 0, 0, 1}, {0, 1, 1, 0}, {0, 2, 2, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    g_fake.ddraw = c.ddraw;
    rt::SetGraphMemImageFlag(c.flag);
    EXPECT_EQ(rt::GetGraphManager().settings.systemMemoryImage, c.mem);
    rt::SetGraphSoftImageFlag(c.flag);
    EXPECT_EQ(rt::GetGraphManager().settings.systemMemoryImage, c.soft);
  }
  EXPECT_EQ(rt::GetGraphConvertOption(), 0);
  // SetUp cleared the restore callback, so none is set here.
  EXPECT_EQ(rt::IsGraphRestoreCallbackSet(), 0);
}

// With no display started, the graph table's entries up are empty: deleting the graph that
// is the draw screen must still leave the back screen chosen and no draw target inside the
// deleted graph's store.
TEST_F(GraphTableTest, DeletedDrawScreenWithoutDisplayLeavesNoTargetInItsStore) {
  const int graph = rt::AddGraphData(8, 8, 0, nullptr, 0, 0);
  rt::MEMIMG store{};
  rt::GetDrawState().drawScreen = graph;
  rt::DrawTarget& target = rt::GetDrawTarget();
  // The draw target points into a local store, as if drawing were going into the graph.
  target.targetMemImg = &store;
  target.zMemImg = &store;
  target.offsetX = 3;
  EXPECT_EQ(rt::DeleteGraphImpl(graph, 0), 0);
  EXPECT_EQ(rt::GetGraphRecord(graph), nullptr);
  EXPECT_EQ(rt::GetDrawState().drawScreen, rt::kBackScreen);
  EXPECT_NE(target.targetMemImg, &store);
  EXPECT_NE(target.zMemImg, &store);
  EXPECT_EQ(target.offsetX, 0);
  // Puts the shared display state back for the tests that follow.
  rt::ResetDisplayState();
}

TEST(RectTest, ClipRectTable) {
  const RECT clip{10, 20, 110, 220};
  struct Case {
    const char* what;
    RECT in, out;
  };
  // Each edge is clamped into the clip, so a rectangle wholly outside collapses onto the clip's
  // edge; an inverted one has its right and bottom raised to its left and top.
  const Case cases[] = {
      {"inside", {20, 30, 40, 50}, {20, 30, 40, 50}},
      {"overlapping the corner", {0, 0, 50, 60}, {10, 20, 50, 60}},
      {"wholly left", {-50, 30, -10, 50}, {10, 30, 10, 50}},
      {"wholly below", {20, 300, 40, 400}, {20, 220, 40, 220}},
      {"inverted", {40, 50, 20, 30}, {40, 50, 40, 50}},
      {"covering", {-5, -5, 500, 500}, {10, 20, 110, 220}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    // ClipRect returns 0 in every case, including the empty results.
    EXPECT_EQ(ClipRect(&r, &clip), 0);
    EXPECT_EQ(r.left, c.out.left) << c.what;
    EXPECT_EQ(r.top, c.out.top) << c.what;
    EXPECT_EQ(r.right, c.out.right) << c.what;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.what;
  }
}

TEST(RectTest, NormalizeAndSize) {
  RECT r{10, 40, 2, 5};
  // Swaps the edges so left is at most right and top at most bottom.
  rt::NormalizeRect(&r);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 40);
  int w = 0, h = 0;
  rt::GetRectSize(&r, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 35);
  // Both outputs may be null.
  EXPECT_EQ(rt::GetRectSize(&r, nullptr, nullptr), 0);
}

}  // namespace
