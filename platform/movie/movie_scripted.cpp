// The scripted movie, the decoders' test double: frames of plain colours and level sound, as
// a script gives them. A file of its own, so the game links none of it.
#include <algorithm>
#include <cstring>

#include "platform/movie/movie.h"

namespace platform {

// Duration is one frame time per script colour: three colours at 40000 us give 120000 us. hasAudio
// follows the script alone, but audioRate_ stays 0 without a mixer, so DecodeNext then makes no
// audio items. Start runs last, once info_ and audioRate_ are set.
ScriptedMovie::ScriptedMovie(const MovieScript& script, MovieLayout layout, AudioMixer* mixer)
    : MovieDecoder(layout, mixer), script_(script) {
  info_.width = script.width;
  info_.height = script.height;
  info_.frameTimeUs = script.frameTimeUs;
  info_.durationUs = script.frameTimeUs * static_cast<int64_t>(script.colours.size());
  info_.hasAudio = script.audioRate > 0;
  audioRate_ = mixer ? script.audioRate : 0;
  Start();
}

ScriptedMovie::~ScriptedMovie() { Stop(); }

MovieItem ScriptedMovie::DecodeNext() {
  MovieItem item;
  const int64_t frameTime = script_.frameTimeUs;
  // A negative failAfterFrames never fails. With 2, frames 0 and 1 come out, and then every call
  // returns kError, because next_ no longer advances. The error also comes ahead of that frame's
  // sound.
  const bool broken = script_.failAfterFrames >= 0 && next_ >= static_cast<size_t>(script_.failAfterFrames);
  if (broken) {
    item.kind = MovieItem::kError;
    return item;
  }
  // Sound for a frame's time goes before the frame, as a muxer interleaves it.
  if (audioRate_ > 0 && next_ < script_.colours.size() && soundDoneUs_ <= static_cast<int64_t>(next_) * frameTime) {
    item.kind = MovieItem::kAudio;
    item.timeUs = soundDoneUs_;
    // 40000 us at 48000 Hz gives 1920 frames, so 3840 samples, two per frame. The division
    // truncates.
    const size_t frames = static_cast<size_t>(frameTime * audioRate_ / 1000000);
    item.samples.assign(frames * 2, script_.audioLevel);
    soundDoneUs_ += frameTime;
    return item;
  }
  if (next_ >= script_.colours.size()) {
    item.kind = MovieItem::kEnd;
    return item;
  }
  const uint32_t c = script_.colours[next_];
  MovieFrame& f = item.frame;
  f.pixels = SpareFrame();
  const int bytes = MovieLayoutBytes(layout_);
  f.width = script_.width;
  f.height = script_.height;
  f.pitch = MovieFramePitch(f.width, layout_);
  // A failed resize reports kError without advancing next_.
  if (!f.pixels.Resize(static_cast<size_t>(f.pitch) * f.height)) {
    item.kind = MovieItem::kError;
    return item;
  }
  f.timeUs = static_cast<int64_t>(next_) * frameTime;
  const uint8_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
  // This keeps the top 5, 6 and 5 bits: 0xFF8040 gives 0xF800 | 0x400 | 0x8 = 0xFC08.
  const uint16_t w565 = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
  for (int y = 0; y < f.height; ++y) {
    // Rows start pitch bytes apart. Bytes past width*bytes in a row are not written.
    uint8_t* p = f.pixels.data() + static_cast<ptrdiff_t>(f.pitch) * y;
    for (int x = 0; x < f.width; ++x, p += bytes) {
      if (bytes == 2) {
        std::memcpy(p, &w565, 2);
      } else {
        p[0] = b, p[1] = g, p[2] = r;
        if (bytes == 4) p[3] = 0xFF;
      }
    }
  }
  item.kind = MovieItem::kVideo;
  ++next_;
  return item;
}

bool ScriptedMovie::SeekTo(int64_t timeUs) {
  // The time truncates to a frame and is clamped to the end: 100000 us at 40000 us per frame lands
  // on frame 2. Sound restarts at that frame's start, so its sound block comes first.
  const size_t frame = script_.frameTimeUs > 0 ? static_cast<size_t>(timeUs / script_.frameTimeUs) : 0;
  next_ = std::min(frame, script_.colours.size());
  soundDoneUs_ = static_cast<int64_t>(next_) * script_.frameTimeUs;
  return true;
}

}  // namespace platform
