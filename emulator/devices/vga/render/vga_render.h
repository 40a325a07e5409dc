// The two renderers: one scan line of the picture from the card's state as it is now.
#pragma once

#include <cstdint>

#include "emulator/devices/vga/vga_attribute.h"
#include "emulator/devices/vga/vga_crtc.h"
#include "emulator/devices/vga/vga_dac.h"

namespace emulator {

constexpr int kGraphicsWidth = 320;
constexpr int kTextWidth = 720;
constexpr int kVideoMemoryBytes = 256 * 1024;
constexpr int kTextMemoryBytes = 32 * 1024;

// Mode 13h: the 320 pixels of one scan line, from the row the CRTC counters point at.
void draw_graphics_scan_line(const VgaDac& dac, const uint8_t* video_memory,
                             const ScanCounters& counters, uint32_t* out);

// Mode 03h: the 720 dots of one scan line, 80 cells of 9 x 16. `frame_number` sets the phase of
// the blinking characters (16 frames on, 16 off) and of the cursor (8 frames on, 8 off).
void draw_text_scan_line(const VgaCrtc& crtc, const VgaAttribute& attribute, const VgaDac& dac,
                         const uint8_t* text_memory, uint64_t frame_number,
                         const ScanCounters& counters, uint32_t* out);

}  // namespace emulator
