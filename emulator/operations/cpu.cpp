/*
 * Clears and sets the current PC's interrupt flag; sti alone also ends an operation, after setting
 * it.
 */
#include "machine/cpu.h"

#include "emulator/board/pc_impl.h"

namespace machine {

using emulator::current_pc;
using emulator::PcImpl;

void cli() {
  current_pc().set_interrupts_enabled(false);
}

void sti() {
  PcImpl& pc = current_pc();
  pc.set_interrupts_enabled(true);
  pc.end_operation();
}

}  // namespace machine
