#include "host/content/scrollshow/script_text.h"

#include "scrollshow/scroll_text.h"
#include "scrollshow/show_image.h"
#include "host/content/scrollshow/show_tokens.h"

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
      for (long n = 1; n < r.count; ++n) {
        out.insert(out.end(), body.begin(), body.end());
        if (out.size() > kLongestText) return fail("the repeated text grows too long");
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

  const std::string& file_;
  content_tools::ContentFaults& faults_;
  std::vector<Repeat> repeats_;
  int line_ = 0;
};

}  // namespace

bool parse_command_text(const std::string& file, const NumberedLines& lines,
                        std::vector<uint8_t>& out, content_tools::ContentFaults& faults) {
  return CommandTextParser(file, faults).parse(lines, out);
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
