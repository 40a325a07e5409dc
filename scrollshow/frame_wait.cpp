#include "scrollshow/frame_wait.h"

#include <cstdint>

#include "machine/ports.h"
#include "scrollshow/vga_ports.h"

namespace scrollshow {
namespace {

// Reads Input Status #1 until its retrace bit is `want`, however many reads that takes.
void read_status_until(uint8_t want) {
  while ((machine::poll_port(kInputStatus1, kVerticalRetrace, want, UINT16_MAX).value &
          kVerticalRetrace) != want) {
  }
}

}  // namespace

void wait_frame() {
  // Waiting for the bit to clear first: called inside a retrace, it would otherwise return at once.
  read_status_until(0);
  read_status_until(kVerticalRetrace);
}

}  // namespace scrollshow
