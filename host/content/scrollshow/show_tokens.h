// The words of scrollshow's text content files: blanks, numbers and quoted characters (the
// lines and trimming come from text/parsing.h).
#pragma once

#include <string>
#include <vector>

#include "text/parsing.h"

namespace scrollshow_tools {

using text::split_lines;

// Without blanks (spaces and tabs) at either end.
inline std::string trim(const std::string& s) {
  return std::string(text::trim(s));
}

// Decimal, or hexadecimal with an "h" after it (0Ah, E7h), within low and high.
bool parse_bounded(const std::string& token, long low, long high, long& value);

// A line split into tokens at blanks; a quoted character such as ' ' is one token.
std::vector<std::string> tokens_of(const std::string& line);

// A byte value: a quoted character ('A') or a number from 0 to 255.
bool parse_code(const std::string& token, long& code);

}  // namespace scrollshow_tools
