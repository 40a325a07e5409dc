// Ports as the program reaches them: traced, timed and interruptible; and a program's poll of
// a port, answered without running each read when the reads cannot differ (a retrace wait is a
// line's worth of identical status reads at a time).
#include "emulator/board/pc_impl.h"

namespace emulator {

void PcImpl::trace_port(TraceKind kind, uint16_t port, uint16_t value, uint8_t width) {
  TraceEvent event;
  event.kind = kind;
  event.t_ns = clock_.now_ns();
  event.port = port;
  event.value = value;
  event.width = width;
  emit(event);
}

uint8_t PcImpl::port_in_through_bus(uint16_t port) {
  const uint8_t value = bus_.read(port);
  ++bus_epoch_;
  const int64_t steady_until_ns =
      port == Vga::kInputStatusPort ? vga_.input_status_steady_until_ns() : INT64_MIN;
  if (trace_port_in_) trace_port(TraceKind::port_in, port, value, 8);
  spend(timing_.port_read_ns);
  if (bus_.reschedules_after(port)) reschedule();
  const uint64_t epoch = bus_epoch_;
  end_operation();
  if (port == Vga::kInputStatusPort && !trace_port_in_) {
    steady_status_ = SteadyStatus{epoch, steady_until_ns, value};
  }
  return value;
}

void PcImpl::port_out16(uint16_t port, uint16_t value) {
  if (trace_port_out_) trace_port(TraceKind::port_out, port, value, 16);
  write_port_untraced(port, static_cast<uint8_t>(value & 0xFF));
  write_port_untraced(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  end_operation();
}

PortPoll PcImpl::poll_port(uint16_t port, uint8_t mask, uint8_t want, uint16_t max_reads) {
  PortPoll poll;
  while (poll.reads < max_reads) {
    // The last read always runs, so its value is the port's own.
    poll.reads += skip_vain_status_reads(port, mask, want, max_reads - poll.reads - 1);
    poll.value = port_in(port);
    ++poll.reads;
    if ((poll.value & mask) == want) break;
  }
  return poll;
}

uint16_t PcImpl::skip_vain_status_reads(uint16_t port, uint8_t mask, uint8_t want, uint16_t limit) {
  // Traced reads are each an event; after another bus access, an interrupt or a BIOS call the
  // next read must see what they changed.
  if (port != Vga::kInputStatusPort || trace_port_in_ || limit == 0 ||
      bus_epoch_ != steady_status_.epoch) {
    return 0;
  }
  // Since the last read nothing touched the bus: this read's only effect, resetting the
  // attribute flip-flop, is already done.
  if ((vga_.read_input_status() & mask) == want) return 0;
  // A read is skipped when it starts before the wanted bits can change.
  return spend_quiet_steps(timing_.port_read_ns, vga_.input_status_bits_steady_until_ns(mask),
                           limit);
}

}  // namespace emulator
