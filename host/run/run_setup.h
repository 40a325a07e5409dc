// What every front-end does around a run: the emulated PC's settings from the options, the keys
// of --keys, and the DOS prompt that holds the last screen after the program.
#pragma once

#include <vector>

#include "emulator/pc.h"
#include "host/options/options.h"
#include "machine/program_info.h"

namespace host {

emulator::PcConfig pc_config(const Options& options, const machine::ProgramInfo& program);

// Whether the program's image fits in conventional memory at the load segment.
bool image_fits(const emulator::PcConfig& config, const machine::ProgramInfo& program);

// In time order, and in the order given among keys of the same time: keys at time 0 wait in the
// BIOS buffer in the order they were typed.
void schedule_keys(emulator::Pc& pc, std::vector<ScheduledKey> keys);

// A program entry that waits for keys for ever: after the show the PC sits at the DOS prompt's
// level, so its display (cursor blink included) goes on while the front-end decides when to stop.
void wait_at_prompt();

}  // namespace host
