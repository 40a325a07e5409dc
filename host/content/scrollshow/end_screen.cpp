#include "host/content/scrollshow/end_screen.h"

#include <map>
#include <vector>

#include "text/cp437_text.h"
#include "host/content/scrollshow/show_tokens.h"

namespace scrollshow_tools {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

uint8_t& character(uint8_t* cells, int row, int column) {
  return cells[(row * kColumns + column) * 2];
}
uint8_t& attribute(uint8_t* cells, int row, int column) {
  return cells[(row * kColumns + column) * 2 + 1];
}

}  // namespace

bool parse_end_screen(const std::string& file, const std::string& text,
                      uint8_t cells[scrollshow::kTextScreenBytes],
                      content_tools::ContentFaults& faults) {
  const std::vector<std::string> lines = split_lines(text);
  auto fail = [&](int line, const std::string& fault) {
    faults.push_back({file, line, "", fault});
    return false;
  };
  if (lines.size() > kRows) return fail(kRows + 1, "the end screen has more than 25 lines");
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) character(cells, row, column) = ' ';
    if (row >= static_cast<int>(lines.size())) continue;
    const std::string& line = lines[row];
    size_t i = 0;
    for (int column = 0; i < line.size(); ++column) {
      char32_t cp = 0;
      const size_t at = i;
      if (!text::next_code_point(line, i, cp)) {
        return fail(row + 1, "byte " + std::to_string(at + 1) + " is not valid UTF-8");
      }
      if (column >= kColumns) return fail(row + 1, "the line is longer than 80 characters");
      uint8_t byte = 0;
      if (!text::cp437_byte_of(cp, byte)) {
        return fail(row + 1, "column " + std::to_string(column + 1) + ": the character " +
                                 text::code_point_name(cp) + " is not in code page 437");
      }
      character(cells, row, column) = byte;
    }
  }
  return true;
}

bool parse_end_screen_attributes(const std::string& file, const std::string& text,
                                 uint8_t cells[scrollshow::kTextScreenBytes],
                                 content_tools::ContentFaults& faults) {
  std::map<char, uint8_t> legend;
  std::map<char, int> legend_lines;
  char fallback = 0;
  bool in_grid = false;
  int grid_row = 0;
  int line_number = 0;
  auto fail = [&](const std::string& fault) {
    faults.push_back({file, line_number, "", fault});
    return false;
  };
  for (const std::string& line : split_lines(text)) {
    ++line_number;
    if (in_grid) {
      if (grid_row >= kRows) return fail("the grid has more than 25 rows");
      if (line.size() > kColumns) return fail("the grid row is longer than 80 cells");
      for (size_t column = 0; column < line.size(); ++column) {
        // A blank cell takes the default attribute, as do the cells past the end of a row.
        const auto it = legend.find(line[column] == ' ' ? fallback : line[column]);
        if (it == legend.end()) {
          return fail("column " + std::to_string(column + 1) + ": \"" +
                      std::string(1, line[column]) + "\" is not in the legend");
        }
        attribute(cells, grid_row, static_cast<int>(column)) = it->second;
      }
      for (size_t column = line.size(); column < kColumns; ++column) {
        attribute(cells, grid_row, static_cast<int>(column)) = legend[fallback];
      }
      ++grid_row;
      continue;
    }
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t == "grid") {
      if (!fallback) return fail("the grid comes before \"default C\"");
      in_grid = true;
      continue;
    }
    const std::vector<std::string> words = tokens_of(t);
    if (words.size() == 2 && words[0] == "default" && words[1].size() == 1) {
      if (!legend.count(words[1][0])) {
        return fail("the default \"" + words[1] + "\" is not in the legend");
      }
      fallback = words[1][0];
      continue;
    }
    long value = 0;
    if (words.size() == 3 && words[0].size() == 1 && words[1] == "=" && words[2].size() == 2 &&
        parse_bounded(words[2] + "h", 0, 255, value)) {
      const char letter = words[0][0];
      if (letter == '#') return fail("\"#\" starts a comment and cannot be a legend character");
      if (legend.count(letter)) {
        return fail("the legend character \"" + words[0] + "\" is given twice (first on line " +
                    std::to_string(legend_lines[letter]) + ")");
      }
      legend[letter] = static_cast<uint8_t>(value);
      legend_lines[letter] = line_number;
      continue;
    }
    return fail("expected \"C = HH\" (an attribute in two hex digits), \"default C\" or \"grid\"");
  }
  if (!in_grid) return fail("the line \"grid\" is missing");
  for (; grid_row < kRows; ++grid_row) {
    for (int column = 0; column < kColumns; ++column) {
      attribute(cells, grid_row, column) = legend[fallback];
    }
  }
  return true;
}

}  // namespace scrollshow_tools
