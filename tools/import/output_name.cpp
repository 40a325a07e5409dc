#include "tools/import/output_name.h"

#include <sys/stat.h>

#include "tools/import/import_error.h"

namespace show_import {

std::string name_while_written(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return path + ".tmp";
  // Said at once: the rename would name it otherwise ("Not a directory" for "DIR/").
  if (S_ISDIR(status.st_mode)) throw WriteError(path + ": cannot be written (Is a directory)");
  return path;
}

}  // namespace show_import
