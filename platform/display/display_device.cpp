// The surfaces every display device keeps in system memory, the copies between them, and
// the override and the maker tests install.
#include "platform/display/display_device.h"

#include "platform/display/display_surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// While set, AcquireDisplayDevice hands out this device and the caller owns nothing.
DisplayDevice* g_override = nullptr;
// When set and no override is set, this builds each device instead of CreateGlDisplayDevice.
std::function<std::unique_ptr<DisplayDevice>()> g_maker;

// v starts at zero and only the first bytes of the pixel are copied into it, so a two-byte pixel
// leaves the rest of v clear.
uint32_t ReadPixel(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));
  return v;
}

void WritePixel(uint8_t* p, int bytes, uint32_t v) { std::memcpy(p, &v, static_cast<size_t>(bytes)); }

}  // namespace

// The first row of the rectangle is filled pixel by pixel, the others copied from it.
void FillRect(DeviceSurface* s, const Rect& r, uint32_t value) {
  // The rectangle must already lie inside the surface: each caller here intersects it with the
  // surface first.
  if (IsEmpty(r)) return;
  const int bytes = s->bytes();
  for (int x = r.left; x < r.right; ++x) WritePixel(s->At(x, r.top), bytes, value);
  const size_t span = static_cast<size_t>(r.right - r.left) * bytes;
  for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(s->At(r.left, y), s->At(r.left, r.top), span);
}

// The 32- and 16-bit colour formats are the only two that SetDisplayMode and CreateSurface accept.
DevicePixelFormat Xrgb8888Format() { return DevicePixelFormat{32, 0xFF0000, 0xFF00, 0xFF, 0, false}; }
DevicePixelFormat Rgb565Format() { return DevicePixelFormat{16, 0xF800, 0x07E0, 0x001F, 0, false}; }
// A depth format has no colour masks. BltFast therefore compares all 16 bits when such a surface
// is keyed.
DevicePixelFormat Depth16Format() { return DevicePixelFormat{16, 0, 0, 0, 0, true}; }

DisplayDevice::DisplayDevice() = default;
DisplayDevice::~DisplayDevice() = default;

// Every public operation passes its name and arguments through here before acting. Allow can
// refuse it, and the operation then fails. Some operations, such as RestoreDisplayMode,
// ReleaseClipper and GetAttachedBackBuffer, ignore the answer.
bool DisplayDevice::Check(const char* name, std::initializer_list<int64_t> args) {
  DeviceCall call;
  call.name = name;
  call.args.assign(args.begin(), args.end());
  return Allow(call);
}

// Only a pointer held in surfaces_ is returned. For any other pointer the callers fail or give
// empty results.
DeviceSurface* DisplayDevice::Find(const DeviceSurface* surface) const {
  if (!surface) return nullptr;
  for (const auto& s : surfaces_) {
    if (s.get() == surface) return s.get();
  }
  return nullptr;
}

int DisplayDevice::SetCooperativeLevel(Window* window, CooperativeLevel level) {
  // The check runs even when the window is null, and nothing is changed then.
  if (!Check("SetCooperativeLevel", {static_cast<int64_t>(level)}) || !window) return kDeviceFailed;
  window_ = window;
  level_ = level;
  return kDeviceOk;
}

int DisplayDevice::SetDisplayMode(int width, int height, int bits, int refreshRate) {
  if (!Check("SetDisplayMode", {width, height, bits, refreshRate})) return kDeviceFailed;
  // The mode can change only at the full-screen exclusive level.
  if (level_ != CooperativeLevel::kFullScreenExclusive) return kDeviceFailed;
  if (width <= 0 || height <= 0 || (bits != 16 && bits != 32)) return kDeviceFailed;
  if (!ApplyDisplayMode(width, height, bits, refreshRate)) return kDeviceFailed;
  modeSet_ = true;
  mode_.width = width;
  mode_.height = height;
  // A refresh rate of 0 takes the desktop's rate.
  mode_.refreshRate = refreshRate != 0 ? refreshRate : DesktopMode().refreshRate;
  mode_.format = bits == 16 ? Rgb565Format() : Xrgb8888Format();
  return kDeviceOk;
}

