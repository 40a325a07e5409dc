// The entry of a show executable: the program library that is linked in defines kProgram.
#include "host/run/frontend.h"

extern const machine::ProgramInfo kProgram;

int main(int argc, char** argv) {
  return host::run_frontend(argc, argv, kProgram);
}
