/*
 * Implements the public draws. Each one returns 0 when drawing is off, finds and checks its graph,
 * brings a movie graph's frame up to date, works out the rectangle the draw changes, and hands the
 * draw to RunDraw. RunDraw waits while the program is inactive, wraps the draw in the mask layer's
 * begin and end for that rectangle, and presents that rectangle when the software front screen is
 * drawn on. Graphs made for the 3D side go through D3DDrawOnTarget, other graphs through the back
 * end's G_DD_ and G_SOFT_ routines, and shapes through DrawingPath's Put methods. Draws of part of
 * a graph narrow the draw area with NarrowedDrawArea for as long as they run and forward to the
 * whole-graph draws.
 */
#include "runtime/display/draw_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/core/memory.h"
#include "runtime/core/window.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/display/direct3d.h"
#include "runtime/image/display_state.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_flip.h"
#include "runtime/image/graph_table.h"
#include "runtime/movie/movie.h"
#include "runtime/softrender/blend_tables.h"
#include "runtime/display/soft_draw_transformed.h"

namespace rt {
namespace {

// The dirty rectangle of a rotated graph is widened this much on every side.
constexpr double kRotatedDirtyMargin = 5.0;
// Polygons widen their changed rectangle by one pixel on each side.
constexpr float kPolygonDirtyMargin = 1.0f;

// While either flag is set the public draws return 0 before checking their graph, so a bad handle
// is not reported then.
bool DrawingOff() {
  const DrawState& s = GetDrawState();
  return s.drawSuppressed || s.drawAreaEmpty;
}

// A graph that may be drawn: valid, and, while a blend graph is set, no larger than it.
const GraphRecord* DrawableGraph(int graph) {
  const GraphRecord* record = GetGraphRecord(graph);
  if (!record) return nullptr;
  if (GetDrawState().blendGraph != -1 && CheckBlendGraphSize(record) != 0) return nullptr;
  return record;
}

bool DrawsOnSoftwareFront() {
  // Only a path that shows front-screen draws at once, and only while the front screen is the draw
  // screen.
  return CurrentDrawPath().ShowsFrontScreenDraws() && GetDrawState().drawScreen == kFrontScreen;
}

// The rectangle a draw changes is needed when the mask layer or the window (for the
// software front screen) must follow the draw.
bool NeedsDirtyRect() { return GetDrawState().maskDrawActive || DrawsOnSoftwareFront(); }

// NaN gives 0, values beyond the int range are pinned to its ends, and the rest are truncated
// toward zero.
int SaturateToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The right and bottom edges are the larger coordinates themselves, not one past them.
RECT Ordered(int x1, int y1, int x2, int y2) {
  return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Steps 4 and 7 to 11 of every draw: wait while inactive, the mask layer around the draw,
// and the software front screen kept in step with the window.
template <class Draw>
int RunDraw(const RECT& dirty, Draw draw) {
  // The wait comes first, so neither the mask nor the front screen is touched while the program is
  // inactive.
  WaitWhileInactive();
  const bool mask = GetDrawState().maskDrawActive != 0;
  const bool front = DrawsOnSoftwareFront();
  // The mask begin and end are given the same rectangle, one before the draw and one after it.
  if (mask) BeginMaskDrawRect(dirty.left, dirty.top, dirty.right, dirty.bottom);
  // A stale software front screen is read back from the window first, so the draw lands on what
  // the window shows before its rectangle is presented back.
  if (front && GetScreenStateRecord().frontScreenStale) FetchFrontScreenFromWindow();
  const int result = draw();
  if (mask) EndMaskDrawRect(dirty.left, dirty.top, dirty.right, dirty.bottom);
  // Only the changed rectangle is presented, not the whole front screen.
  if (front) PresentFrontScreenRect(&dirty);
  return result;
}

RECT RotatedDirtyRect(int x, int y, double scale, double angle, const GraphRecord& graph) {
  // The halves use integer division, so an odd size puts the extra pixel on the right or bottom:
  // width 5 gives corners at -2 and 3.
  const int hw = graph.width / 2;
  const int hh = graph.height / 2;
  const double corners[4][2] = {{static_cast<double>(-hw), static_cast<double>(-hh)},
                                {static_cast<double>(graph.width - hw), static_cast<double>(-hh)},
                                {static_cast<double>(-hw), static_cast<double>(graph.height - hh)},
                                {static_cast<double>(graph.width - hw), static_cast<double>(graph.height - hh)}};
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double minX = std::numeric_limits<double>::max(), minY = minX;
  double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
  for (const auto& p : corners) {
    // Each corner is rotated by the angle, in radians, then scaled and moved to (x,y); a 10x10
    // graph at (100,100) with angle 0 and scale 1 spans 95..105, which the margin widens to
    // {90,90,110,110}.
    const double px = (p[0] * c - p[1] * s) * scale + x;
    const double py = (p[1] * c + p[0] * s) * scale + y;
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  return RECT{SaturateToInt(minX - kRotatedDirtyMargin), SaturateToInt(minY - kRotatedDirtyMargin),
              SaturateToInt(maxX + kRotatedDirtyMargin), SaturateToInt(maxY + kRotatedDirtyMargin)};
}

// Narrows the draw area for one forwarded draw and puts it back afterwards.
class NarrowedDrawArea {
 public:
  // The integer area and its float copy are both saved, and both are written back by the
  // destructor.
  explicit NarrowedDrawArea(RECT area) {
    DrawState& s = GetDrawState();
    savedArea_ = s.drawArea;
    std::copy(s.drawAreaF, s.drawAreaF + 4, savedAreaF_);
    // The device's viewport is not narrowed: the draws clip against the area themselves, and
    // a viewport change for every cut rectangle would end the device's scene each time.
    D3DHoldViewportArea(&savedArea_);
    // The requested rectangle goes through ClipRectImpl with the saved area before it becomes the
    // draw area, and the float copy is set to match.
    ClipRectImpl(&area, &savedArea_);
    s.drawArea = area;
    s.drawAreaF[0] = static_cast<float>(area.left);
    s.drawAreaF[1] = static_cast<float>(area.top);
    s.drawAreaF[2] = static_cast<float>(area.right);
    s.drawAreaF[3] = static_cast<float>(area.bottom);
  }
  // The object lives on the caller's stack, so the forwarded draw runs inside the narrowed area
  // and the old area returns on every exit; passing null releases the viewport hold.
  ~NarrowedDrawArea() {
    DrawState& s = GetDrawState();
    s.drawArea = savedArea_;
    std::copy(savedAreaF_, savedAreaF_ + 4, s.drawAreaF);
    D3DHoldViewportArea(nullptr);
  }
  // Copying is deleted so that the saved area is written back only once.
  NarrowedDrawArea(const NarrowedDrawArea&) = delete;
  NarrowedDrawArea& operator=(const NarrowedDrawArea&) = delete;

 private:
  RECT savedArea_;
  float savedAreaF_[4];
};

// The product comes from BlendMulTable, indexed by the factor and then the value, each masked to 8
// bits.
uint32_t ScaleChannel(uint32_t value, uint32_t factor) { return BlendMulTable[factor & 0xFF][value & 0xFF]; }

}  // namespace

int DrawGraphImpl(int x, int y, int graph, int transparent) {
  if (DrawingOff()) return 0;
  const GraphRecord* record = DrawableGraph(graph);
  if (!record) return -1;
  // A movie graph's current frame is copied in before the draw reads its pixels.
  if (record->movieHandle >= 0) UpdateMovieToGraph(graph, 0);
  // The changed rectangle runs from (x,y) over the graph's size, saturated at the int maximum.
  const RECT dirty{x, y, SaturateToInt(static_cast<double>(x) + record->width), SaturateToInt(static_cast<double>(y) + record->height)};
  return RunDraw(dirty, [&] {
    if (record->create.use3D) {
      return D3DDrawOnTarget(dirty, [&] {
        return G_D3D_DrawGraph(static_cast<float>(x), static_cast<float>(y), record, transparent, 1);
      });
    }
    return G_DD_DrawGraphF(x, y, record, transparent, 1);
  });
}

int DrawGraphStretchedImpl(int x1, int y1, int x2, int y2, int graph, int transparent) {
  if (DrawingOff()) return 0;
  const GraphRecord* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movieHandle >= 0) UpdateMovieToGraph(graph, 0);
  // Unlike a line, the stretched rectangle does not add one to its right and bottom edges.
  const RECT dirty = Ordered(x1, y1, x2, y2);
  return RunDraw(dirty, [&] {
    if (record->create.use3D) {
      return D3DDrawOnTarget(dirty, [&] {
        return G_D3D_DrawGraphStretched(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                        static_cast<float>(y2), record, transparent, 1);
      });
    }
    return G_SOFT_DrawGraphStretched(x1, y1, x2, y2, record, transparent, 1, -1);
  });
}

int DrawTurnGraph(int x, int y, int graph, int transparent) {
  const GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  // The corners are given swapped on x, which draws the graph mirrored at its own size: x=10 and
  // width 32 stretch from 42 to 10.
  return DrawGraphStretchedImpl(SaturateToInt(static_cast<double>(x) + record->width), y, x,
                                SaturateToInt(static_cast<double>(y) + record->height), graph, transparent);
}

int DrawGraphRotatedImpl(int x, int y, double scale, double angle, int graph, int transparent, int turn) {
  return DrawGraphRotatedF(static_cast<float>(x), static_cast<float>(y), scale, angle, graph, transparent, turn);
}

int DrawGraphRotatedF(float x, float y, double scale, double angle, int graph, int transparent, int turn) {
  if (DrawingOff()) return 0;
  const GraphRecord* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movieHandle >= 0) UpdateMovieToGraph(graph, 0);
  // The rotated rectangle is worked out only when the mask or the software front screen must
  // follow the draw, or when a 3D graph draws with blend mode 3; otherwise it stays empty.
  const RECT dirty = NeedsDirtyRect() || (record->create.use3D && GetDrawState().blendMode == 3)
                         ? RotatedDirtyRect(SaturateToInt(x), SaturateToInt(y), scale, angle, *record)
                         : RECT{0, 0, 0, 0};
  return RunDraw(dirty, [&] {
    if (record->create.use3D) {
      return D3DDrawOnTarget(dirty,
                             [&] { return G_D3D_DrawGraphRotated(x, y, scale, angle, record, transparent, turn); });
    }
    return G_SOFT_DrawGraphRotated(x, y, scale, angle, record, transparent, turn);
  });
}

int DrawGraphQuadF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph,
                   int transparent) {
  if (DrawingOff()) return 0;
  const GraphRecord* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movieHandle >= 0) UpdateMovieToGraph(graph, 0);
  const float xs[4] = {x1, x2, x3, x4};
  const float ys[4] = {y1, y2, y3, y4};
  int minX = 0xFFFFFF, minY = 0xFFFFFF, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // The quad's integer bounds come from its corners, each truncated toward zero.
    minX = std::min(minX, SaturateToInt(xs[i])), maxX = std::max(maxX, SaturateToInt(xs[i]));
    minY = std::min(minY, SaturateToInt(ys[i])), maxY = std::max(maxY, SaturateToInt(ys[i]));
  }
  // Both ends of each span of the two triangles are drawn: the rectangle reaches one column
  // past the largest x (the bottom corner's row is not drawn).
  const RECT dirty{minX, minY, SaturateToInt(static_cast<double>(maxX) + 1), maxY};
  return RunDraw(dirty, [&] {
    if (record->create.use3D) {
      // Both branches get the third and fourth corners swapped, (x4,y4) before (x3,y3).
      return D3DDrawOnTarget(
          dirty, [&] { return G_D3D_DrawGraphQuad(x1, y1, x2, y2, x4, y4, x3, y3, record, transparent); });
    }
    return G_SOFT_DrawGraphQuad(x1, y1, x2, y2, x4, y4, x3, y3, record, transparent);
  });
}

