#include "host/dos_export.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dos/tools/exe_export.h"
#include "host/whole_file.h"

// Defined by the show executables (host/dos_program_file.cpp); a program without a DOS build,
// such as a test program, defines none and the weak reference stays null.
extern const char kDosProgramFile[] __attribute__((weak));

namespace host {
namespace {

// The DOS programs lie beside the executable, so a build tree (or a copy of it) finds its own.
std::string dos_program_path() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return (self.parent_path() / "dos-programs" / kDosProgramFile).string();
}

bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string export_dos(const std::string& path, const machine::ProgramInfo& program, bool& ok) {
  ok = false;
  if (kDosProgramFile == nullptr) return std::string(program.name) + " has no DOS program";
  const std::string source = dos_program_path();
  std::string exe;
  if (source.empty() || !read_file(source, exe)) {
    return "--export-dos: the DOS program " + (source.empty() ? kDosProgramFile : source) +
           " cannot be read (" + std::strerror(errno) + "); the build makes it";
  }
  const std::string fault = dos_tools::replace_image(exe, program.image, program.image_bytes,
                                                     program.image_size);
  if (!fault.empty()) return "--export-dos: " + source + ": " + fault;
  if (const std::string error = write_whole_file(path, exe.data(), exe.size()); !error.empty()) {
    return error;
  }
  ok = true;
  return "wrote " + path + " (" + std::to_string(exe.size()) + " bytes) from " + source;
}

}  // namespace host
