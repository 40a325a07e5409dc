#include "tools/import/output_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/content/content_files.h"
#include "tools/import/import_error.h"

namespace show_import {

OutputFile output_file(const std::string& path) {
  const std::string file = content_tools::file_behind(path);
  struct stat status;
  if (::stat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return {file, file + ".tmp"};
  // Said at once: the rename would name it otherwise ("Not a directory" for "DIR/").
  if (S_ISDIR(status.st_mode)) throw WriteError(path + ": cannot be written (Is a directory)");
  return {file, file};
}

void finish_output(const OutputFile& out, const std::string& path, std::string fault) {
  if (fault.empty() && out.written != out.file &&
      std::rename(out.written.c_str(), out.file.c_str()) != 0) {
    fault = std::strerror(errno);
  }
  if (!fault.empty()) {
    if (out.written != out.file) std::remove(out.written.c_str());
    throw WriteError(path + ": cannot be written (" + fault + ")");
  }
}

}  // namespace show_import

namespace show_import {

void write_output_bytes(const std::string& path, const std::string& bytes) {
  const OutputFile out = output_file(path);
  std::string fault;
  std::FILE* file = std::fopen(out.written.c_str(), "wb");
  if (!file) throw WriteError(path + ": cannot be written (" + std::strerror(errno) + ")");
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) fault = std::strerror(errno);
  if (std::fclose(file) != 0 && fault.empty()) fault = std::strerror(errno);
  finish_output(out, path, fault);
}

}  // namespace show_import
