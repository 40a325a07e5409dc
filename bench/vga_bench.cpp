// What the VGA card costs the host: an Input Status #1 poll (the programs' busiest operation),
// and a frame of each mode with and without composing the picture.
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "emulator/core/clock.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/devices/vga/vga.h"

namespace {

// A poll loop as wait_retrace runs it: one port read per microsecond of virtual time.
void BM_InputStatusPoll(benchmark::State& state) {
  emulator::Clock clock;
  emulator::TimingModel timing;
  auto bus = std::make_unique<emulator::PortBus>();
  emulator::Vga vga(clock, timing);
  vga.attach(*bus);
  vga.set_compose(false);
  clock.advance(vga.set_mode(0x13));
  uint32_t retraces = 0;
  for (auto _ : state) {
    retraces += (bus->read(0x3DA) >> 3) & 1;
    clock.advance(timing.port_read_ns);
    vga.run_until(clock.now_ns());
  }
  benchmark::DoNotOptimize(retraces);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InputStatusPoll);

// One emulated frame per iteration; argument 0: mode, 1: whether frames are composed.
void BM_Frame(benchmark::State& state) {
  emulator::Clock clock;
  emulator::TimingModel timing;
  emulator::Vga vga(clock, timing);
  vga.set_compose(state.range(1) != 0);
  clock.advance(vga.set_mode(static_cast<uint8_t>(state.range(0))));
  uint64_t frames = 0;
  vga.set_frame_sink([&](const emulator::DisplayFrame&) { ++frames; });
  for (auto _ : state) {
    clock.advance(vga.next_retrace_ns() - clock.now_ns());
    vga.run_until(clock.now_ns());
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames));
}
BENCHMARK(BM_Frame)->Args({0x13, 1})->Args({0x03, 1})->Args({0x13, 0})->Args({0x03, 0});

}  // namespace

BENCHMARK_MAIN();
