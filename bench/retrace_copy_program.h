// A fixed headless workload for the benchmarks: mode 13h, then for ever a wait for the vertical
// retrace followed by a 64,000-byte copy of a picture into graphics memory. The wait polls the
// status port; the read-by-read program makes the same reads as single in8 calls.
#pragma once

#include "machine/program_info.h"

namespace bench {

extern const machine::ProgramInfo kRetraceCopyProgram;
extern const machine::ProgramInfo kRetraceCopyReadByReadProgram;

}  // namespace bench
