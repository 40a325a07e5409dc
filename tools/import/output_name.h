// The names under which show-import writes an output.
#pragma once

#include <string>

namespace show_import {

struct OutputFile {
  std::string file;     // where the output ends up: OUT, or the file a symbolic link OUT names
  std::string written;  // the name it is written under until complete
};

// file.tmp, renamed over the file when complete, so that no half-written file stands under its
// name; but the file itself when it is a pipe or a device (/dev/stdout, /dev/null), since a
// file renamed over it would take the place of the system's device. Symbolic links are
// followed, so that they stay links. A directory under the name is a WriteError.
OutputFile output_file(const std::string& path);

// Ends the writing of out: renames the written file over the file when the writing went well
// (fault empty), or removes what was written and throws the WriteError that names path and fault.
void finish_output(const OutputFile& out, const std::string& path, std::string fault);

}  // namespace show_import

namespace show_import {

// Writes bytes to path as output_file and finish_output have it; throws the WriteError.
void write_output_bytes(const std::string& path, const std::string& bytes);

}  // namespace show_import
