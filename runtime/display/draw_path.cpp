/*
 * Provides what all draw paths share: a path without screens whose draws refuse, the base class's
 * default draws and the rectangles they may touch, and the choice of the current path.
 * SetScreenFlag and SetDisplayDevice replace ScreenState::path with a derived value, and
 * CurrentDrawPath reads that value's kind on every call, so each change takes effect at the next
 * draw. The device path and the restore after a lost present come in through DrawPathHooks, and
 * the surfaces path stands in while no device path is lent. The remaining free functions are
 * helpers the implementations share: pixel rounding, clamping, piece views, the blend graph's
 * image and filling a surface's colourless bits.
 */
#include "runtime/display/draw_path.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/core/window.h"
#include "runtime/display/screen_present.h"

namespace rt {
namespace {

// Before display start-up has made its screens nothing can be drawn.
class NoScreen final : public DrawPath {
 public:
  // NoScreen keeps the base BeginShape, which returns null, so the inherited PutPixel, PutFillBox,
  // PutLine and PutCircle also end in DrawShape returning -1.
  int PutPiece(int, int, const Surface2D&, SurfaceData&, int) override { return -1; }
  int PutPolygon(const VertexTriple*, int, const Surface2D*, const SurfaceData*, int, int, int,
                  const RECT&) override {
    return -1;
  }
  int PutLineList(const LineRecord*, int) override { return -1; }
  int PutStretched(const StretchedDraw&) override { return -1; }
  int PutRotated(const RotatedDraw&) override { return -1; }
  int PutTriangle(const TriangleDraw&) override { return -1; }
  int CopyDrawScreenToGraph(const RECT&, GraphRecord&, const Surface2D&, SurfaceData&) override { return -1; }
  int BeginSoftDraw(const Surface2D*, int, const RECT*, const RECT*, int, uint32_t*, uint32_t*) override {
    // While the target is being changed the chosen path's batch still goes out first.
    CurrentDrawPath().SendDeviceBatch();
    // The soft-draw record is emptied here and in EndSoftDraw, so nothing left over from a refused
    // begin carries into the next one.
    GetSoftDrawState() = SoftDrawState{};
    return -1;
  }
  int EndSoftDraw() override {
    GetSoftDrawState() = SoftDrawState{};
    return 0;
  }
  // Aiming needs no device, only the output images, so it works before any screen exists.
  void AimAtScreen(int screen, DrawTarget& target) override { AimAtScreenImages(screen, target); }
  int PresentBackScreen() override { return -1; }
  bool HasScreens() const override { return false; }
};

}  // namespace

// A missing piece, or a piece whose store is missing, gives -1 before the path's own PutPiece is
// reached.
int DrawPath::PutPieceByHandle(int x, int y, int pieceHandle, int transparent) {
  const Surface2D* piece = GetSurface2D(pieceHandle);
  SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  if (!data) return -1;
  return PutPiece(x, y, *piece, *data, transparent);
}

int DrawPath::PutLineBox(int x1, int y1, int x2, int y2, uint32_t color) {
  // The corners are ordered first, so (6,5,2,3) draws the same outline as (2,3,6,5).
  const RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // The last column and row inside the box (at the smallest int, the box's own edge).
  const int last = Clamp32(int64_t{box.right} - 1), bottom = Clamp32(int64_t{box.bottom} - 1);
  const int32_t param = GetDrawState().blendParam;
  // With the box {2,3,6,5}: last is 5 and bottom is 4, so the lines run (2,3)-(5,3), (5,3)-(5,4),
  // (5,4)-(2,4) and (2,4)-(2,3), each carrying the draw state's blend parameter.
  const LineRecord lines[4] = {
      {box.left, box.top, last, box.top, color, param},
      {last, box.top, last, bottom, color, param},
      {last, bottom, box.left, bottom, color, param},
      {box.left, bottom, box.left, box.top, color, param},
  };
  // The four lines go through PutLineList, so a path that overrides it draws the outline its own
  // way.
  return PutLineList(lines, 4);
}

// The right and bottom edges are exclusive, and the sum is clamped, so x at the int maximum gives
// an empty box instead of overflowing.
RECT DrawPath::PixelBox(int x, int y) { return RECT{x, y, Clamp32(int64_t{x} + 1), Clamp32(int64_t{y} + 1)}; }

// Both end points are inside the box: (4,7)-(1,2) gives {1,2,5,8}.
RECT DrawPath::LineBox(int x1, int y1, int x2, int y2) {
  return RECT{std::min(x1, x2), std::min(y1, y2), Clamp32(int64_t{std::max(x1, x2)} + 1),
              Clamp32(int64_t{std::max(y1, y2)} + 1)};
}

RECT DrawPath::CircleBox(int x, int y, int radius) {
  // The absolute value is taken in 64 bits so that the smallest int radius does not overflow, and
  // x and y are widened with it in the sums; x=10 and radius 3 give left 6 and right 15.
  const int64_t r = int64_t{radius} < 0 ? -int64_t{radius} : int64_t{radius};
  return RECT{Clamp32(x - r - 1), Clamp32(y - r - 1), Clamp32(x + r + 2), Clamp32(y + r + 2)};
}

void DrawPath::AimAtScreenImages(int screen, DrawTarget& target) {
  OutputSurfaces& out = GetOutputSurfaces();
  // Only the back screen gets a Z image, and only when its magic marks it as made; the front
  // screen leaves zMemImg as it was.
  if (screen == kFrontScreen) {
    target.targetMemImg = &out.frontImage;
  } else {
    target.targetMemImg = &out.backImage;
    target.zMemImg = out.zImage.magic == kMemImgMagic ? &out.zImage : nullptr;
  }
}

void DrawPath::EndDeviceScene() {
  // EndScene3D is virtual and empty in the base class, so only the device path's override does
  // anything here.
  if (GetScreenStateRecord().path.DeviceReady()) EndScene3D();
}

bool DrawPath::PaletteScreen() const { return GetScreenStateRecord().path.PaletteScreen(); }

bool DrawPath::FrontScreenIsVisibleSurface() const {
  // True only in window mode while no temporary primary is in use.
  return !GetScreenStateRecord().useTempPrimary && GetWindowModeFlag();
}

int DrawPath::ShowFrontScreenRect(const RECT& clipped) { return PresentFrontScreenRectOnDevice(clipped); }
// Paths that do not keep a software front screen have nothing to read back and report success.
int DrawPath::FetchFrontScreen() { return 0; }

DrawPath& NoScreenDrawPath() {
  // One NoScreen for the whole program, made on the first call.
  static NoScreen path;
  return path;
}

void SetScreenFlag(ScreenFlag flag, int32_t value) {
  ScreenState& s = GetScreenStateRecord();
  // With returns a new value; storing it back is what lets the next CurrentDrawPath pick a kind
  // from the changed flags.
  s.path = s.path.With(flag, value);
}

void SetDisplayDevice(platform::DisplayDevice* device) {
  ScreenState& s = GetScreenStateRecord();
  s.path = s.path.WithDevice(device);
}

DrawPathHooks& GetDrawPathHooks() {
  // Both hooks stay null until the display lends them.
  static DrawPathHooks hooks;
  return hooks;
}

namespace {

// The device path as the display lends it, or the surfaces path it extends.
DrawPath& LentDeviceDrawPath() {
  // The hook is asked on every call, so a path lent later is used without choosing the path again.
  return GetDrawPathHooks().devicePath ? GetDrawPathHooks().devicePath() : SurfaceDrawPath();
}

}  // namespace

// A present that found the device's surfaces lost brings them back through the restore
// path, which also refills the graphs that lost their pixels.
void RestoreIfLost(int result) {
  // Only kSurfaceLost starts a restore; any other result, and a lost present before the restore is
  // lent, leaves things as they are.
  if (result == platform::kSurfaceLost && GetDrawPathHooks().restoreAllGraphSurfaces) {
    GetDrawPathHooks().restoreAllGraphSurfaces();
  }
}

DrawPath& CurrentDrawPath() {
  using Accessor = DrawPath& (*)();
  // In the order of DrawPathKind.
  static constexpr Accessor kPaths[] = {NoScreenDrawPath, WindowSoftwareDrawPath, DeviceSoftwareDrawPath,
                                        SurfaceDrawPath, LentDeviceDrawPath};
  // The table is indexed by Kind's value, so a new DrawPathKind needs a row in the same position.
  return kPaths[static_cast<int>(GetScreenStateRecord().path.Kind())]();
}

// drawDisabled turns every draw into NoScreen's refusal.
DrawPath& DrawingPath() { return GetDrawTarget().drawDisabled ? NoScreenDrawPath() : CurrentDrawPath(); }

MEMIMG* SoftwareDrawImage() {
  return GetDrawState().maskScreenInUse ? GetMaskMemImg() : GetDrawTarget().targetMemImg;
}

const MEMIMG* PieceImage(const Surface2D& piece, const SurfaceData& data, MEMIMG* view) {
  // A piece the same size as its store is drawn from the store's image directly; otherwise the
  // view the caller provides is set to the piece's rectangle and returned, so it must live as long
  // as the returned pointer is used.
  if (piece.width == data.width && piece.height == data.height) return &data.image;
  DeriveMemImg(view, &data.image, piece.storeX, piece.storeY, piece.width, piece.height);
  return view;
}

int ToPixel(double v) {
  // NaN is the only value unequal to itself and gives 0; the final cast truncates toward zero, so
  // 2.7 gives 2 and -2.7 gives -2.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

RECT CircleDirtyRect(int x, int y, int radius) {
  // The sums are done in double so that no int overflows; x=y=10 with radius 3 gives {6,6,14,14}.
  return RECT{ToPixel(static_cast<double>(x) - radius - 1), ToPixel(static_cast<double>(y) - radius - 1),
              ToPixel(static_cast<double>(x) + radius + 1), ToPixel(static_cast<double>(y) + radius + 1)};
}

// Values outside the int32 range are pinned to its ends, so 2^31 gives the int32 maximum.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

const MEMIMG* GetBlendGraphMemImg() {
  const int blend = GetDrawState().blendGraph;
  // -1 means no blend graph is set.
  if (blend == -1) return nullptr;
  const GraphRecord* graph = GetGraphRecord(blend);
  // Graphs made for the 3D side and graphs without pieces give null; otherwise only the first
  // piece's store is used.
  if (!graph || graph->create.use3D || graph->surfaceCount < 1) return nullptr;
  const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
  const SurfaceData* data = piece ? GetSurfaceData(piece->surfaceData) : nullptr;
  // The store must be a software one with pixels.
  if (!data || !data->software || !data->image.pixels) return nullptr;
  return &data->image;
}

void FillSpareBits(platform::DeviceSurface* surface, const platform::Rect& area) {
  const ColorFormat& format = GetOutputSurfaces().screenColorFormat;
  platform::DisplayDevice* device = GetScreenStateRecord().path.Device();
  // There is nothing to fill when the format has no spare bits or there is no device.
  if (format.noneMask == 0 || !device) return;
  platform::LockedPixels locked;
  // If the lock fails, the surface is left untouched.
  if (device->Lock(surface, &area, &locked) != 0) return;
  // Each pixel is copied through a zeroed uint32 with memcpy of just its bytes, which needs no
  // alignment within the row and serves pixels of any whole byte size up to four.
  const int bytes = locked.format.bits / 8;
  for (int y = 0; y < locked.height; ++y) {
    // The row offset is computed in ptrdiff_t, so a large y times the pitch does not overflow int.
    uint8_t* row = locked.pixels + static_cast<ptrdiff_t>(y) * locked.pitch;
    for (int x = 0; x < locked.width; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, row + x * bytes, static_cast<size_t>(bytes));
      v |= format.noneMask;
      std::memcpy(row + x * bytes, &v, static_cast<size_t>(bytes));
    }
  }
  device->Unlock(surface);
}

}  // namespace rt
