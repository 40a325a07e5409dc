// I/O port access: what the in and out instructions do on the PC.
#pragma once

#include <cstdint>

namespace machine {

uint8_t in8(uint16_t port);
void out8(uint16_t port, uint8_t value);
// One 16-bit out: the low byte goes to port, the high byte to port + 1 (CRTC index and data).
void out16(uint16_t port, uint16_t value);

// How a poll of a port ended: the last value read (0 if none) and the number of reads.
struct PortPoll {
  uint8_t value = 0;
  uint16_t reads = 0;
};

// Reads port until (value & mask) == want, at most max_reads times: exactly the reads of that
// loop of in8 calls (an IN loop counted in CX), each at its own time and charged as one read,
// with interrupts taken between them when enabled. A wait longer than 65,535 reads is a loop of
// polls.
PortPoll poll_port(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads);

}  // namespace machine
