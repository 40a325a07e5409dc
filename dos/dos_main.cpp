// The start of a show on DOS, once start.S has set up the segments and the stack: the image's
// zero tail, which DOS leaves as it found it, is cleared, and the program runs.
#include "dos/dos_main.h"
#include "machine/block.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/program_info.h"

extern const machine::ProgramInfo kProgram;

namespace machine {

[[noreturn]] void fail_and_exit(const char* dollar_text) {
  print_dollar(far_address(dollar_text));
  exit_program(0xFF);
}

}  // namespace machine

namespace {

// A block operation moves at most 64 KB; the tail is cleared in pieces of half that.
constexpr uint16_t kClearPieceBytes = 0x8000;

void clear_image_tail() {
  uint32_t remaining = static_cast<uint32_t>(kProgram.image_size - kProgram.image_bytes);
  machine::FarPtr piece =
      machine::far_address(static_cast<uint8_t*>(machine::program_image()) + kProgram.image_bytes);
  while (remaining != 0) {
    const uint16_t bytes =
        remaining < kClearPieceBytes ? static_cast<uint16_t>(remaining) : kClearPieceBytes;
    machine::block_fill(piece, 0, bytes);
    piece.segment = static_cast<uint16_t>(piece.segment + kClearPieceBytes / 16);
    remaining -= bytes;
  }
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
  clear_image_tail();
  kProgram.entry();
  machine::exit_program(0);
}
