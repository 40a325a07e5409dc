// The scrollshow packer: checks a content directory and writes the C++ source that holds the
// program image's initial bytes and the loader's description of the program.
//   pack_scrollshow CONTENT_DIR OUTPUT.cpp PROGRAM_NAME
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/scrollshow/show_content.h"

// Exit status 2 means a wrong argument count and 1 a fault in the content or in writing, so a
// build step can tell them apart.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUTPUT.cpp PROGRAM_NAME\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!scrollshow_tools::load_show_content(argv[1], bytes, error)) {
    std::fprintf(stderr, "scrollshow content: %s\n", error.c_str());
    return 1;
  }
  const std::string output = argv[2];
  // The source is written under a temporary name beside the output and renamed at the end, so a
  // run that stops early leaves an earlier output as it was. The inner block closes the stream
  // before the rename.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << "// Made by pack_scrollshow from " << argv[1] << "; not to be edited.\n"
        << "#include <cstdint>\n\n"
        << "#include \"machine/program_info.h\"\n"
        << "#include \"scrollshow/show_image.h\"\n"
        << "#include \"scrollshow/show_sequence.h\"\n\n"
        << "static_assert(scrollshow::kInitialisedBytes == " << bytes.size() << ");\n\n"
        << "// Writable and on a paragraph: the DOS build runs the program on these bytes in "
           "place.\n"
        << "extern \"C\" {\nalignas(16) uint8_t program_image_bytes[" << bytes.size() << "] = {\n";
    // The longest cell is "255,", four characters and the terminating null, so eight bytes are
    // enough.
    char cell[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::snprintf(cell, sizeof cell, "%u,", bytes[i]);
      // A line ends after 24 values, at i = 23, 47 and so on.
      out << cell << ((i % 24 == 23) ? "\n" : "");
    }
    // ProgramInfo gets two sizes: the bytes stored here and the full ShowImage, which may be
    // larger.
    out << "};\n}\n\n"
        << "extern const machine::ProgramInfo kProgram;\n"
        << "const machine::ProgramInfo kProgram = {\"" << argv[3]
        << "\", scrollshow::run_show, program_image_bytes,\n"
        << "    sizeof program_image_bytes, sizeof(scrollshow::ShowImage)};\n";
    if (!out) {
      std::fprintf(stderr, "scrollshow content: %s: cannot be written\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "scrollshow content: %s: cannot be written\n", output.c_str());
    return 1;
  }
  return 0;
}
