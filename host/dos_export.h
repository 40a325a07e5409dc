// --export-dos: the DOS executable of the loaded show, written from the DOS program that the
// build made once (beside the show's executable, in dos-programs/) with this show's image.
#pragma once

#include <string>

#include "machine/program_info.h"

namespace host {

// Writes the executable to path (under a temporary name, then renamed). Returns one line: what
// was written, or the fault; ok tells which.
std::string export_dos(const std::string& path, const machine::ProgramInfo& program, bool& ok);

}  // namespace host
