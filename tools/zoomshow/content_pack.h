// Packing a zoomshow content directory: every file validated and turned into the image's
// initial bytes.
#pragma once

#include <string>

#include "zoomshow/image.h"

namespace zoomshow_tools {

// Fills the content part of image from the files of dir; throws ContentError naming the file,
// the place and the fault.
void pack(const std::string& dir, zoomshow::ZoomImage& image);

}  // namespace zoomshow_tools
