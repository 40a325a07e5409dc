// A VGA card alone on a port bus, with a clock the test advances. Port accesses cost the timing
// model's time as in the emulated PC; every displayed frame is kept as a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "emulator/core/clock.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/devices/vga/vga.h"
#include "emulator/pc.h"

namespace emulator::testing {

struct CapturedFrame {
  uint64_t number = 0;
  int64_t t_ns = 0;
  bool text_mode = false;
  int width = 0;
  std::vector<uint32_t> rgb;  // empty when the frame was not composed

  uint32_t at(int x, int line) const { return rgb[size_t(line) * width + x]; }
};

struct VgaRig {
  VgaRig() {
    vga.attach(*bus);
    vga.set_frame_sink([this](const DisplayFrame& f) {
      CapturedFrame c{f.number, f.t_ns, f.text_mode, f.width, {}};
      if (f.rgb) c.rgb.assign(f.rgb, f.rgb + size_t(f.width) * f.height);
      frames.push_back(std::move(c));
    });
  }

  // INT 10h AH=00h as the BIOS charges it; the beam starts a frame when it ends.
  void set_mode(uint8_t mode) {
    clock.advance(timing.mode_set_ns);
    clock.advance(vga.set_mode(mode));
  }

  uint8_t in(uint16_t port) {
    vga.run_until(clock.now_ns());
    const uint8_t v = bus->read(port);
    clock.advance(timing.port_read_ns);
    return v;
  }
  void out(uint16_t port, uint8_t value) {
    vga.run_until(clock.now_ns());
    bus->write(port, value);
    clock.advance(timing.port_write_ns);
  }
  void crtc(uint8_t index, uint8_t value) {
    out(0x3D4, index);
    out(0x3D5, value);
  }
  uint8_t crtc_read(uint8_t index) {
    out(0x3D4, index);
    return in(0x3D5);
  }
  // As a program does it: 18h, then 07h bit 4 and 09h bit 6 read, changed and written back.
  void set_line_compare(uint16_t value) {
    crtc(0x18, static_cast<uint8_t>(value));
    const uint8_t overflow = crtc_read(0x07);
    crtc(0x07, (overflow & ~0x10) | ((value >> 4) & 0x10));
    const uint8_t max_scan = crtc_read(0x09);
    crtc(0x09, (max_scan & ~0x40) | ((value >> 3) & 0x40));
  }
  void set_start_address(uint16_t value) {
    crtc(0x0C, static_cast<uint8_t>(value >> 8));
    crtc(0x0D, static_cast<uint8_t>(value));
  }

  void wait_until(int64_t t_ns) {
    ASSERT_GE(t_ns, clock.now_ns()) << "a test cannot go back in time";
    clock.advance(t_ns - clock.now_ns());
    vga.run_until(clock.now_ns());
  }
  // Runs to the start of the next vertical retrace and returns the frame it ended.
  const CapturedFrame& next_frame() {
    const size_t before = frames.size();
    wait_until(vga.next_retrace_ns());
    EXPECT_EQ(frames.size(), before + 1);
    return frames.back();
  }

  Clock clock;
  TimingModel timing;
  std::unique_ptr<PortBus> bus = std::make_unique<PortBus>();
  Vga vga{clock, timing};
  std::vector<CapturedFrame> frames;
};

// A 6-bit DAC colour as the frame shows it.
inline uint32_t host_colour(uint8_t r, uint8_t g, uint8_t b) {
  auto c = [](uint8_t v) { return (v * 255u + 31u) / 63u; };
  return c(r) << 16 | c(g) << 8 | c(b);
}

}  // namespace emulator::testing
