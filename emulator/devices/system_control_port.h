// Port 61h, the system control port of an AT: bits 0 to 3 read back as written (bit 0 gates
// timer counter 2, bit 1 would let its output reach the speaker), bit 4 toggles with each
// memory refresh, bit 5 is counter 2's output, bits 6 and 7 report no memory errors. A rising
// bit 7 acknowledges the keyboard byte, as the BIOS's keyboard handler does.
#pragma once

#include <cstdint>

#include "emulator/core/port_bus.h"
#include "emulator/devices/keyboard_controller.h"
#include "emulator/devices/timer.h"

namespace emulator {

class SystemControlPort {
 public:
  static constexpr uint16_t kPort = 0x61;

  SystemControlPort(KeyboardController& keyboard_controller, Timer& timer)
      : keyboard_controller_(keyboard_controller), timer_(timer) {}
  void attach(PortBus& bus);

 private:
  static uint8_t read_port(void* self, uint16_t port);
  static void write_port(void* self, uint16_t port, uint8_t value);

  KeyboardController& keyboard_controller_;
  Timer& timer_;
  uint8_t written_ = 0;
};

}  // namespace emulator
