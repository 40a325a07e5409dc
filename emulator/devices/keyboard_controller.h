// The keyboard controller as the programs see it: port 60h holds one scan code byte from the
// keyboard and raises IRQ 1 when it arrives; a rising bit 7 of port 61h (the system control
// port) acknowledges it. The next byte is offered a short while after the previous one was
// taken.
#pragma once

#include <cstdint>
#include <functional>

#include "emulator/core/clock.h"
#include "emulator/core/device.h"
#include "emulator/core/interrupt_line.h"
#include "emulator/core/port_bus.h"
#include "emulator/devices/keyboard.h"

namespace emulator {

class KeyboardController : public Device {
 public:
  static constexpr uint16_t kDataPort = 0x60;
  // A byte takes about a millisecond on the serial line from the keyboard.
  static constexpr int64_t kByteGapNs = 1'000'000;

  KeyboardController(const Clock& clock, Keyboard& keyboard, InterruptLine& irq1)
      : clock_(clock), keyboard_(keyboard), irq1_(irq1) {}

  void attach(PortBus& bus);
  // Told of every byte offered at port 60h, with its time.
  void set_offer_listener(std::function<void(int64_t, uint8_t)> listener) {
    listener_ = std::move(listener);
  }
  // Port 61h bit 7 rose: the byte at port 60h has been taken.
  void acknowledge() { byte_taken(); }
  // Keys typed before the program starts arrive back to back: the next byte may come now.
  void allow_next_byte_now() { next_offer_ns_ = clock_.now_ns(); }

  int64_t next_event_ns() const override;
  void run_until(int64_t now_ns) override;

 private:
  static uint8_t read_port(void* self, uint16_t port);
  void byte_taken();

  const Clock& clock_;
  Keyboard& keyboard_;
  InterruptLine& irq1_;
  std::function<void(int64_t, uint8_t)> listener_;
  uint8_t output_ = 0;        // what port 60h reads
  bool output_full_ = false;  // offered and not yet taken
  int64_t next_offer_ns_ = 0;
};

}  // namespace emulator
