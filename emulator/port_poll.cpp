// A program's poll of a port, answered without running each read when the reads cannot differ:
// a retrace wait is a line's worth of identical status reads at a time.
#include <algorithm>

#include "emulator/pc_impl.h"

namespace machine {
namespace {

// Reads that start before end_ns when one starts every read_ns from now_ns on (end_ns > now_ns).
int64_t reads_starting_before(int64_t now_ns, int64_t end_ns, int64_t read_ns) {
  const int64_t span = end_ns - now_ns;
  return span / read_ns + (span % read_ns != 0 ? 1 : 0);
}

}  // namespace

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
  const int64_t now_ns = clock_.now_ns();
  const int64_t read_ns = timing_.port_read_ns;
  // A read is skipped when it starts before the wanted bits can change and ends before the next
  // device event (the one that ends there runs through port_in, which runs the event).
  const int64_t changes_ns = vga_.input_status_bits_steady_until_ns(mask);
  if (next_due_ns_ - now_ns <= read_ns) return 0;
  const int64_t count =
      std::min({reads_starting_before(now_ns, changes_ns, read_ns),
                reads_starting_before(now_ns, next_due_ns_ - read_ns, read_ns), int64_t{limit}});
  clock_.advance(count * read_ns);
  // Interrupts pending now were taken after the last read, or wait for IF: only a stop request
  // can end the reads.
  end_operation();
  return static_cast<uint16_t>(count);
}

}  // namespace machine
