// Every draw entry, wherever its corners lie (in every order, over each edge and corner of the
// draw area by one pixel and by far, wholly outside it, at the ends of the int range), reads
// only its source's pixels and writes only its target's, on every path a draw takes: the
// software display, the software screens copied onto a display device, the device's surfaces
// drawn through the raster routines, and the device with its 3D side (the recording device);
// from every graph kind (2D, with alpha, a part of a graph, taller than the screen, textures)
// onto every target (the back screen, a screen-sized graph, a part of a graph, a graph taller
// than the screen, a draw area one pixel wide, the back screen under a mask, the front screen
// of a window away from the desktop's corner), the blend modes and the bright colour taken in
// turn. Run under the sanitizers, a read or write past a source or target is caught where it
// happens (and the case being drawn is named); besides, each case checks what the sanitizers
// cannot see:
//   - the target's pixels outside the draw area (and those a mask protects) keep their values;
//   - a draw that lands wholly outside the draw area changes nothing, and returns 0 (on the
//     device's surfaces and its 3D side 0 or -1: there an empty prepared rectangle refuses);
//   - a part of a graph (a derived graph, its parent's pixels around it in a colour of its
//     own) draws exactly what a graph of the same pixels draws: nothing of the parent shows;
//   - each path draws in software the same pixels as the software display (a polygon aside:
//     the software screens tint it by its vertex colours, prepared targets do not);
//   - on the 3D side every vertex is a number, and a graph's texture coordinates stay inside
//     the rectangles its pieces hold in their textures.
// The screen is small, so that the cases (about a quarter of a million) stay quick under the
// sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/display/display_device_recording.h"
#include "platform/window/window_fake.h"
#include "runtime/api.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/draw_primitives.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"
#include "runtime/softrender/polygon_vertex.h"
#include "tests/support/display_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace draw_bounds {
namespace {

using testing_support::HeadlessRuntime;
using testing_support::MakePng;
using testing_support::Picture;
using testing_support::PngOptions;
using testing_support::Rgba;
using testing_support::WriteFileBytes;

constexpr int kScreenW = 64, kScreenH = 48;
constexpr int kPictureW = 10, kPictureH = 8;
// A picture taller than the screen, and than the device's work surfaces, which are the
// screen's size (one no wider than the screen is kept in video memory, and read through them).
constexpr int kLargeW = 60, kLargeH = 110;
// The parent of the drawn part holds the part's pixels with this margin of another colour.
constexpr int kFrame = 3;
constexpr int kMax = INT_MAX, kMin = INT_MIN;

// ---- The paths ----

enum class Path { kSoftware, kDeviceSoftware, kSurfaces, kThreeD };

const char* PathName(Path p) {
  switch (p) {
    case Path::kSoftware: return "software display";
    case Path::kDeviceSoftware: return "software screens on the device";
    case Path::kSurfaces: return "device surfaces";
    case Path::kThreeD: return "device with its 3D side";
  }
  return "?";
}

// The runtime started on one path, in a small window (or one of the size given).
class Started {
 public:
  explicit Started(Path path, int width = kScreenW, int height = kScreenH) : path_(path) {
    if (path != Path::kSoftware) device_ = std::make_unique<platform::RecordingDisplayDevice>(path == Path::kThreeD);
    runtime_ = std::make_unique<HeadlessRuntime>();
    platform::SetDisplayDeviceOverride(device_.get());
    ChangeWindowMode(1);
    SetScreenMode(width, height, 32, 60);
    if (path == Path::kDeviceSoftware) SetSoftwareRenderRequest(1);
    started_ = InitLibrary() == 0 && SetDrawScreen(kDrawScreenBack) == 0;
  }
  ~Started() {
    runtime_.reset();
    platform::SetDisplayDeviceOverride(nullptr);
  }
  bool started() const { return started_; }
  Path path() const { return path_; }
  platform::RecordingDisplayDevice* device() { return device_.get(); }
  const testing_support::ScopedTempDir& dir() const { return runtime_->dir(); }
  // Puts the window's client area at (x, y) on the desktop, as the window system tells it.
  void MoveWindow(int x, int y) {
    platform::FakeWindow* window = runtime_->windows().window();
    const platform::Rect c = window->client;
    window->client = platform::Rect{x, y, x + c.Width(), y + c.Height()};
    runtime_->windows().Queue(platform::WindowEventType::kMove, x, y);
    ProcessMessage();
  }

 private:
  Path path_;
  std::unique_ptr<platform::RecordingDisplayDevice> device_;
  std::unique_ptr<HeadlessRuntime> runtime_;
  bool started_ = false;
};

// ---- The pixels of a target ----

// A store the draws write into: a software image or a device surface, read and written
// whole (rows packed, 32 bits a pixel).
class Store {
 public:
  Store() = default;
  Store(rt::MEMIMG* image, platform::DisplayDevice* device, platform::DeviceSurface* surface)
      : image_(image), device_(device), surface_(surface) {}
  static Store OfBackScreen(platform::DisplayDevice* device) {
    rt::OutputSurfaces& out = rt::GetOutputSurfaces();
    if (rt::GetScreenStateRecord().path.SoftwareScreens()) return Store(&out.backImage, nullptr, nullptr);
    return Store(nullptr, device, out.backSurface);
  }
  static Store OfGraph(int graph, platform::DisplayDevice* device) {
    const rt::GraphRecord* record = rt::GetGraphRecord(graph);
    const rt::Surface2D* piece = record ? rt::GetSurface2D(static_cast<int>(record->surfaceHandles[0])) : nullptr;
    rt::SurfaceData* data = piece ? rt::GetSurfaceData(piece->surfaceData) : nullptr;
    if (!data) return Store();
    if (data->software) return Store(&data->image, nullptr, nullptr);
    return Store(nullptr, device, data->surface);
  }
  bool valid() const { return image_ || (device_ && surface_); }
  int width() const { return Size().first; }
  int height() const { return Size().second; }

