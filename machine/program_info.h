// What the loader needs to know of a program: its entry point and its image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine {

struct ProgramInfo {
  const char* name;         // as typed at the DOS prompt, and the window title
  void (*entry)();          // the program's main procedure
  const uint8_t* image;     // the initial bytes of the image (content and initialised data)
  size_t image_bytes;
  size_t image_size;        // the whole image; bytes past image_bytes start as zero
};

}  // namespace machine
