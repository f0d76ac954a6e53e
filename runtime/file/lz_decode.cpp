#include "runtime/file/lz_decode.h"

#include <cstring>

#include "runtime/file/archive_format.h"

namespace rt {

namespace {

// Decodes the codes of in that start before stop (every code is checked against end, the
// last byte of the stream available) into out, op bytes of which are already written.
// False for a corrupt stream.
inline bool DecodeCodes(const unsigned char* in, size_t* ipInOut, size_t stop, size_t end,
                        unsigned char marker, unsigned char* out, size_t* opInOut,
                        size_t decodedSize) {
  size_t ip = *ipInOut;
  size_t op = *opInOut;
  bool ok = true;
  while (ip < stop) {
    const unsigned char b = in[ip++];
    if (b != marker) {
      if (op >= decodedSize) {
        ok = false;
        break;
      }
      out[op++] = b;
      continue;
    }
    if (ip >= end) {
      ok = false;
      break;
    }
    unsigned int c = in[ip++];
    if (c == marker) {
      if (op >= decodedSize) {
        ok = false;
        break;
      }
      out[op++] = marker;
      continue;
    }
    if (c > marker) --c;
    size_t length = c >> 3;
    if (c & 4) {
      if (ip >= end) {
        ok = false;
        break;
      }
      length |= static_cast<size_t>(in[ip++]) << 5;
    }
    length += kLzMinMatch;
    const unsigned int kind = c & 3;
    const size_t fieldBytes = kind + 1;
    if (kind == 3 || end - ip < fieldBytes) {
      ok = false;
      break;
    }
    size_t distance = 0;
    for (size_t i = 0; i < fieldBytes; ++i) distance |= static_cast<size_t>(in[ip + i]) << (8 * i);
    ip += fieldBytes;
    distance += 1;
    if (distance > op || length > decodedSize - op) {
      ok = false;
      break;
    }
    const unsigned char* from = out + op - distance;
    if (distance >= length) {
      std::memcpy(out + op, from, length);
    } else {
      // Byte by byte: a distance below the length repeats the bytes just written.
      for (size_t i = 0; i < length; ++i) out[op + i] = from[i];
    }
    op += length;
  }
  *ipInOut = ip;
  *opInOut = op;
  return ok;
}

}  // namespace

int64_t ArchiveDecompress(const void* src, size_t srcSize, void* dest, size_t destCapacity) {
  const unsigned char* in = static_cast<const unsigned char*>(src);
  if (in == nullptr || srcSize < kLzHeaderSize) return -1;
  const uint32_t decodedSize = GetLe32(in);
  const uint32_t encodedSize = GetLe32(in + 4);
  if (dest == nullptr) return decodedSize;
  if (encodedSize < kLzHeaderSize || encodedSize > srcSize) return -1;
  if (decodedSize > destCapacity) return -1;

  size_t ip = kLzHeaderSize;
  size_t op = 0;
  if (!DecodeCodes(in, &ip, encodedSize, encodedSize, in[8], static_cast<unsigned char*>(dest), &op,
                   decodedSize) ||
      op != decodedSize) {
    return -1;
  }
  return decodedSize;
}

int64_t LzPieceDecoder::Decode(const unsigned char* data, size_t size, bool last) {
  size_t ip = 0;
  if (encodedSize_ == 0) {
    if (size < kLzHeaderSize) return last ? -1 : 0;
    decodedSize_ = GetLe32(data);
    encodedSize_ = GetLe32(data + 4);
    marker_ = data[8];
    if (encodedSize_ < kLzHeaderSize || decodedSize_ > capacity_ || out_ == nullptr) return -1;
    ip = kLzHeaderSize;
    consumed_ = kLzHeaderSize;
  }
  // Only the stream's own bytes count, whatever follows them.
  const uint64_t streamLeft = encodedSize_ - consumed_;
  size_t end = size;
  if (end - ip >= streamLeft) {
    end = ip + static_cast<size_t>(streamLeft);
    last = true;
  } else if (last) {
    return -1;  // the stream is cut short
  }
  // A code that may run past the bytes at hand waits for the next piece.
  const size_t stop = last ? end : (end - ip > kLongestCode ? end - kLongestCode : ip);
  const size_t from = ip;
  if (!DecodeCodes(data, &ip, stop, end, marker_, out_, &op_, decodedSize_)) return -1;
  consumed_ += ip - from;
  if (last) {
    if (op_ != decodedSize_) return -1;
    done_ = true;
  }
  return static_cast<int64_t>(ip);
}

}  // namespace rt
