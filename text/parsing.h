// Small pieces of text handling that the command line and the content readers share.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// text between double quotes, as errors show a value.
std::string quoted(std::string_view text);

// The parts between separators; n separators give n + 1 parts, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

// The lines of a file's text, each without its line end (LF or CR LF).
std::vector<std::string> split_lines(std::string_view text);

// Without the blanks and tabs at either end.
std::string_view trim(std::string_view text);

// A whole number in the given base, nothing else around it; nothing when it is malformed or
// does not fit in Number.
template <typename Number>
std::optional<Number> parse_number(std::string_view text, int base = 10) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Decimal, or hexadecimal with an h after it (0Ah, 3DAh).
template <typename Number>
std::optional<Number> parse_number_h(std::string_view text) {
  if (text.ends_with('h') || text.ends_with('H')) {
    return parse_number<Number>(text.substr(0, text.size() - 1), 16);
  }
  return parse_number<Number>(text, 10);
}

}  // namespace text
