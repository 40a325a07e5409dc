// A show's DOS executable for other content: the build's executable of the same program with
// the image's initial bytes replaced. Every record of the image has a fixed size, and the image
// is the end of the load module (dos/dos.ld), so nothing else in the file depends on content:
// the code reaches the records at offsets fixed by the link, the MZ header's sizes follow from
// the image's size, and its checksum is left 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos_tools {

// Replaces the image's initial bytes at the end of exe, after checking that exe holds an image
// of that program: image_bytes of initial bytes at the end of its load module, on a paragraph,
// and memory for image_size bytes in all. Empty when done, else what does not fit.
std::string replace_image(std::string& exe, const uint8_t* image, size_t image_bytes,
                          size_t image_size);

}  // namespace dos_tools