int DrawRectGraphImpl(int x, int y, int srcX, int srcY, int width, int height, int graph, int transparent, int turn) {
  // The graph's width is needed only to place a turned graph.
  int graphWidth = 0;
  if (turn) {
    const GraphRecord* record = GetGraphRecord(graph);
    if (!record) return -1;
    graphWidth = record->width;
  }
  // The draw area is narrowed to the destination rectangle for the whole forwarded draw.
  const NarrowedDrawArea narrowed(RECT{x, y, SaturateToInt(static_cast<double>(x) + width), SaturateToInt(static_cast<double>(y) + height)});
  const int top = SaturateToInt(static_cast<double>(y) - srcY);
  // The whole graph is placed at x - srcX, so source column srcX lands on x and only the narrowed
  // area shows.
  if (!turn) return DrawGraphImpl(SaturateToInt(static_cast<double>(x) - srcX), top, graph, transparent);
  // With the graph mirrored, source column srcX must land on the area's right end: a 64-wide
  // graph, x=100, srcX=16 and width 32 put the left edge at 84, so source columns 47..16 fill
  // 100..131.
  return DrawTurnGraph(SaturateToInt(static_cast<double>(x) - graphWidth + srcX + width), top, graph, transparent);
}

int DrawRectGraphStretchedImpl(int x1, int y1, int x2, int y2, int srcX, int srcY, int srcWidth, int srcHeight,
                               int graph, int transparent) {
  const GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  // The scale divides by the source size: an empty source has no scale.
  if (srcWidth <= 0 || srcHeight <= 0) return -1;
  // The flips are recorded before the corners are sorted, so the sorted pair can still be drawn
  // mirrored.
  const bool flipX = x2 < x1;
  const bool flipY = y2 < y1;
  if (flipX) std::swap(x1, x2);
  if (flipY) std::swap(y1, y2);
  const NarrowedDrawArea narrowed(RECT{x1, y1, x2, y2});
  // Destination size over source size per axis: 200 pixels for a 50-pixel source gives a scale of
  // 4.
  const double sx = (static_cast<double>(x2) - x1) / srcWidth;
  const double sy = (static_cast<double>(y2) - y1) / srcHeight;
  // The parts of the whole graph before and after the source rectangle are scaled and truncated;
  // with srcX=10, a 100-wide graph and scale 4 they are 40 and 360, so the graph spans x1-40 to
  // x1+360.
  const int leftPart = SaturateToInt(std::trunc(srcX * sx));
  const int rightPart = SaturateToInt(std::trunc((static_cast<double>(record->width) - srcX) * sx));
  const int topPart = SaturateToInt(std::trunc(srcY * sy));
  const int bottomPart = SaturateToInt(std::trunc((static_cast<double>(record->height) - srcY) * sy));
  // When flipped, the parts are measured from x2 the other way, so left ends up larger than right
  // and the stretched draw is mirrored.
  const int left = flipX ? SaturateToInt(static_cast<double>(x2) + leftPart) : SaturateToInt(static_cast<double>(x1) - leftPart);
  const int right = flipX ? SaturateToInt(static_cast<double>(x2) - rightPart) : SaturateToInt(static_cast<double>(x1) + rightPart);
  const int top = flipY ? SaturateToInt(static_cast<double>(y2) + topPart) : SaturateToInt(static_cast<double>(y1) - topPart);
  const int bottom = flipY ? SaturateToInt(static_cast<double>(y2) - bottomPart) : SaturateToInt(static_cast<double>(y1) + bottomPart);
  return DrawGraphStretchedImpl(left, top, right, bottom, graph, transparent);
}

