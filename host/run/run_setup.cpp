/*
 * Turns the parsed options into the emulated PC's settings, tests the image against the load
 * segment those settings hold, and hands the scripted keys to the PC in time order.
 */
#include "host/run/run_setup.h"

#include <algorithm>

#include "machine/bios.h"

namespace host {

emulator::PcConfig pc_config(const Options& options, const machine::ProgramInfo& program) {
  emulator::PcConfig config;
  config.timing = options.timing;
  if (options.load_segment) config.load_segment = *options.load_segment;
  config.program_name = program.name;
  config.sound_blaster = options.sound_blaster;
  // Without a trace file the mask is 0, whatever trace_mask says.
  config.trace_mask = options.trace_file.empty() ? 0 : options.trace_mask;
  return config;
}

bool image_fits(const emulator::PcConfig& config, const machine::ProgramInfo& program) {
  constexpr uint32_t kConventionalMemoryEnd = 0xA0000;
  // A segment counts 16 bytes, and an image may end exactly at the limit: at segment 0x1000 up to
  // 0x90000 bytes fit.
  return uint32_t{config.load_segment} * 16 + program.image_size <= kConventionalMemoryEnd;
}

void schedule_keys(emulator::Pc& pc, std::vector<ScheduledKey> keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ScheduledKey& a, const ScheduledKey& b) { return a.at_ns < b.at_ns; });
  for (const ScheduledKey& key : keys) {
    if (key.action == KeyAction::press) {
      pc.press_key(key.key, key.at_ns);
    } else {
      pc.release_key(key.key, key.at_ns);
    }
  }
}

void wait_at_prompt() {
  for (;;) machine::read_key();
}

}  // namespace host
