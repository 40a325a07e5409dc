// The palettes the video BIOS loads into the DAC on a mode set.
#pragma once

#include <cstdint>

namespace emulator {

// Mode 13h: all 256 colours, 6-bit red, green, blue.
extern const uint8_t kMode13hDefaultPalette[256 * 3];

// Mode 03h: the EGA's 64 colours in DAC entries 0-63. Colour n has bits rgbRGB: the primary
// bits (0 blue, 1 green, 2 red) add 2Ah, the secondary bits (3 blue, 4 green, 5 red) add 15h.
void make_ega_palette(uint8_t rgb[64 * 3]);

}  // namespace emulator