int DisplayDevice::RestoreDisplayMode() {
  // Always succeeds. The desktop mode is applied again only when SetDisplayMode had changed it.
  Check("RestoreDisplayMode", {});
  if (modeSet_) ApplyDesktopMode();
  modeSet_ = false;
  return kDeviceOk;
}

// Until a mode is set, the desktop's mode is reported. CreateSurface takes its default format and
// size from this.
DisplayModeInfo DisplayDevice::GetDisplayMode() const { return modeSet_ ? mode_ : DesktopMode(); }

// Only a windowed primary follows its window. The clipper's window comes before the cooperative
// one, negative client sizes count as 0, and with no window the size is 0 by 0. ForgetSurface runs
// before the resize, and neither runs when the size is unchanged.
void DisplayDevice::SyncPrimarySize(DeviceSurface* primary) {
  if (!primary->windowed) return;
  int w = 0;
  int h = 0;
  if (const Window* window = clipperWindow_ ? clipperWindow_ : window_) {
    const Rect client = const_cast<Window*>(window)->ClientRect();
    w = std::max(client.Width(), 0);
    h = std::max(client.Height(), 0);
  }
  if (w != primary->width || h != primary->height) {
    ForgetSurface(primary);
    primary->Resize(w, h);
  }
}

// A windowed primary is addressed in desktop coordinates; its pixels are the client area's.
Rect DisplayDevice::ToSurface(const DeviceSurface* surface, const Rect& r) const {
  // For example, with the client area at (100,50), the desktop rectangle (110,60,130,80) becomes
  // (10,10,30,30) on the surface.
  if (!surface->windowed) return r;
  const Window* window = clipperWindow_ ? clipperWindow_ : window_;
  if (!window) return r;
  const Rect client = const_cast<Window*>(window)->ClientRect();
  return Rect{r.left - client.left, r.top - client.top, r.right - client.left, r.bottom - client.top};
}

DeviceSurface* DisplayDevice::CreateSurface(const SurfaceDesc& desc) {
  if (!Check("CreateSurface", {static_cast<int64_t>(desc.kind), desc.width, desc.height, desc.format.bits,
                               desc.systemMemory ? 1 : 0, desc.backBufferCount})) {
    return nullptr;
  }
  // SetCooperativeLevel must have given a window before any surface is made.
  if (!AllowSurface(desc) || !window_) return nullptr;
  const DisplayModeInfo display = GetDisplayMode();
  auto surface = std::make_unique<DeviceSurface>();
  surface->kind = desc.kind;
  surface->systemMemory = desc.systemMemory;
  // A z-buffer is always 16-bit depth. A colour surface takes the 16 or 32 bits asked for, or the
  // display's current format when bits is 0.
  if (desc.kind == SurfaceKind::kZBuffer) {
    surface->format = Depth16Format();
  } else if (desc.format.bits != 0) {
    if (desc.format.bits != 16 && desc.format.bits != 32) return nullptr;
    surface->format = desc.format;
  } else {
    surface->format = display.format;
  }
  if (desc.kind == SurfaceKind::kPrimary) {
    for (const auto& s : surfaces_) {
      // A second front primary is refused. A back buffer has frontOfChain set and does not count.
      if (s->kind == SurfaceKind::kPrimary && !s->frontOfChain) return nullptr;  // one primary at most
    }
    // At the normal level the primary is windowed and takes the client area's size. Otherwise it
    // takes the display mode's size.
    if (level_ == CooperativeLevel::kNormal) {
      if (desc.backBufferCount != 0) return nullptr;  // a window has no flipping chain
      surface->windowed = true;
      SyncPrimarySize(surface.get());
    } else {
      surface->Resize(display.width, display.height);
    }
  } else {
    if (desc.width <= 0 || desc.height <= 0) return nullptr;
    surface->Resize(desc.width, desc.height);
  }
  DeviceSurface* made = surface.get();
  surfaces_.push_back(std::move(surface));
  // Any count above zero makes exactly one back buffer. It is a primary-kind surface of the same
  // format and size, linked both ways, and surfaces_ owns it as well.
  if (desc.kind == SurfaceKind::kPrimary && desc.backBufferCount > 0) {
    auto back = std::make_unique<DeviceSurface>();
    back->kind = SurfaceKind::kPrimary;
    back->format = made->format;
    back->Resize(made->width, made->height);
    back->frontOfChain = made;
    made->backBuffer = back.get();
    surfaces_.push_back(std::move(back));
  }
  return made;
}

