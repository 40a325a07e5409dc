/*
 * Writes a show's DOS executable and judges the name it is written under. The export finds the DOS
 * program that the build made, reads it whole into memory, puts the show's image into it there and
 * writes the result to the path asked for; the first step that fails ends it with a one-line
 * message. The name check is separate and only returns a text. Its remarks on the extension need
 * the file to be on disk already, so it belongs after the export.
 */
#include "host/exports/dos_export.h"

#include <cctype>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "dos/exe/exe_export.h"
#include "host/outputs/whole_file.h"
#include "host/run/runtime_files.h"

namespace host {
namespace {

bool read_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // An empty file is read without complaint here; whether the bytes are a usable program is left
  // to replace_image.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// What makes name no DOS name: a name of at most 8 characters and an extension of at most 3
// after one dot, of ASCII letters (DOS upper-cases them), digits and DOS's punctuation only.
std::string dos_name_fault(const std::string& name) {
  const size_t dot = name.find('.');
  // Without a dot, find gives npos and min turns it into the length of the whole name. MYSHOW.EXE
  // has its dot at 6, so base is 6 and extension is 10 - 6 - 1 = 3.
  const size_t base = std::min(dot, name.size());
  const size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
  // The lengths above are measured from the first dot, so a second dot has to be ruled out before
  // they mean anything.
  if (const auto dots = std::count(name.begin(), name.end(), '.'); dots > 1) {
    return "it has " + std::to_string(dots) + " dots";
  }
  for (const char c : name) {
    const bool letter_or_digit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (letter_or_digit || c == '.' ||
        std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos) {
      continue;
    }
    if (c == ' ') return "it has a space";
    // Only printable ASCII is quoted in the message. A byte of a UTF-8 sequence is negative where
    // char is signed and above 127 where it is not, so it fails this test either way and gets the
    // general message.
    if (c > ' ' && c < 127) return std::string("DOS takes no ") + c + " in a name";
    return "it has a character other than ASCII letters, digits and !#$%&'()-@^_`{}~";
  }
  // This also catches an empty name, as left by a path that ends in a slash.
  if (base == 0) return "it has no name before the dot";
  if (base > 8) return "the part before the dot has " + std::to_string(base) + " characters";
  if (dot != std::string::npos && extension == 0) return "nothing follows the dot";
  if (extension > 3) {
    return "the part after the dot has " + std::to_string(extension) + " characters";
  }
  return "";
}

}  // namespace

std::string dos_name_warning(const std::string& path) {
  // When there is no slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string fault = dos_name_fault(name);
  if (fault.empty()) {
    // A stream (/dev/stdout into a pipe) has no name that DOS will see.
    std::error_code error;
    // With an error code the call does not throw, and a path that does not exist counts as no
    // regular file, so it brings no warning either.
    if (!std::filesystem::is_regular_file(path, error)) return "";
    const size_t dot = name.find('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // DOS ignores case in names, so myshow.com must be caught like MYSHOW.COM. The cast keeps
    // toupper from being given a negative value.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string base = name.substr(0, dot);
    if (dot == std::string::npos) {
      return "--export-dos: " + name +
             " has no extension: DOS starts a program only by a name that ends in .EXE, .COM or "
             ".BAT; name it " +
             base + ".EXE";
    }
    if (extension == "COM") {
      return "--export-dos: " + name +
             " ends in .COM, but the file is an EXE (DOS goes by its header and runs it all the "
             "same, but the name says another kind of program); name it " +
             base + ".EXE";
    }
    return "";
  }
  return "--export-dos: " + name +
         " is not a DOS name (at most 8 characters, a dot and 3): " + fault +
         "; a name such as MYSHOW.EXE can be typed in DOS as it is written";
}

std::string export_dos(const std::string& path, const machine::ProgramInfo& program,
                       const char* dos_program_file, bool& ok) {
  // Set to true only after the write has succeeded, so each early return below already reports
  // failure.
  ok = false;
  if (dos_program_file == nullptr) return std::string(program.name) + " has no DOS program";
  // In dos-programs/ beside the executable of a build tree, or in the installed share/.
  const std::string relative = std::string("dos-programs/") + dos_program_file;
  const std::string source = find_runtime_file(relative);
  std::string exe;
  if (source.empty()) {
    std::string places;
    for (const std::string& place : runtime_file_places(relative)) {
      places += (places.empty() ? "" : " nor ") + place;
    }
    return "--export-dos: the DOS program " + std::string(dos_program_file) + " is not there (" +
           (places.empty() ? "the executable's place is unknown" : "neither " + places) +
           "); the build makes it";
  }
  if (!read_file(source, exe)) {
    return "--export-dos: the DOS program " + source + " cannot be read (" + std::strerror(errno) +
           ")";
  }
  // The change is made to the copy in exe, so the DOS program in dos-programs/ can serve the next
  // export as the build left it.
  const std::string fault =
      dos_tools::replace_image(exe, program.image, program.image_bytes, program.image_size);
  if (!fault.empty()) return "--export-dos: " + source + ": " + fault;
  if (const std::string error = write_whole_file(path, exe.data(), exe.size()); !error.empty()) {
    return error;
  }
  ok = true;
  return "wrote " + path + " (" + std::to_string(exe.size()) + " bytes) from " + source;
}

}  // namespace host
