/*
 * Runs a program, given as a plain host function, on an emulated PC in virtual time: its machine
 * operations spend time, and that lets due devices, the VGA and interrupts act. next_due_ns_ holds
 * the earliest moment at which something must happen, so a change to a device's plans has to be
 * followed by reschedule(). Interrupt vectors live in emulated memory and are matched by linear
 * address to registered handlers or services. A run ends by throwing RunEnd, which run() turns
 * into a RunResult. Pc forwards to PcImpl, and PcSession chooses the PC that the current thread's
 * operations reach.
 */
#include "emulator/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/core/pc_impl.h"
#include "emulator/pc_session.h"
#include "emulator/core/run_end.h"
#include "emulator/bios/services.h"

namespace emulator {
namespace {

// IRQ 0 to 7 arrive on vectors 8 to 15, so the keyboard's IRQ 1 is vector 9.
constexpr uint8_t kFirstIrqVector = 8;
// Deeper than any real nesting of interrupts and chains; beyond it a handler is re-entering
// itself without end.
constexpr int kMaxHandlerDepth = 32;

// Keys typed ahead at the DOS prompt arrived while DOS was loading the program: their handling
// takes none of the program's time.
TimingModel without_costs(TimingModel timing) {
  // These zeros undercut the floor that with_time_moving sets, so type_ahead installs this model
  // only while it works and then puts the real costs back.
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
  // Only costs below 1 ns change: 0 becomes 1, while 1000 stays 1000.
  timing.port_read_ns = std::max<int64_t>(1, timing.port_read_ns);
  timing.port_write_ns = std::max<int64_t>(1, timing.port_write_ns);
  timing.memory_access_ns = std::max<int64_t>(1, timing.memory_access_ns);
  timing.irq_entry_ns = std::max<int64_t>(1, timing.irq_entry_ns);
  return timing;
}

}  // namespace

namespace detail {
// One pointer a thread, so PCs on different threads do not disturb each other.
constinit thread_local PcImpl* current_pc = nullptr;

// Aborts instead of raising a machine fault, because without a running PC there is no run() to
// catch a RunEnd.
void no_current_pc() {
  std::fprintf(stderr, "machine operation with no PC running (bind one with PcSession)\n");
  std::abort();
}
}  // namespace detail

std::string format_address(FarPtr address) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
  return text;
}

// Never returns: the exception unwinds through the handlers and the program up to run(), and
// guards on the way undo their changes.
void machine_fault(std::string message) {
  throw RunEnd{RunOutcome::fault, 0, std::move(message)};
}

PcSession::PcSession(Pc& pc) : PcSession(pc.impl()) {}
// Remembers the PC bound before, so sessions can nest. They must end in reverse order on the
// thread that opened them, as scoped objects do.
PcSession::PcSession(PcImpl& pc) : previous_(detail::current_pc) {
  detail::current_pc = &pc;
}
PcSession::~PcSession() {
  detail::current_pc = previous_;
}

// --- PcImpl

PcImpl::PcImpl(PcConfig config)
    : config_(std::move(config)),
      timing_(with_time_moving(config_.timing)),
      memory_(std::make_unique<Memory>()),
      vga_(clock_, timing_),
      keyboard_controller_(clock_, keyboard_, pic_),
      timer_(clock_, pic_),
      port_b_(keyboard_controller_, timer_),
      dma_(memory_->bytes) {
  pic_.attach(bus_);
  vga_.attach(bus_);
  keyboard_controller_.attach(bus_);
  timer_.attach(bus_);
  port_b_.attach(bus_);
  // Reads of these ports skip the reschedule in port_in_through_bus. A port whose read can move a
  // device's next event must not be listed, or next_due_ns_ would go stale.
  mark_port_quiet(0x20, 0x21);
  mark_port_quiet(0x3C0, 0x3DF);
  add_device(&keyboard_controller_);
  add_device(&timer_);
  dma_.attach(bus_);
  // observer_ is looked up at each call, so an observer set after construction still gets the
  // sound.
  audio_.set_sink([this](const int16_t* samples, size_t count) {
    if (observer_) observer_->on_audio(samples, count);
  });
  add_device(&audio_);
  if (config_.sound_blaster.present) {
    // Copied to a local so that the callback below can hold the line number by value.
    const uint8_t irq = config_.sound_blaster.irq;
    sound_blaster_ =
        std::make_unique<SoundBlaster>(clock_, timing_, config_.sound_blaster, dma_, audio_,
                                       [this, irq](int64_t) { pic_.raise_irq(irq); });
    sound_blaster_->attach(bus_);
    add_device(sound_blaster_.get());
  }
  vga_.set_compose(config_.compose_frames);
  vga_.set_frame_sink([this](const DisplayFrame& frame) { on_frame(frame); });
  // A key is traced when the controller offers its scan code, not when press_key is called.
  keyboard_controller_.set_offer_listener([this](int64_t t_ns, uint8_t scan) {
    if (!tracing(TraceKind::key)) return;
    TraceEvent event;
    event.kind = TraceKind::key;
    event.t_ns = t_ns;
    event.scan = scan;
    emit(event);
  });
  // Boots only after the devices are attached, since it is handed the whole PC; the reschedule()
  // that follows takes in any event it moved.
  boot_bios_and_dos(*this);
  reschedule();
}

