// The C++ source a packer writes: a program image's initial bytes and the loader's description
// of the program (kProgram), compiled into the show's executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content_tools {

struct ImageSource {
  std::string made_by;         // "scrollshow_packer from content/scrollshow"
  std::string image_header;    // declares image_type and kInitialisedBytes in its namespace
  std::string entry_header;    // declares entry
  std::string show_namespace;  // "scrollshow"
  std::string image_type;      // "scrollshow::ShowImage"
  std::string entry;           // "scrollshow::run_show"
  std::string program_name;    // as typed at the DOS prompt
};

// Writes the source to path through a temporary file, so a failed write leaves no half source.
// False with error set when it cannot be written.
bool write_image_source(const std::string& path, const ImageSource& source,
                        const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace content_tools
