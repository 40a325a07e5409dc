// What the emulated PC's devices and its front-end both speak of: times that never come, the
// keys pressed, the Sound Blaster fitted, the frames shown and how a run ends.
#pragma once

#include <cstdint>

namespace emulator {

// A virtual time that never comes: no time limit, or no next event of a device.
constexpr int64_t kNever = INT64_MAX;

// A key of the PC keyboard as set-1 scan codes: its make code, and whether it sends E0h first.
// Pause (E1h 1Dh 45h E1h 9Dh C5h on press, nothing on release) is its own case.
struct PcKey {
  uint8_t make = 0;
  bool extended = false;
  bool pause = false;
};

// A faulty card, for running the programs' paths for a card that does not answer.
enum class SoundBlasterFault : uint8_t { none, no_reset_answer, busy_stuck, no_interrupt };

struct SoundBlasterConfig {
  bool present = true;
  uint16_t base_port = 0x220;
  uint8_t irq = 7;
  SoundBlasterFault fault = SoundBlasterFault::none;
};

// One displayed frame as the beam drew it, scan line by scan line.
struct DisplayFrame {
  uint64_t number = 0;
  int64_t t_ns = 0;        // start of the vertical retrace that ended it
  bool text_mode = false;  // 720 x 400 text, or 320 x 400 scan lines of mode 13h
  int width = 0;
  int height = 0;                 // always 400
  // width x height pixels, 0x00RRGGBB; null when not composed, and when the run asked for
  // colour numbers only and palette is set.
  const uint32_t* rgb = nullptr;
  // width x height DAC colour numbers, when composed.
  const uint8_t* colours = nullptr;
  // The 256 DAC colours of the whole frame (0x00RRGGBB): null when the DAC changed while the
  // frame was drawn, which then has rgb.
  const uint32_t* palette = nullptr;
};

// How a run ended.
enum class RunOutcome : uint8_t { exited, time_limit, fault, stopped };

}  // namespace emulator