DeviceSurface* DisplayDevice::GetAttachedBackBuffer(DeviceSurface* primary) {
  DeviceSurface* s = Find(primary);
  Check("GetAttachedBackBuffer", {});
  // The surface is looked up before the check, and the check cannot stop the answer.
  return s ? s->backBuffer : nullptr;
}

int DisplayDevice::AttachZBuffer(DeviceSurface* surface, DeviceSurface* zBuffer) {
  DeviceSurface* s = Find(surface);
  DeviceSurface* z = Find(zBuffer);
  // A surface takes one z-buffer at a time, and the z-buffer must be at least as wide and as high
  // as the surface.
  if (!Check("AttachZBuffer", {}) || !s || !z || z->kind != SurfaceKind::kZBuffer || s->zBuffer) return kDeviceFailed;
  if (z->width < s->width || z->height < s->height) return kDeviceFailed;
  s->zBuffer = z;
  return kDeviceOk;
}

int DisplayDevice::DetachZBuffer(DeviceSurface* surface) {
  DeviceSurface* s = Find(surface);
  if (!Check("DetachZBuffer", {}) || !s || !s->zBuffer) return kDeviceFailed;
  s->zBuffer = nullptr;
  return kDeviceOk;
}

void DisplayDevice::ReleaseSurface(DeviceSurface* surface) {
  DeviceSurface* s = Find(surface);
  Check("ReleaseSurface", {s ? static_cast<int64_t>(s->kind) : -1});
  // A back buffer cannot be released alone. Releasing its primary removes both.
  if (!s || s->frontOfChain) return;  // a back buffer goes with its primary
  // Each surface that goes is first cleared from the 3D textures and target, from platform state
  // and from every z-buffer link. It is then erased from surfaces_, which destroys it.
  std::vector<DeviceSurface*> gone{s};
  if (s->backBuffer) gone.push_back(s->backBuffer);
  for (DeviceSurface* g : gone) {
    for (auto& t : state3D_.texture) {
      if (t == g) t = nullptr;
    }
    if (state3D_.target == g) state3D_.target = nullptr;
    ForgetSurface(g);
  }
  for (auto& other : surfaces_) {
    for (DeviceSurface* g : gone) {
      if (other->zBuffer == g) other->zBuffer = nullptr;
    }
  }
  surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(),
                                 [&](const std::unique_ptr<DeviceSurface>& p) {
                                   return std::find(gone.begin(), gone.end(), p.get()) != gone.end();
                                 }),
                  surfaces_.end());
}

// An unknown surface gives a default SurfaceInfo.
SurfaceInfo DisplayDevice::Describe(const DeviceSurface* surface) const {
  SurfaceInfo info;
  if (const DeviceSurface* s = Find(surface)) {
    info.width = s->width;
    info.height = s->height;
    info.format = s->format;
    info.videoMemory = !s->systemMemory;
  }
  return info;
}

