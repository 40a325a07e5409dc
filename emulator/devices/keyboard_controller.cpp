/*
 * Passes the keyboard's bytes on one at a time: run_until fills the output byte and raises the
 * interrupt, and a port read or acknowledge() marks it taken, which starts the gap before the
 * next.
 */
#include "emulator/devices/keyboard_controller.h"

#include <algorithm>

namespace emulator {

void KeyboardController::attach(PortBus& bus) {
  bus.map(kDataPort, kDataPort, this, read_port, nullptr);
}

int64_t KeyboardController::next_event_ns() const {
  int64_t next_ns = keyboard_.next_event_ns();
  // While the output is full no offer is due, so an untaken byte holds up those behind it.
  if (!output_full_ && keyboard_.has_byte()) {
    next_ns = std::min(next_ns, std::max(next_offer_ns_, keyboard_.front_ns()));
  }
  return next_ns;
}

void KeyboardController::run_until(int64_t now_ns) {
  keyboard_.run_until(now_ns);
  if (output_full_ || !keyboard_.has_byte()) return;
  const int64_t offer_ns = std::max(next_offer_ns_, keyboard_.front_ns());
  if (offer_ns > now_ns) return;
  output_ = keyboard_.take_byte();
  output_full_ = true;
  if (listener_) listener_(offer_ns, output_);
  irq1_.raise(offer_ns);
}

void KeyboardController::byte_taken() {
  // A second read of the same byte must not push the next offer further back.
  if (!output_full_) return;
  output_full_ = false;
  next_offer_ns_ = clock_.now_ns() + kByteGapNs;
}

uint8_t KeyboardController::read_port(void* self, uint16_t port) {
  (void)port;
  auto& kbc = *static_cast<KeyboardController*>(self);
  // Reading again gives the same byte; it stays until the next one is offered.
  kbc.byte_taken();
  return kbc.output_;
}

}  // namespace emulator
