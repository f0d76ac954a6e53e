// The system's audio output through SDL: a device whose callback thread pulls mixed frames.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/input/input_record.h"

namespace platform {

namespace {

// Frames per callback: about 23 ms at 44.1 kHz, the granularity of the play cursors.
constexpr Uint16 kCallbackFrames = 1024;

struct DeviceContext {
  AudioMixer* mixer = nullptr;
  PcmFormat format;
};

// The sound library beneath SDL's ALSA driver prints every step of a failed probe on the
// standard error (no card '0', no PCM "default": eight lines on a machine without a sound
// device). Its messages go to a handler of ours that drops them; SDL loads the same library
// later and so keeps the handler, and what the probe found is said below in one line.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa() {
  static const bool quietened = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept open for the handler
    if (alsa == nullptr) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(DropAlsaMessage);
    return setHandler != nullptr;
  }();
  (void)quietened;
}

// The one line a machine without a usable sound device gets; the game goes on silently.
void ReportNoSoundDevice() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "sound: no sound device can be opened (%s); the game plays without sound\n", SDL_GetError());
}

void SDLCALL FillAudio(void* userdata, Uint8* stream, int len) {
  auto* context = static_cast<DeviceContext*>(userdata);
  const int frames = len / context->format.blockAlign;
  context->mixer->Mix(stream, frames, context->format);
}

class SdlAudioSink final : public AudioSink {
 public:
  ~SdlAudioSink() override { Disconnect(); }

  bool Connect() override {
    if (connected_) return true;
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      ReportNoSoundDevice();
      return false;
    }
    connected_ = true;
    return true;
  }

  void Disconnect() override {
    Stop();
    if (connected_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    connected_ = false;
  }

  AudioCaps Caps() const override {
    // SDL converts any format the mixer asks for, so everything is offered.
    return EveryFormatCaps(kFrequencyMax);
  }

  std::vector<AudioDeviceInfo> Devices() const override {
    std::vector<AudioDeviceInfo> list;
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string module = driver ? driver : "";
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      list.push_back({module, name ? name : ""});
    }
    if (list.empty()) list.push_back({module, "default"});
    return list;
  }

  bool Start(const PcmFormat& format, AudioMixer* mixer) override {
    if (!connected_) return false;
    auto context = std::make_unique<DeviceContext>();
    context->mixer = mixer;
    context->format = format;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSec);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = kCallbackFrames;
    // While a key log is written the frames mix the sound and queue it for the device: the
    // sounds then end on the same frame in a replay, whatever the device's timing.
    const bool framePaced = KeyLogWritten();
    want.callback = framePaced ? nullptr : FillAudio;
    want.userdata = framePaced ? nullptr : context.get();
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
      // A device already running keeps playing in its old format: that is no missing device.
      if (device_ == 0) ReportNoSoundDevice();
      return false;
    }
    // The new device runs before the old one closes, so the output never falls silent
    // for want of a device.
    Stop();
    device_ = device;
    context_ = std::move(context);
    framePaced_ = framePaced;
    if (framePaced) SetKeyLogFrameHook([this] { MixFrame(); });
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Stop() override {
    if (framePaced_) SetKeyLogFrameHook(nullptr);
    framePaced_ = false;
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    context_.reset();
  }

 private:
  // A frame's share of sound, mixed now and queued. A game running ahead of the device fills
  // the queue: past a quarter of a second queued, the mixed sound is dropped unheard.
  void MixFrame() {
    const PcmFormat& format = context_->format;
    const int frames = KeyLogSoundFrames(format.samplesPerSec, &soundRemainder_);
    frameSound_.resize(static_cast<size_t>(frames) * format.blockAlign);
    context_->mixer->Mix(frameSound_.data(), frames, format);
    if (SDL_GetQueuedAudioSize(device_) < format.avgBytesPerSec / 4) {
      SDL_QueueAudio(device_, frameSound_.data(), static_cast<Uint32>(frameSound_.size()));
    }
  }

  bool framePaced_ = false;
  uint32_t soundRemainder_ = 0;
  std::vector<uint8_t> frameSound_;
  bool connected_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<DeviceContext> context_;
};

}  // namespace

std::unique_ptr<AudioSink> CreateSystemAudioSink() { return std::make_unique<SdlAudioSink>(); }

}  // namespace platform
