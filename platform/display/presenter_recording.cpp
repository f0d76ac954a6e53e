// The recording presenter: the last shown frame kept for the tests. A file of its own, so
// the game links none of it.
#include <cstring>

#include "platform/display/presenter.h"

namespace platform {

uint32_t RecordingPresenter::Frame::Pixel(int x, int y) const {
  const int bytes = FrameBytesPerPixel(layout);
  uint32_t v = 0;
  std::memcpy(&v, pixels.data() + (static_cast<size_t>(y) * width + x) * bytes, bytes);
  return v;
}

// Every change of the content is shown at once, so the content is the last frame shown.
const RecordingPresenter::Frame& RecordingPresenter::Last() const {
  if (lastCopied_ != showCount) {
    last_.width = contentWidth();
    last_.height = contentHeight();
    last_.layout = contentLayout();
    last_.pixels.assign(content().begin(), content().end());
    lastCopied_ = showCount;
  }
  return last_;
}

void RecordingPresenter::Show() { ++showCount; }

}  // namespace platform
