/*
 * Waits for a retrace to begin, writes one byte of the picture in the program image and copies the
 * whole picture to graphics memory, without end. The wait is a template parameter, so both
 * programs share one main loop. Neither entry returns; the caller must bound the run.
 */
#include "bench/retrace_copy_program.h"

#include <cstdint>

#include "machine/bios.h"
#include "machine/block.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace bench {
namespace {

struct RetraceCopyImage {
  uint8_t picture[64000];
};

constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

// The first loop sits out a retrace already under way; without it a quick copy could be followed
// by another in the same retrace.
void wait_frame_read_by_read() {
  while (machine::in8(kInputStatus1) & kVerticalRetrace) {
  }
  while (!(machine::in8(kInputStatus1) & kVerticalRetrace)) {
  }
}

// The same reads, as polls.
void wait_frame_polled() {
  while (machine::poll_port(kInputStatus1, kVerticalRetrace, 0, UINT16_MAX).value &
         kVerticalRetrace) {
  }
  while (!(machine::poll_port(kInputStatus1, kVerticalRetrace, kVerticalRetrace, UINT16_MAX).value &
           kVerticalRetrace)) {
  }
}

template <void (*wait_frame)()>
void retrace_copy_main() {
  auto& image = *static_cast<RetraceCopyImage*>(machine::program_image());
  machine::set_video_mode(machine::kMode13h);
  for (uint8_t shift = 0;; ++shift) {
    wait_frame();
    // A picture that changes every frame, so nothing can be skipped as unchanged.
    image.picture[shift % 320] = shift;
    machine::block_copy(machine::kGraphicsMemory, machine::far_address(image.picture),
                        sizeof image.picture);
  }
}

// Paired with a byte count of 0: the image has no initial contents.
constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

const machine::ProgramInfo kRetraceCopyProgram = {
    "RETRACE", retrace_copy_main<wait_frame_polled>, kNoInitialBytes, 0, sizeof(RetraceCopyImage),
};
const machine::ProgramInfo kRetraceCopyReadByReadProgram = {
    "RETRACE",
    retrace_copy_main<wait_frame_read_by_read>,
    kNoInitialBytes,
    0,
    sizeof(RetraceCopyImage),
};

}  // namespace bench
