// end_screen.txt and end_screen_attributes.txt: the characters and the attributes of the text
// screen copied into text memory at the end of the show.
#pragma once

#include <cstdint>
#include <string>

#include "scrollshow/show_image.h"
#include "host/content/content_fault.h"

namespace scrollshow_tools {

// The character bytes of cells (every even byte) from UTF-8 text, 25 lines of 80 characters at
// most; false after adding the first fault, with file and line, to faults.
bool parse_end_screen(const std::string& file, const std::string& text,
                      uint8_t cells[scrollshow::kTextScreenBytes],
                      content_tools::ContentFaults& faults);

// The attribute bytes of cells (every odd byte) from a legend and a grid.
bool parse_end_screen_attributes(const std::string& file, const std::string& text,
                                 uint8_t cells[scrollshow::kTextScreenBytes],
                                 content_tools::ContentFaults& faults);

}  // namespace scrollshow_tools
