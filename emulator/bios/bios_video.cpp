// INT 10h, the video BIOS: mode sets, the text cursor, and blocks of DAC registers.
#include <algorithm>
#include <cstring>

#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"
#include "emulator/devices/vga/vga_dac.h"
#include "machine/bios.h"

namespace emulator {
namespace {

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kCursorShape = 0x0607;  // scan lines 6 to 7 of the BIOS's 8-line cell
constexpr uint8_t kNoClearBit = 0x80;

void set_mode(PcImpl& pc, uint8_t requested) {
  const uint8_t mode = requested & static_cast<uint8_t>(~kNoClearBit);
  // Only the two modes of this PC's programs exist; the BIOS ignores a request for another.
  if (mode != machine::kMode13h && mode != machine::kMode03h) return;
  pc.spend(pc.timing().mode_set_ns);
  // Bit 7 of the request keeps video memory as it is, and the BIOS notes it for AH=0Fh.
  const bool keep_memory = (requested & kNoClearBit) != 0;
  const int64_t clear_ns = pc.vga().set_mode(mode, !keep_memory);
  pc.reschedule();
  pc.spend(clear_ns);
  uint8_t* memory = pc.memory();
  bda_byte(memory, bda::kVideoMode) = mode;
  uint8_t& control = bda_byte(memory, bda::kVideoControl);
  control = static_cast<uint8_t>(keep_memory ? (control | kNoClearBit) : (control & ~kNoClearBit));
  set_bda_word(memory, bda::kScreenColumns, mode == machine::kMode13h ? 40 : 80);
  bda_byte(memory, bda::kScreenRowsLess1) = 24;
  set_text_cursor(pc, 0, 0);
}

// AX=1012h: the BIOS sets the write index once and then sends red, green and blue of each
// colour: one port write after another, each at its own moment of the beam. The writes that
// come before the beam's next line and the next device event are made as one run.
void write_dac_block(PcImpl& pc, const Regs& regs) {
  const FarPtr table = far_ptr(regs.es, regs.dx);
  pc.bios_out(kDacWriteIndex, static_cast<uint8_t>(regs.bx));
  const uint32_t bytes = uint32_t{regs.cx} * 3;
  uint8_t run[VgaDac::kColours * 3];
  for (uint32_t i = 0; i < bytes;) {
    const uint32_t n =
        pc.bios_writes_before(pc.vga().quiet_until_ns(), std::min<uint32_t>(bytes - i, sizeof run));
    const uint32_t first = linear(table + static_cast<uint16_t>(i));
    if (uint32_t{table.offset} + i + n <= 0x10000 && first + n <= 0xA0000) {
      std::memcpy(run, pc.memory() + first, n);  // in main memory, not wrapping its segment
    } else {
      for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* byte = pc.host_byte(linear(table + static_cast<uint16_t>(i + k)));
        run[k] = byte ? *byte : 0;
      }
    }
    pc.bios_out_dac_data_run(run, n);
    i += n;
  }
}

// AX=1017h.
void read_dac_block(PcImpl& pc, const Regs& regs) {
  const FarPtr table = far_ptr(regs.es, regs.dx);
  pc.bios_out(kDacReadIndex, static_cast<uint8_t>(regs.bx));
  const uint32_t bytes = uint32_t{regs.cx} * 3;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint8_t value = pc.bios_in(kDacData);
    uint8_t* byte = pc.host_byte(linear(table + static_cast<uint16_t>(i)));
    if (byte && pc.region_of(linear(table + static_cast<uint16_t>(i))) == MemoryRegion::main) {
      *byte = value;
    }
  }
}

}  // namespace

void set_text_cursor(PcImpl& pc, uint8_t row, uint8_t column) {
  uint8_t* memory = pc.memory();
  bda_byte(memory, bda::kCursorPage0) = column;
  bda_byte(memory, bda::kCursorPage0 + 1) = row;
  pc.vga().set_cursor(row, column);
}

void video_bios(PcImpl& pc, Regs& regs) {
  uint8_t* memory = pc.memory();
  switch (regs.ah()) {
    case 0x00:
      set_mode(pc, regs.al());
      break;
    case 0x02:  // set the cursor: DH row, DL column (page 0, the only one)
      set_text_cursor(pc, static_cast<uint8_t>(regs.dx >> 8), static_cast<uint8_t>(regs.dx));
      break;
    case 0x03:  // get the cursor
      regs.dx = static_cast<uint16_t>(bda_byte(memory, bda::kCursorPage0 + 1) << 8 |
                                      bda_byte(memory, bda::kCursorPage0));
      regs.cx = kCursorShape;
      break;
    case 0x0F:  // get the mode: AL mode (bit 7: memory was kept), AH columns, BH page
      regs.set_ax(static_cast<uint8_t>(bda_word(memory, bda::kScreenColumns)),
                  static_cast<uint8_t>(bda_byte(memory, bda::kVideoMode) |
                                       (bda_byte(memory, bda::kVideoControl) & kNoClearBit)));
      regs.bx &= 0x00FF;
      break;
    case 0x10:
      if (regs.al() == 0x12) write_dac_block(pc, regs);
      if (regs.al() == 0x17) read_dac_block(pc, regs);
      break;
    default:
      break;
  }
}

}  // namespace emulator