PcImpl::~PcImpl() = default;

void PcImpl::mark_port_quiet(uint16_t first, uint16_t last) {
  // The counter is wider than a port number, so the loop would also end for a range up to FFFFh.
  for (uint32_t p = first; p <= last; ++p) port_quiet_.set(p);
}

void PcImpl::add_device(Device* device) {
  // Devices are not owned here and must live as long as the PC. Their order settles ties in
  // run_due.
  devices_.push_back(device);
  reschedule();
}

void PcImpl::set_observer(PcObserver* observer) {
  observer_ = observer;
  // The two port flags are worked out once here, so a port access has only a bool to test.
  trace_port_in_ = tracing(TraceKind::port_in);
  trace_port_out_ = tracing(TraceKind::port_out);
}

void PcImpl::set_time_limit_ns(int64_t limit_ns) {
  time_limit_ns_ = limit_ns;
  reschedule();
}

void PcImpl::reschedule() {
  // The time limit counts as an event, so the limit is noticed even when no device has anything
  // due.
  int64_t next_ns = std::min(vga_.next_retrace_ns(), time_limit_ns_);
  for (const Device* device : devices_) next_ns = std::min(next_ns, device->next_event_ns());
  next_due_ns_ = next_ns;
}

void PcImpl::run_due() {
  const int64_t now = clock_.now_ns();
  // Everything due runs in time order, so the trace stays in time order too.
  for (;;) {
    // The search starts afresh on each pass because running one event can create or move others.
    // With the clock at 10 and events at 5 and 8, the one at 5 runs first, and if it causes
    // another at 6, that comes before the 8.
    int64_t earliest_ns = vga_.next_retrace_ns();
    Device* earliest = nullptr;
    for (Device* device : devices_) {
      const int64_t t = device->next_event_ns();
      // The strict comparison lets the VGA win a tie, and after it the device added first.
      if (t < earliest_ns) {
        earliest_ns = t;
        earliest = device;
      }
    }
    if (earliest_ns > now) {
      // The scan that finds nothing due is the schedule.
      next_due_ns_ = std::min(earliest_ns, time_limit_ns_);
      break;
    }
    if (earliest) {
      // Runs the device only to its own event time, not to now, so it cannot get ahead of another
      // device's earlier event.
      earliest->run_until(earliest_ns);
    } else {
      vga_.run_until(earliest_ns);
    }
  }
  // Checked after the due events have run, so a frame that falls at or before the limit still
  // reaches the observer.
  if (now >= time_limit_ns_) {
    throw RunEnd{RunOutcome::time_limit, 0,
                 "time limit of " + std::to_string(time_limit_ns_ / 1'000'000) + " ms reached"};
  }
}

void PcImpl::idle_until_next_event() {
  // kNever here means that no event is planned and no time limit is set, so waiting could not end.
  if (next_due_ns_ == kNever) machine_fault("the PC waits for an event that never comes");
  if (next_due_ns_ > clock_.now_ns()) clock_.advance(next_due_ns_ - clock_.now_ns());
  run_due();
  end_operation();
}

