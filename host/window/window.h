// The window front-end: the program runs in real time in an SDL2 window, with sound.
#pragma once

#include <optional>

#include "emulator/pc.h"
#include "host/options/options.h"
#include "machine/program_info.h"

namespace host {

// What --watch asks of the window: after every frame it shows, whether the show is to start
// again now; and after a run, the PC and entry of the next one.
class WindowRestarts {
 public:
  virtual ~WindowRestarts() = default;
  // True stops the run on the frame just shown (also while the final screen is held).
  virtual bool restart_due() = 0;
  // The next run, from its start; nullptr ends the window's runs (after a signal).
  virtual emulator::Pc* next_run(void (*&entry)()) = 0;
};

// Runs program on pc in a window, paced to the wall clock. Every frame and every audio sample is
// also handed to outputs (screenshots, recording, trace, WAV), as in a headless run. After the
// program ends the window keeps the final screen until a key or close (unless close_at_end),
// while held_screen (when given) alone observes the PC.
// Returns how the run ended (closing the window during the show is RunOutcome::stopped), or
// nothing when no window could be opened, after printing a one-line error that suggests
// --headless. The caller prints the final text screen and turns the result into the exit status.
// With restarts, the window runs one show after another: after a restart or a key at the final
// screen the next run comes from restarts, without outputs, until the window is closed; the
// result is the last run's.
std::optional<emulator::RunResult> run_window(emulator::Pc& pc, const machine::ProgramInfo& program,
                                             const WindowOptions& options,
                                             emulator::PcObserver* outputs,
                                             emulator::PcObserver* held_screen = nullptr,
                                             WindowRestarts* restarts = nullptr);

}  // namespace host