  void Read(std::vector<uint32_t>* pixels) const {
    pixels->resize(static_cast<size_t>(width()) * height());
    uint32_t* to = pixels->data();
    Walk([&](uint8_t* row, int w) {
      std::memcpy(to, row, static_cast<size_t>(w) * 4);
      to += w;
    });
  }
  void Write(const std::vector<uint32_t>& pixels) const {
    const uint32_t* from = pixels.data();
    Walk([&](uint8_t* row, int w) {
      std::memcpy(row, from, static_cast<size_t>(w) * 4);
      from += w;
    });
  }

 private:
  std::pair<int, int> Size() const {
    if (image_) return {image_->width, image_->height};
    if (!valid()) return {0, 0};
    const platform::SurfaceInfo info = device_->Describe(surface_);
    return {info.width, info.height};
  }
  template <class Row>
  void Walk(Row row) const {
    if (image_) {
      for (int y = 0; y < image_->height; ++y) row(image_->pixels + static_cast<ptrdiff_t>(y) * image_->pitch, image_->width);
      return;
    }
    platform::LockedPixels locked;
    if (!valid() || device_->Lock(surface_, nullptr, &locked) != 0) return;
    for (int y = 0; y < locked.height; ++y) row(locked.pixels + static_cast<ptrdiff_t>(y) * locked.pitch, locked.width);
    device_->Unlock(surface_);
  }

  rt::MEMIMG* image_ = nullptr;
  platform::DisplayDevice* device_ = nullptr;
  platform::DeviceSurface* surface_ = nullptr;
};

// The colour bits of a pixel: the fourth byte of XRGB carries none.
constexpr uint32_t kColourBits = 0xFFFFFF;

uint64_t Hash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  const uint32_t* p = pixels.data();
  for (size_t i = 0, n = pixels.size(); i < n; ++i) h = (h ^ (p[i] & kColourBits)) * 1099511628211ull;
  return h;
}

// The first pixel of the listed ones (all when none are listed) whose colour differs; -1.
int64_t FirstChange(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                    const std::vector<int32_t>* listed) {
  const uint32_t* b = before.data();
  const uint32_t* a = after.data();
  if (listed) {
    const int32_t* at = listed->data();
    for (size_t i = 0, n = listed->size(); i < n; ++i) {
      if (((a[at[i]] ^ b[at[i]]) & kColourBits) != 0) return at[i];
    }
    return -1;
  }
  for (size_t i = 0, n = before.size(); i < n; ++i) {
    if (((a[i] ^ b[i]) & kColourBits) != 0) return static_cast<int64_t>(i);
  }
  return -1;
}

// ---- The pictures ----

// A sprite with runs of the transparent colour (black) in it.
Picture Sprite(bool alpha, int w = kPictureW, int h = kPictureH) {
  Picture p{w, h, std::vector<Rgba>(static_cast<size_t>(w) * h)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool key = (x + 2 * y) % 7 == 0 || (y == 3 && x > 5);
      p.At(x, y) = key ? Rgba{0, 0, 0, 255}
                       : Rgba{uint8_t(40 + x * 20), uint8_t(30 + y * 27), uint8_t(200 - x * 9 - y * 5),
                              uint8_t(alpha ? 60 + (x * 17 + y * 29) % 190 : 255)};
    }
  }
  return p;
}

// The sprite inside a frame of a colour it never has, so that a draw of the part that reads
// the frame shows it.
Picture Framed() {
  const Picture sprite = Sprite(false);
  Picture p{kPictureW + 2 * kFrame, kPictureH + 2 * kFrame,
            std::vector<Rgba>((kPictureW + 2 * kFrame) * (kPictureH + 2 * kFrame), Rgba{255, 0, 255, 255})};
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) p.At(x + kFrame, y + kFrame) = sprite.At(x, y);
  }
  return p;
}

// ---- The graph kinds drawn ----

enum class Kind { kPlain, kAlpha, kPart, kLarge, kTexture, kTexturePart, kTextureLarge, kNone };

const char* KindName(Kind k) {
  switch (k) {
    case Kind::kPlain: return "2D graph";
    case Kind::kAlpha: return "2D graph with alpha";
    case Kind::kPart: return "part of a 2D graph";
    case Kind::kLarge: return "2D graph taller than the screen";
    case Kind::kTexture: return "texture graph";
    case Kind::kTexturePart: return "part of a texture graph";
    case Kind::kTextureLarge: return "texture graph taller than the screen";
    case Kind::kNone: return "no graph";
  }
  return "?";
}

