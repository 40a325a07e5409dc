// What the content tests share: a directory loaded as --content and the packer load it, and the
// faults as one text.
#pragma once

#include <string>
#include <vector>

#include "host/content/scrollshow/scrollshow_content.h"

namespace scrollshow_tools_test {

// Every message of faults, one a line.
inline std::string text_of(const content_tools::ContentFaults& faults) {
  std::string text;
  for (const auto& fault : faults) text += fault.message() + "\n";
  return text;
}

// The directory as --content and the packer load it.
inline bool load_dir(const std::string& dir, std::vector<uint8_t>& bytes,
                     content_tools::ContentFaults& faults) {
  content_tools::LoadedContent loaded =
      content_tools::load_directory(scrollshow_tools::kShowFormat, dir);
  bytes = loaded.image_bytes;
  faults = loaded.faults;
  return faults.empty();
}

}  // namespace scrollshow_tools_test
