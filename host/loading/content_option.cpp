/*
 * Replaces a program's built-in image with one read from a content directory. The result starts as
 * a copy of the built-in program, and its image pointer is switched only after the content has
 * passed the checks.
 */
#include "host/loading/content_option.h"

namespace host {

bool load_content(const machine::ProgramInfo& built_in, const content_tools::ShowFormat* format,
                  const std::string& directory, LoadedProgram& loaded) {
  loaded.errors.clear();
  loaded.faults.clear();
  loaded.warnings.clear();
  loaded.program = built_in;
  if (!format) {
    loaded.errors.push_back(std::string(built_in.name) +
                            ": --content: this program reads no content");
    return false;
  }
  content_tools::LoadedContent content = content_tools::load_directory(*format, directory);
  loaded.errors = content_tools::fault_lines(*format, content);
  loaded.warnings = content_tools::warning_lines(*format, content);
  // Moved out only after fault_lines and warning_lines have read content.
  loaded.faults = std::move(content.faults);
  if (!loaded.errors.empty()) return false;
  // program.image_bytes keeps the built-in count, so the new image must have exactly that length.
  if (content.image_bytes.size() != built_in.image_bytes) {
    // The reader and the program come from one build; this is a build fault, not the user's.
    loaded.errors.push_back(std::string(built_in.name) + ": --content: the reader made " +
                            std::to_string(content.image_bytes.size()) + " bytes, the program's " +
                            "image starts with " + std::to_string(built_in.image_bytes));
    return false;
  }
  loaded.bytes = std::move(content.image_bytes);
  // Taken after the move, so that it points into the buffer that loaded owns.
  loaded.program.image = loaded.bytes.data();
  return true;
}

}  // namespace host
