// A PC with only what sound needs: the clock, the port bus, 1 MiB of memory, the DMA controller,
// the sound output and (optionally) a Sound Blaster. Port accesses cost the timing model's time,
// as they do in the emulated PC.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "emulator/core/clock.h"
#include "emulator/core/interrupt_line.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/devices/audio_out.h"
#include "emulator/devices/dma_controller.h"
#include "emulator/devices/sound_blaster.h"
#include "emulator/pc.h"

namespace emulator::testing {

struct SoundRig {
  explicit SoundRig(SoundBlasterConfig config = {}) : config(config) {
    dma.attach(*bus);
    audio.set_sink([this](const int16_t* s, size_t n) { stream.insert(stream.end(), s, s + n); });
    if (config.present) {
      sb = std::make_unique<SoundBlaster>(clock, timing, config, dma, audio, irq);
      sb->attach(*bus);
    }
  }

  uint8_t in(uint16_t port) {
    settle();
    const uint8_t v = bus->read(port);
    clock.advance(timing.port_read_ns);
    return v;
  }
  void out(uint16_t port, uint8_t value) {
    settle();
    last_out_ns = clock.now_ns();
    bus->write(port, value);
    clock.advance(timing.port_write_ns);
  }
  // Lets virtual time pass with the devices following it.
  void wait_ns(int64_t ns) {
    clock.advance(ns);
    settle();
  }
  void wait_until(int64_t t_ns) {
    ASSERT_GE(t_ns, clock.now_ns()) << "a test cannot go back in time";
    wait_ns(t_ns - clock.now_ns());
  }
  void settle() {
    if (sb) sb->run_until(clock.now_ns());
    audio.run_until(clock.now_ns());
  }

  // The output so far, including the chunk still being filled.
  const std::vector<int16_t>& heard() {
    audio.flush();
    return stream;
  }

  uint16_t base() const { return config.base_port; }

  // What a program does: DSP reset with the AAh awaited, and a byte written when not busy.
  bool reset_dsp() {
    out(base() + 6, 1);
    wait_ns(3000);
    out(base() + 6, 0);
    for (int i = 0; i < 100; ++i) {
      if (in(base() + 0xA) == 0xAA) return true;
    }
    return false;
  }
  bool write_dsp(uint8_t value) {
    for (int i = 0; i < 512; ++i) {
      if (!(in(base() + 0xC) & 0x80)) {
        out(base() + 0xC, value);
        return true;
      }
    }
    return false;
  }
  // DMA channel 1 for count bytes from the 20-bit address, as the show programs it.
  void program_dma(uint32_t address, uint32_t count) {
    const uint16_t offset = static_cast<uint16_t>(address & 0xFFFF);
    const uint16_t last = static_cast<uint16_t>(count - 1);
    out(0x0A, 0x05);
    out(0x0C, 0x00);
    out(0x0B, 0x49);
    out(0x83, static_cast<uint8_t>(address >> 16));
    out(0x02, offset & 0xFF);
    out(0x02, offset >> 8);
    out(0x03, last & 0xFF);
    out(0x03, last >> 8);
    out(0x0A, 0x01);
  }
  // Time constant, speaker on, block size and 8-bit single-cycle output of count bytes.
  void play_dsp(uint8_t time_constant, uint32_t count) {
    const uint16_t last = static_cast<uint16_t>(count - 1);
    write_dsp(0x40);
    write_dsp(time_constant);
    write_dsp(0xD1);
    write_dsp(0x48);
    write_dsp(last & 0xFF);
    write_dsp(last >> 8);
    write_dsp(0x14);
    write_dsp(last & 0xFF);
    write_dsp(last >> 8);
  }
  uint16_t dma_count() {
    out(0x0C, 0);
    const uint8_t lo = in(0x03);
    return static_cast<uint16_t>(lo | (in(0x03) << 8));
  }

  SoundBlasterConfig config;
  TimingModel timing;
  Clock clock;
  std::unique_ptr<PortBus> bus = std::make_unique<PortBus>();
  std::vector<uint8_t> memory = std::vector<uint8_t>(DmaController::kMemoryBytes);
  DmaController dma{memory.data()};
  AudioOut audio;
  // The card's interrupt line, remembering when each edge came.
  struct RecordedLine final : InterruptLine {
    void raise(int64_t at_ns) override { times_ns.push_back(at_ns); }
    std::vector<int64_t> times_ns;
  } irq;
  std::vector<int64_t>& irq_times_ns = irq.times_ns;
  std::unique_ptr<SoundBlaster> sb;
  int64_t last_out_ns = 0;  // when the latest port write reached its device
  std::vector<int16_t> stream;
};

}  // namespace emulator::testing
