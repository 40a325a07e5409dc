// Software interrupts and interrupt handlers.
//
// A handler is a plain function. The program registers it at a far address inside its own
// image; putting that address into a vector installs it. The CPU enters a handler for a hardware
// interrupt with interrupts disabled, and returning from the function is the interrupt return:
// the flags of the interrupted code come back with it.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"

namespace machine {

struct Regs {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  bool zf = false;
  bool cf = false;

  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  void set_ax(uint8_t ah, uint8_t al) { ax = static_cast<uint16_t>((ah << 8) | al); }
};

// INT n with these registers; the service's results come back in them.
void int86(uint8_t vector, Regs& regs);

using Handler = void (*)();

// The room a program reserves in its image for each handler it registers: on a real PC the
// vector must point at code, and the back-end puts a far jump to the handler's entry there.
constexpr uint16_t kHandlerEntryBytes = 8;

// Makes handler reachable at address, the kHandlerEntryBytes inside the program image reserved
// for it.
void register_handler(FarPtr address, Handler handler);

// Passes control to the handler at address with the state the interrupt left, as if the
// interrupt had gone there directly (a far jump to a saved vector). Returns when it returns.
void chain_to(FarPtr address);

}  // namespace machine
