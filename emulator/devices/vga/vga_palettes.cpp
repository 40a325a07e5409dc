/*
 * Supplies both palettes as 6-bit triples, one a constant table and the other computed from the
 * bits of each colour number.
 */
#include "emulator/devices/vga/vga_palettes.h"

namespace emulator {

const uint8_t kMode13hDefaultPalette[256 * 3] = {
#include "emulator/devices/vga/vga_default_palette.inc"
};

void make_ega_palette(uint8_t rgb[64 * 3]) {
  constexpr uint8_t kPrimary = 0x2A;
  constexpr uint8_t kSecondary = 0x15;
  for (int n = 0; n < 64; ++n) {
    for (int c = 0; c < 3; ++c) {
      const int primary_bit = 2 - c;  // red is bit 2, green bit 1, blue bit 0
      const int secondary_bit = primary_bit + 3;
      // Colour 20 (010100b) has primary red and secondary green, giving 2Ah, 15h, 00h; both bits
      // together give 3Fh.
      rgb[n * 3 + c] = static_cast<uint8_t>(((n >> primary_bit) & 1) * kPrimary +
                                            ((n >> secondary_bit) & 1) * kSecondary);
    }
  }
}

}  // namespace emulator
