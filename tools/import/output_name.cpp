#include "tools/import/output_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/import/import_error.h"

namespace show_import {
namespace {

// The file that a name stands for, through symbolic links (/dev/stdout is one): the file
// renamed into place must be the one a link points at, or the link would become a plain file.
// A device, a pipe or a directory is kept as named.
std::string file_behind(const std::string& path) {
  std::string name = path;
  for (int hops = 0; hops < 16; ++hops) {
    struct stat status;
    if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return name;
    char target[4096];
    const ssize_t size = ::readlink(name.c_str(), target, sizeof target - 1);
    if (size <= 0) return name;
    std::string next(target, static_cast<size_t>(size));
    const size_t slash = name.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = name.substr(0, slash + 1) + next;
    name = next;
  }
  return name;
}

}  // namespace

OutputFile output_file(const std::string& path) {
  const std::string file = file_behind(path);
  struct stat status;
  if (::stat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {file, file + ".tmp"};
  // Said at once: the rename would name it otherwise ("Not a directory" for "DIR/").
  if (S_ISDIR(status.st_mode)) throw WriteError(path + ": cannot be written (Is a directory)");
  return {file, file};
}

}  // namespace show_import
