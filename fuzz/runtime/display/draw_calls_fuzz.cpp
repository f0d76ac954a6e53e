// Sequences of the draw entries as a program that links the runtime would call them: graphs
// loaded, cut into parts, made to be drawn on and deleted, draw screens and areas chosen,
// blend settings, masks and key inputs, and every draw with coordinates anywhere (now and
// then at the ends of the int range), on the path the input picks: the software display,
// software screens on a display device, the device's surfaces, or the device with its 3D
// side (the recording device). The harness keeps a model of the handles it holds: what it
// made and has not deleted must stay a graph, a draw must leave the draw area as it found it
// and return 0 or -1, and nothing may be read or written outside a source or target (the
// sanitizers). A handle the harness deleted is used again now and then; what that does is
// the handle table's business, but it must not crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/runtime/softrender/fuzz_input.h"
#include "fuzz/time_limit.h"
#include "platform/display/display_device_recording.h"
#include "platform/text/glyph_source_fake.h"
#include "runtime/api.h"
#include "runtime/display/draw_primitives.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/mask_screen.h"
#include "runtime/font/font.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/graph_table.h"
#include "runtime/softrender/polygon_vertex.h"
#include "tests/support/headless_runtime.h"

namespace {

using fuzz_input::Input;

// Each input draws this many calls at most, so that an input stays quick.
constexpr int kMaxCalls = 160;

// The pictures the inputs load, written into the runtime's working folder: a sprite with
// the transparent colour in it, the same with an alpha picture beside it (loaded with it),
// one larger than the small screen and taller than the larger one, and one whose parts the
// inputs cut.
struct PictureFile {
  const char* name;
  int width, height;
  bool alpha;
};
constexpr PictureFile kPictures[] = {{"sprite.bmp", 10, 8, false},
                                     {"alpha.bmp", 12, 9, true},
                                     {"large.bmp", 100, 130, false},
                                     {"sheet.bmp", 40, 24, false}};

void Put16(std::string& out, uint32_t v) { out += {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 24-bit picture file, rows from the bottom up, of pixel(x, y) as 0xRRGGBB.
template <class Pixel>
std::string Bmp(int width, int height, Pixel pixel) {
  const uint32_t row = static_cast<uint32_t>(width * 3 + 3) & ~3u;
  std::string out = "BM";
  Put32(out, 54 + row * height);
  Put32(out, 0);
  Put32(out, 54);
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) Put32(out, v);
  Put16(out, 1);
  Put16(out, 24);
  for (uint32_t v : {0u, row * height, 2835u, 2835u, 0u, 0u}) Put32(out, v);
  for (int y = height - 1; y >= 0; --y) {
    std::string line(row, '\0');
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixel(x, y);
      line[x * 3] = char(c & 0xFF), line[x * 3 + 1] = char((c >> 8) & 0xFF), line[x * 3 + 2] = char(c >> 16);
    }
    out += line;
  }
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

void WritePictures(const testing_support::ScopedTempDir& dir) {
  for (const PictureFile& f : kPictures) {
    WriteFile(dir.File(f.name), Bmp(f.width, f.height, [](int x, int y) -> uint32_t {
                if ((x * 3 + y) % 7 == 0) return 0;  // the transparent colour
                return uint32_t((x * 13 + 40) & 0xFF) << 16 | uint32_t((y * 29 + 20) & 0xFF) << 8 | uint32_t((200 - x * 3) & 0xFF);
              }));
    if (!f.alpha) continue;
    std::string name = f.name;
    name.insert(name.find('.'), "_a");
    WriteFile(dir.File(name), Bmp(f.width, f.height, [](int x, int y) {
                const uint32_t a = 30 + (x * 7 + y * 11) % 220;
                return a << 16 | a << 8 | a;
              }));
  }
}

platform::FakeGlyphSource& Glyphs() {
  static platform::FakeGlyphSource* source = new platform::FakeGlyphSource;
  return *source;
}

// The paths an input picks from.
enum class Path { kSoftware, kDeviceSoftware, kSurfaces, kThreeD };

// The runtime of one input, started on its path in a window of the size it picks.
class Session {
 public:
  Session(Path path, int width, int height) {
    if (path != Path::kSoftware) device_ = std::make_unique<platform::RecordingDisplayDevice>(path == Path::kThreeD);
    runtime_ = std::make_unique<testing_support::HeadlessRuntime>();
    platform::SetDisplayDeviceOverride(device_.get());
    platform::SetGlyphSource(&Glyphs());
    SetLogOutput(0);
    ChangeWindowMode(1);
    SetScreenMode(width, height, 32, 60);
    if (path == Path::kDeviceSoftware) SetSoftwareRenderRequest(1);
    started_ = InitLibrary() == 0;
    if (started_) SetDrawScreen(kDrawScreenBack);
    WritePictures(runtime_->dir());
  }
  ~Session() {
    runtime_.reset();
    platform::SetDisplayDeviceOverride(nullptr);
    platform::SetGlyphSource(nullptr);
  }
  bool started() const { return started_; }
  // The recording device keeps every call; an input's calls are let go as they come.
  void Forget() {
    if (!device_) return;
    device_->calls.clear();
    device_->draws.clear();
  }

 private:
  std::unique_ptr<platform::RecordingDisplayDevice> device_;
  std::unique_ptr<testing_support::HeadlessRuntime> runtime_;
  bool started_ = false;
};

// What the harness holds.
struct Model {
  std::vector<int> graphs;      // made and not deleted: each is a graph
  std::vector<int> drawable;    // those of them made to be drawn on
  std::vector<int> deleted;     // deleted by the harness
  std::vector<int> keyInputs;   // made and not deleted
  std::vector<int> deletedKeyInputs;
};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "draw calls: %s\n", what);
  std::abort();
}

