// How show-import writes an output: whole, once it is made.
#pragma once

#include <string>
#include <vector>

namespace show_import {

// Writes bytes to path as every output is written (host/content/output_path.h): through the
// descriptor of /dev/stdout and its kind, into a pipe or a device as it is, and otherwise under
// a temporary name renamed over the file (a symbolic link's file) when complete. A
// write-protected file is refused. A failure is a WriteError that names path and the reason.
void write_output(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace show_import

