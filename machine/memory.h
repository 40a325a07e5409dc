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