// The checks run in this order: lost gives kSurfaceLost, then a surface already locked or inside
// GetDC fails. A primary, or a back buffer through its front, is brought to the window's size
// before the area is read.
int DisplayDevice::Lock(DeviceSurface* surface, const Rect* area, LockedPixels* out) {
  DeviceSurface* s = Find(surface);
  if (!Check("Lock", {area ? area->left : -1, area ? area->top : -1, area ? area->right : -1,
                      area ? area->bottom : -1}) ||
      !s || !out) {
    return kDeviceFailed;
  }
  if (s->lost) return kSurfaceLost;
  if (s->locked || s->inDC) return kDeviceFailed;
  if (s->kind == SurfaceKind::kPrimary) SyncPrimarySize(s->frontOfChain ? s->frontOfChain : s);
  Rect r{0, 0, s->width, s->height};
  if (area) {
    // The area is in desktop coordinates for a windowed primary. It must lie wholly inside the
    // surface, and an empty area is allowed.
    r = ToSurface(s, *area);
    if (r.left < 0 || r.top < 0 || r.right > s->width || r.bottom > s->height || r.right < r.left ||
        r.bottom < r.top) {
      return kDeviceFailed;
    }
  }
  Touch(s, r, true);
  s->locked = true;
  // A surface with no pixel storage, such as a 0 by 0 windowed primary, gives a null pointer.
  // Otherwise the pointer is at the area's top-left and the pitch is the whole surface row.
  out->pixels = s->pixels.empty() ? nullptr : s->At(r.left, r.top);
  out->pitch = s->pitch;
  out->width = r.right - r.left;
  out->height = r.bottom - r.top;
  out->format = s->format;
  return kDeviceOk;
}

int DisplayDevice::Unlock(DeviceSurface* surface) {
  DeviceSurface* s = Find(surface);
  if (!Check("Unlock", {}) || !s || !s->locked) return kDeviceFailed;
  s->locked = false;
  // Unlocking a front primary shows it. ShowPrimary does nothing for any other surface.
  ShowPrimary(s, false);
  return kDeviceOk;
}

// Z-buffers are refused here and go through DepthFill. An area reaching outside the surface is
// clipped, not refused.
int DisplayDevice::ColorFill(DeviceSurface* surface, const Rect* area, uint32_t pixel) {
  DeviceSurface* s = Find(surface);
  if (!Check("ColorFill", {area ? area->left : -1, area ? area->top : -1, area ? area->right : -1,
                           area ? area->bottom : -1, pixel}) ||
      !s || s->kind == SurfaceKind::kZBuffer) {
    return kDeviceFailed;
  }
  if (s->lost) return kSurfaceLost;
  if (s->locked) return kDeviceFailed;
  if (s->kind == SurfaceKind::kPrimary) SyncPrimarySize(s->frontOfChain ? s->frontOfChain : s);
  const Rect r = Intersection(area ? ToSurface(s, *area) : Rect{0, 0, s->width, s->height}, Rect{0, 0, s->width, s->height});
  // The software fill runs only when FillOnPlatform declines, and the surface is shown either way.
  if (!IsEmpty(r) && !FillOnPlatform(s, r, pixel)) {
    Touch(s, r, true);
    FillRect(s, r, pixel);
  }
  ShowPrimary(s, false);
  return kDeviceOk;
}

int DisplayDevice::DepthFill(DeviceSurface* surface, const Rect* area, uint32_t depth) {
  DeviceSurface* s = Find(surface);
  if (!Check("DepthFill", {depth}) || !s || s->kind != SurfaceKind::kZBuffer) return kDeviceFailed;
  if (s->lost) return kSurfaceLost;
  if (s->locked) return kDeviceFailed;
  // The area is not converted, since a z-buffer is never windowed.
  const Rect r = Intersection(area ? *area : Rect{0, 0, s->width, s->height}, Rect{0, 0, s->width, s->height});
  // Only a fill covering the whole surface is offered to the platform. When the platform takes it,
  // the pixels are not written and only the generation moves on.
  if (Contains(r, Rect{0, 0, s->width, s->height}) && DepthFillOnPlatform(s, depth)) {
    ++s->generation;
    return kDeviceOk;
  }
  Touch(s, r, true);
  FillRect(s, r, depth);
  return kDeviceOk;
}

