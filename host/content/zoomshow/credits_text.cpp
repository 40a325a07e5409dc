/*
 * Turns a UTF-8 text of six lines into code page 437 bytes for the DOS print service, which stops
 * at "$". The text is split into lines, each line is encoded, the fixed layout is checked on the
 * encoded bytes, and then the lines are joined. That order matters: the layout checks use fixed
 * line numbers and count one byte a character. The first fault ends the work. The output is not
 * touched until the layout has passed, so a refusal for the total size leaves it filled.
 */
#include "host/content/zoomshow/credits_text.h"

#include "text/cp437_text.h"

namespace zoomshow_tools {
namespace {

// For example, lines of 78, 78, 78, 0, 42 and 0 characters make 276, six CR LF pairs add 12, and
// the "$" adds 1.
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
// These bytes do have pictures in the code page: a bullet, U+2022, encodes as 07h. They are
// refused because printing them would act instead of showing the picture. "$" is not listed, since
// it has its own check.
constexpr PrintControl kPrintControls[] = {
    {0x07, "07h", "rings the bell"},      {0x08, "08h", "moves back a column"},
    {0x09, "09h", "moves to a tab stop"}, {0x0A, "0Ah", "starts a new line"},
    {0x0D, "0Dh", "returns to column 0"},
};

// Where a fault is: the line (from 0 here) and, unless it is the whole line, the column.
class Faults {
 public:
  Faults(const std::string& file, content_tools::ContentFaults& faults)
      : file_(file), faults_(faults) {}

  bool at(size_t line, size_t column, const std::string& fault) {
    // Positions count from 0 in the code and from 1 in messages: column 24 is reported as column
    // 25.
    faults_.push_back(
        {file_, static_cast<int>(line + 1), "column " + std::to_string(column + 1), fault});
    return false;
  }
  bool on_line(size_t line, const std::string& fault) {
    faults_.push_back({file_, static_cast<int>(line + 1), "", fault});
    return false;
  }
  bool in_file(const std::string& fault) {
    faults_.push_back({file_, 0, "", fault});
    return false;
  }

 private:
  const std::string& file_;
  content_tools::ContentFaults& faults_;
};

// One line of UTF-8 into code page 437 bytes, each a character that the print service shows.
bool encode_line(const std::string& utf8, size_t line, std::vector<uint8_t>& out, Faults& fail) {
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t code_point = 0;
    uint8_t byte = 0;
    // This call moves i past the character it read; nothing else in the loop does.
    if (!text::next_code_point(utf8, i, code_point)) {
      // Each character before this one added one byte to out, so its size is the column in
      // characters, however many UTF-8 bytes they took.
      return fail.at(line, out.size(), "not valid UTF-8");
    }
    const std::string character = "character " + text::code_point_name(code_point);
    if (!text::cp437_byte_of(code_point, byte)) {
      return fail.at(line, out.size(), character + " is not in code page 437");
    }
    if (byte == '$') return fail.at(line, out.size(), "\"$\" would end the text early");
    for (const PrintControl& control : kPrintControls) {
      if (byte == control.byte) {
        return fail.at(line, out.size(),
                       character + " is byte " + control.hex +
                           ", which the DOS print service does not show: it " + control.action);
      }
    }
    out.push_back(byte);
  }
  return true;
}

bool expect_byte(const std::vector<uint8_t>& line, size_t index, size_t column, uint8_t byte,
                 const char* what, Faults& fail) {
  // A line too short to have the column fails like one with the wrong byte there.
  if (column < line.size() && line[column] == byte) return true;
  return fail.at(index, column, std::string("expected ") + what);
}

}  // namespace

bool credits_from_utf8(const std::string& file, const std::string& text, std::vector<uint8_t>& out,
                       content_tools::ContentFaults& faults) {
  Faults fail(file, faults);
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      // Dropping each CR makes Windows line ends read like plain ones.
      current.clear();
    } else if (c != '\r') {
      current += c;
    }
  }
  // Text after the last line end still counts as a line, but a final line end adds none. The empty
  // sixth line therefore needs its own line end.
  if (!current.empty()) lines.push_back(current);
  if (lines.size() != kLineCount) {
    return fail.in_file(std::to_string(lines.size()) + " lines, expected " +
                        std::to_string(kLineCount));
  }

  std::vector<std::vector<uint8_t>> encoded(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!encode_line(lines[i], i, encoded[i], fail)) return false;
  }

  for (size_t i : {size_t{0}, size_t{1}}) {
    if (!expect_byte(encoded[i], i, kLeftColumn, kVertical, "the vertical line \"│\"", fail) ||
        !expect_byte(encoded[i], i, kRightColumn, kVertical, "the vertical line \"│\"", fail)) {
      return false;
    }
  }
  const std::vector<uint8_t>& rule = encoded[2];
  // Checked first, so that a rule of the wrong length is reported as such and not as a missing
  // character.
  if (rule.size() != kRuleLength) {
    return fail.on_line(
        2, std::to_string(rule.size()) + " characters, expected " + std::to_string(kRuleLength));
  }
  for (size_t c = 0; c < kRuleLength; ++c) {
    // Columns 25 to 52, between the corners, are free text and are not checked.
    if ((c < kLeftColumn || c > kRightColumn) &&
        !expect_byte(rule, 2, c, kHorizontal, "the horizontal line \"─\"", fail)) {
      return false;
    }
  }
  if (!expect_byte(rule, 2, kLeftColumn, kUpLeftCorner, "the corner \"┘\"", fail) ||
      !expect_byte(rule, 2, kRightColumn, kUpRightCorner, "the corner \"└\"", fail)) {
    return false;
  }
  for (size_t i : {size_t{3}, size_t{5}}) {
    if (!encoded[i].empty()) return fail.at(i, 0, "the line must be empty");
  }
  const std::vector<uint8_t>& last = encoded[4];
  for (size_t c = 0; c < kLeftColumn; ++c) {
    if (!expect_byte(last, 4, c, ' ', "a space", fail)) return false;
  }
  // The loop has shown that the line has at least 24 characters, so exactly 24 means spaces and
  // nothing more.
  if (last.size() == kLeftColumn) return fail.on_line(4, "no text after the spaces");

  out.clear();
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
    return fail.in_file(std::to_string(out.size()) + " bytes with CR LF and \"$\", expected " +
                        std::to_string(kCreditsBytes) + " (line lengths " + lengths + ")");
  }
  return true;
}

}  // namespace zoomshow_tools
