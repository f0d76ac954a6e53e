/*
 * Exercises the runtime image loader end to end. Byte fixtures built by the test-support helpers
 * go through an in-memory stream to LoadImageFromStream, and the decoded size, format depth and
 * every pixel are compared with what each case's Expectation predicts. The fixture resets the log
 * state before and after each test and sends the log into a temporary directory, so tests can
 * search it for refusal messages. Leak checks read the memory tracker's block count before
 * decoding and require it unchanged afterwards. PeakAllocationDuring turns the tracker's logged
 * totals into a high-water mark, and Cases() is the corpus shared by the decode, truncation and
 * corruption tests.
 */
#include "runtime/image/image_loader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::BmpOptions;
using testing_support::DdsOptions;
using testing_support::MakeBgra;
using testing_support::MakeBmp;
using testing_support::MakeDds;
using testing_support::MakeGradient;
using testing_support::MakeJpeg;
using testing_support::MakePicture;
using testing_support::MakePng;
using testing_support::MakeTga;
using testing_support::Picture;
using testing_support::PngOptions;
using testing_support::ReadFileBytes;
using testing_support::Rgba;
using testing_support::ScopedTempDir;
using testing_support::TgaOptions;
using testing_support::WriteFileBytes;

// What a decoded pixel should read as, given the picture's colour.
using Expectation = std::function<Rgba(const Rgba&)>;

// Scales the top bits of a channel back to the full 0–255 range. For bits = 5 and c = 128: 128 >>
// 3 = 16, and 16 * 255 / 31 = 131. The TGA 16-bit and DDS expectations use it.
uint8_t Unpack(uint8_t c, int bits) { return static_cast<uint8_t>((c >> (8 - bits)) * 255 / ((1 << bits) - 1)); }
// A channel narrowed to bits and widened again by the conversion blitter's rule.
uint8_t Widen(uint8_t c, int bits) {
  // Shifts the narrowed value back up by k = 8 - bits and fills the k low bits by scaling v over
  // the narrow range. For bits = 5 and c = 200: v = 25 and k = 3, giving 200 + 25 * 7 / 31 = 200 +
  // 5 = 205.
  const int v = c >> (8 - bits), k = 8 - bits;
  return static_cast<uint8_t>((v << k) + v * ((1 << k) - 1) / ((1 << bits) - 1));
}

const Expectation kExact = [](const Rgba& c) { return c; };
// Formats without an alpha channel are expected to report alpha 0, not 255, because ExpectPicture
// compares alpha exactly.
const Expectation kOpaqueNoAlpha = [](const Rgba& c) { return Rgba{c.r, c.g, c.b, 0}; };
const Expectation kFrom555 = [](const Rgba& c) { return Rgba{Unpack(c.r, 5), Unpack(c.g, 5), Unpack(c.b, 5), 0}; };
// Used for the BMP 16-bit 555 case, whose decoded depth is 24, so the 5-bit channels follow the
// widening rule rather than Unpack.
const Expectation kWidened555 = [](const Rgba& c) { return Rgba{Widen(c.r, 5), Widen(c.g, 5), Widen(c.b, 5), 0}; };
// Bit-field 565 pixels are expected with their dropped low bits simply zeroed: red and blue keep
// five bits, green keeps six, and nothing is widened.
const Expectation kTruncated565 = [](const Rgba& c) {
  return Rgba{static_cast<uint8_t>(c.r & 0xF8), static_cast<uint8_t>(c.g & 0xFC), static_cast<uint8_t>(c.b & 0xF8), 0};
};
// Builds the expected grey from the green channel. Depths below 8 keep the top bits and multiply
// by 255 / (2^bits - 1), which divides evenly for 1, 2 and 4 bits; bits = 2 and g = 200 give 200
// >> 6 = 3, times 85 = 255. Depth 8 and above, 16-bit PNGs included, expect g unchanged.
Expectation Grey(int bits) {
  return [bits](const Rgba& c) {
    const uint8_t v = bits >= 8 ? c.g : static_cast<uint8_t>((c.g >> (8 - bits)) * (255 / ((1 << bits) - 1)));
    return Rgba{v, v, v, 0};
  };
}
// Grey-alpha PNGs expect the green sample copied to all three channels, with the picture's own
// alpha kept.
const Expectation kGreyAlpha = [](const Rgba& c) { return Rgba{c.g, c.g, c.g, c.a}; };
// Colour-key transparency from a tRNS chunk. A pixel matching key expects alpha 0 and every other
// pixel alpha 255; grey pictures match on green alone, others on all three channels.
Expectation KeyedOn(const Rgba& key, bool grey) {
  return [key, grey](const Rgba& c) {
    const bool transparent = grey ? c.g == key.g : (c.r == key.r && c.g == key.g && c.b == key.b);
    const uint8_t a = transparent ? 0 : 255;
    return grey ? Rgba{c.g, c.g, c.g, a} : Rgba{c.r, c.g, c.b, a};
  };
}

// One decode case: the encoded bytes, the source picture they were made from, the colour depth the
// decoded image must report, and the function mapping each source pixel to its expected decoded
// value.
struct LoaderCase {
  std::string name;
  std::string bytes;
  Picture picture;
  int depth;  // of the decoded format
  Expectation expect;
  // Allowed absolute difference on red, green and blue only; alpha must always match exactly. Only
  // the lossy JPEG cases set it above zero.
  int tolerance = 0;
};

class ImageLoaderTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh log state written into its own temporary directory, so Log()
  // only sees lines from the current test.
  void SetUp() override {
    rt::GetLogState() = rt::LogState{};
    rt::SetLogDirectory(dir_.path());
    rt::LogStart();
  }
  // Resetting on the way out leaves no log state pointing at this test's directory once dir_ is
  // destroyed.
  void TearDown() override { rt::GetLogState() = rt::LogState{}; }
  std::string Log() { return ReadFileBytes(dir_.File("Log.txt")); }

  // Decodes the bytes through a memory stream, the path every loader is reached by here, and
  // closes the stream whatever the result. Returns LoadImageFromStream's code, which these tests
  // treat as 0 on success and -1 on refusal.
  static int Decode(const std::string& bytes, rt::GraphImage* image) {
    rt::MemStream* mem = rt::MemStreamOpen(bytes.data(), static_cast<int32_t>(bytes.size()));
    rt::ImageStream stream = rt::MakeImageStream(rt::GetMemoryStreamAccess(), rt::MemStreamHandle(mem));
    const int result = rt::LoadImageFromStream(&stream, image);
    rt::MemStreamClose(mem);
    return result;
  }

  // ASSERT_EQ in a void helper only leaves this function. A size mismatch therefore skips the
  // pixel comparison, while the calling loop still goes on to release the image.
  static void ExpectPicture(const LoaderCase& c, const rt::GraphImage& image) {
    ASSERT_EQ(image.width, c.picture.width);
    ASSERT_EQ(image.height, c.picture.height);
    EXPECT_EQ(image.format.colorBitDepth, c.depth);
    int mismatches = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        int r, g, b, a;
        rt::GetGraphImagePixel(&image, x, y, &r, &g, &b, &a);
        const Rgba want = c.expect(c.picture.At(x, y));
        const bool same = std::abs(r - want.r) <= c.tolerance && std::abs(g - want.g) <= c.tolerance &&
                          std::abs(b - want.b) <= c.tolerance && a == want.a;
        // Only the first three mismatching pixels of a case are reported, so a wholly wrong decode
        // does not flood the output.
        if (!same && ++mismatches <= 3) {
          ADD_FAILURE() << c.name << " at " << x << "," << y << ": got " << r << " " << g << " " << b << " " << a
                        << ", want " << int(want.r) << " " << int(want.g) << " " << int(want.b) << " "
                        << int(want.a);
        }
      }
    }
  }

  // Holds Log.txt and any files the tests write; SetUp points the log here before starting it.
  ScopedTempDir dir_;
};

