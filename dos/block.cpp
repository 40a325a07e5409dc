// Block operations as the string instructions do them, with DS:SI and ES:DI loaded from the far
// addresses and the program's segments put back afterwards. Copies and fills move words (the
// VGA's 16-bit bus takes a word in one cycle), the odd last byte alone.
#include "machine/block.h"

namespace machine {

void block_copy(FarPtr destination, FarPtr source, uint16_t count) {
  // A copy one byte up onto itself must read each byte after the one before was written, as
  // byte moves do; a word move reads two bytes before it writes either.
  if (linear(destination) == linear(source) + 1) {
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\t"
        "movw %w3, %%ds\n\tmovw %w4, %%es\n\t"
        "rep movsb\n\t"
        "popw %%es\n\tpopw %%ds"
        : "+S"(source.offset), "+D"(destination.offset), "+c"(count)
        : "r"(source.segment), "r"(destination.segment)
        : "memory");
    return;
  }
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\t"
      "movw %w3, %%ds\n\tmovw %w4, %%es\n\t"
      "shrw $1, %%cx\n\t"
      "rep movsw\n\t"
      "adcw %%cx, %%cx\n\t"  // the odd byte, from the carry of the shift
      "rep movsb\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+S"(source.offset), "+D"(destination.offset), "+c"(count)
      : "r"(source.segment), "r"(destination.segment)
      : "memory", "cc");
}

void block_fill(FarPtr destination, uint8_t value, uint16_t count) {
  const uint16_t pair = static_cast<uint16_t>(value * 0x0101);
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "shrw $1, %%cx\n\t"
      "rep stosw\n\t"
      "adcw %%cx, %%cx\n\t"  // the odd byte, from the carry of the shift
      "rep stosb\n\t"
      "popw %%es"
      : "+D"(destination.offset), "+c"(count)
      : "r"(destination.segment), "a"(pair)
      : "memory", "cc");
}

// Byte by byte: each source byte is tested, and only the non-zero ones are written.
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