// A graph handle to use: mostly one held, now and then a deleted one or any number.
int PickGraph(Input& in, const Model& m) {
  const int how = in.Small(16);
  if (how == 0 && !m.deleted.empty()) return m.deleted[in.Byte() % m.deleted.size()];
  if (how == 1) return static_cast<int>(in.Word());
  if (m.graphs.empty()) return -1;
  return m.graphs[in.Byte() % m.graphs.size()];
}

int PickKeyInput(Input& in, const Model& m) {
  if (in.Small(8) == 0 && !m.deletedKeyInputs.empty()) return m.deletedKeyInputs[in.Byte() % m.deletedKeyInputs.size()];
  if (m.keyInputs.empty()) return -1;
  return m.keyInputs[in.Byte() % m.keyInputs.size()];
}

void Forget(std::vector<int>& list, int handle) { list.erase(std::remove(list.begin(), list.end(), handle), list.end()); }

RECT Area() {
  RECT r{};
  rt::GetDrawArea(&r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A draw: it returns 0 or -1 and leaves the draw area as it found it.
template <class Draw>
void Drawn(Draw draw) {
  const RECT before = Area();
  const int result = draw();
  if (result != 0 && result != -1) Broken("a draw returned neither 0 nor -1");
  if (!SameRect(before, Area())) Broken("a draw changed the draw area");
}

void Call(Input& in, Model& m) {
  switch (in.Small(28)) {
    case 0: {  // a picture, as a 2D or a texture graph; a missing file gives no graph
      const int which = in.Small(static_cast<int>(std::size(kPictures)) + 1);
      const int not3D = in.Small(2);
      const int graph =
          LoadGraph(which < static_cast<int>(std::size(kPictures)) ? kPictures[which].name : "none.bmp", not3D);
      if (graph != -1) m.graphs.push_back(graph);
      break;
    }
    case 1: {
      const int graph = PickGraph(in, m);
      const bool held = std::find(m.graphs.begin(), m.graphs.end(), graph) != m.graphs.end();
      const int result = DeleteGraph(graph);
      if (held) {
        if (result != 0) Broken("a graph held was not deleted");
        Forget(m.graphs, graph);
        Forget(m.drawable, graph);
        m.deleted.push_back(graph);
      }
      break;
    }
    case 2: {  // a part of a graph, the rectangle anywhere
      const int x = in.Coordinate(), y = in.Coordinate(), w = in.Coordinate(), h = in.Coordinate();
      const int part = rt::DeriveGraph(x, y, w, h, PickGraph(in, m));
      if (part != -1) m.graphs.push_back(part);
      break;
    }
    case 3: {  // a graph to draw on: small, the screen's size or larger
      static constexpr int kSides[][2] = {{16, 12}, {64, 48}, {200, 150}, {1, 1}};
      const auto& side = kSides[in.Small(4)];
      const int use3D = in.Small(2), alpha = in.Small(2);
      rt::SetDrawValidGraphCreateFlag(1);
      const int graph = rt::MakeGraph(side[0], side[1], use3D, alpha, 0);
      rt::SetDrawValidGraphCreateFlag(0);
      if (graph != -1) {
        m.graphs.push_back(graph);
        m.drawable.push_back(graph);
      }
      break;
    }
    case 4: {
      const int how = in.Small(4);
      int screen = how == 0 ? kDrawScreenFront : kDrawScreenBack;
      if (how >= 2 && !m.drawable.empty()) screen = m.drawable[in.Byte() % m.drawable.size()];
      if (how == 3) screen = PickGraph(in, m);
      SetDrawScreen(screen);
      break;
    }
    case 5: {
      const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      rt::SetDrawArea(x1, y1, x2, y2);
      break;
    }
    case 6: {
      const int mode = in.Small(7) - 1, param = in.Byte();
      SetDrawBlendMode(mode, param);
      break;
    }
    case 7: {
      const int r = in.Byte(), g = in.Byte(), b = in.Byte();
      SetDrawBright(r, g, b);
      break;
    }
    case 8: {
      const int x = in.Coordinate(), y = in.Coordinate();
      const int g = PickGraph(in, m), t = in.Small(2);
      Drawn([&] { return DrawGraph(x, y, g, t); });
      break;
    }
    case 9: {
      const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      const int g = PickGraph(in, m), t = in.Small(2);
      Drawn([&] { return DrawGraphStretched(x1, y1, x2, y2, g, t); });
      break;
    }
    case 10: {
      const int x = in.Coordinate(), y = in.Coordinate();
      const double scale = in.Value(0.0f, 4.0f), angle = in.Value(-7.0f, 7.0f);
      const int g = PickGraph(in, m), t = in.Small(2), mirror = in.Small(2);
      Drawn([&] { return DrawGraphRotated(x, y, scale, angle, g, t, mirror); });
      break;
    }
    case 11: {
      const int x = in.Coordinate(), y = in.Coordinate(), sx = in.Coordinate(), sy = in.Coordinate();
      const int w = in.Coordinate(), h = in.Coordinate(), g = PickGraph(in, m), t = in.Small(2), turn = in.Small(2);
      Drawn([&] { return DrawRectGraph(x, y, sx, sy, w, h, g, t, turn); });
      break;
    }
    case 12: {
      const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      const int sx = in.Coordinate(), sy = in.Coordinate(), w = in.Coordinate(), h = in.Coordinate();
      const int g = PickGraph(in, m), t = in.Small(2);
      Drawn([&] { return DrawRectGraphStretched(x1, y1, x2, y2, sx, sy, w, h, g, t); });
      break;
    }
    case 13: {
      const int x = in.Coordinate(), y = in.Coordinate(), g = PickGraph(in, m), t = in.Small(2);
      Drawn([&] { return rt::DrawTurnGraph(x, y, g, t); });
      break;
    }
    case 14: {
      float c[8];
      for (float& v : c) {
        v = static_cast<float>(in.Coordinate());
        v += in.Value(0.0f, 1.0f);
      }
      const int g = PickGraph(in, m), t = in.Small(2);
      Drawn([&] { return rt::DrawGraphQuadF(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], g, t); });
      break;
    }
    case 15: {  // a polygon of up to 9 vertices, with a graph or without
      rt::PolygonInputVertex v[9];
      const int count = in.Small(10);
      for (int i = 0; i < count; ++i) {
        v[i] = rt::PolygonInputVertex{static_cast<float>(in.Coordinate()), static_cast<float>(in.Coordinate()),
                                      in.Value(-0.5f, 1.5f), in.Value(-0.5f, 1.5f), in.Byte(), in.Byte(), in.Byte(),
                                      in.Byte()};
      }
      const int type = 3 + in.Small(5);
      const int g = in.Small(2) ? PickGraph(in, m) : rt::kPolygonNoTexture;
      const int t = in.Small(2);
      Drawn([&] { return rt::DrawPolygon2D(v, count, type, g, t); });
      break;
    }
    case 16: {
      const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      const unsigned colour = in.Word();
      const int thickness = in.Small(4);
      Drawn([&] {
        if (thickness < 2) return DrawLine(x1, y1, x2, y2, colour);
        // A thick line without length is refused (-1) as having no direction.
        return rt::DrawLineImpl(x1, y1, x2, y2, colour, thickness);
      });
      break;
    }
    case 17: {
      const int x1 = in.Coordinate(), y1 = in.Coordinate(), x2 = in.Coordinate(), y2 = in.Coordinate();
      const unsigned colour = in.Word();
      const int fill = in.Small(2);
      Drawn([&] { return DrawBox(x1, y1, x2, y2, colour, fill); });
      break;
    }
    case 18: {
      const int x = in.Coordinate(), y = in.Coordinate(), r = in.Coordinate();
      const unsigned colour = in.Word();
      const int fill = in.Small(2);
      Drawn([&] { return DrawCircle(x, y, r, colour, fill); });
      break;
    }
    case 19: {
      const int x = in.Coordinate(), y = in.Coordinate();
      const unsigned colour = in.Word();
      Drawn([&] { return DrawPixel(x, y, colour); });
      break;
    }
    case 20: {
      static const char* const kTexts[] = {"A", "wide text\x82\xa0\x82\xa2", "\x8a\xbf\x8e\x9a", ""};
      const int x = in.Coordinate(), y = in.Coordinate();
      const char* text = kTexts[in.Small(4)];
      const unsigned colour = in.Word(), edge = in.Word();
      if (in.Small(2)) {
        Drawn([&] { return DrawString(x, y, text, colour, edge); });
      } else {
        Drawn([&] { return DrawFormatString(x, y, colour, "%s%d", text, x); });
      }
      const int bytes = in.Coordinate();
      GetDrawStringWidth(text, bytes);
      break;
    }
    case 21: {
      const int length = in.Small(64), cancel = in.Small(2), single = in.Small(2), digits = in.Small(2);
      const int handle = MakeKeyInput(length, cancel, single, digits);
      if (handle != -1) {
        m.keyInputs.push_back(handle);
        SetKeyInputString(in.Small(2) ? "typed\x82\xa0 text" : "", handle);
      }
      break;
    }
    case 22: {
      const int handle = PickKeyInput(in, m);
      const int x = in.Coordinate(), y = in.Coordinate();
      Drawn([&] {
        const int result = DrawKeyInputString(x, y, handle);
        return result == 0 ? 0 : -1;
      });
      break;
    }
    case 23: {
      const int handle = PickKeyInput(in, m);
      if (std::find(m.keyInputs.begin(), m.keyInputs.end(), handle) != m.keyInputs.end()) {
        if (DeleteKeyInput(handle) != 0) Broken("a key input held was not deleted");
        Forget(m.keyInputs, handle);
        m.deletedKeyInputs.push_back(handle);
      } else {
        DeleteKeyInput(handle);
      }
      break;
    }
    case 24:
      if (in.Small(2)) {
        ClearDrawScreen();
      } else {
        FlipScreen();
      }
      break;
    case 25: {  // a mask over a rectangle of the screen, or none
      if (in.Small(3) == 0) {
        rt::EndMaskScreen();
        break;
      }
      rt::CreateMaskScreen(1, 1);
      rt::MaskState& mask = rt::GetMaskState();
      if (mask.data && mask.width > 0 && mask.height > 0) {
        const int x = in.Small(mask.width), y = in.Small(mask.height);
        const int w = std::min(in.Small(40), mask.width - x), h = std::min(in.Small(40), mask.height - y);
        for (int row = y; row < y + h; ++row) std::memset(mask.data + static_cast<ptrdiff_t>(row) * mask.pitch + x, 1, w);
        mask.reverse = in.Small(4) == 0;
      }
      rt::SetUseMaskScreenFlag(1);
      break;
    }
    case 26:
      SetFontSize(in.Small(40) - 1);
      break;
    case 27: {
      const int graph = in.Small(3) == 0 ? -1 : PickGraph(in, m);
      const int param = in.Byte(), range = in.Byte();
      rt::SetBlendGraph(graph, param, range);
      break;
    }
  }
}

// Every graph the harness holds is still one.
void CheckHeld(const Model& m) {
  for (int graph : m.graphs) {
    int w = 0, h = 0;
    if (rt::GetGraphSize(graph, &w, &h) != 0) Broken("a graph held is no graph");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::DefaultTimeLimit(argc, argv, 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int first = in.Byte();
  static constexpr int kScreens[][2] = {{64, 48}, {160, 120}};
  Session session(static_cast<Path>(first & 3), kScreens[(first >> 2) & 1][0], kScreens[(first >> 2) & 1][1]);
  if (!session.started()) return 0;
  Model m;
  for (int i = 0; i < kMaxCalls && !in.AtEnd(); ++i) {
    Call(in, m);
    session.Forget();
  }
  CheckHeld(m);
  return 0;
}
