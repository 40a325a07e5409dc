#include "scrollshow/frame_wait.h"

#include "machine/ports.h"
#include "scrollshow/vga_ports.h"

namespace scrollshow {

void wait_frame() {
  // Waiting for the bit to clear first: called inside a retrace, it would otherwise return at once.
  while ((machine::in8(kInputStatus1) & kVerticalRetrace) != 0) {
  }
  while ((machine::in8(kInputStatus1) & kVerticalRetrace) == 0) {
  }
}

}  // namespace scrollshow