int DrawPolygon2D(const PolygonInputVertex* vertices, int count, int type, int graph, int transparent) {
  if (DrawingOff()) return 0;
  const GraphRecord* record = nullptr;
  if (graph != kPolygonNoTexture) {
    record = DrawableGraph(graph);
    if (!record) return -1;
    if (record->movieHandle >= 0) UpdateMovieToGraph(graph, 0);
  }
  // The vertex check comes after the graph's lookup and movie update.
  if (!vertices || count < 0) return -1;
  int triangles = 0;
  switch (type) {
    // A list needs a multiple of three vertices (zero passes with no triangles); a strip or fan
    // with n vertices gives n-2 triangles; an unknown type returns 0 without drawing.
    case kPolygonTriangleList:
      if (count % 3 != 0) return -1;
      triangles = count / 3;
      break;
    case kPolygonTriangleStrip:
    case kPolygonTriangleFan:
      if (count < 3) return -1;
      triangles = count - 2;
      break;
    default:
      return 0;
  }

  const DrawState& state = GetDrawState();
  auto* converted = static_cast<PolygonVertex*>(RT_ALLOC(sizeof(PolygonVertex) * static_cast<size_t>(count)));
  auto* list = static_cast<VertexTriple*>(RT_ALLOC(sizeof(VertexTriple) * static_cast<size_t>(triangles)));
  // If either allocation fails, both are freed and the draw returns -1.
  if (!converted || !list) {
    MemFree(converted);
    MemFree(list);
    return -1;
  }
  // When the front client rectangle is offset, its top-left corner is added to every vertex.
  const RECT& offset = state.frontClientRect;
  const bool moved = offset.left != 0 || offset.top != 0;
  const uint32_t bright = state.brightColor;
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  for (int i = 0; i < count; ++i) {
    const PolygonInputVertex& in = vertices[i];
    PolygonVertex& v = converted[i];
    v.x = moved ? in.x + static_cast<float>(offset.left) : in.x;
    v.y = moved ? in.y + static_cast<float>(offset.top) : in.y;
    // Screen-space vertices: z 0 and rhw 1.
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.u = in.u;
    v.v = in.v;
    // Each channel is scaled by its byte of brightColor: blue by the low byte, green by the next,
    // red by the third; alpha is scaled by the blend parameter unless blend mode is 0.
    const uint32_t b = ScaleChannel(in.b, bright);
    const uint32_t g = ScaleChannel(in.g, bright >> 8);
    const uint32_t r = ScaleChannel(in.r, bright >> 16);
    const uint32_t a = state.blendMode == 0 ? in.a : ScaleChannel(in.a, static_cast<uint32_t>(state.blendParam));
    // The colour is packed with alpha in the top byte, then red, green and blue.
    v.color = a << 24 | r << 16 | g << 8 | b;
    // The bounds come from the input coordinates, without the client offset.
    minX = std::min(minX, in.x), maxX = std::max(maxX, in.x);
    minY = std::min(minY, in.y), maxY = std::max(maxY, in.y);
  }
  for (int t = 0; t < triangles; ++t) {
    VertexTriple& out = list[t];
    if (type == kPolygonTriangleList) {
      out = VertexTriple{{converted[3 * t], converted[3 * t + 1], converted[3 * t + 2]}};
    } else if (type == kPolygonTriangleStrip) {
      // For a strip, t=1 gives (3,2,1), t=2 gives (4,2,3) and t=3 gives (5,4,3).
      if (t == 0) {
        out = VertexTriple{{converted[0], converted[1], converted[2]}};
      } else if (t % 2 == 1) {
        out = VertexTriple{{converted[t + 2], converted[t + 1], converted[t]}};
      } else {
        out = VertexTriple{{converted[t + 2], converted[t], converted[t + 1]}};
      }
    } else {
      // A fan turns around vertex 0: t=1 gives (3,0,2).
      const int i = t + 2;
      out = t == 0 ? VertexTriple{{converted[0], converted[1], converted[2]}}
                   : VertexTriple{{converted[i], converted[0], converted[i - 1]}};
    }
  }
  const RECT dirty{SaturateToInt(minX - kPolygonDirtyMargin), SaturateToInt(minY - kPolygonDirtyMargin),
                   SaturateToInt(maxX + kPolygonDirtyMargin), SaturateToInt(maxY + kPolygonDirtyMargin)};
  const int result = RunDraw(dirty, [&] {
    if (record && record->create.use3D) {
      return D3DDrawOnTarget(dirty, [&] { return G_D3D_DrawPolygon(list, triangles, record, transparent, 0, 0); });
    }
    // An untextured polygon, with a null record, always takes this route, with the widened bounds
    // as its changed rectangle.
    return G_DD_DrawPolygon(list, triangles, record, transparent, 1, 0, dirty);
  });
  // The buffers are freed after RunDraw returns, whatever it returned.
  MemFree(converted);
  MemFree(list);
  return result;
}

