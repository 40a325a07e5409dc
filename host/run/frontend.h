// The front-end of every show executable: parses the options, builds the emulated PC, runs the
// program headless or in a window, and writes what was asked for (frames, trace, sound, text).
#pragma once

#include "host/content/show_format.h"
#include "machine/program_info.h"

namespace host {

// What a show executable is, which its main hands to the front-end (host/run/show_main.cpp).
struct ShowExecutable {
  const machine::ProgramInfo& program;  // the built-in show
  // Reads --content DIR; a program without one refuses the option.
  const content_tools::ShowFormat* content_format = nullptr;
  // The build's DOS program that --export-dos writes from (SCROLL.EXE); null for a program
  // without a DOS build.
  const char* dos_program_file = nullptr;
  // The web module that --export-web and --export-html write the page with (scrollshow); null
  // for a program without one.
  const char* web_module = nullptr;
};

// Returns the process exit status (docs/cli.md lists them).
int run_frontend(int argc, char** argv, const ShowExecutable& show);

}  // namespace host
