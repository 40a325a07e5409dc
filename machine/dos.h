// Thin typed helpers over the DOS services of INT 21h.
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"
#include "machine/interrupts.h"

namespace machine {

// AH=09h: prints the dollar text at DS:DX up to, not including, the "$".
inline void print_dollar(FarPtr text) {
  Regs r;
  r.set_ax(0x09, 0);
  r.ds = text.segment;
  r.dx = text.offset;
  int86(0x21, r);
}

// AH=35h: the handler that vector n holds, from ES:BX.
inline FarPtr get_vector(uint8_t n) {
  Regs r;
  r.set_ax(0x35, n);
  int86(0x21, r);
  return FarPtr{r.bx, r.es};
}

// AH=25h: points vector n at DS:DX.
inline void set_vector(uint8_t n, FarPtr handler) {
  Regs r;
  r.set_ax(0x25, n);
  r.ds = handler.segment;
  r.dx = handler.offset;
  int86(0x21, r);
}

// AH=4Ch: ends the program with its exit code; does not return.
[[noreturn]] inline void exit_program(uint8_t code) {
  Regs r;
  r.set_ax(0x4C, code);
  int86(0x21, r);
  __builtin_unreachable();
}

}  // namespace machine
