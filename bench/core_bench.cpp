// The cost of the machine operations that programs repeat most: a port read (the status poll),
// a poll of a flag in memory, and block copies into main and video memory.
#include <benchmark/benchmark.h>

#include "emulator/pc.h"
#include "machine/bios.h"
#include "machine/block.h"
#include "machine/memory.h"
#include "machine/ports.h"

namespace {

// Composing is off so that the timings hold the machine operations and not the drawing of
// pictures.
emulator::PcConfig quiet_config() {
  emulator::PcConfig config;
  config.compose_frames = false;
  return config;
}

void BM_InputStatusRead(benchmark::State& state) {
  emulator::Pc pc(quiet_config());
  emulator::PcSession session(pc);
  for (auto _ : state) benchmark::DoNotOptimize(machine::in8(0x3DA));
}
BENCHMARK(BM_InputStatusRead);

void BM_UnmappedPortRead(benchmark::State& state) {
  emulator::Pc pc(quiet_config());
  emulator::PcSession session(pc);
  for (auto _ : state) benchmark::DoNotOptimize(machine::in8(0x300));
}
BENCHMARK(BM_UnmappedPortRead);

// The same read as BM_InputStatusRead, with a trace mask and an observer set; the difference
// between the two is what tracing costs a read it does not report.
void BM_InputStatusReadTraced(benchmark::State& state) {
  emulator::PcConfig config = quiet_config();
  config.trace_mask = emulator::kTraceDefault;  // port reads not among them
  emulator::Pc pc(config);
  emulator::PcObserver observer;
  pc.set_observer(&observer);
  emulator::PcSession session(pc);
  for (auto _ : state) benchmark::DoNotOptimize(machine::in8(0x3DA));
}
BENCHMARK(BM_InputStatusReadTraced);

void BM_PollFlag(benchmark::State& state) {
  emulator::Pc pc(quiet_config());
  emulator::PcSession session(pc);
  // Linear 0x20000 is 2000:0000. Volatile makes each poll load the byte again, though nothing here
  // changes it.
  const volatile uint8_t& flag = pc.memory()[0x20000];
  for (auto _ : state) benchmark::DoNotOptimize(machine::poll8(flag));
}
BENCHMARK(BM_PollFlag);

void BM_BlockCopyToGraphics(benchmark::State& state) {
  emulator::Pc pc(quiet_config());
  emulator::PcSession session(pc);
  // The mode is set once, before the loop, so its cost stays out of the copy's time.
  machine::set_video_mode(machine::kMode13h);
  for (auto _ : state) {
    // 64,000 bytes are one screen of 320 x 200 at a byte a pixel, and still fit block_copy's
    // 16-bit count.
    machine::block_copy(machine::kGraphicsMemory, machine::far_ptr(0x2000, 0), 64000);
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlockCopyToGraphics);

void BM_BlockCopyMain(benchmark::State& state) {
  emulator::Pc pc(quiet_config());
  emulator::PcSession session(pc);
  for (auto _ : state) {
    // The source ends at linear 0x2FA00, below the destination at 0x30000, so the two blocks never
    // overlap.
    machine::block_copy(machine::far_ptr(0x3000, 0), machine::far_ptr(0x2000, 0), 64000);
  }
  state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_BlockCopyMain);

}  // namespace

BENCHMARK_MAIN();
