// The one-file page of a show: the template that ./build-web.sh makes for each program module
// (the page, its scripts and the module inside it), filled in with the show's name and image,
// the image deflated (zlib) and in base64, as the page's DecompressionStream takes it. The same
// code writes --export-html's file and, in the module, the studio's download.
#pragma once

#include <string>

#include "machine/program_info.h"

namespace host {

// The page; empty, with the fault in fault, when the template lacks its places.
std::string one_file_page(const std::string& page_template, const machine::ProgramInfo& program,
                          std::string& fault);

}  // namespace host
