// What a show's content is to every caller: the files it is made of and the reader that checks
// them and makes the program image's initial bytes. Each show defines one (scrollshow_tools::
// kShowFormat, zoomshow_tools::kShowFormat); the packers, --content and the exports use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/content_fault.h"
#include "tools/content/content_files.h"

namespace content_tools {

// The image's initial bytes, or the faults that kept them from being made (then image_bytes is
// empty): every file is checked, each up to its first fault.
struct LoadedContent {
  std::vector<uint8_t> image_bytes;
  ContentFaults faults;
};

struct ShowFormat {
  const char* show;                     // "scrollshow", as messages name the content
  std::vector<std::string> file_names;  // the files of a content directory
  LoadedContent (*load)(const ContentFiles& files);
};

// Reads format's files from directory and loads them.
LoadedContent load_directory(const ShowFormat& format, const std::string& directory);

}  // namespace content_tools
