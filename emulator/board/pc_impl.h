// The inside of the emulated PC: memory, clock, port bus, the devices and their schedule, the
// CPU's interrupt state and the trace. The BIOS and DOS services and the machine operations work
// on it; the devices know nothing of it, and programs never see it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/core/clock.h"
#include "emulator/core/machine_names.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/scheduler.h"
#include "emulator/core/zeroed_memory.h"
#include "emulator/devices/audio_out.h"
#include "emulator/devices/dma_controller.h"
#include "emulator/devices/keyboard.h"
#include "emulator/devices/keyboard_controller.h"
#include "emulator/devices/pic.h"
#include "emulator/devices/sound_blaster.h"
#include "emulator/devices/system_control_port.h"
#include "emulator/devices/timer.h"
#include "emulator/devices/vga/vga.h"
#include "emulator/pc.h"

namespace emulator {

constexpr uint32_t kMemoryBytes = 1u << 20;

// Where a physical address lands.
enum class MemoryRegion : uint8_t { main, graphics, text, none };

class PcImpl {
 public:
  explicit PcImpl(PcConfig config);
  ~PcImpl();
  PcImpl(const PcImpl&) = delete;
  PcImpl& operator=(const PcImpl&) = delete;

  RunResult run(void (*entry)());

  // --- Time. Every machine operation spends its cost, then ends (end_operation), which lets a
  // pending hardware interrupt in when interrupts are enabled.
  int64_t now_ns() const { return clock_.now_ns(); }
  void spend(int64_t ns) {
    clock_.advance(ns);
    if (clock_.now_ns() >= scheduler_.next_due_ns()) run_due();
  }
  void end_operation() {
    if (stop_requested_.load(std::memory_order_relaxed)) stop_now();
    if (interrupts_enabled_ && pic_.has_request()) deliver_irqs();
  }
  // Whether end_operation has nothing to do now: no stop asked for, no interrupt to take. Until
  // the next device event it stays so, unless the program changes the interrupt flag or mask.
  bool nothing_to_take() const {
    return !stop_requested_.load(std::memory_order_relaxed) &&
           !(interrupts_enabled_ && pic_.has_request());
  }
  int64_t next_due_ns() const { return scheduler_.next_due_ns(); }
  // Lets virtual time run to the next thing any device does (a BIOS wait loop, with interrupts
  // enabled by the caller).
  void idle_until_next_event();
  // Between device events nothing but the program acts: of `limit` steps of step_ns each from
  // now (reads that the program repeats), spends the time of those that start before until_ns
  // and end before the next device event (the one that ends there must run as itself), and
  // returns their number.
  uint16_t spend_quiet_steps(int64_t step_ns, int64_t until_ns, uint16_t limit);
  // Some device's schedule may have changed (a port write, a key scheduled).
  void reschedule() { scheduler_.reschedule(); }
  void set_time_limit_ns(int64_t limit_ns) { scheduler_.set_time_limit_ns(limit_ns); }
  void request_stop() { stop_requested_.store(true, std::memory_order_relaxed); }

