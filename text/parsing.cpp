/*
 * Cuts text into parts, lines and trimmed pieces. split and trim return views into the caller's
 * characters, usable only while that text lives; split_lines, built on split, and quoted return
 * copies.
 */
#include "text/parsing.h"

namespace text {

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    // After a final separator start equals the text's size, which find and substr accept: "a,"
    // yields "a" and then an empty part.
    start = end + 1;
  }
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  for (std::string_view line : split(text, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
  }
  // A final line end closes the last line rather than starting an empty one.
  if (text.ends_with('\n')) lines.pop_back();
  return lines;
}

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace text
