// The recording audio sink: the test double of the system's audio output.
#include "platform/audio/audio.h"

namespace platform {

// Every format EveryFormatCaps builds for 48000 is offered, whatever the format Start is later
// given.
RecordingAudioSink::RecordingAudioSink() : caps_(EveryFormatCaps(48000)) {}

// Nothing is opened: connecting fails only while failConnect_ is set, and Disconnect has nothing
// to undo.
bool RecordingAudioSink::Connect() { return !failConnect_; }

void RecordingAudioSink::Disconnect() {}

std::vector<AudioDeviceInfo> RecordingAudioSink::Devices() const {
  return {{"recording", "test recorder"}};
}

bool RecordingAudioSink::Start(const PcmFormat& format, AudioMixer* mixer) {
  if (failStart_) return false;
  std::lock_guard lock(renderMutex_);
  mixer_ = mixer;
  format_ = format;
  return true;
}

void RecordingAudioSink::Stop() {
  std::lock_guard lock(renderMutex_);
  mixer_ = nullptr;
}

// Each successful call appends frames times blockAlign bytes to recorded_ and lets the mixer fill
// them, so recorded_ grows in call order. For example, 480 frames at a blockAlign of 4 append 1920
// bytes. Before Start, after Stop, or for zero or negative frames it returns false and recorded_
// is left as it was.
bool RecordingAudioSink::Render(int frames) {
  std::lock_guard lock(renderMutex_);
  if (!mixer_ || frames <= 0) return false;
  const size_t start = recorded_.size();
  // The mixer is given a pointer taken after the resize, at the old end, so it writes only the new
  // bytes.
  recorded_.resize(start + size_t(frames) * format_.blockAlign);
  mixer_->Mix(recorded_.data() + start, frames, format_);
  return true;
}

}  // namespace platform
