// Decoding of the archive's LZ streams, whole or piece by piece as their bytes arrive.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rt {

// Decodes the LZ stream src (header included, srcSize bytes available) into dest.
// Returns the decoded size, or -1 for a stream that is short, corrupt or larger than
// destCapacity. With a null dest only the header is read and its decoded size returned.
// Never writes past the decoded size, reads past srcSize or copies from before dest.
int64_t ArchiveDecompress(const void* src, size_t srcSize, void* dest, size_t destCapacity);

// One LZ stream decoded in pieces: the same result and the same checks as ArchiveDecompress
// over the stream's bytes handed over in order, in pieces of any size.
class LzPieceDecoder {
 public:
  // Longest code: the marker, the code byte, a length byte and a 3-byte distance.
  static constexpr size_t kLongestCode = 6;

  LzPieceDecoder(void* dest, size_t destCapacity)
      : out_(static_cast<unsigned char*>(dest)), capacity_(destCapacity) {}

  // Decodes what it can of the next bytes of the stream, data[0..size); last says that the
  // stream's bytes end with them. Returns the bytes used (those after them, the start of a
  // code still incomplete, come first in the next piece: fewer than kLongestCode + the
  // header), or -1 for a corrupt stream.
  int64_t Decode(const unsigned char* data, size_t size, bool last);
  // The decoded size once the whole stream decoded well, else -1.
  int64_t Result() const { return done_ ? static_cast<int64_t>(decodedSize_) : -1; }

 private:
  unsigned char* out_;
  size_t capacity_;
  size_t op_ = 0;
  uint64_t encodedSize_ = 0;
  uint64_t consumed_ = 0;  // stream bytes used, header included
  size_t decodedSize_ = 0;
  unsigned char marker_ = 0;
  bool done_ = false;
};

}  // namespace rt
