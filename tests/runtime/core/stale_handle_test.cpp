// A handle whose object was closed or deleted names nothing, whatever came after it: another
// object of its kind in its slot, or an end and a new start of the library. Every call given
// such a handle is refused as a bad handle is, and the object that holds the slot now is left
// as it was. One row a kind of handle the runtime gives out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display_device_recording.h"
#include "runtime/api.h"
#include "runtime/core/handle_table.h"
#include "runtime/file/archive_layer.h"
#include "runtime/file/stream.h"
#include "runtime/font/font.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"
#include "runtime/movie/movie.h"
#include "runtime/net/network.h"
#include "runtime/sound/sound.h"
#include "runtime/sound/sound_record.h"
#include "runtime/sound/sound_state.h"
#include "tests/support/archive_fixture.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/display_fixture.h"
#include "tests/support/image_fixture.h"
#include "tests/support/movie_fixture.h"
#include "tests/support/wave_fixture.h"

namespace {

using testing_support::RunningDisplay;
using testing_support::WriteFileBytes;

// An int handle, or the value of a file handle.
using Handle = int64_t;

// A call made with a handle that names nothing, and what it must give.
struct RefusedCall {
  const char* name;
  std::function<int64_t(Handle)> call;
  int64_t refused;
};

struct Kind {
  const char* name;
  // Made on the display device's 3D side (else on the software display).
  bool device3D = false;
  // Run after each start of the library, before the first object is made.
  std::function<void()> setUp = {};
  // A new object; its handle.
  std::function<Handle()> make = {};
  // The kind's close or delete: 0.
  std::function<int(Handle)> close = {};
  // The slot a handle names, where the kind has slots (-1: none).
  std::function<int(Handle)> slotOf = [](Handle h) { return rt::HandleSlot(static_cast<int>(h)); };
  std::vector<RefusedCall> refused = {};
  // The live object behind the handle is as it was made.
  std::function<bool(Handle)> whole = {};
  // The end of the library closes what is left open (else the row closes it before the end).
  bool endClosesIt = true;
  // Run when the row is done.
  std::function<void()> tearDown = {};
};

const char kText[] = "first line\r\nsecond line\r\n";

void WriteText(const std::string& name) { WriteFileBytes(name, kText); }

// An open file that was not read yet: its first line comes first (and is read again after).
bool ReadsItsFirstLine(Handle h) {
  char line[64] = {};
  const bool first =
      FileReadLine(line, sizeof line, static_cast<FileHandle>(h)) == 10 && std::string(line) == "first line";
  return rt::StreamSeek(static_cast<rt::StreamHandle>(h), 0, rt::kSeekSet) == 0 && first;
}

std::vector<RefusedCall> FileCalls() {
  return {
      {"FileReadLine", [](Handle h) { char b[64]; return FileReadLine(b, sizeof b, FileHandle(h)); }, -1},
      {"FileRead", [](Handle h) { char b[4]; return int64_t(FileRead(b, sizeof b, FileHandle(h))); }, 0},
      {"FileEof", [](Handle h) { return FileEof(FileHandle(h)); }, 0},
      {"FileClose", [](Handle h) { return FileClose(FileHandle(h)); }, -1},
  };
}

int ArchiveLayerSlot(Handle h) { return static_cast<int>(h & 0xFFFF); }

bool SizeIs(Handle graph, int width, int height) {
  int w = 0, h = 0;
  return rt::GetGraphSize(static_cast<int>(graph), &w, &h) == 0 && w == width && h == height;
}

const rt::GraphRecord* Record(Handle graph) { return rt::GetGraphRecord(static_cast<int>(graph)); }

// Each row of Kinds() runs on a display started for it: Start() brings one up, Restart() ends and
// starts the library again, and TearDown() drops the display after the last row. Kinds() reads and
// writes the state below from inside its lambdas, so rows share it through this object.
class StaleHandleTest : public ::testing::Test {
 protected:
  // The old display is reset before the new one is built, so two displays are never live at once.
  // A 3D row gets a display that draws through the recording device_; any other row gets the
  // software one.
  void Start(bool device3D) {
    display_.reset();
    display_ = device3D ? std::make_unique<RunningDisplay>(32, &device_) : std::make_unique<RunningDisplay>();
    ASSERT_TRUE(display_->started());
  }
  // EndLibrary() runs first, so every handle given out before it is stale. The window, screen mode
  // and draw screen are then set up again before InitLibrary().
  void Restart() {
    EndLibrary();
    ChangeWindowMode(1);
    SetScreenMode(800, 600, 32, 60);
    ASSERT_EQ(InitLibrary(), 0);
    SetDrawScreen(kDrawScreenBack);
  }
  void TearDown() override { display_.reset(); }

