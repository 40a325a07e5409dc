// zoomshow_packer CONTENT_DIR OUTPUT.cpp PROGRAM_NAME
// Validates the content files and writes the program image's initial bytes as a C++ source
// that defines kProgram, the program named PROGRAM_NAME. Any fault stops the build with a
// message naming the file, the place and the fault.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tools/zoomshow/content_error.h"
#include "tools/zoomshow/content_pack.h"
#include "zoomshow/image.h"

namespace zoomshow_tools {
namespace {

using zoomshow::ZoomImage;

void write_source(const std::string& path, const std::string& dir, const std::string& name,
                  const ZoomImage& image) {
  std::ofstream out(path);
  out << "// Written by zoomshow_packer from " << dir << ".\n"
      << "#include \"machine/program_info.h\"\n"
      << "#include \"zoomshow/image.h\"\n"
      << "#include \"zoomshow/show.h\"\n\n"
      << "// Writable and on a paragraph: the DOS build runs the program on these bytes in place.\n"
      << "extern \"C\" {\nalignas(16) uint8_t program_image_bytes[] = {\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
  for (size_t i = 0; i < zoomshow::kInitialisedBytes; ++i) {
    out << static_cast<unsigned>(bytes[i]) << (i % 24 == 23 ? ",\n" : ",");
  }
  out << "\n};\n}\n\n"
      << "static_assert(sizeof program_image_bytes == zoomshow::kInitialisedBytes);\n\n"
      << "extern const machine::ProgramInfo kProgram = {\"" << name << "\", &zoomshow::run_show,\n"
      << "    program_image_bytes, sizeof program_image_bytes, sizeof(zoomshow::ZoomImage)};\n";
  if (!out) throw ContentError(path, "file", "cannot be written");
}

}  // namespace
}  // namespace zoomshow_tools

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUTPUT.cpp PROGRAM_NAME\n", argv[0]);
    return 2;
  }
  try {
    auto image = std::make_unique<zoomshow::ZoomImage>();
    zoomshow_tools::pack(argv[1], *image);
    zoomshow_tools::write_source(argv[2], argv[1], argv[3], *image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zoomshow content error: %s\n", e.what());
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