// Rebuilt on every call, so each test gets its own bytes to cut or corrupt. The names matter: the
// truncation test picks out JPEG, uncompressed BMP and footer cases by substrings of the name.
std::vector<LoaderCase> Cases() {
  const Picture two = MakePicture(13, 7, 2), four = MakePicture(13, 7, 4), sixteen = MakePicture(13, 7, 16),
                many = MakePicture(13, 7, 40), translucent = MakePicture(13, 7, 40, false),
                wide = MakePicture(300, 3, 3);
  // Sixteen colours, each with an alpha of its own, for palettes with transparency.
  Picture paletteAlpha = sixteen;
  // The product wraps modulo 256; for example r = 40 gives 280, which stores as 24. This spreads
  // the alphas without needing another colour set.
  for (Rgba& c : paletteAlpha.pixels) c.a = static_cast<uint8_t>(c.r * 7);
  // The expected depth follows the decoder's output rather than the source. 4- and 8-bit BMPs and
  // PNGs without tRNS come out at 8, while 1-bit and 16-bit BMPs come out at 24. TGA 16-bit and
  // DDS 16-bit keep 16, and tRNS or real alpha raises the depth.
  std::vector<LoaderCase> cases = {
      {"bmp 1-bit", MakeBmp(two, {.bitCount = 1}), two, 24, kOpaqueNoAlpha},
      {"bmp 4-bit", MakeBmp(sixteen, {.bitCount = 4}), sixteen, 8, kOpaqueNoAlpha},
      {"bmp 4-bit top-down", MakeBmp(sixteen, {.bitCount = 4, .topDown = true}), sixteen, 8, kOpaqueNoAlpha},
      {"bmp 8-bit", MakeBmp(many, {.bitCount = 8}), many, 8, kOpaqueNoAlpha},
      {"bmp 8-bit top-down", MakeBmp(many, {.bitCount = 8, .topDown = true}), many, 8, kOpaqueNoAlpha},
      {"bmp 8-bit short palette", MakeBmp(many, {.bitCount = 8, .shortPalette = true}), many, 8, kOpaqueNoAlpha},
      {"bmp rle8", MakeBmp(many, {.bitCount = 8, .rle = true}), many, 8, kOpaqueNoAlpha},
      {"bmp rle8 long runs", MakeBmp(wide, {.bitCount = 8, .rle = true}), wide, 8, kOpaqueNoAlpha},
      {"bmp rle4", MakeBmp(sixteen, {.bitCount = 4, .rle = true}), sixteen, 8, kOpaqueNoAlpha},
      {"bmp 16-bit 555", MakeBmp(many, {.bitCount = 16}), many, 24, kWidened555},
      {"bmp 16-bit bit fields 565", MakeBmp(many, {.bitCount = 16, .bitFields = true}), many, 24, kTruncated565},
      {"bmp 24-bit", MakeBmp(many), many, 24, kOpaqueNoAlpha},
      {"bmp 24-bit top-down", MakeBmp(many, {.bitCount = 24, .topDown = true}), many, 24, kOpaqueNoAlpha},
      {"bmp 32-bit", MakeBmp(many, {.bitCount = 32}), many, 24, kOpaqueNoAlpha},
      {"bmp 32-bit bit fields", MakeBmp(many, {.bitCount = 32, .bitFields = true}), many, 24, kOpaqueNoAlpha},
      {"bmp 32-bit top-down", MakeBmp(many, {.bitCount = 32, .topDown = true}), many, 24, kOpaqueNoAlpha},
      {"tga 2 24-bit", MakeTga(many), many, 24, kOpaqueNoAlpha},
      {"tga 2 32-bit", MakeTga(translucent, {.bits = 32}), translucent, 32, kExact},
      {"tga 2 16-bit", MakeTga(many, {.bits = 16}), many, 16, kFrom555},
      {"tga 2 top-down right-to-left", MakeTga(many, {.topDown = true, .rightToLeft = true}), many, 24, kOpaqueNoAlpha},
      {"tga 2 right-to-left with footer and id", MakeTga(many, {.rightToLeft = true, .footer = true, .id = "hello"}),
       many, 24, kOpaqueNoAlpha},
      {"tga 10 24-bit", MakeTga(many, {.type = 10}), many, 24, kOpaqueNoAlpha},
      {"tga 10 32-bit top-down", MakeTga(translucent, {.type = 10, .bits = 32, .topDown = true}), translucent, 32,
       kExact},
      {"tga 10 16-bit with footer", MakeTga(many, {.type = 10, .bits = 16, .footer = true}), many, 16, kFrom555},
      {"tga 1 24-bit map", MakeTga(many, {.type = 1}), many, 24, kOpaqueNoAlpha},
      {"tga 1 32-bit map top-down", MakeTga(translucent, {.type = 1, .bits = 32, .topDown = true}), translucent, 32,
       kExact},
      {"tga 9 24-bit map", MakeTga(many, {.type = 9, .rightToLeft = true}), many, 24, kOpaqueNoAlpha},
      {"tga 9 16-bit map with footer", MakeTga(many, {.type = 9, .bits = 16, .footer = true}), many, 16, kFrom555},
      {"png grey 1-bit", MakePng(two, {.colorType = 0, .bitDepth = 1}), two, 8, Grey(1)},
      {"png grey 2-bit", MakePng(many, {.colorType = 0, .bitDepth = 2}), many, 8, Grey(2)},
      {"png grey 4-bit", MakePng(many, {.colorType = 0, .bitDepth = 4}), many, 8, Grey(4)},
      {"png grey 8-bit", MakePng(many, {.colorType = 0}), many, 8, Grey(8)},
      {"png grey 16-bit", MakePng(many, {.colorType = 0, .bitDepth = 16}), many, 8, Grey(8)},
      {"png grey with tRNS", MakePng(many, {.colorType = 0, .transparency = true}), many, 16,
       KeyedOn(many.At(0, 0), true)},
      {"png rgb", MakePng(many), many, 24, kOpaqueNoAlpha},
      {"png rgb 16-bit", MakePng(many, {.bitDepth = 16}), many, 24, kOpaqueNoAlpha},
      {"png rgb with tRNS", MakePng(many, {.transparency = true}), many, 32, KeyedOn(many.At(0, 0), false)},
      {"png palette 1-bit", MakePng(two, {.colorType = 3, .bitDepth = 1}), two, 8, kOpaqueNoAlpha},
      {"png palette 2-bit", MakePng(four, {.colorType = 3, .bitDepth = 2}), four, 8, kOpaqueNoAlpha},
      {"png palette 4-bit", MakePng(sixteen, {.colorType = 3, .bitDepth = 4}), sixteen, 8, kOpaqueNoAlpha},
      {"png palette 8-bit", MakePng(many, {.colorType = 3}), many, 8, kOpaqueNoAlpha},
      {"png palette with tRNS", MakePng(paletteAlpha, {.colorType = 3, .transparency = true}), paletteAlpha, 32,
       kExact},
      {"png palette 4-bit with tRNS", MakePng(paletteAlpha, {.colorType = 3, .bitDepth = 4, .transparency = true}),
       paletteAlpha, 32, kExact},
      {"png grey-alpha", MakePng(translucent, {.colorType = 4}), translucent, 16, kGreyAlpha},
      {"png grey-alpha 16-bit", MakePng(translucent, {.colorType = 4, .bitDepth = 16}), translucent, 16, kGreyAlpha},
      {"png rgba", MakePng(translucent, {.colorType = 6}), translucent, 32, kExact},
      {"png rgba 16-bit", MakePng(translucent, {.colorType = 6, .bitDepth = 16}), translucent, 32, kExact},
      {"png rgba interlaced", MakePng(translucent, {.colorType = 6, .interlace = true}), translucent, 32, kExact},
      {"bgra 8-bit", MakeBgra(translucent, false), translucent, 32, kExact},
      {"bgra 16-bit keeps high bytes", MakeBgra(translucent, true), translucent, 32, kExact},
      {"dds argb", MakeDds(translucent), translucent, 32, kExact},
      {"dds 4444 with a pitch", MakeDds(translucent, {.bits = 16, .red = 0x0F00, .green = 0xF0, .blue = 0xF,
                                                      .alpha = 0xF000, .extraPitch = 6}),
       translucent, 16,
       [](const Rgba& c) { return Rgba{Unpack(c.r, 4), Unpack(c.g, 4), Unpack(c.b, 4), Unpack(c.a, 4)}; }},
      {"dds 565 without the rgb flag", MakeDds(many, {.bits = 16, .red = 0xF800, .green = 0x7E0, .blue = 0x1F,
                                                      .alpha = 0, .pixelFormatFlags = 0}),
       many, 16, [](const Rgba& c) { return Rgba{Unpack(c.r, 5), Unpack(c.g, 6), Unpack(c.b, 5), 0}; }},
  };
  const Picture gradient = MakeGradient(40, 24);
  // JPEG is lossy, so its cases are appended with a per-channel tolerance, 12 for colour and 6 for
  // grey. They encode a smooth gradient rather than the flat-colour pictures above.
  cases.push_back({"jpeg colour", MakeJpeg(gradient, false), gradient, 24, kOpaqueNoAlpha, 12});
  cases.push_back({"jpeg grey", MakeJpeg(gradient, true), gradient, 8, Grey(8), 6});
  return cases;
}

// Every case must decode with result 0 and match its expectation; SCOPED_TRACE names the failing
// case.
TEST_F(ImageLoaderTest, DecodesEveryForm) {
  for (const LoaderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    rt::GraphImage image{};
    ASSERT_EQ(Decode(c.bytes, &image), 0);
    ExpectPicture(c, image);
    rt::ReleaseGraphImage(&image);
  }
}

