// Test program: mode 13h with pixel row y in colour y mod 16, one frame after another until a
// key waits; then text mode and exit code 0. Without a key it runs for ever. After each retrace
// the bottom row takes the next colour, so no two frames in a row are alike.
#include <cstdint>

#include "machine/bios.h"
#include "machine/block.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "machine/program_info.h"

namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

void wait_frame() {
  while (machine::in8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
  }
}

void stripes_main() {
  machine::set_video_mode(machine::kMode13h);
  for (uint16_t y = 0; y < 200; ++y) {
    machine::block_fill(machine::kGraphicsMemory + static_cast<uint16_t>(y * 320),
                        static_cast<uint8_t>(y % 16), 320);
  }
  constexpr uint16_t kBottomRow = 199 * 320;
  for (uint8_t marker = 0; !machine::key_waiting(); ++marker) {
    wait_frame();
    machine::block_fill(machine::kGraphicsMemory + kBottomRow, marker & 0x0F, 320);
  }
  machine::read_key();
  machine::set_video_mode(machine::kMode03h);
  machine::exit_program(0);
}

constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

extern const machine::ProgramInfo kProgram = {"STRIPES", stripes_main, kNoInitialBytes, 0, 16};
