// The control programs of the Bochs run: each does one thing that a correct show never does, and
// the run must report it, named by its function. FARREAD.EXE reads an offset past FFFFh through
// a register (which the build's offset check cannot see and DOSBox lets pass), which a 386 in
// real mode refuses with a general protection fault; DOSCALL.EXE asks DOS for a function that
// the minimal DOS does not offer; LEAVEVEC.EXE ends with a vector still pointing into its own
// memory, which DOS gives to the next program. CONTROL_VARIANT names the one built.
#include <cstdint>

#include "machine/dos.h"
#include "machine/far_ptr.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "tools/bochs/control/control_image.h"

#define CONTROL_FARREAD 1
#define CONTROL_DOSCALL 2
#define CONTROL_LEAVEVEC 3

namespace control {

namespace {

#if CONTROL_VARIANT == CONTROL_FARREAD
// The offset comes from memory, so that the compiler cannot fold it into the instruction.
volatile uint32_t far_offset = 0x10000;

[[gnu::noinline]] uint8_t read_past_64k() {
  return *reinterpret_cast<volatile uint8_t*>(far_offset);
}
#elif CONTROL_VARIANT == CONTROL_DOSCALL
[[gnu::noinline]] void ask_dos_version() {
  machine::Regs r;
  r.set_ax(0x30, 0);
  machine::int86(0x21, r);
}
#else
// A user vector, so that nothing calls it before the run ends.
constexpr uint8_t kLeftVector = 0x60;

[[gnu::noinline]] void leave_vector(const ControlImage& image) {
  machine::set_vector(kLeftVector, machine::far_address(image.starting));
}
#endif

}  // namespace

void run_control() {
  const auto& image = *static_cast<const ControlImage*>(machine::program_image());
  machine::print_dollar(machine::far_address(image.starting));
#if CONTROL_VARIANT == CONTROL_FARREAD
  machine::exit_program(read_past_64k());
#elif CONTROL_VARIANT == CONTROL_DOSCALL
  ask_dos_version();
  machine::exit_program(0);
#else
  leave_vector(image);
  machine::exit_program(0);
#endif
}

}  // namespace control
