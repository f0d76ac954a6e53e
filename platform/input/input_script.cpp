/*
 * Stands in for the real input backend in tests: a test sets keys, mouse buttons and pads by hand
 * or steps through a script with NextFrame, and the InputBackend calls the runtime makes read that
 * state back while bumping public counters. Keys and pads carry change flags that a set raises and
 * a read clears, so KeyboardChanged and PadChanged answer the way a polling runtime expects. Pads
 * are devices numbered in the order AddPad adds them; OpenPad maps one of eight runtime slots to a
 * device, and slot calls go through that map, while raw reads take the device number directly.
 */
#include "platform/input/input_script.h"

#include <cstring>

namespace platform {

// Every slot starts unmapped, so DeviceOfSlot reports no device until OpenPad maps one.
ScriptedInput::ScriptedInput() {
  for (int& d : slotDevice_) d = -1;
}

// Axes and buttons rest at zero, but the points of view are set to centred, because 0 is a
// direction (up, in the SDL backend's mapping).
PadState ScriptedInput::RestingPad() {
  PadState s{};
  for (uint32_t& p : s.pov) p = kPovCentred;
  return s;
}

void ScriptedInput::SetKey(int scanCode, bool held) {
  // Scan code 0 and codes past the array are ignored; the change flag rises only when the held
  // value really differs, so holding an already held key again is not a change.
  if (scanCode <= 0 || scanCode >= kKeyCount) return;
  uint8_t value = held ? kPressed : 0;
  if (keys_[scanCode] != value) keysChanged_ = true;
  keys_[scanCode] = value;
}

// Going through SetKey means releasing held keys raises the change flag, while a release with
// nothing held does not; index 0 is skipped by SetKey.
void ScriptedInput::ReleaseAllKeys() {
  for (int i = 0; i < kKeyCount; ++i) SetKey(i, false);
}

void ScriptedInput::SetMouseButtons(uint8_t mask) { mouse_ = mask; }

int ScriptedInput::AddPad(const std::string& name, bool canRumble) {
  Pad pad;
  pad.info.instanceName = name;
  pad.info.productName = name;
  pad.info.canRumble = canRumble;
  pad.state = RestingPad();
  pads_.push_back(pad);
  // A new pad starts as changed so the runtime's first PadChanged poll leads it to read the pad.
  padChanged_.push_back(true);
  return int(pads_.size()) - 1;
}

void ScriptedInput::SetPadAxes(int device, int32_t x, int32_t y) {
  pads_[device].state.x = x;
  pads_[device].state.y = y;
  padChanged_[device] = true;
}

void ScriptedInput::SetPadButton(int device, int button, bool held) {
  pads_[device].state.buttons[button] = held ? kPressed : 0;
  padChanged_[device] = true;
}

// Loading restarts play at the script's first frame.
void ScriptedInput::LoadScript(std::vector<Frame> frames) {
  script_ = std::move(frames);
  nextFrame_ = 0;
}

bool ScriptedInput::NextFrame() {
  if (nextFrame_ >= script_.size()) return false;
  const Frame& frame = script_[nextFrame_++];
  // A frame describes the whole input: keys it does not list are released, and every pad returns
  // to rest and is marked changed before the listed pad states apply; e.g. a frame with keys {30}
  // after one with {30, 48} leaves only 30 held.
  ReleaseAllKeys();
  for (int k : frame.keys) SetKey(k, true);
  for (size_t d = 0; d < pads_.size(); ++d) {
    pads_[d].state = RestingPad();
    padChanged_[d] = true;
  }
  for (const auto& [device, state] : frame.pads) {
    // Pad entries whose device was never added are skipped.
    if (device >= 0 && size_t(device) < pads_.size()) pads_[device].state = state;
  }
  mouse_ = frame.mouseButtons;
  return true;
}

bool ScriptedInput::OpenDeviceLayer() {
  ++deviceLayerOpens;
  // The open is counted even when it fails, and the layer counts as open only when
  // deviceLayerWorks allows it.
  deviceLayerOpen = deviceLayerWorks;
  return deviceLayerWorks;
}

void ScriptedInput::CloseDeviceLayer() {
  ++deviceLayerCloses;
  deviceLayerOpen = false;
  // Closing the layer drops every slot mapping, as if all the runtime's pads were closed.
  for (int& d : slotDevice_) d = -1;
}

// The assignment's value is the result, so the open state and the return always agree.
bool ScriptedInput::OpenKeyboard() { return keyboardOpen = keyboardOpens; }
void ScriptedInput::CloseKeyboard() { keyboardOpen = false; }
bool ScriptedInput::OpenMouse() { return mouseOpen = mouseOpens; }
void ScriptedInput::CloseMouse() { mouseOpen = false; }

bool ScriptedInput::ReadKeyboard(uint8_t keys[kKeyCount]) {
  ++keyboardReads;
  // A failing read is still counted, and it leaves the change flag raised.
  if (keyboardReadFails) return false;
  std::memcpy(keys, keys_, kKeyCount);
  keysChanged_ = false;
  return true;
}

bool ScriptedInput::KeyboardChanged() { return keysChanged_; }

bool ScriptedInput::ReadMouseButtons(uint8_t buttons[kMouseButtonCount]) {
  // Bit i of the mask is button i; e.g. mask 5 (binary 101) reports buttons 0 and 2 held.
  for (int i = 0; i < kMouseButtonCount; ++i) buttons[i] = (mouse_ >> i) & 1 ? kPressed : 0;
  return true;
}

// Pads are invisible until the device layer is open.
int ScriptedInput::CountPadDevices() { return deviceLayerOpen ? int(pads_.size()) : 0; }

bool ScriptedInput::OpenPad(int device, int slot, PadInfo* info) {
  if (device < 0 || size_t(device) >= pads_.size() || slot < 0 || slot >= 8) return false;
  // A detached device, or one set not to open, refuses every slot.
  if (!pads_[device].attached || !pads_[device].opens) return false;
  slotDevice_[slot] = device;
  if (info) *info = pads_[device].info;
  return true;
}

void ScriptedInput::ClosePad(int slot) {
  if (slot >= 0 && slot < 8) slotDevice_[slot] = -1;
}

int ScriptedInput::DeviceOfSlot(int slot) const {
  return slot >= 0 && slot < 8 ? slotDevice_[slot] : -1;
}

bool ScriptedInput::ReadPad(int slot, PadState* state) {
  int device = DeviceOfSlot(slot);
  // Only successful reads are counted; the change flag is cleared before afterPadRead runs, so a
  // change the hook makes shows up as a new change.
  if (device < 0 || !pads_[device].attached) return false;
  ++padReads;
  *state = pads_[device].state;
  padChanged_[device] = false;
  if (afterPadRead) afterPadRead(device);
  return true;
}

bool ScriptedInput::PadChanged(int slot) {
  int device = DeviceOfSlot(slot);
  return device >= 0 && padChanged_[device];
}

bool ScriptedInput::SetPadEffect(int slot, PadEffect effect, bool on) {
  int device = DeviceOfSlot(slot);
  // Only pads that advertise rumble take effects; the flag keeps the runtime's last request for
  // that shape.
  if (device < 0 || !pads_[device].info.canRumble) return false;
  (effect == PadEffect::kConstant ? pads_[device].constantOn : pads_[device].sineOn) = on;
  return true;
}

bool ScriptedInput::ReadRawPadCaps(int number, RawPadCaps* caps) {
  // Raw reads index devices directly rather than slots, so they work without OpenPad.
  if (number < 0 || size_t(number) >= pads_.size() || !pads_[number].attached) return false;
  *caps = pads_[number].rawCaps;
  return true;
}

bool ScriptedInput::ReadRawPad(int number, RawPadState* state) {
  // The counter rises before any check, so failed raw reads are counted too.
  ++rawPadReads;
  if (number < 0 || size_t(number) >= pads_.size() || !pads_[number].attached) return false;
  if (pads_[number].rawReadFails) return false;
  *state = pads_[number].raw;
  return true;
}

}  // namespace platform
