// Thin typed helpers over the video and keyboard BIOS (INT 10h, INT 16h).
#pragma once

#include <cstdint>

#include "machine/far_ptr.h"
#include "machine/interrupts.h"

namespace machine {

constexpr uint8_t kMode13h = 0x13;  // 320 x 200, 256 colours
constexpr uint8_t kMode03h = 0x03;  // 80 x 25 colour text

inline void set_video_mode(uint8_t mode) {
  Regs r;
  r.set_ax(0x00, mode);
  int86(0x10, r);
}

// AX=1012h: writes count DAC colours from first, 3 bytes each, from table.
inline void set_dac_block(uint16_t first, uint16_t count, FarPtr table) {
  Regs r;
  r.ax = 0x1012;
  r.bx = first;
  r.cx = count;
  r.es = table.segment;
  r.dx = table.offset;
  int86(0x10, r);
}

// AX=1017h: reads count DAC colours from first into table.
inline void get_dac_block(uint16_t first, uint16_t count, FarPtr table) {
  Regs r;
  r.ax = 0x1017;
  r.bx = first;
  r.cx = count;
  r.es = table.segment;
  r.dx = table.offset;
  int86(0x10, r);
}

// INT 16h AH=01h: true when a key waits; the key stays in the buffer.
inline bool key_waiting() {
  Regs r;
  r.set_ax(0x01, 0);
  int86(0x16, r);
  return !r.zf;
}

// INT 16h AH=00h: waits for a key and takes it; scan code in the high byte, character low.
inline uint16_t read_key() {
  Regs r;
  r.set_ax(0x00, 0);
  int86(0x16, r);
  return r.ax;
}

}  // namespace machine
