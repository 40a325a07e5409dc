/*
 * Turns PNG frames into 6-bit RGB pictures, drops or repeats whole pixels and rows, and hashes the
 * result. Hashing has two stages, pixels into one hash per row and then row hashes into one value,
 * so top rows can be left out without going back to the pixels. Rounding and resizing have to come
 * before hashing, since the hashes cover the bytes as they stand.
 */
#include "tools/dosbox/picture.h"

#include <stdexcept>

#include "host/content/formats/png_pixels.h"

namespace dosbox_compare {

Picture read_picture(const std::string& path) {
  content_tools::PngPixels rgb8;
  std::string fault;
  if (!content_tools::read_png_pixels(path, content_tools::PixelLayout::rgb, rgb8, fault)) {
    throw std::runtime_error(path + ": " + fault);
  }
  return reduce_to_dac(rgb8.width, rgb8.height, rgb8.bytes.data());
}

Picture reduce_to_dac(int width, int height, const uint8_t* rgb8) {
  Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  // rgb8 must hold width * height * 3 bytes. A DAC value of 32 widened to 130 comes back as 130 >>
  // 2 = 32.
  for (size_t i = 0; i < picture.rgb6.size(); ++i) picture.rgb6[i] = rgb8[i] >> 2;
  return picture;
}

void round_to(Picture& picture, Precision precision) {
  if (precision != Precision::rgb565) return;
  for (size_t i = 0; i < picture.rgb6.size(); i += 3) {
    // 0x3E clears the lowest of the six bits, so 63 becomes 62; green, at i + 1, keeps all six.
    picture.rgb6[i] &= 0x3E;
    picture.rgb6[i + 2] &= 0x3E;
  }
}

Picture halve_width(const Picture& picture) {
  // An odd width loses its last column: 5 pixels give 2, taken from columns 0 and 2.
  Picture half{picture.width / 2, picture.height, {}};
  half.rgb6.reserve(size_t(half.width) * half.height * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      const auto pixel = picture.rgb6.begin() + (long(y) * picture.width + 2 * x) * 3;
      half.rgb6.insert(half.rgb6.end(), pixel, pixel + 3);
    }
  return half;
}

Picture halve_height(const Picture& picture) {
  Picture half{picture.width, picture.height / 2, {}};
  const size_t row_bytes = size_t(picture.width) * 3;
  half.rgb6.reserve(row_bytes * half.height);
  for (int y = 0; y < half.height; ++y) {
    const auto row = picture.rgb6.begin() + long(2 * y * row_bytes);
    half.rgb6.insert(half.rgb6.end(), row, row + long(row_bytes));
  }
  return half;
}

Picture double_height(const Picture& picture) {
  Picture twice{picture.width, picture.height * 2, {}};
  const size_t row_bytes = size_t(picture.width) * 3;
  twice.rgb6.reserve(row_bytes * twice.height);
  for (int y = 0; y < picture.height; ++y) {
    const auto row = picture.rgb6.begin() + long(y * row_bytes);
    for (int copy = 0; copy < 2; ++copy)
      twice.rgb6.insert(twice.rgb6.end(), row, row + long(row_bytes));
  }
  return twice;
}

namespace {

// FNV-1a.
constexpr uint64_t kFnvStart = 14695981039346656037ull;
// Takes the low bytes of value, lowest first, so the result does not depend on the host's byte
// order.
void mix(uint64_t& hash, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    hash ^= uint8_t(value >> (8 * i));
    hash *= 1099511628211ull;
  }
}

}  // namespace

std::vector<uint64_t> row_hashes(const Picture& picture) {
  std::vector<uint64_t> rows(size_t(picture.height));
  const size_t row_bytes = size_t(picture.width) * 3;
  for (size_t y = 0; y < rows.size(); ++y) {
    uint64_t hash = kFnvStart;
    mix(hash, uint64_t(picture.width), 4);
    for (size_t i = 0; i < row_bytes; ++i) mix(hash, picture.rgb6[y * row_bytes + i], 1);
    rows[y] = hash;
  }
  return rows;
}

uint64_t rows_hash(const std::vector<uint64_t>& rows, size_t first) {
  uint64_t hash = kFnvStart;
  mix(hash, rows.size(), 4);
  // Hashes are comparable only for the same first and row count, as both are mixed in. With first
  // at or past the end, they are all that is hashed.
  mix(hash, first, 4);
  for (size_t y = first; y < rows.size(); ++y) mix(hash, rows[y], 8);
  return hash;
}

uint64_t picture_hash(const Picture& picture) {
  return rows_hash(row_hashes(picture), 0);
}

}  // namespace dosbox_compare
