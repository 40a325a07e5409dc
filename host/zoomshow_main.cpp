// The entry of the zoomshow executable: the packed show is linked in as kProgram, and --content
// reads another with the packer's reader.
#include "host/frontend.h"
#include "tools/zoomshow/zoomshow_content.h"

extern const machine::ProgramInfo kProgram;

int main(int argc, char** argv) {
  return host::run_frontend(argc, argv, kProgram, &zoomshow_tools::kShowFormat);
}
