// --export-dos: the DOS executable of the loaded show, written from the DOS program that the
// build made once (beside the show's executable, in dos-programs/) with this show's image.
#pragma once

#include <string>

#include "machine/program_info.h"

namespace host {

// Writes the executable to path (under a temporary name, then renamed), from the build's DOS
// program of that file name (SCROLL.EXE; null for a program without a DOS build). Returns one
// line: what was written, or the fault; ok tells which.
std::string export_dos(const std::string& path, const machine::ProgramInfo& program,
                       const char* dos_program_file, bool& ok);

// A warning when the name of path (its last component) is not a DOS name, which a DOS user
// cannot type as written, or a DOS name that does not start the program (no extension) or says
// another kind (.COM): "" for a name such as MYSHOW.EXE. DOS takes the file all the same, so it
// is only said.
std::string dos_name_warning(const std::string& path);

}  // namespace host
