/*
 * Turns a Canvas into the bytes of a PNG, JPEG or 24-bit BMP file, returned in a std::string.
 * RgbRow packs one canvas row into interleaved bytes. EncodePng and EncodeJpeg hand those rows,
 * top to bottom, to libpng and libjpeg. EncodeBmp builds the headers itself with the little-endian
 * helpers and writes BGR rows bottom-up, each padded to 4 bytes. Only the PNG path keeps alpha.
 */
#include "tools/dataset/image_encode.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "tools/dataset/little_endian.h"

namespace dataset {
namespace {

// zlib compression level for libpng, on its 0 (none) to 9 (smallest) scale; 6 sits between output
// size and encoding time.
constexpr int kPngCompression = 6;

// libpng write callback that EncodePng installs. The io pointer is the std::string given to
// png_set_write_fn, so every chunk libpng emits is appended to it and the whole file builds up in
// memory.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Packs one canvas row into interleaved 8-bit R,G,B(,A) bytes as both libraries expect. For
// example, width 40 gives 160 bytes with alpha and 120 without.
std::vector<uint8_t> RgbRow(const Canvas& canvas, int y, bool withAlpha = false) {
  const size_t channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> row(static_cast<size_t>(canvas.width()) * channels);
  for (int x = 0; x < canvas.width(); ++x) {
    const Rgb c = canvas.At(x, y);
    uint8_t* p = &row[static_cast<size_t>(x) * channels];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (withAlpha) p[3] = canvas.AlphaAt(x, y);
  }
  return row;
}

}  // namespace

std::string EncodePng(const Canvas& canvas) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // info is also null when png is, so the single check below covers a failure to create either
  // struct.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  // libpng longjmps back here on any error during encoding; this branch frees both structs and
  // turns the failure into an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng failed to encode");
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_compression_level(png, kPngCompression);
  // Rows filtered by their left or upper neighbour only: the game decodes its large sheets at
  // start, and the averaging and Paeth filters cost libpng several times as much to undo.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
  // 8 bits per sample. The colour type and the channel count asked of RgbRow below both follow
  // canvas.HasAlpha(), so they always agree.
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
               canvas.HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) {
    std::vector<uint8_t> row = RgbRow(canvas, y, canvas.HasAlpha());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Rows are always packed as 3-channel RGB, so alpha is dropped. jpeg_mem_dest has libjpeg allocate
// the output buffer; it is copied into the result and then released with free.
std::string EncodeJpeg(const Canvas& canvas, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(canvas.width());
  cinfo.image_height = static_cast<JDIMENSION>(canvas.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
  // before this call.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < canvas.height(); ++y) {
    std::vector<uint8_t> row = RgbRow(canvas, y);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

std::string EncodeBmp(const Canvas& canvas) {
  constexpr uint32_t kFileHeaderSize = 14;
  constexpr uint32_t kInfoHeaderSize = 40;
  // Each BMP row is padded to a multiple of 4 bytes. For width 5, 15 bytes become (15 + 3) & ~3 =
  // 16.
  const uint32_t stride = (static_cast<uint32_t>(canvas.width()) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(canvas.height());
  // A 14-byte file header and a 40-byte info header, every field little-endian, so pixel data
  // starts at offset 54.
  std::string out = "BM";
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize + imageSize);
  PutLe32(out, 0);
  PutLe32(out, kFileHeaderSize + kInfoHeaderSize);
  PutLe32(out, kInfoHeaderSize);
  PutLe32(out, static_cast<uint32_t>(canvas.width()));
  PutLe32(out, static_cast<uint32_t>(canvas.height()));  // positive: rows bottom-up
  PutLe16(out, 1);
  PutLe16(out, 24);
  // Compression 0 means uncompressed. The two zero counts at the end leave the palette empty, as
  // 24-bit pixels need none.
  PutLe32(out, 0);
  PutLe32(out, imageSize);
  PutLe32(out, 2835);  // 72 dots per inch
  PutLe32(out, 2835);
  PutLe32(out, 0);
  PutLe32(out, 0);
  // Rows run bottom-up to match the positive height, and each pixel is stored in B, G, R order.
  for (int y = canvas.height() - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < canvas.width(); ++x) {
      const Rgb c = canvas.At(x, y);
      row += static_cast<char>(c.b);
      row += static_cast<char>(c.g);
      row += static_cast<char>(c.r);
    }
    // Zero bytes fill the row out to the padded stride.
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

}  // namespace dataset
