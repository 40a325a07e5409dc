/*
 * Reads the picture in order of cost: the header is checked for colour type and size first, then
 * the pixels are decoded, then each index is compared with the palette. Every fault leaves as a
 * ContentError, so a returned picture can be drawn without checking its indices again.
 */
#include "tools/zoomshow/indexed_png.h"

#include "tools/zoomshow/content_error.h"

namespace zoomshow_tools {

IndexedPng read_indexed_png(const std::string& path, int width, int height, SizeRule rule) {
  content_tools::PngFile file;
  content_tools::FileFault fault;
  if (!file.open(path, fault)) throw ContentError(path, fault.place, fault.fault);
  const content_tools::PngHeader& header = file.header();
  if (header.colour_type != content_tools::PngHeader::kIndexedColour) {
    throw ContentError(path, "header", "not an indexed (palette) PNG");
  }
  // Neither size may be negative: -1 would become 4294967295, and at_most would then accept any
  // size.
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  const bool fits = rule == SizeRule::exact ? header.width == w && header.height == h
                                            : header.width <= w && header.height <= h;
  if (!fits) {
    throw ContentError(path, "header",
                       "size " + std::to_string(header.width) + "x" +
                           std::to_string(header.height) + ", expected " +
                           (rule == SizeRule::exact ? "" : "at most ") + std::to_string(width) +
                           "x" + std::to_string(height));
  }
  IndexedPng png;
  if (!file.decode(png, fault)) throw ContentError(path, fault.place, fault.fault);

  // A colour takes three bytes, so a palette of 48 bytes has 16 entries and index 16 is the first
  // to be refused.
  const size_t entry_count = png.palette_rgb8.size() / 3;
  for (size_t i = 0; i < png.pixels.size(); ++i) {
    if (png.pixels[i] >= entry_count) {
      // Pixels run row by row: in a picture 43 wide, pixel 100 is at x = 14, y = 2.
      const int x = static_cast<int>(i % png.width);
      const int y = static_cast<int>(i / png.width);
      throw ContentError(path, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                         "index " + std::to_string(png.pixels[i]) + " beyond the palette of " +
                             std::to_string(entry_count) + " colours");
    }
  }
  return png;
}

}  // namespace zoomshow_tools