struct Graphs {
  int handle[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int operator[](Kind k) const { return handle[static_cast<int>(k)]; }
};

Graphs LoadGraphs(const Started& started) {
  PngOptions rgba;
  rgba.colorType = 6;
  WriteFileBytes(started.dir().File("sprite.png"), MakePng(Sprite(false)));
  WriteFileBytes(started.dir().File("alpha.png"), MakePng(Sprite(true), rgba));
  WriteFileBytes(started.dir().File("framed.png"), MakePng(Framed()));
  WriteFileBytes(started.dir().File("large.png"), MakePng(Sprite(false, kLargeW, kLargeH)));
  Graphs g;
  g.handle[static_cast<int>(Kind::kPlain)] = LoadGraph("sprite.png", 1);
  g.handle[static_cast<int>(Kind::kAlpha)] = LoadGraph("alpha.png", 1);
  const int framed = LoadGraph("framed.png", 1);
  g.handle[static_cast<int>(Kind::kPart)] = rt::DeriveGraph(kFrame, kFrame, kPictureW, kPictureH, framed);
  g.handle[static_cast<int>(Kind::kLarge)] = LoadGraph("large.png", 1);
  if (started.path() == Path::kThreeD) {
    g.handle[static_cast<int>(Kind::kTexture)] = LoadGraph("sprite.png", 0);
    const int framedTexture = LoadGraph("framed.png", 0);
    g.handle[static_cast<int>(Kind::kTexturePart)] =
        rt::DeriveGraph(kFrame, kFrame, kPictureW, kPictureH, framedTexture);
    g.handle[static_cast<int>(Kind::kTextureLarge)] = LoadGraph("large.png", 0);
  }
  return g;
}

// ---- The places a draw is put ----

// Geometry as the entries take them; each entry reads them its own way (a point, a
// rectangle, a centre and a radius).
struct Geometry {
  int x1, y1, x2, y2;
  std::string name;
};

int64_t Mid(int a, int b) { return (int64_t{a} + b) / 2; }
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Rectangles over the area a of sizes near the picture's, enlarged and reduced: inside, over
// each edge and each corner by one pixel and by far (one row or column left inside), just
// outside each edge; then rectangles reaching the ends of the int range. Each is given with
// its corners in all four orders.
std::vector<Geometry> Places(const RECT& a) {
  struct Size {
    int w, h;
    const char* name;
  };
  const Size sizes[] = {{kPictureW, kPictureH, "picture-sized"}, {3 * kPictureW, 2 * kPictureH, "enlarged"},
                        {kPictureW / 2, kPictureH / 3, "reduced"}};
  std::vector<Geometry> rects;
  for (const Size& s : sizes) {
    const int insideX = a.left + 2, insideY = a.top + 2;
    struct Spot {
      int x, y;
      const char* name;
    };
    const Spot spots[] = {
        {insideX, insideY, "inside"},
        {a.left - 1, insideY, "over the left edge by one"},
        {a.right - s.w + 1, insideY, "over the right edge by one"},
        {insideX, a.top - 1, "over the top edge by one"},
        {insideX, a.bottom - s.h + 1, "over the bottom edge by one"},
        {a.left - 1, a.top - 1, "over the top left corner by one"},
        {a.right - s.w + 1, a.bottom - s.h + 1, "over the bottom right corner by one"},
        {a.right - s.w + 1, a.top - 1, "over the top right corner by one"},
        {a.left - 1, a.bottom - s.h + 1, "over the bottom left corner by one"},
        {a.left - s.w + 1, insideY, "over the left edge by far"},
        {a.right - 1, insideY, "over the right edge by far"},
        {insideX, a.top - s.h + 1, "over the top edge by far"},
        {insideX, a.bottom - 1, "over the bottom edge by far"},
        {a.left - s.w + 1, a.top - s.h + 1, "over the top left corner by far"},
        {a.right - 1, a.bottom - 1, "over the bottom right corner by far"},
        {a.left - s.w, insideY, "just left of the area"},
        {a.right, insideY, "just right of the area"},
        {insideX, a.top - s.h, "just above the area"},
        {insideX, a.bottom, "just below the area"},
    };
    for (const Spot& p : spots) {
      rects.push_back(Geometry{p.x, p.y, p.x + s.w, p.y + s.h, std::string(s.name) + " " + p.name});
    }
  }
  const int midX = Clamp32(Mid(a.left, a.right)), midY = Clamp32(Mid(a.top, a.bottom));
  const Geometry extremes[] = {
      {kMin, kMin, kMax, kMax, "the whole int range"},
      {a.left - 1, a.top + 1, kMax, a.bottom - 2, "from inside to the largest int"},
      {kMin, a.top + 1, a.right - 3, a.bottom - 1, "from the smallest int to inside"},
      {midX, kMin, midX + 3, kMax, "a column through the int range"},
      {kMax - kPictureW, midY, kMax, midY + kPictureH, "at the largest x"},
      {midX, kMax - kPictureH, midX + kPictureW, kMax, "at the largest y"},
      {kMin, midY, kMin + kPictureW, midY + kPictureH, "at the smallest x"},
      {kMax - 1, kMax - 1, kMax, kMax, "the last pixel of the int range"},
      {kMin, kMin, kMin + 1, kMin + 1, "the first pixel of the int range"},
      {kMax, kMax, kMax, kMax, "empty at the largest int"},
      {kMin, kMin, kMin, kMin, "empty at the smallest int"},
      {a.left, a.bottom + 50, a.right, a.top - 50, "far over the bottom, tall"},
      {a.left - 30, a.top - 20, a.right + 40, a.bottom + 25, "over every edge"},
      {-1000000, midY, 1000000, midY + 2, "a far thin band"},
  };
  rects.insert(rects.end(), std::begin(extremes), std::end(extremes));
  std::vector<Geometry> out;
  for (const Geometry& r : rects) {
    out.push_back(r);
    out.push_back(Geometry{r.x2, r.y1, r.x1, r.y2, r.name + ", right to left"});
    out.push_back(Geometry{r.x1, r.y2, r.x2, r.y1, r.name + ", bottom to top"});
    out.push_back(Geometry{r.x2, r.y2, r.x1, r.y1, r.name + ", both reversed"});
  }
  return out;
}

// ---- The entries ----

// What a case hands an entry.
struct Call {
  Geometry c;
  int graph = -1;
  int w = kPictureW, h = kPictureH;  // the graph's size
  int transparent = 0;
  int variant = 0;  // a number the entry may use to vary its other arguments
  int keyInput = -1;
};

// The rectangle an entry may change for a call (beyond it nothing may change, checked where
// it lies wholly outside the draw area); an empty optional: the entry's own rules decide
// where it lands (a key-input string wraps into the area).
struct Footprint {
  bool known = false;
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

Footprint Box(int64_t l, int64_t t, int64_t r, int64_t b, int64_t margin = 0) {
  return Footprint{true, std::min(l, r) - margin, std::min(t, b) - margin, std::max(l, r) + margin,
                   std::max(t, b) + margin};
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngles[] = {0.0, 0.4, kPi / 2, kPi, -2.2, 3 * kPi / 2 + 0.1};

double Scale(const Call& k) { return std::fabs((double(k.c.x2) - k.c.x1) / k.w); }

int DrawQuad(const Call& k, bool twisted) {
  const float x1 = float(k.c.x1), y1 = float(k.c.y1), x2 = float(k.c.x2), y2 = float(k.c.y2);
  if (twisted) return rt::DrawGraphQuadF(x1, y1, x2, y1, x2, y2, x1, y2, k.graph, k.transparent);
  return rt::DrawGraphQuadF(x1, y1, x2, y1, x1, y2, x2, y2, k.graph, k.transparent);
}

int DrawStrip(const Call& k, float low, float high, int graph) {
  const float x1 = float(k.c.x1), y1 = float(k.c.y1), x2 = float(k.c.x2), y2 = float(k.c.y2);
  const rt::PolygonInputVertex strip[4] = {{x1, y1, low, low, 200, 120, 40, 255},
                                       {x2, y1, high, low, 90, 220, 30, 200},
                                       {x1, y2, low, high, 10, 60, 250, 255},
                                       {x2, y2, high, high, 250, 250, 250, 128}};
  return rt::DrawPolygon2D(strip, 4, rt::kPolygonTriangleStrip, graph, k.transparent);
}

struct Entry {
  const char* name;
  bool takesGraph;
  int (*draw)(const Call&);
  Footprint (*footprint)(const Call&);
  // A polygon (a thick line is one) is tinted by its vertex colours on the software screens
  // and not on prepared targets, and its texture coordinates are the caller's, which the 3D
  // side takes as places in the whole texture.
  bool polygon = false;
  // Where the paths draw other pixels by their own rules (null: nowhere).
  bool (*pathsDiffer)(const Call&) = nullptr;
  // The shape of the draw path the entry draws (kCount: none of them).
  rt::PathShape shape = rt::PathShape::kCount;
};

int Radius(const Call& k) { return Clamp32((int64_t{k.c.x2} - k.c.x1) / 2); }
// A circle of radius 0 draws its centre on the software screens and nothing on a prepared
// target.
bool CentreOnly(const Call& k) { return Radius(k) == 0; }
// A circle about the call's middle, its radius half the call's width, and two pixels' margin.
Footprint CircleFootprint(const Call& k) {
  const int64_t r = std::abs((int64_t{k.c.x2} - k.c.x1) / 2);
  return Box(Mid(k.c.x1, k.c.x2), Mid(k.c.y1, k.c.y2), Mid(k.c.x1, k.c.x2), Mid(k.c.y1, k.c.y2), r + 2);
}

uint32_t Colour(const Call& k) { return GetColor(230, 120 + (k.variant * 13) % 100, 40); }

constexpr Entry kEntries[] = {
    {"DrawGraph", true, [](const Call& k) { return DrawGraph(k.c.x1, k.c.y1, k.graph, k.transparent); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, int64_t{k.c.x1} + k.w, int64_t{k.c.y1} + k.h); }},
    {"DrawTurnGraph", true,
     [](const Call& k) { return rt::DrawTurnGraph(k.c.x1, k.c.y1, k.graph, k.transparent); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, int64_t{k.c.x1} + k.w, int64_t{k.c.y1} + k.h); }},
    {"DrawRectGraph", true,
     [](const Call& k) {
       return DrawRectGraph(k.c.x1, k.c.y1, 2, 1, Clamp32(int64_t{k.c.x2} - k.c.x1), Clamp32(int64_t{k.c.y2} - k.c.y1),
                            k.graph, k.transparent, 0);
     },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }},
    {"DrawRectGraph mirrored, the rectangle over the graph's edges", true,
     [](const Call& k) {
       return DrawRectGraph(k.c.x1, k.c.y1, -3, -2, Clamp32(int64_t{k.c.x2} - k.c.x1),
                            Clamp32(int64_t{k.c.y2} - k.c.y1), k.graph, k.transparent, 1);
     },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }},
    {"DrawGraphStretched", true,
     [](const Call& k) { return DrawGraphStretched(k.c.x1, k.c.y1, k.c.x2, k.c.y2, k.graph, k.transparent); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }},
    {"DrawRectGraphStretched", true,
     [](const Call& k) {
       return DrawRectGraphStretched(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 2, 1, k.w - 4, k.h - 3, k.graph,
                                     k.transparent);
     },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }},
    {"DrawRectGraphStretched, the rectangle over the graph's edges", true,
     [](const Call& k) {
       return DrawRectGraphStretched(k.c.x1, k.c.y1, k.c.x2, k.c.y2, -3, -2, k.w + 6, k.h + 4, k.graph,
                                     k.transparent);
     },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }},
    {"DrawGraphRotated", true,
     [](const Call& k) {
       return DrawGraphRotated(Clamp32(Mid(k.c.x1, k.c.x2)), Clamp32(Mid(k.c.y1, k.c.y2)), Scale(k),
                               kAngles[k.variant % 6], k.graph, k.transparent, k.variant % 2);
     },
     [](const Call& k) {
       const double reach = Scale(k) * std::hypot(k.w, k.h) / 2 + 8;
       const int64_t r = reach > 1e12 ? int64_t{1} << 40 : static_cast<int64_t>(reach);
       return Box(Mid(k.c.x1, k.c.x2), Mid(k.c.y1, k.c.y2), Mid(k.c.x1, k.c.x2), Mid(k.c.y1, k.c.y2), r);
     }},
    {"DrawGraphQuadF", true, [](const Call& k) { return DrawQuad(k, false); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }},
    {"DrawGraphQuadF twisted", true, [](const Call& k) { return DrawQuad(k, true); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }},
    {"DrawPolygon2D with a graph", true, [](const Call& k) { return DrawStrip(k, 0.0f, 1.0f, k.graph); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }, true},
    {"DrawPolygon2D with a graph, coordinates past its edges", true,
     [](const Call& k) { return DrawStrip(k, -0.5f, 1.5f, k.graph); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }, true},
    {"DrawPolygon2D without a graph", false,
     [](const Call& k) { return DrawStrip(k, 0.0f, 1.0f, rt::kPolygonNoTexture); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }, true},
    {"DrawLine", false, [](const Call& k) { return DrawLine(k.c.x1, k.c.y1, k.c.x2, k.c.y2, Colour(k)); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 1); }, false, nullptr, rt::PathShape::kLine},
    {"DrawLine three pixels thick", false,
     [](const Call& k) { return rt::DrawLineImpl(k.c.x1, k.c.y1, k.c.x2, k.c.y2, Colour(k), 3); },
     [](const Call& k) {
       // A line without length has no direction to lay its width across: it is refused, not
       // placed anywhere.
       if (k.c.x1 == k.c.x2 && k.c.y1 == k.c.y2) return Footprint{};
       return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2, 3);
     }, true},
    {"DrawBox filled", false,
     [](const Call& k) { return DrawBox(k.c.x1, k.c.y1, k.c.x2, k.c.y2, Colour(k), 1); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }, false, nullptr, rt::PathShape::kFillBox},
    {"DrawBox outline", false,
     [](const Call& k) { return DrawBox(k.c.x1, k.c.y1, k.c.x2, k.c.y2, Colour(k), 0); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, k.c.x2, k.c.y2); }, false, nullptr, rt::PathShape::kLineBox},
    {"DrawCircle filled", false,
     [](const Call& k) {
       return DrawCircle(Clamp32(Mid(k.c.x1, k.c.x2)), Clamp32(Mid(k.c.y1, k.c.y2)), Radius(k), Colour(k), 1);
     },
     CircleFootprint, false, CentreOnly, rt::PathShape::kCircle},
    {"DrawCircle outline", false,
     [](const Call& k) {
       return DrawCircle(Clamp32(Mid(k.c.x1, k.c.x2)), Clamp32(Mid(k.c.y1, k.c.y2)), Radius(k), Colour(k), 0);
     },
     CircleFootprint, false, CentreOnly, rt::PathShape::kCircle},
    {"DrawPixel", false, [](const Call& k) { return DrawPixel(k.c.x1, k.c.y1, Colour(k)); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, int64_t{k.c.x1} + 1, int64_t{k.c.y1} + 1); }, false, nullptr,
     rt::PathShape::kPixel},
    {"DrawString", false,
     [](const Call& k) { return DrawString(k.c.x1, k.c.y1, "Ab\x8a\xbf!", Colour(k), GetColor(0, 0, 255)); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, int64_t{k.c.x1} + 100, int64_t{k.c.y1} + 24); }},
    {"DrawFormatString", false,
     [](const Call& k) { return DrawFormatString(k.c.x1, k.c.y1, Colour(k), "%d:%s", k.variant, "xy"); },
     [](const Call& k) { return Box(k.c.x1, k.c.y1, int64_t{k.c.x1} + 100, int64_t{k.c.y1} + 24); }},
    {"DrawKeyInputString", false, [](const Call& k) { return DrawKeyInputString(k.c.x1, k.c.y1, k.keyInput); },
     [](const Call&) { return Footprint{}; }},
};

