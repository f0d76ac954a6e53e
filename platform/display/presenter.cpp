// The window content every presenter keeps, and the override.
#include <algorithm>
#include <cstring>

#include "platform/display/presenter.h"

namespace platform {
namespace {

// Not owned here. SetPresenterOverride stores the pointer as given, and GetPresenterOverride
// returns it unchanged.
Presenter* g_override = nullptr;

}  // namespace

// Every layout other than kRgb565 counts as four bytes, so kXrgb8888 gives 4.
int FrameBytesPerPixel(FrameLayout layout) { return layout == FrameLayout::kRgb565 ? 2 : 4; }

// The content is packed: each row holds exactly width times bytes per pixel, and the frame's pitch
// padding is dropped. A 320-wide RGB565 frame with pitch 648 gives 640-byte rows.
void Presenter::Adopt(const FrameView& frame) {
  const int bytes = FrameBytesPerPixel(frame.layout);
  const size_t row = static_cast<size_t>(frame.width) * bytes;
  width_ = frame.width;
  height_ = frame.height;
  layout_ = frame.layout;
  content_.resize(row * static_cast<size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(content_.data() + row * y, frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y, row);
  }
}

void Presenter::Present(const FrameView& frame) {
  // A null or empty frame leaves the content alone and shows nothing.
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  Adopt(frame);
  Show();
}

void Presenter::PresentRect(const FrameView& frame, int left, int top, int right, int bottom) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  // Content of another size or layout has another pitch, so copying a rectangle into it would land
  // in the wrong places.
  if (frame.width != width_ || frame.height != height_ || frame.layout != layout_) {
    Adopt(frame);
  } else {
    // Left is clamped first, then right to [left, width], so a reversed or off-frame rectangle
    // becomes empty and Show still runs. With width 320, left 300 and right 500 give 20 pixels.
    left = std::clamp(left, 0, frame.width);
    right = std::clamp(right, left, frame.width);
    top = std::clamp(top, 0, frame.height);
    bottom = std::clamp(bottom, top, frame.height);
    const int bytes = FrameBytesPerPixel(frame.layout);
    const size_t span = static_cast<size_t>(right - left) * bytes;
    for (int y = top; y < bottom; ++y) {
      std::memcpy(content_.data() + static_cast<size_t>(contentPitch()) * y + static_cast<size_t>(left) * bytes,
                  frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y + static_cast<ptrdiff_t>(left) * bytes,
                  span);
    }
  }
  Show();
}

bool Presenter::ReadBack(uint8_t* pixels, int pitch, int width, int height, FrameLayout layout) const {
  // The caller's buffer must take height rows of contentPitch bytes each, pitch bytes apart.
  if (content_.empty() || width != width_ || height != height_ || layout != layout_) return false;
  const size_t row = static_cast<size_t>(contentPitch());
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels + static_cast<ptrdiff_t>(pitch) * y, content_.data() + row * y, row);
  }
  return true;
}

void Presenter::Clear() {
  // Size and layout stay, so a later ReadBack of the same shape returns zeros, which is black in
  // both layouts.
  std::fill(content_.begin(), content_.end(), 0);
  Show();
}

void SetPresenterOverride(Presenter* presenter) { g_override = presenter; }
Presenter* GetPresenterOverride() { return g_override; }

}  // namespace platform
