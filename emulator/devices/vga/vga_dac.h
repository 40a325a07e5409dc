// The VGA's colour look-up table (the DAC): 256 colours of 6-bit red, green and blue, reached
// through the read index (3C7h), the write index (3C8h) and the data port (3C9h).
#pragma once

#include <array>
#include <cstdint>

namespace emulator {

enum class DacPhase : uint8_t { write, read };

struct VgaDac {
  static constexpr int kColours = 256;
  static constexpr uint8_t kValueBits = 0x3F;  // 6 bits a component

  uint8_t rgb[kColours * 3] = {};    // 6-bit values, colour n at 3n
  uint32_t host_rgb[kColours] = {};  // the same colours as 0x00RRGGBB, kept in step with rgb
  uint8_t write_index = 0;           // 3C8h: the colour the next data write goes to
  uint8_t read_index = 0;            // 3C7h: the colour the next data read comes from
  // The byte within the colour that the next data write or read takes: 0 red, 1 green, 2 blue.
  uint8_t write_component = 0;
  uint8_t read_component = 0;
  uint8_t pending[3] = {};  // a colour being written is stored when its blue arrives
  DacPhase phase = DacPhase::write;
};

// A 6-bit DAC value as the 8-bit intensity a host display shows.
constexpr uint32_t dac_to_8bit(uint8_t value) {
  return (value * 255u + 31u) / 63u;
}
// dac_to_8bit of every 6-bit value, looked up by palette uploads.
inline constexpr std::array<uint8_t, 64> kDacTo8bit = [] {
  std::array<uint8_t, 64> table{};
  for (uint8_t v = 0; v < 64; ++v) table[v] = static_cast<uint8_t>(dac_to_8bit(v));
  return table;
}();
// A colour's three 6-bit values as 0x00RRGGBB.
constexpr uint32_t dac_host_colour(const uint8_t* rgb) {
  return uint32_t{kDacTo8bit[rgb[0] & VgaDac::kValueBits]} << 16 |
         uint32_t{kDacTo8bit[rgb[1] & VgaDac::kValueBits]} << 8 |
         kDacTo8bit[rgb[2] & VgaDac::kValueBits];
}

void dac_set_read_index(VgaDac& dac, uint8_t colour);
void dac_set_write_index(VgaDac& dac, uint8_t colour);
// Inline: a palette upload writes the data port hundreds of thousands of times a minute.
inline void dac_write_data(VgaDac& dac, uint8_t value) {
  dac.pending[dac.write_component] = value & VgaDac::kValueBits;
  if (++dac.write_component < 3) return;
  dac.write_component = 0;
  const int colour = dac.write_index++;  // wraps from 255 to 0, as the 8-bit register does
  uint8_t* c = &dac.rgb[colour * 3];
  c[0] = dac.pending[0];
  c[1] = dac.pending[1];
  c[2] = dac.pending[2];
  dac.host_rgb[colour] = dac_host_colour(c);
}
uint8_t dac_read_data(VgaDac& dac);
// count data writes one after the other, whole colours at a time where they can be.
void dac_write_data_run(VgaDac& dac, const uint8_t* values, uint32_t count);
// The DAC State register (3C7h read): 00b after a write index was set, 11b after a read index.
uint8_t dac_state(const VgaDac& dac);
// Sets colours directly (a mode set loading its palette); the index registers are left alone.
void dac_load(VgaDac& dac, int first, int count, const uint8_t* rgb);

}  // namespace emulator
