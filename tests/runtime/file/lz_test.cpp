/*
 * Checks the archive LZ decoder against hand-built streams and against the tool's encoder. Stream
 * puts a header (decoded size, total stream length, marker byte) in front of raw code bytes.
 * Decode runs ArchiveDecompress into a string sized to the capacity. The tables fix the code
 * format, make each malformed stream return -1 into an exactly sized buffer, and check the header
 * rules. DecodeInPieces feeds LzPieceDecoder in chunks, and it must give the one-shot result for
 * every chunk size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/file/archive_format.h"
#include "runtime/file/lz_decode.h"
#include "tests/support/archive_fixture.h"
#include "tools/archive/lz_encode.h"

namespace {

using Bytes = std::vector<unsigned char>;

// An LZ stream with the given marker and code bytes; the header's sizes are filled in.
Bytes Stream(uint32_t decodedSize, unsigned char marker, const Bytes& codes) {
  // Header as written here: the decoded size at byte 0, the whole stream length (header plus
  // codes) at byte 4, both little-endian, and the marker at byte 8. Any other header bytes stay
  // zero.
  Bytes s(rt::kLzHeaderSize);
  rt::PutLe32(s.data(), decodedSize);
  rt::PutLe32(s.data() + 4, static_cast<uint32_t>(rt::kLzHeaderSize + codes.size()));
  s[8] = marker;
  s.insert(s.end(), codes.begin(), codes.end());
  return s;
}

// The string is filled to capacity first so the decoder has room to write, then trimmed to the
// returned length. On -1 it keeps its full capacity.
int64_t Decode(const Bytes& stream, std::string* out, size_t capacity) {
  out->assign(capacity, '\0');
  int64_t n = rt::ArchiveDecompress(stream.data(), stream.size(), out->data(), capacity);
  if (n >= 0) out->resize(static_cast<size_t>(n));
  return n;
}

// The length of expected also serves as the header's decoded size and as the capacity. In the
// corrupt table only that length matters.
struct CodeCase {
  const char* what;
  unsigned char marker;
  Bytes codes;
  std::string expected;
};

// Read together, the rows fix the format after a marker. The top five bits of the code byte are
// the low bits of length minus 4. Bit 2 says a byte with the higher length bits follows. Bits 0–1
// pick a one-, two- or three-byte little-endian distance, stored one less. For example 'a', 'b',
// marker, (3 << 3) | 0, 0x01 copies 3 + 4 = 7 bytes from 0x01 + 1 = 2 back, giving "ab" then
// "abababa".
TEST(LzDecodeTest, CodeTable) {
  // Three literals, then 40 bytes each copied from three places back: the output of a 40-byte
  // match at distance 3.
  const std::string abc40 = [] {
    std::string s = "abc";
    while (s.size() < 3 + 40) s += s[s.size() - 3];
    return s;
  }();
  const CodeCase cases[] = {
      {"literals", 0x80, {'x', 'y'}, "xy"},
      {"marker twice is one marker", 0x80, {'a', 0x80, 0x80, 'b'}, "a\x80" "b"},
      {"code 0, distance 0: the last byte four times", 0x80, {'z', 0x80, 0x00, 0x00}, "zzzzz"},
      {"length from the code byte", 0x80, {'a', 'b', 0x80, (3 << 3) | 0, 0x01}, "ab" "abababa"},
      // A code byte above the marker is one more than its value.
      {"code above the marker", 0x05, {'q', 0x05, ((2 << 3) | 0) + 1, 0x00}, "qqqqqqq"},
      {"code below the marker", 0xF0, {'q', 0xF0, (2 << 3) | 0, 0x00}, "qqqqqqq"},
      {"length byte", 0x80, {'a', 'b', 'c', 0x80, ((36 & 31) << 3) | 4, 36 >> 5, 0x02}, abc40},
      {"two-byte distance", 0x80, {'k', 'l', 'm', 'n', 0x80, 1, 0x03, 0x00}, "klmnklmn"},
      {"three-byte distance", 0x80, {'k', 'l', 'm', 'n', 0x80, 2, 0x03, 0x00, 0x00}, "klmnklmn"},
  };
  // Since the capacity equals the expected size, a count that is one too high or too low fails the
  // first check.
  for (const CodeCase& c : cases) {
    std::string out;
    const Bytes stream = Stream(static_cast<uint32_t>(c.expected.size()), c.marker, c.codes);
    EXPECT_EQ(Decode(stream, &out, c.expected.size()), static_cast<int64_t>(c.expected.size()))
        << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(LzDecodeTest, CorruptStreamsFailWithoutOverrun) {
  // The stream of every row must be refused. The first row, for instance, copies from distance
  // 0x05 + 1 = 6 when only one byte has been written.
  const CodeCase cases[] = {
      {"distance before the output", 0x80, {'a', 0x80, 0x00, 0x05}, std::string(5, '\0')},
      {"distance into nothing", 0x80, {0x80, 0x00, 0x00}, std::string(4, '\0')},
      {"copy past the decoded size", 0x80, {'a', 0x80, 0x00, 0x00}, std::string(3, '\0')},
      {"literal past the decoded size", 0x80, {'a', 'b', 'c'}, std::string(2, '\0')},
      {"distance kind 3", 0x80, {'a', 0x80, 0x03, 0x00, 0x00, 0x00, 0x00}, std::string(5, '\0')},
      {"marker at the end", 0x80, {'a', 0x80}, std::string(1, '\0')},
      {"length byte missing", 0x80, {'a', 0x80, 0x04}, std::string(9, '\0')},
      {"distance field cut", 0x80, {'a', 'b', 0x80, 0x01, 0x00}, std::string(6, '\0')},
      {"output left short", 0x80, {'a'}, std::string(2, '\0')},
  };
  for (const CodeCase& c : cases) {
    std::string out;
    const Bytes stream = Stream(static_cast<uint32_t>(c.expected.size()), c.marker, c.codes);
    // The destination is exactly the decoded size, so ASan sees any write past it.
    std::vector<unsigned char> dest(c.expected.size());
    EXPECT_EQ(rt::ArchiveDecompress(stream.data(), stream.size(), dest.data(), dest.size()), -1)
        << c.what;
  }
}

TEST(LzDecodeTest, HeaderChecks) {
  Bytes stream = Stream(4, 0x80, {'a', 'b', 'c', 'd'});
  unsigned char dest[4];
  // Decoded size only, from a null destination.
  EXPECT_EQ(rt::ArchiveDecompress(stream.data(), stream.size(), nullptr, 0), 4);
  // Eight bytes cannot hold a header whose marker sits at byte 8.
  EXPECT_EQ(rt::ArchiveDecompress(stream.data(), 8, dest, 4), -1);
  // A buffer one byte shorter than the length the header records is refused, not decoded short.
  EXPECT_EQ(rt::ArchiveDecompress(stream.data(), stream.size() - 1, dest, 4), -1);
  EXPECT_EQ(rt::ArchiveDecompress(stream.data(), stream.size(), dest, 3), -1);
  rt::PutLe32(stream.data() + 4, 5);  // encoded size below the header
  EXPECT_EQ(rt::ArchiveDecompress(stream.data(), stream.size(), dest, 4), -1);
  // An empty payload with decoded size 0 succeeds with no room at all.
  const Bytes empty = Stream(0, 0x80, {});
  EXPECT_EQ(rt::ArchiveDecompress(empty.data(), empty.size(), dest, 0), 0);
}

// Decodes stream handed over piece bytes at a time, the way the archive reader reads it: the
// bytes a piece leaves unused come first in the next. The result as ArchiveDecompress gives
// it, and the output.
int64_t DecodeInPieces(const Bytes& stream, size_t piece, size_t capacity, std::string* out) {
  out->assign(capacity, '\0');
  rt::LzPieceDecoder decoder(out->data(), capacity);
  Bytes held;
  size_t next = 0;
  for (;;) {
    // Once the whole stream has been handed over, take is 0. Decode is then called with only the
    // held bytes and the final flag set.
    const size_t take = std::min(piece, stream.size() - next);
    held.insert(held.end(), stream.begin() + next, stream.begin() + next + take);
    next += take;
    // Decode returns how many held bytes it used, or a negative value on error. The third argument
    // says that no more input will come.
    const int64_t used = decoder.Decode(held.data(), held.size(), next == stream.size());
    if (used < 0) return -1;
    // Result() stays negative until the stream is finished, then gives the decoded length.
    if (decoder.Result() >= 0) break;
    // Using nothing with nothing new to add would repeat the same call forever, so this counts as
    // failure.
    if (used == 0 && take == 0) return -1;
    // Used bytes are dropped. The rest, such as a code cut by a piece boundary, goes in front of
    // the next piece.
    held.erase(held.begin(), held.begin() + used);
  }
  out->resize(static_cast<size_t>(decoder.Result()));
  return decoder.Result();
}

TEST(LzDecodeTest, PiecesDecodeAsTheWholeStream) {
  const std::string text = testing_support::CompressibleText(20000, 4);
  const std::string packed =
      archive_tool::LzEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  Bytes trailing(packed.begin(), packed.end());
  trailing.insert(trailing.end(), {1, 2, 3});  // stored bytes beyond the stream's own
  const Bytes short4 = Stream(4, 0x80, {'a', 'b', 'c', 'd'});
  // The longest code there is (marker, code byte, length byte, three-byte distance): 100
  // bytes from 70,000 back, after 70,000 literals.
  Bytes farCodes;
  std::string farText;
  // Literals stay below 0x80, so none equals the marker and none needs doubling.
  for (int i = 0; i < 70000; ++i) farText += static_cast<char>(i % 128);
  farCodes.assign(farText.begin(), farText.end());
  // Code byte 6 sets the length-byte bit and distance kind 2. Length (3 << 5) + 4 = 100, and
  // distance 0x01116F + 1 = 70,000.
  farCodes.insert(farCodes.end(), {0x80, ((96 & 31) << 3) | 4 | 2, 96 >> 5, 0x6F, 0x11, 0x01});
  farText += farText.substr(0, 100);
  const Bytes farMatch = Stream(static_cast<uint32_t>(farText.size()), 0x80, farCodes);
  std::string farWhole;
  ASSERT_EQ(Decode(farMatch, &farWhole, farText.size()), static_cast<int64_t>(farText.size()));
  ASSERT_EQ(farWhole, farText);
  struct Case {
    const char* what;
    Bytes stream;
    size_t capacity;
  };
  // Several rows are broken streams. Their reference result is -1, and pieced decoding must fail
  // as well.
  const Case cases[] = {
      {"text", Bytes(packed.begin(), packed.end()), text.size()},
      {"bytes after the stream", trailing, text.size()},
      {"room short of the decoded size", Bytes(packed.begin(), packed.end()), text.size() - 1},
      {"stream cut", Bytes(packed.begin(), packed.end() - 1), text.size()},
      {"header cut", Bytes(short4.begin(), short4.begin() + 7), 4},
      {"length byte missing", Stream(9, 0x80, {'a', 0x80, 0x04}), 9},
      {"distance field cut", Stream(6, 0x80, {'a', 'b', 0x80, 0x01, 0x00}), 6},
      {"three-byte distance", Stream(8, 0x80, {'k', 'l', 'm', 'n', 0x80, 2, 0x03, 0x00, 0x00}), 8},
      {"long match at a three-byte distance", farMatch, farText.size()},
      {"output left short", Stream(2, 0x80, {'a'}), 2},
      {"empty", Stream(0, 0x80, {}), 0},
  };
  for (const Case& c : cases) {
    const Bytes& stream = c.stream;
    std::string whole(c.capacity, '\0');
    const int64_t expected = rt::ArchiveDecompress(stream.data(), stream.size(), whole.data(), c.capacity);
    if (expected >= 0) whole.resize(static_cast<size_t>(expected));
    // Piece sizes run from one byte, which cuts every code, to more than the whole stream in one
    // call.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, size_t{7}, size_t{64}, size_t{100000}}) {
      std::string out;
      EXPECT_EQ(DecodeInPieces(stream, piece, c.capacity, &out), expected) << c.what << ", pieces of " << piece;
      if (expected >= 0) {
        EXPECT_EQ(out, whole) << c.what << ", pieces of " << piece;
      }
    }
  }
}

TEST(LzEncodeTest, RoundTripsAndShrinksOrdinaryData) {
  struct Case {
    const char* what;
    std::string data;
    bool shrinks;
  };
  std::string everyByte;
  // Each run of 256 values is shifted by one more than the last. Every byte value appears, the
  // marker among them, yet the data still repeats enough to shrink.
  for (int i = 0; i < 256 * 40; ++i) everyByte += static_cast<char>(i * 7 + i / 256);
  std::string longRun(100000, '\x42');
  std::string farRepeat = testing_support::RandomBytes(70000, 3);
  farRepeat += farRepeat;  // matches only at a distance beyond two bytes
  const Case cases[] = {
      {"empty", "", false},
      {"one byte", "x", false},
      {"text", testing_support::CompressibleText(200000, 1), true},
      {"random", testing_support::RandomBytes(50000, 2), false},
      {"every byte value", everyByte, true},
      {"long run", longRun, true},
      {"repeat at a three-byte distance", farRepeat, true},
  };
  for (const Case& c : cases) {
    const std::string packed = archive_tool::LzEncode(
        reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size());
    std::string out(c.data.size(), '\0');
    EXPECT_EQ(rt::ArchiveDecompress(packed.data(), packed.size(), out.data(), out.size()),
              static_cast<int64_t>(c.data.size()))
        << c.what;
    EXPECT_EQ(out, c.data) << c.what;
    if (c.shrinks) {
      // Only the compressible inputs must come out under three quarters of their size. Random and
      // tiny inputs just have to round-trip.
      EXPECT_LT(packed.size(), c.data.size() * 3 / 4) << c.what;
    }
  }
}

}  // namespace
