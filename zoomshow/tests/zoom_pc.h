// An emulated PC with the zoomshow image loaded, a recorder of what the program does through the
// machine, and a way to run one procedure of the program on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos.h"
#include "machine/memory.h"
#include "emulator/pc.h"
#include "machine/program_info.h"
#include "zoomshow/image.h"

extern const machine::ProgramInfo kProgram;

namespace zoomshow::testing {

constexpr uint16_t kInputStatus1 = 0x3DA;

// Keeps the port writes and software interrupts; counts the reads of Input Status #1 that saw
// the retrace bit (each wait_retrace ends on exactly one) and the displayed frames.
class Recorder : public emulator::PcObserver {
 public:
  struct RetraceRead {
    int64_t t_ns = 0;
    uint64_t frames_before = 0;  // displayed frames that had ended before this read
  };

  void on_trace(const emulator::TraceEvent& e) override {
    switch (e.kind) {
      case emulator::TraceKind::port_in:
        if (e.port == kInputStatus1 && (e.value & 0x08) != 0) {
          retrace_reads.push_back({e.t_ns, frames});
        } else if (e.port != kInputStatus1) {
          port_reads.push_back(e);
        }
        break;
      case emulator::TraceKind::frame:
        ++frames;
        break;
      default:
        events.push_back(e);
        break;
    }
  }

  // The values written to one port, in order.
  std::vector<uint8_t> writes_to(uint16_t port) const {
    std::vector<uint8_t> out;
    for (const auto& e : events) {
      if (e.kind == emulator::TraceKind::port_out && e.port == port) {
        out.push_back(static_cast<uint8_t>(e.value));
      }
    }
    return out;
  }
  size_t reads_of(uint16_t port) const {
    size_t n = 0;
    for (const auto& e : port_reads) n += e.port == port;
    return n;
  }

  std::vector<emulator::TraceEvent> events;      // everything but port reads and frames
  std::vector<emulator::TraceEvent> port_reads;  // reads of other ports than 3DAh
  std::vector<RetraceRead> retrace_reads;
  uint64_t frames = 0;
};

// The procedure that the next run calls, then the DOS exit; and the PC it runs on.
inline void (*g_body)() = nullptr;
inline emulator::Pc* g_pc = nullptr;

// Virtual time, from inside a run.
inline int64_t g_now_ns() {
  return g_pc->now_ns();
}

class ZoomPc {
 public:
  explicit ZoomPc(emulator::PcConfig config = default_config()) : config_(config), pc_(config) {
    pc_.load_image(kProgram.image, kProgram.image_bytes, kProgram.image_size);
    pc_.set_observer(&recorder);
    pc_.set_time_limit_ns(60'000'000'000);
  }

  static emulator::PcConfig default_config() {
    emulator::PcConfig config;
    config.trace_mask = emulator::kTraceAll;
    config.sound_blaster.present = false;
    return config;
  }

  ZoomImage& image() {
    return *reinterpret_cast<ZoomImage*>(pc_.memory() + uint32_t{config_.load_segment} * 16);
  }

  // Runs body on the PC; the run must end with the program's exit.
  void run(void (*body)()) {
    g_body = body;
    g_pc = &pc_;
    result = pc_.run([] {
      g_body();
      machine::exit_program(0);
    });
    ASSERT_EQ(result.outcome, emulator::RunOutcome::exited) << result.message;
  }

  // Runs the whole program from its entry point.
  emulator::RunResult run_program() {
    result = pc_.run(kProgram.entry);
    return result;
  }

  emulator::Pc& pc() { return pc_; }
  uint16_t vector_offset(uint8_t n) { return peek16(n * 4u); }
  uint16_t vector_segment(uint8_t n) { return peek16(n * 4u + 2); }

  Recorder recorder;
  emulator::RunResult result;

 private:
  uint16_t peek16(uint32_t at) { return pc_.memory()[at] | pc_.memory()[at + 1] << 8; }

  emulator::PcConfig config_;
  emulator::Pc pc_;
};

// Screen bytes read back inside a run, for the test to look at afterwards.
inline std::vector<uint8_t> read_screen() {
  std::vector<uint8_t> screen(64000);
  for (uint16_t i = 0; i < screen.size(); ++i) {
    screen[i] = machine::peek8(machine::kGraphicsMemory + i);
  }
  return screen;
}

// Fills the screen with a pattern that no content pixel is likely to match everywhere.
inline uint8_t screen_pattern(uint16_t offset) {
  return static_cast<uint8_t>(offset * 7 + 3);
}
inline void fill_screen_with_pattern() {
  for (uint16_t i = 0; i < 64000; ++i) {
    machine::poke8(machine::kGraphicsMemory + i, screen_pattern(i));
  }
}

}  // namespace zoomshow::testing
