/*
 * Forwards port reads, writes and bounded polls to the current PC; unlike the memory operations,
 * these functions neither spend time nor end the operation themselves.
 */
#include "machine/ports.h"

#include "emulator/board/pc_impl.h"

namespace machine {

using emulator::current_pc;

uint8_t in8(uint16_t port) {
  return current_pc().port_in(port);
}
void out8(uint16_t port, uint8_t value) {
  current_pc().port_out(port, value);
}
void out16(uint16_t port, uint16_t value) {
  current_pc().port_out16(port, value);
}
PortPoll poll_port(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads) {
  return current_pc().poll_port(port, mask, want, max_reads);
}

}  // namespace machine
