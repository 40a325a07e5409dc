// Where the beam is: display timing from the dot clock and the CRTC totals, counted from the
// frame origin (the end of the last mode set) with exact integer arithmetic, so that line and
// frame times never drift however long a run lasts.
#pragma once

#include <cstdint>

namespace emulator {

struct VgaTiming {
  static constexpr int kLinesPerFrame = 449;
  static constexpr int kLinesShown = 400;
  static constexpr int kRetraceStartLine = 412;
  static constexpr int kRetraceLines = 2;

  int64_t origin_ns = 0;  // start of line 0 of frame 0
  int64_t dot_clock_hz = 25175000;
  int dots_per_line = 800;
  int dots_shown = 640;  // per line; the rest is horizontal blanking
};

struct BeamPosition {
  int64_t frame = 0;  // frames since the origin
  int line = 0;       // 0 to 448
  int dot = 0;        // 0 to dots_per_line - 1
};

// The first nanosecond at which the beam has reached dot `dot` of line `line` of frame `frame`
// (lines and dots may run past the end of their frame or line).
int64_t vga_dot_start_ns(const VgaTiming& timing, int64_t frame, int64_t line, int64_t dot = 0);
// The beam at a time; before the origin it waits at the start of frame 0.
BeamPosition vga_beam_at(const VgaTiming& timing, int64_t t_ns);

}  // namespace emulator