  // --- Ports as the program reaches them: traced, timed, interruptible.
  uint8_t port_in(uint16_t port) {
    if (port == Vga::kInputStatusPort && repeat_status_read()) return steady_status_.value;
    return port_in_through_bus(port);
  }
  void port_out(uint16_t port, uint8_t value) {
    if (trace_port_out_) trace_port(TraceKind::port_out, port, value, 8);
    write_port_untraced(port, value);
    end_operation();
  }
  void port_out16(uint16_t port, uint16_t value);
  // The reads of port_in until (value & mask) == want, at most max_reads of them. Reads of
  // Input Status #1 that nothing can make differ are counted and timed in one step.
  PortPoll poll_port(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads);
  // Port accesses of the BIOS's own code: timed, never traced, never interrupted.
  uint8_t bios_in(uint16_t port) {
    ++bus_epoch_;
    const uint8_t value = bus_.read(port);
    spend(timing_.port_read_ns);
    if (bus_.reschedules_after(port)) reschedule();
    return value;
  }
  void bios_out(uint16_t port, uint8_t value) { write_port_untraced(port, value); }
  // Of the next `limit` BIOS port writes from now, one after the other, how many (one at least)
  // start before until_ns and, but for the last, end before the next device event: between
  // them nothing but the port they write can act.
  uint32_t bios_writes_before(int64_t until_ns, uint32_t limit) const {
    const int64_t end_ns = std::min(until_ns, scheduler_.next_due_ns());
    const int64_t now_ns = clock_.now_ns();
    const int64_t more = end_ns > now_ns ? (end_ns - 1 - now_ns) / timing_.port_write_ns : 0;
    return static_cast<uint32_t>(std::min<int64_t>(limit, 1 + more));
  }
  // BIOS writes of the DAC's data port, as many as bios_writes_before gives for the VGA's
  // quiet time: each as bios_out would make it.
  void bios_out_dac_data_run(const uint8_t* values, uint32_t count) {
    bus_epoch_ += count;
    vga_.write_dac_data_run(values, count);
    spend(int64_t{count} * timing_.port_write_ns);
  }

  // --- Memory.
  uint8_t* memory() { return memory_.bytes(); }
  // Inline, as every machine operation on memory asks.
  MemoryRegion region_of(uint32_t linear) const {
    if (linear < 0xA0000) return MemoryRegion::main;
    if (linear < 0xB0000) return MemoryRegion::graphics;
    if (linear < 0xB8000) return MemoryRegion::none;
    if (linear < 0xC0000) return MemoryRegion::text;
    if (linear < kMemoryBytes) return MemoryRegion::main;
    return MemoryRegion::none;
  }
  // The host byte behind a physical address in main, graphics or text memory; null elsewhere.
  uint8_t* host_byte(uint32_t linear) {
    switch (region_of(linear)) {
      case MemoryRegion::main:
        return memory() + linear;
      case MemoryRegion::graphics:
        return graphics_window_ + (linear - 0xA0000);
      case MemoryRegion::text:
        return text_memory_ + (linear - 0xB8000);
      case MemoryRegion::none:
        break;
    }
    return nullptr;
  }
  uint8_t* program_image() { return memory() + uint32_t{config_.load_segment} * 16; }
  void load_image(const uint8_t* bytes, size_t byte_count, size_t image_size);

  // --- Interrupts.
  bool interrupts_enabled() const { return interrupts_enabled_; }
  void set_interrupts_enabled(bool on) { interrupts_enabled_ = on; }
  FarPtr vector(uint8_t n) const;
  void set_vector(uint8_t n, FarPtr target);
  void register_handler(FarPtr address, Handler handler);
  Handler handler_at(FarPtr address) const;
  // The native BIOS and DOS services that software interrupts reach through the vector table.
  using Service = void (*)(PcImpl& pc, Regs& regs);
  void register_service(FarPtr address, Service service);
  // Enters the handler that vector n points at, as an interrupt does: IF cleared, and restored
  // on return.
  void call_vector(uint8_t n);
  // Passes control to the handler at address with the CPU state as it is.
  void chain_to(FarPtr address);
  // INT n from the program.
  void soft_int(uint8_t n, Regs& regs);

  // --- Trace.
  bool tracing(TraceKind kind) const { return observer_ && (config_.trace_mask & trace_bit(kind)); }
  void emit(const TraceEvent& event) { observer_->on_trace(event); }
  void set_observer(PcObserver* observer);

  // --- Keys from the front-end.
  void press_key(PcKey key, int64_t at_ns);
  void release_key(PcKey key, int64_t at_ns);

  const PcConfig& config() const { return config_; }
  const TimingModel& timing() const { return timing_; }
  Pic& pic() { return pic_; }
  Vga& vga() { return vga_; }

 private:
  struct HandlerEntry {
    uint32_t linear = 0;
    Handler handler = nullptr;
  };
  struct ServiceEntry {
    uint32_t linear = 0;
    Service service = nullptr;
  };

