// Memory access by far address, and the program's own image.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"

namespace machine {

uint8_t peek8(FarPtr address);
uint16_t peek16(FarPtr address);
void poke8(FarPtr address, uint8_t value);
void poke16(FarPtr address, uint16_t value);

// A fresh read of a byte that an interrupt handler may change. Each read takes time, so
// interrupts can arrive while a program spins on it.
uint8_t poll8(const volatile uint8_t& byte);

// How a watch of a flag ended: the flag and the watched byte as last read (0 if not read), and
// the number of rounds.
struct FlagWatch {
  uint8_t flag = 0;
  uint8_t watched = 0;
  uint16_t rounds = 0;
};

// Rounds of poll8(flag) and, while the flag is not `want`, peek8(watched), until the flag is
// `want` or the watched byte is not `unchanged`, at most max_rounds rounds: exactly the reads of
// that loop (a loop of MOV and CMP counted in CX), each at its own time and cost, with
// interrupts (whose handlers change the bytes) taken between them when enabled.
FlagWatch poll8_watching(const volatile uint8_t& flag, uint8_t want, FarPtr watched,
                         uint8_t unchanged, uint16_t max_rounds);

// The far address of an object inside the program image (normalised: offset below 16).
FarPtr far_address(const volatile void* object);

// The first byte of the program image, where the machine loaded it.
#ifdef MACHINE_DOS
// On DOS the image is the program's own linked data, so its address is known when the program
// is linked and every access to it carries its real offset (which the build checks).
extern "C" uint8_t program_image_bytes[];
inline void* program_image() {
  return program_image_bytes;
}
#else
void* program_image();
#endif

}  // namespace machine