int DrawLineImpl(int x1, int y1, int x2, int y2, uint32_t color, int thickness) {
  // Thick lines go to the polygon route before the drawing-off check, which DrawPolygon2D makes
  // itself.
  if (thickness > 1) return DrawThickLine(x1, y1, x2, y2, color, thickness);
  if (DrawingOff()) return 0;
  RECT dirty = Ordered(x1, y1, x2, y2);
  // One is added to the right and bottom edges so that the end pixels lie inside the rectangle.
  dirty.right = SaturateToInt(static_cast<double>(dirty.right) + 1);
  dirty.bottom = SaturateToInt(static_cast<double>(dirty.bottom) + 1);
  return RunDraw(dirty, [&] { return DrawingPath().PutLine(x1, y1, x2, y2, color); });
}

int DrawThickLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness) {
  // A thickness below 1 is raised to 1.
  if (thickness < 1) thickness = 1;
  const double dx = static_cast<double>(x2) - x1;
  const double dy = static_cast<double>(y2) - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  // The width is laid across the line's direction, which a line without length has not.
  if (length == 0.0) return -1;
  // This is the offset of half the thickness across the line: (0,0)-(10,0) with thickness 4 gives
  // px 0 and py -2, so the band spans y -2 to 2.
  const float px = static_cast<float>(dy * thickness * 0.5 / length);
  const float py = static_cast<float>(-dx * thickness * 0.5 / length);
  int r = 0, g = 0, b = 0;
  GetColorComponents(color, &r, &g, &b);
  const uint8_t cb = static_cast<uint8_t>(b), cg = static_cast<uint8_t>(g), cr = static_cast<uint8_t>(r);
  const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  const float fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  // Drawn as a strip, the order (start+, end+, start-, end-) gives two triangles that cover the
  // band, with alpha 255.
  const PolygonInputVertex quad[4] = {
      {fx1 + px, fy1 + py, 0.0f, 0.0f, cb, cg, cr, 255},
      {fx2 + px, fy2 + py, 0.0f, 0.0f, cb, cg, cr, 255},
      {fx1 - px, fy1 - py, 0.0f, 0.0f, cb, cg, cr, 255},
      {fx2 - px, fy2 - py, 0.0f, 0.0f, cb, cg, cr, 255},
  };
  // The polygon's result is not passed on; a thick line reports 0 once it has a length.
  DrawPolygon2D(quad, 4, kPolygonTriangleStrip, kPolygonNoTexture, 0);
  return 0;
}

