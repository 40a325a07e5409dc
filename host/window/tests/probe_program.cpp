// A tiny show for the window tests: mode 13h, each frame the top half in the colour of the last
// key's scan code and the bottom half stepping one colour a frame; Esc ends it in text mode with
// a line printed. What it shows depends on every key and on the frame it arrives in, so two runs
// give the same frames only if they got the same keys at the same virtual times.
#include "machine/bios.h"
#include "machine/block.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "machine/program_info.h"

namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kEscScan = 0x01;

struct ProbeImage {
  char message[24];
};

constexpr ProbeImage kInitialImage = {"probe ended\r\n$"};

void wait_frame() {
  while (machine::in8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
  }
}

void probe_main() {
  auto& image = *static_cast<ProbeImage*>(machine::program_image());
  machine::set_video_mode(machine::kMode13h);
  uint8_t key_colour = 1;
  uint8_t frame_colour = 0;
  for (;;) {
    wait_frame();
    machine::block_fill(machine::kGraphicsMemory, key_colour, 32000);
    machine::block_fill(machine::kGraphicsMemory + 32000, frame_colour++, 32000);
    if (!machine::key_waiting()) continue;
    const uint8_t scan = static_cast<uint8_t>(machine::read_key() >> 8);
    if (scan == kEscScan) break;
    key_colour = scan;
  }
  machine::set_video_mode(machine::kMode03h);
  machine::print_dollar(machine::far_address(image.message));
  machine::exit_program(0);
}

}  // namespace

extern const machine::ProgramInfo kProgram = {"probe", probe_main,
                                              reinterpret_cast<const uint8_t*>(&kInitialImage),
                                              sizeof(kInitialImage), sizeof(kInitialImage)};
