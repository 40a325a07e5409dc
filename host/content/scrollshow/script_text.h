// The two texts of show.txt written with commands in braces: the scroll script and the end
// message. A line break in the file adds nothing; "{{" is a "{".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/content/content_fault.h"

namespace scrollshow_tools {

// Each line with its number in the file.
using NumberedLines = std::vector<std::pair<int, std::string>>;

// The bytes the text stands for; false after adding a fault that names file and the line.
// With warnings (the script), each command that the program only guards, read as it runs the
// script from its start to the first {restart} and round again while cycles are left running:
// a 21st cycle at once, a cycle whose end is not above its first colour (neither is added), a
// drop with no cycle running (nothing is done), a colour copy with nothing to copy or past
// colour 255 (cut there); each named with its line once.
bool parse_command_text(const std::string& file, const NumberedLines& lines,
                        std::vector<uint8_t>& out, content_tools::ContentFaults& faults,
                        content_tools::ContentFaults* warnings = nullptr);

// Why the script, read by the engine from its byte 0, would not work: it must meet a glyph code
// and then OP_RESTART before its end. "" when it does.
std::string script_fault(const uint8_t* script);

}  // namespace scrollshow_tools
