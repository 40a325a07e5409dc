/*
 * Scans a disassembly listing line by line for memory operands whose displacement reaches a limit.
 * Symbol lines set the current function, and instruction lines are stripped of prefixes, split
 * into operands and parsed one operand at a time. What is found carries the function name last
 * seen, so the listing must keep its order.
 */
#include "dos/exe/near_offsets.h"

#include <cstdlib>
#include <sstream>

namespace dos_tools {
namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Instruction prefixes that objdump prints as words of their own before the mnemonic.
bool is_prefix(const std::string& word) {
  static const char* const kPrefixes[] = {"addr32", "addr16", "data32", "data16", "rep", "repz",
                                          "repnz",  "repe",   "repne",  "lock",   "cs",  "ds",
                                          "es",     "ss",     "fs",     "gs"};
  for (const char* p : kPrefixes) {
    if (word == p) return true;
  }
  return false;
}

// Jumps and calls name their target as an address, not as memory, unless they go through it.
bool is_branch(const std::string& mnemonic) {
  return mnemonic[0] == 'j' || starts_with(mnemonic, "call") || starts_with(mnemonic, "lcall") ||
         starts_with(mnemonic, "loop");
}

// Splits at commas outside parentheses and drops blanks: "0x11cc3(%eax,%edx,1),%cl" gives
// "0x11cc3(%eax,%edx,1)" and "%cl".
std::vector<std::string> split_operands(const std::string& text) {
  std::vector<std::string> operands;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      operands.push_back(current);
      current.clear();
    } else if (c != ' ' && c != '\t') {
      current += c;
    }
  }
  if (!current.empty()) operands.push_back(current);
  return operands;
}

struct MemoryOperand {
  bool is_memory = false;
  bool segment_override = false;  // %es:, %fs:, ... name another segment than the program's
  int64_t displacement = 0;
};

// Immediates, registers and direct branch targets come back with is_memory false. The order
// matters: the symbol note, the star and the segment are cut off before the number is read.
MemoryOperand parse_operand(std::string op, bool branch) {
  MemoryOperand m;
  if (op.empty() || op[0] == '$') return m;
  const size_t comment = op.find('<');  // "1a2 <symbol+0x4>"
  if (comment != std::string::npos) op = op.substr(0, comment);
  bool indirect = false;
  if (op[0] == '*') {
    indirect = true;
    op = op.substr(1);
  }
  if (op.size() > 4 && op[0] == '%' && op[3] == ':') {
    const std::string segment = op.substr(1, 2);
    // DS and SS both hold the program's own segment, so naming them keeps the near limit.
    m.segment_override = segment != "ds" && segment != "ss";
    op = op.substr(4);
  } else if (op[0] == '%') {
    return m;  // a register
  }
  if (branch && !indirect) return m;
  const size_t paren = op.find('(');
  const std::string number = op.substr(0, paren);
  // "(%eax)" has no number but still reads memory, at displacement 0.
  if (number.empty()) {
    m.is_memory = paren != std::string::npos;
    return m;
  }
  char* end = nullptr;
  // The sign is taken off before parsing and put back after: "-0x10(%ebp)" gives -16.
  const bool negative = number[0] == '-';
  const int64_t value =
      static_cast<int64_t>(std::strtoull(number.c_str() + (negative ? 1 : 0), &end, 16));
  m.is_memory = true;
  m.displacement = negative ? -value : value;
  return m;
}

}  // namespace

std::vector<FarAccess> find_far_accesses(const std::string& disassembly, uint32_t near_limit) {
  std::vector<FarAccess> found;
  std::istringstream lines(disassembly);
  std::string line;
  std::string function;
  while (std::getline(lines, line)) {
    // "00000120 <name>:" opens a function.
    const size_t open = line.find(" <");
    if (open != std::string::npos && !line.empty() && line.back() == ':' && line[0] != ' ') {
      // The 4 stands for " <" and ">:". In "00000120 <name>:" the length is 16 and open is 8,
      // which leaves the 4 characters of the name.
      function = line.substr(open + 2, line.size() - open - 4);
      continue;
    }
    // "     1a2:\tmov    0x1234(%eax),%al"
    const size_t colon = line.find(":\t");
    if (colon == std::string::npos || line.compare(0, 1, " ") != 0) continue;
    const std::string instruction = line.substr(colon + 2);
    std::istringstream words(instruction);
    std::string mnemonic;
    // The condition does all the work: it stops at the first word that is no prefix, which is the
    // mnemonic.
    while (words >> mnemonic && is_prefix(mnemonic)) {
    }
    // lea only computes an address and nop touches no memory, though both are written with memory
    // operands.
    if (mnemonic.empty() || starts_with(mnemonic, "lea") || starts_with(mnemonic, "nop")) continue;
    std::string rest;
    std::getline(words, rest);
    const bool branch = is_branch(mnemonic);
    for (const std::string& op : split_operands(rest)) {
      const MemoryOperand m = parse_operand(op, branch);
      // A negative displacement counts back from a base register, as stack slots do, and says
      // nothing about the offset reached.
      if (!m.is_memory || m.displacement < 0) continue;
      const uint32_t limit = m.segment_override ? kSegmentBytes : near_limit;
      // The limit itself is already too far: with 0x9000, a displacement of 0x8fff passes and
      // 0x9000 is recorded. Index and base registers do not enter the comparison.
      if (static_cast<uint64_t>(m.displacement) >= limit) {
        found.push_back({function, instruction, static_cast<uint32_t>(m.displacement)});
      }
    }
  }
  return found;
}

}  // namespace dos_tools
