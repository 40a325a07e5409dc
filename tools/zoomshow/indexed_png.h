// Reading an indexed PNG of a known size: one palette index per pixel and the file's palette.
#pragma once

#include <cstdint>
#include <string>

#include "tools/content/png_file.h"

namespace zoomshow_tools {

using IndexedPng = content_tools::IndexedPicture;

enum class SizeRule : uint8_t { exact, at_most };

// Reads a palette PNG of up to 8 bits a pixel whose header gives width x height (or at most
// that); the size is checked before any pixel is decoded. Throws ContentError naming the file,
// the place and the fault.
IndexedPng read_indexed_png(const std::string& path, int width, int height,
                            SizeRule rule = SizeRule::exact);

}  // namespace zoomshow_tools
