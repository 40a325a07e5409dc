// The program a page runs: one module per program, whose image's initial bytes the page hands
// over (a show's image file, or the studio's checked content), so that any show is a page
// without a build of its own.
#pragma once

#include <cstddef>

#include "machine/program_info.h"
#include "host/content/show_format.h"

namespace web {

// Defined by each program's module (web/programs/NAME.cpp).
struct WebProgram {
  void (*entry)();
  size_t image_bytes;  // the initial bytes an image file holds
  size_t image_size;
  const content_tools::ShowFormat* format;  // the reader of the program's content
  const char* dos_program;                  // the DOS program in the site, which exports start from
};
extern const WebProgram kWebProgram;

// The program with the image and the name the page gave (web_image_area, web_name_area).
const machine::ProgramInfo& program();

}  // namespace web
