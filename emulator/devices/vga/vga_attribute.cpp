/*
 * Keeps the attribute controller's register file, which port accesses change and text drawing
 * looks colours and mode bits up in. A write through the single write port takes two steps, index
 * then data, and the flip-flop remembers which comes next. Nothing here draws, so the caller must
 * bring the beam up to date before a data write or mode load changes the registers.
 */
#include "emulator/devices/vga/vga_attribute.h"

#include <cstring>

namespace emulator {
namespace {

constexpr uint8_t kIndexMask = 0x1F;
constexpr uint8_t kBlinkBit = 0x08;
constexpr uint8_t kLineGraphicsBit = 0x04;
constexpr uint8_t kPaletteBits = 0x3F;

// Palette 0-15, then Mode Control, Overscan, Colour Plane Enable, Pixel Panning, Colour Select.
// Text: colours 0-5 and 7 to the same DAC colours, 6 to 20 (brown), 8-15 to 56-63.
constexpr uint8_t kMode03hRegisters[VgaAttribute::kRegisters] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
// 256 colours: pixel bytes go to the DAC as they are.
constexpr uint8_t kMode13hRegisters[VgaAttribute::kRegisters] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
    0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};

}  // namespace

void attribute_load_mode_defaults(VgaAttribute& attribute, uint8_t mode) {
  // Any mode other than 13h gets the text table.
  std::memcpy(attribute.registers, mode == 0x13 ? kMode13hRegisters : kMode03hRegisters,
              sizeof attribute.registers);
  attribute.index = VgaAttribute::kPaletteAddressSource;
  // A half-finished index/data pair does not survive the mode set: the next write is an index.
  attribute.flip_flop = AttributeFlipFlop::index;
}

void attribute_write(VgaAttribute& attribute, uint8_t value) {
  if (attribute.flip_flop == AttributeFlipFlop::index) {
    // Stored unmasked, so bit 5 reads back; 30h still selects register 10h.
    attribute.index = value;
    attribute.flip_flop = AttributeFlipFlop::data;
    return;
  }
  const uint8_t selected = attribute.index & kIndexMask;
  // Indices 15h-1Fh have no register: the value is dropped, but the flip-flop still turns, keeping
  // later pairs in step.
  if (selected < VgaAttribute::kRegisters) attribute.registers[selected] = value;
  attribute.flip_flop = AttributeFlipFlop::index;
}

uint8_t attribute_read_index(const VgaAttribute& attribute) {
  return attribute.index;
}

uint8_t attribute_read_data(const VgaAttribute& attribute) {
  const uint8_t selected = attribute.index & kIndexMask;
  return selected < VgaAttribute::kRegisters ? attribute.registers[selected] : 0x00;
}

void attribute_reset_flip_flop(VgaAttribute& attribute) {
  attribute.flip_flop = AttributeFlipFlop::index;
}

uint8_t attribute_dac_colour(const VgaAttribute& attribute, uint8_t text_colour) {
  // The first mask keeps the lookup within the 16 palette registers, the second the result within
  // 0-63.
  return attribute.registers[text_colour & 0x0F] & kPaletteBits;
}

bool attribute_blink_enabled(const VgaAttribute& attribute) {
  // Mode 03h loads 0Ch, which sets this bit and the line graphics bit; mode 13h's 41h sets
  // neither.
  return (attribute.reg(AttributeRegister::mode_control) & kBlinkBit) != 0;
}

bool attribute_line_graphics_enabled(const VgaAttribute& attribute) {
  return (attribute.reg(AttributeRegister::mode_control) & kLineGraphicsBit) != 0;
}

}  // namespace emulator
