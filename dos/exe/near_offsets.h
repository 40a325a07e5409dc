// The check that keeps a real-mode program's plain accesses inside its segment's first 64 KB:
// every memory operand that the disassembly shows must address below the program's far records
// (or, with an explicit segment override, below 64 KB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dos_tools {

struct FarAccess {
  std::string function;     // the symbol whose code holds the instruction
  std::string instruction;  // as the disassembly shows it
  uint32_t offset = 0;      // the displacement it reaches
};

// Reads `objdump -d -M i8086 --no-show-raw-insn` output. near_limit: the first offset that
// plain (DS- or SS-relative) accesses must stay below.
std::vector<FarAccess> find_far_accesses(const std::string& disassembly, uint32_t near_limit);

}  // namespace dos_tools
