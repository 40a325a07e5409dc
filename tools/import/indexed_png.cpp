/*
 * Builds a complete PNG file in memory by appending to one string. Rows are gathered and deflated
 * as a whole, and each chunk is framed with its length and checksum as it is added, so the order
 * of the calls is the order in the file.
 */
#include "tools/import/indexed_png.h"

#include <array>
#include <cstdint>

#include <zlib.h>

#include "tools/import/import_error.h"

namespace show_import {
namespace {

// A content picture is small, so the time of the best compression does not count.
constexpr int kDeflateLevel = 9;

// Starts at from so that a chunk's length field, already in the string, stays out of the checksum.
// The table is built once, on the first call.
uint32_t crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG wants: 320 becomes 00 00 01 40.
void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, since the checksum covers only type and data.
  const size_t start = out.size();
  out += type;
  out += data;
  put32(out, crc32(out, start));
}

}  // namespace

std::string indexed_png_bytes(const IndexedImage& image) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<uint32_t>(image.width));
  put32(header, static_cast<uint32_t>(image.height));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, indexed, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "PLTE", std::string(image.palette_rgb8.begin(), image.palette_rgb8.end()));
  // Each row after filter type 0 (none), as indexed pictures compress best.
  std::string rows;
  rows.reserve(size_t(image.height) * (size_t(image.width) + 1));
  for (int y = 0; y < image.height; ++y) {
    rows.push_back('\0');
    // pixels must hold width * height bytes, as rows are read without a check.
    const auto* row = &image.pixels[size_t(y) * size_t(image.width)];
    rows.append(reinterpret_cast<const char*>(row), size_t(image.width));
  }
  // Room for the worst case; compress2 then sets size to the bytes really used, and the string is
  // cut to that.
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string compressed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size,
                reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                kDeflateLevel) != Z_OK) {
    throw ImportError("out of memory while compressing the picture");
  }
  compressed.resize(size);
  chunk(out, "IDAT", compressed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace show_import
