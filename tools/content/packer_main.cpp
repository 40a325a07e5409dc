#include "tools/content/packer_main.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace content_tools {

int packer_main(const ShowFormat& format, ImageSource source, int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUTPUT.cpp PROGRAM_NAME\n", argv[0]);
    return 2;
  }
  const LoadedContent loaded = load_directory(format, argv[1]);
  for (const std::string& line : fault_lines(format, loaded)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (!loaded.faults.empty()) return 1;
  for (const std::string& line : warning_lines(format, loaded)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  const char* slash = std::strrchr(argv[0], '/');
  source.made_by = std::string(slash ? slash + 1 : argv[0]) + " from " + argv[1];
  source.program_name = argv[3];
  std::string error;
  if (!write_image_source(argv[2], source, loaded.image_bytes, error)) {
    std::fprintf(stderr, "%s content: %s\n", format.show, error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace content_tools
