/*
 * Encodes a test picture as BMP, TGA, PNG, JPEG, BGRA or DDS bytes in memory. A Picture holds
 * top-down RGBA pixels; MakePicture and MakeGradient build them. PictureColours lists the distinct
 * colours in first-seen order, and that order becomes the palette and index order of every
 * paletted variant. BMP, TGA, BGRA and DDS headers and pixels are laid out by hand with
 * little-endian Put helpers, while PNG and JPEG go through libpng and libjpeg. A pixel colour
 * missing from the palette makes a writer throw std::logic_error.
 */
#include "tests/support/image_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
// The library's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace testing_support {
namespace {

// Least significant byte first, as BMP, TGA and DDS store numbers: Put32(s, 0x11223344) appends 44
// 33 22 11.
void Put8(std::string& s, uint32_t v) { s.push_back(static_cast<char>(v & 0xFF)); }
void Put16(std::string& s, uint32_t v) {
  Put8(s, v);
  Put8(s, v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v);
  Put16(s, v >> 16);
}

// The position found is the palette index written to the file.
int IndexOf(const std::vector<Rgba>& colours, const Rgba& c) {
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == c) return static_cast<int>(i);
  }
  throw std::logic_error("colour not in palette");
}

// Keeps the top 5 bits of each channel, 6 of green in 5-6-5: green 200 becomes 25 in 5-5-5 and 50
// in 5-6-5.
uint32_t Pack555(const Rgba& c) { return uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | uint32_t(c.b >> 3); }
uint32_t Pack565(const Rgba& c) { return uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | uint32_t(c.b >> 3); }

// One row of indexes as run-length packets (runs of equal indexes, literal stretches of
// three or more), without the end-of-line code.
void EncodeRleRow(const std::vector<int>& row, bool rle4, std::string& out) {
  // Trace for indexes 5 5 5 2 7 9 9 in RLE8: run 03 05, then the singles as runs 01 02 and 01 07,
  // then run 02 09.
  const size_t n = row.size();
  size_t x = 0;
  // Counts equal indexes from a position, capped at 255, the most one count byte holds.
  auto runLength = [&](size_t from) {
    size_t len = 1;
    while (from + len < n && row[from + len] == row[from] && len < 255) ++len;
    return len;
  };
  while (x < n) {
    const size_t run = runLength(x);
    if (run >= 2) {
      Put8(out, static_cast<uint32_t>(run));
      // For RLE4 both nibbles hold the index, since the decoder alternates the two nibbles across
      // the run.
      Put8(out, rle4 ? uint32_t(row[x] << 4 | row[x]) : uint32_t(row[x]));
      x += run;
      continue;
    }
    // A literal stretch grows until a run of two or more begins, so that run gets its own packet.
    size_t literal = 0;
    while (x + literal < n && literal < 255 && (literal == 0 || runLength(x + literal) < 2)) ++literal;
    // An absolute packet needs a count of at least 3, because a zero byte followed by 0, 1 or 2 is
    // an escape (end of line, end of bitmap, delta). Shorter stretches go out as runs of one.
    if (literal < 3) {
      for (size_t i = 0; i < literal; ++i) {
        Put8(out, 1);
        Put8(out, rle4 ? uint32_t(row[x + i] << 4) : uint32_t(row[x + i]));
      }
    } else {
      Put8(out, 0);
      Put8(out, static_cast<uint32_t>(literal));
      size_t bytes = 0;
      if (rle4) {
        // Two indexes per byte, high nibble first; an odd count leaves the last low nibble zero.
        for (size_t i = 0; i < literal; i += 2, ++bytes) {
          Put8(out, uint32_t(row[x + i] << 4 | (i + 1 < literal ? row[x + i + 1] : 0)));
        }
      } else {
        for (size_t i = 0; i < literal; ++i, ++bytes) Put8(out, uint32_t(row[x + i]));
      }
      // Absolute data is padded to an even number of bytes.
      if (bytes & 1) Put8(out, 0);
    }
    x += literal;
  }
}

struct MaskRun {
  int shift = 0, width = 0;
};
// Finds the lowest set bit and how many set bits follow it: 0xF800 gives shift 11, width 5. A zero
// mask gives width 0.
MaskRun Measure(uint32_t mask) {
  MaskRun r;
  if (!mask) return r;
  while (!(mask >> r.shift & 1)) ++r.shift;
  while (r.shift + r.width < 32 && (mask >> (r.shift + r.width) & 1)) ++r.width;
  return r;
}
uint32_t PackChannel(uint8_t value, uint32_t mask) {
  const MaskRun m = Measure(mask);
  if (m.width == 0) return 0;
  // Narrower fields take the value's top bits, wider ones shift it up: red 200 in 0xF800 is 200 >>
  // 3 = 25, placed at bit 11.
  const uint32_t v = m.width <= 8 ? uint32_t(value) >> (8 - m.width) : uint32_t(value) << (m.width - 8);
  return (v << m.shift) & mask;
}

