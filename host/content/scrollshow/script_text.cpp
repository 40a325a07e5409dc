#include "host/content/scrollshow/script_text.h"

#include <set>

#include "host/content/scrollshow/show_tokens.h"
#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"

namespace scrollshow_tools {
namespace {

using scrollshow::ScriptOp;

constexpr size_t kLongestText = 100000;  // a {repeat N} that grows past any script

class CommandTextParser {
 public:
  CommandTextParser(const std::string& file, content_tools::ContentFaults& faults)
      : file_(file), faults_(faults) {}

  bool parse(const NumberedLines& lines, std::vector<uint8_t>& out) {
    for (const auto& [line_number, line] : lines) {
      line_ = line_number;
      for (size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '{' && i + 1 < line.size() && line[i + 1] == '{') {
          out.push_back('{');
          i += 2;
        } else if (c == '{') {
          const size_t close = line.find('}', i);
          if (close == std::string::npos) return fail("a \"{\" without its \"}\"");
          const std::vector<std::string> words = tokens_of(line.substr(i + 1, close - i - 1));
          i = close + 1;
          if (!braces(words, out)) return false;
        } else if (c < 0x20 || c > 0x7E) {
          return fail("character " + std::to_string(c) +
                      " is not printable ASCII; write it as {byte N}");
        } else {
          out.push_back(c);
          ++i;
        }
      }
      lines_.resize(out.size(), line_);
    }
    if (!repeats_.empty()) {
      line_ = repeats_.back().line;
      return fail("{repeat N} without its {end}");
    }
    return true;
  }

 private:
  struct Repeat {
    size_t start;
    long count;
    int line;
  };

  bool braces(const std::vector<std::string>& words, std::vector<uint8_t>& out) {
    if (words.empty()) return fail("an empty command \"{}\"");
    if (words[0] == "repeat") {
      long count = 0;
      if (words.size() != 2 || !parse_bounded(words[1], 1, 65535, count)) {
        return fail("{repeat N} needs one count from 1 to 65535");
      }
      repeats_.push_back(Repeat{out.size(), count, line_});
      return true;
    }
    if (words[0] == "end") {
      if (words.size() != 1) return fail("{end} takes nothing");
      if (repeats_.empty()) return fail("{end} without its {repeat N}");
      const Repeat r = repeats_.back();
      repeats_.pop_back();
      const std::vector<uint8_t> body(out.begin() + static_cast<long>(r.start), out.end());
      lines_.resize(out.size(), line_);
      const std::vector<int> body_lines(lines_.begin() + static_cast<long>(r.start), lines_.end());
      for (long n = 1; n < r.count; ++n) {
        out.insert(out.end(), body.begin(), body.end());
        if (out.size() > kLongestText) return fail("the repeated text grows too long");
        lines_.insert(lines_.end(), body_lines.begin(), body_lines.end());
      }
      return true;
    }
    return command(words, out);
  }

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

  bool fail(const std::string& fault) {
    faults_.push_back({file_, line_, "", fault});
    return false;
  }

 public:
  // The commands that the program only guards, as it meets them (parse_command_text).
  void warn(const std::vector<uint8_t>& out, content_tools::ContentFaults& warnings) const {
    std::set<std::pair<int, std::string>> told;
    auto tell = [&](int line, const std::string& what) {
      if (told.insert({line, what}).second) warnings.push_back({file_, line, "", what});
    };
    size_t running = 0;
    // Round again while a pass leaves more cycles running than it found, up to the 21st.
    for (size_t pass = 0; pass <= scrollshow::kCycleRows; ++pass) {
      const size_t at_start = running;
      for (size_t at = 0; at < out.size();) {
        const auto op = static_cast<ScriptOp>(out[at]);
        if (op == ScriptOp::OP_RESTART) break;
        const Command c{at, at < lines_.size() ? lines_[at] : line_};
        const auto operand = [&](size_t k) { return c.at + k < out.size() ? out[c.at + k] : 0; };
        at += (op == ScriptOp::OP_CYCLE_ADD || op == ScriptOp::OP_PALETTE_COPY) ? 4 : 1;
        if (op == ScriptOp::OP_CYCLE_ADD) {
          if (operand(2) <= operand(1)) {
            tell(c.line,
                 "{cycle}: the end colour is not above the first, so the program does "
                 "not add the cycle");
          } else if (running == scrollshow::kCycleRows) {
            tell(c.line, "{cycle}: a 21st cycle at once, which the program does not add");
          } else {
            ++running;
          }
        } else if (op == ScriptOp::OP_CYCLE_DROP || op == ScriptOp::OP_CYCLE_DROP_RESTORE) {
          if (running == 0) {
            tell(c.line, "{drop}: no cycle is running, so the program does nothing");
          } else {
            --running;
          }
        } else if (op == ScriptOp::OP_PALETTE_COPY) {
          const int first = operand(1), end = operand(2), to = operand(3);
          if (end <= first) {
            tell(c.line, "{copy}: the end colour is not above the first, so nothing is copied");
          } else if (to + (end - first) > 256) {
            tell(c.line, "{copy}: the copy reaches past colour 255, where the program cuts it");
          }
        }
      }
      if (running <= at_start) break;
    }
  }

 private:
  struct Command {
    size_t at;  // its byte in the text
    int line;
  };
  std::vector<int> lines_;  // the line of each byte of the text

  const std::string& file_;
  content_tools::ContentFaults& faults_;
  std::vector<Repeat> repeats_;
  int line_ = 0;
};

}  // namespace

bool parse_command_text(const std::string& file, const NumberedLines& lines,
                        std::vector<uint8_t>& out, content_tools::ContentFaults& faults,
                        content_tools::ContentFaults* warnings) {
  CommandTextParser parser(file, faults);
  if (!parser.parse(lines, out)) return false;
  if (warnings) parser.warn(out, *warnings);
  return true;
}

std::string script_fault(const uint8_t* script) {
  bool glyph_seen = false;
  for (uint32_t pos = 0; pos < scrollshow::kScriptBytes;) {
    const uint8_t b = script[pos];
    if (b == static_cast<uint8_t>(ScriptOp::OP_RESTART)) {
      return glyph_seen ? "" : "the script reaches {restart} without a glyph before it";
    }
    if (!scrollshow::is_command(b)) glyph_seen = true;
    const bool has_operands = b == static_cast<uint8_t>(ScriptOp::OP_CYCLE_ADD) ||
                              b == static_cast<uint8_t>(ScriptOp::OP_PALETTE_COPY);
    pos += has_operands ? 4 : 1;
  }
  return "the script does not reach {restart} before its end";
}

}  // namespace scrollshow_tools
