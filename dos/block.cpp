// Block operations as the string instructions do them, with DS:SI and ES:DI loaded from the far
// addresses and the program's segments put back afterwards.
#include "machine/block.h"

namespace machine {

void block_copy(FarPtr destination, FarPtr source, uint16_t count) {
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\t"
      "movw %w3, %%ds\n\tmovw %w4, %%es\n\t"
      "rep movsb\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+S"(source.offset), "+D"(destination.offset), "+c"(count)
      : "r"(source.segment), "r"(destination.segment)
      : "memory");
}

void block_fill(FarPtr destination, uint8_t value, uint16_t count) {
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "rep stosb\n\t"
      "popw %%es"
      : "+D"(destination.offset), "+c"(count)
      : "r"(destination.segment), "a"(value)
      : "memory");
}

void block_copy_transparent(FarPtr destination, FarPtr source, uint16_t count) {
  uint8_t scratch;
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\t"
      "movw %w4, %%ds\n\tmovw %w5, %%es\n\t"
      "jcxz 3f\n"
      "1:\n\t"
      "lodsb\n\t"
      "testb %%al, %%al\n\t"
      "jz 2f\n\t"
      "movb %%al, %%es:(%%di)\n"
      "2:\n\t"
      "incw %%di\n\t"
      "loop 1b\n"
      "3:\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+S"(source.offset), "+D"(destination.offset), "+c"(count), "=&a"(scratch)
      : "r"(source.segment), "r"(destination.segment)
      : "memory", "cc");
}

}  // namespace machine
