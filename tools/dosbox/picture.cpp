#include "tools/dosbox/picture.h"

#include <png.h>

#include <stdexcept>

namespace dosbox_compare {

Picture read_picture(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw std::runtime_error(path + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb8(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb8.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error(path + ": " + message);
  }
  return reduce_to_dac(static_cast<int>(image.width), static_cast<int>(image.height), rgb8.data());
}

Picture reduce_to_dac(int width, int height, const uint8_t* rgb8) {
  Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (size_t i = 0; i < picture.rgb6.size(); ++i) picture.rgb6[i] = rgb8[i] >> 2;
  return picture;
}

void round_to(Picture& picture, Precision precision) {
  if (precision != Precision::rgb565) return;
  for (size_t i = 0; i < picture.rgb6.size(); i += 3) {
    picture.rgb6[i] &= 0x3E;
    picture.rgb6[i + 2] &= 0x3E;
  }
}

Picture halve_width(const Picture& picture) {
  Picture half{picture.width / 2, picture.height, {}};
  half.rgb6.reserve(size_t(half.width) * half.height * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      const auto pixel = picture.rgb6.begin() + (long(y) * picture.width + 2 * x) * 3;
      half.rgb6.insert(half.rgb6.end(), pixel, pixel + 3);
    }
  return half;
}

uint64_t picture_hash(const Picture& picture) {
  // FNV-1a over the size and the pixels.
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (int shift = 0; shift < 32; shift += 8) {
    mix(static_cast<uint8_t>(picture.width >> shift));
    mix(static_cast<uint8_t>(picture.height >> shift));
  }
  for (uint8_t value : picture.rgb6) mix(value);
  return hash;
}

}  // namespace dosbox_compare