int DrawBoxImpl(int x1, int y1, int x2, int y2, uint32_t color, int fillFlag) {
  return fillFlag ? DrawFillBox(x1, y1, x2, y2, color) : DrawLineBox(x1, y1, x2, y2, color);
}

int DrawFillBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (DrawingOff()) return 0;
  // The box's changed rectangle is its ordered corners, with no edge widened.
  return RunDraw(Ordered(x1, y1, x2, y2), [&] { return DrawingPath().PutFillBox(x1, y1, x2, y2, color); });
}

int DrawLineBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (DrawingOff()) return 0;
  return RunDraw(Ordered(x1, y1, x2, y2), [&] { return DrawingPath().PutLineBox(x1, y1, x2, y2, color); });
}

int DrawCircleImpl(int x, int y, int radius, uint32_t color, int fillFlag) {
  if (DrawingOff()) return 0;
  return RunDraw(CircleDirtyRect(x, y, radius),
                 [&] { return DrawingPath().PutCircle(x, y, radius, color, fillFlag); });
}

int DrawPixelImpl(int x, int y, uint32_t color) {
  if (DrawingOff()) return 0;
  // The pixel's changed rectangle is one pixel, saturated at the int maximum.
  const RECT dirty{x, y, SaturateToInt(static_cast<double>(x) + 1), SaturateToInt(static_cast<double>(y) + 1)};
  return RunDraw(dirty, [&] { return DrawingPath().PutPixel(x, y, color); });
}

}  // namespace rt
