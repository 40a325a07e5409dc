#include "emulator/devices/vga/vga_timing.h"

namespace emulator {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

}  // namespace

int64_t vga_dot_start_ns(const VgaTiming& timing, int64_t frame, int64_t line, int64_t dot) {
  const __int128 lines = static_cast<__int128>(frame) * VgaTiming::kLinesPerFrame + line;
  // Dots times 10^9 would overflow 64 bits after about 366 seconds at 25.175 MHz, hence the
  // 128-bit arithmetic.
  const __int128 scaled_ns = (lines * timing.dots_per_line + dot) * kNsPerSecond;
  // Rounded up: the first whole nanosecond at or after the line's first dot.
  const __int128 ns = (scaled_ns + timing.dot_clock_hz - 1) / timing.dot_clock_hz;
  return timing.origin_ns + static_cast<int64_t>(ns);
}

BeamPosition vga_beam_at(const VgaTiming& timing, int64_t t_ns) {
  if (t_ns <= timing.origin_ns) return BeamPosition{};
  const __int128 dots =
      static_cast<__int128>(t_ns - timing.origin_ns) * timing.dot_clock_hz / kNsPerSecond;
  const __int128 lines = dots / timing.dots_per_line;
  BeamPosition beam;
  beam.frame = static_cast<int64_t>(lines / VgaTiming::kLinesPerFrame);
  beam.line = static_cast<int>(lines % VgaTiming::kLinesPerFrame);
  beam.dot = static_cast<int>(dots % timing.dots_per_line);
  return beam;
}

}  // namespace emulator
