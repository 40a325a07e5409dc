// Reading any PNG or JPEG as 8-bit RGBA, and writing an indexed PNG of 8 bits a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace show_import {

// Straight (not premultiplied) sRGB red, green, blue and alpha, row-major.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  int exif_orientation = 1;  // a JPEG's orientation tag, already applied to the pixels (1: none)
};

// An indexed picture and its palette's 8-bit red, green and blue, three bytes an entry.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette_rgb8;
};

// Decodes PNG (any colour type and depth) or JPEG, told apart by their signatures; a JPEG is
// turned upright as its EXIF orientation says (as cameras and phones store portraits). Throws
// ImportError naming the file and the fault.
RgbaImage read_image(const std::string& path);
// The same for a file's bytes in memory, named as path.
RgbaImage decode_image(const std::string& path, const std::string& bytes);

// Writes an indexed PNG of 8 bits a pixel with the whole palette; throws ImportError.
void write_indexed_png(const std::string& path, const IndexedImage& image);

}  // namespace show_import