// Every shape the draw path draws has its rows here, so that a new shape is drawn over every
// edge and at the ends of the int range on every path as soon as the path has it.
constexpr bool EachPathShapeHasARow() {
  for (int shape = 0; shape < static_cast<int>(rt::PathShape::kCount); ++shape) {
    bool found = false;
    for (const Entry& e : kEntries) found = found || static_cast<int>(e.shape) == shape;
    if (!found) return false;
  }
  return true;
}
static_assert(EachPathShapeHasARow(), "each shape of rt::PathShape (draw_path.h) takes a row in kEntries");

// ---- The blend settings, taken in turn ----

struct Blend {
  int mode, param;
};
constexpr Blend kBlends[] = {{0, 0}, {1, 128}, {2, 160}, {3, 128}, {4, 200}, {1, 255}, {3, 255}};

// ---- The targets ----

enum class TargetKind { kBackWhole, kScreenGraph, kPartOfGraph, kLargeGraph, kNarrowArea, kMaskedBack, kFront };

const char* TargetName(TargetKind t) {
  switch (t) {
    case TargetKind::kBackWhole: return "the back screen";
    case TargetKind::kScreenGraph: return "a screen-sized graph, a smaller draw area";
    case TargetKind::kPartOfGraph: return "a part of a graph";
    case TargetKind::kLargeGraph: return "a graph taller than the screen, a smaller draw area";
    case TargetKind::kNarrowArea: return "the back screen, a draw area one pixel wide";
    case TargetKind::kMaskedBack: return "the back screen under a mask";
    case TargetKind::kFront: return "the front screen of a window away from the desktop's corner";
  }
  return "?";
}

