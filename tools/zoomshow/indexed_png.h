// Reading an indexed PNG: one palette index per pixel and the file's palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zoomshow_tools {

struct IndexedPng {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;                 // width x height, row-major
  std::array<uint8_t, 768> palette_rgb8 = {};  // 8-bit red, green, blue; unused entries 0
  int palette_entries = 0;
};

// Throws ContentError for anything but an 8-bit-or-less palette PNG.
IndexedPng read_indexed_png(const std::string& path);

// Checks the size; throws ContentError naming the file.
void expect_size(const IndexedPng& png, const std::string& path, int width, int height);

}  // namespace zoomshow_tools
