// The sequencer's song file.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/audio/midi.h"

namespace platform {

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kMidiHeaderBytes = 6;
constexpr int kMaxQuantityBytes = 4;

// Most significant byte first: the bytes 00 00 00 06 give 6.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A track's bytes, read forwards; every read fails once past the end.
struct TrackReader {
  // The next byte to read; at == end means the track is used up.
  const uint8_t* at;
  const uint8_t* end;

  bool Byte(uint8_t* out) {
    if (at == end) return false;
    *out = *at++;
    return true;
  }
  // A variable-length quantity: at most four bytes, the last without its top bit.
  bool Quantity(uint32_t* out) {
    // Each byte gives seven bits, high bits first, and a set top bit means another byte follows:
    // 0x81 0x00 gives 128. A fifth byte would be needed when the fourth still has its top bit set,
    // and that is refused.
    uint32_t value = 0;
    for (int i = 0; i < kMaxQuantityBytes; ++i) {
      uint8_t b = 0;
      if (!Byte(&b)) return false;
      value = value << 7 | (b & 0x7Fu);
      if ((b & 0x80) == 0) {
        *out = value;
        return true;
      }
    }
    return false;
  }
  bool Skip(uint32_t count) {
    // The count is compared with the bytes left before moving, so the pointer never passes end,
    // even for a huge length.
    if (count > size_t(end - at)) return false;
    at += count;
    return true;
  }
};

// Data bytes that follow a channel message's status byte.
int ChannelDataBytes(uint8_t status) {
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte. Every other channel
  // message here carries two.
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Returns null when every event in the track is complete, else a fixed message. running holds the
// last channel status, for running status.
const char* TrackProblem(const uint8_t* data, size_t size) {
  TrackReader r{data, data + size};
  uint8_t running = 0;
  while (r.at != r.end) {
    uint32_t delta = 0;
    if (!r.Quantity(&delta)) return "a delta time runs past its track";
    uint8_t status = 0;
    if (!r.Byte(&status)) return "an event is missing after its delta time";
    if (status == 0xFF) {
      uint8_t type = 0;
      uint32_t length = 0;
      if (!r.Byte(&type) || !r.Quantity(&length) || !r.Skip(length)) return "a meta event runs past its track";
      // The player stops at the end of the track: what follows it in the chunk is never read.
      if (type == 0x2F) return nullptr;
      // A meta event cancels running status, so a data byte directly after it needs a new status.
      running = 0;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length = 0;
      if (!r.Quantity(&length) || !r.Skip(length)) return "a system-exclusive event runs past its track";
      // A system-exclusive event cancels running status too.
      running = 0;
      continue;
    }
    // The bytes 0xF0, 0xF7 and 0xFF were handled above, so this refuses the other system bytes
    // from 0xF1 to 0xFE.
    if (status >= 0xF0) return "a system message that a file cannot hold";
    int data = 0;
    if (status < 0x80) {
      // Running status: this byte is the first data byte of the last status's message.
      if (running == 0) return "a data byte without a status";
      // One fewer byte is read, because the byte already read was the message's first data byte.
      data = ChannelDataBytes(running) - 1;
    } else {
      running = status;
      data = ChannelDataBytes(status);
    }
    for (int i = 0; i < data; ++i) {
      uint8_t b = 0;
      if (!r.Byte(&b)) return "a channel message runs past its track";
      if (b >= 0x80) return "a channel message's data byte has its top bit set";
    }
  }
  return nullptr;
}

}  // namespace

std::string MidiStructureProblem(const uint8_t* data, size_t size) {
  // Fourteen bytes at least: the eight-byte chunk header and the six header fields read below.
  if (size < kChunkHeaderBytes + kMidiHeaderBytes || std::memcmp(data, "MThd", 4) != 0) return "no MIDI header";
  const uint32_t headerLength = BigEndian32(data + 4);
  // A header longer than six bytes is allowed. Its extra bytes are skipped, because the chunk walk
  // starts after the whole header chunk.
  if (headerLength < kMidiHeaderBytes || headerLength > size - kChunkHeaderBytes) return "the header chunk runs past the file";
  const int format = data[8] << 8 | data[9];
  const int tracks = data[10] << 8 | data[11];
  const int division = data[12] << 8 | data[13];
  if (format > 2) return "an unknown format";
  // Format 0 holds exactly one track, and no format allows zero tracks.
  if (tracks == 0 || (format == 0 && tracks != 1)) return "a track count the format does not allow";
  if (division == 0) return "no time division";

  size_t at = kChunkHeaderBytes + headerLength;
  int tracksFound = 0;
  // Chunks of any type are walked. Only MTrk chunks are checked and counted, but every chunk must
  // fit in the file.
  while (at < size) {
    if (size - at < kChunkHeaderBytes) return "bytes after the last chunk";
    const uint32_t length = BigEndian32(data + at + 4);
    // The test is written as a subtraction, which cannot underflow because at least eight bytes
    // remain here. An addition could wrap for a length near the 32-bit limit.
    if (length > size - at - kChunkHeaderBytes) return "a chunk runs past the file";
    const uint8_t* body = data + at + kChunkHeaderBytes;
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      ++tracksFound;
      if (const char* problem = TrackProblem(body, length)) return problem;
    }
    at += kChunkHeaderBytes + length;
  }
  // The count covers MTrk chunks only, so a file with extra tracks is refused as surely as one
  // with too few.
  if (tracksFound != tracks) return "fewer or more tracks than the header names";
  return std::string();
}

// A short write goes on from where it stopped, and an interrupted write is retried. A write that
// fails or writes nothing ends the loop with ok false.
bool WriteAndCloseDescriptor(int descriptor, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  bool ok = true;
  while (size > 0) {
    const ssize_t n = ::write(descriptor, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    bytes += n;
    size -= size_t(n);
  }
  // close runs before ok is looked at, so the descriptor is closed even when the write failed.
  return ::close(descriptor) == 0 && ok;
}

}  // namespace platform