constexpr TargetKind kTargets[] = {TargetKind::kBackWhole,  TargetKind::kScreenGraph, TargetKind::kPartOfGraph,
                                   TargetKind::kLargeGraph, TargetKind::kNarrowArea,  TargetKind::kMaskedBack,
                                   TargetKind::kFront};

constexpr RECT kInset{5, 4, kScreenW - 6, kScreenH - 5};
constexpr RECT kLargeInset{5, 4, kLargeW - 6, kLargeH - 5};
constexpr RECT kNarrow{30, 4, 31, kScreenH - 5};
// The part of the target graph that is itself a target: its place in its parent.
constexpr RECT kPartPlace{7, 6, kScreenW - 9, kScreenH - 8};
// The masked rectangles, in screen pixels.
constexpr RECT kMasked[] = {{10, 10, 20, 16}, {30, 20, 31, 40}, {40, 5, 60, 9}};

// A target ready for the cases: where the draws go, the store whose pixels are checked, the
// draw area in the target's own coordinates and, in the store's, which pixels no draw may
// change.
struct Target {
  TargetKind kind;
  Store store;
  RECT area;
  std::vector<int32_t> guarded;  // the pixels of the store no draw may change
  std::vector<uint32_t> background;
  int every = 1;                 // only every such place is drawn on this target
  bool moreGraphs = true;        // the graphs with an alpha channel and larger than the screen too
  bool pixels = true;            // the store is read: false, the sanitizers alone watch the draws
};

uint32_t BackgroundPixel(int x, int y) {
  return (uint32_t((x * 4 + 20) & 0xFF) << 16) | (uint32_t((y * 5 + 10) & 0xFF) << 8) | uint32_t((x * 3 + y * 7) & 0xFF);
}

// ---- The run ----

// What each case drew on the software display, by the case.
using Results = std::map<uint64_t, uint64_t>;

