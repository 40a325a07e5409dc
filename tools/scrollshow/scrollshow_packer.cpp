// The scrollshow packer: checks a content directory and writes the C++ source that holds the
// program image's initial bytes and the loader's description of the program.
//   scrollshow_packer CONTENT_DIR OUTPUT.cpp PROGRAM_NAME
#include "tools/content/packer_main.h"
#include "host/content/scrollshow/scrollshow_content.h"

int main(int argc, char** argv) {
  return content_tools::packer_main(
      scrollshow_tools::kShowFormat,
      {"", "scrollshow/show_image.h", "scrollshow/show_sequence.h", "scrollshow",
       "scrollshow::ShowImage", "scrollshow::run_show", ""},
      argc, argv);
}
