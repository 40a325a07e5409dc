// What every machine operation costs in virtual time. The defaults model a 486DX2-66 with a
// 16-bit ISA VGA card and a Sound Blaster; docs/timing.md gives the reasoning for each figure.
// Every figure can be changed from the command line (--timing NAME=VALUE).
#pragma once

#include <cstdint>

namespace emulator {

struct TimingModel {
  // I/O port accesses over the ISA bus.
  int64_t port_read_ns = 1000;
  int64_t port_write_ns = 750;
  // One memory access by far address (peek, poke, a poll of a flag).
  int64_t memory_access_ns = 100;
  // Block operations, per byte, by where they read and write.
  int64_t main_copy_ns_per_byte = 25;    // rep movsw within main memory
  int64_t main_fill_ns_per_byte = 15;    // rep stosw into main memory
  int64_t vram_write_ns_per_byte = 200;  // about 5 MB/s into a 16-bit ISA VGA
  int64_t vram_read_ns_per_byte = 250;
  int64_t transparent_test_ns_per_byte = 40;  // the load, test and branch of a masked copy
  // Entering and leaving a BIOS or DOS service, and taking a hardware interrupt.
  int64_t int_call_ns = 2000;
  int64_t irq_entry_ns = 3000;
  // The BIOS's timer tick handler (INT 8) without its entry: the count, the midnight test, the
  // call of INT 1Ch and its return; its end of interrupt is charged as a port write.
  int64_t bios_tick_ns = 2000;
  // Work inside the services.
  int64_t mode_set_ns = 2000000;      // besides clearing video memory at vram cost
  int64_t dos_print_char_ns = 20000;  // DOS console output of one character
  // The Sound Blaster's DSP: AAh offered this long after a reset ends (a real card takes about
  // 100 us, so a reset loop of 100 one-microsecond reads still sees it), and busy this long after
  // each byte written to it.
  int64_t dsp_reset_answer_ns = 50000;
  int64_t dsp_write_busy_ns = 3000;
  // Display: the dot clocks of the two modes (the CRTC totals are fixed: 800 or 900 x 449).
  int64_t mode13h_dot_clock_hz = 25175000;
  int64_t mode03h_dot_clock_hz = 28322000;
};

}  // namespace emulator
