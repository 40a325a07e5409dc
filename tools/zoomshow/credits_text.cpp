/*
 * Turns the UTF-8 credits into a fixed-length byte text that ends in "$". read_credits_text loads
 * the file and hands it to credits_from_utf8, which splits the lines, encodes each one, checks the
 * layout and joins them again with CR LF. Encoding comes before the layout checks because only
 * then is one byte one column. The first fault throws ContentError, so a caller never gets a
 * partial text.
 */
#include "tools/zoomshow/credits_text.h"

#include <fstream>
#include <sstream>

#include "tools/content/cp437_text.h"
#include "tools/content/file_fault.h"
#include "tools/zoomshow/content_error.h"

namespace zoomshow_tools {
namespace {

constexpr size_t kCreditsBytes = 289;
constexpr size_t kLineCount = 6;
constexpr size_t kLeftColumn = 24;  // the vertical lines stand at these positions
constexpr size_t kRightColumn = 53;
constexpr size_t kRuleLength = 78;  // 24 + corner + 28 + corner + 24

constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kHorizontal = 0xC4;
constexpr uint8_t kUpLeftCorner = 0xD9;
constexpr uint8_t kUpRightCorner = 0xC0;

// What the DOS print service does with these bytes instead of showing their characters.
struct PrintControl {
  uint8_t byte;
  const char* hex;
  const char* action;
};
constexpr PrintControl kPrintControls[] = {
    {0x07, "07h", "rings the bell"},      {0x08, "08h", "moves back a column"},
    {0x09, "09h", "moves to a tab stop"}, {0x0A, "0Ah", "starts a new line"},
    {0x0D, "0Dh", "returns to column 0"},
};

std::string where(size_t line, size_t column) {
  return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

// One line of UTF-8 into code page 437 bytes, each a character that the print service shows.
std::vector<uint8_t> encode_line(const std::string& utf8, size_t line, const std::string& path) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t code_point = 0;
    uint8_t byte = 0;
    if (!content_tools::next_code_point(utf8, i, code_point)) {
      // out has one byte for each character already read, so its size is the column even after
      // characters of several UTF-8 bytes.
      throw ContentError(path, where(line, out.size()), "not valid UTF-8");
    }
    const std::string character = "character " + content_tools::code_point_name(code_point);
    if (!content_tools::cp437_byte_of(code_point, byte)) {
      throw ContentError(path, where(line, out.size()), character + " is not in code page 437");
    }
    if (byte == '$') {
      throw ContentError(path, where(line, out.size()), "\"$\" would end the text early");
    }
    // Compares the encoded byte, not the code point: U+2022 is a visible character, yet its byte
    // is 07h.
    for (const PrintControl& control : kPrintControls) {
      if (byte == control.byte) {
        throw ContentError(path, where(line, out.size()),
                           character + " is byte " + control.hex +
                               ", which the DOS print service does not show: it " + control.action);
      }
    }
    out.push_back(byte);
  }
  return out;
}

void expect_byte(const std::vector<uint8_t>& line, size_t index, size_t column, uint8_t byte,
                 const char* what, const std::string& path) {
  // The length test comes first, so a line that is too short faults at the missing column instead
  // of being read past its end.
  if (column >= line.size() || line[column] != byte) {
    throw ContentError(path, where(index, column), std::string("expected ") + what);
  }
}

}  // namespace

std::vector<uint8_t> credits_from_utf8(const std::string& text, const std::string& path) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else if (c != '\r') {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  // The checks below index encoded[0] to encoded[5], so the count has to be settled first.
  if (lines.size() != kLineCount) {
    throw ContentError(
        path, "lines",
        std::to_string(lines.size()) + " lines, expected " + std::to_string(kLineCount));
  }

  std::vector<std::vector<uint8_t>> encoded;
  for (size_t i = 0; i < lines.size(); ++i) encoded.push_back(encode_line(lines[i], i, path));

  for (size_t i : {size_t{0}, size_t{1}}) {
    expect_byte(encoded[i], i, kLeftColumn, kVertical, "the vertical line \"│\"", path);
    expect_byte(encoded[i], i, kRightColumn, kVertical, "the vertical line \"│\"", path);
  }
  const std::vector<uint8_t>& rule = encoded[2];
  if (rule.size() != kRuleLength) {
    throw ContentError(
        path, "line 3",
        std::to_string(rule.size()) + " characters, expected " + std::to_string(kRuleLength));
  }
  // Columns 24 to 53 are skipped: the corners are checked below, and the 28 characters between
  // them are free text.
  for (size_t c = 0; c < kRuleLength; ++c) {
    if (c < kLeftColumn || c > kRightColumn) {
      expect_byte(rule, 2, c, kHorizontal, "the horizontal line \"─\"", path);
    }
  }
  expect_byte(rule, 2, kLeftColumn, kUpLeftCorner, "the corner \"┘\"", path);
  expect_byte(rule, 2, kRightColumn, kUpRightCorner, "the corner \"└\"", path);
  for (size_t i : {size_t{3}, size_t{5}}) {
    if (!encoded[i].empty()) throw ContentError(path, where(i, 0), "the line must be empty");
  }
  const std::vector<uint8_t>& last = encoded[4];
  for (size_t c = 0; c < kLeftColumn; ++c) expect_byte(last, 4, c, ' ', "a space", path);
  // A line shorter than 24 has already thrown in the loop, so equality is enough to find one with
  // nothing after the spaces.
  if (last.size() == kLeftColumn) throw ContentError(path, "line 5", "no text after the spaces");

  std::vector<uint8_t> out;
  for (const auto& line : encoded) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  out.push_back('$');
  if (out.size() != kCreditsBytes) {
    std::string lengths;
    for (size_t i = 0; i < encoded.size(); ++i) {
      lengths += (i ? ", " : "") + std::to_string(encoded[i].size());
    }
    throw ContentError(path, "whole text",
                       std::to_string(out.size()) + " bytes with CR LF and \"$\", expected " +
                           std::to_string(kCreditsBytes) + " (line lengths " + lengths + ")");
  }
  return out;
}

std::vector<uint8_t> read_credits_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path, "file", content_tools::cannot_open_fault());
  std::ostringstream text;
  // An empty file inserts nothing and ends in the fault "0 lines, expected 6".
  text << in.rdbuf();
  return credits_from_utf8(text.str(), path);
}

}  // namespace zoomshow_tools
