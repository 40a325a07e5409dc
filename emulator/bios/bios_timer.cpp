// The BIOS's time of day: the handler on vector 8 that counts the timer's ticks since midnight
// at 0040:006Ch, and INT 1Ah, which reads and sets that count.
#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"

namespace emulator {
namespace {

constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kUserTickVector = 0x1C;
// 1,193,182 / 65,536 ticks a second for 24 hours, as every PC BIOS counts them.
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace

void bios_timer_interrupt() {
  PcImpl& pc = current_pc();
  uint8_t* memory = pc.memory();
  pc.spend(pc.timing().bios_tick_ns);
  uint32_t ticks = bda_dword(memory, bda::kTickCount) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    bda_byte(memory, bda::kMidnightFlag) = 1;
  }
  set_bda_dword(memory, bda::kTickCount, ticks);
  // Before the end of interrupt, as the BIOS does: a program's tick routine runs with IRQ 0 in
  // service.
  pc.call_vector(kUserTickVector);
  pc.bios_out(kPicCommand, kEndOfInterrupt);
}

void time_of_day_bios(PcImpl& pc, Regs& regs) {
  uint8_t* memory = pc.memory();
  switch (regs.ah()) {
    case 0x00: {  // CX:DX the count, AL the midnight flag, which the read clears
      const uint32_t ticks = bda_dword(memory, bda::kTickCount);
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks & 0xFFFF);
      regs.set_ax(regs.ah(), bda_byte(memory, bda::kMidnightFlag));
      bda_byte(memory, bda::kMidnightFlag) = 0;
      break;
    }
    case 0x01:
      set_bda_dword(memory, bda::kTickCount, uint32_t{regs.cx} << 16 | regs.dx);
      bda_byte(memory, bda::kMidnightFlag) = 0;
      break;
    default:
      break;
  }
}

}  // namespace emulator
