// show.txt: the show description, section by section, into the stored ShowDescription.
#pragma once

#include <string>

#include "scrollshow/show_image.h"
#include "host/content/content_fault.h"

namespace scrollshow_tools {

// False after adding the first fault, with file and line, to faults. The script's commands that
// the program only guards (script_warnings) go to warnings when it is given.
bool parse_show_description(const std::string& file, const std::string& text,
                            scrollshow::ShowDescription& description,
                            content_tools::ContentFaults& faults,
                            content_tools::ContentFaults* warnings = nullptr);

}  // namespace scrollshow_tools