// A copy that may scale, with no format conversion, so both surfaces must use the same bytes per
// pixel. The destination is clipped to its surface. Source rows and columns outside the source are
// skipped, not clipped.
int DisplayDevice::Blt(DeviceSurface* dest, const Rect* destRect, DeviceSurface* source, const Rect* sourceRect) {
  DeviceSurface* d = Find(dest);
  DeviceSurface* s = Find(source);
  if (!Check("Blt", {destRect ? destRect->left : -1, destRect ? destRect->top : -1,
                     destRect ? destRect->right : -1, destRect ? destRect->bottom : -1,
                     sourceRect ? sourceRect->left : -1, sourceRect ? sourceRect->top : -1,
                     sourceRect ? sourceRect->right : -1, sourceRect ? sourceRect->bottom : -1}) ||
      !d || !s) {
    return kDeviceFailed;
  }
  if (d->lost || s->lost) return kSurfaceLost;
  if (d->locked || s->locked || d->bytes() != s->bytes()) return kDeviceFailed;
  if (d->kind == SurfaceKind::kPrimary) SyncPrimarySize(d->frontOfChain ? d->frontOfChain : d);
  if (s->kind == SurfaceKind::kPrimary) SyncPrimarySize(s->frontOfChain ? s->frontOfChain : s);
  const Rect dr = destRect ? ToSurface(d, *destRect) : Rect{0, 0, d->width, d->height};
  const Rect sr = sourceRect ? ToSurface(s, *sourceRect) : Rect{0, 0, s->width, s->height};
  if (IsEmpty(dr) || IsEmpty(sr)) return kDeviceFailed;
  const Rect clipped = Intersection(dr, Rect{0, 0, d->width, d->height});
  const int64_t dw = dr.right - dr.left;
  const int64_t dh = dr.bottom - dr.top;
  const int64_t sw = sr.right - sr.left;
  const int64_t sh = sr.bottom - sr.top;
  // The platform is offered only copies between two different surfaces.
  if (s != d && CopyOnPlatform(d, dr, clipped, s, sr)) {
    return ShowCopied(d, false);
  }
  Touch(s, Intersection(sr, Rect{0, 0, s->width, s->height}), false);
  Touch(d, clipped, true);
  // A copy onto itself goes through a copy of the source, so that overlapping parts read
  // what was there before.
  std::vector<uint8_t> kept;
  const uint8_t* base = s->pixels.data();
  if (s == d) {
    kept.assign(s->pixels.begin(), s->pixels.end());
    base = kept.data();
  }
  const int bytes = d->bytes();
  const bool oneToOne = dw == sw && dh == sh;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    // Each destination row takes the nearest source row, scaled down. With a destination 4 rows
    // high and a source 2 rows high, the offsets 0 to 3 read source rows 0, 0, 1 and 1.
    const int64_t sy = sr.top + (y - dr.top) * sh / dh;
    if (sy < 0 || sy >= s->height) continue;
    if (oneToOne) {
      // Unscaled rows are copied whole, within the source's columns.
      const int64_t left = std::max<int64_t>(clipped.left, dr.left - sr.left);
      const int64_t right = std::min<int64_t>(clipped.right, dr.left - sr.left + s->width);
      if (right > left) {
        std::memcpy(d->At(static_cast<int>(left), y), base + sy * s->pitch + (sr.left + left - dr.left) * bytes,
                    static_cast<size_t>(right - left) * bytes);
      }
      continue;
    }
    for (int x = clipped.left; x < clipped.right; ++x) {
      // The same nearest-sample scaling as the rows, column by column.
      const int64_t sx = sr.left + (x - dr.left) * sw / dw;
      if (sx < 0 || sx >= s->width) continue;
      std::memcpy(d->At(x, y), base + sy * s->pitch + sx * bytes, static_cast<size_t>(bytes));
    }
  }
  return ShowCopied(d, false);
}