// Every prefix of every fixture is refused (a JPEG cut short may still decode) without a
// crash or a leak, and the refusal of a recognised format is logged.
TEST_F(ImageLoaderTest, TruncatedFilesAreRefused) {
  // Taken before the loop, so every partial decode across all cases is counted against it.
  const int blocks = rt::GetMemoryState().count;
  for (const LoaderCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // rfind(prefix, 0) == 0 tests whether the case name starts with the prefix.
    const bool jpeg = c.name.rfind("jpeg", 0) == 0;
    const bool bmp = c.name.rfind("bmp", 0) == 0 && c.name.find("rle") == std::string::npos;
    // An uncompressed bitmap may lack the padding of its last row.
    // A footer after the pixels may be cut without losing any.
    const bool footer = c.name.find("footer") != std::string::npos;
    // Prefix lengths at or beyond keep are not tried. Uncompressed BMPs spare their last four
    // bytes, enough to cover up to three bytes of row padding. TGA cases with a footer spare 26
    // bytes, the size of the TGA 2.0 footer.
    const size_t keep = c.bytes.size() - (bmp ? 4 : footer ? 26 : 0);
    // Files over 600 bytes are cut every 7 bytes instead of every byte to bound the run time;
    // length 0 is always tried.
    const size_t step = c.bytes.size() > 600 ? 7 : 1;
    for (size_t length = 0; length < keep; length += step) {
      rt::GraphImage image{};
      const int result = Decode(c.bytes.substr(0, length), &image);
      // A prefix may decode successfully only for JPEG, and only past 200 bytes. The image is
      // still released so the leak check below stays meaningful.
      if (result == 0) {
        EXPECT_TRUE(jpeg && length > 200) << length;
        rt::ReleaseGraphImage(&image);
      }
    }
  }
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
  // Each format's refusal must appear at least once in the log across all the prefixes. The JPEG
  // entry only checks the prefix its messages carry.
  for (const char* line : {"ＢＭＰファイルのデータが壊れています", "ＴＧＡファイルのデータが壊れています",
                           "PNG: Read Error", "ＢＧＲＡファイルのデータが壊れています",
                           "ＤＤＳファイルのデータが壊れています", "JPEG: "}) {
    EXPECT_NE(Log().find(line), std::string::npos) << line;
  }
}

TEST_F(ImageLoaderTest, CorruptedBytesNeverCrash) {
  // A fixed seed makes the corruption sequence the same on every run, so a crash reproduces.
  std::mt19937 rng(11);
  const int blocks = rt::GetMemoryState().count;
  for (const LoaderCase& c : Cases()) {
    for (int round = 0; round < 40; ++round) {
      std::string bytes = c.bytes;
      // Three random positions each get the low byte of a fresh random value. A position may
      // repeat, and a byte may keep its value.
      for (int flips = 0; flips < 3; ++flips) bytes[rng() % bytes.size()] = static_cast<char>(rng());
      rt::GraphImage image{};
      // Either result is accepted; only a crash or a leaked block fails the test.
      if (Decode(bytes, &image) == 0) rt::ReleaseGraphImage(&image);
    }
  }
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
}

TEST_F(ImageLoaderTest, JpegCutShortDecodesWhatItHolds) {
  const Picture gradient = MakeGradient(64, 64);
  const std::string whole = MakeJpeg(gradient, false);
  rt::GraphImage image{};
  // Three quarters of the file keeps the headers and the first part of the scan, enough for the
  // top rows. The decoder is expected to succeed with the full dimensions.
  ASSERT_EQ(Decode(whole.substr(0, whole.size() * 3 / 4), &image), 0);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 64);
  int r, g, b, a;
  rt::GetGraphImagePixel(&image, 1, 1, &r, &g, &b, &a);  // the top rows came through
  EXPECT_LE(std::abs(r - gradient.At(1, 1).r), 12);
  rt::ReleaseGraphImage(&image);
  // The truncation is reported through the log as a warning while the call still returns 0.
  EXPECT_NE(Log().find("JPEG: Premature end of JPEG file"), std::string::npos);
}

// A JPEG is read from a file in blocks, several to a fill of the decoder's input, and used
// where it lies in memory: the pixels agree, for a file of several fills, whole and cut short.
TEST_F(ImageLoaderTest, JpegFromAFileDecodesAsFromMemory) {
  const std::string whole = MakeJpeg(MakePicture(400, 300, 250), false, 98);
  // Guards that the fixture stays above 2 × 64 KiB. If the encoder output shrank, the test would
  // stop here rather than pass on a small file.
  ASSERT_GT(whole.size(), 2u * 64 * 1024);
  // Both the whole file and two thirds of it are compared, so the premature-end path is checked
  // from each source.
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() * 2 / 3)}) {
    SCOPED_TRACE(bytes.size());
    WriteFileBytes(dir_.File("pic.jpg"), bytes);
    rt::GraphImage fromFile{}, fromMemory{};
    // A path with no memory buffer loads from the file on disk.
    ASSERT_EQ(rt::LoadGraphImage(dir_.File("pic.jpg").c_str(), nullptr, 0, 0, 0, 0, &fromFile, nullptr, nullptr), 0);
    ASSERT_EQ(Decode(bytes, &fromMemory), 0);
    ASSERT_EQ(fromFile.pitch, fromMemory.pitch);
    ASSERT_EQ(fromFile.height, fromMemory.height);
    // Rows are compared as raw bytes over pitch × height, padding included, so both paths must
    // fill the buffer identically.
    EXPECT_EQ(std::memcmp(fromFile.pixels, fromMemory.pixels, size_t(fromFile.pitch) * fromFile.height), 0);
    rt::ReleaseGraphImage(&fromFile);
    rt::ReleaseGraphImage(&fromMemory);
  }
}

// Headers that promise more than the file holds are refused before anything is allocated.
TEST_F(ImageLoaderTest, HeadersCheckedAgainstTheData) {
  const Picture p = MakePicture(4, 4, 4);
  // Writes v little-endian over four bytes of a copy, the byte order these headers use; patch16
  // below does the same over two bytes.
  auto patch32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  auto patch16 = [](std::string s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v), s[at + 1] = static_cast<char>(v >> 8);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each fixture is a valid 4 × 4 file. Every case below changes one header field, two for the DDS
  // pitch, so that the header claims more than the data holds.
  const std::string bmp = MakeBmp(p), tga = MakeTga(p, {.type = 1}), bgra = MakeBgra(p, false),
                    dds = MakeDds(p);
  // Offsets follow the standard headers. BMP: pixel offset at 10, width 18, height 22, bit count
  // 28. TGA: map length 5, y origin 10, width 12, pixel depth 16. DDS: flags 8, height 12, pitch
  // 20, then the pixel-format flags and bit count at 4 + 76 and 4 + 84, counted after the
  // four-byte magic.
  const Case cases[] = {
      {"bmp width", patch32(bmp, 18, 0x7FFFFFFF)},
      {"bmp height", patch32(bmp, 22, 100000)},
      {"bmp negative height limit", patch32(bmp, 22, 0x80000000u)},
      {"bmp pixel offset beyond the file", patch32(bmp, 10, 0xFFFFFF00u)},
      {"bmp rle8 with a 4-bit count", patch16(MakeBmp(p, {.bitCount = 8, .rle = true}), 28, 4)},
      {"tga width 4096", patch16(MakeTga(p), 12, 4096)},
      {"tga y origin 5", patch16(MakeTga(p), 10, 5)},
      {"tga 16-bit index", [&] {
         std::string s = tga;
         // Byte 16 is the pixel depth, so this makes a colour-mapped file with 16-bit indexes.
         s[16] = 16;
         return s;
       }()},
      {"tga map longer than the file", patch16(tga, 5, 1000)},
      {"bgra width", patch32(bgra, 8, 0x10000000)},
      {"bgra height", patch32(bgra, 12, 5)},
      {"bgra depth tag", patch32(bgra, 4, 0x20202020)},
      {"dds height", patch32(dds, 12, 0x7FFFFFFF)},
      {"dds pitch shorter than a row", patch32(patch32(dds, 8, 0x100F), 20, 4)},
      {"dds bit count", patch32(dds, 4 + 84, 12)},
      {"dds rgb without alpha pixels", patch32(dds, 4 + 76, 0x40)},
  };
  // Taken after the fixtures are built, so only allocations made while decoding are counted.
  const int blocks = rt::GetMemoryState().count;
  for (const Case& c : cases) {
    rt::GraphImage image{};
    // No image is released, because a refused decode must leave nothing to free; the count check
    // below confirms it.
    EXPECT_EQ(Decode(c.bytes, &image), -1) << c.what;
  }
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
}

