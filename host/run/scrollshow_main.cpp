// The entry of a scrollshow executable: the packed show is linked in as kProgram, and --content
// reads another with the packer's reader.
#include "host/run/frontend.h"
#include "host/content/scrollshow/show_content.h"

extern const machine::ProgramInfo kProgram;

int main(int argc, char** argv) {
  return host::run_frontend(argc, argv, kProgram, &scrollshow_tools::kShowFormat);
}