// libpng output callback: appends each block to the string given as the io pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}

}  // namespace

// Red is 255 - i, so the colours stay distinct for up to 256 of them.
Picture MakePicture(int width, int height, int colours, bool opaque) {
  std::vector<Rgba> palette;
  for (int i = 0; i < colours; ++i) {
    palette.push_back(Rgba{static_cast<uint8_t>(255 - i), static_cast<uint8_t>((i * 73 + 40) & 0xFF),
                           static_cast<uint8_t>((i * 151 + 9) & 0xFF), 255});
  }
  Picture p{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Indexes step every three pixels along a row, giving runs of three. Pixels where x + 2y is
      // a multiple of 7 switch index, giving singles. For example, x = 7, y = 0 with 4 colours
      // gives (35 + 0) % 4 = 3 instead of (2 + 0) % 4 = 2.
      int index = (x / 3 + y) % colours;
      if ((x + 2 * y) % 7 == 0) index = (x * 5 + y) % colours;
      Rgba c = palette[static_cast<size_t>(index)];
      // x * 16 + y * 8 is a multiple of 8, so alpha is 1, 9, ..., 249: never 0 or 255. Varying
      // alpha also makes more distinct colours than asked for.
      if (!opaque) c.a = static_cast<uint8_t>((x * 16 + y * 8 + 1) & 0xFF);
      p.At(x, y) = c;
    }
  }
  return p;
}

Picture MakeGradient(int width, int height) {
  Picture p{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Divisors of at least 1 keep one-pixel sizes from dividing by zero; in larger pictures the
      // top-left pixel is black and the bottom-right white.
      p.At(x, y) = Rgba{static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                        static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)),
                        static_cast<uint8_t>((x + y) * 255 / (width + height > 2 ? width + height - 2 : 1)), 255};
    }
  }
  return p;
}

std::vector<Rgba> PictureColours(const Picture& picture) {
  std::vector<Rgba> colours;
  for (const Rgba& c : picture.pixels) {
    bool known = false;
    for (const Rgba& k : colours) known = known || k == c;
    if (!known) colours.push_back(c);
  }
  return colours;
}

