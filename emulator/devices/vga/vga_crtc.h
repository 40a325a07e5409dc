// The VGA's CRT controller: index at 3D4h, data at 3D5h, registers 00h-18h.
#pragma once

#include <cstdint>

namespace emulator {

enum class CrtcRegister : uint8_t {
  overflow = 0x07,
  preset_row_scan = 0x08,
  maximum_scan_line = 0x09,
  cursor_start = 0x0A,
  cursor_end = 0x0B,
  start_address_high = 0x0C,
  start_address_low = 0x0D,
  cursor_location_high = 0x0E,
  cursor_location_low = 0x0F,
  vertical_retrace_start = 0x10,
  vertical_retrace_end = 0x11,
  offset = 0x13,
  line_compare = 0x18,
};

struct VgaCrtc {
  static constexpr int kRegisters = 0x19;

  uint8_t index = 0;
  uint8_t registers[kRegisters] = {};

  uint8_t reg(CrtcRegister r) const { return registers[static_cast<uint8_t>(r)]; }
  uint8_t& reg(CrtcRegister r) { return registers[static_cast<uint8_t>(r)]; }
};

// The registers as the BIOS programs them for mode 13h or 03h.
void crtc_load_mode_defaults(VgaCrtc& crtc, uint8_t mode);

uint8_t crtc_read_data(const VgaCrtc& crtc);
// Honours the write protection of registers 00h-07h (bit 7 of 11h): of those only the Line
// Compare bit 8 in 07h stays writable.
void crtc_write_data(VgaCrtc& crtc, uint8_t value);

// 16 bits from 0Ch (high) and 0Dh (low), in units of the address counter.
uint16_t crtc_start_address(const VgaCrtc& crtc);
// 10 bits: 18h, with bit 8 from 07h bit 4 and bit 9 from 09h bit 6.
uint16_t crtc_line_compare(const VgaCrtc& crtc);
// Scan lines per character row or pixel row: 09h bits 0-4 plus one, doubled by 09h bit 7.
int crtc_scan_lines_per_row(const VgaCrtc& crtc);
// Address counter units from one row to the next: twice the Offset register.
int crtc_row_pitch(const VgaCrtc& crtc);
uint16_t crtc_cursor_location(const VgaCrtc& crtc);

// The CRTC's counters as the beam goes down the frame: the address of the row being shown and
// the scan line within it.
struct ScanCounters {
  uint16_t row_address = 0;
  int row_scan = 0;
};

// Where a frame starts: at the start address latched at the last retrace.
inline ScanCounters crtc_frame_start(uint16_t start_address) {
  return ScanCounters{start_address, 0};
}
// Moves the counters on after scan line `line` has been shown. At the Line Compare line both
// restart at 0 (the split screen); a Line Compare set to a line already passed waits for the
// next frame.
void crtc_advance_scan_line(const VgaCrtc& crtc, int line, ScanCounters& counters);

}  // namespace emulator
