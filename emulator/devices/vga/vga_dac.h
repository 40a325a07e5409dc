// The VGA's colour look-up table (the DAC): 256 colours of 6-bit red, green and blue, reached
// through the read index (3C7h), the write index (3C8h) and the data port (3C9h).
#pragma once

#include <cstdint>

namespace emulator {

enum class DacPhase : uint8_t { write, read };

struct VgaDac {
  static constexpr int kColours = 256;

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

void dac_set_read_index(VgaDac& dac, uint8_t colour);
void dac_set_write_index(VgaDac& dac, uint8_t colour);
void dac_write_data(VgaDac& dac, uint8_t value);
uint8_t dac_read_data(VgaDac& dac);
// The DAC State register (3C7h read): 00b after a write index was set, 11b after a read index.
uint8_t dac_state(const VgaDac& dac);
// Sets colours directly (a mode set loading its palette); the index registers are left alone.
void dac_load(VgaDac& dac, int first, int count, const uint8_t* rgb);

}  // namespace emulator
