// Real-mode far addresses, as the PC's interrupt vectors and BIOS calls carry them.
#pragma once

#include <cstdint>

namespace machine {

// Offset word first, then segment word: the layout of an interrupt vector.
struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;
};

constexpr FarPtr far_ptr(uint16_t segment, uint16_t offset) { return FarPtr{offset, segment}; }

// The 20-bit physical address that segment:offset names.
constexpr uint32_t linear(FarPtr p) { return (uint32_t{p.segment} << 4) + p.offset; }

// Pointer arithmetic as the CPU does it: within the segment, the offset wraps at 64 KB.
constexpr FarPtr operator+(FarPtr p, uint16_t bytes) {
  return FarPtr{static_cast<uint16_t>(p.offset + bytes), p.segment};
}

constexpr bool operator==(FarPtr a, FarPtr b) { return a.offset == b.offset && a.segment == b.segment; }

// The windows that the programs write to.
constexpr FarPtr kGraphicsMemory = far_ptr(0xA000, 0x0000);
constexpr FarPtr kTextMemory = far_ptr(0xB800, 0x0000);

}  // namespace machine
