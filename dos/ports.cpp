// I/O ports and the interrupt flag: the in, out, cli and sti instructions themselves.
#include "machine/ports.h"
#include "machine/cpu.h"

namespace machine {

uint8_t in8(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void out8(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void out16(uint16_t port, uint16_t value) {
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

// The loop of IN instructions itself: the interrupts that come between the reads are taken.
PortPoll poll_port(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads) {
  PortPoll poll;
  while (poll.reads < max_reads) {
    poll.value = in8(port);
    ++poll.reads;
    if ((poll.value & mask) == want) break;
  }
  return poll;
}

void cli() {
  asm volatile("cli" : : : "memory");
}

void sti() {
  asm volatile("sti" : : : "memory");
}

}  // namespace machine
