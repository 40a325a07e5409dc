// The two renderers: one scan line of the picture from the card's state as it is now.
#pragma once

#include <cstdint>

#include "machine/vga_attribute.h"
#include "machine/vga_crtc.h"
#include "machine/vga_dac.h"

namespace machine {

constexpr int kGraphicsWidth = 320;
constexpr int kTextWidth = 720;
constexpr int kVideoMemoryBytes = 256 * 1024;
constexpr int kTextMemoryBytes = 32 * 1024;

// Mode 13h: 320 pixels of scan line `line` (0-399). Up to the Line Compare the rows come from
// `start_address` (the one latched at the last retrace), after it from address 0.
void draw_graphics_scan_line(const VgaCrtc& crtc, uint16_t start_address, const VgaDac& dac,
                             const uint8_t* video_memory, int line, uint32_t* out);

// Mode 03h: 720 dots of scan line `line`, 80 cells of 9 x 16. `frame_number` sets the phase of
// the blinking characters (16 frames on, 16 off) and of the cursor (8 frames on, 8 off).
void draw_text_scan_line(const VgaCrtc& crtc, uint16_t start_address, const VgaAttribute& attribute,
                         const VgaDac& dac, const uint8_t* text_memory, uint64_t frame_number,
                         int line, uint32_t* out);

// The address counter at the start of scan line `line` and the scan line within its row,
// honouring the split screen: after the Line Compare line both restart at 0.
struct RowStart {
  uint16_t address = 0;
  int row_scan = 0;
};
RowStart crtc_row_start(const VgaCrtc& crtc, uint16_t start_address, int line);

}  // namespace machine
