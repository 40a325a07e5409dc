#include "tools/zoomshow/credits_text.h"

#include <fstream>
#include <sstream>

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

struct BoxCharacter {
  uint32_t code_point;
  uint8_t cp437;
};

// The box characters the layout uses, and a few more that credits may want.
constexpr BoxCharacter kBoxCharacters[] = {
    {0x2502, kVertical}, {0x2500, kHorizontal}, {0x2518, kUpLeftCorner}, {0x2514, kUpRightCorner},
    {0x250C, 0xDA},      {0x2510, 0xBF},        {0x00B7, 0xFA},          {0x2022, 0x07},
};

std::string where(size_t line, size_t column) {
  return "line " + std::to_string(line + 1) + ", column " + std::to_string(column + 1);
}

// One line of UTF-8 into code page 437 bytes.
std::vector<uint8_t> encode_line(const std::string& utf8, size_t line, const std::string& path) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    uint32_t code_point = 0;
    size_t length = 1;
    if (lead < 0x80) {
      code_point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code_point = lead & 0x1F, length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      code_point = lead & 0x0F, length = 3;
    } else {
      throw ContentError(path, where(line, out.size()), "not a UTF-8 character we map");
    }
    if (i + length > utf8.size())
      throw ContentError(path, where(line, out.size()), "cut-off UTF-8");
    for (size_t k = 1; k < length; ++k) {
      code_point = code_point << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    }
    if (code_point >= 0x20 && code_point < 0x7F) {
      if (code_point == '$') {
        throw ContentError(path, where(line, out.size()), "\"$\" would end the text early");
      }
      out.push_back(static_cast<uint8_t>(code_point));
    } else {
      bool mapped = false;
      for (const BoxCharacter& box : kBoxCharacters) {
        if (box.code_point == code_point) out.push_back(box.cp437), mapped = true;
      }
      if (!mapped) {
        std::ostringstream fault;
        fault << "character U+" << std::hex << std::uppercase << code_point
              << " has no code page 437 byte here";
        throw ContentError(path, where(line, out.size()), fault.str());
      }
    }
    i += length;
  }
  return out;
}

void expect_byte(const std::vector<uint8_t>& line, size_t index, size_t column, uint8_t byte,
                 const char* what, const std::string& path) {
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
  if (!in) throw ContentError(path, "file", "cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  return credits_from_utf8(text.str(), path);
}

}  // namespace zoomshow_tools
