/*
 * Cuts content text into lines and tokens and turns tokens into checked numbers. A code passes
 * from parse_code through parse_bounded to parse_number, which settle in turn the quoted form, the
 * range and the spelling. A failure is a plain false, without a message.
 */
#include "tools/scrollshow/show_tokens.h"

#include <cctype>
#include <sstream>

namespace scrollshow_tools {
namespace {

bool parse_number(const std::string& token, long& value) {
  if (token.empty()) return false;
  const bool hex = token.back() == 'h' || token.back() == 'H';
  const std::string digits = hex ? token.substr(0, token.size() - 1) : token;
  // A lone "h" leaves no digits; std::stol would throw on the empty string.
  if (digits.empty() || digits.size() > 8) return false;
  // std::stol would take a sign and stop quietly at a stray letter, reading "12x" as 12.
  for (char c : digits) {
    if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
            : !std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  value = std::stol(digits, nullptr, hex ? 16 : 10);
  return true;
}

}  // namespace

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Out of range, value has already been overwritten; use it only after true.
bool parse_bounded(const std::string& token, long low, long high, long& value) {
  return parse_number(token, value) && value >= low && value <= high;
}

std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // Tested before the split at blanks, which would break ' ' into two lone quotes.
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
  // The quotes decide the meaning: '5' gives 53, a bare 5 gives 5.
  if (token.size() == 3 && token[0] == '\'' && token[2] == '\'') {
    code = static_cast<unsigned char>(token[1]);
    return true;
  }
  return parse_bounded(token, 0, 255, code);
}

}  // namespace scrollshow_tools
