// Test program: calls a software interrupt whose vector points at no handler.
#include <cstdint>

#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/program_info.h"

namespace {

constexpr uint8_t kUnusedVector = 0x60;

void unhandled_vector_main() {
  machine::set_vector(kUnusedVector, machine::far_ptr(0x1234, 0x0010));
  machine::Regs regs;
  machine::int86(kUnusedVector, regs);
  machine::exit_program(0);
}

constexpr uint8_t kNoInitialBytes[1] = {0};

}  // namespace

extern const machine::ProgramInfo kProgram = {"BADVECTOR", unhandled_vector_main, kNoInitialBytes,
                                              0, 16};
