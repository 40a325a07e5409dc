// The window front-end: the program runs in real time in an SDL2 window, with sound.
#pragma once

#include <optional>

#include "emulator/pc.h"
#include "host/options.h"
#include "machine/program_info.h"

namespace host {

// Runs program on pc in a window, paced to the wall clock. Every frame and every audio sample is
// also handed to outputs (screenshots, recording, trace, WAV), as in a headless run. After the
// program ends the window keeps the final screen until a key or close (unless close_at_end),
// while held_screen (when given) alone observes the PC.
// Returns how the run ended (closing the window during the show is RunOutcome::stopped), or
// nothing when no window could be opened, after printing a one-line error that suggests
// --headless. The caller prints the final text screen and turns the result into the exit status.
std::optional<emulator::RunResult> run_window(emulator::Pc& pc, const machine::ProgramInfo& program,
                                             const WindowOptions& options,
                                             emulator::PcObserver* outputs,
                                             emulator::PcObserver* held_screen = nullptr);

}  // namespace host