// An unscaled copy of the source rectangle to (x, y), optionally skipping key pixels. A copy onto
// the same surface is refused.
int DisplayDevice::BltFast(DeviceSurface* dest, int x, int y, DeviceSurface* source, const Rect* sourceRect,
                           bool sourceColorKey) {
  DeviceSurface* d = Find(dest);
  DeviceSurface* s = Find(source);
  if (!Check("BltFast", {x, y, sourceRect ? sourceRect->left : -1, sourceRect ? sourceRect->top : -1,
                         sourceRect ? sourceRect->right : -1, sourceRect ? sourceRect->bottom : -1,
                         sourceColorKey ? 1 : 0}) ||
      !d || !s) {
    return kDeviceFailed;
  }
  if (d->lost || s->lost) return kSurfaceLost;
  if (d->locked || s->locked || d->bytes() != s->bytes() || d == s) return kDeviceFailed;
  if (d->kind == SurfaceKind::kPrimary) SyncPrimarySize(d->frontOfChain ? d->frontOfChain : d);
  Rect sr = sourceRect ? ToSurface(s, *sourceRect) : Rect{0, 0, s->width, s->height};
  // The source rectangle is clipped to the source first, so the placed size is the clipped size.
  sr = Intersection(sr, Rect{0, 0, s->width, s->height});
  const Rect at = ToSurface(d, Rect{x, y, x, y});
  const Rect placed{at.left, at.top, at.left + sr.right - sr.left, at.top + sr.bottom - sr.top};
  const Rect clipped = Intersection(placed, Rect{0, 0, d->width, d->height});
  // Keyed copies are never offered to the platform.
  if (!sourceColorKey && !IsEmpty(sr) && CopyOnPlatform(d, placed, clipped, s, sr)) {
    return ShowCopied(d, false);
  }
  Touch(s, sr, false);
  Touch(d, clipped, true);
  const int bytes = d->bytes();
  // Bits that carry no colour (the fourth byte of XRGB) play no part in the key.
  uint32_t mask = s->format.redMask | s->format.greenMask | s->format.blueMask | s->format.alphaMask;
  // A format with no masks, such as a depth surface, compares every bit of the pixel.
  if (mask == 0) mask = bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu;
  // The key applies only when the caller asks for it and SetColorKey has given the surface one.
  const bool keyed = sourceColorKey && s->hasKey;
  if (keyed && bytes == 4) {
    // The common case without a call per pixel.
    for (int row = sr.top; row < sr.bottom; ++row) {
      const int dy = at.top + row - sr.top;
      if (dy < 0 || dy >= d->height) continue;
      // A destination that starts left of 0 skips that many source columns. With at.left -3 and
      // sr.left 0, copying starts at source column 3, and right stops where the destination ends.
      const int left = std::max(sr.left, sr.left - at.left);
      const int right = std::min(sr.right, sr.left + d->width - at.left);
      const uint8_t* from = s->At(std::max(left, 0), row);
      uint8_t* to = d->At(std::max(at.left + left - sr.left, 0), dy);
      for (int col = left; col < right; ++col, from += 4, to += 4) {
        uint32_t v;
        std::memcpy(&v, from, 4);
        // With the XRGB mask 0xFFFFFF and the key 0x00FF00FF, the pixel 0xFFFF00FF is skipped,
        // because its top byte is ignored.
        if ((v & mask) != (s->key & mask)) std::memcpy(to, &v, 4);
      }
    }
    return ShowCopied(d, false);
  }
  for (int row = sr.top; row < sr.bottom; ++row) {
    const int dy = at.top + row - sr.top;
    if (dy < 0 || dy >= d->height) continue;
    // Unkeyed rows are copied in one piece, clipped the same way as the keyed rows above.
    if (!keyed) {
      const int left = std::max(sr.left, sr.left - (at.left));
      const int right = std::min(sr.right, sr.left + d->width - at.left);
      if (right > left) {
        std::memcpy(d->At(at.left + left - sr.left, dy), s->At(left, row), static_cast<size_t>(right - left) * bytes);
      }
      continue;
    }
    // The keyed 16-bit case reads pixel by pixel and clips each column on its own.
    for (int col = sr.left; col < sr.right; ++col) {
      const int dx = at.left + col - sr.left;
      if (dx < 0 || dx >= d->width) continue;
      const uint8_t* p = s->At(col, row);
      if (keyed && (ReadPixel(p, bytes) & mask) == (s->key & mask)) continue;
      std::memcpy(d->At(dx, dy), p, static_cast<size_t>(bytes));
    }
  }
  return ShowCopied(d, false);
}

// The key is stored as given, and the mask is applied in BltFast. Nothing here takes a key away
// once it is set.
int DisplayDevice::SetColorKey(DeviceSurface* surface, uint32_t key) {
  DeviceSurface* s = Find(surface);
  if (!Check("SetColorKey", {key}) || !s) return kDeviceFailed;
  s->hasKey = true;
  s->key = key;
  return kDeviceOk;
}