struct Outcome {
  int cases = 0;
  int failures = 0;
};

// One case: the target, the entry, the place and the graph drawn, and the settings taken in
// turn.
struct Case {
  const Target* target;
  size_t entry;
  const Geometry* place;
  size_t placeIndex;
  Kind kind;
  Blend blend;
  bool bright;

  uint64_t Key() const {
    return ((static_cast<uint64_t>(target->kind) * 64 + entry) * 4096 + placeIndex) * 8 + static_cast<uint64_t>(kind);
  }
  std::string Name() const {
    return std::string(TargetName(target->kind)) + " | " + kEntries[entry].name + " | " + KindName(kind) + " | " +
           place->name + " | blend " + std::to_string(blend.mode) + "," + std::to_string(blend.param) +
           (bright ? ", bright 255,160,64" : "");
  }
};

// The case being drawn, named when a sanitizer stops the run in it.
const Case* g_drawing = nullptr;
Path g_drawingPath = Path::kSoftware;

[[maybe_unused]] void NameTheCaseDrawn() {
  if (g_drawing) std::fprintf(stderr, "\nstopped while drawing: %s | %s\n", PathName(g_drawingPath), g_drawing->Name().c_str());
}

class Table {
 public:
  Table(Started& started, Results* reference) : started_(started), reference_(reference) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(NameTheCaseDrawn);
#endif
  }
  ~Table() { g_drawing = nullptr; }

  void All() {
    graphs_ = LoadGraphs(started_);
    for (Kind k : {Kind::kPlain, Kind::kAlpha, Kind::kPart, Kind::kLarge}) ASSERT_NE(graphs_[k], -1) << KindName(k);
    if (started_.path() == Path::kThreeD) {
      for (Kind k : {Kind::kTexture, Kind::kTexturePart, Kind::kTextureLarge}) {
        ASSERT_NE(graphs_[k], -1) << KindName(k);
        ASSERT_EQ(rt::GetGraphRecord(graphs_[k])->create.use3D, 1) << KindName(k);
      }
    }
    keyInput_ = MakeKeyInput(40, 0, 0, 0);
    ASSERT_NE(keyInput_, -1);
    ASSERT_EQ(SetKeyInputString("key input\x82\xa0", keyInput_), 0);
    rt::SetDrawValidGraphCreateFlag(1);
    screenGraph_ = rt::MakeGraph(kScreenW, kScreenH, 0, 0, 0);
    partParent_ = rt::MakeGraph(kScreenW, kScreenH, 0, 0, 0);
    ASSERT_NE(screenGraph_, -1);
    ASSERT_NE(partParent_, -1);
    partTarget_ = rt::DeriveGraph(kPartPlace.left, kPartPlace.top, kPartPlace.right - kPartPlace.left,
                                  kPartPlace.bottom - kPartPlace.top, partParent_);
    ASSERT_NE(partTarget_, -1);
    largeTarget_ = rt::MakeGraph(kLargeW, kLargeH, 0, 0, 0);
    rt::SetDrawValidGraphCreateFlag(0);
    ASSERT_NE(largeTarget_, -1);
    for (TargetKind t : kTargets) {
      Target target = Aim(t);
      ASSERT_TRUE(target.store.valid() || !target.pixels) << TargetName(t);
      Cases(target);
      Leave(target);
      if (::testing::Test::HasFatalFailure() || outcome_.failures > kMaxReported) return;
    }
  }
  const Outcome& outcome() const { return outcome_; }

 private:
  static constexpr int kMaxReported = 20;

  platform::DisplayDevice* Device() { return started_.device(); }

  Target Aim(TargetKind t) {
    Target target{t, Store(), RECT{0, 0, kScreenW, kScreenH}, {}, {}};
    int screen = kDrawScreenBack;
    int store = kDrawScreenBack;
    // The pixels of the store that lie inside the draw area.
    RECT open = target.area;
    switch (t) {
      case TargetKind::kScreenGraph: screen = store = screenGraph_; break;
      case TargetKind::kPartOfGraph: screen = partTarget_, store = partParent_; break;
      case TargetKind::kLargeGraph: screen = store = largeTarget_; break;
      case TargetKind::kFront:
        started_.MoveWindow(37, 23);
        screen = kDrawScreenFront;
        break;
      default: break;
    }
    EXPECT_EQ(SetDrawScreen(screen), 0) << TargetName(t);
    switch (t) {
      case TargetKind::kScreenGraph:
        EXPECT_EQ(rt::SetDrawArea(kInset.left, kInset.top, kInset.right, kInset.bottom), 0);
        target.area = open = kInset;
        break;
      case TargetKind::kPartOfGraph:
        target.area = RECT{0, 0, kPartPlace.right - kPartPlace.left, kPartPlace.bottom - kPartPlace.top};
        open = kPartPlace;
        break;
      case TargetKind::kLargeGraph:
        EXPECT_EQ(rt::SetDrawArea(kLargeInset.left, kLargeInset.top, kLargeInset.right, kLargeInset.bottom), 0);
        target.area = open = kLargeInset;
        break;
      case TargetKind::kNarrowArea:
        EXPECT_EQ(rt::SetDrawArea(kNarrow.left, kNarrow.top, kNarrow.right, kNarrow.bottom), 0);
        target.area = open = kNarrow;
        break;
      default:
        // The area goes back to the whole target (a target of the same size keeps the last).
        EXPECT_EQ(rt::SetDrawArea(0, 0, kScreenW, kScreenH), 0);
        break;
    }
    // The whole back screen and the screen-sized graph take every place and every graph; the
    // other targets every second or third place, and the small graphs.
    if (t != TargetKind::kBackWhole && t != TargetKind::kScreenGraph) {
      target.every = t == TargetKind::kNarrowArea || t == TargetKind::kFront ? 2 : 3;
      target.moreGraphs = false;
    }
    if (t == TargetKind::kFront) {
      // Drawn on in the window's place on the desktop; the sanitizers watch these draws.
      target.pixels = false;
      return target;
    }
    target.store = store == kDrawScreenBack ? Store::OfBackScreen(Device()) : Store::OfGraph(store, Device());
    const int w = target.store.width(), h = target.store.height();
    target.background.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        target.background[static_cast<size_t>(y) * w + x] = BackgroundPixel(x, y);
        if (x < open.left || x >= open.right || y < open.top || y >= open.bottom) target.guarded.push_back(y * w + x);
      }
    }
    if (t == TargetKind::kMaskedBack) {
      EXPECT_EQ(rt::CreateMaskScreen(1, 1), 0);
      rt::MaskState& mask = rt::GetMaskState();
      for (const RECT& r : kMasked) {
        for (int y = r.top; y < r.bottom; ++y) {
          std::memset(mask.data + y * mask.pitch + r.left, 1, static_cast<size_t>(r.right - r.left));
          for (int x = r.left; x < r.right; ++x) target.guarded.push_back(y * w + x);
        }
      }
      EXPECT_EQ(rt::SetUseMaskScreenFlag(1), 0);
    }
    return target;
  }

  void Leave(const Target& target) {
    if (target.kind == TargetKind::kMaskedBack) rt::EndMaskScreen();
    SetDrawScreen(kDrawScreenBack);
  }

  // Whether the path draws this entry and graph in software as the software display does, so
  // that its pixels must be the software display's.
  bool DrawnInSoftware(const Entry& e, Kind kind, const Call& call) const {
    if (e.polygon || (e.pathsDiffer && e.pathsDiffer(call))) return false;
    if (started_.path() != Path::kThreeD) return true;
    return e.takesGraph && (kind == Kind::kPlain || kind == Kind::kAlpha || kind == Kind::kPart || kind == Kind::kLarge);
  }

  void Cases(const Target& target) {
    const std::vector<Geometry> places = Places(target.area);
    int index = 0;
    for (size_t entry = 0; entry < std::size(kEntries); ++entry) {
      const Entry& e = kEntries[entry];
      std::vector<Kind> kinds = {Kind::kNone};
      if (e.takesGraph) {
        kinds = {Kind::kPlain, Kind::kPart};
        if (target.moreGraphs) kinds.insert(kinds.end(), {Kind::kAlpha, Kind::kLarge});
        if (started_.path() == Path::kThreeD) {
          kinds.insert(kinds.end(), {Kind::kTexture, Kind::kTexturePart});
          if (target.moreGraphs) kinds.push_back(Kind::kTextureLarge);
        }
      }
      for (size_t p = 0; p < places.size(); ++p) {
        // Each place comes in four orders of its corners (a draw at a point takes them as
        // four points).
        if ((p / 4) % target.every != 0) continue;
        ++index;
        uint64_t plainHash = 0;
        for (Kind kind : kinds) {
          const Case c{&target, entry, &places[p], p, kind, kBlends[index % std::size(kBlends)], (index / 7) % 3 == 1};
          const bool large = kind == Kind::kLarge || kind == Kind::kTextureLarge;
          const Call call{places[p], kind == Kind::kNone ? -1 : graphs_[kind], large ? kLargeW : kPictureW,
                          large ? kLargeH : kPictureH, index % 2, index, keyInput_};
          const uint64_t hash = Draw(c, call);
          ++outcome_.cases;
          if (kind == Kind::kPlain) plainHash = hash;
          if (kind == Kind::kPart && target.pixels && hash != plainHash) Fail(c, "the part drew other pixels than a graph of its pixels");
          if (reference_ && target.pixels && DrawnInSoftware(e, kind, call)) {
            if (started_.path() == Path::kSoftware) {
              (*reference_)[c.Key()] = hash;
            } else {
              auto found = reference_->find(c.Key());
              if (found != reference_->end() && found->second != hash) Fail(c, "other pixels than the software display's");
            }
          }
          if (outcome_.failures > kMaxReported) return;
        }
      }
    }
  }

  uint64_t Draw(const Case& c, const Call& call) {
    const Target& target = *c.target;
    const Entry& e = kEntries[c.entry];
    if (target.pixels) target.store.Write(target.background);
    SetDrawBlendMode(c.blend.mode, c.blend.param);
    SetDrawBright(255, c.bright ? 160 : 255, c.bright ? 64 : 255);
    if (started_.device()) {
      started_.device()->calls.clear();
      started_.device()->draws.clear();
    }
    g_drawing = &c;
    g_drawingPath = started_.path();
    const int result = e.draw(call);
    if (started_.path() == Path::kThreeD) rt::DrawingPath().SendDeviceBatch();
    g_drawing = nullptr;
    SetDrawBlendMode(0, 0);
    SetDrawBright(255, 255, 255);
    if (started_.path() == Path::kThreeD) CheckDeviceDraws(c, call);
    if (!target.pixels) return 0;
    target.store.Read(&after_);
    if (after_.size() != target.background.size()) {
      Fail(c, "the target could not be read");
      return 0;
    }
    const int w = target.store.width();
    auto where = [&](int64_t i) { return "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + ")"; };
    const int64_t guarded = FirstChange(target.background, after_, &target.guarded);
    if (guarded >= 0) Fail(c, "changed the pixel " + where(guarded) + ", outside the draw area or masked");
    const Footprint f = e.footprint(call);
    const RECT& a = target.area;
    if (f.known && (f.right <= a.left || f.left >= a.right || f.bottom <= a.top || f.top >= a.bottom)) {
      const int64_t changed = FirstChange(target.background, after_, nullptr);
      if (changed >= 0) Fail(c, "a draw wholly outside the draw area changed the pixel " + where(changed));
      const bool prepared = started_.path() == Path::kSurfaces || started_.path() == Path::kThreeD;
      if (result != 0 && !(prepared && result == -1)) {
        Fail(c, "a draw wholly outside returned " + std::to_string(result));
      }
    }
    return Hash(after_);
  }

  // The 3D side's vertices: numbers, and texture coordinates inside the drawn graph's pieces.
  void CheckDeviceDraws(const Case& c, const Call& call) {
    const rt::GraphRecord* graph = call.graph != -1 ? rt::GetGraphRecord(call.graph) : nullptr;
    float minU = 0, minV = 0, maxU = 0, maxV = 0;
    bool pieces = false;
    if (graph && graph->create.use3D && !kEntries[c.entry].polygon) {
      pieces = true;
      minU = minV = 1e9f;
      maxU = maxV = -1e9f;
      for (int i = 0; i < graph->surfaceCount; ++i) {
        const rt::Surface3DData* piece = rt::GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
        if (!piece) continue;
        for (const rt::Surface3DVertex& v : piece->vertex) {
          minU = std::min(minU, v.u), maxU = std::max(maxU, v.u);
          minV = std::min(minV, v.v), maxV = std::max(maxV, v.v);
        }
      }
    }
    constexpr float kSlack = 1e-4f;
    for (const auto& draw : started_.device()->draws) {
      const int size = platform::VertexSize(draw.layout);
      if (size <= 0) continue;
      const int sets = static_cast<int>((draw.layout >> platform::kVertexTexCountShift) & 0xF);
      for (int i = 0; i < draw.count; ++i) {
        const uint8_t* v = draw.vertices.data() + static_cast<size_t>(i) * size;
        float xyz[4];
        std::memcpy(xyz, v, sizeof xyz);
        for (float f : xyz) {
          if (!std::isfinite(f)) {
            Fail(c, "a vertex of the 3D side is not a number");
            return;
          }
        }
        if (!pieces || sets == 0) continue;
        float uv[2];
        std::memcpy(uv, v + size - 8, 8);  // the graph's set is the last
        if (uv[0] < minU - kSlack || uv[0] > maxU + kSlack || uv[1] < minV - kSlack || uv[1] > maxV + kSlack) {
          Fail(c, "the 3D side read the texture at (" + std::to_string(uv[0]) + ", " + std::to_string(uv[1]) +
                      "), outside the graph's pieces");
          return;
        }
      }
    }
  }

  void Fail(const Case& c, const std::string& what) {
    ++outcome_.failures;
    if (outcome_.failures <= kMaxReported) ADD_FAILURE() << PathName(started_.path()) << " | " << c.Name() << ": " << what;
  }

  Started& started_;
  Results* reference_;
  Graphs graphs_;
  int keyInput_ = -1;
  int screenGraph_ = -1;
  int partTarget_ = -1;
  int partParent_ = -1;
  int largeTarget_ = -1;
  std::vector<uint32_t> after_;
  Outcome outcome_;
};

