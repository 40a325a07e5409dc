/*
 * Hands the bytes to the shared output writer and turns a nonzero error number in its result into
 * a WriteError with the system's text.
 */
#include "tools/import/output_name.h"

#include <cstring>

#include "host/content/output_path.h"
#include "tools/import/import_error.h"

namespace show_import {

void write_output(const std::string& path, const std::vector<unsigned char>& bytes) {
  const content_tools::OutputFault fault =
      content_tools::write_output_file(path, bytes.data(), bytes.size());
  if (fault.error != 0) {
    throw WriteError(path + ": cannot be written (" + std::strerror(fault.error) + ")");
  }
}

}  // namespace show_import