  // A program waiting for the retrace reads Input Status #1 a million times a second. While
  // no other port access, interrupt or BIOS call comes between two reads, no device event falls
  // due and the beam stays in the part of the line that the last read saw, a read gives the
  // same value with the same effects: it is answered here without the bus and the VGA.
  struct SteadyStatus {
    uint64_t epoch = 0;    // bus_epoch_ after the last read
    int64_t until_ns = 0;  // the value holds for reads before this
    uint8_t value = 0;
  };
  // Out of line, so that a repeated status read stays a short path (11 % fewer instructions in
  // a headless run).
  [[gnu::noinline]] uint8_t port_in_through_bus(uint16_t port);
  bool repeat_status_read() {
    const int64_t now_ns = clock_.now_ns();
    if (bus_epoch_ != steady_status_.epoch ||
        now_ns + timing_.port_read_ns >= scheduler_.next_due_ns()) {
      return false;
    }
    if (now_ns >= steady_status_.until_ns) {
      // The beam has moved on to the next part of a line: the VGA reads it, as the bus would.
      steady_status_.value = vga_.read_input_status();
      steady_status_.until_ns = vga_.input_status_steady_until_ns();
    }
    clock_.advance(timing_.port_read_ns);
    end_operation();
    return true;
  }

  // Of the next `limit` reads of port, the leading ones that a poll for (value & mask) == want
  // would read in vain while no device event falls due and nothing else touches the bus:
  // their time is spent and their number returned, as if each had run.
  uint16_t skip_vain_status_reads(uint16_t port, uint8_t mask, uint8_t want, uint16_t limit);

  void write_port_untraced(uint16_t port, uint8_t value) {
    ++bus_epoch_;
    bus_.write(port, value);
    spend(timing_.port_write_ns);
    if (bus_.reschedules_after(port)) reschedule();
  }
  void attach_sound_blaster();
  void trace_port(TraceKind kind, uint16_t port, uint16_t value, uint8_t width);
  void trace_soft_int(uint8_t n, const Regs& regs);
  Service service_at(FarPtr address) const;
  void run_due();
  // Takes every interrupt that is pending now, one after the other (each after the previous
  // one's return, as the CPU does right after an iret).
  void deliver_irqs();
  bool deliver_irq();
  void enter_handler(Handler handler);
  void type_ahead();
  [[noreturn]] void stop_now();
  void on_frame(const DisplayFrame& frame);

  PcConfig config_;
  TimingModel timing_;
  Clock clock_;
  ZeroedMemory memory_{kMemoryBytes};
  PortBus bus_;
  Pic pic_;
  Vga vga_;
  Keyboard keyboard_;
  KeyboardController keyboard_controller_;
  Timer timer_;
  SystemControlPort system_control_port_;
  DmaController dma_;
  AudioOut audio_;
  std::unique_ptr<SoundBlaster> sound_blaster_;  // none when the PC has no card
  std::vector<HandlerEntry> handlers_;
  std::vector<ServiceEntry> services_;

  bool interrupts_enabled_ = true;
  int handler_depth_ = 0;
  // Port accesses, interrupts and BIOS calls so far: whatever may change what a port read gives.
  uint64_t bus_epoch_ = 0;
  SteadyStatus steady_status_;
  Scheduler scheduler_;
  std::atomic<bool> stop_requested_{false};
  std::string start_fault_;  // what keeps the program from starting

  // The VGA's windows, which stay where they are for the PC's life.
  uint8_t* graphics_window_ = nullptr;
  uint8_t* text_memory_ = nullptr;
  PcObserver* observer_ = nullptr;
  bool trace_port_in_ = false;
  bool trace_port_out_ = false;
};

// The PC that the machine interface's free functions reach: the one running, or the one a test
// binds with PcSession.
namespace detail {
// constinit: no dynamic initialisation, so a machine operation reads it without a TLS wrapper.
extern constinit thread_local PcImpl* current_pc;
[[noreturn]] void no_current_pc();
}  // namespace detail

inline PcImpl& current_pc() {
  if (!detail::current_pc) detail::no_current_pc();
  return *detail::current_pc;
}

}  // namespace emulator
