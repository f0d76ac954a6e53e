// The way the draws reach the screens, chosen again whenever one of its inputs changes. One
// implementation serves each kind of screen (DrawPathKind): none yet; software images the
// window shows; software images copied onto the display device; the device's surfaces
// drawn through the software raster routines (the DirectDraw-style back end); and those
// surfaces with the device's 3D side, which takes the shapes itself when asked. A public
// draw works out its rectangle and calls the chosen path's Put method for it
// (DrawPixelImpl -> DrawingPath().PutPixel); the path decides how it reaches the screen.
// The back end's public routines (G_DD_), the clear, the target change and the presentation
// keep their names and call through the chosen one; the path calls none of them back (it
// stands below the flip and the 3D side, which it reaches only through the device path's
// overrides of SendDeviceBatch and EndScene3D, and below the rest of the display, which lends
// it the device path and the restore after a lost present: DrawPathHooks; what it needs of the
// device and the screen mode lies in screen_present.h and screen_format.h, on its floor).
// The path's inputs are set only through
// SetScreenFlag and SetDisplayDevice; everything else asks the chosen path
// (ScreenState::path) its questions.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/display/display_device.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_image.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/memimg.h"
#include "runtime/image/rect.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "runtime/softrender/polygon_vertex.h"
#include "runtime/softrender/primitives.h"
#include "runtime/softrender/texture_triangle.h"

namespace rt {

// A stretched draw as the public entry has worked it out: the corners as asked (whole
// pixels), the same ordered with the direction on each axis, and the piece drawn.
struct StretchedDraw {
  RECT corners{0, 0, 0, 0};
  RECT ordered{0, 0, 0, 0};
  int dirX = 1;
  int dirY = 1;
  const GraphRecord* graph = nullptr;  // null when a named piece is drawn
  int pieceHandle = -1;                // the named piece, or -1 for the graph's first one
  const Surface2D* piece = nullptr;
  const SurfaceData* data = nullptr;
  int sourceWidth = 0;
  int sourceHeight = 0;
  int transparent = 0;
  const MEMIMG* blend = nullptr;
};

struct RotatedDraw {
  int x = 0;
  int y = 0;
  float angle = 0.0f;
  float scale = 1.0f;
  const GraphRecord* graph = nullptr;
  const Surface2D* piece = nullptr;
  const SurfaceData* data = nullptr;
  int transparent = 0;
  int turn = 0;
  const MEMIMG* blend = nullptr;
};

struct TriangleDraw {
  const TexVertexTriple* vertices = nullptr;
  const Surface2D* piece = nullptr;  // null: a triangle filled with fillColour
  const SurfaceData* data = nullptr;
  int transparent = 0;
  const MEMIMG* blend = nullptr;
  uint32_t fillColour = 0;
};

// The shapes the paths draw (the Put methods below, and the public draws that reach them),
// one each. A shape drawn through DrawShape names its own here (DrawShape's template argument),
// so a new shape cannot be drawn that way without its name; path_shapes_test.cpp holds a row
// for each name and does not compile without it.
enum class PathShape { kPixel, kFillBox, kLine, kCircle, kLineBox, kCount };

class DrawPath {
 public:
  virtual ~DrawPath() = default;

  // ---- The draws; each returns 0 after drawing (or finding nothing to draw), -1 when it
  // cannot draw ----
  virtual int PutPiece(int x, int y, const Surface2D& piece, SurfaceData& data, int transparent) = 0;
  // A 2D surface (a graph's piece, by its handle) unscaled with its top-left pixel at (x, y).
  int PutPieceByHandle(int x, int y, int pieceHandle, int transparent);
  // changed: the rectangle the triangles may change.
  virtual int PutPolygon(const VertexTriple* triangles, int count, const Surface2D* piece, const SurfaceData* data,
                          int transparent, int mode2D, int useZ, const RECT& changed) = 0;
  virtual int PutLineList(const LineRecord* lines, int count) = 0;

