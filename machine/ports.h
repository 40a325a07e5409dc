// I/O port access: what the in and out instructions do on the PC.
#pragma once

#include <cstdint>

namespace machine {

uint8_t in8(uint16_t port);
void out8(uint16_t port, uint8_t value);
// One 16-bit out: the low byte goes to port, the high byte to port + 1 (CRTC index and data).
void out16(uint16_t port, uint16_t value);

}  // namespace machine
