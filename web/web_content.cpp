// The page's side of content: the image's initial bytes and the show's name come from the page
// (its image file, or content the studio checked here), and the studio's content files are
// checked by the same reader as the native --content, with the same messages; a DOS executable
// is written from the site's DOS program as --export-dos writes it, and the show's one-file page
// as --export-html writes it.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/exe/exe_export.h"
#include "host/exports/one_file_page.h"
#include "web/web_program.h"

namespace web {
namespace {

std::vector<uint8_t>& image() {
  static std::vector<uint8_t> bytes(kWebProgram.image_bytes);
  return bytes;
}

char name[64] = "SHOW";
content_tools::ContentFiles files;
std::string messages;  // the last check's or export's faults, a line each
std::string warnings;  // the last check's warnings, a line each: its show runs all the same
std::string exported;

}  // namespace

const machine::ProgramInfo& program() {
  static machine::ProgramInfo info;
  name[sizeof name - 1] = '\0';
  info = {name, kWebProgram.entry, image().data(), kWebProgram.image_bytes,
          kWebProgram.image_size};
  return info;
}

}  // namespace web

extern "C" {

// The image's initial bytes, which the page writes before the start: web_image_bytes of them.
EMSCRIPTEN_KEEPALIVE uint8_t* web_image_area() {
  return web::image().data();
}

EMSCRIPTEN_KEEPALIVE int web_image_bytes() {
  return static_cast<int>(web::kWebProgram.image_bytes);
}

// The show's name as the DOS prompt shows it typed, written by the page (at most 63 bytes).
EMSCRIPTEN_KEEPALIVE char* web_name_area() {
  return web::name;
}

// The content's file names, one a line, and the DOS program the exports start from.
EMSCRIPTEN_KEEPALIVE const char* web_content_file_names() {
  static std::string names;
  names.clear();
  for (const std::string& file : web::kWebProgram.format->file_names) names += file + "\n";
  return names.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_dos_program() {
  return web::kWebProgram.dos_program;
}

// The studio's content, file by file, then checked: 0 when it loaded (the image area then
// holds it, and web_content_warnings what it holds that the program only guards), else the
// number of faults, whose lines web_messages gives.
EMSCRIPTEN_KEEPALIVE void web_content_clear() {
  web::files = content_tools::ContentFiles();
}

EMSCRIPTEN_KEEPALIVE void web_content_add(const char* name, const char* bytes, int size) {
  web::files.add(name, std::string(bytes, static_cast<size_t>(size)));
}

// A file the page left unread, being larger than web_largest_content_file.
EMSCRIPTEN_KEEPALIVE void web_content_add_unread(const char* name, double size) {
  web::files.add_unread(name, static_cast<uint64_t>(size));
}

EMSCRIPTEN_KEEPALIVE double web_largest_content_file() {
  return static_cast<double>(content_tools::kLargestContentFile);
}

EMSCRIPTEN_KEEPALIVE int web_content_load() {
  const content_tools::ShowFormat& format = *web::kWebProgram.format;
  const content_tools::LoadedContent loaded = content_tools::load_files(format, web::files);
  web::messages.clear();
  web::warnings.clear();
  for (const std::string& line : content_tools::fault_lines(format, loaded)) {
    web::messages += line + "\n";
  }
  for (const std::string& line : content_tools::warning_lines(format, loaded)) {
    web::warnings += line + "\n";
  }
  if (!loaded.faults.empty()) return static_cast<int>(loaded.faults.size());
  if (loaded.image_bytes.size() != web::kWebProgram.image_bytes) {
    web::messages = "the reader made " + std::to_string(loaded.image_bytes.size()) +
                    " bytes, the program's image starts with " +
                    std::to_string(web::kWebProgram.image_bytes) + "\n";
    return 1;
  }
  web::image() = loaded.image_bytes;
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_messages() {
  return web::messages.c_str();
}

// The lines of what the program only guards in the content web_content_load loaded, as the
// packer and --content print them.
EMSCRIPTEN_KEEPALIVE const char* web_content_warnings() {
  return web::warnings.c_str();
}

// The DOS executable of the image now loaded, from the DOS program's bytes: its size, or -1
// with the fault in web_messages. web_exported holds the bytes.
EMSCRIPTEN_KEEPALIVE int web_export_dos(const char* dos_program, int size) {
  web::exported.assign(dos_program, static_cast<size_t>(size));
  const std::string fault =
      dos_tools::replace_image(web::exported, web::image().data(), web::kWebProgram.image_bytes,
                               web::kWebProgram.image_size);
  if (!fault.empty()) {
    web::messages = std::string(web::kWebProgram.dos_program) + ": " + fault + "\n";
    web::exported.clear();
    return -1;
  }
  return static_cast<int>(web::exported.size());
}

// The one-file page of the image now loaded under the name in web_name_area, from the program's
// one-file page template, as --export-html writes it: its size, or -1 with the fault in
// web_messages. web_exported holds the bytes.
EMSCRIPTEN_KEEPALIVE int web_export_html(const char* page_template, int size) {
  std::string fault;
  web::exported = host::one_file_page(std::string(page_template, static_cast<size_t>(size)),
                                      web::program(), fault);
  if (!fault.empty()) {
    web::messages = fault + "\n";
    web::exported.clear();
    return -1;
  }
  return static_cast<int>(web::exported.size());
}

EMSCRIPTEN_KEEPALIVE const char* web_exported() {
  return web::exported.data();
}
}