  std::vector<Kind> Kinds();

  // The recording device used by 3D rows; it lives as long as the fixture, across every restart.
  platform::RecordingDisplayDevice device_{true};
  std::unique_ptr<RunningDisplay> display_;
  // The graph each surface handle belongs to.
  std::map<Handle, int> owners_;
  // The graph a "part of a graph" row derives from. Its setUp reloads it after every start,
  // because a restart makes the old one stale.
  int parent_ = -1;
  // The listening port of the network row. Its setUp sets it after each start, and make connects
  // to it.
  int port_ = -1;
  // The encoded movie is kept here, so it is encoded at most once, however many movie rows and
  // starts ask for it.
  std::string movie_;
};

// A graph's first surface, with the graph kept as its owner.
Handle FirstSurface(std::map<Handle, int>& owners, int graph) {
  const rt::GraphRecord* record = Record(graph);
  // Gives -1 when the graph is missing or has no surfaces; the caller's ASSERT_GT then fails the
  // row.
  if (!record || record->surfaceCount < 1) return -1;
  const Handle surface = static_cast<int>(record->surfaceHandles[0]);
  // Closing the surface later goes through DeleteGraph of this graph.
  owners[surface] = graph;
  return surface;
}

// The rows run in the order pushed here. Lambdas that capture this read and write parent_, port_,
// movie_ and owners_ while the test runs, not while the list is built.
std::vector<Kind> StaleHandleTest::Kinds() {
  std::vector<Kind> kinds;

  // A plain file, written again by setUp after each start. It counts as whole while its first line
  // still reads back.
  kinds.push_back({.name = "file",
                   .setUp = [] { WriteText("text.txt"); },
                   .make = [] { return Handle(FileOpen("text.txt", 0)); },
                   .close = [](Handle h) { return FileClose(FileHandle(h)); },
                   .slotOf = ArchiveLayerSlot,
                   .refused = FileCalls(),
                   .whole = ReadsItsFirstLine});

  kinds.push_back({.name = "file inside an archive",
                   .setUp =
                       [] {
                         // The extension is set before the archive is written, so the runtime
                         // takes pack.akn as an archive. Its text.txt is then opened below as
                         // "pack/text.txt".
                         SetArchiveExtension("akn");
                         testing_support::WriteArchive("pack.akn", {{"text.txt", kText}},
                                                       testing_support::ArchiveOptions(""));
                       },
                   .make = [] { return Handle(FileOpen("pack/text.txt", 0)); },
                   .close = [](Handle h) { return FileClose(FileHandle(h)); },
                   .slotOf = ArchiveLayerSlot,
                   .refused = FileCalls(),
                   .whole = ReadsItsFirstLine});

  // With archives off the files are the plain layer's, which has no slots.
  kinds.push_back({.name = "file with archives off",
                   .setUp =
                       [] {
                         // Archives are turned off at every start of this row, and tearDown turns
                         // them back on for the rows after it. Because the end does not close
                         // these files (endClosesIt is false), the row closes the kept handle
                         // itself before the restart.
                         SetUseArchive(0);
                         WriteText("text.txt");
                       },
                   .make = [] { return Handle(FileOpen("text.txt", 0)); },
                   .close = [](Handle h) { return FileClose(FileHandle(h)); },
                   .slotOf = [](Handle) { return -1; },
                   .refused = FileCalls(),
                   .whole = ReadsItsFirstLine,
                   .endClosesIt = false,
                   .tearDown = [] { SetUseArchive(1); }});

  // Builds a fresh vector on each call, so the two graph rows do not share one list of calls.
  auto graphCalls = [] {
    return std::vector<RefusedCall>{
        {"GetGraphSize", [](Handle h) { int w, hh; return rt::GetGraphSize(int(h), &w, &hh); }, -1},
        {"DrawGraph", [](Handle h) { return DrawGraph(0, 0, int(h), 0); }, -1},
        {"DeleteGraph", [](Handle h) { return DeleteGraph(int(h)); }, -1},
    };
  };
  // A 20×12 picture in one colour; the whole check of the graph rows compares against exactly
  // these sizes.
  auto writePicture = [] {
    WriteFileBytes("a.png", testing_support::MakePng(testing_support::Picture{
                                20, 12, std::vector<testing_support::Rgba>(20 * 12, {200, 40, 40, 255})}));
  };

  kinds.push_back({.name = "graph",
                   .setUp = writePicture,
                   .make = [] { return Handle(LoadGraph("a.png")); },
                   .close = [](Handle h) { return DeleteGraph(int(h)); },
                   .refused = graphCalls(),
                   .whole = [](Handle h) { return SizeIs(h, 20, 12); }});

  // A stale call on the part must reach neither a new part nor the parent. For that reason the
  // whole check also requires the parent to still be 20×12.
  kinds.push_back({.name = "part of a graph",
                   .setUp =
                       [this, writePicture] {
                         writePicture();
                         parent_ = LoadGraph("a.png");
                       },
                   .make = [this] { return Handle(rt::DeriveGraph(2, 2, 8, 6, parent_)); },
                   .close = [](Handle h) { return DeleteGraph(int(h)); },
                   .refused = graphCalls(),
                   .whole = [this](Handle h) { return SizeIs(h, 8, 6) && SizeIs(parent_, 20, 12); }});

  // Deleting the owning graph closes the surface. The whole check requires width 16, as made, and
  // a surface-data handle that still resolves.
  kinds.push_back({.name = "2D surface",
                   .make = [this] { return FirstSurface(owners_, rt::MakeGraph(16, 8, 0, 0, 0)); },
                   .close = [this](Handle h) { return DeleteGraph(owners_[h]); },
                   .refused = {{"GetSurface2D", [](Handle h) { return rt::GetSurface2D(int(h)) ? 0 : -1; }, -1},
                               // Deleting a surface that is not there is no failure.
                               {"DeleteSurface2D", [](Handle h) { return rt::DeleteSurface2D(int(h)); }, 0}},
                   .whole = [](Handle h) {
                     const rt::Surface2D* s = rt::GetSurface2D(int(h));
                     return s && s->width == 16 && rt::GetSurfaceData(s->surfaceData);
                   }});

  // The data handle is mapped to the same owner as its surface, so close can delete that graph by
  // either handle.
  kinds.push_back({.name = "surface data",
                   .make =
                       [this] {
                         const Handle surface = FirstSurface(owners_, rt::MakeGraph(16, 8, 0, 0, 0));
                         const rt::Surface2D* s = rt::GetSurface2D(int(surface));
                         if (!s) return Handle(-1);
                         owners_[s->surfaceData] = owners_[surface];
                         return Handle(s->surfaceData);
                       },
                   .close = [this](Handle h) { return DeleteGraph(owners_[h]); },
                   .refused = {{"LockSurfaceData",
                                [](Handle h) {
                                  int pitch = 0;
                                  void* pixels = nullptr;
                                  return rt::LockSurfaceData(int(h), &pitch, &pixels, 0, nullptr, nullptr);
                                },
                                -1},
                               {"FillSurfaceData", [](Handle h) { return rt::FillSurfaceData(int(h), 9, 9, 9, 255); }, -1},
                               {"DeleteSurfaceData", [](Handle h) { return rt::DeleteSurfaceData(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     // A reference count of 1 means only the one surface made with it holds the
                     // data. A stale call that reached it would show up here.
                     const rt::SurfaceData* d = rt::GetSurfaceData(int(h));
                     return d && d->refCount == 1;
                   }});

  // Made on the 3D side, so this row starts the display with the recording device.
  kinds.push_back({.name = "3D surface",
                   .device3D = true,
                   .make = [this] { return FirstSurface(owners_, rt::MakeGraph(16, 8, 1, 0, 0)); },
                   .close = [this](Handle h) { return DeleteGraph(owners_[h]); },
                   .refused = {{"GetSurface3DData", [](Handle h) { return rt::GetSurface3DData(int(h)) ? 0 : -1; }, -1},
                               {"UnlockSurface3DData", [](Handle h) { return rt::UnlockSurface3DData(int(h), nullptr); }, -1},
                               {"DeleteSurface3DData", [](Handle h) { return rt::DeleteSurface3DData(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     const rt::Surface3DData* p = rt::GetSurface3DData(int(h));
                     return p && rt::GetSurfaceData(p->surfaceData);
                   }});

  // Made at size 20 with spacing 0. If the refused SetFontSpaceToHandle(5) reached the live font,
  // its space would no longer be 0.
  kinds.push_back({.name = "font",
                   .make = [] { return Handle(rt::CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1)); },
                   .close = [](Handle h) { return rt::DeleteFontToHandle(int(h)); },
                   .refused = {{"GetFontSizeToHandle", [](Handle h) { return rt::GetFontSizeToHandle(int(h)); }, -1},
                               {"SetFontSpaceToHandle", [](Handle h) { return rt::SetFontSpaceToHandle(5, int(h)); }, -1},
                               {"DeleteFontToHandle", [](Handle h) { return rt::DeleteFontToHandle(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     const rt::FontRecord* f = rt::GetFontRecord(int(h));
                     return rt::GetFontSizeToHandle(int(h)) == 20 && f && f->space == 0;
                   }});

  // A factory, like graphCalls, so that "sound" and "stream sound" each get their own list.
  auto soundCalls = [] {
    return std::vector<RefusedCall>{
        {"PlaySoundHandle", [](Handle h) { return PlaySoundHandle(int(h), 1, 1); }, -1},
        {"SetSoundVolume", [](Handle h) { return SetSoundVolume(10, int(h)); }, -1},
        {"CheckSoundPlaying", [](Handle h) { return CheckSoundPlaying(int(h)); }, -1},
        {"DeleteSound", [](Handle h) { return DeleteSound(int(h), 0); }, -1},
    };
  };
  auto writeTone = [] {
    WriteFileBytes("tone.wav", testing_support::PcmWav(testing_support::SineTone(1, 22050, 0.5, 440), 1, 22050));
  };
  // The sound must still exist and not be playing. A stale PlaySoundHandle that reached it would
  // make CheckSoundPlaying differ from 0.
  auto soundWhole = [](Handle h) { return rt::FindSound(int(h)) && CheckSoundPlaying(int(h)) == 0; };

  kinds.push_back({.name = "sound",
                   .setUp = writeTone,
                   .make = [] { return Handle(LoadSound("tone.wav", 1, -1)); },
                   .close = [](Handle h) { return DeleteSound(int(h), 0); },
                   .refused = soundCalls(),
                   .whole = soundWhole});

  kinds.push_back({.name = "stream sound",
                   .setUp = writeTone,
                   .make =
                       [] {
                         // The data type is switched only around this one load and reset to 0
                         // straight after. Every other LoadSound therefore sees the usual setting.
                         rt::SoundState& s = rt::GetSoundState();
                         s.soundDataType = rt::kSourceCompressedImage;
                         const int h = LoadSound("tone.wav", 1, -1);
                         s.soundDataType = 0;
                         return Handle(h);
                       },
                   .close = [](Handle h) { return DeleteSound(int(h), 0); },
                   .refused = soundCalls(),
                   .whole = soundWhole});

  kinds.push_back({.name = "music",
                   .make =
                       [] {
                         static const char song[] = "MThd\0\0\0\6\0\0\0\1\0\x60";
                         // sizeof counts the literal's closing nul, so 1 is taken off to pass
                         // exactly the written bytes.
                         return Handle(rt::AddMusicFromMemory(song, sizeof song - 1));
                       },
                   .close = [](Handle h) { return rt::DeleteMusicImpl(int(h)); },
                   .refused = {{"GetMusicPlayState", [](Handle h) { return rt::GetMusicPlayState(int(h)); }, -1},
                               {"StopMidiImpl", [](Handle h) { return rt::StopMidiImpl(int(h)); }, -1},
                               {"DeleteMusicImpl", [](Handle h) { return rt::DeleteMusicImpl(int(h)); }, -1}},
                   .whole = [](Handle h) { return rt::GetMusicPlayState(int(h)) == 0; }});

  // ASSERT_FALSE here only leaves the lambda; the test notices through HasFatalFailure() after
  // setUp and stops.
  auto writeMovie = [this] {
    if (movie_.empty()) movie_ = testing_support::MakeMovie();
    ASSERT_FALSE(movie_.empty()) << "no movie encoder";
    WriteFileBytes("clip.mkv", movie_);
  };

  kinds.push_back({.name = "movie",
                   .setUp = writeMovie,
                   .make =
                       [] {
                         int w = 0, h = 0;
                         return Handle(rt::OpenMovieToGraph("clip.mkv", &w, &h, 0));
                       },
                   .close = [](Handle h) { return rt::CloseMovie(int(h)); },
                   .refused = {{"GetMovieRecord", [](Handle h) { return rt::GetMovieRecord(int(h)) ? 0 : -1; }, -1},
                               {"CloseMovie", [](Handle h) { return rt::CloseMovie(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     // Whole means a record with a stream that is not running. A stale call that
                     // reached it would start the movie or drop its stream.
                     const rt::MovieRecord* m = rt::GetMovieRecord(int(h));
                     return m && m->stream && m->running == 0;
                   }});

  kinds.push_back({.name = "movie graph",
                   .setUp = writeMovie,
                   .make = [] { return Handle(LoadGraph("clip.mkv")); },
                   .close = [](Handle h) { return DeleteGraph(int(h)); },
                   .refused = {{"PlayMovieToGraph", [](Handle h) { return PlayMovieToGraph(int(h)); }, -1},
                               {"PauseMovieToGraph", [](Handle h) { return PauseMovieToGraph(int(h)); }, -1},
                               {"DeleteGraph", [](Handle h) { return DeleteGraph(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     // A movie graph is checked through the movie record its graph record points
                     // to. A missing graph record gives null, and the check then fails.
                     const rt::GraphRecord* g = Record(h);
                     const rt::MovieRecord* m = g ? rt::GetMovieRecord(g->movieHandle) : nullptr;
                     return m && m->stream && m->running == 0;
                   }});

  kinds.push_back({.name = "key input",
                   .make =
                       [] {
                         // The text "made" is set at once, so a stale SetKeyInputString("stale")
                         // that reached this input would show in the whole check.
                         const int h = MakeKeyInput(16, 1, 0, 0);
                         SetKeyInputString("made", h);
                         return Handle(h);
                       },
                   .close = [](Handle h) { return DeleteKeyInput(int(h)); },
                   .refused = {{"SetKeyInputString", [](Handle h) { return SetKeyInputString("stale", int(h)); }, -1},
                               {"SetActiveKeyInput", [](Handle h) { return SetActiveKeyInput(int(h)); }, -1},
                               {"CheckKeyInput", [](Handle h) { return CheckKeyInput(int(h)); }, -1},
                               {"DeleteKeyInput", [](Handle h) { return DeleteKeyInput(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     // 17 bytes hold the 16 characters the input was made for plus the nul.
                     char text[17] = {};
                     return GetKeyInputString(text, int(h)) == 0 && std::string(text) == "made" &&
                            CheckKeyInput(int(h)) == 0;
                   }});

  kinds.push_back({.name = "network",
                   .setUp =
                       [this] {
                         // The network is started and a listener opened on loopback for each
                         // start; port_ is whatever ListenNetWork returns, asserted positive.
                         ASSERT_EQ(rt::InitNetWork(), 0);
                         port_ = rt::ListenNetWork(testing_support::kLoopback, 0);
                         ASSERT_GT(port_, 0);
                       },
                   .make =
                       [this] {
                         return Handle(
                             rt::ConnectNetWork(testing_support::kLoopback, port_, 1, 0, testing_support::kWaitMs));
                       },
                   .close = [](Handle h) { return CloseNetWork(int(h)); },
                   .refused = {{"NetWorkSend", [](Handle h) { return NetWorkSend(int(h), "x", 1); }, -1},
                               {"GetNetWorkDataLength", [](Handle h) { return GetNetWorkDataLength(int(h)); }, -1},
                               {"CloseNetWork", [](Handle h) { return CloseNetWork(int(h)); }, -1}},
                   .whole = [](Handle h) {
                     // Accepted state 1 with nothing queued to send. A stale NetWorkSend of "x"
                     // that reached this socket would leave sendQueued above 0.
                     const rt::NetSocketRecord* r = rt::FindNetWorkRecord(int(h));
                     return GetNetWorkAcceptState(int(h)) == 1 && r && r->sendQueued == 0;
                   }});

  return kinds;
}

// Each call with the stale handle is refused, and the object made after it stays whole.
void ExpectRefused(const Kind& kind, Handle stale, Handle live, const char* after) {
  for (const RefusedCall& c : kind.refused) {
    EXPECT_EQ(c.call(stale), c.refused) << kind.name << ", " << after << ": " << c.name << " of 0x" << std::hex
                                        << stale;
  }
  if (live != -1) {
    EXPECT_TRUE(kind.whole(live)) << kind.name << ", " << after << ": the new one was touched";
  }
}

// Every row goes through three cases in turn: a handle kept across a restart, a handle closed, and
// a handle whose slot was taken by the next object of its kind.
TEST_F(StaleHandleTest, AHandleWhoseObjectIsGoneNamesNothing) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    Start(kind.device3D);
    if (kind.setUp) kind.setUp();
    // A fatal failure inside a setUp lambda only returns from that lambda, so the test checks for
    // one here and stops.
    if (HasFatalFailure()) return;

    // Kept over an end and a new start of the library: the first of its kind after each start.
    const Handle kept = kind.make();
    ASSERT_GT(kept, 0) << kind.name;
    if (!kind.endClosesIt) {
      ASSERT_EQ(kind.close(kept), 0) << kind.name;
    }
    // The library ends and starts again here, which makes kept stale.
    Restart();
    // setUp runs again, because the end lost what it made: parent_, the listener, the archive
    // extension.
    if (kind.setUp) kind.setUp();
    if (HasFatalFailure()) return;
    const Handle fresh = kind.make();
    ASSERT_GT(fresh, 0) << kind.name;
    // Both handles name the same slot, so the runtime has to tell them apart by something other
    // than the slot. For a kind without slots, both sides are -1.
    EXPECT_EQ(kind.slotOf(fresh), kind.slotOf(kept)) << kind.name << ": the new one is in another slot";
    ExpectRefused(kind, kept, fresh, "over a restart");
    EXPECT_EQ(kind.close(fresh), 0) << kind.name;

    // Closed or deleted.
    const Handle closed = kind.make();
    ASSERT_GT(closed, 0) << kind.name;
    ASSERT_EQ(kind.close(closed), 0) << kind.name;
    // The handle has just been closed and nothing was made after it, so there is no live object to
    // check.
    ExpectRefused(kind, closed, -1, "closed");

    // Another of its kind in its slot.
    const Handle first = kind.make();
    ASSERT_EQ(kind.close(first), 0) << kind.name;
    const Handle second = kind.make();
    ASSERT_GT(second, 0) << kind.name;
    EXPECT_EQ(kind.slotOf(second), kind.slotOf(first)) << kind.name << ": the new one is in another slot";
    // Checked before the stale calls as well, so that a later failure of whole points at those
    // calls and not at make.
    EXPECT_TRUE(kind.whole(second)) << kind.name;
    ExpectRefused(kind, first, second, "its slot taken");
    EXPECT_EQ(kind.close(second), 0) << kind.name;

    // tearDown runs before the next row's Start(), so the archive setting is back before that
    // row's setUp.
    if (kind.tearDown) kind.tearDown();
    owners_.clear();
  }
}

// The runtime reads a movie through a file of its own, which takes the slot a caller's file
// left: the caller's closed handle must neither close it nor, through it, a later file of the
// caller's.
TEST_F(StaleHandleTest, AClosedFilesHandleReachesNoFileOfTheRuntime) {
  Start(false);
  const std::string movie = testing_support::MakeMovie();
  ASSERT_FALSE(movie.empty()) << "no movie encoder";
  WriteFileBytes("clip.mkv", movie);
  WriteText("text.txt");
  const FileHandle closed = FileOpen("text.txt", 0);
  ASSERT_EQ(FileClose(closed), 0);
  const int graph = LoadGraph("clip.mkv");
  ASSERT_NE(graph, -1);
  // The movie's file must take the freed slot; otherwise this test proves nothing.
  ASSERT_NE(rt::GetArchiveLayerState().files[ArchiveLayerSlot(Handle(closed))], nullptr) << "the movie's file";

  char bytes[16];
  // With the slot taken, a read through the stale handle still gives 0 bytes, and closing through
  // it gives -1.
  EXPECT_EQ(FileRead(bytes, sizeof bytes, closed), 0u);
  EXPECT_EQ(FileClose(closed), -1);
  // The count of 1 is the movie's file alone, so it is still open.
  EXPECT_EQ(rt::GetArchiveLayerState().fileCount, 1) << "the movie's file was closed";
  const FileHandle mine = FileOpen("text.txt", 0);
  ASSERT_NE(mine, 0u);
  // Deleting the graph ends the movie, and the movie closes its own file. The caller's newer file
  // must stay open and still be at its start.
  EXPECT_EQ(DeleteGraph(graph), 0);
  EXPECT_TRUE(ReadsItsFirstLine(Handle(mine))) << "the movie's end closed the caller's file";
  EXPECT_EQ(FileClose(mine), 0);
}

}  // namespace