  // The shapes (PathShape): each is its software raster routine run by DrawShape over the
  // pixels it may touch; a path that draws a shape otherwise overrides it.
  virtual int PutPixel(int x, int y, uint32_t color) {
    return DrawShape<PathShape::kPixel>(PixelBox(x, y), color,
                                        [&](MEMIMG* image, uint32_t c) { DrawPixelMemImg(image, x, y, c); });
  }
  virtual int PutFillBox(int x1, int y1, int x2, int y2, uint32_t color) {
    return DrawShape<PathShape::kFillBox>(
        RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, color,
        [&](MEMIMG* image, uint32_t c) { FillBoxMemImgXY(image, x1, y1, x2, y2, c); });
  }
  virtual int PutLine(int x1, int y1, int x2, int y2, uint32_t color) {
    return DrawShape<PathShape::kLine>(LineBox(x1, y1, x2, y2), color, [&](MEMIMG* image, uint32_t c) {
      DrawLineMemImg(image, x1, y1, x2, y2, c);
    });
  }
  virtual int PutCircle(int x, int y, int radius, uint32_t color, int fillFlag) {
    return DrawShape<PathShape::kCircle>(CircleBox(x, y, radius), color, [&](MEMIMG* image, uint32_t c) {
      DrawCircleMemImg(image, x, y, radius, c, fillFlag);
    });
  }
  // The outline of the box with the corners in either order, one pixel wide, inside it
  // (PathShape::kLineBox, drawn as four lines).
  virtual int PutLineBox(int x1, int y1, int x2, int y2, uint32_t color);
  virtual int PutStretched(const StretchedDraw& draw) = 0;
  virtual int PutRotated(const RotatedDraw& draw) = 0;
  virtual int PutTriangle(const TriangleDraw& draw) = 0;
  // The rectangle (already checked against the target and the graph) of the draw target
  // into the graph's piece.
  virtual int CopyDrawScreenToGraph(const RECT& rect, GraphRecord& graph, const Surface2D& piece,
                                    SurfaceData& data) = 0;
  // BeginSoftDrawOnTarget and EndSoftDrawOnTarget.
  virtual int BeginSoftDraw(const Surface2D* source, int allowDirect, const RECT* sourceRect, const RECT* destRect,
                            int colourOnly, uint32_t* colour1, uint32_t* colour2) = 0;
  virtual int EndSoftDraw() = 0;

  // ---- The screens ----
  // The front (kFrontScreen) or back screen as the draw target.
  virtual void AimAtScreen(int screen, DrawTarget& target) = 0;
  // The screens' software images as the target.
  static void AimAtScreenImages(int screen, DrawTarget& target);
  // Whether the front screen is the visible surface itself, so that draws on it follow the
  // window's place on the desktop (window mode without a temporary primary).
  virtual bool FrontScreenIsVisibleSurface() const;
  // Draws on the front screen are shown in the window at once (their rectangle presented).
  virtual bool ShowsFrontScreenDraws() const { return false; }
  // Shows the back screen (the flip's second half, with neither the front screen the draw
  // target nor the device's chain flipped). 0; -1 without a screen to show it on.
  virtual int PresentBackScreen() = 0;
  // The flip's first half: the device's chain flipped where the device flips it (0), or
  // kChainNotFlipped, and the back screen is shown the common way (G_DD_FlipScreen).
  static constexpr int kChainNotFlipped = 1;
  virtual int FlipDeviceChain() { return kChainNotFlipped; }
  // A rectangle of the software front screen (clipped to the screen) shown in the window.
  virtual int ShowFrontScreenRect(const RECT& clipped);
  // The window's content read back into the software front screen when a flip has shown
  // the back screen over it (FetchFrontScreenFromWindow).
  virtual int FetchFrontScreen();
  // Every path but the first has screens; without them the back end's draws refuse.
  virtual bool HasScreens() const { return true; }

