// The entry of a show executable: the program library that is linked in defines kProgram, the
// built-in show. A show that add_show() makes is compiled with its content's reader and the
// names of its DOS program and web module (cmake/add_show.cmake); a test program without them.
#include "host/run/frontend.h"
#ifdef SHOW_CONTENT_HEADER
#include SHOW_CONTENT_HEADER
#endif

extern const machine::ProgramInfo kProgram;

int main(int argc, char** argv) {
#ifdef SHOW_CONTENT_HEADER
  const host::ShowExecutable show{kProgram, &SHOW_CONTENT_FORMAT, DOS_PROGRAM_FILE, WEB_MODULE};
#else
  const host::ShowExecutable show{kProgram};
#endif
  return host::run_frontend(argc, argv, show);
}
