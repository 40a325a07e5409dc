/*
 * Turns a directory of text files and indexed PNGs into the initial bytes of a ShowImage.
 * load_show_content reads the files in a fixed order and hands their contents to parsers that fill
 * parts of one image; its bytes are copied out after the last check has passed. The description
 * parser first collects the whole file and then checks what depends on several sections at once.
 * The two end screen parsers share one cell array, one writing the characters and the other the
 * attributes. A parser stops at its first fault, returns false and leaves a message naming the
 * file in the error string.
 */
#include "tools/scrollshow/show_content.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "scrollshow/scroll_text.h"
#include "tools/content/cp437_text.h"
#include "tools/content/file_fault.h"

namespace scrollshow_tools {

using scrollshow::kEndMessageBytes;
using scrollshow::kPaletteBytes;
using scrollshow::kScreenBytes;
using scrollshow::kScreenWidth;
using scrollshow::kScriptBytes;
using scrollshow::kTextScreenBytes;
using scrollshow::kTileCount;
using scrollshow::ScriptOp;
using scrollshow::ShowDescription;

namespace {

constexpr int kScreenHeight = 200;

// "file:line: ", or "file: " for a fault that belongs to no one line.
std::string place(const std::string& file, int line) {
  return file + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// A carriage return before the line feed is dropped, so files with either line ending parse alike.
// A line feed at the end of the text adds no empty line, which matters where lines are counted, as
// in the end screen.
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

// Numbers are decimal, or hexadecimal with an "h" after them (0Ah, E7h).
bool parse_number(const std::string& token, long& value) {
  if (token.empty()) return false;
  // The last character picks the base before the digits are checked: "12" is 12, "12h" is 18, and
  // "1F" without its "h" is refused. A sign is not a digit, so negative numbers are refused too.
  const bool hex = token.back() == 'h' || token.back() == 'H';
  const std::string digits = hex ? token.substr(0, token.size() - 1) : token;
  if (digits.empty()) return false;
  for (char c : digits) {
    if (hex ? !std::isxdigit(static_cast<unsigned char>(c))
            : !std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  // The length is limited before std::stol, which throws on a value that does not fit. Leading
  // zeros count towards the eight digits.
  if (digits.size() > 8) return false;
  value = std::stol(digits, nullptr, hex ? 16 : 10);
  return true;
}

// Both bounds are inclusive. The value may have been overwritten even when the result is false, so
// use it after true alone.
bool parse_bounded(const std::string& token, long low, long high, long& value) {
  return parse_number(token, value) && value >= low && value <= high;
}

// Splits a line into tokens at blanks; a quoted character such as ' ' is one token.
std::vector<std::string> tokens_of(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // This test comes before the split at blanks, or ' ' would fall apart into two quotes. The
    // line "' ' 'A' at 0 8" gives five tokens: ' ', 'A', at, 0 and 8. A quote that does not open
    // such a group starts an ordinary token.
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

// A byte value: a quoted character ('A') or a number.
bool parse_code(const std::string& token, long& code) {
  // Quotes decide the meaning of a digit: '5' is the character's byte, 53, while 5 is the value 5.
  if (token.size() == 3 && token[0] == '\'' && token[2] == '\'') {
    code = static_cast<unsigned char>(token[1]);
    return true;
  }
  return parse_bounded(token, 0, 255, code);
}

// Text with named commands in braces, as the script and the end message are written. A line
// break in the file adds nothing; "{{" is a "{".
class TextParser {
 public:
  TextParser(const std::string& file, std::string& error) : file_(file), error_(error) {}

  // Appends the encoded bytes to out and returns false at the first fault, with out then partly
  // filled. A command must close on the line that opens it, but a repeated passage may run over
  // several lines, since its state is kept outside the line loop.
  bool parse(const std::vector<std::pair<int, std::string>>& lines, std::vector<uint8_t>& out) {
    // An open {repeat N}: start is the offset in out where its body begins, and line is kept so
    // that a repeat left open can be reported where it was written.
    struct Repeat {
      size_t start;
      long count;
      int line;
    };
    std::vector<Repeat> repeats;
    for (const auto& [line_number, line] : lines) {
      line_ = line_number;
      size_t i = 0;
      while (i < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // The doubled brace has to be tested before the single one, which would take it for the
        // start of a command.
        if (c == '{' && i + 1 < line.size() && line[i + 1] == '{') {
          out.push_back('{');
          i += 2;
          continue;
        }
        if (c == '{') {
          const size_t close = line.find('}', i);
          if (close == std::string::npos) return fail("a \"{\" without its \"}\"");
          const std::vector<std::string> words = tokens_of(line.substr(i + 1, close - i - 1));
          i = close + 1;
          if (words.empty()) return fail("an empty command \"{}\"");
          const std::string& name = words[0];
          if (name == "repeat") {
            long count = 0;
            if (words.size() != 2 || !parse_bounded(words[1], 1, 65535, count)) {
              return fail("{repeat N} needs one count from 1 to 65535");
            }
            repeats.push_back(Repeat{out.size(), count, line_});
          } else if (name == "end") {
            if (words.size() != 1) return fail("{end} takes nothing");
            if (repeats.empty()) return fail("{end} without its {repeat N}");
            // The latest open repeat closes first, so repeats nest. An inner one is already
            // expanded when the outer body is copied: {repeat 2}a{repeat 3}b{end}{end} gives
            // "abbbabbb".
            const Repeat r = repeats.back();
            repeats.pop_back();
            // The body is copied out first because a vector must not insert a range of its own
            // elements, and growing it would invalidate the iterators.
            const std::vector<uint8_t> body(out.begin() + static_cast<long>(r.start), out.end());
            // The body already stands in out once, so count - 1 copies are added: {repeat
            // 3}ab{end} adds two and gives "ababab".
            for (long n = 1; n < r.count; ++n) {
              out.insert(out.end(), body.begin(), body.end());
              // Nested counts multiply, so the size is tested after every copy and the expansion
              // stops early instead of filling memory. The real limits of the two texts are
              // checked by the caller.
              if (out.size() > 100000) return fail("the repeated text grows too long");
            }
          } else if (!command(words, out)) {
            return false;
          }
          continue;
        }
        // Tabs and the bytes of UTF-8 characters are refused here as well, so whatever lies
        // outside plain ASCII has to be spelled out as a number.
        if (c < 0x20 || c > 0x7E) {
          return fail("character " + std::to_string(c) +
                      " is not printable ASCII; write it as {byte N}");
        }
        out.push_back(c);
        ++i;
      }
    }
    if (!repeats.empty()) {
      // The fault is placed at the innermost open repeat, not at the last line read.
      line_ = repeats.back().line;
      return fail("{repeat N} without its {end}");
    }
    return true;
  }

 private:
  // Looks the first word up in the table, checks the number of operands and appends the command's
  // byte followed by its operands: {cycle 1 2 3} becomes four bytes.
  bool command(const std::vector<std::string>& words, std::vector<uint8_t>& out) {
    struct Named {
      const char* name;
      uint8_t byte;
      size_t operands;
    };
    static const Named kNamed[] = {
        {"restart", static_cast<uint8_t>(ScriptOp::OP_RESTART), 0},
        {"faster", static_cast<uint8_t>(ScriptOp::OP_FASTER), 0},
        {"slower", static_cast<uint8_t>(ScriptOp::OP_SLOWER), 0},
        {"cycle", static_cast<uint8_t>(ScriptOp::OP_CYCLE_ADD), 3},
        {"drop-restore", static_cast<uint8_t>(ScriptOp::OP_CYCLE_DROP_RESTORE), 0},
        {"drop", static_cast<uint8_t>(ScriptOp::OP_CYCLE_DROP), 0},
        {"copy", static_cast<uint8_t>(ScriptOp::OP_PALETTE_COPY), 3},
        {"lf", 0x0A, 0},
        {"cr", 0x0D, 0},
        {"byte", 0, 1},
    };
    for (const Named& n : kNamed) {
      if (words[0] != n.name) continue;
      if (words.size() != n.operands + 1) {
        return fail("{" + words[0] + "} takes " + std::to_string(n.operands) + " numbers");
      }
      // {byte N} has no code of its own; its operand is the whole output, so {byte 13} appends the
      // single byte 13.
      if (words[0] != "byte") out.push_back(n.byte);
      for (size_t k = 1; k < words.size(); ++k) {
        long value = 0;
        if (!parse_bounded(words[k], 0, 255, value)) {
          return fail("{" + words[0] + "}: \"" + words[k] + "\" is not a number from 0 to 255");
        }
        out.push_back(static_cast<uint8_t>(value));
      }
      return true;
    }
    return fail("unknown command {" + words[0] + "}");
  }

  // Returns false so that a caller can report and leave in one statement.
  bool fail(const std::string& fault) {
    error_ = place(file_, line_) + fault;
    return false;
  }

  // Both are references, so the file name and the error string must outlive the parser.
  const std::string& file_;
  std::string& error_;
  int line_ = 0;
};

// Walks the script as the engine reads it, from byte 0: it must meet a glyph code and then
// OP_RESTART before its end, operands skipped.
std::string check_script(const uint8_t* script) {
  bool glyph_seen = false;
  for (uint32_t pos = 0; pos < kScriptBytes;) {
    const uint8_t b = script[pos];
    if (b == static_cast<uint8_t>(ScriptOp::OP_RESTART)) {
      return glyph_seen ? "" : "the script reaches {restart} without a glyph before it";
    }
    if (!scrollshow::is_command(b)) glyph_seen = true;
    // These two commands are the ones with three operands in the parser's table. A new command
    // with operands has to be entered in both places, or this walk would read its operands as
    // codes.
    const bool has_operands = b == static_cast<uint8_t>(ScriptOp::OP_CYCLE_ADD) ||
                              b == static_cast<uint8_t>(ScriptOp::OP_PALETTE_COPY);
    // Skipping the operands keeps an operand that happens to equal OP_RESTART from passing for the
    // end of the script.
    pos += has_operands ? 4 : 1;
  }
  return "the script does not reach {restart} before its end";
}

}  // namespace

// Works in two passes. The first goes through the lines, fills the glyph offsets and gathers the
// rest; the second checks what needs the whole file, such as glyph positions against the glyph
// size. Sections may therefore come in any order. The description is reset at the start and may be
// partly filled when the result is false.
bool parse_show_description(const std::string& file_name, const std::string& text,
                            ShowDescription& d, std::string& error) {
  d = ShowDescription{};
  enum class Section : uint8_t {
    none,
    show,
    reveal_order,
    erase_order,
    glyphs,
    end_message,
    script
  };
  static const std::map<std::string, Section> kSections = {
      {"[show]", Section::show},
      {"[reveal_order]", Section::reveal_order},
      {"[erase_order]", Section::erase_order},
      {"[glyphs]", Section::glyphs},
      {"[end_message]", Section::end_message},
      {"[script]", Section::script},
  };
  std::map<Section, int> seen;
  std::map<std::string, long> fields;
  std::map<std::string, int> field_lines;
  std::vector<uint8_t> orders[2];
  // Holds the last line that listed tiles for each order, so a wrong total is reported where the
  // list ends.
  int order_lines[2] = {0, 0};
  std::vector<std::pair<int, std::string>> text_lines[2];  // end message, script
  // Offset 0 is a valid glyph position, so a separate flag tells which codes were placed.
  bool glyph_set[256] = {};
  bool default_set = false;
  uint16_t default_glyph = 0;

  Section section = Section::none;
  int line_number = 0;
  // Uses line_number as it stands at the call. The checks after the line loop therefore set it to
  // the line they concern before they can fail.
  auto fail = [&](const std::string& fault) {
    error = place(file_name, line_number) + fault;
    return false;
  };
  for (const std::string& raw : split_lines(text)) {
    ++line_number;
    // A section opens at a "[" in the first column, in the text sections too. A script or message
    // line that must begin with that character can write it as {byte 91}.
    if (!raw.empty() && raw[0] == '[') {
      const auto it = kSections.find(trim(raw));
      if (it == kSections.end()) return fail("unknown section " + trim(raw));
      if (seen.count(it->second)) return fail("section " + trim(raw) + " appears twice");
      section = it->second;
      seen[section] = line_number;
      continue;
    }
    // The lines of the two texts are kept untrimmed, because their blanks are content and a "#" is
    // an ordinary character there.
    if (section == Section::end_message || section == Section::script) {
      text_lines[section == Section::script ? 1 : 0].emplace_back(line_number, raw);
      continue;
    }
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    switch (section) {
      case Section::none:
        return fail("text before the first section");
      case Section::show: {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected \"name = number\"");
        const std::string name = trim(line.substr(0, eq));
        long value = 0;
        // Every field is first held to 16 bits; the narrower limit of a field is applied once its
        // name has been checked.
        if (!parse_bounded(trim(line.substr(eq + 1)), 0, 65535, value)) {
          return fail(name + ": \"" + trim(line.substr(eq + 1)) +
                      "\" is not a number from 0 to 65535");
        }
        if (fields.count(name)) return fail(name + " is given twice");
        fields[name] = value;
        field_lines[name] = line_number;
        break;
      }
      case Section::reveal_order:
      case Section::erase_order: {
        const int which = section == Section::reveal_order ? 0 : 1;
        order_lines[which] = line_number;
        for (const std::string& token : tokens_of(line)) {
          // "N*tile" repeats a tile; a tile is "row:column" or its byte.
          long count = 1;
          std::string tile = token;
          const size_t star = token.find('*');
          if (star != std::string::npos) {
            if (!parse_bounded(token.substr(0, star), 1, 160, count)) {
              return fail("\"" + token + "\": the count before \"*\" must be 1 to 160");
            }
            tile = token.substr(star + 1);
          }
          long byte = 0;
          const size_t colon = tile.find(':');
          if (colon != std::string::npos) {
            long row = 0, column = 0;
            if (!parse_bounded(tile.substr(0, colon), 0, 9, row) ||
                !parse_bounded(tile.substr(colon + 1), 0, 15, column)) {
              return fail("\"" + token + "\": a tile is row:column, row 0 to 9, column 0 to 15");
            }
            // The byte holds the row in its high four bits and the column in the low four: "3*2:5"
            // appends 2 * 16 + 5 = 37 three times.
            byte = row * 16 + column;
          } else if (!parse_bounded(tile, 0, 255, byte)) {
            return fail("\"" + token + "\" is not a tile");
          } else if ((byte >> 4) > 9) {
            return fail("\"" + token + "\": tile row " + std::to_string(byte >> 4) +
                        " lies below the screen (rows are 0 to 9)");
          }
          for (long n = 0; n < count; ++n) orders[which].push_back(static_cast<uint8_t>(byte));
        }
        break;
      }
      case Section::glyphs: {
        const std::vector<std::string> words = tokens_of(line);
        // The line is read from its end: Y, X, "at", and before them one or more codes that share
        // the glyph at that position.
        if (words.size() < 4 || words[words.size() - 3] != "at") {
          return fail("expected \"CODE... at X Y\" or \"default at X Y\"");
        }
        long x = 0, y = 0;
        if (!parse_bounded(words[words.size() - 2], 0, kScreenWidth - 1, x) ||
            !parse_bounded(words.back(), 0, kScreenHeight - 1, y)) {
          return fail("a glyph position is x 0 to 319 and y 0 to 199");
        }
        // The position becomes a byte offset into the sheet: x 16, y 8 gives 8 * 320 + 16 = 2576.
        // The largest, 199 * 320 + 319 = 63999, still fits in 16 bits.
        const uint16_t offset = static_cast<uint16_t>(y * kScreenWidth + x);
        for (size_t k = 0; k + 3 < words.size(); ++k) {
          if (words[k] == "default") {
            if (default_set) return fail("the default glyph is given twice");
            default_set = true;
            default_glyph = offset;
            continue;
          }
          long code = 0;
          if (!parse_code(words[k], code)) {
            return fail("\"" + words[k] + "\" is neither a quoted character nor a byte value");
          }
          // A command byte in the script is taken as a command, so a glyph for it could not be
          // drawn.
          if (scrollshow::is_command(static_cast<uint8_t>(code))) {
            return fail("byte " + std::to_string(code) + " is a script command and has no glyph");
          }
          if (glyph_set[code]) return fail("glyph " + words[k] + " is given twice");
          glyph_set[code] = true;
          d.glyph_table[code] = offset;
        }
        break;
      }
      case Section::end_message:
      case Section::script:
        break;
    }
  }
  // A section that is not there has no line, so the fault names the file alone.
  line_number = 0;
  static const char* const kSectionNames[] = {"[show]",   "[reveal_order]", "[erase_order]",
                                              "[glyphs]", "[end_message]",  "[script]"};
  for (const char* name : kSectionNames) {
    if (!seen.count(kSections.at(name)))
      return fail(std::string("the section ") + name + " is missing");
  }

  // The numbers.
  struct Field {
    // The high limit is inclusive. Fields that must not be zero are checked further down.
    const char* name;
    long high;
  };
  static const Field kFields[] = {
      {"startup_effect", 255},   {"entry_effect", 255},
      {"exit_effect", 255},      {"slide_in_step", 400},
      {"slide_out_step", 65535}, {"glyph_height", 65535},
      {"glyph_width", 255},      {"strip_offset", 65535},
      {"initial_speed", 65535},  {"end_screen_count", kTextScreenBytes},
  };
  // Unknown names are looked for before absent ones, so a misspelled field is reported at its own
  // line and not as the absence of the right one.
  for (const auto& [name, line] : field_lines) {
    bool known = false;
    for (const Field& f : kFields) known = known || name == f.name;
    line_number = line;
    if (!known) return fail("unknown field " + name);
  }
  for (const Field& f : kFields) {
    line_number = seen[Section::show];
    if (!fields.count(f.name)) return fail(std::string("the field ") + f.name + " is missing");
    line_number = field_lines[f.name];
    if (fields[f.name] > f.high) {
      return fail(std::string(f.name) + " is at most " + std::to_string(f.high));
    }
  }
  // The limits just checked make these casts keep their values.
  d.startup_effect = static_cast<uint8_t>(fields["startup_effect"]);
  d.entry_effect = static_cast<uint8_t>(fields["entry_effect"]);
  d.exit_effect = static_cast<uint8_t>(fields["exit_effect"]);
  d.slide_in_step = static_cast<uint16_t>(fields["slide_in_step"]);
  d.slide_out_step = static_cast<uint16_t>(fields["slide_out_step"]);
  d.glyph_height = static_cast<uint16_t>(fields["glyph_height"]);
  d.glyph_width = static_cast<uint16_t>(fields["glyph_width"]);
  d.strip_offset = static_cast<uint16_t>(fields["strip_offset"]);
  d.initial_speed = static_cast<uint16_t>(fields["initial_speed"]);
  d.end_screen_count = static_cast<uint16_t>(fields["end_screen_count"]);

  line_number = field_lines["slide_in_step"];
  // Zero is tested first because it cannot be a divisor. A step of 16 passes; 30 leaves 10 over
  // and is refused.
  if (d.slide_in_step == 0 || 400 % d.slide_in_step != 0) {
    return fail("slide_in_step must divide 400");
  }
  line_number = field_lines["slide_out_step"];
  if (d.slide_out_step == 0) return fail("slide_out_step must be at least 1");
  line_number = field_lines["glyph_width"];
  if (d.glyph_width == 0) return fail("glyph_width must be 1 to 255");
  line_number = field_lines["glyph_height"];
  if (d.glyph_height == 0) return fail("glyph_height must be at least 1");
  // The strip is one screen row plus one glyph wide, for each row of the glyph. A glyph of 50 x 50
  // needs 50 * 370 = 18500 bytes and just fits; 51 rows of that width need 18870 and do not.
  const long strip_bytes = long{d.glyph_height} * (kScreenWidth + d.glyph_width);
  if (strip_bytes > scrollshow::kScrollBufferBytes) {
    return fail("glyphs of " + std::to_string(d.glyph_width) + " x " +
                std::to_string(d.glyph_height) + " need " + std::to_string(strip_bytes) +
                " bytes of strip, more than the 18500 of the scroll buffer");
  }
  line_number = field_lines["strip_offset"];
  // The strip covers full screen rows counted from its offset, 32 * 320 = 10240 bytes for a glyph
  // 32 high. The sum is made in long so that it cannot wrap at 16 bits.
  if (long{d.strip_offset} + long{kScreenWidth} * d.glyph_height > kScreenBytes) {
    return fail("the strip reaches past the bottom of the screen");
  }

  // The tile orders.
  for (int which = 0; which < 2; ++which) {
    // An order with no tiles has no last line, so the fault goes to its section heading.
    line_number = order_lines[which] ? order_lines[which]
                                     : seen[which ? Section::erase_order : Section::reveal_order];
    // The total is what is checked: a tile may occur more than once. The copy below relies on
    // exactly kTileCount entries.
    if (orders[which].size() != kTileCount) {
      return fail(std::string(which ? "erase_order" : "reveal_order") + " holds " +
                  std::to_string(orders[which].size()) + " tiles, not 160");
    }
    std::memcpy(which ? d.erase_order : d.reveal_order, orders[which].data(), kTileCount);
  }

  // The glyphs: every byte value that is not a command draws one, so each must lie on the sheet.
  line_number = seen[Section::glyphs];
  if (!default_set) return fail("the default glyph (\"default at X Y\") is missing");
  for (int code = 0; code < 256; ++code) {
    if (scrollshow::is_command(static_cast<uint8_t>(code))) continue;
    // The default is filled in here because its line may come after those of other glyphs.
    if (!glyph_set[code]) d.glyph_table[code] = default_glyph;
    // The end of a glyph is its last row's start plus its width: offset 2576 with a 16 x 16 glyph
    // ends at 2576 + 15 * 320 + 16 = 7392. The height is at least 1 by now, so the row count
    // cannot go negative.
    if (long{d.glyph_table[code]} + long{kScreenWidth} * (d.glyph_height - 1) + d.glyph_width >
        kScreenBytes) {
      return fail("the glyph of byte " + std::to_string(code) + " reaches past the sheet");
    }
  }

  // The texts.
  std::vector<uint8_t> message, script;
  TextParser message_parser(file_name, error);
  // The parser has already set the error with its own line number, so the result is passed on
  // without calling fail, which would overwrite it.
  if (!message_parser.parse(text_lines[0], message)) return false;
  TextParser script_parser(file_name, error);
  if (!script_parser.parse(text_lines[1], script)) return false;
  line_number = seen[Section::end_message];
  if (message.size() > kEndMessageBytes) {
    return fail("the end message is " + std::to_string(message.size()) +
                " bytes long, more than 50");
  }
  // The rest of the message's 50 bytes is "$", so a shorter message always ends.
  message.resize(kEndMessageBytes, '$');
  // After the padding this can fail only for a message that fills all 50 bytes without a "$".
  if (std::memchr(message.data(), '$', message.size()) == nullptr) {
    return fail("the end message holds no \"$\"");
  }
  std::memcpy(d.end_message, message.data(), kEndMessageBytes);
  line_number = seen[Section::script];
  if (script.size() > kScriptBytes) {
    return fail("the script is " + std::to_string(script.size()) + " bytes long, more than 4000");
  }
  std::memcpy(d.script, script.data(), script.size());
  // The walk is made over the full array in the description, since it may read up to kScriptBytes,
  // more than a short script holds.
  const std::string script_fault = check_script(d.script);
  if (!script_fault.empty()) return fail(script_fault);
  return true;
}

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

}  // namespace

// Fills the even bytes of the cells, the characters, and leaves the odd ones to
// parse_end_screen_attributes. Row 2, column 5 has its character at (2 * 80 + 5) * 2 = 330 and its
// attribute at 331.
bool parse_end_screen(const std::string& file_name, const std::string& text,
                      uint8_t cells[kTextScreenBytes], std::string& error) {
  const std::vector<std::string> lines = split_lines(text);
  if (lines.size() > kRows) {
    error = place(file_name, kRows + 1) + "the end screen has more than 25 lines";
    return false;
  }
  for (int row = 0; row < kRows; ++row) {
    // The row is blanked before its text is laid over it, so short lines and absent rows show as
    // spaces.
    for (int column = 0; column < kColumns; ++column) cells[(row * kColumns + column) * 2] = ' ';
    if (row >= static_cast<int>(lines.size())) continue;
    const std::string& line = lines[row];
    size_t i = 0;
    // The column counts characters while i counts bytes, so a line of 80 characters may be longer
    // than 80 bytes.
    for (int column = 0; i < line.size(); ++column) {
      char32_t cp = 0;
      // Keeps where the character starts, because the decoder is given i to move.
      const size_t at = i;
      if (!content_tools::next_code_point(line, i, cp)) {
        error =
            place(file_name, row + 1) + "byte " + std::to_string(at + 1) + " is not valid UTF-8";
        return false;
      }
      if (column >= kColumns) {
        error = place(file_name, row + 1) + "the line is longer than 80 characters";
        return false;
      }
      uint8_t byte = 0;
      if (!content_tools::cp437_byte_of(cp, byte)) {
        error = place(file_name, row + 1) + "column " + std::to_string(column + 1) +
                ": the character " + content_tools::code_point_name(cp) +
                " is not in code page 437";
        return false;
      }
      cells[(row * kColumns + column) * 2] = byte;
    }
  }
  return true;
}

// Reads a legend of characters and attributes, then a default, then the grid. From the line after
// "grid" on, every line is a row: an empty one is a row of default cells, and "#" no longer starts
// a comment.
bool parse_end_screen_attributes(const std::string& file_name, const std::string& text,
                                 uint8_t cells[kTextScreenBytes], std::string& error) {
  std::map<char, uint8_t> legend;
  // Zero means that no default has been named yet.
  char fallback = 0;
  bool in_grid = false;
  int grid_row = 0;
  int line_number = 0;
  auto fail = [&](const std::string& fault) {
    error = place(file_name, line_number) + fault;
    return false;
  };
  std::vector<std::string> grid;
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
        cells[(grid_row * kColumns + static_cast<int>(column)) * 2 + 1] = it->second;
      }
      for (size_t column = line.size(); column < kColumns; ++column) {
        // The fallback was found in the legend when it was set, so this lookup does not add an
        // entry.
        cells[(grid_row * kColumns + static_cast<int>(column)) * 2 + 1] = legend[fallback];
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
      if (!legend.count(words[1][0]))
        return fail("the default \"" + words[1] + "\" is not in the legend");
      // The character is kept, not its attribute, so a later legend line for the same character
      // changes the default too.
      fallback = words[1][0];
      continue;
    }
    long value = 0;
    if (words.size() == 3 && words[0].size() == 1 && words[1] == "=" && words[2].size() == 2 &&
        parse_bounded(words[2] + "h", 0, 255, value)) {
      if (words[0] == "#") return fail("\"#\" starts a comment and cannot be a legend character");
      legend[words[0][0]] = static_cast<uint8_t>(value);
      continue;
    }
    return fail("expected \"C = HH\" (an attribute in two hex digits), \"default C\" or \"grid\"");
  }
  if (!in_grid) return fail("the line \"grid\" is missing");
  // Rows that the grid leaves out get the default attribute, so all 25 rows are set.
  for (; grid_row < kRows; ++grid_row) {
    for (int column = 0; column < kColumns; ++column) {
      cells[(grid_row * kColumns + column) * 2 + 1] = legend[fallback];
    }
  }
  return true;
}

// The format and the size are checked from the header before the pixels are decoded. The callers
// copy a fixed number of pixels and rely on the 320 x 200 that is enforced here.
bool read_indexed_png(const std::string& path, IndexedImage& image, std::string& error) {
  auto fail = [&](const std::string& fault) {
    error = path + ": " + fault;
    return false;
  };
  content_tools::PngFile file;
  content_tools::FileFault fault;
  if (!file.open(path, fault)) return fail(fault.place + ": " + fault.fault);
  const content_tools::PngHeader& header = file.header();
  if (header.colour_type != content_tools::PngHeader::kIndexedColour || header.bit_depth != 8) {
    return fail("must be an indexed PNG with 8 bits per pixel (colour type " +
                std::to_string(header.colour_type) + ", " + std::to_string(header.bit_depth) +
                " bits found)");
  }
  if (header.interlaced) return fail("must not be interlaced");
  if (header.width != kScreenWidth || header.height != kScreenHeight) {
    return fail("must be 320 x 200 pixels, not " + std::to_string(header.width) + " x " +
                std::to_string(header.height));
  }
  if (!file.decode(image, fault)) return fail(fault.place + ": " + fault.fault);
  return true;
}

namespace {

bool read_file(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + content_tools::cannot_open_fault();
    return false;
  }
  std::ostringstream s;
  // An empty file gives an empty text and success; whether that is acceptable is left to the
  // parser that gets it.
  s << in.rdbuf();
  text = s.str();
  return true;
}

// The 6-bit DAC value whose 8-bit form is v, or -1 when no 6-bit value turns into v.
int dac_value_of(uint8_t v) {
  for (int c = 0; c < 64; ++c) {
    // This is c * 255 / 63 rounded to the nearest whole number. 32 gives 8191 / 63 = 130, so 130
    // maps back to 32, while 31 gives 125, so 126 to 129 have no source and yield -1. Neighbouring
    // values lie at least four apart, so at most one matches.
    if ((c * 255 + 31) / 63 == v) return c;
  }
  return -1;
}

}  // namespace

