// What sound costs the host: one playback of the show's sample (25,538 bytes at 1,000,000 / 153
// samples a second, about 3.9 s of virtual time) through DMA channel 1, the DSP and the 48 kHz
// output, as the PC's device loop would run them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "emulator/core/clock.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/devices/audio_out.h"
#include "emulator/devices/dma_controller.h"
#include "emulator/devices/sound_blaster.h"
#include "emulator/pc.h"

namespace {

void BM_SamplePlayback(benchmark::State& state) {
  constexpr uint16_t kLast = 25538 - 1;
  emulator::Clock clock;
  emulator::TimingModel timing;
  auto bus = std::make_unique<emulator::PortBus>();
  std::vector<uint8_t> memory(emulator::DmaController::kMemoryBytes, 0x80);
  emulator::DmaController dma(memory.data());
  emulator::AudioOut audio;
  int64_t samples_out = 0;
  audio.set_sink([&](const int16_t*, size_t n) { samples_out += static_cast<int64_t>(n); });
  struct CountedLine final : emulator::InterruptLine {
    void raise(int64_t) override { ++interrupts; }
    int interrupts = 0;
  } irq;
  emulator::SoundBlaster sb(clock, timing, emulator::SoundBlasterConfig{}, dma, audio, irq);
  dma.attach(*bus);
  sb.attach(*bus);
  auto out = [&](uint16_t port, uint8_t value) {
    bus->write(port, value);
    clock.advance(timing.port_write_ns);
  };
  for (auto _ : state) {
    out(0x0A, 0x05);
    out(0x0C, 0x00);
    out(0x0B, 0x49);
    out(0x83, 0x02);
    out(0x02, 0x00);
    out(0x02, 0x00);
    out(0x03, kLast & 0xFF);
    out(0x03, kLast >> 8);
    out(0x0A, 0x01);
    for (const int b : {0x40, 103, 0xD1, 0x14, kLast & 0xFF, kLast >> 8}) {
      clock.advance(timing.dsp_write_busy_ns);
      out(0x22C, static_cast<uint8_t>(b));
    }
    // The device loop: each device runs when its next event is due.
    for (;;) {
      const int64_t next_ns = std::min(sb.next_event_ns(), audio.next_event_ns());
      if (sb.next_event_ns() == emulator::kNever) break;
      clock.advance(next_ns - clock.now_ns());
      if (sb.next_event_ns() <= next_ns) sb.run_until(next_ns);
      if (audio.next_event_ns() <= next_ns) audio.run_until(next_ns);
    }
    bus->read(0x22E);
  }
  benchmark::DoNotOptimize(samples_out);
  benchmark::DoNotOptimize(irq.interrupts);
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(static_cast<double>(clock.now_ns()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SamplePlayback)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