TEST_F(ImageLoaderTest, TgaColourMapOutsideItsIndexes) {
  // Two map entries placed from index 255: only entry 255 fits; indexes 0 and 1 have none.
  std::string tga;
  // Header fields: colour-map type 1, image type 1, first map index 255, map length 2, entry size
  // 24 bits, a 3 × 1 picture of 8-bit indexes, and descriptor 0x20 for top-down rows.
  const uint8_t header[18] = {0, 1, 1, 255, 0, 2, 0, 24, 0, 0, 0, 0, 3, 0, 1, 0, 8, 0x20};
  tga.assign(reinterpret_cast<const char*>(header), sizeof header);
  // The two 24-bit map entries, stored blue, green, red. Only the first lands at index 255; the
  // second would need index 256.
  tga += std::string("\x10\x20\x30\x40\x50\x60", 6);
  // Pixel indexes 255, 0 and 1: one with a map entry and two without.
  tga += std::string("\xFF\x00\x01", 3);
  rt::GraphImage image{};
  ASSERT_EQ(Decode(tga, &image), 0);
  // Map entry 255's bytes 10 20 30 read back as RGB 0x302010. Indexes with no entry read as black.
  EXPECT_EQ(rt::GetGraphImagePixelRGB(&image, 0, 0), 0x302010u);
  EXPECT_EQ(rt::GetGraphImagePixelRGB(&image, 1, 0), 0u);
  EXPECT_EQ(rt::GetGraphImagePixelRGB(&image, 2, 0), 0u);
  rt::ReleaseGraphImage(&image);
}

// Runs, literals and moves that reach outside the picture are cut off at its edge.
TEST_F(ImageLoaderTest, BmpRunLengthDataStaysInsideTheImage) {
  const Picture p = MakePicture(4, 3, 2);
  std::string bmp = MakeBmp(p, {.bitCount = 8, .rle = true});
  // Pixel-data offset from the file header, read from its low two bytes only; this small fixture
  // keeps it below 65536.
  const uint32_t offset = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
  std::string file = bmp.substr(0, offset);
  // The file is bottom-up. The 255-run fills the bottom row, and the literal after the end-of-line
  // code fills the middle row. Nothing reaches the top row, which must stay index 0. The literal's
  // trailing zero pads it to an even length.
  const uint8_t rle[] = {255, 1,           // a run far past the row
                         0, 0,             // end of line
                         0, 5, 1, 1, 1, 1, 1, 0,  // five literal pixels on a row of four
                         0, 2, 200, 200,   // a move far outside
                         3, 1,             // a run there is dropped
                         0, 1};
  file.append(reinterpret_cast<const char*>(rle), sizeof rle);
  rt::GraphImage image{};
  ASSERT_EQ(Decode(file, &image), 0);
  // The decoded buffer is stored top row first, so row 2 holds the file's first, bottom line.
  const uint8_t* bottom = image.pixels + 2 * image.pitch;
  const uint8_t* middle = image.pixels + 1 * image.pitch;
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(bottom[x], 1);
    EXPECT_EQ(middle[x], 1);
    EXPECT_EQ(image.pixels[x], 0);
  }
  rt::ReleaseGraphImage(&image);

  // A 4-bit run alternates the two indexes of its byte.
  std::string four = MakeBmp(MakePicture(5, 1, 2), {.bitCount = 4, .rle = true});
  // Only byte 10 is read for the offset, which is enough for this small 4-bit file.
  const uint32_t off4 = static_cast<uint8_t>(four[10]);
  // A run of 5 with byte 0x10, then the end-of-bitmap code. The indexes alternate high nibble and
  // low nibble: 1 0 1 0 1.
  four = four.substr(0, off4) + std::string("\x05\x10\x00\x01", 4);
  ASSERT_EQ(Decode(four, &image), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pixels), 5), std::string("\x01\x00\x01\x00\x01", 5));
  rt::ReleaseGraphImage(&image);
}