// Only a front primary with a back buffer flips, so calling this on the back buffer fails.
int DisplayDevice::Flip(DeviceSurface* primary, bool waitVBlank) {
  DeviceSurface* s = Find(primary);
  if (!Check("Flip", {waitVBlank ? 1 : 0}) || !s || !s->backBuffer) return kDeviceFailed;
  if (s->lost || s->backBuffer->lost) return kSurfaceLost;
  if (s->locked || s->backBuffer->locked) return kDeviceFailed;
  // The pixel storage and the platform copies are swapped, not copied, and both generations move
  // on.
  std::swap(s->pixels, s->backBuffer->pixels);
  SwapPlatformCopies(s, s->backBuffer);
  ++s->generation;
  ++s->backBuffer->generation;
  return ShowCopied(s, waitVBlank);
}

// The whole surface is handed out. This excludes Lock, and Lock excludes this, until ReleaseDC is
// called.
int DisplayDevice::GetDC(DeviceSurface* surface, LockedPixels* out) {
  DeviceSurface* s = Find(surface);
  if (!Check("GetDC", {}) || !s || !out || s->kind == SurfaceKind::kZBuffer) return kDeviceFailed;
  if (s->lost) return kSurfaceLost;
  if (s->locked || s->inDC) return kDeviceFailed;
  s->inDC = true;
  TouchAll(s, true);
  out->pixels = s->pixels.empty() ? nullptr : s->pixels.data();
  out->pitch = s->pitch;
  out->width = s->width;
  out->height = s->height;
  out->format = s->format;
  return kDeviceOk;
}

int DisplayDevice::ReleaseDC(DeviceSurface* surface) {
  DeviceSurface* s = Find(surface);
  if (!Check("ReleaseDC", {}) || !s || !s->inDC) return kDeviceFailed;
  s->inDC = false;
  // Releasing shows a front primary, as Unlock does.
  ShowPrimary(s, false);
  return kDeviceOk;
}

bool DisplayDevice::IsLost(const DeviceSurface* surface) const {
  const DeviceSurface* s = Find(surface);
  return s && s->lost;
}

int DisplayDevice::Restore(DeviceSurface* surface) {
  DeviceSurface* s = Find(surface);
  if (!Check("Restore", {}) || !s) return kDeviceFailed;
  // A surface that is not lost is left as it is. A lost one comes back zeroed, replacing what
  // LoseSurfaces wrote, and is shown.
  if (!s->lost) return kDeviceOk;
  s->lost = false;
  ForgetSurface(s);
  std::fill(s->pixels.begin(), s->pixels.end(), 0);
  ++s->generation;
  ShowPrimary(s, false);
  return kDeviceOk;
}

int DisplayDevice::CreateClipper(Window* window) {
  if (!Check("CreateClipper", {}) || !window) return kDeviceFailed;
  // From now on, primary sizes and desktop coordinates follow this window in place of the
  // cooperative one.
  clipperWindow_ = window;
  return kDeviceOk;
}

void DisplayDevice::ReleaseClipper() {
  Check("ReleaseClipper", {});
  clipperWindow_ = nullptr;
}

int DisplayDevice::WaitForVerticalBlank() {
  if (!Check("WaitForVerticalBlank", {})) return kDeviceFailed;
  WaitVBlank();
  // The wait happens now, and the next show also waits. ShowPrimary clears the flag, so only one
  // show waits.
  waitNextShow_ = true;
  return kDeviceOk;
}

void DisplayDevice::Refresh() {
  // Each front primary is shown again. Back buffers and other surfaces are left alone.
  for (const auto& s : surfaces_) {
    if (s->kind == SurfaceKind::kPrimary && !s->frontOfChain) ShowPrimary(s.get(), false);
  }
}

void DisplayDevice::LoseSurfaces() {
  Check("LoseSurfaces", {});
  LosePlatformObjects();
  for (const auto& s : surfaces_) {
    // System-memory surfaces other than primaries survive. Every other surface is lost, its
    // generation moves on, and its pixels are overwritten.
    if (s->systemMemory && s->kind != SurfaceKind::kPrimary) continue;
    s->lost = true;
    ForgetSurface(s.get());
    ++s->generation;
    // What a lost surface held is gone; a restore gives it back cleared.
    std::fill(s->pixels.begin(), s->pixels.end(), 0xA5);
  }
}

