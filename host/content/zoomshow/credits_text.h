// The credits: a UTF-8 text file turned into the 289-byte code page 437 dollar text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/content/content_fault.h"

namespace zoomshow_tools {

// Six lines, CR LF each, then "$". False after adding the first fault, with the line and
// column, to faults (file names the file in it).
bool credits_from_utf8(const std::string& file, const std::string& text,
                       std::vector<uint8_t>& credits, content_tools::ContentFaults& faults);

}  // namespace zoomshow_tools
