/*
 * Serves byte-at-a-time access to the palette: setting an index restarts its component count, and
 * three data accesses then move one colour and step that index. Written bytes gather in pending
 * and reach the table through dac_load, which also renews the host copy, so the two tables change
 * together.
 */
#include "emulator/devices/vga/vga_dac.h"

namespace emulator {
namespace {

constexpr uint8_t kSixBits = 0x3F;

void refresh_host_colour(VgaDac& dac, int colour) {
  const uint8_t* c = &dac.rgb[colour * 3];
  // Rounds to the nearest step: 2Ah gives (42 * 255 + 31) / 63 = 170, and 3Fh gives 255.
  dac.host_rgb[colour] = dac_to_8bit(c[0]) << 16 | dac_to_8bit(c[1]) << 8 | dac_to_8bit(c[2]);
}

}  // namespace

void dac_set_read_index(VgaDac& dac, uint8_t colour) {
  dac.read_index = colour;
  dac.read_component = 0;
  dac.phase = DacPhase::read;
}

void dac_set_write_index(VgaDac& dac, uint8_t colour) {
  dac.write_index = colour;
  dac.write_component = 0;
  dac.phase = DacPhase::write;
}

void dac_write_data(VgaDac& dac, uint8_t value) {
  dac.pending[dac.write_component] = value & kSixBits;
  if (++dac.write_component < 3) return;
  dac.write_component = 0;
  dac_load(dac, dac.write_index, 1, dac.pending);
  ++dac.write_index;  // wraps from 255 to 0, as the 8-bit register does
}

uint8_t dac_read_data(VgaDac& dac) {
  const uint8_t value = dac.rgb[dac.read_index * 3 + dac.read_component];
  if (++dac.read_component == 3) {
    dac.read_component = 0;
    ++dac.read_index;
  }
  return value;
}

uint8_t dac_state(const VgaDac& dac) {
  return dac.phase == DacPhase::read ? 0x03 : 0x00;
}

void dac_load(VgaDac& dac, int first, int count, const uint8_t* rgb) {
  for (int i = 0; i < count; ++i) {
    // Wraps past the last entry: first 255 with count 2 loads colours 255 and 0.
    const int colour = (first + i) % VgaDac::kColours;
    for (int c = 0; c < 3; ++c) dac.rgb[colour * 3 + c] = rgb[i * 3 + c] & kSixBits;
    refresh_host_colour(dac, colour);
  }
}

}  // namespace emulator
