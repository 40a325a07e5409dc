// An indexed PNG of 8 bits a pixel as bytes, by the same code in show-import and in the web
// page's import, so that both write the same file for the same picture.
#pragma once

#include <string>

#include "tools/import/image_files.h"

namespace show_import {

// The PNG file of the picture with its whole palette: IHDR, PLTE, one IDAT that zlib compressed
// (the same zlib in both builds, so the same bytes), IEND.
std::string indexed_png_bytes(const IndexedImage& image);

}  // namespace show_import
