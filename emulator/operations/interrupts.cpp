/*
 * Passes software interrupts, handler registration and chaining to the current PC; no state is
 * kept and nothing is checked here.
 */
#include "machine/interrupts.h"

#include "emulator/board/pc_impl.h"

namespace machine {

using emulator::current_pc;

void int86(uint8_t vector, Regs& regs) {
  current_pc().soft_int(vector, regs);
}

void register_handler(FarPtr address, Handler handler) {
  current_pc().register_handler(address, handler);
}

void chain_to(FarPtr address) {
  current_pc().chain_to(address);
}

}  // namespace machine