TEST_F(ImageLoaderTest, LoadGraphImageFromFileAndMemory) {
  const Picture p = MakePicture(6, 5, 40, false);
  const std::string png = MakePng(p, {.colorType = 6});
  WriteFileBytes(dir_.File("pic.png"), png);
  const int blocks = rt::GetMemoryState().count;

  rt::GraphImage fromFile{}, fromMemory{};
  ASSERT_EQ(rt::LoadGraphImage(dir_.File("pic.png").c_str(), nullptr, 0, 0, 0, 0, &fromFile, nullptr, nullptr), 0);
  // A null path with data, size and a 1 after them loads from memory; the result must match the
  // file load byte for byte.
  ASSERT_EQ(rt::LoadGraphImage(nullptr, png.data(), int(png.size()), 1, 0, 0, &fromMemory, nullptr, nullptr), 0);
  ASSERT_EQ(fromFile.pitch, fromMemory.pitch);
  EXPECT_EQ(std::memcmp(fromFile.pixels, fromMemory.pixels, size_t(fromFile.pitch) * fromFile.height), 0);

  rt::GraphImage converted{};
  // The same call with its sixth argument set to 1 still yields identical pixels for this RGBA
  // PNG.
  ASSERT_EQ(rt::LoadGraphImage(nullptr, png.data(), int(png.size()), 1, 0, 1, &converted, nullptr, nullptr), 0);
  EXPECT_EQ(std::memcmp(converted.pixels, fromMemory.pixels, size_t(fromFile.pitch) * fromFile.height), 0);

  rt::BitmapInfo* info = nullptr;
  uint8_t* bits = nullptr;
  // With a null GraphImage and the fifth argument set, the loader instead returns a newly
  // allocated BitmapInfo and pixel buffer, and the caller frees both with MemFree.
  ASSERT_EQ(rt::LoadGraphImage(nullptr, png.data(), int(png.size()), 1, 1, 0, nullptr, &info, &bits), 0);
  EXPECT_EQ(info->header.bitCount, 24);
  // 24 bits per pixel with a negative height is the DIB convention for rows stored top-down. The
  // first byte is blue because DIB pixels are stored blue first.
  EXPECT_EQ(info->header.height, -5);
  EXPECT_EQ(bits[0], p.At(0, 0).b);
  rt::MemFree(bits);
  rt::MemFree(info);

  rt::ReleaseGraphImage(&fromFile);
  rt::ReleaseGraphImage(&fromMemory);
  rt::ReleaseGraphImage(&converted);
  EXPECT_EQ(rt::GetMemoryState().count, blocks);

  // Failures close the stream, a memory stream included.
  rt::GraphImage none{};
  // Unrecognised bytes from memory and a missing file must both return -1 without leaving a stream
  // or buffer allocated.
  const std::string garbage = "not an image at all";
  EXPECT_EQ(rt::LoadGraphImage(nullptr, garbage.data(), int(garbage.size()), 1, 0, 0, &none, nullptr, nullptr), -1);
  EXPECT_EQ(rt::LoadGraphImage(dir_.File("missing.png").c_str(), nullptr, 0, 0, 0, 0, &none, nullptr, nullptr), -1);
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
}

TEST_F(ImageLoaderTest, AlphaImagePaths) {
  struct Case {
    const char* path;
    const char* alpha;
  };
  const Case cases[] = {
      {"gsx/enemy_01.png", "gsx/enemy_01_a.png"},
      {"noext", "noext_a"},
      {"dir.v2/name", "dir.v2/name_a"},
      {"a.b.c", "a.b_a.c"},
      {"\x95\x5C.png", "\x95\x5C_a.png"},  // a double-byte name whose trail byte is '\'
  };
  // The suffix _a goes before the last dot of the final path component, or at the end when there
  // is none. In dir.v2/name the dot belongs to the directory, and in a.b.c only the last dot
  // counts.
  for (const Case& c : cases) EXPECT_EQ(rt::MakeAlphaImagePath(c.path), c.alpha) << c.path;
}

TEST_F(ImageLoaderTest, LoadImageWithAlpha) {
  const Picture p = MakePicture(6, 5, 8);
  const Picture mask = MakePicture(6, 5, 3);
  WriteFileBytes(dir_.File("enemy_01.png"), MakePng(p));
  WriteFileBytes(dir_.File("enemy_01_a.png"), MakePng(mask, {.colorType = 0}));
  WriteFileBytes(dir_.File("lone.bmp"), MakeBmp(p));
  WriteFileBytes(dir_.File("noext"), MakeBmp(p));
  WriteFileBytes(dir_.File("noext_a"), MakeBmp(mask));
  const int blocks = rt::GetMemoryState().count;

  rt::GraphImage image{}, alpha{};
  // The companion file named by MakeAlphaImagePath is found beside the image and loaded as the
  // alpha, here the 8-bit grey PNG.
  EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("enemy_01.png").c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alpha, 0),
            0);
  EXPECT_EQ(alpha.width, 6);
  EXPECT_EQ(alpha.format.colorBitDepth, 8);
  rt::ReleaseGraphImage(&image);
  rt::ReleaseGraphImage(&alpha);

  // Without a companion the call returns 1 and leaves alpha.pixels null, so only the image is
  // released.
  EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("lone.bmp").c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alpha, 0), 1);
  EXPECT_EQ(alpha.pixels, nullptr);
  rt::ReleaseGraphImage(&image);

  // A name without an extension finds its companion too.
  EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("noext").c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alpha, 0), 0);
  rt::ReleaseGraphImage(&image);
  rt::ReleaseGraphImage(&alpha);

  const std::string maskBytes = MakeBmp(mask);
  // Alpha bytes passed in, followed by 1, give a result of 0 even though lone.bmp has no companion
  // on disk.
  EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("lone.bmp").c_str(), nullptr, 0, 0, maskBytes.data(),
                                   int(maskBytes.size()), 1, &image, &alpha, 0),
            0);
  rt::ReleaseGraphImage(&image);
  rt::ReleaseGraphImage(&alpha);
  // With 1, 2 or -1 in that argument and no alpha bytes, the call returns 1 even though
  // enemy_01_a.png exists, so only the image is released.
  for (int flag : {1, 2, -1}) {
    EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("enemy_01.png").c_str(), nullptr, 0, 0, nullptr, 0, flag, &image,
                                     &alpha, 0),
              1)
        << flag;
    rt::ReleaseGraphImage(&image);
  }
  // A missing main image returns -1.
  EXPECT_EQ(rt::LoadImageWithAlpha(dir_.File("nothing.png").c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alpha, 0),
            -1);
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
}

TEST_F(ImageLoaderTest, UserLoadersComeFirst) {
  rt::ImageLoaderTable& table = rt::GetImageLoaderTable();
  // A user loader that ignores the stream and always builds a 2 × 3 image; getting width 2 back
  // from a valid PNG proves it ran before the PNG loader.
  table.user[0] = [](rt::ImageStream*, rt::GraphImage* image) {
    rt::CreateARGB8888GraphImage(2, 3, image);
    return 0;
  };
  table.userCount = 1;
  rt::GraphImage image{};
  const std::string png = MakePng(MakePicture(6, 5, 8));
  EXPECT_EQ(Decode(png, &image), 0);
  EXPECT_EQ(image.width, 2);
  rt::ReleaseGraphImage(&image);
  // The table is shared by every test, so it is reset to its default before leaving; otherwise
  // later decodes would reach this stub.
  table = rt::ImageLoaderTable{};
}

}  // namespace

