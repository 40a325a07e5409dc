// The emulated PC put together: the board's wiring of devices, ports and interrupt lines, its
// time, its memory map, and a run from the typed-ahead keys to the program's end.
#include <algorithm>
#include <cstring>
#include <string>

#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"

namespace emulator {
namespace {

// The interrupt controller's lines that the board wires to its own chips.
constexpr uint8_t kTimerIrq = 0;
constexpr uint8_t kKeyboardIrq = 1;

// Keys typed ahead at the DOS prompt arrived while DOS was loading the program: their handling
// takes none of the program's time.
TimingModel without_costs(TimingModel timing) {
  timing.port_read_ns = 0;
  timing.port_write_ns = 0;
  timing.memory_access_ns = 0;
  timing.int_call_ns = 0;
  timing.irq_entry_ns = 0;
  timing.bios_tick_ns = 0;
  return timing;
}

// A polling loop, or a device that interrupts again and again, must always move time on, or
// the time limit could never end it.
TimingModel with_time_moving(TimingModel timing) {
  timing.port_read_ns = std::max<int64_t>(1, timing.port_read_ns);
  timing.port_write_ns = std::max<int64_t>(1, timing.port_write_ns);
  timing.memory_access_ns = std::max<int64_t>(1, timing.memory_access_ns);
  timing.irq_entry_ns = std::max<int64_t>(1, timing.irq_entry_ns);
  return timing;
}

}  // namespace

PcImpl::PcImpl(PcConfig config)
    : config_(std::move(config)),
      timing_(with_time_moving(config_.timing)),
      vga_(clock_, timing_),
      keyboard_controller_(clock_, keyboard_, pic_.line(kKeyboardIrq)),
      timer_(clock_, pic_.line(kTimerIrq)),
      system_control_port_(keyboard_controller_, timer_),
      dma_(memory_.bytes()),
      graphics_window_(vga_.graphics_window()),
      text_memory_(vga_.text_memory()) {
  // Each chip maps its own ports. Those that act by themselves join the schedule, in the order
  // in which they act at the same time: a frame ends first.
  pic_.attach(bus_);
  vga_.attach(bus_);
  keyboard_controller_.attach(bus_);
  timer_.attach(bus_);
  system_control_port_.attach(bus_);
  dma_.attach(bus_);
  scheduler_.add(&vga_);
  scheduler_.add(&keyboard_controller_);
  scheduler_.add(&timer_);
  audio_.set_producing(config_.produce_sound);
  scheduler_.add(&audio_);
  audio_.set_sink([this](const int16_t* samples, size_t count) {
    if (observer_) observer_->on_audio(samples, count);
  });
  if (config_.sound_blaster.present) attach_sound_blaster();
  vga_.set_compose(config_.compose_frames);
  vga_.set_colours(config_.compose_colours);
  vga_.set_frame_sink([this](const DisplayFrame& frame) { on_frame(frame); });
  keyboard_controller_.set_offer_listener([this](int64_t t_ns, uint8_t scan) {
    if (!tracing(TraceKind::key)) return;
    TraceEvent event;
    event.kind = TraceKind::key;
    event.t_ns = t_ns;
    event.scan = scan;
    emit(event);
  });
  boot_bios_and_dos(*this);
  reschedule();
}

PcImpl::~PcImpl() = default;

void PcImpl::attach_sound_blaster() {
  const uint8_t irq = config_.sound_blaster.irq;
  if (irq >= Pic::kLines) {
    start_fault_ = "the Sound Blaster's IRQ " + std::to_string(irq) +
                   " is not a line of the interrupt controller (0 to 7)";
    return;
  }
  sound_blaster_ = std::make_unique<SoundBlaster>(clock_, timing_, config_.sound_blaster, dma_,
                                                  audio_, pic_.line(irq));
  sound_blaster_->attach(bus_);
  scheduler_.add(sound_blaster_.get());
}

void PcImpl::set_observer(PcObserver* observer) {
  observer_ = observer;
  trace_port_in_ = tracing(TraceKind::port_in);
  trace_port_out_ = tracing(TraceKind::port_out);
}

void PcImpl::run_due() {
  const int64_t now = clock_.now_ns();
  scheduler_.run_due(now);
  if (now >= scheduler_.time_limit_ns()) {
    throw RunEnd{
        RunOutcome::time_limit, 0,
        "time limit of " + std::to_string(scheduler_.time_limit_ns() / 1'000'000) + " ms reached"};
  }
}

void PcImpl::idle_until_next_event() {
  const int64_t due_ns = scheduler_.next_due_ns();
  if (due_ns == kNever) machine_fault("the PC waits for an event that never comes");
  if (due_ns > clock_.now_ns()) clock_.advance(due_ns - clock_.now_ns());
  run_due();
  end_operation();
}

uint16_t PcImpl::spend_quiet_steps(int64_t step_ns, int64_t until_ns, uint16_t limit) {
  const int64_t now_ns = clock_.now_ns();
  const int64_t end_ns = std::min(until_ns, scheduler_.next_due_ns() - step_ns);
  if (limit == 0 || end_ns <= now_ns) return 0;
  const int64_t span_ns = end_ns - now_ns;
  const int64_t steps = std::min<int64_t>(span_ns / step_ns + (span_ns % step_ns != 0), limit);
  clock_.advance(steps * step_ns);
  // Interrupts pending now were taken after the last step, or wait for IF: only a stop request
  // can end the steps.
  end_operation();
  return static_cast<uint16_t>(steps);
}

void PcImpl::stop_now() {
  throw RunEnd{RunOutcome::stopped, 0, "stopped on request"};
}

void PcImpl::on_frame(const DisplayFrame& frame) {
  if (!observer_) return;
  if (tracing(TraceKind::frame)) {
    TraceEvent event;
    event.kind = TraceKind::frame;
    event.t_ns = frame.t_ns;
    event.frame = frame.number;
    emit(event);
  }
  observer_->on_frame(frame);
}

// --- Memory

void PcImpl::load_image(const uint8_t* bytes, size_t byte_count, size_t image_size) {
  const uint32_t start = uint32_t{config_.load_segment} * 16;
  if (byte_count > image_size || start + image_size > 0xA0000) {
    start_fault_ = "the program image of " + std::to_string(image_size) +
                   " bytes does not fit at " + format_address(far_ptr(config_.load_segment, 0)) +
                   " below A000:0000";
    return;
  }
  std::memcpy(memory() + start, bytes, byte_count);
  std::memset(memory() + start + byte_count, 0, image_size - byte_count);
}

// --- Keys

void PcImpl::press_key(PcKey key, int64_t at_ns) {
  keyboard_.press(key, std::max(at_ns, clock_.now_ns()));
  reschedule();
}

void PcImpl::release_key(PcKey key, int64_t at_ns) {
  keyboard_.release(key, std::max(at_ns, clock_.now_ns()));
  reschedule();
}

// --- Running

void PcImpl::type_ahead() {
  const TimingModel timing = timing_;
  timing_ = without_costs(timing);
  interrupts_enabled_ = true;
  for (;;) {
    run_due();
    if (!deliver_irq()) break;
    keyboard_controller_.allow_next_byte_now();
    reschedule();
  }
  timing_ = timing;
  reschedule();
}

RunResult PcImpl::run(void (*entry)()) {
  PcSession session(*this);
  RunResult result;
  try {
    if (!start_fault_.empty()) machine_fault(start_fault_);
    type_ahead();
    entry();
    // Returning from the program ends it as DOS's terminate service would, with code 0.
    Regs regs;
    regs.set_ax(0x4C, 0);
    dos_services(*this, regs);
  } catch (const RunEnd& end) {
    result.outcome = end.outcome;
    result.exit_code = end.exit_code;
    result.message = end.message;
  }
  result.end_ns = clock_.now_ns();
  // The sound up to the end of the run, without a gap.
  audio_.run_until(result.end_ns);
  audio_.flush();
  return result;
}

}  // namespace emulator
