// Test program: prints a dollar text with a code page 437 character and ends with exit code 7.
#include <cstdint>

#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/program_info.h"

namespace {

struct Image {
  char text[32];
};

constexpr char kInitialText[] = "Hello \xB3 \"world\"\r\n$";

void print_and_exit_main() {
  auto& image = *static_cast<Image*>(machine::program_image());
  machine::print_dollar(machine::far_address(image.text));
  machine::exit_program(7);
}

}  // namespace

extern const machine::ProgramInfo kProgram = {"PRINTEXIT", print_and_exit_main,
                                              reinterpret_cast<const uint8_t*>(kInitialText),
                                              sizeof kInitialText, sizeof(Image)};
