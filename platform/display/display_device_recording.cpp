// The recording double of the display device: surfaces in memory, every call counted, the
// shown frames and the 3D draws kept for the tests. A file of its own, so the game links
// none of it.
#include <algorithm>
#include <cstring>

#include "platform/display/display_device_recording.h"
#include "platform/display/display_surface.h"

namespace platform {

// The desktop mode is fixed at 1920x1080, 60 Hz. The 3D device list starts from the base class's
// own list only when with3D is set, but the texture formats are filled either way.
RecordingDisplayDevice::RecordingDisplayDevice(bool with3D) {
  desktop.width = 1920;
  desktop.height = 1080;
  desktop.refreshRate = 60;
  desktop.format = Xrgb8888Format();
  if (with3D) devices3D = DisplayDevice::Devices3D();
  textureFormats = DisplayDevice::TextureFormats3D();
}

// Counts only calls made before the device was dropped; calls made after that go to
// callsAfterDrop.
int RecordingDisplayDevice::CountCalls(const std::string& name) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const DeviceCall& c) { return c.name == name; }));
}

uint32_t RecordingDisplayDevice::ShownPixel(int x, int y) const {
  const int bytes = shownBits / 8;
  // Returns 0 when the point is off the shown frame or when nothing has been shown yet, since
  // shownBits is still 0.
  if (x < 0 || y < 0 || x >= shownWidth || y >= shownHeight || bytes == 0) return 0;
  uint32_t v = 0;
  // Copies the pixel's raw bytes into v. For 32 bits at (2,1) on a 4-wide frame, that is 4 bytes
  // at offset (1*4+2)*4 = 24.
  std::memcpy(&v, shownPixels.data() + (static_cast<size_t>(y) * shownWidth + x) * bytes, static_cast<size_t>(bytes));
  return v;
}

bool RecordingDisplayDevice::ApplyDisplayMode(int width, int height, int bits, int refreshRate) {
  for (const RefusedMode& m : refusedModes) {
    // A zero size field, or a refreshRate of -1, matches anything. So {width 640} refuses 640x480
    // at every depth and rate.
    if ((m.width == 0 || m.width == width) && (m.height == 0 || m.height == height) && (m.bits == 0 || m.bits == bits) &&
        (m.refreshRate == -1 || m.refreshRate == refreshRate)) {
      return false;
    }
  }
  return true;
}

void RecordingDisplayDevice::Show(const LockedPixels& primary, bool waitVBlank) {
  ++shows;
  lastShowWaited = waitVBlank;
  const int bytes = primary.format.bits / 8;
  shownWidth = primary.width;
  shownHeight = primary.height;
  shownBits = primary.format.bits;
  shownPixels.resize(static_cast<size_t>(primary.width) * primary.height * bytes);
  for (int y = 0; y < primary.height; ++y) {
    // Copies row by row because the source pitch may be wider than width*bytes, which leaves
    // shownPixels tightly packed.
    std::memcpy(shownPixels.data() + static_cast<size_t>(y) * primary.width * bytes,
                primary.pixels + static_cast<size_t>(y) * primary.pitch, static_cast<size_t>(primary.width) * bytes);
  }
}

void RecordingDisplayDevice::operator delete(RecordingDisplayDevice* device, std::destroying_delete_t) {
  // A double kept by a maker is only marked dropped, not destroyed. Its memory stays readable
  // until the maker frees it.
  if (device->keptWhenDropped_) {
    device->dropped = true;
    return;
  }
  device->~RecordingDisplayDevice();
  ::operator delete(device);
}

bool RecordingDisplayDevice::Allow(const DeviceCall& call) {
  if (dropped) {
    callsAfterDrop.push_back(call);
    return false;
  }
  calls.push_back(call);
  // A call is recorded before it is checked, so calls that fail on request still appear in calls.
  return std::find(failingCalls.begin(), failingCalls.end(), call.name) == failingCalls.end();
}

bool RecordingDisplayDevice::AllowSurface(const SurfaceDesc&) {
  // Counts down on each surface. With 2, the first surface succeeds and the second fails; after
  // that it stays 0 and every surface succeeds.
  return !(failSurfaceAt > 0 && --failSurfaceAt == 0);
}

bool RecordingDisplayDevice::Render3D(const Device3DState& state, PrimitiveKind kind, uint32_t layout,
                                      const void* vertices, int count) {
  RecordedDraw d;
  d.kind = kind;
  d.layout = layout;
  d.count = count;
  const auto* bytes = static_cast<const uint8_t*>(vertices);
  // Copies count*VertexSize(layout) bytes so the recorded draw does not depend on the caller's
  // buffer.
  d.vertices.assign(bytes, bytes + static_cast<size_t>(count) * VertexSize(layout));
  d.state = state;
  draws.push_back(std::move(d));
  return true;
}

RecordingDeviceMaker::RecordingDeviceMaker(bool with3D) {
  // The lambda captures this, so the maker must be uninstalled before it dies.
  SetDisplayDeviceMaker([this, with3D]() -> std::unique_ptr<DisplayDevice> {
    auto device = std::make_unique<RecordingDisplayDevice>(with3D);
    device->keptWhenDropped_ = true;
    made_.push_back(device.get());
    return device;
  });
}

// A double the runtime still holds is the runtime's to free.
RecordingDeviceMaker::~RecordingDeviceMaker() {
  SetDisplayDeviceMaker(nullptr);
  for (RecordingDisplayDevice* device : made_) {
    // A device the runtime still holds gets its flag cleared, so its later delete really frees it.
    if (!device->dropped) {
      device->keptWhenDropped_ = false;
      continue;
    }
    device->~RecordingDisplayDevice();
    ::operator delete(device);
  }
}

}  // namespace platform
