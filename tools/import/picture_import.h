// Photos and font sheets, as decoded pixels, made into the shows' indexed pictures: what
// show-import and the web page's import share, so that the same pixels give the same file.
#pragma once

#include <string>
#include <vector>

#include "host/content/formats/png_file.h"
#include "tools/import/image_files.h"
#include "tools/import/screen_fit.h"
#include "tools/import/six_bit_palette.h"

namespace show_import {

// scrollshow's picture: the whole screen.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// An imported picture and what was done, as the words that follow "OUT: " in the report.
struct PictureImport {
  IndexedImage image;
  std::string report;
};

// A photo as scrollshow's picture.png: 320 x 200, its own 256 colours of 6-bit levels, entry 0
// black, the keep_free entries black and unused.
PictureImport import_picture(const RgbaImage& source, AspectRule rule,
                             const std::vector<IndexRange>& keep_free);

// A font sheet of at most 320 x 200 (sheet_name names it in a fault) onto the palette of a
// picture (palette_name names it in the report), each pixel to the nearest colour.
PictureImport import_font(RgbaImage sheet, const std::string& sheet_name,
                          const content_tools::IndexedPicture& palette,
                          const std::string& palette_name, const std::vector<IndexRange>& keep_free);

// One of zoomshow's pictures, width x height, dithered onto the shared palette; pixels less than
// half opaque become entry 0, which no other pixel uses.
PictureImport import_zoom_picture(const RgbaImage& source, int width, int height, AspectRule rule,
                                  const content_tools::IndexedPicture& palette,
                                  const std::string& palette_name);

// The size of zoomshow's picture of that file name (rising.png, ...); false for another name.
bool zoom_picture_size(const std::string& file_name, int& width, int& height);

// "184-215, 48-55" as the report names kept-free entries.
std::string ranges_text(const std::vector<IndexRange>& ranges);

}  // namespace show_import