uint16_t PcImpl::spend_quiet_steps(int64_t step_ns, int64_t until_ns, uint16_t limit) {
  const int64_t now_ns = clock_.now_ns();
  // A step may be skipped only if it starts before until_ns and ends before the next due event.
  // With steps of 1000, now 0 and until_ns 3500, the steps starting at 0, 1000, 2000 and 3000
  // count, giving 4. If the next event is at 9500, end_ns is at most 8500, and 9 steps stop at
  // 9000, short of the event. That is why run_due is not needed here.
  const int64_t end_ns = std::min(until_ns, next_due_ns_ - step_ns);
  if (limit == 0 || end_ns <= now_ns) return 0;
  const int64_t span_ns = end_ns - now_ns;
  // Rounds up without adding to span_ns, which could overflow for a very distant end. step_ns must
  // be above 0, and the limit keeps the count within 16 bits.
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
  // The trace event goes out before the frame itself, so an observer sees them in that order.
  if (tracing(TraceKind::frame)) {
    TraceEvent event;
    event.kind = TraceKind::frame;
    event.t_ns = frame.t_ns;
    event.frame = frame.number;
    emit(event);
  }
  observer_->on_frame(frame);
}

void PcImpl::trace_port(TraceKind kind, uint16_t port, uint16_t value, uint8_t width) {
  TraceEvent event;
  event.kind = kind;
  // Callers trace before they charge the access, so the event carries the time at which the access
  // starts.
  event.t_ns = clock_.now_ns();
  event.port = port;
  event.value = value;
  event.width = width;
  emit(event);
}

uint8_t PcImpl::port_in_through_bus(uint16_t port) {
  const uint8_t value = bus_.read(port);
  // A new epoch makes any status value remembered from an earlier read unusable for skipping.
  ++bus_epoch_;
  const int64_t steady_until_ns =
      port == Vga::kInputStatusPort ? vga_.input_status_steady_until_ns() : INT64_MIN;
  if (trace_port_in_) trace_port(TraceKind::port_in, port, value, 8);
  spend(timing_.port_read_ns);
  if (!port_quiet_[port]) reschedule();
  // Taken before end_operation(), because an interrupt delivered there raises bus_epoch_. The
  // saved number then no longer matches, and the next poll does a real read instead of trusting a
  // value from before the handler.
  const uint64_t epoch = bus_epoch_;
  end_operation();
  if (port == Vga::kInputStatusPort && !trace_port_in_) {
    steady_status_ = SteadyStatus{epoch, steady_until_ns, value};
  }
  return value;
}

