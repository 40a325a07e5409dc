// Whole headless runs of zoomshow on the emulated PC: host time per run, and virtual time run
// per host second (the counter "virtual_x"), without and with sound.
#include <benchmark/benchmark.h>

#include <chrono>

#include "emulator/pc.h"
#include "machine/program_info.h"

extern const machine::ProgramInfo kProgram;

namespace {

void run_show(benchmark::State& state, bool sound) {
  double virtual_s = 0;
  double host_s = 0;
  for (auto _ : state) {
    emulator::PcConfig config;
    config.sound_blaster.present = sound;
    config.compose_frames = false;
    emulator::Pc pc(config);
    pc.load_image(kProgram.image, kProgram.image_bytes, kProgram.image_size);
    const uint8_t answer = sound ? 0x15 : 0x31;  // "y" or "n"
    pc.press_key({answer}, 0);
    pc.release_key({answer}, 0);
    if (sound) {
      pc.press_key({0x03}, 0);  // "2": port 220h
      pc.release_key({0x03}, 0);
      pc.press_key({0x08}, 0);  // "7": IRQ 7
      pc.release_key({0x08}, 0);
    }
    pc.press_key({0x39}, 20'000'000'000);  // space at 20 s
    pc.release_key({0x39}, 20'050'000'000);
    const auto start = std::chrono::steady_clock::now();
    const emulator::RunResult result = pc.run(kProgram.entry);
    host_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    virtual_s += static_cast<double>(result.end_ns) / 1e9;
    if (result.outcome != emulator::RunOutcome::exited) state.SkipWithError("the show did not end");
  }
  state.counters["virtual_x"] = host_s > 0 ? virtual_s / host_s : 0;
}

void BM_ZoomShowSilent(benchmark::State& state) {
  run_show(state, false);
}
void BM_ZoomShowWithSound(benchmark::State& state) {
  run_show(state, true);
}

BENCHMARK(BM_ZoomShowSilent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomShowWithSound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