TEST(DrawBounds, EveryDrawStaysInsideItsSourceAndTargetOnEveryPath) {
  Results reference;
  for (Path path : {Path::kSoftware, Path::kDeviceSoftware, Path::kSurfaces, Path::kThreeD}) {
    SCOPED_TRACE(PathName(path));
    Started started(path);
    ASSERT_TRUE(started.started());
    Table table(started, &reference);
    table.All();
    RecordProperty(PathName(path), table.outcome().cases);
    if (HasFatalFailure()) return;
  }
}

// The stretched draws of the report, on the game's screen: a 20 x 12 graph drawn mirrored
// with its corners bottom first, far past the bottom, and a rectangle of a 294 x 113 graph
// drawn mirrored past the bottom. In every blend mode the device's surfaces and the device
// with its 3D side draw the software display's pixels (they read only the graph's), and the
// mirrored picture shows its bottom row on top.
TEST(DrawBounds, TheReportedMirroredStretchesDrawWhatTheSoftwareDisplayDraws) {
  struct Reported {
    const char* what;
    int (*draw)(int small, int large);
  };
  const Reported kReported[] = {
      {"DrawGraphStretched(0, 650, 800, -50)", [](int g, int) { return DrawGraphStretched(0, 650, 800, -50, g, 0); }},
      {"DrawGraphStretched(0, 1267, 300, -96)", [](int g, int) { return DrawGraphStretched(0, 1267, 300, -96, g, 0); }},
      {"DrawRectGraphStretched(100, 700, 0, 0, 28, 47, 47, 58)",
       [](int, int g) { return DrawRectGraphStretched(100, 700, 0, 0, 28, 47, 47, 58, g, 1); }},
  };
  const Picture small = Sprite(false, 20, 12), large = Sprite(false, 294, 113);
  std::vector<uint64_t> reference;
  for (Path path : {Path::kSoftware, Path::kSurfaces, Path::kThreeD}) {
    SCOPED_TRACE(PathName(path));
    Started started(path, 800, 600);
    ASSERT_TRUE(started.started());
    WriteFileBytes(started.dir().File("a.png"), MakePng(small));
    WriteFileBytes(started.dir().File("b.png"), MakePng(large));
    const int a = LoadGraph("a.png", 1), b = LoadGraph("b.png", 1);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    const Store store = Store::OfBackScreen(started.device());
    std::vector<uint32_t> background(800 * 600), after;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) background[static_cast<size_t>(y) * 800 + x] = BackgroundPixel(x, y);
    }
    size_t next = 0;
    for (size_t call = 0; call < std::size(kReported); ++call) {
      const Reported& r = kReported[call];
      for (const Blend& blend : kBlends) {
        store.Write(background);
        SetDrawBlendMode(blend.mode, blend.param);
        EXPECT_EQ(r.draw(a, b), 0) << r.what << ", blend " << blend.mode << "," << blend.param;
        SetDrawBlendMode(0, 0);
        store.Read(&after);
        if (path == Path::kSoftware) {
          reference.push_back(Hash(after));
          if (call == 0 && blend.mode == 0) {
            // The screen's top row lies 50 of the 700 rows down the mirrored picture: its
            // bottom row.
            const Rgba p = small.At(0, 11);
            EXPECT_EQ(after[5] & kColourBits, uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b);
          }
        } else {
          EXPECT_EQ(Hash(after), reference[next]) << r.what << ", blend " << blend.mode << "," << blend.param;
        }
        ++next;
      }
    }
  }
}

}  // namespace
}  // namespace draw_bounds
