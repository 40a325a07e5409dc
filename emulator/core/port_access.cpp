// A program's poll of a port, answered without running each read when the reads cannot differ:
// a retrace wait is a line's worth of identical status reads at a time.
#include "emulator/core/pc_impl.h"

namespace emulator {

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
