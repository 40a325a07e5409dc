// How fast a headless run goes: emulated seconds per wall-clock second and the wall-clock cost
// of one displayed frame, for the retrace-and-copy workload, with and without the pixels composed,
// its retrace wait made of polls or of single reads.
// Usage: headless_bench [EMULATED_SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/retrace_copy_program.h"
#include "emulator/pc.h"

namespace {

struct FrameCounter : emulator::PcObserver {
  void on_frame(const emulator::DisplayFrame&) override { ++frames; }
  uint64_t frames = 0;
};

void measure(const char* label, const machine::ProgramInfo& program, bool compose,
             int64_t emulated_ns) {
  emulator::PcConfig config;
  config.program_name = program.name;
  config.compose_frames = compose;
  emulator::Pc pc(config);
  pc.load_image(program.image, program.image_bytes, program.image_size);
  FrameCounter counter;
  pc.set_observer(&counter);
  pc.set_time_limit_ns(emulated_ns);
  const auto start = std::chrono::steady_clock::now();
  const emulator::RunResult result = pc.run(program.entry);
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.outcome != emulator::RunOutcome::time_limit) {
    std::printf("%s: the run ended early: %s\n", label, result.message.c_str());
    return;
  }
  const double emulated_s = static_cast<double>(result.end_ns) / 1e9;
  std::printf("%-26s %8.2f emulated s per wall s  %8.1f us per frame  (%llu frames in %.2f s)\n",
              label, emulated_s / wall_s, wall_s * 1e6 / static_cast<double>(counter.frames),
              static_cast<unsigned long long>(counter.frames), wall_s);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [EMULATED_SECONDS]\n", argv[0]);
    return 2;
  }
  const auto emulated_ns = static_cast<int64_t>(seconds * 1e9);
  std::printf("retrace + 64,000-byte copy in mode 13h, %.1f emulated seconds\n", seconds);
  measure("pixels composed", bench::kRetraceCopyProgram, true, emulated_ns);
  measure("pixels not composed", bench::kRetraceCopyProgram, false, emulated_ns);
  measure("read by read, composed", bench::kRetraceCopyReadByReadProgram, true, emulated_ns);
  measure("read by read, not composed", bench::kRetraceCopyReadByReadProgram, false, emulated_ns);
  return 0;
}
