/*
 * Splits a line of a content file into words and turns words into bounded numbers or byte values.
 * parse_code builds on parse_bounded, and it relies on tokens_of keeping a quoted character
 * together as three bytes.
 */
#include "host/content/scrollshow/show_tokens.h"

namespace scrollshow_tools {

bool parse_bounded(const std::string& token, long low, long high, long& value) {
  const std::optional<long> number = text::parse_number_h<long>(token);
  // value is left untouched on failure.
  if (!number || *number < low || *number > high) return false;
  value = *number;
  return true;
}

std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // Looked at before the search for a blank, or ' ' would fall apart into two quotes.
    if (line[i] == '\'' && i + 2 < line.size() && line[i + 2] == '\'') {
      tokens.push_back(line.substr(i, 3));
      i += 3;
      continue;
    }
    const size_t end = line.find_first_of(" \t", i);
    tokens.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? line.size() : end;
  }
  return tokens;
}

bool parse_code(const std::string& token, long& code) {
  if (token.size() == 3 && token[0] == '\'' && token[2] == '\'') {
    // The cast keeps bytes from 80h up positive. '5' gives 53, while a bare 5 gives 5.
    code = static_cast<unsigned char>(token[1]);
    return true;
  }
  return parse_bounded(token, 0, 255, code);
}

}  // namespace scrollshow_tools
