// Memory by far address through FS, which the compiled code never uses; the program's own data
// by plain address in its one segment.
#include "machine/memory.h"

namespace machine {
namespace {

uint16_t data_segment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

}  // namespace

uint8_t peek8(FarPtr address) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(address.segment), "r"(uint32_t{address.offset})
               : "memory");
  return value;
}

uint16_t peek16(FarPtr address) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(address.segment), "r"(uint32_t{address.offset})
               : "memory");
  return value;
}

void poke8(FarPtr address, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(address.segment), "r"(uint32_t{address.offset}), "q"(value)
               : "memory");
}

void poke16(FarPtr address, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(address.segment), "r"(uint32_t{address.offset}), "r"(value)
               : "memory");
}

// An interrupt handler changes the byte between two reads; the volatile read fetches it anew.
uint8_t poll8(const volatile uint8_t& byte) {
  return byte;
}

// The loop itself: a fresh read of the flag, then of the watched byte, round after round.
FlagWatch poll8_watching(const volatile uint8_t& flag, uint8_t want, FarPtr watched,
                         uint8_t unchanged, uint16_t max_rounds) {
  FlagWatch watch;
  while (watch.rounds < max_rounds) {
    ++watch.rounds;
    watch.flag = poll8(flag);
    if (watch.flag == want) break;
    watch.watched = peek8(watched);
    if (watch.watched != unchanged) break;
  }
  return watch;
}

FarPtr far_address(const volatile void* object) {
  const uint32_t address =
      (uint32_t{data_segment()} << 4) + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
  return FarPtr{static_cast<uint16_t>(address & 0xF), static_cast<uint16_t>(address >> 4)};
}

}  // namespace machine
