// Test program: mode 13h frames, each unlike the one before, for ever. A key stands for the user
// signalling the process at that moment (i: SIGINT, t: SIGTERM, d: SIGINT twice in a row), so
// that an interruption falls at a known virtual time; only the front-end can end the run.
#include <csignal>
#include <cstdint>

#include "machine/bios.h"
#include "machine/block.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "machine/program_info.h"

namespace {

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kScanI = 0x17, kScanT = 0x14, kScanD = 0x20;

void wait_frame() {
  while (machine::in8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
  }
}

void signal_on_key_main() {
  machine::set_video_mode(machine::kMode13h);
  for (uint8_t colour = 0;; ++colour) {
    wait_frame();
    machine::block_fill(machine::kGraphicsMemory, colour, 320 * 8);
    if (!machine::key_waiting()) continue;
    switch (machine::read_key() >> 8) {
      case kScanI:
        std::raise(SIGINT);
        break;
      case kScanT:
        std::raise(SIGTERM);
        break;
      case kScanD:
        std::raise(SIGINT);
        std::raise(SIGINT);
        break;
    }
  }
}

constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

extern const machine::ProgramInfo kProgram = {"SIGNALS", signal_on_key_main, kNoInitialBytes, 0,
                                              16};
