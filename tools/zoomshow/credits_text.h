// The credits: a UTF-8 text file turned into the 289-byte code page 437 dollar text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoomshow_tools {

// Six lines, CR LF each, then "$". Throws ContentError naming the line and column of a fault.
std::vector<uint8_t> read_credits_text(const std::string& path);

// The same, from the file's text (path only names it in messages).
std::vector<uint8_t> credits_from_utf8(const std::string& text, const std::string& path);

}  // namespace zoomshow_tools
