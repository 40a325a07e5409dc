// The text screen that SCRDUMP.COM saves in DOSBox after a show has ended.
#pragma once

#include <cstdint>
#include <string>

#include "text/text_screen.h"

namespace dosbox_compare {

struct SavedScreen {
  text::TextScreen screen;    // B800:0000, 4,000 bytes
  uint8_t mode = 0;           // the BIOS's current video mode
  uint8_t cursor_column = 0;  // page 0
  uint8_t cursor_row = 0;
  uint8_t cursor_end = 0;  // the cursor's scan lines
  uint8_t cursor_start = 0;
};

// Throws std::runtime_error when the file is missing or not 4,005 bytes long.
SavedScreen read_saved_screen(const std::string& path);

}  // namespace dosbox_compare
