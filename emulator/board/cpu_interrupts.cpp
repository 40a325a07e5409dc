// The CPU's side of interrupts: the vector table, the handlers a program registers, the native
// BIOS and DOS services, hardware interrupts taken between operations and software INT n.
#include <cstdio>
#include <string>

#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"

namespace emulator {
namespace {

constexpr uint8_t kFirstIrqVector = 8;
// Deeper than any real nesting of interrupts and chains; beyond it a handler is re-entering
// itself without end.
constexpr int kMaxHandlerDepth = 32;

// Counts handlers entered and not yet returned from; undone on the way out of a run too.
class HandlerDepth {
 public:
  explicit HandlerDepth(int& depth) : depth_(depth) {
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
  explicit SavedInterruptFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = false; }
  ~SavedInterruptFlag() { flag_ = saved_; }
  SavedInterruptFlag(const SavedInterruptFlag&) = delete;
  SavedInterruptFlag& operator=(const SavedInterruptFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

FarPtr PcImpl::vector(uint8_t n) const {
  const uint8_t* v = memory_.bytes() + uint32_t{n} * 4;
  return FarPtr{static_cast<uint16_t>(v[0] | v[1] << 8), static_cast<uint16_t>(v[2] | v[3] << 8)};
}

void PcImpl::set_vector(uint8_t n, FarPtr target) {
  uint8_t* v = memory_.bytes() + uint32_t{n} * 4;
  v[0] = static_cast<uint8_t>(target.offset);
  v[1] = static_cast<uint8_t>(target.offset >> 8);
  v[2] = static_cast<uint8_t>(target.segment);
  v[3] = static_cast<uint8_t>(target.segment >> 8);
}

void PcImpl::register_handler(FarPtr address, Handler handler) {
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
  services_.push_back(ServiceEntry{linear(address), service});
}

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

bool PcImpl::deliver_irq() {
  const int vector = pic_.pending_vector();
  if (vector < 0) return false;
  ++bus_epoch_;
  const uint8_t line = static_cast<uint8_t>(vector - kFirstIrqVector);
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

PcImpl::Service PcImpl::service_at(FarPtr address) const {
  const uint32_t at = linear(address);
  for (const ServiceEntry& entry : services_) {
    if (entry.linear == at) return entry.service;
  }
  return nullptr;
}

void PcImpl::trace_soft_int(uint8_t n, const Regs& regs) {
  TraceEvent event;
  event.kind = TraceKind::soft_int;
  event.t_ns = clock_.now_ns();
  event.vector = n;
  event.ax = regs.ax;
  event.bx = regs.bx;
  event.cx = regs.cx;
  event.dx = regs.dx;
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

void PcImpl::soft_int(uint8_t n, Regs& regs) {
  ++bus_epoch_;
  if (tracing(TraceKind::soft_int)) trace_soft_int(n, regs);
  spend(timing_.int_call_ns);
  if (const Service service = service_at(vector(n))) {
    service(*this, regs);
  } else {
    // A program's own handler on a software vector: entered as the INT instruction does.
    call_vector(n);
  }
  end_operation();
}

}  // namespace emulator
