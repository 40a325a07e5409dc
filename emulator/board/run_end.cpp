/*
 * Formats the addresses in fault messages and throws the fault.
 */
#include "emulator/board/run_end.h"

#include <cstdio>

namespace emulator {

std::string format_address(FarPtr address) {
  // Four digits, a colon, four digits and the terminator take 10 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
  return text;
}

void machine_fault(std::string message) {
  throw RunEnd{RunOutcome::fault, 0, std::move(message)};
}

}  // namespace emulator