  // Runs a shape's raster routine on the image it is drawn into, with the colour in that
  // image's format; box holds every pixel the routine may touch. The shape is the one drawn.
  template <PathShape kShape, class Raster>
  int DrawShape(const RECT& box, uint32_t color, Raster raster) {
    static_assert(kShape < PathShape::kCount, "a shape of PathShape");
    MEMIMG* image = BeginShape(box, &color);
    if (!image) return -1;
    raster(image, color);
    EndShape();
    return 0;
  }

  // The device's 3D side, which only the device path draws with (its overrides): what it has
  // batched goes to the target, and its scene ends, before anything else touches the
  // surfaces. Nothing on the other paths.
  virtual void SendDeviceBatch() {}
  virtual void EndScene3D() {}
  // EndScene3D once display start-up has made its first screen mode.
  void EndDeviceScene();
  // An 8-bit (palette) screen: text is always drawn straight onto it.
  bool PaletteScreen() const;

 protected:
  // The image a shape is drawn into and the colour converted for it; null when nothing can
  // be drawn (no screens). EndShape puts the image where it belongs.
  virtual MEMIMG* BeginShape(const RECT&, uint32_t*) { return nullptr; }
  virtual void EndShape() {}
  static RECT PixelBox(int x, int y);
  static RECT LineBox(int x1, int y1, int x2, int y2);
  static RECT CircleBox(int x, int y, int radius);
};

// The one writer of the screen flags (the software renderer and pure software flags,
// display start-up's progress, the screen's depth, the request for software rendering and
// whether the device's 3D side started): sets one and chooses the draw path again.
// ResetDisplayState goes back to no screen.
void SetScreenFlag(ScreenFlag flag, int32_t value);
// The one writer of the display device the path draws through (null: none), which chooses
// the path again.
void SetDisplayDevice(platform::DisplayDevice* device);
// The implementation of the chosen path.
DrawPath& CurrentDrawPath();
// The path the draws go through: the chosen one, or, while the draw target is being
// changed, the one without screens, whose draws refuse.
DrawPath& DrawingPath();

// The implementations (draw_path.cpp, software_draw_path.cpp, surface_draw_path.cpp; the
// device path, the surfaces path with the 3D side's overrides, is the 3D side's and lent).
DrawPath& NoScreenDrawPath();
DrawPath& WindowSoftwareDrawPath();
DrawPath& DeviceSoftwareDrawPath();
DrawPath& SurfaceDrawPath();

// The calls the path makes up into the display above it, which lends them as start-up begins
// (display/lent_calls.cpp, LendDisplayCalls): the device path (direct3d_draw_path.cpp) and the
// restore of every graph's surfaces after a present found them lost. Without them a device
// with its 3D side is drawn through the surfaces path, and a lost present stays lost.
struct DrawPathHooks {
  DrawPath& (*devicePath)() = nullptr;
  int (*restoreAllGraphSurfaces)() = nullptr;
};
DrawPathHooks& GetDrawPathHooks();
// Restores the surfaces when a present's result says they were lost.
void RestoreIfLost(int result);

// Shared by the implementations.
MEMIMG* SoftwareDrawImage();  // the target image, or the mask's while mask drawing is on
// The image a piece is drawn from: its store's image when the piece covers all of it, else a
// view of the piece's rectangle.
const MEMIMG* PieceImage(const Surface2D& piece, const SurfaceData& data, MEMIMG* view);
// Whole pixels, toward zero, saturated at the ends of the int range.
int ToPixel(double v);
// The rectangle a circle's draw changes (one pixel past the radius on every side).
RECT CircleDirtyRect(int x, int y, int radius);
int32_t Clamp32(int64_t v);
// The software image of the current blend graph; null when none is set or it has none.
const MEMIMG* GetBlendGraphMemImg();
// Sets the bits of the screen format that carry no colour (the top byte of XRGB) to ones
// over a copied area of a device surface, as texture alpha expects of a screen capture.
void FillSpareBits(platform::DeviceSurface* surface, const platform::Rect& area);
int CopyDrawScreenThroughDevice(const RECT& rect, GraphRecord& graph, const Surface2D& piece, SurfaceData& data);

}  // namespace rt