namespace {

// Tracked-memory high-water mark over a call, from the memory tracker's running totals.
size_t PeakAllocationDuring(const std::function<void()>& call, const std::function<std::string()>& log) {
  // Only log text written after this point is searched, so totals from earlier calls cannot raise
  // the peak.
  const size_t before = log().size();
  const int32_t base = rt::GetMemoryState().totalSize;
  // logTotals makes the tracker write the Total size: lines parsed below; it stays on only for the
  // duration of call.
  rt::GetMemoryState().logTotals = 1;
  call();
  rt::GetMemoryState().logTotals = 0;
  const std::string lines = log().substr(before);
  int32_t peak = base;
  // The number after each Total size: match starts 11 characters on. The largest found is the
  // peak, which never drops below base, so a call that allocates nothing measures 0.
  for (size_t at = lines.find("Total size:"); at != std::string::npos; at = lines.find("Total size:", at + 1)) {
    peak = std::max(peak, static_cast<int32_t>(std::atol(lines.c_str() + at + 11)));
  }
  return static_cast<size_t>(peak - base);
}

// Writes v little-endian at byte at; the string must already reach at + 4.
void Put32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}

// A run-length BMP of the given size over the given run-length data.
std::string RleBmp(int bitCount, int32_t width, int32_t height, const std::string& data) {
  // A real 4 × 4 run-length file supplies a valid header and palette, with 16 colours for 4-bit
  // and 200 for 8-bit. Everything from the pixel offset on is replaced by data.
  std::string bmp = MakeBmp(MakePicture(4, 4, bitCount == 4 ? 16 : 200), {.bitCount = bitCount, .rle = true});
  const uint32_t offset = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
  bmp = bmp.substr(0, offset) + data;
  // The file size at 2, width at 18, height at 22 and image size at 34 are rewritten. A negative
  // height casts to its two's-complement bits and so marks a top-down file.
  Put32(&bmp, 2, static_cast<uint32_t>(bmp.size()));
  Put32(&bmp, 18, static_cast<uint32_t>(width));
  Put32(&bmp, 22, static_cast<uint32_t>(height));
  Put32(&bmp, 34, static_cast<uint32_t>(data.size()));
  return bmp;
}

// A run-length TGA (type 9: 8-bit indexes into a 24-bit map of 2 entries; type 10: 32-bit
// pixels) of the given size over the given packets.
std::string RleTga(int type, int width, int height, const std::string& packets) {
  const bool mapped = type == 9;
  // Type 9 carries a 2-entry 24-bit colour map and 8-bit indexes; type 10 has no map and 32-bit
  // pixels. Width and height keep only their low 16 bits, and 0x20 marks top-down rows.
  const uint8_t mapType = mapped ? 1 : 0, mapLength = mapped ? 2 : 0, mapBits = mapped ? 24 : 0;
  const uint8_t header[18] = {0, mapType, static_cast<uint8_t>(type), 0, 0, mapLength, 0, mapBits, 0, 0, 0, 0,
                              static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                              static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                              static_cast<uint8_t>(mapped ? 8 : 32), 0x20};
  std::string tga(reinterpret_cast<const char*>(header), sizeof header);
  if (mapped) tga += std::string("\x10\x20\x30\x40\x50\x60", 6);
  return tga + packets;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A PNG whose header claims another width (its checksum made right again).
std::string PngWithWidth(uint32_t width) {
  std::string png = MakePng(MakePicture(4, 4, 4));
  // PNG stores the IHDR width big-endian at byte 16, after the 8-byte signature, the chunk length
  // and the chunk type.
  for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
  // The CRC covers the chunk type and the 13 data bytes, 17 bytes from offset 12. It is stored
  // big-endian right after them, at 29.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// A JPEG whose frame header claims another width.
std::string JpegWithWidth(uint16_t width) {
  std::string jpeg = MakeJpeg(MakeGradient(8, 8), false);
  const size_t frame = jpeg.find("\xFF\xC0");
  // After the SOF0 marker come the 2-byte length, the 1-byte precision and the 2-byte height, so
  // the big-endian width sits at frame + 7 and frame + 8.
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width);
  return jpeg;
}


// A few bytes that claim a huge picture are refused before the picture's memory is taken:
// no more is allocated on the way than the file's own size.
TEST_F(ImageLoaderTest, DecompressionBombsAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* sizeRefusal;  // the log line of a refused size, or null
  };
  const std::string endOfBitmap("\x00\x01", 2);
  const std::string endOfLine("\x00\x00", 2);
  // The run-length cases hold far fewer pixels than they claim. For example, 8 runs of 255 cover
  // 2040 of 16384 × 32768 pixels, and one TGA repeat packet 0xFF covers 128 of 4095 × 4095. A
  // literal packet 0x7F promises 128 pixels but carries one. Cases with a sizeRefusal must also
  // log that size refusal.
  const Case cases[] = {
      {"bmp rle4 5 x 50331648 ended at once (found by the fuzz target)", RleBmp(4, 5, 50331648, endOfBitmap),
       "BMP: 画像が大きすぎます (5 x 50331648)"},
      {"bmp rle8 32769 wide", RleBmp(8, 32769, 1, endOfBitmap), "BMP: 画像が大きすぎます (32769 x 1)"},
      {"bmp rle8 32769 high, top-down", RleBmp(8, 1, -32769, endOfBitmap),
       "BMP: 画像が大きすぎます (1 x 32769)"},
      {"bmp rle8 16384 x 32768 whose runs stop", RleBmp(8, 16384, 32768, Repeat("\xFF\x01", 8)), nullptr},
      {"bmp rle4 line ends that stop short", RleBmp(4, 16000, 30000, Repeat(endOfLine, 100)), nullptr},
      {"bmp rle8 moves that stop short", RleBmp(8, 16000, 30000, Repeat(std::string("\x00\x02\xFF\xFF", 4), 20)),
       nullptr},
      {"bmp rle8 literal cut off", RleBmp(8, 16000, 16000, std::string("\x00\x40\x01\x02", 4)), nullptr},
      {"tga rle 4095 square of one packet", RleTga(10, 4095, 4095, std::string("\xFF\x01\x02\x03\x04", 5)), nullptr},
      {"tga rle mapped 4000 square of full repeats",
       RleTga(9, 4000, 4000, Repeat(std::string("\xFF\x01", 2), 1000)), nullptr},
      {"tga rle literal packet cut off", RleTga(10, 4000, 4000, std::string("\x7F\x01\x02\x03\x04", 5)), nullptr},
      {"bgra 32769 wide", [] {
         // The first 16 bytes of a 1 × 1 BGRA file are its header. The width is patched to 32769
         // and the full 32769 × 4 bytes of pixels follow, so only the size itself can be refused.
         std::string bgra = MakeBgra(MakePicture(1, 1, 1), false).substr(0, 16);
         Put32(&bgra, 8, 32769);
         return bgra + std::string(32769 * 4, '\x7F');
       }(),
       "BGRA: 画像が大きすぎます (32769 x 1)"},
      {"png 40000 wide", PngWithWidth(40000), nullptr},
      {"jpeg 40000 wide", JpegWithWidth(40000), "JPEG: 画像が大きすぎます (40000 x 8)"},
  };
  const int blocks = rt::GetMemoryState().count;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::GraphImage image{};
    int result = 0;
    // The log callback lets the helper read this fixture's Log.txt.
    const size_t peak = PeakAllocationDuring([&] { result = Decode(c.bytes, &image); }, [this] { return Log(); });
    EXPECT_EQ(result, -1);
    if (result == 0) rt::ReleaseGraphImage(&image);
    // The loaders read the file whole and keep small fixed tables beside it.
    EXPECT_LE(peak, c.bytes.size() + 64 * 1024);
    if (c.sizeRefusal) {
      EXPECT_NE(Log().find(c.sizeRefusal), std::string::npos);
    }
  }
  EXPECT_EQ(rt::GetMemoryState().count, blocks);
  // The PNG refusal comes from IHDR validation, checked once after all the cases.
  EXPECT_NE(Log().find("PNG: Invalid IHDR data"), std::string::npos);
  rt::GraphImage image{};
  // Width 4 with a recomputed CRC decodes, which shows that the refusal of width 40000 comes from
  // the width and not from the checksum.
  ASSERT_EQ(Decode(PngWithWidth(4), &image), 0) << "the header's checksum is made right";
  rt::ReleaseGraphImage(&image);
}