bool load_show_content(const std::string& directory, std::vector<uint8_t>& image_bytes,
                       std::string& error) {
  // The run-time state starts with the values that the image's declaration gives it.
  auto image = std::make_unique<scrollshow::ShowImage>();
  const std::string dir =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";

  std::string text;
  if (!read_file(dir + kShowFile, text, error)) return false;
  // This call must come before the end screen is read: it resets the whole description, end_screen
  // included.
  if (!parse_show_description(dir + kShowFile, text, image->description, error)) return false;
  if (!read_file(dir + kEndScreenFile, text, error)) return false;
  if (!parse_end_screen(dir + kEndScreenFile, text, image->description.end_screen, error)) {
    return false;
  }
  if (!read_file(dir + kEndScreenAttributesFile, text, error)) return false;
  if (!parse_end_screen_attributes(dir + kEndScreenAttributesFile, text,
                                   image->description.end_screen, error)) {
    return false;
  }

  IndexedImage picture;
  if (!read_indexed_png(dir + kPictureFile, picture, error)) return false;
  // The palette is counted in bytes, three to a colour, and the loop below reads exactly
  // kPaletteBytes of them.
  if (picture.palette_rgb8.size() != kPaletteBytes) {
    error = dir + kPictureFile + ": the palette holds " +
            std::to_string(picture.palette_rgb8.size() / 3) + " colours, not 256";
    return false;
  }
  for (size_t k = 0; k < kPaletteBytes; ++k) {
    const int value = dac_value_of(picture.palette_rgb8[k]);
    if (value < 0) {
      static const char* const kChannel[] = {"red", "green", "blue"};
      // k / 3 is the colour and k % 3 the channel: byte 7 is the green of colour 2.
      error = dir + kPictureFile + ": palette colour " + std::to_string(k / 3) + " " +
              kChannel[k % 3] + " " + std::to_string(picture.palette_rgb8[k]) +
              " is not a 6-bit DAC value (c x 255 + 31) / 63";
      return false;
    }
    image->picture.palette[k] = static_cast<uint8_t>(value);
  }
  std::memcpy(image->picture.pixels, picture.pixels.data(), kScreenBytes);

  IndexedImage sheet;
  if (!read_indexed_png(dir + kFontSheetFile, sheet, error)) return false;
  // The sheet's palette is not checked or stored; its pixel indices alone go into the image.
  std::memcpy(image->font_sheet.pixels, sheet.pixels.data(), kScreenBytes);

  // The output is the leading kInitialisedBytes of the object as it lies in memory, so the order
  // and layout of ShowImage's members decide what is stored. image_bytes is left untouched on
  // every failure above.
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.get());
  image_bytes.assign(bytes, bytes + scrollshow::kInitialisedBytes);
  return true;
}

}  // namespace scrollshow_tools
