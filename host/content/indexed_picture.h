// A content picture: an indexed PNG of a size the show fixes, its header checked before any
// pixel is decoded.
#pragma once

#include "host/content/content_files.h"
#include "host/content/formats/png_file.h"

namespace content_tools {

struct PictureRule {
  int width = 0;
  int height = 0;
  bool at_most = false;            // a swatch: no larger than width x height
  bool indices_in_palette = true;  // false where the pixels index another file's palette
};

// Reads the picture name of files; false after adding a fault that names the file.
bool read_indexed_picture(const ContentFiles& files, const std::string& name,
                          const PictureRule& rule, IndexedPicture& picture, ContentFaults& faults);

}  // namespace content_tools
