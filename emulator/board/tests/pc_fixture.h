// A PC for tests: every trace kind recorded, a small zeroed program image, and the machine
// interface bound to it so a test can call services and program procedures directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"
#include "emulator/core/trace_event.h"
#include "emulator/pc.h"
#include "machine/far_ptr.h"

namespace emulator::testing {

// The tests drive the PC through the machine interface, as a program does.
using namespace machine;

class TraceRecorder : public PcObserver {
 public:
  void on_trace(const TraceEvent& event) override { events.push_back(event); }
  void on_frame(const DisplayFrame& frame) override { frames.push_back(frame.number); }

  std::vector<TraceEvent> of(TraceKind kind) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }
  std::vector<uint8_t> scans() const {
    std::vector<uint8_t> out;
    for (const TraceEvent& e : of(TraceKind::key)) out.push_back(e.scan);
    return out;
  }

  std::vector<TraceEvent> events;
  std::vector<uint64_t> frames;
};

// Keeps the first pixel of every scan line of every frame (1 where a frame has no colours).
class FirstColumns : public PcObserver {
 public:
  void on_frame(const DisplayFrame& frame) override {
    std::vector<uint32_t> column(frame.height);
    for (int y = 0; y < frame.height; ++y) column[y] = frame.rgb ? frame.rgb[y * frame.width] : 1;
    frames.push_back(column);
  }
  std::vector<std::vector<uint32_t>> frames;
};

inline PcConfig test_config() {
  PcConfig config;
  config.trace_mask = kTraceAll;
  config.program_name = "TESTPROG";
  config.compose_frames = false;
  return config;
}

constexpr size_t kTestImageBytes = 0x4000;
// Bounds every test's virtual time, so a wait that never ends fails instead of hanging.
constexpr int64_t kTestTimeLimitNs = 20'000'000'000;

struct TestPc {
  explicit TestPc(PcConfig config = test_config()) : pc(config) {
    pc.set_observer(&trace);
    pc.set_time_limit_ns(kTestTimeLimitNs);
    const uint8_t none = 0;
    pc.load_image(&none, 0, kTestImageBytes);
  }

  // The program image's segment and a far pointer into it.
  FarPtr image(uint16_t offset) const { return far_ptr(PcConfig{}.load_segment, offset); }
  uint8_t* image_bytes() { return pc.memory() + uint32_t{PcConfig{}.load_segment} * 16; }

  // Runs fn with the machine interface bound; returns how the run ended if it ended.
  template <typename Fn>
  std::optional<RunEnd> call(Fn fn) {
    PcSession session(pc);
    try {
      fn();
    } catch (const RunEnd& end) {
      return end;
    }
    return std::nullopt;
  }

  TraceRecorder trace;
  Pc pc;
};

// The CPU's interrupt flag, which programs only set and clear.
inline bool current_interrupt_flag() {
  return current_pc().interrupts_enabled();
}

// Virtual time, from inside a run.
inline int64_t current_now_ns() {
  return current_pc().now_ns();
}

// A device's interrupt request, for tests that need one without the device.
inline void raise_test_irq(Pc& pc, uint8_t line) {
  pc.impl().pic().raise_irq(line);
}

// A key as the front-end names it.
constexpr PcKey key(uint8_t make) {
  return PcKey{make, false, false};
}
constexpr PcKey extended_key(uint8_t make) {
  return PcKey{make, true, false};
}
constexpr PcKey kPauseKey{0x45, false, true};

}  // namespace emulator::testing
