/*
 * Answers port 61h by joining the last byte written with two live signals from the timer, and
 * turns a write into counter 2's gate level and, at times, a keyboard acknowledge.
 */
#include "emulator/devices/system_control_port.h"

namespace emulator {
namespace {

constexpr uint8_t kGate2 = 0x01;
constexpr uint8_t kWritableBits = 0x0F;
constexpr uint8_t kRefreshToggle = 0x10;
constexpr uint8_t kOut2 = 0x20;
constexpr uint8_t kKeyboardAcknowledge = 0x80;

}  // namespace

void SystemControlPort::attach(PortBus& bus) {
  bus.map(kPort, kPort, this, read_port, write_port);
}

uint8_t SystemControlPort::read_port(void* self, uint16_t port) {
  (void)port;
  const auto& b = *static_cast<SystemControlPort*>(self);
  return static_cast<uint8_t>((b.written_ & kWritableBits) |
                              (b.timer_.refresh_toggle() ? kRefreshToggle : 0) |
                              (b.timer_.out2() ? kOut2 : 0));
}

void SystemControlPort::write_port(void* self, uint16_t port, uint8_t value) {
  (void)port;
  auto& b = *static_cast<SystemControlPort*>(self);
  // Compares with the previous byte, so it must run before written_ is replaced: 80h after 00h
  // acknowledges, a second 80h does not.
  const bool acknowledge = (value & kKeyboardAcknowledge) && !(b.written_ & kKeyboardAcknowledge);
  b.written_ = value;
  b.timer_.set_gate2(value & kGate2);
  if (acknowledge) b.keyboard_controller_.acknowledge();
}

}  // namespace emulator
