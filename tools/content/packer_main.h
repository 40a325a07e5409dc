// The command line of a packer: PACKER CONTENT_DIR OUTPUT.cpp PROGRAM_NAME checks the content
// directory and writes the image source; each fault is one line on stderr, status 1. Content
// that the program only guards is written, with a warning line on stderr for each case.
#pragma once

#include "host/content/image_source.h"
#include "host/content/show_format.h"

namespace content_tools {

// source.made_by and source.program_name are filled from the command line.
int packer_main(const ShowFormat& format, ImageSource source, int argc, char** argv);

}  // namespace content_tools
