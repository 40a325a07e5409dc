/*
 * Keeps the 6-bit colours and their host copies in step on each path that stores a colour. Reads
 * and writes step through the table with separate index and component counters, so moving one
 * leaves the other in place; they share only the phase.
 */
#include "emulator/devices/vga/vga_dac.h"

namespace emulator {
namespace {

constexpr uint8_t kSixBits = VgaDac::kValueBits;

void refresh_host_colour(VgaDac& dac, int colour) {
  dac.host_rgb[colour] = dac_host_colour(&dac.rgb[colour * 3]);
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

void dac_write_data_run(VgaDac& dac, const uint8_t* values, uint32_t count) {
  // Finishes a colour already begun, so the loop below starts on red: with write_component 1 and
  // seven values, two go here, three as a whole colour, and two stay pending.
  uint32_t i = 0;
  while (i < count && dac.write_component != 0) dac_write_data(dac, values[i++]);
  for (; count - i >= 3; i += 3) {
    const int colour = dac.write_index++;
    uint8_t* c = &dac.rgb[colour * 3];
    c[0] = values[i] & kSixBits;
    c[1] = values[i + 1] & kSixBits;
    c[2] = values[i + 2] & kSixBits;
    dac.host_rgb[colour] = dac_host_colour(c);
  }
  while (i < count) dac_write_data(dac, values[i++]);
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
    // Wraps past colour 255: first 250 with count 10 fills 250-255, then 0-3.
    const int colour = (first + i) % VgaDac::kColours;
    for (int c = 0; c < 3; ++c) dac.rgb[colour * 3 + c] = rgb[i * 3 + c] & kSixBits;
    refresh_host_colour(dac, colour);
  }
}

}  // namespace emulator
