// The zoomshow packer: checks a content directory and writes the C++ source that holds the
// program image's initial bytes and the loader's description of the program.
//   zoomshow_packer CONTENT_DIR OUTPUT.cpp PROGRAM_NAME
#include "tools/content/packer_main.h"
#include "host/content/zoomshow/zoomshow_content.h"

int main(int argc, char** argv) {
  return content_tools::packer_main(zoomshow_tools::kShowFormat,
                                    {"", "zoomshow/image.h", "zoomshow/show.h", "zoomshow",
                                     "zoomshow::ZoomImage", "&zoomshow::run_show", ""},
                                    argc, argv);
}
