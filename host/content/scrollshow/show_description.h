// show.txt: the show description, section by section, into the stored ShowDescription.
#pragma once

#include <string>

#include "scrollshow/show_image.h"
#include "host/content/content_fault.h"

namespace scrollshow_tools {

// False after adding the first fault, with file and line, to faults.
bool parse_show_description(const std::string& file, const std::string& text,
                            scrollshow::ShowDescription& description,
                            content_tools::ContentFaults& faults);

}  // namespace scrollshow_tools
