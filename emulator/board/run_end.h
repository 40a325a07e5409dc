// How a run ends from deep inside the program's code: the machine throws RunEnd at the
// machine operation where it happens, and Pc::run catches it. Only the machine throws.
#pragma once

#include <string>

#include "emulator/core/machine_names.h"
#include "emulator/pc_types.h"

namespace emulator {

struct RunEnd {
  RunOutcome outcome = RunOutcome::fault;
  int exit_code = 0;
  std::string message;
};

[[noreturn]] void machine_fault(std::string message);

// "1234:5678", as fault messages name addresses.
std::string format_address(FarPtr address);

}  // namespace emulator
