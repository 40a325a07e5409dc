// Reading any PNG or JPEG as 8-bit RGBA, and writing an indexed PNG of 8 bits a pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace show_import {

// Straight (not premultiplied) sRGB red, green, blue and alpha, row-major.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  int exif_orientation = 1;  // a JPEG's orientation tag, already applied to the pixels (1: none)
  // The upright size the file holds, where the pixels were decoded smaller (0: width, height).
  int full_width = 0;
  int full_height = 0;
};

// Of a JPEG's upright size, by how much (1, 2, 4 or 8) it may be decoded smaller.
using ScaleChoice = std::function<int(int full_width, int full_height)>;

// An indexed picture and its palette's 8-bit red, green and blue, three bytes an entry.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette_rgb8;
};

// Decodes PNG (any colour type and depth) or JPEG, told apart by their signatures; a JPEG is
// turned upright as its EXIF orientation says (as cameras and phones store portraits). Throws
// ImportError naming the file and the fault. A JPEG is decoded scaled down by what scale says
// (libjpeg's DCT scaling: far less time and memory for a large photo made small).
RgbaImage read_image(const std::string& path, const ScaleChoice& scale = {});
// The same for a file's bytes in memory, named as path.
RgbaImage decode_image(const std::string& path, const std::string& bytes,
                       const ScaleChoice& scale = {});

// Writes an indexed PNG of 8 bits a pixel with the whole palette; throws ImportError.
void write_indexed_png(const std::string& path, const IndexedImage& image);

}  // namespace show_import
