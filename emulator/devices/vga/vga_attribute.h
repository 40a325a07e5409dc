// The VGA's attribute controller: 3C0h takes an index and then its data in turn (a flip-flop
// that reading Input Status #1 resets to the index), 3C1h reads the data. Its 16 palette
// registers map a text colour to a DAC colour.
#pragma once

#include <cstdint>

namespace emulator {

enum class AttributeRegister : uint8_t {
  mode_control = 0x10,
  overscan_colour = 0x11,
  colour_plane_enable = 0x12,
  horizontal_pixel_panning = 0x13,
  colour_select = 0x14,
};

enum class AttributeFlipFlop : uint8_t { index, data };

struct VgaAttribute {
  static constexpr int kRegisters = 0x15;
  static constexpr uint8_t kPaletteAddressSource = 0x20;  // index bit 5: the display runs

  uint8_t index = kPaletteAddressSource;
  AttributeFlipFlop flip_flop = AttributeFlipFlop::index;
  uint8_t registers[kRegisters] = {};

  uint8_t reg(AttributeRegister r) const { return registers[static_cast<uint8_t>(r)]; }
};

void attribute_load_mode_defaults(VgaAttribute& attribute, uint8_t mode);
// 3C0h write: an index or a data byte, by the flip-flop, which then turns over.
void attribute_write(VgaAttribute& attribute, uint8_t value);
// 3C0h read gives the index, 3C1h the data of the selected register.
uint8_t attribute_read_index(const VgaAttribute& attribute);
uint8_t attribute_read_data(const VgaAttribute& attribute);
void attribute_reset_flip_flop(VgaAttribute& attribute);

// The DAC colour that text colour 0-15 shows.
uint8_t attribute_dac_colour(const VgaAttribute& attribute, uint8_t text_colour);
// Mode Control bit 3: attribute bit 7 makes a character blink (else it is a bright background).
bool attribute_blink_enabled(const VgaAttribute& attribute);
// Mode Control bit 2: the 9th dot of line-drawing characters C0h-DFh repeats the 8th.
bool attribute_line_graphics_enabled(const VgaAttribute& attribute);

}  // namespace emulator