std::string MakeBmp(const Picture& picture, const BmpOptions& o) {
  const int w = picture.width, h = picture.height;
  // Up to 8 bits the pixels are palette indexes, so at most 2^bitCount distinct colours are
  // allowed.
  const bool paletted = o.bitCount <= 8;
  std::vector<Rgba> colours;
  if (paletted) {
    colours = PictureColours(picture);
    if (colours.size() > (1u << o.bitCount)) throw std::logic_error("too many colours for the bit count");
  }
  // The full 2^bitCount table unless shortPalette asks for the used colours only; unused entries
  // are written as zero.
  const uint32_t entries = paletted ? (o.shortPalette ? uint32_t(colours.size()) : 1u << o.bitCount) : 0;
  // Compression codes: 1 RLE8, 2 RLE4, 3 bit fields, 0 none.
  const uint32_t compression = o.rle ? (o.bitCount == 8 ? 1 : 2) : (o.bitFields ? 3 : 0);

  std::string pixels;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes, stride ((120 + 31)
  // / 32) * 4 = 16.
  const int stride = ((w * o.bitCount + 31) / 32) * 4;
  if (o.rle) {
    // RLE rows go bottom-up; each ends with 0 0 (end of line), the last with 0 1 (end of bitmap).
    for (int fileRow = 0; fileRow < h; ++fileRow) {
      const int y = h - 1 - fileRow;
      std::vector<int> row;
      for (int x = 0; x < w; ++x) row.push_back(IndexOf(colours, picture.At(x, y)));
      EncodeRleRow(row, o.bitCount == 4, pixels);
      Put8(pixels, 0);
      Put8(pixels, fileRow == h - 1 ? 1 : 0);
    }
  } else {
    for (int fileRow = 0; fileRow < h; ++fileRow) {
      const int y = o.topDown ? fileRow : h - 1 - fileRow;
      std::string row;
      if (paletted) {
        uint32_t acc = 0;
        int bits = 0;
        for (int x = 0; x < w; ++x) {
          // Indexes pack high bits first and a partial last byte is shifted up: 5 pixels at 1 bit
          // fill the top five bits of one byte.
          acc = acc << o.bitCount | uint32_t(IndexOf(colours, picture.At(x, y)));
          bits += o.bitCount;
          if (bits == 8) Put8(row, acc), acc = 0, bits = 0;
        }
        if (bits) Put8(row, acc << (8 - bits));
      } else {
        for (int x = 0; x < w; ++x) {
          const Rgba c = picture.At(x, y);
          // 16 bits without bit fields is 5-5-5; with them 5-6-5, matching the masks in the
          // header.
          if (o.bitCount == 16) Put16(row, o.bitFields ? Pack565(c) : Pack555(c));
          if (o.bitCount == 24) Put8(row, c.b), Put8(row, c.g), Put8(row, c.r);
          // Blue, green, red; at 32 bits the fourth byte is zero, so alpha is dropped.
          if (o.bitCount == 32) Put8(row, c.b), Put8(row, c.g), Put8(row, c.r), Put8(row, 0);
        }
      }
      row.resize(static_cast<size_t>(stride), '\0');
      pixels += row;
    }
  }

  // 40-byte info header: size, width, height (negative for top-down), one plane, bit count,
  // compression, image size, resolution, colours used (only with shortPalette), important colours.
  std::string info;
  Put32(info, 40);
  Put32(info, static_cast<uint32_t>(w));
  Put32(info, static_cast<uint32_t>(o.topDown ? -h : h));
  Put16(info, 1);
  Put16(info, static_cast<uint32_t>(o.bitCount));
  Put32(info, compression);
  Put32(info, static_cast<uint32_t>(pixels.size()));
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, o.shortPalette ? entries : 0);
  Put32(info, 0);
  // Bit-field masks follow the info header, before any palette.
  if (o.bitFields) {
    if (o.bitCount == 16) Put32(info, 0xF800), Put32(info, 0x07E0), Put32(info, 0x001F);
    if (o.bitCount == 32) Put32(info, 0xFF0000), Put32(info, 0xFF00), Put32(info, 0xFF);
  }
  for (uint32_t i = 0; i < entries; ++i) {
    const Rgba c = i < colours.size() ? colours[i] : Rgba{0, 0, 0, 0};
    Put8(info, c.b), Put8(info, c.g), Put8(info, c.r), Put8(info, 0);
  }
  // 14-byte file header: signature, total size, reserved, and the offset where pixels begin.
  std::string file = "BM";
  const uint32_t offset = 14 + static_cast<uint32_t>(info.size());
  Put32(file, offset + static_cast<uint32_t>(pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  return file + info + pixels;
}

std::string MakeTga(const Picture& picture, const TgaOptions& o) {
  const int w = picture.width, h = picture.height;
  // Types 1 and 9 store one-byte indexes into a colour map; 9 and 10 are run-length encoded.
  const bool mapped = o.type == 1 || o.type == 9;
  const bool rle = o.type == 9 || o.type == 10;
  const std::vector<Rgba> colours = mapped ? PictureColours(picture) : std::vector<Rgba>{};
  auto encode = [&](const Rgba& c, std::string& out) {
    if (o.bits == 16) Put16(out, Pack555(c));
    if (o.bits == 24) Put8(out, c.b), Put8(out, c.g), Put8(out, c.r);
    if (o.bits == 32) Put8(out, c.b), Put8(out, c.g), Put8(out, c.r), Put8(out, c.a);
  };
  std::string file;
  // 18-byte header: ID length, map type, image type, map first index and length, map entry size,
  // origin, width, height, pixel depth (8 for indexes), and a descriptor with 8 alpha bits for
  // 32-bit pixels plus top-down (0x20) and right-to-left (0x10) bits.
  Put8(file, static_cast<uint32_t>(std::strlen(o.id)));
  Put8(file, mapped ? 1 : 0);
  Put8(file, static_cast<uint32_t>(o.type));
  Put16(file, 0);
  Put16(file, static_cast<uint32_t>(colours.size()));
  Put8(file, mapped ? static_cast<uint32_t>(o.bits) : 0);
  Put16(file, 0);
  Put16(file, 0);
  Put16(file, static_cast<uint32_t>(w));
  Put16(file, static_cast<uint32_t>(h));
  Put8(file, mapped ? 8 : static_cast<uint32_t>(o.bits));
  Put8(file, (o.bits == 32 ? 8 : 0) | (o.topDown ? 0x20 : 0) | (o.rightToLeft ? 0x10 : 0));
  file += o.id;
  // The colour map follows the ID in PictureColours order, so each index written below points at
  // its colour.
  for (const Rgba& c : colours) encode(c, file);

  std::vector<std::string> units;  // one encoded pixel each, in file order
  for (int fileRow = 0; fileRow < h; ++fileRow) {
    const int y = o.topDown ? fileRow : h - 1 - fileRow;
    for (int i = 0; i < w; ++i) {
      const int x = o.rightToLeft ? w - 1 - i : i;
      std::string unit;
      if (mapped) {
        Put8(unit, static_cast<uint32_t>(IndexOf(colours, picture.At(x, y))));
      } else {
        encode(picture.At(x, y), unit);
      }
      units.push_back(unit);
    }
  }
  if (!rle) {
    for (const std::string& u : units) file += u;
  } else {
    // Packets hold at most 128 units and may span row ends, since units cover the whole image.
    size_t i = 0;
    while (i < units.size()) {
      size_t run = 1;
      while (i + run < units.size() && units[i + run] == units[i] && run < 128) ++run;
      if (run >= 2) {
        // Run packet: 0x80 | (count - 1), then one unit.
        Put8(file, 0x80 | uint32_t(run - 1));
        file += units[i];
        i += run;
        continue;
      }
      // A raw packet stops before two equal units so that the pair starts a run: units A B C C
      // give 01 A B, then 81 C.
      size_t raw = 1;
      while (i + raw < units.size() && raw < 128 && !(i + raw + 1 < units.size() && units[i + raw] == units[i + raw + 1]))
        ++raw;
      Put8(file, uint32_t(raw - 1));
      for (size_t k = 0; k < raw; ++k) file += units[i + k];
      i += raw;
    }
  }
  // The 26-byte TGA 2.0 footer: zero extension and developer offsets, the signature, a dot and a
  // NUL.
  if (o.footer) {
    Put32(file, 0);
    Put32(file, 0);
    file += "TRUEVISION-XFILE";
    file.push_back('.');
    file.push_back('\0');
  }
  return file;
}

std::string MakePng(const Picture& picture, const PngOptions& o) {
  const int w = picture.width, h = picture.height;
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the structs are freed and an exception thrown.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png write failed");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  if (o.quick) {
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), o.bitDepth, o.colorType,
               o.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<Rgba> colours;
  // Palette entries follow PictureColours order; with transparency each entry's alpha goes into
  // tRNS.
  if (o.colorType == PNG_COLOR_TYPE_PALETTE) {
    colours = PictureColours(picture);
    std::vector<png_color> plte;
    std::vector<png_byte> alphas;
    for (const Rgba& c : colours) plte.push_back(png_color{c.r, c.g, c.b}), alphas.push_back(c.a);
    png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    if (o.transparency) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  } else if (o.transparency) {
    // Other types key transparency on the first pixel's colour. 16-bit keys scale by 257 (255
    // becomes 65535), and low-depth grey keeps the top bits, matching the samples below.
    const Rgba first = picture.At(0, 0);
    const int scale = o.bitDepth == 16 ? 257 : 1;
    png_color_16 key{};
    const int greyShift = o.bitDepth < 8 ? 8 - o.bitDepth : 0;
    key.gray = static_cast<png_uint_16>((first.g >> greyShift) * scale);
    key.red = static_cast<png_uint_16>(first.r * scale);
    key.green = static_cast<png_uint_16>(first.g * scale);
    key.blue = static_cast<png_uint_16>(first.b * scale);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);

  const int channels = o.colorType == 0 || o.colorType == 3 ? 1 : o.colorType == 4 ? 2 : o.colorType == 2 ? 3 : 4;
  // Rows must outlive png_write_image, which reads them through the pointer list.
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h));
  // One samples buffer for every row, and each row sized once: a picture of the game's size
  // otherwise makes thousands of growing allocations, which the sanitizers make costly.
  std::vector<uint32_t> samples;
  samples.reserve(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    samples.clear();
    for (int x = 0; x < w; ++x) {
      const Rgba c = picture.At(x, y);
      switch (o.colorType) {
        case 0: samples.push_back(c.g); break;
        case 2: samples.insert(samples.end(), {c.r, c.g, c.b}); break;
        case 3: samples.push_back(static_cast<uint32_t>(IndexOf(colours, c))); break;
        case 4: samples.insert(samples.end(), {c.g, c.a}); break;
        default: samples.insert(samples.end(), {c.r, c.g, c.b, c.a}); break;
      }
    }
    std::vector<png_byte>& row = rows[static_cast<size_t>(y)];
    row.reserve(samples.size() * 2);
    if (o.bitDepth == 16) {
      // Repeating the byte equals value * 257, the same scale as the key.
      for (uint32_t s : samples) row.push_back(static_cast<png_byte>(s)), row.push_back(static_cast<png_byte>(s));
    } else if (o.bitDepth == 8) {
      for (uint32_t s : samples) row.push_back(static_cast<png_byte>(s));
    } else {
      uint32_t acc = 0;
      int bits = 0;
      for (uint32_t s : samples) {
        // Below 8 bits grey samples keep their top bits (2-bit grey 200 becomes 3), while indexes
        // go in unchanged; a partial last byte is zero-padded.
        const uint32_t v = o.colorType == 3 ? s : s >> (8 - o.bitDepth);
        acc = acc << o.bitDepth | v;
        bits += o.bitDepth;
        if (bits == 8) row.push_back(static_cast<png_byte>(acc)), acc = 0, bits = 0;
      }
      if (bits) row.push_back(static_cast<png_byte>(acc << (8 - bits)));
    }
    (void)channels;
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg(const Picture& picture, bool grey, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates buffer and sets size when compression finishes; the bytes are copied
  // out before buffer is freed.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row;
  // next_scanline advances per written row, so it also names the picture row to read.
  while (cinfo.next_scanline < cinfo.image_height) {
    row.clear();
    for (int x = 0; x < picture.width; ++x) {
      const Rgba c = picture.At(x, static_cast<int>(cinfo.next_scanline));
      if (grey) {
        row.push_back(c.g);
      } else {
        row.insert(row.end(), {c.r, c.g, c.b});
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

// Signature, a word whose four bytes are all 16 or all 8, width, height, then top-down pixels as
// blue, green, red, alpha.
std::string MakeBgra(const Picture& picture, bool sixteenBits) {
  std::string file = "BGRA";
  Put32(file, sixteenBits ? 0x10101010 : 0x08080808);
  Put32(file, static_cast<uint32_t>(picture.width));
  Put32(file, static_cast<uint32_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgba c = picture.At(x, y);
      const uint8_t channels[4] = {c.b, c.g, c.r, c.a};
      for (int i = 0; i < 4; ++i) {
        // The noise byte goes first, so each little-endian 16-bit channel has the 8-bit value as
        // its high byte.
        if (sixteenBits) Put8(file, static_cast<uint32_t>(x * 13 + y * 7 + i * 5 + 1));
        Put8(file, channels[i]);
      }
    }
  }
  return file;
}

std::string MakeDds(const Picture& picture, const DdsOptions& o) {
  const int bytes = o.bits / 8;
  // Rows are width * bits / 8 bytes plus extraPitch filler bytes of 0x5A.
  const uint32_t pitch = static_cast<uint32_t>(picture.width * bytes + o.extraPitch);
  std::string file = "DDS ";
  // 124-byte header: size, flags (caps, height, width, pixel format, plus pitch with extraPitch),
  // height, width, pitch, depth, mip count, 11 reserved words, a 32-byte pixel format (size,
  // flags, code, bit count, four masks), caps (texture), four more words.
  Put32(file, 124);
  Put32(file, 0x1 | 0x2 | 0x4 | 0x1000 | (o.extraPitch ? 0x8 : 0));
  Put32(file, static_cast<uint32_t>(picture.height));
  Put32(file, static_cast<uint32_t>(picture.width));
  Put32(file, o.extraPitch ? pitch : 0);
  Put32(file, 0);
  Put32(file, 0);
  for (int i = 0; i < 11; ++i) Put32(file, 0);
  Put32(file, 32);
  Put32(file, o.pixelFormatFlags);
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(o.bits));
  Put32(file, o.red);
  Put32(file, o.green);
  Put32(file, o.blue);
  Put32(file, o.alpha);
  Put32(file, 0x1000);
  for (int i = 0; i < 4; ++i) Put32(file, 0);
  for (int y = 0; y < picture.height; ++y) {
    std::string row;
    for (int x = 0; x < picture.width; ++x) {
      const Rgba c = picture.At(x, y);
      // Each channel is scaled into its mask, so a zero mask drops that channel.
      const uint32_t v = PackChannel(c.r, o.red) | PackChannel(c.g, o.green) | PackChannel(c.b, o.blue) |
                         PackChannel(c.a, o.alpha);
      for (int i = 0; i < bytes; ++i) Put8(row, v >> (8 * i));
    }
    row.resize(pitch, '\x5A');
    file += row;
  }
  return file;
}

}  // namespace testing_support
