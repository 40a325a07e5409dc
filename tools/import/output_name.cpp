#include "tools/import/output_name.h"

#include <sys/stat.h>

namespace show_import {

std::string name_while_written(const std::string& path) {
  struct stat status;
  const bool special = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
                       !S_ISDIR(status.st_mode);
  return special ? path : path + ".tmp";
}

}  // namespace show_import
