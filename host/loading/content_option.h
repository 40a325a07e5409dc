// --content DIR: the show's content read from a directory when the run starts, with the same
// reader and messages as the build's packer. The image layout is fixed, so the loaded bytes
// replace the built-in initial bytes and nothing else changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/program_info.h"
#include "host/content/show_format.h"

namespace host {

// The program with the image read from a content directory; program.image points into bytes,
// so a LoadedProgram is not copied.
struct LoadedProgram {
  machine::ProgramInfo program{};
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;  // whole lines, a fault as the packer prints it; empty: loaded
  content_tools::ContentFaults faults;  // the content's, of which errors tells
  // Whole lines, a warning as the packer prints it, of loaded content that the program only
  // guards somewhere: the show runs all the same.
  std::vector<std::string> warnings;

  LoadedProgram() = default;
  LoadedProgram(const LoadedProgram&) = delete;
  LoadedProgram& operator=(const LoadedProgram&) = delete;
};

// Loads directory into loaded; false with loaded.errors set when the content is refused (or
// when format is null: a program built without a content reader). The caller prints
// loaded.warnings of content that loaded.
bool load_content(const machine::ProgramInfo& built_in, const content_tools::ShowFormat* format,
                  const std::string& directory, LoadedProgram& loaded);

}  // namespace host
