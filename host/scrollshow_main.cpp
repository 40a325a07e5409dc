// The entry of a scrollshow executable: the packed show is linked in as kProgram, and --content
// reads another with the packer's reader.
#include "host/frontend.h"
#include "tools/scrollshow/show_content.h"

extern const machine::ProgramInfo kProgram;

int main(int argc, char** argv) {
  return host::run_frontend(argc, argv, kProgram, &scrollshow_tools::kShowFormat);
}
