/*
 * Converts between beam positions and times by way of a count of dots since the origin. A
 * position's time is rounded up and a time's dot count is rounded down, so the beam at a dot's
 * computed start is already on that dot and not on the one before.
 */
#include "emulator/devices/vga/vga_timing.h"

namespace emulator {
namespace {

constexpr int64_t kNsPerSecond = 1000000000;

}  // namespace

// In 64 bits where the sums fit (the first minutes of a mode), else in 128: the same results.
int64_t vga_dot_start_ns(const VgaTiming& timing, int64_t frame, int64_t line, int64_t dot) {
  int64_t lines64 = 0;
  int64_t scaled64 = 0;
  // The product with kNsPerSecond overflows first, at about 9.2 billion dots, some six minutes at
  // 25.175 MHz.
  if (!__builtin_mul_overflow(frame, int64_t{VgaTiming::kLinesPerFrame}, &lines64) &&
      !__builtin_add_overflow(lines64, line, &lines64) &&
      !__builtin_mul_overflow(lines64, int64_t{timing.dots_per_line}, &scaled64) &&
      !__builtin_add_overflow(scaled64, dot, &scaled64) &&
      !__builtin_mul_overflow(scaled64, kNsPerSecond, &scaled64) &&
      !__builtin_add_overflow(scaled64, timing.dot_clock_hz - 1, &scaled64) && scaled64 >= 0) {
    return timing.origin_ns + scaled64 / timing.dot_clock_hz;
  }
  const __int128 lines = static_cast<__int128>(frame) * VgaTiming::kLinesPerFrame + line;
  const __int128 scaled_ns = (lines * timing.dots_per_line + dot) * kNsPerSecond;
  // Rounded up: the first whole nanosecond at or after the line's first dot.
  const __int128 ns = (scaled_ns + timing.dot_clock_hz - 1) / timing.dot_clock_hz;
  return timing.origin_ns + static_cast<int64_t>(ns);
}

BeamPosition vga_beam_at(const VgaTiming& timing, int64_t t_ns) {
  if (t_ns <= timing.origin_ns) return BeamPosition{};
  int64_t scaled = 0;
  const int64_t dots = __builtin_mul_overflow(t_ns - timing.origin_ns, timing.dot_clock_hz, &scaled)
                           ? static_cast<int64_t>(static_cast<__int128>(t_ns - timing.origin_ns) *
                                                  timing.dot_clock_hz / kNsPerSecond)
                           : scaled / kNsPerSecond;
  const int64_t lines = dots / timing.dots_per_line;
  BeamPosition beam;
  beam.frame = lines / VgaTiming::kLinesPerFrame;
  beam.line = static_cast<int>(lines % VgaTiming::kLinesPerFrame);
  beam.dot = static_cast<int>(dots % timing.dots_per_line);
  return beam;
}

}  // namespace emulator
