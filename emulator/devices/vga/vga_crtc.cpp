#include "emulator/devices/vga/vga_crtc.h"

#include <cstring>

namespace emulator {
namespace {

// Registers 00h-18h as the BIOS sets them. Both modes use 100 character clocks and 449 lines,
// 400 shown, the retrace from line 412 (10h = 9Ch with 07h bits 2 and 7) until the line counter's
// low four bits reach 0Eh (11h), i.e. for two lines.
constexpr uint8_t kMode13hRegisters[VgaCrtc::kRegisters] = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
// The text cursor is the cell's last two scan lines, 14 and 15.
constexpr uint8_t kMode03hRegisters[VgaCrtc::kRegisters] = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0E, 0x0F, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

constexpr uint8_t kProtectBit = 0x80;           // 11h bit 7
constexpr uint8_t kLineCompareBit8 = 0x10;      // 07h bit 4
constexpr uint8_t kLineCompareBit9 = 0x40;      // 09h bit 6
constexpr uint8_t kDoubleScanBit = 0x80;        // 09h bit 7
constexpr uint8_t kMaximumScanLineMask = 0x1F;  // 09h bits 0-4

}  // namespace

void crtc_load_mode_defaults(VgaCrtc& crtc, uint8_t mode) {
  std::memcpy(crtc.registers, mode == 0x13 ? kMode13hRegisters : kMode03hRegisters,
              sizeof crtc.registers);
}

uint8_t crtc_read_data(const VgaCrtc& crtc) {
  return crtc.index < VgaCrtc::kRegisters ? crtc.registers[crtc.index] : 0x00;
}

void crtc_write_data(VgaCrtc& crtc, uint8_t value) {
  if (crtc.index >= VgaCrtc::kRegisters) return;
  uint8_t& target = crtc.registers[crtc.index];
  const bool is_protected = (crtc.reg(CrtcRegister::vertical_retrace_end) & kProtectBit) != 0;
  if (is_protected && crtc.index <= static_cast<uint8_t>(CrtcRegister::overflow)) {
    if (crtc.index == static_cast<uint8_t>(CrtcRegister::overflow)) {
      target = (target & ~kLineCompareBit8) | (value & kLineCompareBit8);
    }
    return;
  }
  target = value;
}

uint16_t crtc_start_address(const VgaCrtc& crtc) {
  return static_cast<uint16_t>(crtc.reg(CrtcRegister::start_address_high) << 8 |
                               crtc.reg(CrtcRegister::start_address_low));
}

uint16_t crtc_line_compare(const VgaCrtc& crtc) {
  uint16_t value = crtc.reg(CrtcRegister::line_compare);
  if (crtc.reg(CrtcRegister::overflow) & kLineCompareBit8) value |= 0x100;
  if (crtc.reg(CrtcRegister::maximum_scan_line) & kLineCompareBit9) value |= 0x200;
  return value;
}

int crtc_scan_lines_per_row(const VgaCrtc& crtc) {
  const uint8_t msl = crtc.reg(CrtcRegister::maximum_scan_line);
  const int lines = (msl & kMaximumScanLineMask) + 1;
  return (msl & kDoubleScanBit) ? lines * 2 : lines;
}

int crtc_row_pitch(const VgaCrtc& crtc) {
  return crtc.reg(CrtcRegister::offset) * 2;
}

uint16_t crtc_cursor_location(const VgaCrtc& crtc) {
  return static_cast<uint16_t>(crtc.reg(CrtcRegister::cursor_location_high) << 8 |
                               crtc.reg(CrtcRegister::cursor_location_low));
}

void crtc_advance_scan_line(const VgaCrtc& crtc, int line, ScanCounters& counters) {
  if (line == crtc_line_compare(crtc)) {
    counters = ScanCounters{};
    return;
  }
  if (++counters.row_scan < crtc_scan_lines_per_row(crtc)) return;
  counters.row_scan = 0;
  counters.row_address = static_cast<uint16_t>(counters.row_address + crtc_row_pitch(crtc));
}

}  // namespace emulator
