// Test program: prints the character of every key it reads until Esc, then ends with exit code 0.
#include <cstdint>

#include "machine/bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/program_info.h"

namespace {

struct Image {
  char echo[2];
};

constexpr uint8_t kEscScanCode = 0x01;

void key_echo_main() {
  auto& image = *static_cast<Image*>(machine::program_image());
  image.echo[1] = '$';
  while (true) {
    const uint16_t key = machine::read_key();
    if (key >> 8 == kEscScanCode) machine::exit_program(0);
    image.echo[0] = static_cast<char>(key & 0xFF);
    machine::print_dollar(machine::far_address(image.echo));
  }
}

constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

extern const machine::ProgramInfo kProgram = {"KEYECHO", key_echo_main, kNoInitialBytes, 0,
                                              sizeof(Image)};