// A present that found the device reset reports the copy lost with the surfaces.
int DisplayDevice::ShowCopied(DeviceSurface* dest, bool waitVBlank) {
  ShowPrimary(dest, waitVBlank);
  return dest->lost ? kSurfaceLost : kDeviceOk;
}

void DisplayDevice::ShowPrimary(DeviceSurface* surface, bool waitVBlank) {
  // Back buffers, other kinds and lost primaries are never shown, and waitNextShow_ stays set
  // until a show happens.
  if (surface->kind != SurfaceKind::kPrimary || surface->frontOfChain || surface->lost) return;
  const bool wait = waitVBlank || waitNextShow_;
  waitNextShow_ = false;
  ShowSurface(surface, wait);
}

namespace {

// A view of the whole surface, with null pixels when it has no storage.
LockedPixels ViewOf(DeviceSurface* surface) {
  LockedPixels view;
  view.pixels = surface->pixels.empty() ? nullptr : surface->pixels.data();
  view.pitch = surface->pitch;
  view.width = surface->width;
  view.height = surface->height;
  view.format = surface->format;
  return view;
}

}  // namespace

void DisplayDevice::ShowSurface(DeviceSurface* primary, bool waitVBlank) {
  TouchAll(primary, false);
  Show(ViewOf(primary), waitVBlank);
}

bool DisplayDevice::ReadShown(DeviceSurface* primary, std::vector<uint32_t>* xrgb, int* width, int* height) {
  TouchAll(primary, false);
  return ReadFrame(ViewOf(primary), xrgb, width, height);
}

// The first front primary that is not lost is read. With none, the answer is false and the outputs
// are untouched.
bool DisplayDevice::ReadShownFrame(std::vector<uint32_t>* xrgb, int* width, int* height) {
  for (const auto& s : surfaces_) {
    if (s->kind != SurfaceKind::kPrimary || s->frontOfChain || s->lost) continue;
    return ReadShown(s.get(), xrgb, width, height);
  }
  return false;
}

// The output is always XRGB. A 32-bit pixel keeps its low 24 bits. A 16-bit pixel is read as 5-6-5
// and scaled to 0 to 255, so r = 31 gives 255 and r = 16 gives 131.
bool DisplayDevice::ReadFrame(const LockedPixels& primary, std::vector<uint32_t>* xrgb, int* width, int* height) {
  *width = primary.width;
  *height = primary.height;
  xrgb->assign(static_cast<size_t>(primary.width) * primary.height, 0);
  const int bytes = primary.format.bits / 8;
  for (int y = 0; y < primary.height; ++y) {
    for (int x = 0; x < primary.width; ++x) {
      const uint32_t v = ReadPixel(primary.pixels + static_cast<size_t>(y) * primary.pitch + x * bytes, bytes);
      uint32_t out = v & 0xFFFFFF;
      if (bytes == 2) {
        const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        out = ((r * 255 / 31) << 16) | ((g * 255 / 63) << 8) | (b * 255 / 31);
      }
      (*xrgb)[static_cast<size_t>(y) * primary.width + x] = out;
    }
  }
  return true;
}

// Null clears the override. The device is not owned here.
void SetDisplayDeviceOverride(DisplayDevice* device) { g_override = device; }

void SetDisplayDeviceMaker(std::function<std::unique_ptr<DisplayDevice>()> maker) { g_maker = std::move(maker); }

// owned is emptied first. With an override, the override is returned, or null when it is not
// available, and owned stays empty. Otherwise owned holds the new device, which is returned.
DisplayDevice* AcquireDisplayDevice(Window* window, std::unique_ptr<DisplayDevice>* owned) {
  owned->reset();
  if (g_override) {
    if (!g_override->Available()) return nullptr;
    g_override->Check("Acquire", {});
    return g_override;
  }
  *owned = g_maker ? g_maker() : CreateGlDisplayDevice(window);
  return owned->get();
}

}  // namespace platform
