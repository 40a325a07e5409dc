// The image and program description of a control program.
#include <cstdint>

#include "machine/program_info.h"
#include "tools/bochs/control/control_image.h"

extern "C" {
// The text takes 28 of the 32 bytes, and the rest are zero.
alignas(16) uint8_t program_image_bytes[sizeof(control::ControlImage)] =
    "The control program runs.\r\n$";
}

// A const object has internal linkage by default; declaring it extern first makes it visible to
// other sources.
extern const machine::ProgramInfo kProgram;
const machine::ProgramInfo kProgram = {"control", control::run_control, program_image_bytes,
                                       sizeof program_image_bytes, sizeof(control::ControlImage)};
