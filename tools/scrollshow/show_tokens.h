// The words of scrollshow's text content files: lines, blanks, numbers and quoted characters.
#pragma once

#include <string>
#include <vector>

namespace scrollshow_tools {

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> split_lines(const std::string& text);

// Without blanks (spaces and tabs) at either end.
std::string trim(const std::string& s);

// Decimal, or hexadecimal with an "h" after it (0Ah, E7h), within low and high.
bool parse_bounded(const std::string& token, long low, long high, long& value);

// A line split into tokens at blanks; a quoted character such as ' ' is one token.
std::vector<std::string> tokens_of(const std::string& line);

// A byte value: a quoted character ('A') or a number from 0 to 255.
bool parse_code(const std::string& token, long& code);

}  // namespace scrollshow_tools