// The checks before allocating take what the formats allow: runs that reach exactly the
// last pixel, a repeat packet running past it, and a bitmap ended early by its end code.
TEST_F(ImageLoaderTest, RunLengthDataThatFillsThePictureIsTaken) {
  rt::GraphImage image{};
  // Two repeat packets of 128 pixels give 256 for a 200 × 1 picture, so a packet running past the
  // last pixel is accepted.
  ASSERT_EQ(Decode(RleTga(10, 200, 1, Repeat(std::string("\xFF\x01\x02\x03\x04", 5), 2)), &image), 0);
  EXPECT_EQ(image.width, 200);
  rt::ReleaseGraphImage(&image);
  // Two packets of 128 index-1 pixels fill 128 × 2 exactly. The last pixel reads map entry 1,
  // bytes 40 50 60, as RGB 0x605040.
  ASSERT_EQ(Decode(RleTga(9, 128, 2, Repeat(std::string("\xFF\x01", 2), 2)), &image), 0);
  EXPECT_EQ(rt::GetGraphImagePixelRGB(&image, 127, 1), 0x605040u);
  rt::ReleaseGraphImage(&image);
  // One packet covers only half the picture, so the same file is refused.
  EXPECT_EQ(Decode(RleTga(9, 128, 2, Repeat(std::string("\xFF\x01", 2), 1)), &image), -1);

  // A run of 3 of index 5, then the end-of-bitmap code. The rest of the 600 × 400 picture stays
  // unwritten, yet the file is accepted.
  ASSERT_EQ(Decode(RleBmp(8, 600, 400, std::string("\x03\x05\x00\x01", 4)), &image), 0);
  EXPECT_EQ(image.height, 400);
  // The file is bottom-up, so its first line is decoded into the last stored row, 399.
  EXPECT_EQ(image.pixels[static_cast<size_t>(399) * image.pitch + 2], 5) << "the first row of a bottom-up file";
  rt::ReleaseGraphImage(&image);
  // Two rows of 3, each ended by an end-of-line code, with no end-of-bitmap code at all.
  ASSERT_EQ(Decode(RleBmp(8, 3, 2, std::string("\x03\x05\x00\x00\x03\x06\x00\x00", 8)), &image), 0)
      << "the end of the last line ends the bitmap";
  rt::ReleaseGraphImage(&image);
}

// The compressed picture data is guarded by its chunk's checksum: one changed byte inside it
// refuses the file, whatever zlib would make of the bytes.
TEST_F(ImageLoaderTest, PngPictureDataWithABadChecksumIsRefused) {
  const std::string png = MakePng(MakeGradient(16, 8));
  const size_t data = png.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  // The chunk length is the big-endian word just before the chunk type.
  const uint32_t length = static_cast<uint8_t>(png[data - 4]) << 24 | static_cast<uint8_t>(png[data - 3]) << 16 |
                          static_cast<uint8_t>(png[data - 2]) << 8 | static_cast<uint8_t>(png[data - 1]);
  // The first byte of the data (the zlib header) and the last (the end of zlib's checksum).
  for (const size_t at : {data + 4, data + 4 + length - 1}) {
    SCOPED_TRACE(at);
    std::string damaged = png;
    // Flipping the low bit changes the data while the chunk's stored CRC stays the same, so the
    // CRC check alone has to refuse it.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    rt::GraphImage image{};
    EXPECT_EQ(Decode(damaged, &image), -1);
  }
  // At least one of the two damaged files must be refused with the CRC message in the log.
  EXPECT_NE(Log().find("PNG: IDAT: CRC error"), std::string::npos);
}

}  // namespace