void PcImpl::port_out16(uint16_t port, uint16_t value) {
  if (trace_port_out_) trace_port(TraceKind::port_out, port, value, 16);
  // Low byte first, then high byte to the next port, as index and data register pairs expect.
  // end_operation() runs once after both, so the pair is one operation.
  write_port_untraced(port, static_cast<uint8_t>(value & 0xFF));
  write_port_untraced(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  end_operation();
}

// --- Memory

MemoryRegion PcImpl::region_of(uint32_t linear) const {
  // The tests run upwards, so each needs only its upper bound: B0000h fails the first two and
  // falls in the gap below text memory, while B8001h is text.
  if (linear < 0xA0000) return MemoryRegion::main;
  if (linear < 0xB0000) return MemoryRegion::graphics;
  if (linear < 0xB8000) return MemoryRegion::none;
  if (linear < 0xC0000) return MemoryRegion::text;
  if (linear < kMemoryBytes) return MemoryRegion::main;
  return MemoryRegion::none;
}

// Returns null where nothing is mapped, so callers must check. The pointer holds for that byte's
// region only: graphics and text bytes live in the VGA, not next to main memory.
uint8_t* PcImpl::host_byte(uint32_t linear) {
  switch (region_of(linear)) {
    case MemoryRegion::main:
      return memory() + linear;
    case MemoryRegion::graphics:
      return vga_.graphics_window() + (linear - 0xA0000);
    case MemoryRegion::text:
      return vga_.text_memory() + (linear - 0xB8000);
    case MemoryRegion::none:
      break;
  }
  return nullptr;
}

void PcImpl::load_image(const uint8_t* bytes, size_t byte_count, size_t image_size) {
  // A segment counts 16-byte paragraphs: 1000h starts at 10000h.
  const uint32_t start = uint32_t{config_.load_segment} * 16;
  // An image that ends exactly at A0000h fits. The first test also keeps the subtraction in the
  // memset below from wrapping.
  if (byte_count > image_size || start + image_size > 0xA0000) {
    // Kept for run() to raise, since a fault thrown here would have no run to end.
    load_fault_ = "the program image of " + std::to_string(image_size) + " bytes does not fit at " +
                  format_address(far_ptr(config_.load_segment, 0)) + " below A000:0000";
    return;
  }
  std::memcpy(memory() + start, bytes, byte_count);
  std::memset(memory() + start + byte_count, 0, image_size - byte_count);
}

// --- Interrupts

FarPtr PcImpl::vector(uint8_t n) const {
  // Each entry is four bytes from address 0, offset before segment and low byte first, so vector 9
  // is at 24h. Reading it from memory means a program that pokes the table changes its vectors
  // too.
  const uint8_t* v = memory_->bytes + uint32_t{n} * 4;
  return FarPtr{static_cast<uint16_t>(v[0] | v[1] << 8), static_cast<uint16_t>(v[2] | v[3] << 8)};
}

void PcImpl::set_vector(uint8_t n, FarPtr target) {
  uint8_t* v = memory_->bytes + uint32_t{n} * 4;
  v[0] = static_cast<uint8_t>(target.offset);
  v[1] = static_cast<uint8_t>(target.offset >> 8);
  v[2] = static_cast<uint8_t>(target.segment);
  v[3] = static_cast<uint8_t>(target.segment >> 8);
}

void PcImpl::register_handler(FarPtr address, Handler handler) {
  // Keyed by linear address, so 1000:0010 and 1001:0000 name the same handler, and registering
  // there again replaces it.
  const uint32_t at = linear(address);
  for (HandlerEntry& entry : handlers_) {
    if (entry.linear == at) {
      entry.handler = handler;
      return;
    }
  }
  handlers_.push_back(HandlerEntry{at, handler});
}

Handler PcImpl::handler_at(FarPtr address) const {
  const uint32_t at = linear(address);
  for (const HandlerEntry& entry : handlers_) {
    if (entry.linear == at) return entry.handler;
  }
  return nullptr;
}

void PcImpl::register_service(FarPtr address, Service service) {
  // Nothing is replaced here: soft_int takes the first match, so the earliest service at an
  // address wins.
  services_.push_back(ServiceEntry{linear(address), service});
}

namespace {

// Counts handlers entered and not yet returned from; undone on the way out of a run too.
class HandlerDepth {
 public:
  explicit HandlerDepth(int& depth) : depth_(depth) {
    // 32 nested entries are allowed; the 33rd faults before its handler runs.
    if (++depth_ > kMaxHandlerDepth) {
      machine_fault("interrupt handlers nested more than " + std::to_string(kMaxHandlerDepth) +
                    " deep: a handler keeps re-entering itself");
    }
  }
  ~HandlerDepth() { --depth_; }
  HandlerDepth(const HandlerDepth&) = delete;
  HandlerDepth& operator=(const HandlerDepth&) = delete;

 private:
  int& depth_;
};

// The interrupt return puts back the interrupt flag of the interrupted code.
class SavedInterruptFlag {
 public:
  // The old value is saved before the flag is cleared, so a handler starts with interrupts off.
  // The destructor restores it even when RunEnd unwinds the handler.
  explicit SavedInterruptFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
  ~SavedInterruptFlag() { flag_ = saved_; }
  SavedInterruptFlag(const SavedInterruptFlag&) = delete;
  SavedInterruptFlag& operator=(const SavedInterruptFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

void PcImpl::enter_handler(Handler handler) {
  HandlerDepth depth(handler_depth_);
  handler();
}

void PcImpl::call_vector(uint8_t n) {
  const FarPtr target = vector(n);
  const Handler handler = handler_at(target);
  if (!handler) {
    char text[80];
    std::snprintf(text, sizeof text, "vector %02Xh points at %s, where there is no handler", n,
                  format_address(target).c_str());
    machine_fault(text);
  }
  SavedInterruptFlag flag(interrupts_enabled_);
  enter_handler(handler);
}

// Leaves the interrupt flag alone, unlike call_vector: this is a jump from one handler to another,
// and the first entry restores the flag when it returns. It still counts towards the nesting
// depth, which catches chains that loop.
void PcImpl::chain_to(FarPtr address) {
  const Handler handler = handler_at(address);
  if (!handler) {
    machine_fault("control passed to " + format_address(address) + ", where there is no handler");
  }
  enter_handler(handler);
}

void PcImpl::deliver_irqs() {
  while (interrupts_enabled_ && deliver_irq()) {
  }
}

// Does not look at the interrupt flag itself; deliver_irqs checks it before each call, and
// type_ahead sets it beforehand.
bool PcImpl::deliver_irq() {
  const int vector = pic_.pending_vector();
  if (vector < 0) return false;
  ++bus_epoch_;
  const uint8_t line = static_cast<uint8_t>(vector - kFirstIrqVector);
  // The request is taken before any time is spent, so the same one is not found pending again
  // while the handler runs.
  pic_.take(line);
  if (tracing(TraceKind::irq)) {
    TraceEvent event;
    event.kind = TraceKind::irq;
    event.t_ns = clock_.now_ns();
    event.line = line;
    emit(event);
  }
  spend(timing_.irq_entry_ns);
  call_vector(static_cast<uint8_t>(vector));
  return true;
}

void PcImpl::soft_int(uint8_t n, Regs& regs) {
  ++bus_epoch_;
  if (tracing(TraceKind::soft_int)) {
    TraceEvent event;
    event.kind = TraceKind::soft_int;
    event.t_ns = clock_.now_ns();
    event.vector = n;
    event.ax = regs.ax;
    event.bx = regs.bx;
    event.cx = regs.cx;
    event.dx = regs.dx;
    // DOS's print-string call. Its text is copied now, because the program may overwrite it after
    // the call.
    if (n == 0x21 && regs.ah() == 0x09) {
      event.has_text = true;
      // The same bytes that DOS prints: up to the "$", at most one segment's worth.
      const FarPtr text = far_ptr(regs.ds, regs.dx);
      for (uint32_t i = 0; i < 0x10000; ++i) {
        const uint8_t* byte = host_byte(linear(text + static_cast<uint16_t>(i)));
        if (!byte || *byte == '$') break;
        event.text.push_back(static_cast<char>(*byte));
      }
    }
    emit(event);
  }
  spend(timing_.int_call_ns);
  // Read afresh for each call, so a program that repoints a vector gets its own handler instead of
  // the service.
  const FarPtr target = vector(n);
  const uint32_t at = linear(target);
  Service service = nullptr;
  for (const ServiceEntry& entry : services_) {
    if (entry.linear == at) {
      service = entry.service;
      break;
    }
  }
  if (service) {
    service(*this, regs);
  } else {
    // A program's own handler on a software vector: entered as the INT instruction does.
    call_vector(n);
  }
  end_operation();
}

// --- Keys

void PcImpl::press_key(PcKey key, int64_t at_ns) {
  // A time in the past becomes now, so no key event can land behind the clock; the schedule must
  // then take in the new event.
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
    // Each pass runs what is due, delivers one interrupt and lets the controller offer its next
    // byte at once. Without that, the next byte would wait for time that does not pass here. The
    // loop ends when no interrupt is pending.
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
    // Raised inside the try, so a bad image becomes a fault result and the program is never
    // entered.
    if (!load_fault_.empty()) machine_fault(load_fault_);
    type_ahead();
    entry();
    // Returning from the program ends it as DOS's terminate service would, with code 0.
    Regs regs;
    regs.set_ax(0x4C, 0);
    dos_services(*this, regs);
  } catch (const RunEnd& end) {
    // Only RunEnd is caught; any other exception leaves run(), and the session still restores the
    // previous PC.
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

// --- Pc

Pc::Pc(PcConfig config) : impl_(std::make_unique<PcImpl>(std::move(config))) {}
// Defined here, where PcImpl is a complete type, as the unique_ptr needs in order to delete it.
Pc::~Pc() = default;

void Pc::load_image(const uint8_t* bytes, size_t byte_count, size_t image_size) {
  impl_->load_image(bytes, byte_count, image_size);
}

RunResult Pc::run(void (*entry)()) {
  return impl_->run(entry);
}
void Pc::set_observer(PcObserver* observer) {
  impl_->set_observer(observer);
}
void Pc::set_time_limit_ns(int64_t limit_ns) {
  impl_->set_time_limit_ns(limit_ns);
}
void Pc::request_stop() {
  impl_->request_stop();
}
void Pc::press_key(PcKey key, int64_t at_ns) {
  impl_->press_key(key, at_ns);
}
void Pc::release_key(PcKey key, int64_t at_ns) {
  impl_->release_key(key, at_ns);
}
int64_t Pc::now_ns() const {
  return impl_->now_ns();
}
bool Pc::in_text_mode() const {
  // Only mode 13h counts as graphics; every other mode number is reported as text.
  return impl_->vga().mode() != 0x13;
}

TextScreen Pc::text_screen() const {
  // The caller gets a copy, so later writes to text memory do not show in it.
  TextScreen screen;
  std::memcpy(screen.cells, impl_->vga().text_memory(), sizeof screen.cells);
  return screen;
}

uint8_t* Pc::memory() {
  // Direct access spends no virtual time. The bytes at A0000h to BFFFFh here are not what the
  // program sees there, because host_byte sends those addresses to the VGA or to nothing.
  return impl_->memory();
}

}  // namespace emulator
