#include "host/content/image_source.h"

#include <cstdio>
#include <fstream>

namespace content_tools {

bool write_image_source(const std::string& path, const ImageSource& source,
                        const std::vector<uint8_t>& bytes, std::string& error) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << "// Made by " << source.made_by << "; not to be edited.\n"
        << "#include <cstdint>\n\n"
        << "#include \"machine/program_info.h\"\n"
        << "#include \"" << source.image_header << "\"\n"
        << "#include \"" << source.entry_header << "\"\n\n"
        << "static_assert(" << source.show_namespace << "::kInitialisedBytes == " << bytes.size()
        << ");\n\n"
        << "// Writable and on a paragraph: the DOS build runs the program on these bytes in "
           "place.\n"
        << "extern \"C\" {\nalignas(16) uint8_t program_image_bytes[" << bytes.size() << "] = {\n";
    char cell[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
      std::snprintf(cell, sizeof cell, "%u,", bytes[i]);
      out << cell << ((i % 24 == 23) ? "\n" : "");
    }
    out << "};\n}\n\n"
        << "extern const machine::ProgramInfo kProgram;\n"
        << "const machine::ProgramInfo kProgram = {\"" << source.program_name << "\", "
        << source.entry << ", program_image_bytes,\n"
        << "    sizeof program_image_bytes, sizeof(" << source.image_type << ")};\n";
    if (!out) {
      std::remove(temporary.c_str());
      error = temporary + ": cannot be written";
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace content_tools
