// Test program: mode 13h with pixel row y in colour y mod 16, and every frame two changes of the
// DAC: colour 1 in the vertical retrace (the whole next frame shows it) and colour 2 in the
// middle of the frame (the rows above keep the old colour). Ends after 40 frames, in text mode.
#include <cstdint>

#include "machine/block.h"
#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "machine/program_info.h"

namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
// Reads of the status port (about a microsecond each) from the retrace's end to the middle of
// the picture.
constexpr int kReadsToMidFrame = 7000;

void set_colour(uint8_t colour, uint8_t level) {
  machine::out8(kDacWriteIndex, colour);
  machine::out8(kDacData, level);
  machine::out8(kDacData, static_cast<uint8_t>(63 - level));
  machine::out8(kDacData, static_cast<uint8_t>(level / 2));
}

void palette_main() {
  machine::set_video_mode(machine::kMode13h);
  for (uint16_t y = 0; y < 200; ++y) {
    machine::block_fill(machine::kGraphicsMemory + static_cast<uint16_t>(y * 320),
                        static_cast<uint8_t>(y % 16), 320);
  }
  for (uint8_t frame = 0; frame < 40; ++frame) {
    while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
    }
    set_colour(1, frame);
    while (machine::in8(kInputStatus1) & kVerticalRetrace) {
    }
    for (int i = 0; i < kReadsToMidFrame; ++i) machine::in8(kInputStatus1);
    set_colour(2, static_cast<uint8_t>(frame + 20));
  }
  machine::set_video_mode(machine::kMode03h);
  machine::exit_program(0);
}

constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

extern const machine::ProgramInfo kProgram = {"PALETTE", palette_main, kNoInitialBytes, 0, 16};
