#include "host/dos_export.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dos/tools/exe_export.h"
#include "host/runtime_files.h"
#include "host/whole_file.h"

// Defined by the show executables (host/dos_program_file.cpp); a program without a DOS build,
// such as a test program, defines none and the weak reference stays null.
extern const char kDosProgramFile[] __attribute__((weak));

namespace host {
namespace {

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
  // In dos-programs/ beside the executable of a build tree, or in the installed share/.
  const std::string relative = std::string("dos-programs/") + kDosProgramFile;
  const std::string source = find_runtime_file(relative);
  std::string exe;
  if (source.empty()) {
    std::string places;
    for (const std::string& place : runtime_file_places(relative)) {
      places += (places.empty() ? "" : " nor ") + place;
    }
    return "--export-dos: the DOS program " + std::string(kDosProgramFile) + " is not there (" +
           (places.empty() ? "the executable's place is unknown" : "neither " + places) +
           "); the build makes it";
  }
  if (!read_file(source, exe)) {
    return "--export-dos: the DOS program " + source + " cannot be read (" +
           std::strerror(errno) + ")";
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
