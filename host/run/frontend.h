// The front-end of every show executable: parses the options, builds the emulated PC, runs the
// program headless or in a window, and writes what was asked for (frames, trace, sound, text).
#pragma once

#include "machine/program_info.h"
#include "host/content/show_format.h"

namespace host {

// Returns the process exit status (docs/cli.md lists them). content_format reads --content DIR;
// a program without one refuses the option.
int run_frontend(int argc, char** argv, const machine::ProgramInfo& built_in,
                 const content_tools::ShowFormat* content_format = nullptr);

}  // namespace host
