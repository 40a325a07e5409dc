// The two renderers: one scan line of the picture from the card's state as it is now, as the
// DAC colour numbers of its dots; colour_scan_line gives them their colours.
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
void draw_graphics_scan_line(const uint8_t* video_memory, const ScanCounters& counters,
                             uint8_t* out);

// Mode 03h: the 720 dots of one scan line, 80 cells of 9 x 16. `frame_number` sets the phase of
// the blinking characters (16 frames on, 16 off) and of the cursor (8 frames on, 8 off).
void draw_text_scan_line(const VgaCrtc& crtc, const VgaAttribute& attribute,
                         const uint8_t* text_memory, uint64_t frame_number,
                         const ScanCounters& counters, uint8_t* out);

// The colours (0x00RRGGBB) of count dots as the DAC shows them now.
inline void colour_scan_line(const VgaDac& dac, const uint8_t* colours, int count, uint32_t* out) {
  for (int x = 0; x < count; ++x) out[x] = dac.host_rgb[colours[x]];
}

}  // namespace emulator
