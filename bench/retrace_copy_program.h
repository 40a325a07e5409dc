// A fixed headless workload for the benchmarks: mode 13h, then for ever a wait for the vertical
// retrace followed by a 64,000-byte copy of a picture into graphics memory.
#pragma once

#include "machine/program_info.h"

namespace bench {

extern const machine::ProgramInfo kRetraceCopyProgram;

}  // namespace bench
