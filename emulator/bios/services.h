// The native code of the BIOS and DOS: what the vector table points at when the PC starts.
#pragma once

#include "emulator/core/machine_names.h"

namespace emulator {

class PcImpl;

// INT 10h, INT 16h, INT 1Ah, INT 21h.
void video_bios(PcImpl& pc, Regs& regs);
void keyboard_bios(PcImpl& pc, Regs& regs);
void time_of_day_bios(PcImpl& pc, Regs& regs);
void dos_services(PcImpl& pc, Regs& regs);

// Vector 9: reads the scan code, keeps the shift state and fills the keyboard buffer.
void bios_keyboard_interrupt();
// Vector 8: counts the timer tick in the BIOS data area and calls INT 1Ch.
void bios_timer_interrupt();
// The other hardware vectors: ends the interrupt at the controller.
void bios_irq_interrupt();

// The BIOS text cursor of page 0: kept in the BIOS data area and shown by the VGA.
void set_text_cursor(PcImpl& pc, uint8_t row, uint8_t column);

// Writes dollar-text bytes on the console as DOS does (CR, LF, BS, TAB, wrap, scroll).
void console_write(PcImpl& pc, const uint8_t* bytes, uint32_t count);

// Puts the BIOS data area, the vector table and the text screen into their state at the DOS
// prompt, just after the user typed program_name.
void boot_bios_and_dos(PcImpl& pc);

}  // namespace emulator
